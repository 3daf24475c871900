// The substitute image program (see README.md): an automation server of
// "PhotoShop.Application" that keeps the history-log preferences and appends a line
// per recorded step to the log file.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTimer>

#include <cstdio>

#include "platform/Ansi.h"
#include "platform/WinAutomation.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinShell.h"

namespace {

// The state that the automation server hands out as properties; it starts with the history log off
// and no file named, until readUserPreferences or a client sets the fields. RecordStep writes only
// when useHistoryLog is true and saveLogItemsFile is not empty.
struct Preferences {
    bool visible = false;
    bool useHistoryLog = false;
    int saveLogItems = 0;
    int editLogItems = 0;
    QString saveLogItemsFile;
};

// The prepared preferences of the user's settings folder, when they are ours.
void readUserPreferences(Preferences& p)
{
    bool ok = false;
    // When the variable is not set, every field keeps its default.
    const QString a = win::GetEnvironmentVariable(QStringLiteral("appdata"), &ok);
    if (!ok)
        return;
    QFile f(win::toHost(a
                        + QStringLiteral("\\Adobe\\Adobe Photoshop CS3\\Adobe Photoshop CS3 Settings\\"
                                         "Adobe Photoshop CS3 Prefs.psp")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The whole file is ignored unless its first line begins with this marker, even if later lines
    // hold name=value pairs.
    if (lines.isEmpty() || !lines.first().startsWith("PRAVIK-PSP"))
        return;
    // Trimming drops the carriage return of CRLF lines. Each line splits at its first '=', so a
    // value may itself contain '='. Lines without '=' and unknown names are skipped, and a
    // repeated name overwrites the earlier value. For example "SaveLogItems=2" gives saveLogItems
    // 2, while a non-numeric value gives 0 through toInt.
    for (QByteArray line : lines) {
        line = line.trimmed();
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = line.left(eq);
        const QString value = win::fromAnsi(line.mid(eq + 1));
        // Only the exact value "1" turns the log on; "true" or "yes" leave it off.
        if (name == "UseHistoryLog")
            p.useHistoryLog = value == QLatin1String("1");
        else if (name == "SaveLogItems")
            p.saveLogItems = value.toInt();
        else if (name == "EditLogItems")
            p.editLogItems = value.toInt();
        else if (name == "SaveLogItemsFile")
            p.saveLogItemsFile = value;
    }
}

// Maps the Windows path to a host path and fails when no mapping exists. Append mode creates the
// file when it is absent. The text is written in the ANSI code page with a CRLF ending. The result
// is true only when write reports a positive byte count, so a line is never reported as logged
// unless bytes were written.
bool appendLine(const QString& winFile, const QString& text)
{
    const QString host = win::toHost(winFile);
    if (host.isEmpty())
        return false;
    QFile f(host);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return f.write(win::toAnsi(text) + "\r\n") > 0;
}

// "Photoshop.exe --steps TEXT...": the student's work in the Photoshop that runs, each
// text one step of its history (for demonstrations). 0 when every step was logged.
int recordSteps(const QStringList& steps)
{
    try {
        // Looks up an instance that is already running; a null result means no server is active,
        // and nothing is recorded.
        const win::OleObjectPtr ps = win::GetActiveObject(QStringLiteral("PhotoShop.Application"));
        if (!ps) {
            std::fprintf(stderr, "Photoshop does not run\n");
            return 1;
        }
        for (const QString& step : steps) {
            // Stops at the first step that the server refuses; the steps before it stay in the
            // log.
            if (!ps->Call(QStringLiteral("RecordStep"), {step}).toBool()) {
                std::fprintf(stderr, "not logged (the history log is off or names no file): %s\n",
                             step.toLocal8Bit().constData());
                return 1;
            }
        }
    } catch (const win::EOleError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name so that index 0 is the first real argument.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // In this mode the program acts only as a client of a running server and never registers
    // itself.
    if (args.value(0) == QLatin1String("--steps"))
        return recordSteps(args.mid(1));
    // The ProgID must already be registered, because the server registers under the CLSID found
    // here.
    const QString clsid = win::CLSIDFromProgID(QStringLiteral("PhotoShop.Application"));
    if (clsid.isEmpty()) {
        std::fprintf(stderr, "PhotoShop.Application is not registered\n");
        return 1;
    }
    Preferences p;
    // The preferences are read once at startup. Later client sets change only the in-memory copy
    // and are never written back to the settings file.
    readUserPreferences(p);

    // The handler runs for each request with op "get", "set" or "call". It returns true when it
    // handled the name and false after filling error.
    const bool ok = win::RegisterActiveObject(
        clsid,
        [&](const QString& op, const QString& name, const QJsonValue& in, QJsonValue& out, QString& error) {
            // The table is built again for each request. Its getters and setters capture p by
            // reference, so a set made in one request is seen by later ones.
            struct Property {
                const char* name;
                std::function<QJsonValue()> get;
                std::function<void(const QJsonValue&)> set;
            };
            const Property props[] = {
                {"Visible", [&] { return QJsonValue(p.visible); },
                 [&](const QJsonValue& v) { p.visible = v.toBool(); }},
                {"Preferences.UseHistoryLog", [&] { return QJsonValue(p.useHistoryLog); },
                 [&](const QJsonValue& v) { p.useHistoryLog = v.toBool(); }},
                {"Preferences.SaveLogItems", [&] { return QJsonValue(p.saveLogItems); },
                 [&](const QJsonValue& v) { p.saveLogItems = v.toInt(); }},
                {"Preferences.EditLogItems", [&] { return QJsonValue(p.editLogItems); },
                 [&](const QJsonValue& v) { p.editLogItems = v.toInt(); }},
                {"Preferences.SaveLogItemsFile", [&] { return QJsonValue(p.saveLogItemsFile); },
                 [&](const QJsonValue& v) { p.saveLogItemsFile = v.toString(); }},
            };
            if (op == QLatin1String("get") || op == QLatin1String("set")) {
                for (const Property& prop : props) {
                    // Names match without regard to case, so "visible" finds "Visible".
                    if (name.compare(QLatin1String(prop.name), Qt::CaseInsensitive) != 0)
                        continue;
                    if (op == QLatin1String("get"))
                        out = prop.get();
                    else
                        prop.set(in);
                    return true;
                }
            } else if (op == QLatin1String("call")) {
                if (name.compare(QLatin1String("RecordStep"), Qt::CaseInsensitive) == 0) {
                    // The text is the first element of the argument array. When the array is
                    // empty, at() gives an undefined value and the text is empty, which still
                    // appends an empty line.
                    const QString text = in.toArray().at(0).toString();
                    // The && chain tries the append only when the log is on and a file is named.
                    // Otherwise out is false, and the --steps client reports the step as not
                    // logged.
                    out = p.useHistoryLog && !p.saveLogItemsFile.isEmpty()
                        && appendLine(p.saveLogItemsFile, text);
                    return true;
                }
                if (name.compare(QLatin1String("Quit"), Qt::CaseInsensitive) == 0) {
                    // Quitting is queued on the event loop so that this call can return its reply
                    // before exec() ends.
                    QTimer::singleShot(0, &app, &QCoreApplication::quit);
                    return true;
                }
            }
            // Unknown names, and ops other than get, set and call, fall through to this error.
            error = QStringLiteral("未知名称: ") + name;
            return false;
        });
    if (!ok) {
        std::fprintf(stderr, "cannot serve PhotoShop.Application\n");
        return 1;
    }
    // Serves requests until a client calls Quit.
    return app.exec();
}
