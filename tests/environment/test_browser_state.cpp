// The browser and mail state: the proxy snapshot and its restore, the favourites
// backup and restore, the clearing, the typed addresses, the browser answer and the
// examinee's mail account.
#include "EnvTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include "environment/BrowserState.h"
#include "environment/StuDirManage.h"
#include "platform/WinBrowser.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "platform/WinUrlHistory.h"
#include "question/TQuestion.h"
#include "support/BrowserFixture.h"

using namespace envtest;
using pravik::test::TestEnv;

namespace {

// Registry key under HKCU that holds the ProxyServer and ProxyEnable values; the tests read and
// write it through the win:: registry helpers.
const QString kSettings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
// Registry key where the typed addresses are kept as values named url0, url1 and so on.
const QString kTyped = QStringLiteral("Software\\Microsoft\\Internet Explorer\\TypedURLs");
// Holds one subkey per mail account and the "Default Mail Account" value that names one of them.
const QString kAccounts = QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts");

// Fixture shared by every browser test: a fresh prefix, a reset browser snapshot, a one-second
// restart wait, the StuExamData root and an existing favourites folder.
class BrowserState : public EnvFixture {
protected:
    void SetUp() override
    {
        // The prefix is reset before the base setup runs, so each test starts from an empty
        // registry hive and file tree.
        TestEnv::resetPrefix();
        EnvFixture::SetUp();
        ResetBrowserState();
        // Keeps every restore's wait for the browser short; the timing test raises it to 60 to
        // show the restore does not wait that long.
        BrowserRestartWaitSeconds() = 1;
        // The favourites backup tests rely on this root, since the backup folder they block or
        // pre-fill is D:\StuExamData\Favorites.
        RunContext().folders.StuExamDataRoot = QStringLiteral("D:\\StuExamData\\");
        // host() maps the Windows path onto the host file system; the folder is created so
        // treeOf() and the backup have a real folder to work on.
        favorites = host(RunContext().folders.FavoritesDir);
        QDir().mkpath(favorites);
        question.OperationType = 10;
        question.QuestionId = 10001;
    }

    // The raw bytes of the HKCU hive file, so a before/after comparison catches a change anywhere
    // in HKCU, not only in the proxy key.
    static QByteArray hive()
    {
        return ReadHostFile(TestEnv::prefixDir() + "/registry/HKEY_CURRENT_USER.reg");
    }

    // A null server or a negative enable leaves that value unwritten, so a case can model a value
    // that was never set.
    static void setProxy(const char* server, int enable)
    {
        if (server)
            win::RegWriteString(win::Hive::HKCU, kSettings, "ProxyServer", QString::fromUtf8(server));
        if (enable >= 0)
            win::RegWriteInteger(win::Hive::HKCU, kSettings, "ProxyEnable", enable);
    }
    static QString proxyServer()
    {
        return win::RegReadString(win::Hive::HKCU, kSettings, "ProxyServer").value_or("<none>");
    }
    // -1 marks an absent value, as 0 is a real setting.
    static qint64 proxyEnable()
    {
        return win::RegReadInteger(win::Hive::HKCU, kSettings, "ProxyEnable").value_or(-1);
    }

    // Two shortcuts, one in a subfolder with a non-ASCII name, so the restore is checked on nested
    // folders and Unicode names.
    void userFavorites()
    {
        WriteHostFile(favorites + "/a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
        WriteHostFile(favorites + "/学习/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
    }

    // Substring match over every captured log line; used to check in/out, error and step messages.
    bool logHas(const QString& text) const
    {
        for (const QString& l : std::as_const(log->lines))
            if (l.contains(text))
                return true;
        return false;
    }

    QString favorites;
    TQuestion question;
};

// ---------------------------------------------------------------------------
// The proxy snapshot

struct ReadCase {
    // Also serves as the test-name suffix through the instantiation lambda.
    const char* name;
    const char* server;
    int enable;
    // host, port and enabled are what the snapshot must hold after ReadCurrentProxy().
    const char* host;
    int port;
    bool enabled;
};

class ProxyRead : public BrowserState, public ::testing::WithParamInterface<ReadCase> { };

// ReadCurrentProxy() fills the snapshot from the registry; the second read after the values change
// proves the snapshot is taken once and not overwritten.
TEST_P(ProxyRead, TakesHostAndPortOfTheHttpEntry)
{
    const ReadCase& c = GetParam();
    setProxy(c.server, c.enable);
    ReadCurrentProxy();
    EXPECT_EQ(BrowserSnapshot().savedProxyHost, QString::fromUtf8(c.host));
    EXPECT_EQ(BrowserSnapshot().savedProxyPort, c.port);
    EXPECT_EQ(BrowserSnapshot().savedProxyEnabled, c.enabled);
    // Filled once only.
    setProxy("9.9.9.9:1", 1);
    ReadCurrentProxy();
    EXPECT_EQ(BrowserSnapshot().savedProxyHost, QString::fromUtf8(c.host));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProxyRead,
                         ::testing::Values(ReadCase{"per_protocol", "http=10.1.1.1:3128;https=10.1.1.2:443",
                                                    1, "10.1.1.1", 3128, true},
                                           ReadCase{"plain", "10.1.1.1:80", 1, "10.1.1.1", 80, true},
                                           ReadCase{"port_not_a_number", "10.1.1.1:x", 1, "10.1.1.1", 0,
                                                    true},
                                           ReadCase{"disabled", "10.1.1.1:80", 0, "", 0, false},
                                           ReadCase{"none", nullptr, -1, "", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The proxy restore

struct RestoreCase {
    const char* name;
    const char* server; // nullptr: no value
    int enable; // -1: no value
};

class ProxyRestore : public BrowserState, public ::testing::WithParamInterface<RestoreCase> { };

// The browser question sets the exercise proxy; every exit puts the values back as
// they were, also those a host and port cannot express.
TEST_P(ProxyRestore, PutsTheValuesBackAsTheyWere)
{
    const RestoreCase& c = GetParam();
    setProxy(c.server, c.enable);
    // A value outside the proxy key that the restore must leave as it is; the hive comparison
    // covers it too.
    win::RegWriteString(win::Hive::HKCU, "Software\\Other", "x", "y");
    const QByteArray before = hive();

    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    // The exercise proxy is stored as "host:port" with ProxyEnable 1.
    SetExerciseProxy("127.0.0.1", "8080", true);
    EXPECT_EQ(proxyServer(), "127.0.0.1:8080");
    EXPECT_EQ(proxyEnable(), 1);

    EXPECT_TRUE(KelTamry_IE_Restore());
    EXPECT_EQ(hive(), before);
    // The restore clears proxyRestore, which is why the second call below writes nothing.
    EXPECT_FALSE(BrowserSnapshot().proxyRestore);
    EXPECT_TRUE(KelTamry_IE_Restore()); // a second exit path changes nothing
    EXPECT_EQ(hive(), before);
}

// list_without_http and never_set are the cases a saved host and port alone could not reproduce.
INSTANTIATE_TEST_SUITE_P(Cases, ProxyRestore,
                         ::testing::Values(RestoreCase{"plain", "10.1.1.1:80", 1},
                                           RestoreCase{"list_without_http",
                                                       "https=10.1.1.2:443;ftp=10.1.1.3:21", 1},
                                           RestoreCase{"set_but_disabled", "10.1.1.1:3128", 0},
                                           RestoreCase{"never_set", nullptr, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserState, ProxyLeftByACrashedRunIsSwitchedOffAndStaysOff)
{
    setProxy("127.0.0.1:8080", 1);
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    EXPECT_EQ(proxyServer(), ":");
    EXPECT_EQ(proxyEnable(), 0);
    EXPECT_EQ(BrowserSnapshot().savedProxyHost, "");
    SetExerciseProxy("127.0.0.1", "8080", true);
    KelTamry_IE_Restore();
    EXPECT_EQ(proxyServer(), ":");
    EXPECT_EQ(proxyEnable(), 0);
}

// proxyRestore is set without ReadCurrentProxy() ever having run; the restore then leaves the
// registry proxy untouched.
TEST_F(BrowserState, AProxyThatWasNeverReadIsNeverWritten)
{
    setProxy("10.1.1.1:80", 1);
    BrowserSnapshot().proxyRestore = true; // the preparation failed before it read the proxy
    KelTamry_IE_Restore();
    EXPECT_EQ(proxyServer(), "10.1.1.1:80");
    EXPECT_EQ(proxyEnable(), 1);
}

// Once the restore has run, SetExerciseProxy() no longer writes, so the user's proxy stays in
// place.
TEST_F(BrowserState, TheExerciseProxySetAfterTheRestoreIsRefused)
{
    setProxy("10.1.1.1:80", 1);
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    KelTamry_IE_Restore();
    SetExerciseProxy("127.0.0.1", "8080", true); // a late software start
    EXPECT_EQ(proxyServer(), "10.1.1.1:80");
    EXPECT_EQ(proxyEnable(), 1);
}

// Switching the proxy off with an empty host and port writes ":" and 0; even without
// KelTamry_SoftEnvInit() the restore brings back the values it replaced.
TEST_F(BrowserState, TheMailBoxQuestionsSwitchedOffProxyIsRestored)
{
    setProxy("10.1.1.1:80", 1);
    const QByteArray before = hive();
    SetExerciseProxy(QString(), QString(), false);
    EXPECT_EQ(proxyServer(), ":");
    EXPECT_EQ(proxyEnable(), 0);
    KelTamry_IE_Restore();
    EXPECT_EQ(hive(), before);
}

// With no browser able to start, the restore must finish in under five seconds despite the
// 60-second setting and log the not-started error.
TEST_F(BrowserState, TheRestoreDoesNotWaitLongForABrowserThatCannotStart)
{
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    BrowserRestartWaitSeconds() = 60;
    QElapsedTimer t;
    t.start();
    KelTamry_IE_Restore();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(logHas("TDM.KelTamry_IE_Restore ERROR：浏览器未启动"));
}

// ---------------------------------------------------------------------------
// Favourites

TEST_F(BrowserState, FavouritesAreBackedUpClearedAndRestoredExactly)
{
    // Init must log its backup and clear steps, leave the favourites folder empty and set the
    // backup's completion mark.
    userFavorites();
    const QStringList before = treeOf(favorites);
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    EXPECT_TRUE(logHas("TDM.KelTamry_IE_Init BACKUP：备份IE"));
    EXPECT_TRUE(logHas("TDM.KelTamry_IE_Init CLEAR：清空IE"));
    EXPECT_TRUE(treeOf(favorites).isEmpty());
    EXPECT_TRUE(FavoritesBackupComplete());

    // A shortcut the examinee adds during the question; the tree comparison after the restore
    // proves it is dropped.
    WriteHostFile(favorites + "/student.url", "[InternetShortcut]\r\nURL=http://s.example/\r\n");
    EXPECT_TRUE(KelTamry_IE_Restore());
    EXPECT_TRUE(logHas("TDM.KelTamry_IE_Restore RESTORE：恢复IE"));
    EXPECT_EQ(treeOf(favorites), before);
    EXPECT_EQ(ReadHostFile(favorites + "/学习/b.url"), "[InternetShortcut]\r\nURL=http://b.example/\r\n");
    // The restore clears the completion mark, and DelTemp() then empties the backup folder.
    EXPECT_FALSE(FavoritesBackupComplete());
    DelTemp();
    EXPECT_TRUE(treeOf(host(FavoritesBackupDir())).isEmpty());
}

// A file named D:\StuExamData\Favorites blocks creating the backup folder, so init returns false
// before clearing, and the later restore has nothing to put back.
TEST_F(BrowserState, AFailedBackupEndsThePreparationAndTheFavouritesStay)
{
    userFavorites();
    const QStringList before = treeOf(favorites);
    // The backup folder cannot be created: a file holds its name.
    WriteHostFile(host("D:\\StuExamData\\Favorites"), "in the way");
    EXPECT_FALSE(KelTamry_SoftEnvInit(question));
    EXPECT_TRUE(logHas("TDM.KelTamry_IE_Init ERROR：创建收藏夹目录失败。"));
    KelTamry_IE_Restore();
    EXPECT_EQ(treeOf(favorites), before);
}

// The backup folder holds a copy but no completion mark; ieEnvironment is set so the restore
// attempts the favourites, refuses the incomplete copy and logs it.
TEST_F(BrowserState, APartialBackupIsNeverRestored)
{
    userFavorites();
    const QStringList before = treeOf(favorites);
    // What a backup that was interrupted left: no completion mark.
    WriteHostFile(host("D:\\StuExamData\\Favorites\\a.url"),
                  "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    BrowserSnapshot().ieEnvironment = true;
    KelTamry_IE_Restore();
    EXPECT_EQ(treeOf(favorites), before);
    EXPECT_TRUE(logHas("收藏夹备份不完整，未恢复"));
}

// A complete backup that was never restored must survive a new TDM and DelTemp(), and the next
// init must keep it rather than back up the leftover shortcut.
TEST_F(BrowserState, ABackupAnEarlierRunNeverRestoredIsKeptAndRestored)
{
    userFavorites();
    const QStringList before = treeOf(favorites);
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    WriteHostFile(favorites + "/leftover.url", "[InternetShortcut]\r\nURL=http://left.example/\r\n");
    // The run ends without its clean-up; a later run of another question keeps the backup.
    dm.reset();
    dm = std::make_unique<TDM>();
    RunContext().folders.StuExamDataRoot = QStringLiteral("D:\\StuExamData\\");
    DelTemp();
    EXPECT_TRUE(FavoritesBackupComplete());

    // The next browser question restores the user's favourites at its end.
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    KelTamry_IE_Restore();
    EXPECT_EQ(treeOf(favorites), before);
}

struct UnsafeCase {
    const char* name;
    const char* dir;
};

class UnsafeFavorites : public BrowserState, public ::testing::WithParamInterface<UnsafeCase> { };

TEST_P(UnsafeFavorites, ClearFavoritesRefusesTheFolder)
{
    WriteHostFile(host("C:\\canary.txt"));
    WriteHostFile(host("C:\\users\\canary.txt"));
    RunContext().folders.FavoritesDir = QString::fromUtf8(GetParam().dir);
    ClearFavorites();
    EXPECT_TRUE(QFileInfo::exists(host("C:\\canary.txt")));
    EXPECT_TRUE(QFileInfo::exists(host("C:\\users\\canary.txt")));
    EXPECT_TRUE(logHas("unDMDB.ClearFavorites ERROR"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeFavorites,
                         ::testing::Values(UnsafeCase{"empty", ""}, UnsafeCase{"relative", "Favorites\\"},
                                           UnsafeCase{"drive_root", "C:\\"},
                                           UnsafeCase{"climbs_to_root", "C:\\users\\..\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Typed addresses and the answer

TEST_F(BrowserState, AddHistoryFromDbWritesOneValuePerItemFromZero)
{
    // The input is split on ')'; the trailing ')' leaves an empty third item, which is still
    // written as url2 with an empty string, numbering from 0.
    AddHistoryFromDb("http://a.example/)http://b.example/)");
    EXPECT_EQ(win::RegValueNames(win::Hive::HKCU, kTyped), QStringList({"url0", "url1", "url2"}));
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU, kTyped, "url0").value_or("?"), "http://a.example/");
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU, kTyped, "url1").value_or("?"), "http://b.example/");
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU, kTyped, "url2").value_or("?"), "");
    EXPECT_TRUE(logHas("unDMDB.AddHistoryFromDb in "));
    EXPECT_TRUE(logHas("unDMDB.AddHistoryFromDb out "));
}

// The history file holds a, the https address s and b; of the typed addresses, the upper-case form
// of a gives no second entry, and the https and scheme-less ones are dropped. Only c is added,
// after the file's entries.
TEST_F(BrowserState, TheHistoryAnswerAddsOnlyNewPlainWebTypedAddresses)
{
    ASSERT_TRUE(pravik::test::WriteHistoryDb(
        win::BrowserHistoryFile(), {{"http://a.example/"}, {"https://s.example/"}, {"http://b.example/"}}));
    AddHistoryFromDb("HTTP://A.EXAMPLE/)https://t.example/)www.c.example)http://c.example/");
    EXPECT_EQ(GetIEHistory(), "http://a.example/,http://b.example/,http://c.example/");
    EXPECT_TRUE(logHas("IE历史记录列表值：http://a.example/,http://b.example/,http://c.example/"));
    EXPECT_TRUE(logHas("IE历史记录传出值：http://a.example/,http://b.example/,http://c.example/"));
}

// Init keeps the TypedURLs key but removes its values; the restore rebuilds the user's url1 and
// drops what the examinee typed.
TEST_F(BrowserState, TypedAddressesAreClearedForTheQuestionAndRestoredAfter)
{
    win::RegWriteString(win::Hive::HKCU, kTyped, "url1", "http://mine.example/");
    const QByteArray before = hive();
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    EXPECT_TRUE(win::RegKeyExists(win::Hive::HKCU, kTyped));
    EXPECT_TRUE(win::RegValueNames(win::Hive::HKCU, kTyped).isEmpty());
    AddHistoryFromDb("http://student.example/");
    KelTamry_IE_Restore();
    EXPECT_EQ(hive(), before);
}

// The start writes the stored addresses before the browser preparation: the user's
// values they overwrite still come back.
TEST_F(BrowserState, StoredAddressesWrittenAtTheStartDoNotCostTheUsersOwn)
{
    win::RegWriteString(win::Hive::HKCU, kTyped, "url0", "http://mine.example/");
    const QByteArray before = hive();
    // LoadBrowserStoreDetails() writes the stored answer into url0 before init, so the user's url0
    // must be captured before it is overwritten; the hive comparison proves it is.
    question.SetAnswer("http://stored.example/");
    LoadBrowserStoreDetails(question, "D:\\StuExamData\\N\\");
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU, kTyped, "url0").value_or(""), "http://stored.example/");
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    KelTamry_IE_Restore();
    EXPECT_EQ(hive(), before);
}

// SaveIEAns() copies the favourites into the given folder and sets the answer to the history
// file's addresses, joined by commas in file order.
TEST_F(BrowserState, SaveIEAnsKeepsTheFavouritesAndSetsTheHistoryAnswer)
{
    ASSERT_TRUE(KelTamry_SoftEnvInit(question));
    WriteHostFile(favorites + "/s.url", "[InternetShortcut]\r\nURL=http://s.example/\r\n");
    ASSERT_TRUE(pravik::test::WriteHistoryDb(win::BrowserHistoryFile(),
                                             {{"http://www.example.edu.cn/", 1}, {"http://news.example/"}}));
    SaveIEAns(question, "D:\\StuExamData\\N\\Favorites", true, "frmMain");
    EXPECT_EQ(question.GetAnswer(), "http://www.example.edu.cn/,http://news.example/");
    EXPECT_TRUE(QFileInfo::exists(host("D:\\StuExamData\\N\\Favorites\\s.url")));
    EXPECT_TRUE(logHas("frmMain.SaveIEAns in"));
    EXPECT_TRUE(logHas("frmMain.SaveIEAns out"));
}

// ---------------------------------------------------------------------------
// The mail account

TEST_F(BrowserState, TheExamineeAccountReplacesTheUsersUntilTheRestore)
{
    // The default identity selects the store key whose Store Root the preparation points at the
    // examinee folder.
    win::RegWriteString(win::Hive::HKCU, "Identities", "Default User ID", "{ID-1}");
    const QString store = "Identities\\{ID-1}\\Software\\Microsoft\\Outlook Express\\5.0";
    win::RegWriteString(win::Hive::HKCU, store, "Store Root", "C:\\Mail");
    win::RegWriteString(win::Hive::HKCU, kAccounts + "\\00000001", "Account Name", "My mail");
    win::RegWriteInteger(win::Hive::HKCU, kAccounts + "\\00000001", "POP3 Port", 110);
    win::RegWriteString(win::Hive::HKCU, kAccounts, "Default Mail Account", "00000001");
    const QByteArray before = hive();

    // The user's account 00000001 is replaced, leaving kaosheng as the only subkey.
    SetOutLookInfo("D:\\StuExamData\\N");
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU, store, "Store Root").value_or(""), "D:\\StuExamData\\N");
    EXPECT_EQ(win::RegSubKeys(win::Hive::HKCU, kAccounts), QStringList({"kaosheng"}));
    const QString k = kAccounts + "\\kaosheng";
    struct Expected {
        const char* name;
        bool isInt;
        const char* text;
        int number;
    };
    // Each row gives the value's expected registry type and content; the loop checks both, and the
    // name list then checks order and that no extra values exist.
    const Expected rows[] = {
        {"Account Name", false, "考生邮箱", 0},
        {"Connection Type", true, nullptr, 3},
        {"POP3 Server", false, "127.0.0.1", 0},
        {"POP3 User Name", false, "kaosheng", 0},
        {"POP3 Use Sicily", true, nullptr, 0},
        {"POP3 Prompt for Password", true, nullptr, 0},
        {"SMTP Server", false, "127.0.0.1", 0},
        {"SMTP Display Name", false, "kaosheng", 0},
        {"SMTP Email Address", false, "kaosheng@localhost", 0},
        {"POP3 Port", true, nullptr, 999},
        {"POP3 Secure Connection", true, nullptr, 0},
        {"POP3 Timeout", true, nullptr, 60},
        {"Leave Mail On Server", true, nullptr, 0},
        {"POP3 Skip Account", true, nullptr, 0},
        {"SMTP Port", true, nullptr, 888},
        {"SMTP Secure Connection", true, nullptr, 0},
        {"SMTP Timeout", true, nullptr, 60},
        {"SMTP Split Messages", true, nullptr, 0},
    };
    QStringList names;
    for (const Expected& e : rows) {
        names << QString::fromUtf8(e.name);
        EXPECT_EQ(win::RegQueryValueType(win::Hive::HKCU, k, e.name).value_or(0),
                  e.isInt ? win::REG_DWORD : win::REG_SZ)
            << e.name;
        if (e.isInt)
            EXPECT_EQ(win::RegReadInteger(win::Hive::HKCU, k, e.name).value_or(-1), e.number) << e.name;
        else
            EXPECT_EQ(win::RegReadString(win::Hive::HKCU, k, e.name).value_or(""), QString::fromUtf8(e.text))
                << e.name;
    }
    // QStringList equality is order-sensitive, so the values must be written in the row order
    // above.
    EXPECT_EQ(win::RegValueNames(win::Hive::HKCU, k), names);
    EXPECT_TRUE(logHas("udmdb.SetOutLookInfo in "));
    EXPECT_TRUE(logHas("udmdb.SetOutLookInfo out "));

    // A second call must not snapshot the examinee's account, or the restore would bring that back
    // instead of the user's.
    SetOutLookInfo("D:\\StuExamData\\N"); // a second preparation keeps the first snapshot
    KelTamry_IE_Restore();
    EXPECT_EQ(hive(), before);
}

// The mail question's start: the examinee folder's own mail server runs, in that
// folder, and the account's store is that folder.
TEST_F(BrowserState, TheMailQuestionStartsTheMailServerOfTheExamineeFolder)
{
    // A shell script stands in for Emailserver.exe and writes its working directory to
    // "<script>.cwd", showing where it was started.
    const QString folder = host("D:\\StuExamData\\N");
    const QString server = folder + "/Emailserver.exe";
    WriteHostFile(server, "#!/bin/sh\npwd > \"$0.cwd\"\n");
    ASSERT_TRUE(QFile::setPermissions(server, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    win::RegWriteString(win::Hive::HKCU, "Identities", "Default User ID", "{ID-1}");
    // The folder is given with a trailing backslash, while Store Root is expected without it.
    PrepareMailAccount("D:\\StuExamData\\N\\");
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU,
                                 "Identities\\{ID-1}\\Software\\Microsoft\\Outlook Express\\5.0",
                                 "Store Root")
                  .value_or(""),
              "D:\\StuExamData\\N");
    // The shell makes the file before it writes the folder into it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(server + ".cwd").size() > 0; }, 10000))
        << "the mail server was not started";
    // Canonical paths are compared so symlinks or different spellings of the same folder still
    // match.
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(ReadHostFile(server + ".cwd").trimmed())).canonicalFilePath(),
              QFileInfo(folder).canonicalFilePath());
    // Puts back the registry changes the preparation made.
    KelTamry_IE_Restore();
}

} // namespace
