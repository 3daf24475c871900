#include "OperationSoftware.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include "OfficeFonts.h"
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
    const QString problem = OfficeInstanceProblem(program);
    if (!problem.isEmpty())
        return problem;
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

// A program file of an office suite's program folder (/usr/lib/libreoffice/program/,
// /opt/libreoffice7.6/program/, /opt/openoffice4/program/).
bool inOfficeProgramFolder(const QString& canonicalPath)
{
    static const QRegularExpression folder(QStringLiteral("/(libre|open)office[^/]*/program/[^/]+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return folder.match(canonicalPath).hasMatch();
}

// The names the suite's programs are started by (soffice, libreoffice, libreoffice7.6,
// lowriter, ...).
const QString kOfficeNames = QStringLiteral(
    "soffice|libreoffice[0-9.]*|openoffice[0-9.]*|lo(?:writer|calc|impress|base|draw|math|web)");

bool isOfficeName(const QString& fileName)
{
    static const QRegularExpression name(QStringLiteral("^(?:%1)$").arg(kOfficeNames),
                                         QRegularExpression::CaseInsensitiveOption);
    return name.match(fileName).hasMatch();
}

// The start of a script (a file of at most 16 KB that starts with "#!"); "" for any
// other file.
QByteArray scriptHead(const QString& path)
{
    QFile f(path);
    if (QFileInfo(path).size() > 16384 || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(16384);
    return head.startsWith("#!") ? head : QByteArray();
}

// The office suite's programs: those in the suite's own folder (or a link to one), and
// the start scripts that run one by its path or by its name on PATH (Debian's lowriter
// runs /usr/lib/libreoffice/program/soffice). depth bounds scripts that run scripts.
bool isOfficeProgram(const QString& path, int depth = 0)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    if (inOfficeProgramFolder(canonical))
        return true;
    const QByteArray head = depth < 3 ? scriptHead(canonical) : QByteArray();
    if (head.isEmpty())
        return false;
    static const QRegularExpression word(
        QStringLiteral("(?:^|[\\s\"'`;|&(=])((?:/[^\\s\"'`;|&()]*/)?(?:%1))(?=[\\s\"'`;|&)]|$)")
            .arg(kOfficeNames),
        QRegularExpression::MultilineOption);
    for (auto it = word.globalMatch(QString::fromUtf8(head)); it.hasNext();) {
        const QString named = it.next().captured(1);
        const QString program = named.startsWith(QLatin1Char('/')) ? named
                                                                   : QStandardPaths::findExecutable(named);
        if (!program.isEmpty() && QFileInfo(program).canonicalFilePath() != canonical
            && isOfficeProgram(program, depth + 1))
            return true;
    }
    return false;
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

// The record in a template of the settings it was made with (OfficeTemplateStamp).
const QString kTemplateStampFile = QStringLiteral("/pravik-template");

// A settings file of the suite with the settings added: a setting the suite wrote at
// its first start (the interface language of the desktop) gives way to ours. Empty when
// the text is no settings file.
QByteArray withSettings(const QByteArray& text, const QByteArray& settings)
{
    static const QRegularExpression key(
        QStringLiteral("<item oor:path=\"([^\"]+)\"><prop oor:name=\"([^\"]+)\""));
    QSet<QString> ours;
    for (auto it = key.globalMatch(QString::fromUtf8(settings)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ours.insert(m.captured(1) + QLatin1Char('|') + m.captured(2));
    }
    QByteArray out;
    for (const QByteArray& line : text.split('\n')) {
        const QRegularExpressionMatch m = key.match(QString::fromUtf8(line));
        if (m.hasMatch() && ours.contains(m.captured(1) + QLatin1Char('|') + m.captured(2)))
            continue;
        out += line + '\n';
    }
    out.chop(1);
    const int end = out.lastIndexOf("</oor:items>");
    if (end < 0)
        return {};
    return out.insert(end, settings);
}

// The template of the office profile: the suite writes its first-start profile, and
// the settings are added to it. Made in a folder beside and renamed when complete.
bool makeOfficeTemplate(const QString& folder, const QString& language, QString* error)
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
    const QByteArray settings = OfficeProfileSettings(version, QDateTime::currentSecsSinceEpoch(), language);
    text = withSettings(text, settings);
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("unexpected office settings file ") + xcu;
        return false;
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("cannot write ") + xcu;
        return false;
    }
    f.close();
    QFile stamp(building + kTemplateStampFile);
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(OfficeTemplateStamp(language)) < 0) {
        if (error)
            *error = QStringLiteral("cannot write ") + stamp.fileName();
        return false;
    }
    stamp.close();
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

QString OfficeInstanceProblem(const QStringList& program)
{
    if (program.isEmpty() || !InstanceKindOf(program).isEmpty())
        return {};
    const QFileInfo fi(program.first());
    const QString target = QFileInfo(fi.canonicalFilePath()).fileName();
    const bool namedOffice = isOfficeName(fi.fileName());
    // A snap's programs are links to the snap command (/snap/bin/libreoffice).
    if ((namedOffice && target == QLatin1String("snap"))
        || (fi.fileName() == QLatin1String("snap") && program.size() > 2 && isOfficeName(program.at(2)))) {
        return QStringLiteral(
                   "%1 is LibreOffice of a snap package, which cannot run as the exercise's private "
                   "instance (the snap cannot read a profile in the user's hidden folders, and its "
                   "second start hands the document to the user's own LibreOffice). Register the "
                   "program of the distribution's package instead (apt install libreoffice-writer, "
                   "then: pravik-admin add word /usr/bin/lowriter)")
            .arg(program.join(QLatin1Char(' ')));
    }
    // Flatpak's start (flatpak run org.libreoffice.LibreOffice, or its exported script).
    const bool flatpak = fi.fileName() == QLatin1String("flatpak")
        || scriptHead(fi.canonicalFilePath()).contains("flatpak run");
    if (flatpak
        && program.join(QLatin1Char(' ')).contains(QLatin1String("libreoffice"), Qt::CaseInsensitive)) {
        return QStringLiteral("%1 is LibreOffice of a Flatpak, which cannot run as the exercise's private "
                              "instance (its profile is the sandbox's, and the program's own switches must "
                              "follow the application's name). Register the program of the distribution's "
                              "package instead (apt install libreoffice-writer, then: pravik-admin add word "
                              "/usr/bin/lowriter)")
            .arg(program.join(QLatin1Char(' ')));
    }
    return {};
}

QString OfficeLanguage()
{
    const QString value = win::RegReadString(win::Hive::HKLM, kOfficeSettingsKey, kOfficeLanguage)
                              .value_or(QString())
                              .trimmed();
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$"));
    if (value.compare(kSystemOfficeLanguage, Qt::CaseInsensitive) == 0)
        return {};
    return tag.match(value).hasMatch() ? value : kDefaultOfficeLanguage;
}

QByteArray OfficeProfileSettings(const QString& version, qint64 nowSeconds, const QString& language)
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
    // The student's language: the interface (menus, dialogs and the Chinese font sizes
    // 二号, 小四 of the size box) ...
    if (!language.isEmpty()) {
        out += item("/org.openoffice.Office.Linguistic/General", "UILocale", language.toUtf8());
        out += item("/org.openoffice.Setup/L10N", "ooLocale", language.toUtf8());
    }
    // ... and the locale of a Chinese classroom whatever the desktop's: dates, numbers and
    // the paper of new documents (A4), Asian text in Chinese, Western text in English.
    out += item("/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "zh-CN");
    out += item("/org.openoffice.Office.Linguistic/General", "DefaultLocale", "en-US");
    out += item("/org.openoffice.Office.Linguistic/General", "DefaultLocale_CJK", "zh-CN");
    for (const char* option : {"CJKFont", "VerticalText", "AsianTypography", "JapaneseFind", "Ruby",
                               "ChangeCaseMap", "DoubleLines", "EmphasisMarks", "VerticalCallOut"})
        out += item("/org.openoffice.Office.Common/I18N/CJK", option, "true");
    // Writer's default fonts as a Chinese Word has them (the names of OfficeFontFaces).
    for (const char* use : {"Standard", "List", "Caption", "Index"}) {
        out += item("/org.openoffice.Office.Writer/DefaultFont", use, "Times New Roman");
        out += item("/org.openoffice.Office.Writer/DefaultFontCJK", use, "宋体");
    }
    out += item("/org.openoffice.Office.Writer/DefaultFont", "Heading", "Arial");
    out += item("/org.openoffice.Office.Writer/DefaultFontCJK", "Heading", "黑体");
    return out;
}

QByteArray OfficeTemplateStamp(const QString& language)
{
    // The settings without the values of the moment (version and time).
    return "pravik office template "
        + QCryptographicHash::hash(OfficeProfileSettings(QString(), 0, language), QCryptographicHash::Sha256)
              .toHex()
              .left(16)
        + '\n';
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
        const QString language = OfficeLanguage();
        QFile stamp(folder + kTemplateStampFile);
        const bool current = stamp.open(QIODevice::ReadOnly)
            && stamp.readAll() == OfficeTemplateStamp(language);
        if (!current) {
            if (!makeOfficeTemplate(folder, language, error))
                return {};
            // The fonts the questions name, unless the machine has them.
            if (OfficeFontsConfig(win::MachinePrefixDir()).isEmpty())
                PrepareOfficeFonts(win::PrefixDir(), nullptr);
        }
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
    QString fonts = OfficeFontsConfig(win::PrefixDir());
    if (fonts.isEmpty())
        fonts = OfficeFontsConfig(win::MachinePrefixDir());
    if (!fonts.isEmpty())
        qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts));
    return {QStringLiteral("-env:UserInstallation=") + profileUrl(profile)};
}
