// The browser stand-ins: the proxy query from the Internet Settings, the URL history
// read from the browser profile's database, the URL cache, the hand-over of bookmarks
// and typed addresses, and the browser started as "IEXPLORE.EXE" with its profile and
// proxy (a recording fake, and the real browser headless when it is installed).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstring>

#include "platform/Ansi.h"
#include "platform/WinBrowser.h"
#include "platform/WinInet.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "platform/WinUrlHistory.h"
#include "support/BrowserFixture.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

// The Internet Settings key under HKCU where tests write ProxyEnable and ProxyServer; both the
// proxy query and BrowserArguments are expected to answer from these two values.
const QString kSettings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
// Key whose url0, url1, ... values list typed addresses; FlushBrowserState is expected to add new
// ones here after the existing names.
const QString kTyped = QStringLiteral("Software\\Microsoft\\Internet Explorer\\TypedURLs");

class BrowserPlatform : public ::testing::Test {
protected:
    // Runs before every test in this file, including each ProxyQuery case.
    void SetUp() override
    {
        // Each test starts from a reset prefix, so registry values, history and favourites written
        // by an earlier test cannot change its result.
        TestEnv::resetPrefix();
        // "none" keeps any browser from starting unless a test points PRAVIK_BROWSER at a script;
        // with it, iexplore.exe hands its address to the desktop opener.
        qputenv("PRAVIK_BROWSER", "none");
    }
    // Tests that launch a browser set PRAVIK_BROWSER in the process environment, which outlives
    // the test, so it is put back to "none" here.
    void TearDown() override { qputenv("PRAVIK_BROWSER", "none"); }

    // Host path of the favourites folder; tests write .url files here, and FlushBrowserState is
    // expected to write bookmarks back here.
    static QString favorites() { return win::toHost(win::GetSpecialFolder(win::CSIDL_FAVORITES)); }

    static void writeFavorite(const QString& relative, const QString& url)
    {
        // A relative path with a folder, such as a path under 学习/, needs its parent made first.
        const QString path = favorites() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // In a void helper ASSERT_TRUE only returns from the helper; the calling test goes on and
        // fails later on the missing file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(win::toAnsi(QStringLiteral("[InternetShortcut]\r\nURL=") + url + QStringLiteral("\r\n")));
    }

    // A cache entry file as the browser's disk cache writes it.
    static void writeCacheEntry(const QString& stem, const QByteArray& key)
    {
        QDir().mkpath(QFileInfo(stem).absolutePath());
        // 24-byte header: 8-byte magic at offset 0, version at 8, key length at 12; bytes 16 to 23
        // stay zero.
        QByteArray header(24, '\0');
        const quint64 magic = 0xfcfb6d1ba7725c30ULL;
        const quint32 version = 5;
        const quint32 length = static_cast<quint32>(key.size());
        // memcpy copies the integers in host byte order.
        std::memcpy(header.data(), &magic, 8);
        std::memcpy(header.data() + 8, &version, 4);
        std::memcpy(header.data() + 12, &length, 4);
        // Each entry is a pair of files, stem_0 and stem_1, with the same content; the delete test
        // checks that both go.
        for (const char* suffix : {"_0", "_1"}) {
            QFile f(stem + QLatin1String(suffix));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(header + key + QByteArray("body"));
        }
    }

    // A fake browser: records its arguments (one a line) into args.txt beside it.
    QString fakeBrowser()
    {
        // A fresh folder on each call, so an args.txt left from an earlier run cannot satisfy the
        // wait for arguments.
        const QString dir = TestEnv::freshDir(QStringLiteral("fake-browser"));
        const QString script = dir + QStringLiteral("/browser.sh");
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The shell loop prints each argument on its own line; the 20 s sleep keeps the process
        // alive while the test checks IsProcessRunning and then kills it.
        f.write(QStringLiteral(
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/args.txt'\nsleep 20\n")
                    .arg(dir)
                    .toUtf8());
        f.close();
        // Without the owner execute bit the script cannot be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
};

// ---------------------------------------------------------------------------
// The proxy query

struct ProxyCase {
    const char* name;
    // Value written to ProxyEnable; -1 writes nothing.
    int enable; // -1: no value
    const char* server; // nullptr: no value
    // The access type the query is expected to report.
    unsigned accessType;
    // The proxy text the query is expected to report; empty for a direct connection.
    const char* proxy;
};

// Each ProxyCase runs as its own test with the fixture's fresh prefix, so one case's values never
// reach the next.
class ProxyQuery : public BrowserPlatform, public ::testing::WithParamInterface<ProxyCase> { };

TEST_P(ProxyQuery, AnswersWhatTheInternetSettingsHold)
{
    const ProxyCase& c = GetParam();
    // Only the values a case sets are written; "nothing_set" leaves both absent.
    if (c.enable >= 0)
        win::RegWriteInteger(win::Hive::HKCU, kSettings, QStringLiteral("ProxyEnable"), c.enable);
    if (c.server)
        win::RegWriteString(win::Hive::HKCU, kSettings, QStringLiteral("ProxyServer"),
                            QString::fromUtf8(c.server));
    win::InternetProxyInfo info;
    // The query is expected to succeed in every case; the cases differ only in accessType and
    // proxy.
    ASSERT_TRUE(win::InternetQueryProxy(info));
    EXPECT_EQ(info.accessType, c.accessType);
    EXPECT_EQ(info.proxy, QString::fromUtf8(c.proxy));
}

// A proxy is expected only when ProxyEnable is 1 and ProxyServer holds text, which is passed
// through unchanged, including a per-protocol list. Otherwise the answer is direct with an empty
// proxy. The name lambda gives each case its own suffix, e.g. .../plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyQuery,
    ::testing::Values(ProxyCase{"plain", 1, "10.1.1.1:80", win::INTERNET_OPEN_TYPE_PROXY, "10.1.1.1:80"},
                      ProxyCase{"per_protocol", 1, "http=10.1.1.1:3128;https=10.1.1.2:443",
                                win::INTERNET_OPEN_TYPE_PROXY, "http=10.1.1.1:3128;https=10.1.1.2:443"},
                      ProxyCase{"set_but_disabled", 0, "10.1.1.1:80", win::INTERNET_OPEN_TYPE_DIRECT, ""},
                      ProxyCase{"enabled_without_server", 1, nullptr, win::INTERNET_OPEN_TYPE_DIRECT, ""},
                      ProxyCase{"nothing_set", -1, nullptr, win::INTERNET_OPEN_TYPE_DIRECT, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The URL history

TEST_F(BrowserPlatform, HistoryListsTheProfilesAddressesWithThePrefixOldestFirst)
{
    ASSERT_TRUE(WriteHistoryDb(win::BrowserHistoryFile(),
                               {{"http://a.example/"},
                                {"https://secure.example/"},
                                {"HTTP://upper.example/x"},
                                {"http://hidden.example/", 0, true},
                                {"ftp://files.example/"},
                                {"http://b.example/?q=1", 1}}));
    // ok tells an unreadable database apart from one with no matching rows, since both give an
    // empty list.
    bool ok = false;
    EXPECT_EQ(win::UrlHistoryEnumUrls(QStringLiteral("http://"), &ok),
              QStringList({"http://a.example/", "HTTP://upper.example/x", "http://b.example/?q=1"}));
    EXPECT_TRUE(ok);

    // After clearing, the database still reads, so ok stays true while the list is empty.
    EXPECT_TRUE(win::UrlHistoryClearHistory());
    EXPECT_TRUE(win::UrlHistoryEnumUrls(QStringLiteral("http://"), &ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST_F(BrowserPlatform, HistoryThatIsNoDatabaseReadsAsEmptyAndNotOk)
{
    QDir().mkpath(QFileInfo(win::BrowserHistoryFile()).absolutePath());
    QFile f(win::BrowserHistoryFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    // ok starts true, so the expectation proves the call sets it to false.
    bool ok = true;
    EXPECT_TRUE(win::UrlHistoryEnumUrls(QStringLiteral("http://"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

// ---------------------------------------------------------------------------
// The URL cache

TEST_F(BrowserPlatform, CacheEntriesAreListedAndDeletedBySourceUrl)
{
    // Entries are found by scanning this Cache_Data folder under the Default profile of the cache
    // directory.
    const QString data = win::BrowserCacheDir() + QStringLiteral("/Default/Cache/Cache_Data/");
    writeCacheEntry(data + QStringLiteral("aaaa"),
                    "1/0/_dk_http://a.example http://a.example http://a.example/p.png");
    writeCacheEntry(data + QStringLiteral("bbbb"), "http://b.example/index.html");
    // index_0 holds 5 bytes, less than the 24-byte header, and is expected to be passed over, not
    // listed.
    QFile junk(data + QStringLiteral("index_0"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("short");
    junk.close();

    QStringList urls;
    for (const win::UrlCacheEntry& e : win::EnumUrlCacheEntries())
        urls << e.sourceUrl;
    // Sorted because the test assumes no enumeration order.
    urls.sort();
    EXPECT_EQ(urls, QStringList({"http://a.example/p.png", "http://b.example/index.html"}));

    // Deleting by source URL removes both files of that entry and leaves other entries; a second
    // delete finds nothing and returns false.
    EXPECT_TRUE(win::DeleteUrlCacheEntry(QStringLiteral("http://a.example/p.png")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("aaaa_0")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("aaaa_1")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("bbbb_0")));
    EXPECT_FALSE(win::DeleteUrlCacheEntry(QStringLiteral("http://a.example/p.png")));
    EXPECT_EQ(win::EnumUrlCacheEntries().size(), 1);
}

// ---------------------------------------------------------------------------
// Bookmarks and typed addresses

TEST_F(BrowserPlatform, BookmarksBecomeTheFavoritesFolderAndTypedAddressesFurtherValues)
{
    writeFavorite(QStringLiteral("kept.url"), QStringLiteral("http://kept.example/"));
    writeFavorite(QStringLiteral("removed.url"), QStringLiteral("http://removed.example/"));
    // notes.txt is no .url shortcut; after the flush it is expected to still be there.
    writeFavorite(QStringLiteral("notes.txt"), QStringLiteral("not a favourite"));
    ASSERT_TRUE(win::WriteFavoritesToBookmarks());

    // The student keeps one favourite, removes one, adds one in a folder.
    QFile file(win::BrowserBookmarksFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The JSON is edited the way the browser would save it: only the kept bookmark stays in
    // bookmark_bar, and a folder with one entry is added.
    QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject roots = doc.value("roots").toObject();
    QJsonObject bar = roots.value("bookmark_bar").toObject();
    QJsonArray children;
    for (const QJsonValue& v : bar.value("children").toArray())
        if (v.toObject().value("url").toString() == "http://kept.example/")
            children.append(v);
    // The colon in the entry name is expected to come out as an underscore in the file name,
    // giving "Tamry_ 首页.url" inside a folder named 学习.
    children.append(QJsonObject{
        {"type", "folder"},
        {"name", "学习"},
        {"children",
         QJsonArray{
             QJsonObject{{"type", "url"}, {"name", "Tamry: 首页"}, {"url", "http://tamry.example/"}}}}});
    bar.insert("children", children);
    roots.insert("bookmark_bar", bar);
    doc.insert("roots", roots);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(doc).toJson());
    file.close();

    win::RegWriteString(win::Hive::HKCU, kTyped, "url0", "http://stored.example/");
    ASSERT_TRUE(WriteHistoryDb(
        win::BrowserHistoryFile(),
        {{"http://visited.example/"}, {"http://typed.example/", 2}, {"HTTP://STORED.example/", 1}}));

    // One call carries both back: bookmarks into the favourites folder, history into TypedURLs.
    win::FlushBrowserState();

    EXPECT_TRUE(QFileInfo::exists(favorites() + "/kept.url"));
    // removed.url goes because its bookmark was dropped from bookmark_bar.
    EXPECT_FALSE(QFileInfo::exists(favorites() + "/removed.url"));
    EXPECT_TRUE(QFileInfo::exists(favorites() + "/notes.txt"));
    QFile added(favorites() + "/学习/Tamry_ 首页.url");
    ASSERT_TRUE(added.open(QIODevice::ReadOnly));
    EXPECT_EQ(win::fromAnsi(added.readAll()), "[InternetShortcut]\r\nURL=http://tamry.example/\r\n");

    EXPECT_EQ(win::RegValueNames(win::Hive::HKCU, kTyped), QStringList({"url0", "url1"}));
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU, kTyped, "url1").value_or(""), "http://typed.example/");
}

// ---------------------------------------------------------------------------
// The browser

TEST_F(BrowserPlatform, IexploreStartsTheBrowserWithItsProfileAndTheSettingsProxy)
{
    const QString fake = fakeBrowser();
    // ShellExecuteEx of iexplore.exe now starts the recording script in place of a browser.
    qputenv("PRAVIK_BROWSER", fake.toUtf8());
    win::RegWriteString(win::Hive::HKCU, kSettings, "ProxyServer", "127.0.0.1:8080");
    win::RegWriteInteger(win::Hive::HKCU, kSettings, "ProxyEnable", 1);
    // Written before the launch; the bookmarks file checked below is expected to hold it
    // afterwards, so starting the browser hands favourites over.
    writeFavorite(QStringLiteral("site.url"), QStringLiteral("http://site.example/"));

    qint64 pid = 0;
    // The lower-case file name is expected to start the same process that IsProcessRunning finds
    // as IEXPLORE.EXE.
    ASSERT_TRUE(win::ShellExecuteEx("open", "iexplore.exe", "http://start.example/", QString(),
                                    win::SW_SHOWMAXIMIZED, &pid));
    ASSERT_GT(pid, 0);
    const QString argsFile = QFileInfo(fake).absolutePath() + "/args.txt";
    // The wait is on the size, not on existence: the shell creates args.txt for its redirection
    // before any argument is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(argsFile).size() > 0; }, 5000));
    EXPECT_TRUE(win::IsProcessRunning("IEXPLORE.EXE"));
    QFile f(argsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(args.contains("--user-data-dir=" + win::BrowserProfileDir()));
    EXPECT_TRUE(args.contains("--proxy-server=127.0.0.1:8080"));
    EXPECT_EQ(args.last(), "http://start.example/");
    // The profile lies under the prefix, so resetPrefix also gives each test a fresh browser
    // profile.
    EXPECT_TRUE(win::BrowserProfileDir().startsWith(win::PrefixDir()));
    QFile bookmarks(win::BrowserBookmarksFile());
    ASSERT_TRUE(bookmarks.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bookmarks.readAll().contains("http://site.example/"));
    // Ends the script's 20 s sleep so the process does not outlast the test.
    win::KillProcessByName("IEXPLORE.EXE");
    EXPECT_TRUE(QTest::qWaitFor([] { return !win::IsProcessRunning("IEXPLORE.EXE"); }, 5000));

    // A switched-off proxy: no proxy at all, whatever the server text.
    win::RegWriteInteger(win::Hive::HKCU, kSettings, "ProxyEnable", 0);
    const QStringList off = win::BrowserArguments(QString());
    EXPECT_TRUE(off.contains("--no-proxy-server"));
    EXPECT_FALSE(off.join(' ').contains("--proxy-server="));
}

TEST_F(BrowserPlatform, WithoutABrowserIexploreHandsItsAddressToTheDesktopOpener)
{
    // Clears earlier recordings so the list holds only this test's open.
    TestEnv::clearShellOpens();
    // With PRAVIK_BROWSER "none" the address goes to the desktop opener. The result, 42, is above
    // 32, which ShellExecute callers read as success. Without an address the call returns 2, which
    // is below that line.
    EXPECT_EQ(win::ShellExecute("open", "iexplore.exe", "http://start.example/"), 42);
    EXPECT_EQ(TestEnv::shellOpens(), QStringList({"http://start.example/"}));
    EXPECT_EQ(win::ShellExecute("open", "IEXPLORE.EXE"), 2);
}

// The real browser, headless: a page it visits through the platform's start is in
// the history that the stand-in reads, and typed, so it reaches TypedURLs.
TEST_F(BrowserPlatform, RealBrowserRecordsItsVisitInTheHistoryTheStandInReads)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        GTEST_SKIP()
            << "chromium is not installed (apt-get install chromium); the real-browser check is skipped";

    QTcpServer server;
    // Listens on a free loopback port; serverPort() below puts that port into the page URL.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                // The request is discarded; every request gets the same page, and
                // disconnectFromHost ends the exchange.
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 27\r\nConnection: "
                         "close\r\n\r\n"
                         "<html><body>ok</body></html>");
                s->disconnectFromHost();
            });
        }
    });
    // The browser loads the page headless and ends.
    const QString dir = TestEnv::freshDir("real-browser");
    const QString wrapper = dir + "/browser.sh";
    QFile w(wrapper);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    // exec replaces the shell with the browser, so the pid from StartBrowser is the browser's own
    // and WaitForProcess waits for its end. --dump-dom makes it load the page and exit, with
    // output discarded.
    w.write(QStringLiteral("#!/bin/sh\nexec '%1' --headless=new --dump-dom \"$@\" > /dev/null 2>&1\n")
                .arg(chromium)
                .toUtf8());
    w.close();
    w.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PRAVIK_BROWSER", wrapper.toUtf8());

    const QString url = QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort());
    const qint64 pid = win::StartBrowser(url);
    ASSERT_GT(pid, 0);
    // Polls with timeout 0 for up to 60 s; qWaitFor processes events between polls, which the
    // QTcpServer on this thread needs in order to answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win::WaitForProcess(pid, 0) == win::WAIT_OBJECT_0; }, 60000));

    // Read after the browser has exited, when its history database is complete.
    EXPECT_TRUE(win::UrlHistoryEnumUrls("http://").contains(url));
    win::FlushBrowserState();
    QStringList typed;
    // Values are collected whatever their names, since the url number the visit gets is not fixed.
    for (const QString& name : win::RegValueNames(win::Hive::HKCU, kTyped))
        typed << win::RegReadString(win::Hive::HKCU, kTyped, name).value_or("");
    EXPECT_TRUE(typed.contains(url));
}

} // namespace
