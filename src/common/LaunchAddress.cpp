/*
 * Puts back the colon that browsers drop after an inner scheme, then uses the repaired, trimmed
 * address to check it against the allowed origins and to name its site for a prompt.
 */
#include "common/LaunchAddress.h"

#include <QUrl>

#include "platform/WinSiteSettings.h"

QString RepairLaunchAddress(const QString& address)
{
    static const QStringList schemes{QStringLiteral("https"), QStringLiteral("http")};
    for (const QString& scheme : schemes) {
        const QString dropped = scheme + QStringLiteral("//");
        if (address.startsWith(dropped, Qt::CaseInsensitive))
            return scheme + QStringLiteral("://") + address.mid(dropped.size());
    }
    return address;
}

bool AddressOfOrigins(const QString& address, const QStringList& origins)
{
    if (origins.isEmpty())
        return true;
    const QString repaired = RepairLaunchAddress(address.trimmed());
    // Read as the transfer reads it (web/HttpTransfer: QUrl of the trimmed text).
    if (!QUrl(repaired).userInfo().isEmpty())
        return false;
    const QString origin = win::WebOrigin(repaired);
    // An address with no origin is refused whenever origins were given.
    return !origin.isEmpty() && origins.contains(origin);
}

QString SiteOfAddress(const QString& address)
{
    const QString repaired = RepairLaunchAddress(address.trimmed());
    const QUrl u(repaired);
    if (u.isValid() && !u.host().isEmpty() && !u.scheme().isEmpty())
        return u.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return repaired.left(200);
}
