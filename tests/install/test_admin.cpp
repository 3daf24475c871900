// pravik-admin's registrations, the path conversion of its wrappers and the office
// instance they prepare.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "ExecArguments.h"
#include "OperationSoftware.h"
#include "SoftwareRegistry.h"
#include "platform/WinInstall.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using pravik::test::TestEnv;

namespace {

// Registry key under HKCR whose default value must hold the Word role's open command: the quoted
// Windows path of the wrapper followed by a quoted "%1".
const QString kWordCommand = QStringLiteral("wordhtmlfile\\shell\\open\\command");

// Makes a stand-alone host program named after its argument: a shell script with only a shebang,
// in its own folder from TestEnv::freshDir (called "bin-" plus the name), and returns its host
// path.
QString fakeProgram(const QString& name)
{
    const QString path = TestEnv::freshDir(QStringLiteral("bin-") + name) + QLatin1Char('/') + name;
    pravik::test::WriteHostFile(path, "#!/bin/sh\n");
    // Adds owner-execute to the file's current permissions; NonExecutableProgramIsRefused below
    // shows that RegisterRole rejects a file that is not executable.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

} // namespace

// HostArguments turns Windows drive paths into host paths, with backslashes or forward slashes. It
// drops Windows switches such as /n and /dde, and keeps an existing host path like /tmp, a drive
// without a mapping (Q:) and plain words exactly as given.
TEST(AdminWrapper, WindowsArgumentsBecomeHostPaths)
{
    // The prefix is reset before win::toHost, so the expected drive root and HostArguments work
    // from the same prefix state.
    TestEnv::resetPrefix();
    // Expected outputs are built from this root: "D:\\a\\b.xls" becomes drive + "/a/b.xls".
    const QString drive = win::toHost(QStringLiteral("D:\\"));
    struct Case {
        const char* row;
        QStringList in;
        QStringList out;
    };
    const Case cases[] = {
        {"document_on_a_drive", {"D:\\StuExamData\\1\\春天.doc"}, {drive + "/StuExamData/1/春天.doc"}},
        {"forward_slashes", {"D:/a/b.xls"}, {drive + "/a/b.xls"}},
        {"windows_switches_dropped", {"/n", "/dde", "D:\\x.doc"}, {drive + "/x.doc"}},
        {"existing_host_path_kept", {"/tmp"}, {"/tmp"}},
        {"unmapped_drive_kept", {"Q:\\x.doc"}, {"Q:\\x.doc"}},
        {"plain_words_kept", {"--web", "name"}, {"--web", "name"}},
    };
    // Every row is checked independently, and its name is printed when it fails.
    for (const Case& c : cases)
        EXPECT_EQ(HostArguments(c.in), c.out) << c.row;
}

// What a wrapper's caller gives is a file, never an option: a word starting with '-'
// (and for the office suite, which also reads URLs as commands, any word that is no
// absolute path) becomes the absolute path of a file of that name in the current folder.
TEST(AdminWrapper, CallersWordsAreFilesNeverOptions)
{
    TestEnv::resetPrefix();
    // Drive paths are still converted here; only words that are not paths are turned into files in
    // "/cwd".
    const QString drive = win::toHost(QStringLiteral("D:\\"));
    struct Case {
        const char* row;
        bool office;
        QString word;
        QString out;
    };
    const Case cases[] = {
        {"document_on_a_drive", false, "D:\\1\\练习.doc", drive + "/1/练习.doc"},
        {"host_path", false, "/srv/a b.doc", "/srv/a b.doc"},
        {"long_option", false, "--accept=socket,port=2002;urp;", "/cwd/--accept=socket,port=2002;urp;"},
        {"short_option", false, "-o", "/cwd/-o"},
        {"option_of_a_path_form", false, "-/../../etc/passwd", "/etc/passwd"},
        {"plain_word_kept", false, "http://127.0.0.1/site", "http://127.0.0.1/site"},
        {"tab_in_a_word", false, "x.doc\t--accept", "x.doc\t--accept"},
        {"office_option", true, "--convert-to", "/cwd/--convert-to"},
        {"office_macro_url", true, "macro:///Standard.Module1.Run", "/cwd/macro:/Standard.Module1.Run"},
        {"office_relative_name", true, "a.doc", "/cwd/a.doc"},
        {"office_document_on_a_drive", true, "D:\\a.doc", drive + "/a.doc"},
        {"office_switch_of_the_early_instance", true, "--norestore", "--norestore"},
        {"office_switch_with_a_value", true, "--nologo=x", "/cwd/--nologo=x"},
        {"early_instance_switch_of_another_program", false, "--nodefault", "/cwd/--nodefault"},
    };
    // The third argument is the current folder that option-like words are joined to.
    for (const Case& c : cases)
        EXPECT_EQ(CallerArguments({c.word}, c.office, QStringLiteral("/cwd")), QStringList{c.out}) << c.row;
}

// RegisteredWordCount returns how many leading words belong to the longest registered command that
// matches. "/usr/bin/libreoffice --web --accept=x" matches "/usr/bin/libreoffice --web", giving 2.
// "/usr/bin/lowriter --web" matches only "/usr/bin/lowriter", giving 1. An unregistered program
// counts all of its words, and an empty list counts 0.
TEST(AdminWrapper, TheRegisteredWordsAreTheLongestRegisteredCommand)
{
    const QStringList registered{QStringLiteral("/usr/bin/libreoffice --web"),
                                 QStringLiteral("/usr/bin/lowriter")};
    struct Case {
        const char* row;
        QStringList words;
        int own;
    } cases[] = {
        {"program_with_its_switch", {"/usr/bin/libreoffice", "--web", "--accept=x"}, 2},
        {"program_alone", {"/usr/bin/lowriter", "--web"}, 1},
        {"not_registered_runs_as_given", {"/usr/bin/soffice", "--headless"}, 2},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegisteredWordCount(c.words, registered), c.own) << c.row;
}

// A full registration cycle for the Word role: it writes the wrapper, the HKCR class command, the
// App Paths default and its Versions value, and the class Versions value. Then comes a
// re-registration without versions, and finally the removal.
TEST(AdminRegistration, WordRoleWritesWrapperClassCommandAndAppPaths)
{
    TestEnv::resetPrefix();
    // The role is looked up here as "WORD" and below as "word"; both lookups are asserted to find
    // a role.
    const TSoftwareRole* word = FindSoftwareRole(QStringLiteral("WORD"));
    ASSERT_NE(word, nullptr);
    const QString program = fakeProgram(QStringLiteral("lowriter"));
    // RegisterRole returns an empty string on success and a message otherwise. Its arguments are
    // the role, the program's words, a comma-separated version list and the admin executable that
    // the wrapper calls.
    ASSERT_EQ(
        RegisterRole(*word, {program}, QStringLiteral("3,4"), QStringLiteral("/usr/lib/pravik/pravik-admin")),
        QString());

    const QString wrapper = TestEnv::prefixDir() + QStringLiteral("/programs/WINWORD.EXE");
    EXPECT_TRUE(QFileInfo(wrapper).isExecutable());
    // The wrapper hands the real program to "pravik-admin exec" in single quotes, followed by
    // "$@". The caller's words therefore reach the admin binary unsplit.
    EXPECT_TRUE(pravik::test::ReadHostFile(wrapper).contains("exec '/usr/lib/pravik/pravik-admin' exec '"
                                                             + QFile::encodeName(program) + "' \"$@\""));
    // Registry values hold the Windows form of the wrapper's host path.
    const QString winWrapper = win::fromHost(wrapper);
    EXPECT_EQ(win::RegReadString(win::Hive::HKCR, kWordCommand, QString()),
              QLatin1Char('"') + winWrapper + QStringLiteral("\" \"%1\""));
    EXPECT_EQ(
        win::RegReadString(win::Hive::HKLM, win::kAppPathsKey + QStringLiteral("WINWORD.EXE"), QString()),
        winWrapper);
    EXPECT_EQ(win::RegReadString(win::Hive::HKLM, win::kAppPathsKey + QStringLiteral("WINWORD.EXE"),
                                 QStringLiteral("Versions")),
              QStringLiteral("3,4"));
    EXPECT_EQ(win::RegReadString(win::Hive::HKCR, QStringLiteral("wordhtmlfile"), QStringLiteral("Versions")),
              QStringLiteral("3,4"));
    // RegisteredProgram reads the program back from what was registered.
    EXPECT_EQ(RegisteredProgram(*word), program);

    // Registered again without versions: the program stands for every version.
    ASSERT_EQ(RegisterRole(*word, {program}, QString(), QStringLiteral("/x")), QString());
    EXPECT_FALSE(win::RegValueExists(win::Hive::HKLM, win::kAppPathsKey + QStringLiteral("WINWORD.EXE"),
                                     QStringLiteral("Versions")));

    EXPECT_TRUE(UnregisterRole(*word));
    // Removal deletes the class key, the App Paths key and the wrapper file, and RegisteredProgram
    // then answers empty.
    EXPECT_FALSE(win::RegKeyExists(win::Hive::HKCR, QStringLiteral("wordhtmlfile")));
    EXPECT_FALSE(win::RegKeyExists(win::Hive::HKLM, win::kAppPathsKey + QStringLiteral("WINWORD.EXE")));
    EXPECT_FALSE(QFileInfo::exists(wrapper));
    EXPECT_EQ(RegisteredProgram(*word), QString());
    EXPECT_FALSE(UnregisterRole(*word)) << "nothing left to remove";
}

// register-defaults registers a program for every version of its family, so the
// environment checker answers "installed" for each version code a course may ask for
// and "missing" for the codes of other programs.
TEST(AdminRegistration, DefaultRegistrationCountsForEveryVersionOfTheFamily)
{
    // Each row names a role, the program registered for it, the version list RoleVersions must
    // report, and codes from other families that must stay missing.
    struct Case {
        const char* row;
        const char* role;
        const char* program;
        QString versions; // the codes of the version table the program stands for
        QList<int> otherFamily; // codes the registration must not satisfy
    };
    const Case cases[] = {
        {"writer_as_word", "word", "lowriter", "1,2,3,4,5", {0, 6, 10, 180}},
        {"calc_as_excel", "excel", "localc", "10,11,12,13,14", {9, 15, 20}},
        {"impress_as_powerpoint", "powerpoint", "loimpress", "20,21,22,23,24", {14, 25, 1}},
        {"base_as_access", "access", "lobase", "30,31,32,33,34", {35, 40}},
        {"writer_web_as_frontpage", "frontpage", "libreoffice", "50,51,52,53,54", {3, 55}},
        {"writer_as_wordpad", "wordpad", "lowriter", "180", {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // The prefix is reset for each row. Both the word and wordpad rows register lowriter, so
        // without the reset the word row's registration would still answer codes 1 to 5 as
        // installed in the wordpad row.
        TestEnv::resetPrefix();
        const TSoftwareRole* role = FindSoftwareRole(QLatin1String(c.role));
        ASSERT_NE(role, nullptr) << c.row;
        EXPECT_EQ(RoleVersions(*role), c.versions) << c.row;
        // Passing RoleVersions as the version list registers the program for its whole family, for
        // example "1,2,3,4,5" for Word.
        ASSERT_EQ(RegisterRole(*role, {fakeProgram(QLatin1String(c.program))}, RoleVersions(*role), "/x"),
                  QString())
            << c.row;
        // "1,2,3,4,5" is split into the codes 1 to 5, each of which must read as installed.
        for (const QString& code : c.versions.split(QLatin1Char(',')))
            EXPECT_TRUE(IsVersionInstalled(code.toInt())) << c.row << " code " << code.toStdString();
        for (int code : c.otherFamily)
            EXPECT_FALSE(IsVersionInstalled(code)) << c.row << " code " << code;
    }
}

TEST(AdminRegistration, NonExecutableProgramIsRefused)
{
    TestEnv::resetPrefix();
    // A plain text file is written without any execute permission.
    const QString notProgram = TestEnv::freshDir(QStringLiteral("plain")) + QStringLiteral("/notes.txt");
    pravik::test::WriteHostFile(notProgram, "text");
    EXPECT_FALSE(
        RegisterRole(*FindSoftwareRole(QStringLiteral("excel")), {notProgram}, QString(), "/x").isEmpty());
    // The refusal leaves no class key behind.
    EXPECT_FALSE(win::RegKeyExists(win::Hive::HKCR, QStringLiteral("excelhtmlfile")));
}

// PATH holds a single folder with executable "gnumeric" and "localc". Detection for excel returns
// only localc, and powerpoint finds nothing.
TEST(AdminRegistration, DetectionTakesTheFirstCandidateOnPath)
{
    const QString dir = TestEnv::freshDir(QStringLiteral("path"));
    for (const char* name : {"gnumeric", "localc"}) {
        pravik::test::WriteHostFile(dir + QLatin1Char('/') + QLatin1String(name), "#!/bin/sh\n");
        QFile::setPermissions(dir + QLatin1Char('/') + QLatin1String(name),
                              QFile::ReadOwner | QFile::ExeOwner);
    }
    // PATH is saved and restored. Only EXPECT checks sit in between, so the restore always runs.
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir));
    EXPECT_EQ(DetectProgram(*FindSoftwareRole(QStringLiteral("excel"))),
              QStringList{dir + QStringLiteral("/localc")});
    EXPECT_EQ(DetectProgram(*FindSoftwareRole(QStringLiteral("powerpoint"))), QStringList());
    qputenv("PATH", savedPath);
}

// A start of the office suite on a run's profile that another start already uses (the
// exercise's instance started early) waits while that instance is still starting: until
// the instance has written its profile lock (it takes documents over its pipe by then),
// or has ended; at most a bound.
TEST(AdminOfficeInstance, SecondStartOnAProfileWaitsWhileTheFirstSuiteIsStarting)
{
    // The states of the earlier start: none, still starting (no lock yet), ready (lock present),
    // already ended, or ending during the wait.
    enum class Earlier { None, Starting, Ready, Ended, EndsWhileStarting };
    struct Case {
        const char* row;
        Earlier earlier;
        qint64 minMs; // the start returns not before
        qint64 maxMs; // and not after
    };
    // At 600 ms the helper thread writes the lock or kills the earlier process. The waiting cases
    // must therefore take between 600 and 2100 ms, and the others at most 300 ms.
    const qint64 kEvent = 600; // when the earlier suite becomes ready or ends
    const Case cases[] = {
        {"no_earlier_start", Earlier::None, 0, 300},
        {"earlier_suite_still_starting", Earlier::Starting, kEvent, kEvent + 1500},
        {"earlier_suite_ready", Earlier::Ready, 0, 300},
        {"earlier_start_ended", Earlier::Ended, 0, 300},
        {"earlier_start_ends_while_starting", Earlier::EndsWhileStarting, kEvent, kEvent + 1500},
    };
    for (const Case& c : cases) {
        TestEnv::resetPrefix();
        const QString run = TestEnv::freshDir(QStringLiteral("run-") + QLatin1String(c.row));
        const QString profile = run + QStringLiteral("/libreoffice");
        // Both the prefix's template settings and the run profile's settings are written
        // beforehand. The cases then differ only in the starter file, the lock and the earlier
        // process.
        pravik::test::WriteHostFile(TestEnv::prefixDir()
                                        + QStringLiteral("/profiles/libreoffice/user/"
                                                         "registrymodifications.xcu"),
                                    "<oor:items/>");
        pravik::test::WriteHostFile(profile + QStringLiteral("/user/registrymodifications.xcu"),
                                    "<oor:items/>");
        // The earlier start's process (the wrappers stay the suite's process).
        QProcess suite;
        if (c.earlier != Earlier::None) {
            // A "sleep 30" process stands in for the earlier suite. Its pid and
            // win::GetProcessStartMark are written to .pravik-starter as "pid mark".
            suite.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            ASSERT_TRUE(suite.waitForStarted()) << c.row;
            const qint64 pid = suite.processId();
            pravik::test::WriteHostFile(profile + QStringLiteral("/.pravik-starter"),
                                        QByteArray::number(pid) + ' '
                                            + QByteArray::number(win::GetProcessStartMark(pid)) + '\n');
        }
        if (c.earlier == Earlier::Ready)
            pravik::test::WriteHostFile(profile + QStringLiteral("/.lock"), "[Lockdata]\n");
        // The earlier process is killed and reaped before the start, so the starter file names a
        // process that no longer runs.
        if (c.earlier == Earlier::Ended) {
            suite.kill();
            suite.waitForFinished();
        }
        // The thread runs in every case but acts only for Starting and EndsWhileStarting. The
        // timer is read before join, so the thread's sleep does not count in the other cases.
        std::thread event([&] {
            QThread::msleep(kEvent);
            if (c.earlier == Earlier::Starting)
                pravik::test::WriteHostFile(profile + QStringLiteral("/.lock"), "[Lockdata]\n");
            if (c.earlier == Earlier::EndsWhileStarting)
                ::kill(pid_t(suite.processId()), SIGKILL);
        });
        // The instance folder makes run/libreoffice the profile that PrepareInstance works on.
        qputenv("PRAVIK_INSTANCE_DIR", QFile::encodeName(run));
        QElapsedTimer took;
        took.start();
        QString error;
        const QStringList args = PrepareInstance(QStringLiteral("libreoffice"), &error);
        const qint64 ms = took.elapsed();
        event.join();
        qunsetenv("PRAVIK_INSTANCE_DIR");
        // Cleanup for every row; in the None case the process was never started.
        suite.kill();
        suite.waitForFinished();
        EXPECT_EQ(error, QString()) << c.row;
        // The first argument returned must be the -env:UserInstallation setting; only its name
        // before '=' is compared.
        EXPECT_EQ(args.value(0).section(QLatin1Char('='), 0, 0), QStringLiteral("-env:UserInstallation"))
            << c.row;
        EXPECT_GE(ms, c.minMs) << c.row;
        EXPECT_LE(ms, c.maxMs) << c.row;
    }
}
