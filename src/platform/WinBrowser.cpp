/*
 * Starts a distribution browser as the platform's "IEXPLORE.EXE". The browser is the program named
 * by $PRAVIK_BROWSER, or else chromium found in PATH. It gets its own profile and cache under
 * prefix/browser and the proxy from the current user's Internet Settings. Before each start, the
 * .url files of the Favorites special folder are turned into the profile's Bookmarks JSON, which
 * replaces the old file. The bookmark ids come from the counter g_nextId: the three root folders
 * take 1 to 3, so the counter is reset to 4 before each conversion.
 */
#include "platform/WinBrowser.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <unistd.h>

#include "platform/Ansi.h"
#include "platform/PlatformInternal.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"

namespace win {

namespace {

// Registry key under HKCU whose ProxyEnable and ProxyServer values BrowserArguments reads.
const QString kInternetSettings = QStringLiteral(
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

QString browserDir() { return PrefixDir() + QStringLiteral("/browser"); }

// A command-line argument quoted by the Windows rules when it needs quotes.
QString quoteArgument(const QString& a)
{
    // The argument is returned unchanged when it is not empty and holds no blank, tab or double
    // quote. Otherwise each quote becomes \" and the whole is wrapped in quotes: a"b becomes
    // "a\"b", and an empty argument becomes "" so it still counts as one argument.
    if (!a.isEmpty() && !a.contains(QLatin1Char(' ')) && !a.contains(QLatin1Char('\t'))
        && !a.contains(QLatin1Char('"')))
        return a;
    QString q = a;
    q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Chromium's time: microseconds since 1601-01-01 UTC.
QString chromeNow()
{
    // The Unix time in ms is scaled to µs, then the 11644473600 seconds from 1601 to 1970 are
    // added in µs. For example, Unix time 1000 ms gives 1000000 + 11644473600000000.
    const qint64 unixUs = QDateTime::currentMSecsSinceEpoch() * 1000;
    return QString::number(unixUs + 11644473600LL * 1000000LL);
}

// The URL of a favourite (.url file: an INI file with [InternetShortcut] URL=...).
QString urlOfFavorite(const QString& hostFile)
{
    QFile f(hostFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    bool inSection = false;
    // The file is decoded as GBK and each line is trimmed, so CRLF endings leave no '\r'. Only a
    // URL= line inside an [InternetShortcut] section counts, matched without regard to case, and
    // the first one wins; mid(4) drops the "URL=".
    for (const QString& raw : fromAnsi(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.compare(QStringLiteral("[InternetShortcut]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && line.startsWith(QStringLiteral("URL="), Qt::CaseInsensitive))
            return line.mid(4).trimmed();
    }
    return {};
}

// Next bookmark id to hand out; WriteFavoritesToBookmarks sets it back to 4 before each
// conversion.
int g_nextId = 4;

// A bookmark folder node; its added and modified dates both take the current time.
QJsonObject folderNode(const QString& name, const QJsonArray& children, const QString& id)
{
    return QJsonObject{{QStringLiteral("children"), children},
                       {QStringLiteral("date_added"), chromeNow()},
                       {QStringLiteral("date_modified"), chromeNow()},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("type"), QStringLiteral("folder")}};
}

// The favourites below a host folder as bookmark nodes (sub-folders as folders).
QJsonArray favoritesAsNodes(const QString& hostDir)
{
    QJsonArray nodes;
    const QDir dir(hostDir);
    // Folders are listed first, then files, each sorted by name. Symbolic links are skipped, so
    // the recursion below only follows real subfolders.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir()) {
            nodes.append(folderNode(fi.fileName(), favoritesAsNodes(fi.absoluteFilePath()),
                                    QString::number(g_nextId++)));
        } else if (fi.suffix().compare(QStringLiteral("url"), Qt::CaseInsensitive) == 0) {
            const QString url = urlOfFavorite(fi.absoluteFilePath());
            if (url.isEmpty())
                continue;
            nodes.append(QJsonObject{{QStringLiteral("date_added"), chromeNow()},
                                     {QStringLiteral("id"), QString::number(g_nextId++)},
                                     {QStringLiteral("name"), fi.completeBaseName()},
                                     {QStringLiteral("type"), QStringLiteral("url")},
                                     {QStringLiteral("url"), url}});
        }
    }
    return nodes;
}

} // namespace

QString BrowserProfileDir() { return browserDir() + QStringLiteral("/profile"); }
QString BrowserCacheDir() { return browserDir() + QStringLiteral("/cache"); }
QString BrowserHistoryFile() { return BrowserProfileDir() + QStringLiteral("/Default/History"); }
QString BrowserBookmarksFile() { return BrowserProfileDir() + QStringLiteral("/Default/Bookmarks"); }

QString BrowserProgram()
{
    // "none" disables the browser. Any other non-empty value is used only when it is executable,
    // and is not replaced by a PATH search when it is not.
    const QString configured = qEnvironmentVariable("PRAVIK_BROWSER");
    if (configured == QLatin1String("none"))
        return {};
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QStringList BrowserArguments(const QString& target)
{
    QStringList args{QStringLiteral("--user-data-dir=") + BrowserProfileDir(),
                     QStringLiteral("--disk-cache-dir=") + BrowserCacheDir(),
                     QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check")};
    // The proxy of the Internet Settings, per-protocol lists included (the browser
    // reads "http=host:port;https=host:port" as well as "host:port").
    const qint64 enable = RegReadInteger(Hive::HKCU, kInternetSettings, QStringLiteral("ProxyEnable"))
                              .value_or(0);
    // A proxy is passed only when ProxyEnable is non-zero and ProxyServer is neither empty nor
    // ":". Otherwise the browser is told to connect directly, without a proxy.
    const QString server = RegReadString(Hive::HKCU, kInternetSettings, QStringLiteral("ProxyServer"))
                               .value_or(QString())
                               .trimmed();
    if (enable != 0 && !server.isEmpty() && server != QLatin1String(":"))
        args << QStringLiteral("--proxy-server=") + server;
    else
        args << QStringLiteral("--no-proxy-server");
    // The browser refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    // The trimmed target comes last; a blank target starts the browser with no page.
    if (!target.trimmed().isEmpty())
        args << target.trimmed();
    return args;
}

bool WriteFavoritesToBookmarks()
{
    // When the special folder has no host path, the bookmark bar is written empty.
    const QString favorites = toHost(GetSpecialFolder(CSIDL_FAVORITES));
    g_nextId = 4;
    const QJsonArray bar = favorites.isEmpty() ? QJsonArray() : favoritesAsNodes(favorites);
    const QJsonObject roots{
        {QStringLiteral("bookmark_bar"), folderNode(QStringLiteral("Favorites"), bar, QStringLiteral("1"))},
        {QStringLiteral("other"), folderNode(QStringLiteral("Other"), {}, QStringLiteral("2"))},
        {QStringLiteral("synced"), folderNode(QStringLiteral("Synced"), {}, QStringLiteral("3"))}};
    const QJsonObject doc{{QStringLiteral("roots"), roots}, {QStringLiteral("version"), 1}};
    // The Default folder is made first, so the write does not fail only because the profile is
    // new.
    QDir().mkpath(QFileInfo(BrowserBookmarksFile()).absolutePath());
    return detail::WriteFileAtomically(BrowserBookmarksFile(), QJsonDocument(doc).toJson());
}

qint64 StartBrowser(const QString& target)
{
    const QString program = BrowserProgram();
    if (program.isEmpty())
        return 0;
    // The profile's Default folder and the cache folder exist before the browser starts. The
    // result of the bookmark write is not checked, so a failed write does not stop the start.
    QDir().mkpath(BrowserProfileDir() + QStringLiteral("/Default"));
    QDir().mkpath(BrowserCacheDir());
    WriteFavoritesToBookmarks();
    // The program's absolute path and each argument are quoted by quoteArgument and joined with
    // blanks into one Windows-style command line.
    QString commandLine = quoteArgument(QFileInfo(program).absoluteFilePath());
    for (const QString& a : BrowserArguments(target))
        commandLine += QLatin1Char(' ') + quoteArgument(a);
    return CreateProcess(commandLine, QString(), QStringLiteral("IEXPLORE.EXE"));
}

} // namespace win
