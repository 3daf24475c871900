#include "common/LaunchAddress.h"

#include <QStringList>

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
