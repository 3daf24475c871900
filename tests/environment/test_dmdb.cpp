// The data module: logging through the process logger, the special-folder look-ups
// with their fall-backs, drive readiness, and ReportAndExit (the ending ones run in a
// child process, because they end the application).
#include "EnvTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <optional>
#include <stdexcept>

#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"

using namespace envtest;
using pravik::test::TestEnv;

namespace {

// The Shell Folders and User Shell Folders keys under the current user are the registry steps of
// the folder look-up chain. FolderFallbacks saves, rewrites and restores their Favorites and
// Desktop values.
const QString kShell = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const QString kUser = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// A logger whose every Write throws. It proves that WriteLog and RunLog keep a failing logger's
// exception from reaching their caller.
class ThrowingLog : public RecordingLog {
public:
    void Write(TLogType, const QObject*, const QString&) override { throw std::runtime_error("disk full"); }
};

// Records level, sender and text in three parallel lists, appended together on each Write, so the
// same index in each list belongs to one call.
class LevelLog : public RecordingLog {
public:
    QList<int> levels;
    QList<const QObject*> senders;
    void Write(TLogType l, const QObject* s, const QString& t) override
    {
        levels << l;
        senders << s;
        lines << t;
    }
};

using DmTest = EnvFixture;

// WriteLog is quiet without a logger, defaults to MSG_ERROR, passes the sender through, clamps an
// out-of-range level and swallows logger exceptions. RunLog is checked the same way.
TEST_F(DmTest, WriteLogGoesThroughTheProcessLoggerOnly)
{
    SetProcessLogger(nullptr);
    // No process logger is set here, so the call must return without effect or crash.
    TDM::WriteLog("lost"); // before the log exists: nothing, no crash

    auto levels = std::make_shared<LevelLog>();
    SetProcessLogger(levels);
    QObject sender;
    TDM::WriteLog("trace");
    TDM::WriteLog("debug line", &sender, MSG_DEBUG);
    // Level 9 lies above the range and must arrive as MSG_FATAL. The first call, with no level
    // given, must arrive as MSG_ERROR.
    TDM::WriteLog("clamped", nullptr, 9);
    EXPECT_EQ(levels->lines, QStringList({"trace", "debug line", "clamped"}));
    EXPECT_EQ(levels->levels, QList<int>({MSG_ERROR, MSG_DEBUG, MSG_FATAL}));
    EXPECT_EQ(levels->senders[1], &sender);

    // From here the logger throws on each write, and the call must still not throw.
    SetProcessLogger(std::make_shared<ThrowingLog>());
    EXPECT_NO_THROW(TDM::WriteLog("swallowed"));

    // RunLog, the one way, as well.
    levels->lines.clear();
    levels->levels.clear();
    SetProcessLogger(levels);
    RunLog("upload", MSG_INFO);
    EXPECT_EQ(levels->lines, QStringList({"upload"}));
    EXPECT_EQ(levels->levels, QList<int>({MSG_INFO}));
    SetProcessLogger(std::make_shared<ThrowingLog>());
    EXPECT_NO_THROW(RunLog("swallowed"));
}

// The exit clean-up of a run that started no program: its folders removed,
// the drive unmapped, the journal closed, and in the log only the lines of ending the
// two local servers, in their order and at the error level.
TEST_F(DmTest, ExitCleanUpUndoesTheRunAndLogsOnlyTheServerEnds)
{
    auto levels = std::make_shared<LevelLog>();
    SetProcessLogger(levels);
    // Removing the journal file first leaves only the three entries recorded below open, so the
    // final OpenEntries check sees just what ExitCleanUp closes.
    QFile::remove(host(journal::JournalFile()));
    const QString prog = TestEnv::programDir();
    const QString examinee = "D:\\StuExamData\\exit\\";
    // Seeds every place the clean-up empties: examinee files, the answer file, the subject paper,
    // the IE pages and the Favorites folder.
    WriteHostFile(host(examinee + "exit\\7\\a.doc"), "a");
    WriteHostFile(host(examinee + "ans.zt"), "[strOpsList]\r\n7))=False\r\n");
    WriteHostFile(prog + "/subjects/7/Paper.xml", "p");
    WriteHostFile(prog + "/img2/operation/IE/x.htm", "x");
    WriteHostFile(host("D:\\StuExamData\\Favorites\\f.url"), "f");
    // Y is removed first, so DefineDrive can succeed even if an earlier run left it mapped.
    win::RemoveDrive('Y');
    ASSERT_TRUE(win::DefineDrive('Y', examinee + "exit"));
    RunContext().folders.ExamineeDir = examinee;
    RunContext().folders.StuExamDataRoot = "D:\\StuExamData\\";
    // strCurDisk names the letter that the clean-up unmaps.
    strCurDisk = "Y";
    journal::Record(changekind::RunFiles, QString());
    journal::Record(changekind::ExamineeFolder, examinee);
    journal::Record(changekind::VirtualDrive, "Y");

    TDM::ExitCleanUp();

    // The expected texts are compared exactly, including the differing spaces of the "in" and
    // "out" lines.
    EXPECT_EQ(levels->lines,
              QStringList({"udmdb.KillTask zSvr.exe  in ", "udmdb.KillTaskzSvr.exe   out ",
                           "udmdb.KillTask EmailServer.exe  in ", "udmdb.KillTaskEmailServer.exe   out "}));
    EXPECT_EQ(levels->levels, QList<int>(4, MSG_ERROR));
    EXPECT_FALSE(QFileInfo::exists(host(examinee))) << "the emptied examinee folder is removed too";
    EXPECT_TRUE(QFileInfo(host("D:\\StuExamData")).isDir()) << "the root of the examinee folders stays";
    EXPECT_TRUE(win::DriveHostTarget('Y').isEmpty());
    EXPECT_TRUE(treeOf(prog + "/subjects").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(prog + "/img2/operation/IE"));
    EXPECT_TRUE(treeOf(host("D:\\StuExamData\\Favorites")).isEmpty());
    EXPECT_TRUE(journal::OpenEntries().isEmpty());
    EXPECT_TRUE(TDM::ExitCleanUpRan());
}

// A run whose start fails ends the program directly, without the exit clean-up: the
// folders, files and drive it leaves are what the next start deals with by itself, so
// their entries close with the data module; the changes only a recovery puts right stay
// open for the next start.
TEST_F(DmTest, ADirectEndClosesTheEntriesOfWhatTheNextStartDealsWith)
{
    QFile::remove(host(journal::JournalFile()));
    win::RemoveDrive('X');
    // X stays mapped on a fresh folder through the end, so its VirtualDrive entry must stay open.
    // Y is never mapped here, so its entry closes.
    ASSERT_TRUE(win::DefineDrive('X', win::fromHost(TestEnv::freshDir("direct_end_x"))));
    struct Entry {
        const char* row;
        QString kind;
        QString data;
        bool staysOpen;
    };
    const Entry entries[] = {
        {"question_files", changekind::RunFiles, QString(), false},
        {"examinee_folder", changekind::ExamineeFolder, "D:\\StuExamData\\direct\\", false},
        {"drive_removed_by_the_toolbar", changekind::VirtualDrive, "Y", false},
        {"drive_still_mapped", changekind::VirtualDrive, "X", true},
        {"started_program", changekind::Program, "DIRECTEND.EXE", true},
        {"image_program_preferences", changekind::PhotoshopPreferences, QString(), true},
    };
    for (const Entry& e : entries)
        ASSERT_TRUE(journal::Record(e.kind, e.data)) << e.row;

    // Destroying the data module without ExitCleanUp is the direct end. The journal is read only
    // after it.
    dm.reset();
    DM = nullptr;

    QStringList open;
    // Entries are reduced to "kind data" strings, and the expected list follows the order of
    // entries[], so the journal must report entries in the order they were recorded.
    for (const TChangeEntry& e : journal::OpenEntries())
        open << e.kind + " " + e.data;
    QStringList expected;
    for (const Entry& e : entries)
        if (e.staysOpen)
            expected << e.kind + " " + e.data;
    // Joining each list into one string makes a failure print both lists whole.
    EXPECT_EQ(open.join('\n').toStdString(), expected.join('\n').toStdString());
    win::RemoveDrive('X');
    QFile::remove(host(journal::JournalFile()));
}

TEST_F(DmTest, ReportWithoutQuitPromptsAndLogs)
{
    // With the second and third arguments true, one prompt and one log line are expected. The last
    // argument, false, keeps the application from quitting.
    TDM::ReportAndExit("下载试题失败", true, true, false);
    ASSERT_EQ(prompts->records.size(), 1);
    EXPECT_EQ(prompts->records[0].kind, "ShowPrompt");
    EXPECT_EQ(prompts->records[0].text, "下载试题失败");
    EXPECT_EQ(prompts->records[0].style, 1);
    EXPECT_EQ(prompts->records[0].title, "提示信息");
    EXPECT_EQ(log->lines, QStringList({"下载试题失败"}));
    // The text is kept as LastMessage even though the application keeps running.
    EXPECT_EQ(RunContext().LastMessage, "下载试题失败");

    // With both flags false, neither the prompt count nor the log grows past one.
    TDM::ReportAndExit("silent", false, false, false);
    EXPECT_EQ(prompts->records.size(), 1);
    EXPECT_EQ(log->lines.size(), 1);
    EXPECT_FALSE(ApplicationQuitting());
}

// The look-ups of the user's Favorites and Desktop folders and their fall-backs.
struct FolderCase {
    const char* name;
    bool specialFolders;
    const char* shellValue; // nullptr: value missing
    // Same convention as shellValue, for the User Shell Folders key. In both values "{n}" becomes
    // the value name.
    const char* userValue;
    const char* expectFavorites; // "{special}" / "{profile}" placeholders
    const char* expectDesktop;
};

// Saves the four registry values in SetUp and writes back or deletes each in TearDown, so a case
// leaves the user's registry as it found it.
class FolderFallbacks : public DmTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        for (const QString& k : {kShell, kUser})
            for (const QString& v : {QString("Favorites"), QString("Desktop")})
                saved.append({k, v, win::RegReadString(win::Hive::HKCU, k, v)});
    }
    void TearDown() override
    {
        // Unset here so the next case starts with the special-folder step enabled.
        qunsetenv("PRAVIK_NO_SPECIAL_FOLDERS");
        for (const auto& s : saved) {
            if (s.value)
                win::RegWriteString(win::Hive::HKCU, s.key, s.name, *s.value);
            else
                win::RegDeleteValue(win::Hive::HKCU, s.key, s.name);
        }
        DmTest::TearDown();
    }
    // nullptr deletes the value. Otherwise "{n}" is replaced by the name, so "C:\\S\\{n}" for
    // Desktop is written as "C:\\S\\Desktop".
    static void setValue(const QString& key, const QString& name, const char* value)
    {
        if (value)
            win::RegWriteString(win::Hive::HKCU, key, name, QString::fromUtf8(value).replace("{n}", name));
        else
            win::RegDeleteValue(win::Hive::HKCU, key, name);
    }
    struct Saved {
        QString key, name;
        std::optional<QString> value;
    };
    QList<Saved> saved;
};

TEST_P(FolderFallbacks, FollowsTheChain)
{
    const FolderCase& c = GetParam();
    // The real special folders are read before the environment variable can disable them, and are
    // used to expand "{special}".
    const QString specialFav = win::GetSpecialFolder(win::CSIDL_FAVORITES);
    const QString specialDesk = win::GetSpecialFolder(win::CSIDL_DESKTOP);
    ASSERT_FALSE(specialFav.isEmpty());
    QString temp = win::GetTempPath();
    // Takes the temp path up to "LOCAL". When "LOCAL" is absent, indexOf gives -1 and left(-1)
    // returns the whole path.
    const QString profile = temp.left(temp.indexOf("LOCAL"));
    ASSERT_FALSE(profile.isEmpty());
    // Disabling the special-folder step makes the look-up fall through to the registry values.
    if (!c.specialFolders)
        qputenv("PRAVIK_NO_SPECIAL_FOLDERS", "1");
    for (const QString& n : {QString("Favorites"), QString("Desktop")}) {
        setValue(kShell, n, c.shellValue);
        setValue(kUser, n, c.userValue);
    }
    const auto expand = [&](const char* e, const QString& special) {
        return QString::fromUtf8(e).replace("{special}", special).replace("{profile}", profile);
    };
    EXPECT_EQ(TDM::GetFavoritesDir(), expand(c.expectFavorites, specialFav));
    EXPECT_EQ(TDM::GetDesktopDir(), expand(c.expectDesktop, specialDesk));
}

// The chain is: special folder, then Shell Folders, then User Shell Folders when the shell value
// is missing or empty, then the profile path plus "Favorites\\" or "桌面\\". Every expected result
// ends in a backslash.
INSTANTIATE_TEST_SUITE_P(Cases, FolderFallbacks,
                         ::testing::Values(FolderCase{"Special", true, "C:\\S\\{n}", "C:\\U\\{n}",
                                                      "{special}\\", "{special}\\"},
                                           FolderCase{"ShellFolders", false, "C:\\S\\{n}", "C:\\U\\{n}",
                                                      "C:\\S\\Favorites\\", "C:\\S\\Desktop\\"},
                                           FolderCase{"UserShellFolders", false, nullptr, "C:\\U\\{n}",
                                                      "C:\\U\\Favorites\\", "C:\\U\\Desktop\\"},
                                           FolderCase{"EmptyShellValue", false, "", "C:\\U\\{n}",
                                                      "C:\\U\\Favorites\\", "C:\\U\\Desktop\\"},
                                           FolderCase{"TempPath", false, nullptr, nullptr,
                                                      "{profile}Favorites\\", "{profile}桌面\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DmTest, DataModuleCreateResolvesFavorites)
{
    // Creating the data module already stored the Favorites folder with its trailing backslash.
    EXPECT_EQ(RunContext().folders.FavoritesDir, win::GetSpecialFolder(win::CSIDL_FAVORITES) + "\\");
}

TEST_F(DmTest, DriveReadyTellsMappedDrives)
{
    // Drive letters are matched case-insensitively and may be followed by a whole file path. An
    // unmapped letter, a non-path string and an empty string all give false.
    EXPECT_TRUE(TDM::DriveReady("D:\\"));
    EXPECT_TRUE(TDM::DriveReady("c:\\windows\\x.txt"));
    EXPECT_FALSE(TDM::DriveReady("Q:\\"));
    EXPECT_FALSE(TDM::DriveReady("rfMyComputer"));
    EXPECT_FALSE(TDM::DriveReady(""));
}

// ---------------------------------------------------------------------------
// Ending the application, in a child process.

struct ChildResult {
    // Stays -1 when the child never started, and is set to -1 when it crashed or was killed.
    int exitCode = -1;
    bool finished = false;
    QString out;
};

// Runs env_quit_child from the test binary's folder with the mode as its only argument, and
// returns its merged stdout and stderr.
ChildResult runChild(const QString& mode)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + "/env_quit_child");
    p.setArguments({mode});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    ChildResult r;
    if (!p.waitForStarted(5000))
        return r;
    r.finished = p.waitForFinished(15000);
    // A child still running after 15 seconds is killed and given 2 seconds to be reaped, so
    // finished stays false and the test fails with the output so far.
    if (!r.finished) {
        p.kill();
        p.waitForFinished(2000);
    }
    r.out = QString::fromUtf8(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

struct QuitCase {
    const char* mode;
    QStringList expectedLines; // must appear in this order in the child's output
};

class ReportAndExitChild : public ::testing::TestWithParam<QuitCase> { };

TEST_P(ReportAndExitChild, EndsWithExitCodeZero)
{
    const QuitCase& c = GetParam();
    const ChildResult r = runChild(c.mode);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // Each line is searched only after the end of the previous match, which enforces the order. A
    // missing line leaves `from` unchanged, so the later lines are still checked.
    int from = 0;
    for (const QString& line : c.expectedLines) {
        const int at = r.out.indexOf(line, from);
        EXPECT_GE(at, 0) << "missing in order: " << line.toStdString() << "\n" << r.out.toStdString();
        if (at >= 0)
            from = at + line.size();
    }
    // The output must contain neither marker, even when every expected line is present.
    EXPECT_FALSE(r.out.contains("continued")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("watchdog")) << r.out.toStdString();
}

// The config-fail case expects a style 4 prompt, while the others expect style 1 or none. Test
// names swap '-' for '_' because GoogleTest parameter names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReportAndExitChild,
    ::testing::Values(
        // A modal prompt is open when the request to end arrives (as a second launch's
        // message does); the report shows its own prompt first.
        QuitCase{"modal",
                 {"prompt: 系统即将关闭 style 1 title 提示信息", "log: 系统即将关闭", "modal returned",
                  "stopped", "cleaned: examinee folder removed, drive removed", "main loop ended 0"}},
        QuitCase{"silent",
                 {"modal returned", "stopped", "cleaned: examinee folder removed, drive removed",
                  "main loop ended 0"}},
        QuitCase{"before-loop", {"stopped", "main loop ended 0"}},
        QuitCase{"config-fail",
                 {"prompt: 创建系统目录失败: \r\nQ: style 4 title 提示信息", "ReadConfig false",
                  "main loop ended 0"}}),
    [](const auto& info) { return std::string(QString(info.param.mode).replace('-', '_').toStdString()); });

} // namespace
