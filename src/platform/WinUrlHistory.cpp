/*
 * Connects the browser profile's files to the Windows-side stores. It reads a copy of the history
 * database through SQLite, mirrors the bookmarks JSON as .url files in Favorites, and appends
 * typed addresses to the TypedURLs registry key. FlushBrowserState syncs favorites first and then
 * typed addresses. UrlHistoryEnumUrls reads the history rows, and UrlHistoryClearHistory deletes
 * the history file and its side files.
 */
#include "platform/WinUrlHistory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "platform/Ansi.h"
#include "platform/PlatformInternal.h"
#include "platform/WinBrowser.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"

namespace win {

namespace {

// The HKCU key whose values url0, url1 and so on hold the typed addresses.
const QString kTypedUrls = QStringLiteral("Software\\Microsoft\\Internet Explorer\\TypedURLs");

// A typedCount above zero marks an address the user typed.
struct HistoryRow {
    QString url;
    int typedCount = 0;
};

// The rows of the profile's history database ("urls": url, typed_count, hidden), in
// the order of their first visit. A running browser holds the database locked, so a
// copy is read. ok is false when a database exists but cannot be read.
QList<HistoryRow> historyRows(bool* ok)
{
    // A missing database counts as success with no rows, so a profile without history reads as
    // empty.
    if (ok)
        *ok = true;
    QList<HistoryRow> rows;
    const QString db = BrowserHistoryFile();
    if (!QFileInfo(db).isFile())
        return rows;
    // The temporary folder and the copy are removed when temp goes out of scope.
    QTemporaryDir temp;
    const QString copy = temp.path() + QStringLiteral("/History");
    if (!temp.isValid() || !QFile::copy(db, copy)) {
        if (ok)
            *ok = false;
        return rows;
    }
    // The write-ahead log of a running browser holds its latest visits.
    for (const char* suffix : {"-wal", "-journal"}) {
        if (QFileInfo(db + QLatin1String(suffix)).isFile())
            QFile::copy(db + QLatin1String(suffix), copy + QLatin1String(suffix));
    }
    // A unique name keeps separate calls from sharing one named connection.
    const QString connection = QStringLiteral("urlhistory-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // This scope ensures the QSqlDatabase and QSqlQuery handles are destroyed before
        // removeDatabase runs below.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        sql.setDatabaseName(copy);
        bool read = false;
        if (sql.open()) {
            QSqlQuery q(sql);
            // Hidden rows are left out. ORDER BY id returns the rows in the order they were
            // inserted.
            if (q.exec(QStringLiteral("SELECT url, typed_count FROM urls WHERE hidden = 0 ORDER BY id"))) {
                read = true;
                while (q.next())
                    rows.append({q.value(0).toString(), q.value(1).toInt()});
            }
            sql.close();
        }
        // ok is false when the copy cannot be opened or queried, for example a file with no urls
        // table.
        if (ok)
            *ok = read;
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// A file name for a bookmark title: the characters Windows refuses become "_".
QString favoriteFileName(QString title, const QString& url)
{
    // An untitled bookmark uses its URL. "a/b: c" becomes "a_b_ c.url", and the title is cut to
    // 120 characters before ".url" is added.
    title = title.trimmed();
    if (title.isEmpty())
        title = url;
    for (QChar& c : title) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return title.left(120) + QStringLiteral(".url");
}

// The url bookmarks below a bookmark node as relative file paths -> URL.
void collectBookmarks(const QJsonArray& children, const QString& folder, QMap<QString, QString>& out)
{
    for (const QJsonValue& v : children) {
        const QJsonObject node = v.toObject();
        const QString type = node.value(QStringLiteral("type")).toString();
        const QString name = node.value(QStringLiteral("name")).toString();
        // Folder names are cleaned the same way, and an empty one becomes "_", giving paths such
        // as "Work/_/x.url". Two bookmarks with the same resulting path keep only the later one.
        if (type == QLatin1String("folder")) {
            QString sub = name.trimmed();
            for (QChar& c : sub)
                if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
                    c = QLatin1Char('_');
            collectBookmarks(node.value(QStringLiteral("children")).toArray(),
                             folder + (sub.isEmpty() ? QStringLiteral("_") : sub) + QLatin1Char('/'), out);
        } else if (type == QLatin1String("url")) {
            const QString url = node.value(QStringLiteral("url")).toString();
            if (!url.isEmpty())
                out.insert(folder + favoriteFileName(name, url), url);
        }
    }
}

// Returns the first "URL=" line (any letter case), or "" when the file is unreadable or has no
// such line.
QString favoriteUrl(const QString& hostFile)
{
    QFile f(hostFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString& raw : fromAnsi(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("URL="), Qt::CaseInsensitive))
            return line.mid(4).trimmed();
    }
    return {};
}

// The Favorites folder holds exactly the browser's bookmarks as .url files; other
// files in it are left alone.
void flushFavorites()
{
    // When there is no bookmarks file or no roots object, the Favorites folder is left untouched.
    QFile file(BrowserBookmarksFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject roots =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("roots")).toObject();
    if (roots.isEmpty())
        return;
    QMap<QString, QString> wanted;
    // The three roots are merged into one set of relative paths. If the same path appears in two
    // roots, the later root wins.
    for (const char* root : {"bookmark_bar", "other", "synced"})
        collectBookmarks(
            roots.value(QLatin1String(root)).toObject().value(QStringLiteral("children")).toArray(),
            QString(), wanted);
    const QString favorites = toHost(GetSpecialFolder(CSIDL_FAVORITES));
    if (favorites.isEmpty())
        return;
    QDir().mkpath(favorites);
    const QDir base(favorites);
    // Both spellings of the extension are matched in every subfolder, and symbolic links are
    // skipped.
    QDirIterator it(favorites, {QStringLiteral("*.url"), QStringLiteral("*.URL")},
                    QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QMap<QString, QString> present;
    while (it.hasNext()) {
        const QString path = it.next();
        present.insert(base.relativeFilePath(path), favoriteUrl(path));
    }
    // Any .url file whose relative path is not among the bookmarks is deleted, wherever it sits
    // below the folder.
    for (auto p = present.cbegin(); p != present.cend(); ++p) {
        if (!wanted.contains(p.key()))
            QFile::remove(base.filePath(p.key()));
    }
    for (auto w = wanted.cbegin(); w != wanted.cend(); ++w) {
        // A file is rewritten only when it is absent or holds a different URL. The contains check
        // tells a missing file apart from one whose URL reads as "".
        if (present.value(w.key()) == w.value() && present.contains(w.key()))
            continue;
        const QString path = base.filePath(w.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Written as an ANSI [InternetShortcut] section with CRLF line ends.
        detail::WriteFileAtomically(
            path, toAnsi(QStringLiteral("[InternetShortcut]\r\nURL=") + w.value() + QStringLiteral("\r\n")));
    }
}

// Typed addresses of the profile that the TypedURLs key lacks become further values.
void flushTypedUrls()
{
    bool ok = false;
    const QList<HistoryRow> rows = historyRows(&ok);
    // If the history cannot be read, the key is left unchanged.
    if (!ok)
        return;
    QStringList known;
    int next = 0;
    // Values are compared in lower case. next ends one past the highest numbered "urlN", so url0
    // and url3 give url4.
    for (const QString& name : RegValueNames(Hive::HKCU, kTypedUrls)) {
        known << RegReadString(Hive::HKCU, kTypedUrls, name).value_or(QString()).toLower();
        if (name.startsWith(QStringLiteral("url"), Qt::CaseInsensitive)) {
            bool isNumber = false;
            const int n = name.mid(3).toInt(&isNumber);
            if (isNumber && n >= next)
                next = n + 1;
        }
    }
    for (const HistoryRow& r : rows) {
        // Only typed rows are added. Adding each one to known writes an address that appears twice
        // in the history only once.
        if (r.typedCount <= 0 || known.contains(r.url.toLower()))
            continue;
        RegWriteString(Hive::HKCU, kTypedUrls, QStringLiteral("url") + QString::number(next++), r.url);
        known << r.url.toLower();
    }
}

} // namespace

bool UrlHistoryClearHistory()
{
    bool cleared = true;
    // Removes the database and its side files. A missing file counts as cleared, and one failed
    // removal gives false while the others are still tried.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString f = BrowserHistoryFile() + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::remove(f))
            cleared = false;
    }
    return cleared;
}

QStringList UrlHistoryEnumUrls(const QString& filter, bool* ok)
{
    QStringList urls;
    for (const HistoryRow& r : historyRows(ok)) {
        // The filter is a case-insensitive prefix, so an empty filter matches every row. Repeats
        // are dropped by exact text.
        if (r.url.startsWith(filter, Qt::CaseInsensitive) && !urls.contains(r.url))
            urls << r.url;
    }
    return urls;
}

void FlushBrowserState()
{
    // Favorites are synced first, then typed addresses. The two steps do not depend on each
    // other's results.
    flushFavorites();
    flushTypedUrls();
}

} // namespace win
