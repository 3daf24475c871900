#pragma once
// What the engine reads from a document the student saved: a word-processing text
// (paragraphs with their character and paragraph properties, tables), a workbook
// (sheets with their cells) or a presentation (slides with texts, layout and
// transition). OpenDocument and Office Open XML files are read directly; the binary
// formats and RTF are first converted by the office suite (see OfficeConverter.h).
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace doc {

class ZipPackage;

// The character properties of a piece of text as it is shown (styles resolved).
struct CharProps {
    QString font; // the font of Western text
    QString fontAsian; // the font of East Asian text
    double sizePt = 0; // size of Western text in points (0: unknown)
    double sizeAsianPt = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct Run {
    QString text;
    CharProps props;
};

enum class Align { Left, Center, Right, Justify, Distributed };

struct Paragraph {
    QString text;
    QList<Run> runs;
    Align align = Align::Left;
    double firstLineIndentPt = 0; // negative: hanging
    double firstLineIndentChars = 0; // when the file states the indent in characters
    double lineSpacingFactor = 1; // proportional spacing (1.5 = 150 %), 0 when fixed
    double lineSpacingPt = 0; // fixed or at-least spacing in points
};

struct Table {
    QList<QStringList> rows; // cell texts
};

struct Cell {
    QString value; // numbers in the shortest exact decimal form, texts as shown
    bool numeric = false;
    QString formula; // "=SUM(B2:B4)" (Excel spelling), empty when none
    QString numberFormat; // format code, Excel spelling ("0.00", "#,##0", "0%", "yyyy-mm-dd")
};

struct Sheet {
    QString name;
    QMap<QString, Cell> cells; // by reference, "B3"
};

struct Slide {
    QString title;
    QStringList texts; // every text of the slide, title first
    int titles = 0; // placeholders on the slide
    int subtitles = 0;
    int contents = 0;
    QString layoutType; // the layout's own type where the file names one
    QString transition; // canonical transition key ("fade", "push", ...), empty: none
};

enum class Kind { Unknown, Text, Spreadsheet, Presentation };

struct Document {
    Kind kind = Kind::Unknown;
    QList<Paragraph> paragraphs;
    QList<Table> tables;
    QList<Sheet> sheets;
    QList<Slide> slides;
};

struct ReadResult {
    bool ok = false;
    QString error; // why the file could not be read (Chinese, for the result's detail)
    Document document;
};

// Reads a host file. The format is taken from the bytes (ZIP package, OLE compound
// file, RTF), the extension only tells the binary formats apart.
ReadResult ReadDocument(const QString& hostPath);

// Reading of what a conversion to target ("docx", "fods", "fodp") gave.
ReadResult ReadConverted(const QByteArray& bytes, const QString& target);

// Reading of a package already in memory (for the fuzz target and the tests).
ReadResult ReadPackage(const QByteArray& bytes);
// Reading of an open package: OpenDocument or Office Open XML by the parts it has.
ReadResult ReadPackage(const ZipPackage& zip);

// Column letters and row number of a reference ("AB12" -> 27, 12); false when malformed.
bool ParseCellRef(const QString& ref, int& column, int& row);
QString CellRef(int column, int row);

} // namespace doc
