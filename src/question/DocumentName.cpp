#include "question/DocumentName.h"

#include <QRegularExpression>

#include "common/PathUtils.h"

namespace {

// The longest file name of a Windows folder entry, in UTF-16 units.
constexpr int kMaxNameLength = 255;

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

} // namespace

QString DocumentNameFault(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("empty");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("longer than a file name");
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : name) {
        if (isControl(c))
            return QStringLiteral("control character");
        if (forbidden.contains(c))
            return QStringLiteral("character ") + c;
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("ends in a dot or blank"); // also ".", ".." and names of dots
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])( *\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        return QStringLiteral("device name");
    return {};
}

QString DocumentPathInFolder(const QString& folder, const QString& name)
{
    static const QRegularExpression driveFolder(QStringLiteral("^[A-Za-z]:\\\\(.*\\\\)?$"));
    if (!IsDocumentName(name) || !driveFolder.match(folder).hasMatch()
        || folder.contains(QLatin1String("\\..\\")) || folder.contains(QLatin1String("\\.\\")))
        return {};
    const QString path = folder + name;
    // Directly in the folder: the name holds no separator, so this holds by itself; it
    // is checked here so that a later change of the rules cannot break it silently.
    if (pathutil::ExtractFilePath(path) != folder || pathutil::ExtractFileName(path) != name)
        return {};
    return path;
}

QString DocumentNameForLog(const QString& name)
{
    QString out;
    for (const QChar c : name.left(120)) {
        if (isControl(c))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return name.size() > 120 ? out + QStringLiteral("...") : out;
}
