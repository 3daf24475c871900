/*
 * Chooses how to read a document from its leading bytes. ZIP packages go straight to the
 * OpenDocument or Office Open XML reader, depending on the parts they contain. OLE compound files
 * and RTF are first converted by ConvertDocument to a target picked from the file's extension, and
 * the converted bytes are then read. The file also converts between cell references and column and
 * row numbers.
 */
#include "DocumentReader.h"

#include <QFile>
#include <QFileInfo>

#include "OdfReader.h"
#include "OfficeConverter.h"
#include "OoxmlReader.h"
#include "ZipPackage.h"

namespace doc {

namespace {

// The 128 MiB cap is checked against the file size before anything is read.
constexpr qint64 kMaxDocumentBytes = 128ll * 1024 * 1024;

// The type a binary or RTF file converts to, by its extension. A text goes to Office
// Open XML: the suite writes it several times faster than OpenDocument (a long text as
// flat OpenDocument is also a large file to parse), and it reads it as faithfully.
QString conversionTargetOf(const QString& suffix)
{
    // Each entry lists '|'-separated suffixes. The suffix is compared in lower case, and one that
    // matches no entry gives an empty target.
    static const struct {
        const char* suffixes;
        const char* target;
    } kTargets[] = {
        {"doc|dot|rtf|wps|wpt", "docx"},
        {"xls|xlt|et|ett", "fods"},
        {"ppt|pps|pot|dps|dpt", "fodp"},
    };
    for (const auto& t : kTargets)
        if (QString::fromLatin1(t.suffixes).split(QLatin1Char('|')).contains(suffix.toLower()))
            return QString::fromLatin1(t.target);
    return {};
}

} // namespace

ReadResult ReadConverted(const QByteArray& bytes, const QString& target)
{
    // Targets starting with "fod" are flat XML documents; any other target, such as "docx", is
    // read as a ZIP package.
    return target.startsWith(QLatin1String("fod")) ? ReadFlatOdf(bytes) : ReadPackage(bytes);
}

ReadResult ReadPackage(const QByteArray& bytes) { return ReadPackage(ZipPackage(bytes)); }

ReadResult ReadPackage(const ZipPackage& zip)
{
    if (!zip.isOpen()) {
        ReadResult r;
        r.error = QStringLiteral("文档已损坏，无法打开");
        return r;
    }
    // content.xml is tested first, so a package holding both marker parts is read as OpenDocument.
    if (zip.contains(QStringLiteral("content.xml")))
        return ReadOdf(zip);
    if (zip.contains(QStringLiteral("[Content_Types].xml")))
        return ReadOoxml(zip);
    ReadResult r;
    r.error = QStringLiteral("不是办公文档");
    return r;
}

ReadResult ReadDocument(const QString& hostPath)
{
    ReadResult r;
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("文档无法打开");
        return r;
    }
    if (f.size() > kMaxDocumentBytes) {
        r.error = QStringLiteral("文档太大");
        return r;
    }
    // peek leaves the read position at the start, so readAll below still gets the whole file.
    const QByteArray head = f.peek(8);
    if (head.startsWith("PK\x03\x04"))
        return ReadPackage(f.readAll());
    // The file is closed before the conversion, which works from hostPath itself.
    f.close();
    const bool ole = head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
    const bool rtf = head.startsWith("{\\rtf");
    if (!ole && !rtf) {
        // A file with no bytes gets its own message rather than the generic unknown-format one.
        r.error = head.isEmpty() ? QStringLiteral("文档是空文件") : QStringLiteral("无法识别的文档格式");
        return r;
    }
    QString target = conversionTargetOf(QFileInfo(hostPath).suffix());
    // RTF content always converts as "rtf" whatever the extension, so a ".xls" file holding RTF
    // becomes "docx".
    if (rtf)
        target = conversionTargetOf(QStringLiteral("rtf"));
    if (target.isEmpty()) {
        r.error = QStringLiteral("无法识别的文档格式");
        return r;
    }
    const Conversion c = ConvertDocument(hostPath, target);
    if (!c.ok) {
        r.error = c.error;
        return r;
    }
    return ReadConverted(c.bytes, target);
}

bool ParseCellRef(const QString& ref, int& column, int& row)
{
    column = 0;
    row = 0;
    qsizetype i = 0;
    const QString r = ref.trimmed().toUpper().remove(QLatin1Char('$'));
    while (i < r.size() && r.at(i) >= QLatin1Char('A') && r.at(i) <= QLatin1Char('Z') && i < 3)
        column = column * 26 + (r.at(i++).unicode() - 'A' + 1);
    if (i == 0 || i == r.size())
        return false;
    bool ok = false;
    row = r.mid(i).toInt(&ok);
    return ok && row > 0 && row <= 1048576 && column <= 16384 && r.at(i).isDigit();
}

// Writes the column in bijective base 26. For 28: (28-1)%26 = 1 gives 'B', then (28-1)/26 = 1
// gives 'A', so the result is "AB". A column of 0 or less yields only the row number.
QString CellRef(int column, int row)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

} // namespace doc
