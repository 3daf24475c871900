#include "OperationSoftware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"

namespace {

QString wrapperDir() { return win::PrefixDir() + QStringLiteral("/programs"); }

// A word for a POSIX shell script, in single quotes.
QString shellQuoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

const QList<TSoftwareRole>& SoftwareRoles()
{
    static const QList<TSoftwareRole> roles = {
        {"word", "Word (6, 35)", "WINWORD.EXE", {"wordhtmlfile"}, {"WINWORD.EXE"}, {"lowriter", "abiword"}},
        {"excel", "Excel (7, 36)", "EXCEL.EXE", {"excelhtmlfile"}, {"EXCEL.EXE"}, {"localc", "gnumeric"}},
        {"powerpoint",
         "PowerPoint (8, 37)",
         "POWERPNT.EXE",
         {"powerpointhtmlfile"},
         {"POWERPNT.EXE"},
         {"loimpress"}},
        {"access", "Access (9, 33)", "MSACCESS.EXE", {"Accesshtmlfile"}, {"MSACCESS.EXE"}, {"lobase"}},
        {"frontpage",
         "FrontPage (16)",
         "FRONTPG.EXE",
         {"fphtmlfile"},
         {"FRONTPG.EXE"},
         {"libreoffice --web", "bluegriffon"}},
        {"browser",
         "Browser (10)",
         "IEXPLORE.EXE",
         {},
         {"IEXPLORE.EXE"},
         {"firefox-esr", "firefox", "chromium", "epiphany-browser", "konqueror"}},
        {"mail", "Mail (12)", "msimn.exe", {}, {"msimn.exe", "OUTLOOK.EXE"}, {"thunderbird", "evolution"}},
        {"paint", "Paint (27)", "mspaint.exe", {}, {"mspaint.exe"}, {"pinta", "kolourpaint", "gimp"}},
        {"wordpad", "WordPad (29)", "wordpad.exe", {}, {"wordpad.exe"}, {"abiword", "lowriter"}},
        {"photoshop", "Photoshop (14)", "Photoshop.exe", {"Photoshop.Image.8"}, {"Photoshop.exe"}, {"gimp"}},
        {"imageviewer",
         "ACDSee (31, 34)",
         "FotoCanvas3.exe",
         {},
         {"FotoCanvas2.exe", "FotoCanvas3.exe"},
         {"gwenview", "eog", "ristretto", "gthumb"}},
        {"recorder",
         "Sound recorder (32)",
         "sndrec32.exe",
         {},
         {"sndrec32.exe"},
         {"audacity", "gnome-sound-recorder"}},
    };
    return roles;
}

const TSoftwareRole* FindSoftwareRole(const QString& role)
{
    for (const TSoftwareRole& r : SoftwareRoles())
        if (r.role.compare(role, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QStringList DetectProgram(const TSoftwareRole& role)
{
    for (const QString& candidate : role.candidates) {
        QStringList words = candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString found = QStandardPaths::findExecutable(words.first());
        if (found.isEmpty())
            continue;
        words.first() = found;
        return words;
    }
    return {};
}

QString RoleRecordKey(const QString& role)
{
    return QStringLiteral("SOFTWARE\\Pravik\\OperationSoftware\\") + role;
}

QString RegisterRole(const TSoftwareRole& role, const QStringList& program, const QString& versions,
                     const QString& adminProgram)
{
    if (program.isEmpty() || !QFileInfo(program.first()).isExecutable())
        return QStringLiteral("not an executable program: ") + program.value(0);
    if (!QDir().mkpath(wrapperDir()))
        return QStringLiteral("cannot create ") + wrapperDir();
    const QString wrapper = wrapperDir() + QLatin1Char('/') + role.imageName;
    QString script = QStringLiteral(
                         "#!/bin/sh\n# Written by pravik-admin: the %1 of %2 questions. It stays the\n"
                         "# started process (exec), so that the client can close it by its name.\n")
                         .arg(role.imageName, role.questions);
    script += QStringLiteral("exec %1 exec").arg(shellQuoted(adminProgram));
    for (const QString& word : program)
        script += QLatin1Char(' ') + shellQuoted(word);
    script += QStringLiteral(" \"$@\"\n");
    QFile f(wrapper + QStringLiteral(".new"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(script.toUtf8()) < 0)
        return QStringLiteral("cannot write ") + wrapper;
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::ExeOther);
    QFile::remove(wrapper);
    if (!f.rename(wrapper))
        return QStringLiteral("cannot write ") + wrapper;

    const QString winWrapper = win::fromHost(wrapper);
    bool ok = true;
    for (const QString& c : role.classes) {
        ok = win::RegWriteString(win::Hive::HKCR, c + QStringLiteral("\\shell\\open\\command"), QString(),
                                 QLatin1Char('"') + winWrapper + QStringLiteral("\" \"%1\""))
            && ok;
        if (!versions.isEmpty())
            ok = win::RegWriteString(win::Hive::HKCR, c, QStringLiteral("Versions"), versions) && ok;
        else if (win::RegValueExists(win::Hive::HKCR, c, QStringLiteral("Versions")))
            win::RegDeleteValue(win::Hive::HKCR, c, QStringLiteral("Versions"));
    }
    for (const QString& e : role.appPaths) {
        ok = win::RegWriteString(win::Hive::HKLM, kAppPathsKey + e, QString(), winWrapper) && ok;
        if (!versions.isEmpty())
            ok = win::RegWriteString(win::Hive::HKLM, kAppPathsKey + e, QStringLiteral("Versions"), versions)
                && ok;
        else if (win::RegValueExists(win::Hive::HKLM, kAppPathsKey + e, QStringLiteral("Versions")))
            win::RegDeleteValue(win::Hive::HKLM, kAppPathsKey + e, QStringLiteral("Versions"));
    }
    const QString record = RoleRecordKey(role.role);
    ok = win::RegWriteString(win::Hive::HKLM, record, QStringLiteral("Program"),
                             program.join(QLatin1Char(' ')))
        && ok;
    ok = win::RegWriteString(win::Hive::HKLM, record, QStringLiteral("Wrapper"), winWrapper) && ok;
    return ok ? QString() : QStringLiteral("cannot write the registry of ") + win::PrefixDir();
}

bool UnregisterRole(const TSoftwareRole& role)
{
    const QString record = RoleRecordKey(role.role);
    if (!win::RegKeyExists(win::Hive::HKLM, record))
        return false;
    for (const QString& c : role.classes)
        win::RegDeleteKey(win::Hive::HKCR, c);
    for (const QString& e : role.appPaths)
        win::RegDeleteKey(win::Hive::HKLM, kAppPathsKey + e);
    win::RegDeleteKey(win::Hive::HKLM, record);
    QFile::remove(wrapperDir() + QLatin1Char('/') + role.imageName);
    return true;
}

QString RegisteredProgram(const TSoftwareRole& role)
{
    return win::RegReadString(win::Hive::HKLM, RoleRecordKey(role.role), QStringLiteral("Program"))
        .value_or(QString());
}

QStringList HostArguments(const QStringList& windowsArguments)
{
    static const QRegularExpression windowsSwitch(QStringLiteral("^/[A-Za-z]+$"));
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    QStringList out;
    for (const QString& a : windowsArguments) {
        if (windowsSwitch.match(a).hasMatch() && !QFileInfo::exists(a))
            continue;
        if (windowsPath.match(a).hasMatch()) {
            const QString host = win::toHost(a);
            out << (host.isEmpty() ? a : host);
            continue;
        }
        out << a;
    }
    return out;
}
