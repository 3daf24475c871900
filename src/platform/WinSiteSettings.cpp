/*
 * Finds and parses the machine-wide site file below a root folder that can be moved, and reduces
 * its addresses to web origins. ReadSiteSettings gives the key map that SiteOrigins reads, and
 * SiteOrigins passes WebUrl and each AllowedOrigins entry through WebOrigin.
 */
#include "platform/WinSiteSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace win {

QString SystemRootDir()
{
    const QString env = qEnvironmentVariable("PRAVIK_SYSTEM_ROOT");
    // A relative value is made absolute against the working folder and cleaned, so "tmp/root/"
    // becomes "<cwd>/tmp/root".
    return env.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(QDir(env).absolutePath());
}

QString SystemPath(const QString& absolutePath)
{
    // With root "/tmp/r", "/etc/pravik/site.ini" gives "/tmp/r//etc/pravik/site.ini", which
    // cleanPath turns into "/tmp/r/etc/pravik/site.ini".
    return QDir::cleanPath(SystemRootDir() + '/' + absolutePath);
}

QMap<QString, QString> ReadSiteSettings()
{
    QMap<QString, QString> values;
    QFile f(SystemPath(QLatin1String(kSiteSettingsPath)));
    if (!f.open(QIODevice::ReadOnly))
        return values;
    // Keys count only between a [LOCAL] header (in any letter case) and the next header. Lines
    // before any header are ignored.
    bool inSection = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inSection = line.compare(QStringLiteral("[%1]").arg(QLatin1String(kSiteSection)),
                                     Qt::CaseInsensitive)
                == 0;
            continue;
        }
        const int eq = line.indexOf('=');
        // eq <= 0 skips lines with no "=" and lines that start with "=".
        if (!inSection || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // The value is stored under the spelling from kSiteKeys, so "weburl=x" lands under
        // "WebUrl". An empty value is skipped, and a later repeat of a key overwrites the earlier
        // one.
        for (const char* known : kSiteKeys) {
            if (key.compare(QLatin1String(known), Qt::CaseInsensitive) == 0 && !value.isEmpty())
                values.insert(QLatin1String(known), value);
        }
    }
    return values;
}

QString WebOrigin(const QString& address)
{
    // Read as the transfers read an address (common/LaunchAddress.h, web/HttpTransfer).
    const QUrl u(address.trimmed());
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty())
        return {};
    int defaultPort = 0;
    if (scheme == QLatin1String("http"))
        defaultPort = 80;
    else if (scheme == QLatin1String("https"))
        defaultPort = 443;
    else
        return {};
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(u.host().toLower());
    // port(defaultPort) returns the default when the address names no port, so only a port that
    // differs from the default is written.
    if (u.port(defaultPort) != defaultPort)
        origin.setPort(u.port());
    return origin.toString(QUrl::FullyEncoded);
}

QStringList SiteOrigins(const QMap<QString, QString>& settings, QStringList* ignored)
{
    QStringList origins;
    const QString webUrl = settings.value(QStringLiteral("WebUrl")).trimmed();
    if (webUrl.isEmpty())
        return origins;
    // A site that is no web address stays the site: no address is of its origin.
    const QString site = WebOrigin(webUrl);
    // WebUrl always comes first, even when it is not a web address.
    origins << (site.isEmpty() ? webUrl : site);
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    for (const QString& entry :
         settings.value(QStringLiteral("AllowedOrigins")).split(separators, Qt::SkipEmptyParts)) {
        const QString origin = WebOrigin(entry);
        if (origin.isEmpty()) {
            if (ignored)
                *ignored << entry;
        } else if (!origins.contains(origin)) {
            origins << origin;
        }
    }
    return origins;
}

} // namespace win
