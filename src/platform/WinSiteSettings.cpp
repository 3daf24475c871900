#include "platform/WinSiteSettings.h"

#include <QDir>
#include <QFile>

namespace win {

QString SystemRootDir()
{
    const QString env = qEnvironmentVariable("PRAVIK_SYSTEM_ROOT");
    return env.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(QDir(env).absolutePath());
}

QString SystemPath(const QString& absolutePath)
{
    return QDir::cleanPath(SystemRootDir() + '/' + absolutePath);
}

QMap<QString, QString> ReadSiteSettings()
{
    QMap<QString, QString> values;
    QFile f(SystemPath(QLatin1String(kSiteSettingsPath)));
    if (!f.open(QIODevice::ReadOnly))
        return values;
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
        if (!inSection || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        for (const char* known : kSiteKeys) {
            if (key.compare(QLatin1String(known), Qt::CaseInsensitive) == 0 && !value.isEmpty())
                values.insert(QLatin1String(known), value);
        }
    }
    return values;
}

} // namespace win
