#include "OperationSoftware.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include "SoftwareRegistry.h"
#include "platform/WinInstall.h"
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
    const QString instance = InstanceKindOf(program);
    if (!instance.isEmpty())
        script += QStringLiteral(" --instance ") + instance;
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
        ok = win::RegWriteString(win::Hive::HKLM, win::kAppPathsKey + e, QString(), winWrapper) && ok;
        if (!versions.isEmpty())
            ok = win::RegWriteString(win::Hive::HKLM, win::kAppPathsKey + e, QStringLiteral("Versions"),
                                     versions)
                && ok;
        else if (win::RegValueExists(win::Hive::HKLM, win::kAppPathsKey + e, QStringLiteral("Versions")))
            win::RegDeleteValue(win::Hive::HKLM, win::kAppPathsKey + e, QStringLiteral("Versions"));
    }
    const QString record = win::SoftwareRecordKey(role.role);
    ok = win::RegWriteString(win::Hive::HKLM, record, win::kRecordProgram, program.join(QLatin1Char(' ')))
        && ok;
    ok = win::RegWriteString(win::Hive::HKLM, record, win::kRecordWrapper, winWrapper) && ok;
    if (!instance.isEmpty())
        ok = win::RegWriteString(win::Hive::HKLM, record, win::kRecordInstance, instance) && ok;
    else if (win::RegValueExists(win::Hive::HKLM, record, win::kRecordInstance))
        win::RegDeleteValue(win::Hive::HKLM, record, win::kRecordInstance);
    return ok ? QString() : QStringLiteral("cannot write the registry of ") + win::PrefixDir();
}

QString RoleVersions(const TSoftwareRole& role)
{
    QStringList codes;
    for (int code : FamilyCodesOf(role.classes, role.appPaths))
        codes << QString::number(code);
    return codes.join(QLatin1Char(','));
}

bool UnregisterRole(const TSoftwareRole& role)
{
    const QString record = win::SoftwareRecordKey(role.role);
    if (!win::RegKeyExists(win::Hive::HKLM, record))
        return false;
    for (const QString& c : role.classes)
        win::RegDeleteKey(win::Hive::HKCR, c);
    for (const QString& e : role.appPaths)
        win::RegDeleteKey(win::Hive::HKLM, win::kAppPathsKey + e);
    win::RegDeleteKey(win::Hive::HKLM, record);
    QFile::remove(wrapperDir() + QLatin1Char('/') + role.imageName);
    return true;
}

QString RegisteredProgram(const TSoftwareRole& role)
{
    return win::RegReadString(win::Hive::HKLM, win::SoftwareRecordKey(role.role), win::kRecordProgram)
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

// ---------------------------------------------------------------------------
// Private instances

namespace {

// The office suite's programs: those in the suite's own folder, and the start scripts
// that run its "soffice" (Debian's lowriter, localc, ...).
bool isOfficeProgram(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.canonicalFilePath().contains(QLatin1String("/libreoffice/program/")))
        return true;
    QFile f(fi.canonicalFilePath());
    if (fi.size() > 16384 || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16384);
    return head.startsWith("#!") && head.contains("/libreoffice/program/soffice");
}

QString officeProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return found.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program/soffice") : found;
}

// Runs the suite and gives its standard output ("" when it did not end in time).
QByteArray runOffice(const QStringList& args, int ms)
{
    QProcess p;
    p.setProgram(officeProgram());
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000))
        return {};
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    return p.readAllStandardOutput();
}

QString profileUrl(const QString& folder) { return QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded); }

// The template of the office profile: the suite writes its first-start profile, and
// the settings are added to it. Made in a folder beside and renamed when complete.
bool makeOfficeTemplate(const QString& folder, QString* error)
{
    const QString building = folder + QStringLiteral(".new");
    QDir(building).removeRecursively();
    runOffice({QStringLiteral("--headless"), QStringLiteral("--terminate_after_init"),
               QStringLiteral("-env:UserInstallation=") + profileUrl(building)},
              120000);
    const QString xcu = building + QStringLiteral("/user/registrymodifications.xcu");
    QFile f(xcu);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the office suite made no profile in ") + building;
        return false;
    }
    QByteArray text = f.readAll();
    f.close();
    static const QRegularExpression versionPattern(QStringLiteral("(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = versionPattern.match(
        QString::fromUtf8(runOffice({QStringLiteral("--version")}, 30000)));
    const QString version = m.hasMatch() ? m.captured(1) + '.' + m.captured(2) : QString();
    const int end = text.lastIndexOf("</oor:items>");
    if (end < 0) {
        if (error)
            *error = QStringLiteral("unexpected office settings file ") + xcu;
        return false;
    }
    text.insert(end, OfficeProfileSettings(version, QDateTime::currentSecsSinceEpoch()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("cannot write ") + xcu;
        return false;
    }
    f.close();
    QDir(folder).removeRecursively();
    return QDir().rename(building, folder);
}

bool copyTree(const QString& from, const QString& to)
{
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

// The start that last used a run's profile: its process and that process's start mark.
// The wrappers stay the process of the suite they start (the suite's start scripts wait
// for it), so the record tells whether that suite still runs.
const QString kStarterFile = QStringLiteral("/.pravik-starter");
// Written by the suite into its profile once it takes documents of later starts over
// its pipe (it creates the pipe first, then this file).
const QString kSuiteLockFile = QStringLiteral("/.lock");
// How long a start waits for a suite that is still starting on the same profile; after
// that it starts as if none were there.
constexpr int kStartingSuiteWaitMs = 20000;

struct TStarter {
    qint64 pid = 0;
    quint64 mark = 0;
    bool running() const
    {
        return pid > 0 && win::IsProcessAlive(pid) && win::GetProcessStartMark(pid) == mark;
    }
};

TStarter readStarter(const QString& profile)
{
    QFile f(profile + kStarterFile);
    TStarter s;
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> words = f.readAll().simplified().split(' ');
        s.pid = words.value(0).toLongLong();
        s.mark = words.value(1).toULongLong();
    }
    return s;
}

void writeStarter(const QString& profile)
{
    const qint64 self = win::GetCurrentProcessId();
    QFile f(profile + kStarterFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(self) + ' ' + QByteArray::number(win::GetProcessStartMark(self)) + '\n');
}

// Waits while the suite of an earlier start on the profile is starting: until it takes
// documents over its pipe, or has ended. Two suites that start on one profile at the
// same moment may both miss the other's pipe and then both run on it.
void waitForStartingSuite(const QString& profile, const TStarter& earlier)
{
    QElapsedTimer waited;
    waited.start();
    while (earlier.running() && !QFileInfo::exists(profile + kSuiteLockFile)
           && waited.elapsed() < kStartingSuiteWaitMs)
        QThread::msleep(10);
}

} // namespace

QString InstanceKindOf(const QStringList& program)
{
    return !program.isEmpty() && isOfficeProgram(program.first()) ? win::kOfficeInstanceKind : QString();
}

QByteArray OfficeProfileSettings(const QString& version, qint64 nowSeconds)
{
    auto item = [](const char* path, const char* name, const QByteArray& value) {
        return QByteArray("<item oor:path=\"") + path + "\"><prop oor:name=\"" + name
            + "\" oor:op=\"fuse\"><value>" + value + "</value></prop></item>\n";
    };
    QByteArray out;
    if (!version.isEmpty()) // the "what's new" bar shows when this is older than the suite
        out += item("/org.openoffice.Setup/Product", "ooSetupLastVersion", version.toUtf8());
    const QByteArray now = QByteArray::number(nowSeconds);
    out += item("/org.openoffice.Setup/Product", "LastTimeGetInvolvedShown", now);
    out += item("/org.openoffice.Setup/Product", "LastTimeDonateShown", now);
    out += item("/org.openoffice.Setup/Office", "FirstStartWizardCompleted", "true");
    out += item("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
    out += item("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false");
    out += item("/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled", "false");
    out += item("/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false");
    out += item("/org.openoffice.Office.Common/Save/Document", "WarnAlienFormat", "false");
    out += item("/org.openoffice.Office.Common/Save/Document", "LoadReadonly", "false");
    return out;
}

QStringList PrepareInstance(const QString& kind, QString* error)
{
    const QString runDir = qEnvironmentVariable("PRAVIK_INSTANCE_DIR");
    if (kind != win::kOfficeInstanceKind || runDir.isEmpty())
        return {};
    const QString profile = runDir + QLatin1Char('/') + kind;
    const QString templates = win::PrefixDir() + QStringLiteral("/profiles");
    const QString folder = templates + QLatin1Char('/') + kind;
    if (!QDir().mkpath(templates) || !QDir().mkpath(runDir)) {
        if (error)
            *error = QStringLiteral("cannot create ") + runDir;
        return {};
    }
    // Two exercises that start at once make the template once, and two starts of one
    // exercise (its office instance started early, then its document) copy the profile
    // once: the second waits until the first has copied it whole, then uses it.
    QLockFile lock(folder + QStringLiteral(".lock"));
    lock.setStaleLockTime(180000);
    if (!lock.lock())
        return {};
    if (!QFileInfo::exists(profile + QStringLiteral("/user/registrymodifications.xcu"))) {
        if (!QFileInfo::exists(folder) && !makeOfficeTemplate(folder, error))
            return {};
        QDir(profile).removeRecursively();
        if (!copyTree(folder, profile)) {
            if (error)
                *error = QStringLiteral("cannot copy the office profile to ") + profile;
            return {};
        }
    }
    // A suite started on the profile before (the exercise's instance started early) is
    // handed this start's documents once it can take them.
    const TStarter earlier = readStarter(profile);
    writeStarter(profile);
    lock.unlock();
    waitForStartingSuite(profile, earlier);
    return {QStringLiteral("-env:UserInstallation=") + profileUrl(profile)};
}
