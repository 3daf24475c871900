// Photoshop support: the prepared preferences and the user's own file, the history
// log of the question (re-pointing a running Photoshop, folding earlier history), and
// the start of Photoshop through automation. Photoshop is the substitute automation
// server of the build (tools/ps-automation).
#include "EnvTestSupport.h"

#include <QTest>
#include <QThread>

#include "environment/uPhotoshopFunc.h"
#include "platform/Ansi.h"
#include "platform/WinAutomation.h"
#include "platform/WinFiles.h"
#include "platform/WinProcess.h"
#include "platform/WinShell.h"
#include "support/PhotoshopServer.h"

using namespace envtest;
using namespace pravik::test;

namespace {

// Tail of the preferences path under the application-data folder. InitPsPFile overwrites this file
// with a prepared copy, DeletePspFile puts the user's version back, and prefs() reads it so the
// tests can check which one is in place.
const QString kPrefsTail = QStringLiteral(
    "\\Adobe\\Adobe Photoshop CS3\\Adobe Photoshop CS3 Settings\\Adobe Photoshop CS3 Prefs.psp");

QString prefsFile() { return win::GetSpecialFolder(win::CSIDL_APPDATA) + kPrefsTail; }

// Every test starts from a fresh prefix and an empty prepared folder, with the root on D: and one
// question folder already created. hist is that question's history file, and the side file
// pshis.sif sits next to it. TearDown ends the substitute server and drops drive F so neither
// carries over into the next test.
class PhotoshopTest : public EnvFixture {
protected:
    void SetUp() override
    {
        EnvFixture::SetUp();
        TestEnv::resetPrefix();
        // Prepared files are looked up in the program folder's pslogfst. Removing that folder
        // means a test sees only the prepared files it writes itself.
        QDir(TestEnv::programDir() + QStringLiteral("/pslogfst")).removeRecursively();
        RunContext().folders.StuExamDataRoot = QStringLiteral("D:\\StuExamData\\");
        q = QStringLiteral("D:\\StuExamData\\1\\1\\14001\\");
        // The question folder must exist on the host before the tests write hist or pshis.sif into
        // it.
        QDir().mkpath(host(q));
        hist = q + QStringLiteral("ps.sif");
    }
    void TearDown() override
    {
        // Several tests leave the substitute server running, so it is ended here rather than in
        // each test. This also runs after a failed ASSERT.
        EndSubstitutePhotoshop();
        // Only one test defines F. Removing it here still happens when that test stops early on a
        // failed assertion.
        win::RemoveDrive('F');
        EnvFixture::TearDown();
    }
    // name may include a sub-folder ("a_sub/psp_C.psp"), so that listing order and names of
    // another form can be tested.
    static void prepared(const QString& name, const QByteArray& content)
    {
        WriteHostFile(TestEnv::programDir() + QStringLiteral("/pslogfst/") + name, content);
    }
    static QByteArray prefs() { return ReadHostFile(host(prefsFile())); }
    // A running Photoshop (the substitute), as the student starts it.
    static win::OleObjectPtr startPhotoshop()
    {
        // Registration must come before creation so that the class name resolves to the
        // substitute. The StartPhotoShop test shows a later CreateOleObject returns the instance
        // that is already running.
        RegisterSubstitutePhotoshop();
        return win::CreateOleObject(QStringLiteral("PhotoShop.Application"));
    }
    // Texts of all prompts shown so far. Success paths expect this list to be empty.
    QStringList boxes() { return prompts->texts(); }
    QString q, hist;
};

// ---- the preferences ----------------------------------------------------------------

TEST_F(PhotoshopTest, PreparedFileOfTheRootsDriveReplacesThePreferencesUntilSubmit)
{
    // psp_C is listed before psp_D, but the root is on D:, so psp_D is the one expected.
    prepared(QStringLiteral("psp_C.psp"), "prepared C");
    prepared(QStringLiteral("psp_D.psp"), "prepared D");
    WriteHostFile(host(prefsFile()), "the user's own");
    // An old log in D:\pslogfst is expected to be gone after installing.
    WriteHostFile(host(QStringLiteral("D:\\pslogfst\\ps.txt")), "old log");

    EXPECT_TRUE(TPhotoShopSet::InitPsPFile());
    EXPECT_EQ(prefs(), QByteArray("prepared D"));
    EXPECT_TRUE(QFileInfo(host(QStringLiteral("D:\\pslogfst"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(host(QStringLiteral("D:\\pslogfst\\ps.txt"))));
    EXPECT_TRUE(TPhotoShopSet::PreferencesInstalled());

    // Installed twice (start and Photoshop steps): the user's file is still the one kept.
    EXPECT_TRUE(TPhotoShopSet::InitPsPFile());
    // The second install must not have saved the prepared copy as the user's file. After one
    // delete, the user's own content is expected back.
    TPhotoShopSet::DeletePspFile();
    EXPECT_EQ(prefs(), QByteArray("the user's own"));
    EXPECT_FALSE(TPhotoShopSet::PreferencesInstalled());
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
}

// The root's drive K has no prepared file. E has a prepared file but no drive, and F has both, so
// F wins. G is never reached. ".psp" and the sub-folder file come first in the listing but are
// skipped.
TEST_F(PhotoshopTest, FirstUsablePreparedFileInListingOrderSkipsNamesOfAnotherForm)
{
    // The root's drive K has no prepared file; E: does not exist, F: does. A name that
    // is too short and a prepared file of a sub-folder come first in the listing.
    RunContext().folders.StuExamDataRoot = QStringLiteral("K:\\StuExamData\\");
    prepared(QStringLiteral(".psp"), "short name");
    prepared(QStringLiteral("a_sub/psp_C.psp"), "from a sub-folder");
    prepared(QStringLiteral("psp_E.psp"), "prepared E");
    prepared(QStringLiteral("psp_F.psp"), "prepared F");
    prepared(QStringLiteral("psp_G.psp"), "prepared G");
    const QString f = TestEnv::freshDir(QStringLiteral("drive-f"));
    // F is mapped to a fresh host folder so that the pslogfst created on F can be checked on the
    // host.
    ASSERT_TRUE(win::DefineDrive('F', win::fromHost(f)));

    EXPECT_TRUE(TPhotoShopSet::InitPsPFile());
    EXPECT_EQ(prefs(), QByteArray("prepared F"));
    EXPECT_TRUE(QFileInfo(f + QStringLiteral("/pslogfst")).isDir());
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();

    // Nothing usable: false, and the user's state is untouched.
    TPhotoShopSet::DeletePspFile();
    // The user had no preferences file, so restoring leaves none at all.
    EXPECT_FALSE(QFileInfo::exists(host(prefsFile()))); // the user had no preferences
    QDir(TestEnv::programDir() + QStringLiteral("/pslogfst")).removeRecursively();
    // Only psp_E remains, and E: does not exist, so nothing is usable. Install is then expected to
    // return false and leave no preferences file behind.
    prepared(QStringLiteral("psp_E.psp"), "prepared E");
    EXPECT_FALSE(TPhotoShopSet::InitPsPFile());
    EXPECT_FALSE(TPhotoShopSet::PreferencesInstalled());
    EXPECT_FALSE(QFileInfo::exists(host(prefsFile())));
}

TEST_F(PhotoshopTest, WithoutAppDataTheMessageBoxesSayWhichProcedureFailed)
{
    prepared(QStringLiteral("psp_D.psp"), "prepared D");
    // With special folders hidden, both calls fail to find the application-data folder. Each call
    // is expected to show one message box naming its own procedure.
    qputenv("PRAVIK_NO_SPECIAL_FOLDERS", "1");
    const bool installed = TPhotoShopSet::InitPsPFile();
    TPhotoShopSet::DeletePspFile();
    // The variable is unset before any ASSERT, so a failed assertion cannot leave it set for later
    // tests.
    qunsetenv("PRAVIK_NO_SPECIAL_FOLDERS");
    EXPECT_FALSE(installed);
    ASSERT_EQ(prompts->records.size(), 2);
    EXPECT_EQ(prompts->records[0].kind, QStringLiteral("MessageBox"));
    EXPECT_EQ(prompts->records[0].text,
              QStringLiteral("TPhotoShopSet.InitPsPFile 获取环境变量%appdata%失败"));
    EXPECT_EQ(prompts->records[0].title, QStringLiteral("提示信息"));
    EXPECT_EQ(prompts->records[1].text,
              QStringLiteral("TPhotoShopSet.DeletePspFile 获取环境变量%appdata%失败"));
}

TEST_F(PhotoshopTest, DeleteWithoutAnInstallationKeepsTheUsersPreferences)
{
    WriteHostFile(host(prefsFile()), "the user's own");
    TPhotoShopSet::DeletePspFile();
    EXPECT_EQ(prefs(), QByteArray("the user's own"));
}

TEST_F(PhotoshopTest, ExitCleanUpPutsTheUsersPreferencesBack)
{
    prepared(QStringLiteral("psp_D.psp"), "prepared D");
    // The content holds a NUL and CR LF. Subtracting one from sizeof drops only the terminator and
    // keeps the embedded NUL. QByteArray(const char*) alone would stop at the first NUL.
    static const char binary[] = "\x00\x01 binary prefs\r\n";
    WriteHostFile(host(prefsFile()), QByteArray(binary, sizeof binary - 1));
    const QByteArray before = prefs();
    ASSERT_TRUE(TPhotoShopSet::InitPsPFile());
    ASSERT_NE(prefs(), before);
    // ExitCleanUp is expected to restore the user's file byte for byte, the same as DeletePspFile
    // does.
    TDM::ExitCleanUp();
    EXPECT_EQ(prefs(), before);
    EXPECT_FALSE(TPhotoShopSet::PreferencesInstalled());
}

// ---- the history -----------------------------------------------------------------

TEST_F(PhotoshopTest, AppendHistoryCopiesTheSourceAfreshOverAStaleCopy)
{
    // A leftover ps3.sif from an earlier run is expected to be gone afterwards. Its stale line
    // must not show up in pshis.sif.
    WriteHostFile(host(q + QStringLiteral("ps3.sif")), "stale line of a crashed run\r\n");
    WriteHostFile(host(q + QStringLiteral("pshis.sif")), "earlier\r\n");
    // The last source line has no line end. The result still ends "step two\r\n".
    WriteHostFile(host(QStringLiteral("D:\\pslogfst\\ps.txt")), "step one\r\nstep two");
    EXPECT_TRUE(TPhotoShopSet::AppendHistory(QStringLiteral("D:\\pslogfst\\ps.txt"),
                                             q + QStringLiteral("pshis.sif")));
    EXPECT_EQ(ReadHostFile(host(q + QStringLiteral("pshis.sif"))),
              QByteArray("earlier\r\nstep one\r\nstep two\r\n"));
    EXPECT_FALSE(QFileInfo::exists(host(q + QStringLiteral("ps3.sif"))));
    // A source that does not exist makes AppendHistory return false.
    EXPECT_FALSE(TPhotoShopSet::AppendHistory(QStringLiteral("D:\\pslogfst\\none.txt"),
                                              q + QStringLiteral("pshis.sif")));
}

// The side file is rewritten as a list of lines: every line of the side file and then
// of the source, each ended by CR LF, whichever line ends the files had.
struct AppendCase {
    const char* name;
    const char* target; // the side file before ("" = none)
    const char* source;
    const char* expected;
};

// Runs AppendHistory once per AppendCase under the PhotoshopTest fixture.
class AppendHistoryLines : public PhotoshopTest, public ::testing::WithParamInterface<AppendCase> { };

TEST_P(AppendHistoryLines, SideFileGetsEachLineEndedByCrLf)
{
    const QString side = q + QStringLiteral("pshis.sif");
    const QString source = QStringLiteral("D:\\pslogfst\\ps.txt");
    // An empty target writes no side file, so AppendHistory has to create it.
    if (*GetParam().target)
        WriteHostFile(host(side), GetParam().target);
    WriteHostFile(host(source), GetParam().source);
    EXPECT_TRUE(TPhotoShopSet::AppendHistory(source, side));
    EXPECT_EQ(ReadHostFile(host(side)), QByteArray(GetParam().expected));
}

// Worked case cr_only: side "a\r" and source "b\rc\r" split into the lines a, b, c, each written
// with CR LF. In lf_then_cr, "\n\r" counts as two line ends, which gives an empty line between b
// and c. In both_empty, no CR LF is added to empty input.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, AppendHistoryLines,
    ::testing::Values(AppendCase{"crlf", "a\r\n", "b\r\nc\r\n", "a\r\nb\r\nc\r\n"},
                      AppendCase{"lf_only", "a\n", "b\nc", "a\r\nb\r\nc\r\n"},
                      AppendCase{"cr_only", "a\r", "b\rc\r", "a\r\nb\r\nc\r\n"},
                      AppendCase{"lf_then_cr_is_two_ends", "", "b\n\rc", "b\r\n\r\nc\r\n"},
                      AppendCase{"empty_lines_kept", "", "\r\n\r\nb\r\n", "\r\n\r\nb\r\n"},
                      AppendCase{"both_empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoshopTest, AppendHistoryKeepsTheLinesAfterANulByte)
{
    const QString side = q + QStringLiteral("pshis.sif");
    const QString source = QStringLiteral("D:\\pslogfst\\ps.txt");
    // The NUL sits inside the first line. "a\0b" is expected to come through whole, so the lines
    // are not cut at the NUL.
    static const char text[] = "a\0b\r\nc";
    WriteHostFile(host(source), QByteArray(text, sizeof text - 1));
    EXPECT_TRUE(TPhotoShopSet::AppendHistory(source, side));
    static const char expected[] = "a\0b\r\nc\r\n";
    EXPECT_EQ(ReadHostFile(host(side)), QByteArray(expected, sizeof expected - 1));
}

TEST_F(PhotoshopTest, RecordPsHistoryFailsUntilPhotoshopRunsAndServes)
{
    QString err;
    // First failure case: no Photoshop process is running at all.
    TPhotoShopSet::RecordPsHistory(hist, err);
    EXPECT_EQ(err, QStringLiteral("Photoshop未启动"));

    // A program of that name that serves no automation class.
    const qint64 pid = win::CreateProcess(win::fromHost(QStringLiteral("/bin/sleep")) + QStringLiteral(" 30"),
                                          {}, QStringLiteral("Photoshop.exe"));
    ASSERT_GT(pid, 0);
    err.clear();
    TPhotoShopSet::RecordPsHistory(hist, err);
    EXPECT_EQ(err, QStringLiteral("Call GetActiveObject 失败！"));
    // Registering the class alone does not help, because no server instance is active.
    // GetActiveObject keeps failing with the same text.
    RegisterSubstitutePhotoshop();
    err.clear();
    TPhotoShopSet::RecordPsHistory(hist, err);
    EXPECT_EQ(err, QStringLiteral("Call GetActiveObject 失败！"));
    win::TerminateProcess(pid);
}

TEST_F(PhotoshopTest, LoggingElsewhereIsFoldedIntoTheSideFileAndRepointed)
{
    win::OleObjectPtr ps = startPhotoshop();
    ASSERT_TRUE(ps);
    const QString other = QStringLiteral("D:\\pslogfst\\ps.txt");
    WriteHostFile(host(other), "other 1\r\nother 2\r\n");
    WriteHostFile(host(hist), "question 1\r\n");
    // Photoshop is logging to another file. RecordPsHistory is expected to write pshis.sif as
    // hist's lines followed by that file's lines. It then points the log at hist and sets the
    // three log preferences.
    ps->Set(QStringLiteral("Preferences.SaveLogItemsFile"), other);

    QString err;
    TPhotoShopSet::RecordPsHistory(hist, err);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(ReadHostFile(host(q + QStringLiteral("pshis.sif"))),
              QByteArray("question 1\r\nother 1\r\nother 2\r\n"));
    EXPECT_EQ(ps->Get(QStringLiteral("Preferences.SaveLogItemsFile")).toString(), hist);
    EXPECT_TRUE(ps->Get(QStringLiteral("Preferences.UseHistoryLog")).toBool());
    EXPECT_EQ(ps->Get(QStringLiteral("Preferences.SaveLogItems")).toInt(), 3);
    EXPECT_EQ(ps->Get(QStringLiteral("Preferences.EditLogItems")).toInt(), 3);

    // Already logging there: nothing changes.
    EXPECT_TRUE(ps->Call(QStringLiteral("RecordStep"), {QStringLiteral("裁剪")}).toBool());
    const QByteArray side = ReadHostFile(host(q + QStringLiteral("pshis.sif")));
    err.clear();
    TPhotoShopSet::RecordPsHistory(hist, err);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(ReadHostFile(host(q + QStringLiteral("pshis.sif"))), side);
    EXPECT_EQ(ReadHostFile(host(hist)),
              QByteArray("question 1\r\n") + win::toAnsi(QStringLiteral("裁剪")) + "\r\n");
}

TEST_F(PhotoshopTest, StudentsPhotoshopStartsWithThePreparedPreferences)
{
    // The substitute reads these settings from the installed preferences when it starts. That is
    // how SaveLogItemsFile comes to be ps.txt.
    prepared(QStringLiteral("psp_D.psp"),
             "PRAVIK-PSP "
             "1\r\nUseHistoryLog=1\r\nSaveLogItems=3\r\nEditLogItems=3\r\nSaveLogItemsFile=D:\\pslogfst\\ps."
             "txt\r\n");
    ASSERT_TRUE(TPhotoShopSet::InitPsPFile());
    win::OleObjectPtr ps = startPhotoshop();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->Get(QStringLiteral("Preferences.SaveLogItemsFile")).toString(),
              QStringLiteral("D:\\pslogfst\\ps.txt"));
    EXPECT_TRUE(ps->Call(QStringLiteral("RecordStep"), {QStringLiteral("新建")}).toBool());
    QString err;
    // hist does not exist yet, so pshis.sif holds only the step that was logged to ps.txt.
    TPhotoShopSet::RecordPsHistory(hist, err);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(ReadHostFile(host(q + QStringLiteral("pshis.sif"))),
              win::toAnsi(QStringLiteral("新建")) + "\r\n");
}

// ---- TStartPhotoShop -------------------------------------------------------------

struct StartCase {
    const char* name;
    const char* versionCode;
    int editLogItems;
};

class StartPhotoShop : public PhotoshopTest, public ::testing::WithParamInterface<StartCase> { };

TEST_P(StartPhotoShop, StartsPhotoshopWithItsLogOnTheQuestionsHistoryFile)
{
    RegisterSubstitutePhotoshop();
    // Version code "121" is expected to give EditLogItems 3, and any other code 2. SaveLogItems is
    // 3 in both cases.
    RunContext().check.VersionCode = QString::fromLatin1(GetParam().versionCode);
    TStartPhotoShop::Start(hist);
    // ProgramToClose is already set when Start returns, before WaitForAll. Its spelling
    // "PhotoShop.exe" differs from the process name that is checked.
    EXPECT_EQ(RunContext().programs.ProgramToClose, QStringLiteral("PhotoShop.exe"));
    // Start runs in the background. WaitForAll bounds the wait so that a start that hangs fails
    // the test instead of blocking it.
    ASSERT_TRUE(TStartPhotoShop::WaitForAll(20000));
    EXPECT_TRUE(win::IsProcessRunning(QStringLiteral("Photoshop.exe")));
    EXPECT_TRUE(QFileInfo(host(hist)).isFile());
    win::OleObjectPtr ps = win::GetActiveObject(QStringLiteral("PhotoShop.Application"));
    ASSERT_TRUE(ps);
    EXPECT_TRUE(ps->Get(QStringLiteral("Visible")).toBool());
    EXPECT_TRUE(ps->Get(QStringLiteral("Preferences.UseHistoryLog")).toBool());
    EXPECT_EQ(ps->Get(QStringLiteral("Preferences.SaveLogItems")).toInt(), 3);
    EXPECT_EQ(ps->Get(QStringLiteral("Preferences.EditLogItems")).toInt(), GetParam().editLogItems);
    EXPECT_EQ(ps->Get(QStringLiteral("Preferences.SaveLogItemsFile")).toString(), hist);
    // A second start finds the running Photoshop.
    EXPECT_EQ(win::CreateOleObject(QStringLiteral("PhotoShop.Application"))->ProcessId(), ps->ProcessId());
}

INSTANTIATE_TEST_SUITE_P(Versions, StartPhotoShop,
                         ::testing::Values(StartCase{"cs3", "121", 3}, StartCase{"other_version", "120", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoshopTest, StartWithoutARegisteredPhotoshopIsLogged)
{
    // With nothing registered, Start still finishes within the wait. It is expected to log exactly
    // one Execute error and still leave hist created as a file.
    TStartPhotoShop::Start(hist);
    ASSERT_TRUE(TStartPhotoShop::WaitForAll(5000));
    EXPECT_TRUE(log->lines.filter(QStringLiteral("TStartPhotoShop.Execute ERROR: ")).size() == 1)
        << log->lines.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(host(hist)).isFile());
}

} // namespace
