/*
 * Reads OpenDocument content, either from a package's content.xml and styles.xml or from one flat
 * XML document, into a Document. OdfDocument first collects style definitions, font faces and
 * number styles, from styles.xml and then from content.xml, with later entries replacing earlier
 * ones of the same key. It then walks the text, spreadsheet or presentation element under
 * office:body. Paragraph and span properties are resolved by overlaying style chains and are
 * cached by style names. Reading therefore depends on collectStyles having run first. ReadOdf and
 * ReadFlatOdf are the two entry points.
 */
#include "OdfReader.h"

#include <QDomDocument>
#include <QHash>

#include <functional>

#include "OfficeTerms.h"

namespace doc {

namespace {

using Props = QHash<QString, QString>;

// A cap on the cells that repeated rows and columns may fill, against hostile files.
constexpr int kMaxCells = 200000;

// props merges the attributes of every child element (text, paragraph, cell properties and so on)
// into one map keyed by qualified attribute name. When two children carry the same name, the later
// child wins.
struct StyleDef {
    QString parent;
    Props props;
    QString dataStyle;
};

// Besides the listed code point ranges, any UTF-16 surrogate counts, so every character outside
// the Basic Multilingual Plane is treated as East Asian.
bool isCjk(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)
        || c.isSurrogate();
}

// A single CJK character is enough for a whole run to take the Asian weight and style properties.
bool hasCjk(const QString& s)
{
    for (QChar c : s)
        if (isCjk(c))
            return true;
    return false;
}

// Holds the parsed documents and the style tables for one read. An instance serves a single read()
// call, because the caches are keyed only by style names.
class OdfDocument {
public:
    // A null zip means read() takes its XML from the flat argument.
    explicit OdfDocument(const ZipPackage* zip) : m_zip(zip) { }

    // From the package's content.xml and styles.xml, or from a flat document.
    ReadResult read(const QByteArray& flat = {});

private:
    void collectStyles(const QDomElement& root);
    void addStyle(const QDomElement& s, bool isDefault);
    void apply(Props& into, const QString& family, const QString& name, int depth = 0) const;
    QString fontOf(const Props& p, const char* nameKey, const char* familyKey) const;
    CharProps charProps(const Props& p, const QString& text) const;

    void readText(const QDomElement& body, Document& d);
    Paragraph paragraph(const QDomElement& p);
    // key names the style chain of inherited (paragraph style, then span styles).
    void runs(const QDomElement& e, const QString& key, const Props& inherited, QList<Run>& out);
    static QString plainText(const QDomElement& e);
    Table table(const QDomElement& t);

    void readSheets(const QDomElement& body, Document& d);
    QString numberFormat(const QString& cellStyle) const;
    QString dataStyleCode(const QString& name, int depth = 0) const;

    void readSlides(const QDomElement& body, Document& d);

    const ZipPackage* m_zip;
    QDomDocument m_content, m_styles;
    // The default style of a family is stored under the family name plus "/", so apply() with an
    // empty name finds it.
    QHash<QString, StyleDef> m_styleDefs; // family + '/' + name; defaults as family + "/"
    QHash<QString, QString> m_fontFaces; // declared name -> family
    QHash<QString, QDomElement> m_dataStyles;
    QHash<QString, Props> m_paragraphProps; // resolved, by paragraph style name
    // Keys are the paragraph style name followed by each enclosing span style name, separated by
    // newlines.
    QHash<QString, Props> m_spanProps; // resolved, by paragraph and span style names
};

// Strips the first and last characters whenever the text begins with a quote, without checking the
// closing character; "'Arial'" becomes Arial.
QString unquote(QString s)
{
    s = s.trimmed();
    if (s.size() >= 2 && (s.startsWith(QLatin1Char('\'')) || s.startsWith(QLatin1Char('"'))))
        s = s.mid(1, s.size() - 2);
    return s;
}

// A later style with the same family and name replaces the earlier definition entirely; it is not
// merged with it.
void OdfDocument::addStyle(const QDomElement& s, bool isDefault)
{
    StyleDef def;
    def.parent = s.attribute(QStringLiteral("style:parent-style-name"));
    def.dataStyle = s.attribute(QStringLiteral("style:data-style-name"));
    for (QDomElement c = s.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QDomNamedNodeMap attrs = c.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            def.props.insert(a.name(), a.value());
        }
    }
    const QString family = s.attribute(QStringLiteral("style:family"));
    m_styleDefs.insert(
        family + QLatin1Char('/') + (isDefault ? QString() : s.attribute(QStringLiteral("style:name"))), def);
}

// Looks only at direct children of the font-face and style sections. Font faces map a declared
// name to its unquoted family.
void OdfDocument::collectStyles(const QDomElement& root)
{
    for (QDomElement sec = root.firstChildElement(); !sec.isNull(); sec = sec.nextSiblingElement()) {
        const QString tag = sec.tagName();
        if (tag == QLatin1String("office:font-face-decls")) {
            for (QDomElement f = sec.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
                m_fontFaces.insert(f.attribute(QStringLiteral("style:name")),
                                   unquote(f.attribute(QStringLiteral("svg:font-family"))));
        } else if (tag == QLatin1String("office:styles") || tag == QLatin1String("office:automatic-styles")
                   || tag == QLatin1String("office:master-styles")) {
            for (QDomElement s = sec.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
                if (s.tagName() == QLatin1String("style:style"))
                    addStyle(s, false);
                else if (s.tagName() == QLatin1String("style:default-style"))
                    addStyle(s, true);
                else if (s.tagName().startsWith(QLatin1String("number:")))
                    m_dataStyles.insert(s.attribute(QStringLiteral("style:name")), s);
            }
        }
    }
}

// Overlays the properties of a style, its parents first, onto into; sizes in percent
// are relative to the size they override.
void OdfDocument::apply(Props& into, const QString& family, const QString& name, int depth) const
{
    // The depth limit stops parent cycles after 21 levels.
    if (depth > 20)
        return;
    const auto it = m_styleDefs.constFind(family + QLatin1Char('/') + name);
    if (it == m_styleDefs.constEnd())
        return;
    // Parents are applied first so that the child's own values override theirs.
    if (!it->parent.isEmpty())
        apply(into, family, it->parent, depth + 1);
    for (auto p = it->props.constBegin(); p != it->props.constEnd(); ++p) {
        // A percentage font size is scaled against the size already in into. An inherited "12pt"
        // with a child "150%" becomes "18pt".
        if (p.value().endsWith(QLatin1Char('%')) && p.key().contains(QLatin1String("font-size"))) {
            const double base = LengthPt(into.value(p.key()));
            into.insert(p.key(),
                        QString::number(base * QStringView(p.value()).chopped(1).toDouble() / 100)
                            + QStringLiteral("pt"));
        } else {
            into.insert(p.key(), p.value());
        }
    }
}

// A declared font name is mapped through the font-face declarations, and an unknown name is
// returned as it stands. Without a name, the family attribute is used, unquoted.
QString OdfDocument::fontOf(const Props& p, const char* nameKey, const char* familyKey) const
{
    const QString name = p.value(QLatin1String(nameKey));
    if (!name.isEmpty())
        return m_fontFaces.value(name, name);
    return unquote(p.value(QLatin1String(familyKey)));
}

CharProps OdfDocument::charProps(const Props& p, const QString& text) const
{
    CharProps c;
    c.font = fontOf(p, "style:font-name", "fo:font-family");
    c.fontAsian = fontOf(p, "style:font-name-asian", "style:font-family-asian");
    c.sizePt = LengthPt(p.value(QStringLiteral("fo:font-size")));
    c.sizeAsianPt = LengthPt(p.value(QStringLiteral("style:font-size-asian")));
    // The text is examined per run, so a run mixing Latin and CJK text takes the Asian weight and
    // style.
    const bool asian = hasCjk(text);
    // A weight of "bold" or a number of 600 and up counts as bold; "normal" converts to 0 and does
    // not.
    const auto bold = [](const QString& w) { return w == QLatin1String("bold") || w.toInt() >= 600; };
    c.bold = bold(
        p.value(asian ? QStringLiteral("style:font-weight-asian") : QStringLiteral("fo:font-weight")));
    c.italic = p.value(asian ? QStringLiteral("style:font-style-asian") : QStringLiteral("fo:font-style"))
        == QLatin1String("italic");
    const QString ul = p.value(QStringLiteral("style:text-underline-style"));
    // Any underline style other than "none" counts, including dotted or wave.
    c.underline = !ul.isEmpty() && ul != QLatin1String("none");
    return c;
}

// The text that a spacing element stands for (text:s, text:tab, text:line-break).
QString spacing(const QDomElement& c)
{
    // The count of spaces is clamped to 1..1000. A missing attribute defaults to 1, and a
    // non-numeric one converts to 0 and is raised to 1.
    const QString tag = c.tagName();
    if (tag == QLatin1String("text:s"))
        return QString(qBound(1, c.attribute(QStringLiteral("text:c"), QStringLiteral("1")).toInt(), 1000),
                       QLatin1Char(' '));
    if (tag == QLatin1String("text:tab"))
        return QStringLiteral("\t");
    if (tag == QLatin1String("text:line-break"))
        return QStringLiteral("\n");
    return {};
}

// Notes, annotations and frames are skipped. Nested paragraphs are joined with '\n', with none
// before the first, so a cell holding paragraphs "a" and "b" gives "a\nb".
QString OdfDocument::plainText(const QDomElement& e)
{
    QString out;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText()) {
            out += n.nodeValue();
            continue;
        }
        const QDomElement c = n.toElement();
        const QString tag = c.tagName();
        // spacing() is empty for every other element, so spacing elements are tested before the
        // tag checks.
        const QString space = spacing(c);
        if (!space.isEmpty())
            out += space;
        else if (tag == QLatin1String("text:note") || tag == QLatin1String("office:annotation")
                 || tag == QLatin1String("draw:frame"))
            continue;
        else if (tag == QLatin1String("text:p") || tag == QLatin1String("text:h"))
            out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + plainText(c);
        else
            out += plainText(c);
    }
    return out;
}

// Each text node becomes a run with the inherited properties. Spans overlay their "text"-family
// style, while links and meta elements pass through with the same properties. Other elements add a
// run only when they stand for spacing, so notes, frames and bookmarks contribute no text.
void OdfDocument::runs(const QDomElement& e, const QString& key, const Props& inherited, QList<Run>& out)
{
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText()) {
            out.append({n.nodeValue(), charProps(inherited, n.nodeValue())});
            continue;
        }
        const QDomElement c = n.toElement();
        const QString tag = c.tagName();
        if (tag == QLatin1String("text:span")) {
            // Spans of the same styles in the same paragraph style resolve once.
            const QString spanStyle = c.attribute(QStringLiteral("text:style-name"));
            const QString spanKey = key + QLatin1Char('\n') + spanStyle;
            auto cached = m_spanProps.constFind(spanKey);
            if (cached == m_spanProps.constEnd()) {
                Props p = inherited;
                apply(p, QStringLiteral("text"), spanStyle);
                cached = m_spanProps.insert(spanKey, p);
            }
            // Nested spans recurse with the extended key, so each combination of styles is cached
            // separately.
            runs(c, spanKey, *cached, out);
        } else if (tag == QLatin1String("text:a") || tag == QLatin1String("text:meta")) {
            runs(c, key, inherited, out);
        } else {
            const QString piece = spacing(c);
            if (!piece.isEmpty())
                out.append({piece, charProps(inherited, piece)});
        }
    }
}

Paragraph OdfDocument::paragraph(const QDomElement& p)
{
    Paragraph para;
    // Many paragraphs share a style: its properties are resolved once.
    const QString styleName = p.attribute(QStringLiteral("text:style-name"));
    auto cached = m_paragraphProps.constFind(styleName);
    if (cached == m_paragraphProps.constEnd()) {
        Props resolved;
        // The family default goes in first, then the named style with its parents on top of it.
        apply(resolved, QStringLiteral("paragraph"), QString());
        apply(resolved, QStringLiteral("paragraph"), styleName);
        cached = m_paragraphProps.insert(styleName, resolved);
    }
    const Props& props = *cached;
    runs(p, styleName, props, para.runs);
    for (const Run& r : para.runs)
        para.text += r.text;
    // Values such as "start", "left" or a missing alignment leave Align::Left.
    const QString align = props.value(QStringLiteral("fo:text-align"));
    if (align == QLatin1String("center"))
        para.align = Align::Center;
    else if (align == QLatin1String("end") || align == QLatin1String("right"))
        para.align = Align::Right;
    else if (align == QLatin1String("justify"))
        para.align = props.value(QStringLiteral("fo:text-align-last")) == QLatin1String("justify")
            ? Align::Distributed
            : Align::Justify;
    para.firstLineIndentPt = LengthPt(props.value(QStringLiteral("fo:text-indent")));
    const QString lh = props.value(QStringLiteral("fo:line-height"));
    // "150%" gives a factor of 1.5. A fixed value such as "0.5cm" sets the factor to 0 and
    // converts the length to points. The at-least spacing is used only when line-height is absent
    // or "normal".
    if (lh.endsWith(QLatin1Char('%'))) {
        para.lineSpacingFactor = QStringView(lh).chopped(1).toDouble() / 100;
    } else if (!lh.isEmpty() && lh != QLatin1String("normal")) {
        para.lineSpacingFactor = 0;
        para.lineSpacingPt = LengthPt(lh);
    } else if (props.contains(QStringLiteral("style:line-height-at-least"))) {
        para.lineSpacingFactor = 0;
        para.lineSpacingPt = LengthPt(props.value(QStringLiteral("style:line-height-at-least")));
    }
    return para;
}

// Rows inside header-row and row-group elements are flattened in document order. Only
// table:table-cell elements are taken, so covered cells of merged areas are left out. Repeat
// attributes are not expanded.
Table OdfDocument::table(const QDomElement& t)
{
    Table out;
    const std::function<void(const QDomElement&)> rows = [&](const QDomElement& e) {
        for (QDomElement r = e.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            if (r.tagName() == QLatin1String("table:table-row")) {
                QStringList cells;
                for (QDomElement c = r.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                    if (c.tagName() == QLatin1String("table:table-cell"))
                        cells << plainText(c);
                out.rows << cells;
            } else if (r.tagName().startsWith(QLatin1String("table:table-header-rows"))
                       || r.tagName() == QLatin1String("table:table-rows")
                       || r.tagName() == QLatin1String("table:table-row-group")) {
                rows(r);
            }
        }
    };
    rows(t);
    return out;
}

// Lists, list items and sections are entered recursively, so their paragraphs and tables join the
// flat lists in document order. Any other element at this level is skipped.
void OdfDocument::readText(const QDomElement& body, Document& d)
{
    for (QDomElement e = body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("text:p") || tag == QLatin1String("text:h"))
            d.paragraphs << paragraph(e);
        else if (tag == QLatin1String("table:table"))
            d.tables << table(e);
        else if (tag == QLatin1String("text:list") || tag == QLatin1String("text:list-item")
                 || tag == QLatin1String("text:list-header") || tag == QLatin1String("text:section"))
            readText(e, d);
    }
}

// Builds an Excel-style format code, stopping after five levels of mapped styles. A number element
// with grouping and two decimals gives "#,##0.00", and a following number:text "%" makes it
// "#,##0.00%". Decimals are clamped to 0..30. A boolean style always yields "BOOLEAN".
QString OdfDocument::dataStyleCode(const QString& name, int depth) const
{
    const auto it = m_dataStyles.constFind(name);
    if (it == m_dataStyles.constEnd() || depth > 4)
        return {};
    const QDomElement s = *it;
    // A style with a condition for positive numbers shows them through that style.
    for (QDomElement m = s.firstChildElement(QStringLiteral("style:map")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("style:map")))
        if (m.attribute(QStringLiteral("style:condition")).startsWith(QLatin1String("value()>=0")))
            return dataStyleCode(m.attribute(QStringLiteral("style:apply-style-name")), depth + 1);
    // Only the first map whose condition begins with "value()>=0" is followed; when there is none,
    // the style's own children are used.
    QString code;
    for (QDomElement c = s.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        const bool isLong = c.attribute(QStringLiteral("number:style")) == QLatin1String("long");
        if (tag == QLatin1String("number:number") || tag == QLatin1String("number:scientific-number")) {
            const int decimals = qBound(0, c.attribute(QStringLiteral("number:decimal-places")).toInt(), 30);
            code += c.attribute(QStringLiteral("number:grouping")) == QLatin1String("true")
                ? QStringLiteral("#,##0")
                : QStringLiteral("0");
            if (decimals > 0)
                code += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
            if (tag == QLatin1String("number:scientific-number"))
                code += QStringLiteral("E+00");
        } else if (tag == QLatin1String("number:text") || tag == QLatin1String("number:currency-symbol")) {
            code += c.text();
        } else if (tag == QLatin1String("number:year")) {
            code += isLong ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (tag == QLatin1String("number:month")) {
            if (c.attribute(QStringLiteral("number:textual")) == QLatin1String("true"))
                code += isLong ? QStringLiteral("mmmm") : QStringLiteral("mmm");
            else
                code += isLong ? QStringLiteral("mm") : QStringLiteral("m");
        } else if (tag == QLatin1String("number:day")) {
            code += isLong ? QStringLiteral("dd") : QStringLiteral("d");
        } else if (tag == QLatin1String("number:hours")) {
            code += isLong ? QStringLiteral("hh") : QStringLiteral("h");
        } else if (tag == QLatin1String("number:minutes")) {
            code += isLong ? QStringLiteral("mm") : QStringLiteral("m");
        } else if (tag == QLatin1String("number:seconds")) {
            code += isLong ? QStringLiteral("ss") : QStringLiteral("s");
        } else if (tag == QLatin1String("number:text-content")) {
            code += QLatin1Char('@');
        }
    }
    if (s.tagName() == QLatin1String("number:boolean-style"))
        code = QStringLiteral("BOOLEAN");
    return code;
}

// Walks the cell style's parent chain for at most 20 levels and returns the code of the first data
// style found. An unknown style or an empty chain gives an empty format.
QString OdfDocument::numberFormat(const QString& cellStyle) const
{
    // The data style of the cell style or of one of its parents.
    QString name = cellStyle;
    for (int depth = 0; depth < 20 && !name.isEmpty(); ++depth) {
        const auto it = m_styleDefs.constFind(QStringLiteral("table-cell/") + name);
        if (it == m_styleDefs.constEnd())
            break;
        if (!it->dataStyle.isEmpty())
            return dataStyleCode(it->dataStyle);
        name = it->parent;
    }
    return {};
}

// Turns an OpenFormula into Excel spelling. "of:=SUM([.B2:.B4])" becomes "=SUM(B2:B4)",
// "[Sheet1.A1]" becomes "Sheet1!A1", and "['My Sheet'.A1]" becomes "My Sheet!A1". Semicolons
// outside string literals become commas.
QString odfFormula(QString f)
{
    if (f.startsWith(QLatin1String("of:")))
        f = f.mid(3);
    else if (f.startsWith(QLatin1String("msoxl:")))
        f = f.mid(6);
    QString out;
    bool inString = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        // The quote is toggled before the check, so an opening quote is copied by the string
        // branch and the closing quote by the final else branch.
        if (c == QLatin1Char('"'))
            inString = !inString;
        if (inString) {
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype end = f.indexOf(QLatin1Char(']'), i);
            // An unclosed '[' ends the conversion, and the rest of the formula is dropped.
            if (end < 0)
                break;
            QStringList parts;
            for (QString part : f.mid(i + 1, end - i - 1).split(QLatin1Char(':'))) {
                part.remove(QLatin1Char('$'));
                if (part.startsWith(QLatin1Char('.')))
                    part = part.mid(1);
                else if (part.contains(QLatin1Char('.')))
                    part = unquote(part.section(QLatin1Char('.'), 0, -2)) + QLatin1Char('!')
                        + part.section(QLatin1Char('.'), -1);
                parts << part;
            }
            out += parts.join(QLatin1Char(':'));
            i = end;
        } else if (c == QLatin1Char(';')) {
            out += QLatin1Char(',');
        } else {
            out += c;
        }
    }
    return out;
}

// The cell budget is shared by all sheets of the document and counts each placed copy of a cell.
// Column default styles are kept only for the first 1024 columns.
void OdfDocument::readSheets(const QDomElement& body, Document& d)
{
    int budget = kMaxCells;
    for (QDomElement t = body.firstChildElement(QStringLiteral("table:table")); !t.isNull();
         t = t.nextSiblingElement(QStringLiteral("table:table"))) {
        Sheet sheet;
        sheet.name = t.attribute(QStringLiteral("table:name"));
        QList<QString> columnStyles; // default cell style by column, for the used columns
        int row = 1;
        const std::function<void(const QDomElement&)> walk = [&](const QDomElement& e) {
            for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                const QString tag = c.tagName();
                if (tag == QLatin1String("table:table-column")) {
                    const int n = qBound(
                        1,
                        c.attribute(QStringLiteral("table:number-columns-repeated"), QStringLiteral("1"))
                            .toInt(),
                        16384);
                    for (int i = 0; i < n && columnStyles.size() < 1024; ++i)
                        columnStyles << c.attribute(QStringLiteral("table:default-cell-style-name"));
                } else if (tag == QLatin1String("table:table-row")) {
                    const int repeat = qBound(
                        1,
                        c.attribute(QStringLiteral("table:number-rows-repeated"), QStringLiteral("1"))
                            .toInt(),
                        1048576);
                    const QString rowStyle = c.attribute(QStringLiteral("table:default-cell-style-name"));
                    int col = 1;
                    for (QDomElement cell = c.firstChildElement(); !cell.isNull();
                         cell = cell.nextSiblingElement()) {
                        if (cell.tagName() != QLatin1String("table:table-cell")
                            && cell.tagName() != QLatin1String("table:covered-table-cell"))
                            continue;
                        // This repeat count both copies the cell and advances the column, so an
                        // empty cell repeated 16384 times costs nothing but the column step.
                        const int span = qBound(
                            1,
                            cell.attribute(QStringLiteral("table:number-columns-repeated"),
                                           QStringLiteral("1"))
                                .toInt(),
                            16384);
                        const QString type = cell.attribute(
                            QStringLiteral("office:value-type"),
                            cell.attribute(QStringLiteral("calcext:value-type")));
                        const QString formula = cell.attribute(QStringLiteral("table:formula"));
                        const QString text = plainText(cell);
                        // Cells with no value type, formula or text are not stored; they only
                        // advance the column.
                        if (!type.isEmpty() || !formula.isEmpty() || !text.isEmpty()) {
                            Cell out;
                            if (type == QLatin1String("float") || type == QLatin1String("percentage")
                                || type == QLatin1String("currency")) {
                                out.numeric = true;
                                // Fifteen significant digits drop binary noise, so a stored
                                // 0.30000000000000004 becomes "0.3".
                                out.value = QString::number(
                                    cell.attribute(QStringLiteral("office:value")).toDouble(), 'g', 15);
                            } else if (type == QLatin1String("date")) {
                                out.value = cell.attribute(QStringLiteral("office:date-value"));
                            } else if (type == QLatin1String("boolean")) {
                                // Booleans are stored as "TRUE" or "FALSE".
                                out.value = cell.attribute(QStringLiteral("office:boolean-value")).toUpper();
                            } else {
                                // The string-value attribute is preferred over the shown text when
                                // present.
                                out.value = cell.attribute(QStringLiteral("office:string-value"), text);
                            }
                            if (!formula.isEmpty())
                                out.formula = odfFormula(formula);
                            QString style = cell.attribute(QStringLiteral("table:style-name"));
                            // Each cell is copied into at most 1024 columns and 1024 rows; larger
                            // repeats still advance col and row in full. Once the budget reaches
                            // 0, no more cells are placed, but the walk still goes on.
                            for (int i = 0; i < span && i < 1024; ++i) {
                                for (int r = 0; r < repeat && r < 1024 && budget > 0; ++r, --budget) {
                                    Cell placed = out;
                                    QString st = style;
                                    // The style is chosen in this order: the cell's own style,
                                    // then the row's default, then the column's default.
                                    if (st.isEmpty())
                                        st = rowStyle;
                                    if (st.isEmpty() && col + i - 1 < columnStyles.size())
                                        st = columnStyles.at(col + i - 1);
                                    placed.numberFormat = numberFormat(st);
                                    sheet.cells.insert(CellRef(col + i, row + r), placed);
                                }
                            }
                        }
                        col += span;
                    }
                    row += repeat;
                } else if (tag == QLatin1String("table:table-header-rows")
                           || tag == QLatin1String("table:table-rows")
                           || tag == QLatin1String("table:table-row-group")
                           || tag == QLatin1String("table:table-column-group")
                           || tag == QLatin1String("table:table-header-columns")
                           || tag == QLatin1String("table:table-columns")) {
                    walk(c);
                }
            }
        };
        walk(t);
        d.sheets << sheet;
    }
}

// The transition comes from the page style's smil:type and transition style. When that gives
// nothing, the first transitionFilter anywhere below the page is used, because elementsByTagName
// searches all descendants.
void OdfDocument::readSlides(const QDomElement& body, Document& d)
{
    for (QDomElement page = body.firstChildElement(QStringLiteral("draw:page")); !page.isNull();
         page = page.nextSiblingElement(QStringLiteral("draw:page"))) {
        Slide slide;
        Props pageProps;
        apply(pageProps, QStringLiteral("drawing-page"), page.attribute(QStringLiteral("draw:style-name")));
        slide.transition = TransitionFromOdf(
            pageProps.value(QStringLiteral("smil:type")),
            pageProps.value(QStringLiteral("presentation:transition-style")));
        const QDomNodeList filters = page.elementsByTagName(QStringLiteral("anim:transitionFilter"));
        if (slide.transition.isEmpty() && !filters.isEmpty())
            slide.transition = TransitionFromOdf(
                filters.at(0).toElement().attribute(QStringLiteral("smil:type")), {});
        const std::function<void(const QDomElement&)> shapes = [&](const QDomElement& e) {
            for (QDomElement s = e.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
                const QString tag = s.tagName();
                // Speaker notes and animation nodes are skipped, so their texts never reach the
                // slide.
                if (tag == QLatin1String("presentation:notes") || tag == QLatin1String("anim:par"))
                    continue;
                // Groups are entered but not counted themselves; their member shapes are counted.
                if (tag == QLatin1String("draw:g")) {
                    shapes(s);
                    continue;
                }
                const QString cls = s.attribute(QStringLiteral("presentation:class"));
                QString text = plainText(s).trimmed();
                // Every title placeholder is counted, but only the first non-empty title text
                // becomes the slide's title.
                if (cls == QLatin1String("title")) {
                    ++slide.titles;
                    if (slide.title.isEmpty())
                        slide.title = text;
                } else if (cls == QLatin1String("subtitle")) {
                    ++slide.subtitles;
                } else if (cls == QLatin1String("outline") || cls == QLatin1String("object")
                           || cls == QLatin1String("table") || cls == QLatin1String("chart")
                           || cls == QLatin1String("graphic")) {
                    ++slide.contents;
                }
                if (!text.isEmpty())
                    slide.texts << text;
            }
        };
        shapes(page);
        // removeOne drops the first text equal to the title, which may belong to another shape
        // with the same text, and the title is then put at the front.
        if (!slide.title.isEmpty()) {
            slide.texts.removeOne(slide.title);
            slide.texts.prepend(slide.title);
        }
        d.slides << slide;
    }
}

ReadResult OdfDocument::read(const QByteArray& flat)
{
    ReadResult r;
    // Without a package, the flat XML is the content.
    const QByteArray content = m_zip ? m_zip->read(QStringLiteral("content.xml")) : flat;
    // No document type declarations (entities) in a student's document.
    if (content.isEmpty() || content.contains("<!DOCTYPE") || !m_content.setContent(content)) {
        r.error = QStringLiteral("文档内容无法读取");
        return r;
    }
    const QByteArray styles = m_zip ? m_zip->read(QStringLiteral("styles.xml")) : QByteArray();
    // styles.xml is optional; a missing or unparsable part is ignored, and the content still gets
    // read.
    if (!styles.isEmpty() && !styles.contains("<!DOCTYPE") && m_styles.setContent(styles))
        collectStyles(m_styles.documentElement());
    // Collected after styles.xml, so same-named definitions in content.xml replace those from
    // styles.xml.
    collectStyles(m_content.documentElement());

    const QDomElement body = m_content.documentElement().firstChildElement(QStringLiteral("office:body"));
    const QDomElement text = body.firstChildElement(QStringLiteral("office:text"));
    const QDomElement sheets = body.firstChildElement(QStringLiteral("office:spreadsheet"));
    const QDomElement slides = body.firstChildElement(QStringLiteral("office:presentation"));
    // The first body element found among text, spreadsheet and presentation, in that order,
    // decides the kind.
    if (!text.isNull()) {
        r.document.kind = Kind::Text;
        readText(text, r.document);
    } else if (!sheets.isNull()) {
        r.document.kind = Kind::Spreadsheet;
        readSheets(sheets, r.document);
    } else if (!slides.isNull()) {
        r.document.kind = Kind::Presentation;
        readSlides(slides, r.document);
    } else {
        r.error = QStringLiteral("不是文字、表格或演示文稿");
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

// Reads an OpenDocument package through its content.xml and styles.xml parts.
ReadResult ReadOdf(const ZipPackage& zip) { return OdfDocument(&zip).read(); }

// Reads a flat OpenDocument, which has no separate styles part.
ReadResult ReadFlatOdf(const QByteArray& xml) { return OdfDocument(nullptr).read(xml); }

} // namespace doc
