// ShellExecute and the shell-open command: programs, documents through the open
// command of their file type, folders and URLs through the desktop's opener.
#include "platform/WinProcess.h"
#include "platform/WinBrowser.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "platform/PlatformInternal.h"
#include "platform/WinInstall.h"
#include "platform/WinPaths.h"
#include "platform/WinProcessInternal.h"
#include "platform/WinRegistry.h"

namespace win {

namespace {

bool isUrl(const QString& s)
{
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return url.match(s).hasMatch() && !detail::HasDriveLetter(s);
}

// The open command of a document's file type from HKCR, or "".
QString associationCommand(const QString& fileName, const QString& verb)
{
    const int dot = fileName.lastIndexOf('.');
    if (dot < 0)
        return {};
    const QString cls = RegReadString(Hive::HKCR, fileName.mid(dot), QString()).value_or(QString()).trimmed();
    if (cls.isEmpty())
        return {};
    const QString v = verb.isEmpty() ? QStringLiteral("open") : verb;
    QString cmd = RegReadString(Hive::HKCR, cls + "\\shell\\" + v + "\\command", QString())
                      .value_or(QString());
    if (cmd.trimmed().isEmpty() && v.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        cmd = RegReadString(Hive::HKCR, cls + "\\shell\\open\\command", QString()).value_or(QString());
    return cmd.trimmed();
}

// The arguments of a parameter text, split as a Windows command line after its program.
QStringList splitArguments(const QString& params)
{
    if (params.trimmed().isEmpty())
        return {};
    return SplitCommandLine(QStringLiteral("x ") + params).mid(1);
}

// ShellExecuteEx: the arguments go to a program as they are, and after the words of a
// document's open command. shellTarget is what the shell's own browser and file manager
// get when no program is registered for them (the parameter text).
bool shellExecute(const QString& verb, const QString& file, const QStringList& arguments,
                  const QString& shellTarget, const QString& dir, qint64* pid);

} // namespace

QStringList ExpandOpenCommand(const QString& command, const QString& document)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1Ll]"));
    QStringList parts = SplitCommandLine(command);
    if (parts.isEmpty())
        return {};
    bool placed = false;
    for (int i = 1; i < parts.size(); ++i) {
        QString& word = parts[i];
        if (!word.contains(placeholder))
            continue;
        // Word by word, so that nothing of the document is read as command-line syntax.
        QString out;
        qsizetype from = 0;
        for (auto it = placeholder.globalMatch(word); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += word.mid(from, m.capturedStart() - from) + document;
            from = m.capturedEnd();
        }
        word = out + word.mid(from);
        placed = true;
    }
    if (!placed)
        parts << document;
    return parts;
}

bool ShellOpen(const QString& target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return false;
    QString arg = t;
    if (detail::HasDriveLetter(t)) {
        arg = toHost(t);
        if (arg.isEmpty())
            return false;
    }
    const QString opener = qEnvironmentVariable("PRAVIK_SHELL_OPEN");
    if (!opener.isEmpty()) {
        // The configured opener (a recorder in tests) is waited for, briefly, so that
        // what it did is done when this returns.
        QStringList cmd = QProcess::splitCommand(opener);
        if (cmd.isEmpty())
            return false;
        QProcess p;
        p.setProgram(cmd.takeFirst());
        p.setArguments(cmd << arg);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start();
        if (!p.waitForStarted(5000))
            return false;
        if (!p.waitForFinished(5000))
            p.kill(), p.waitForFinished(1000);
        return true;
    }
    QProcess p;
    p.setProgram(QStringLiteral("xdg-open"));
    p.setArguments({arg});
    p.setStandardInputFile(QProcess::nullDevice());
    return p.startDetached();
}

namespace {

bool shellExecute(const QString& verb, const QString& file, const QStringList& arguments,
                  const QString& shellTarget, const QString& dir, qint64* pid)
{
    if (pid)
        *pid = 0;
    const QString f = file.trimmed();
    if (f.isEmpty())
        return false;
    if (isUrl(f))
        return ShellOpen(f);

    QString host;
    QString asWindows = f;
    if (detail::looksLikePath(f)) {
        host = detail::hostOfPath(f, dir.trimmed());
        if (!host.isEmpty() && !QFileInfo::exists(host)) {
            const QString exe = detail::resolveProgram(f, dir.trimmed());
            host = exe;
        }
    } else {
        // A bare name: its App Paths entry, then the folder, the program folder, PATH.
        QString appPath = AppPathsEntry(f).trimmed();
        // A name without extension is registered with its ".exe" ("msimn" -> msimn.exe).
        if (appPath.isEmpty() && QFileInfo(f).suffix().isEmpty())
            appPath = AppPathsEntry(f + QStringLiteral(".exe")).trimmed();
        if (!appPath.isEmpty()) {
            host = detail::hostOfPath(appPath, QString());
            asWindows = appPath;
        }
        if (host.isEmpty() || !QFileInfo::exists(host)) {
            host = detail::resolveProgram(f, dir.trimmed());
            if (host.isEmpty()) {
                const QString inDir = detail::hostOfPath(f, dir.trimmed());
                if (!inDir.isEmpty() && QFileInfo::exists(inDir))
                    host = inDir;
            }
        }
    }
    if ((host.isEmpty() || !QFileInfo::exists(host)) && !detail::looksLikePath(f)) {
        // The Windows shell's own browser and file manager, when no program was
        // registered for them: their target goes to the desktop's opener.
        const QString lower = f.toLower();
        if (lower == QLatin1String("iexplore.exe") || lower == QLatin1String("iexplore")) {
            // The browser of this platform, with its own profile and the proxy of the
            // Internet Settings; without one the target goes to the desktop's opener.
            QString target = shellTarget.trimmed();
            if (target.size() >= 2 && target.startsWith('"') && target.endsWith('"'))
                target = target.mid(1, target.size() - 2);
            if (!BrowserProgram().isEmpty()) {
                const qint64 started = StartBrowser(target);
                if (pid)
                    *pid = started;
                return started != 0;
            }
            return !target.isEmpty() && ShellOpen(target);
        }
        if (lower == QLatin1String("explorer.exe") || lower == QLatin1String("explorer")) {
            QString target = shellTarget.trimmed();
            if (target.startsWith('/') && target.contains(',') && lower.startsWith('e'))
                target = target.mid(target.indexOf(',') + 1).trimmed(); // "/e,C:\x", "/select,C:\x"
            if (target.size() >= 2 && target.startsWith('"') && target.endsWith('"'))
                target = target.mid(1, target.size() - 2);
            return !target.isEmpty() && ShellOpen(target);
        }
    }
    if (host.isEmpty() || !QFileInfo::exists(host))
        return false;

    const QFileInfo fi(host);
    if (fi.isDir())
        return ShellOpen(fromHost(fi.absoluteFilePath()));
    if (detail::isExecutableFile(host)) {
        const qint64 started = CreateProcessWithArguments(fromHost(host), arguments, dir.trimmed(),
                                                          detail::windowsBaseName(f));
        if (pid)
            *pid = started;
        return started != 0;
    }
    // A document: the open command of its type, else the desktop's opener.
    const QString winDoc = fromHost(fi.absoluteFilePath());
    const QString cmd = associationCommand(fi.fileName(), verb.trimmed());
    if (!cmd.isEmpty()) {
        const QStringList words = ExpandOpenCommand(cmd, winDoc);
        const qint64 started = words.isEmpty()
            ? 0
            : CreateProcessWithArguments(words.first(), words.mid(1) + arguments, dir.trimmed());
        if (pid)
            *pid = started;
        return started != 0;
    }
    return ShellOpen(winDoc);
}

} // namespace

bool ShellExecuteEx(const QString& verb, const QString& file, const QString& params, const QString& dir,
                    int show, qint64* pid)
{
    Q_UNUSED(show);
    return shellExecute(verb, file, splitArguments(params), params, dir, pid);
}

bool ShellExecuteWithArguments(const QString& verb, const QString& file, const QStringList& arguments,
                               const QString& dir, int show, qint64* pid)
{
    Q_UNUSED(show);
    return shellExecute(verb, file, arguments, arguments.join(QLatin1Char(' ')), dir, pid);
}

qintptr ShellExecute(const QString& verb, const QString& file, const QString& params, const QString& dir,
                     int show)
{
    const QString f = file.trimmed();
    if (f.isEmpty())
        return 2;
    qint64 pid = 0;
    if (ShellExecuteEx(verb, file, params, dir, show, &pid))
        return 42;
    // Tell a missing file from a file that could not be opened.
    if (isUrl(f))
        return 31;
    if (detail::looksLikePath(f)) {
        const QString host = detail::hostOfPath(f, dir.trimmed());
        if (host.isEmpty()
            || (!QFileInfo::exists(host) && detail::resolveProgram(f, dir.trimmed()).isEmpty()))
            return 2;
        return 31;
    }
    return 2;
}

} // namespace win
