/*
 * Answers proxy queries from the current user's Internet Settings registry values, and works on
 * the browser's disk cache by scanning it for entry files. cacheFiles walks the cache folder for
 * files ending in "_0", checks each header and pulls the source URL out of the key. Enumeration
 * returns those URLs, and deletion removes every file group whose URL matches. The cache is
 * rescanned on every call, so nothing is held between calls.
 */
#include "platform/WinInet.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include "platform/WinBrowser.h"
#include "platform/WinRegistry.h"

namespace win {

namespace {

const QString kInternetSettings = QStringLiteral(
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

// The browser's disk cache keeps one entry per file "<hash>_0" (with siblings
// "<hash>_1", "<hash>_s"): a header (magic number, version, key length, key hash,
// padded to 24 bytes) followed by the key. The key ends with the source URL, after
// the isolation prefixes ("1/0/_dk_https://a https://a https://a/x.png").
constexpr quint64 kEntryMagic = 0xfcfb6d1ba7725c30ULL;
constexpr int kHeaderSize = 24;

struct CacheFile {
    QString path; // host path of the "_0" file
    QString url;
};

QList<CacheFile> cacheFiles()
{
    QList<CacheFile> out;
    const QString dir = BrowserCacheDir();
    if (!QFileInfo(dir).isDir())
        return out;
    QDirIterator it(dir, {QStringLiteral("*_0")}, QDir::Files | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = f.read(kHeaderSize);
        if (head.size() < kHeaderSize)
            continue;
        quint64 magic = 0;
        quint32 keyLength = 0;
        std::memcpy(&magic, head.constData(), sizeof magic);
        // The key length sits at byte offset 12 of the header, read in the machine's byte order; a
        // wrong magic, a zero or oversized length, or a short key read skips that file without
        // ending the scan.
        std::memcpy(&keyLength, head.constData() + 12, sizeof keyLength);
        if (magic != kEntryMagic || keyLength == 0 || keyLength > 65536)
            continue;
        const QByteArray key = f.read(keyLength);
        if (key.size() != static_cast<int>(keyLength))
            continue;
        const QString text = QString::fromUtf8(key);
        out.append({path, text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1)});
    }
    return out;
}

} // namespace

bool InternetQueryProxy(InternetProxyInfo& info)
{
    info = InternetProxyInfo{};
    const qint64 enable = RegReadInteger(Hive::HKCU, kInternetSettings, QStringLiteral("ProxyEnable"))
                              .value_or(0);
    const QString server = RegReadString(Hive::HKCU, kInternetSettings, QStringLiteral("ProxyServer"))
                               .value_or(QString());
    info.proxyBypass = RegReadString(Hive::HKCU, kInternetSettings, QStringLiteral("ProxyOverride"))
                           .value_or(QString());
    if (enable != 0 && !server.trimmed().isEmpty()) {
        info.accessType = INTERNET_OPEN_TYPE_PROXY;
        info.proxy = server;
    }
    // Missing registry values fall back to 0 or empty and leave the direct defaults, so this
    // returns true whether or not the values exist.
    return true;
}

bool InternetSettingsChanged() { return true; }

QList<UrlCacheEntry> EnumUrlCacheEntries()
{
    QList<UrlCacheEntry> entries;
    for (const CacheFile& f : cacheFiles())
        entries.append({f.url});
    return entries;
}

bool DeleteUrlCacheEntry(const QString& sourceUrl)
{
    bool deleted = false;
    for (const CacheFile& f : cacheFiles()) {
        if (f.url != sourceUrl)
            continue;
        // Dropping the two characters "_0" leaves the stem, so the "_1" and "_s" siblings go too;
        // failed removals are ignored, and the entry still counts as deleted.
        const QString stem = f.path.left(f.path.size() - 2);
        for (const char* suffix : {"_0", "_1", "_s"})
            QFile::remove(stem + QLatin1String(suffix));
        deleted = true;
    }
    return deleted;
}

} // namespace win
