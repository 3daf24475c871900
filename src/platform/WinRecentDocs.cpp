/*
 * Reads the desktop's XBEL recently-used list and turns its local-file bookmarks into Windows
 * paths. DesktopRecentListFile locates the list, and DesktopRecentDocuments streams it, keeps
 * bookmarks added or modified at or after the cutoff, canonicalises each host path and maps it
 * through fromHost.
 */
#include "platform/WinRecentDocs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

#include "platform/WinPaths.h"

namespace win {

QString DesktopRecentListFile()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated like an unset one.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/recently-used.xbel");
}

QStringList DesktopRecentDocuments(const QDateTime& since)
{
    QStringList out;
    QFile f(DesktopRecentListFile());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::DTD)
            return {}; // a document type declaration is refused, as everywhere
        if (t != QXmlStreamReader::StartElement || xml.name() != QLatin1String("bookmark"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QUrl url(a.value(QLatin1String("href")).toString());
        if (!url.isLocalFile())
            continue;
        const QDateTime added = QDateTime::fromString(a.value(QLatin1String("added")).toString(),
                                                      Qt::ISODateWithMs);
        const QDateTime modified = QDateTime::fromString(a.value(QLatin1String("modified")).toString(),
                                                         Qt::ISODateWithMs);
        // A missing or non-ISO attribute gives an invalid date that never counts, so either valid
        // date at or after since is enough.
        const bool recent = (added.isValid() && added >= since) || (modified.isValid() && modified >= since);
        if (!recent)
            continue;
        QString host = url.toLocalFile();
        // canonicalFilePath is empty for a file that no longer exists, so such an entry keeps its
        // recorded path.
        const QString canonical = QFileInfo(host).canonicalFilePath();
        if (!canonical.isEmpty())
            host = canonical;
        const QString path = fromHost(host);
        // Case-insensitive, so paths differing only in letter case count once, the first kept.
        if (!path.isEmpty() && !out.contains(path, Qt::CaseInsensitive))
            out << path;
    }
    if (xml.hasError())
        return out; // what could be read before the damage counts
    return out;
}

} // namespace win
