/*
 * Reads an Office Open XML package, whether word processing, spreadsheet or presentation, into a
 * Document. ReadOoxml finds the main part through the package relationships and picks a reader by
 * that part's file name. Every reader loads XML parts from the zip with loadPart and follows part
 * relationships resolved by relationships(). WordReader layers document defaults, the style chain,
 * paragraph properties and run properties in that order. readWorkbook resolves shared strings and
 * number formats before walking cells under a shared budget, while readPresentation counts
 * placeholders and finds each slide's layout type, title and transition.
 */
#include "OoxmlReader.h"

#include <QDomDocument>
#include <QHash>

#include <functional>

#include "OfficeTerms.h"

namespace doc {

namespace {

// Cap on cells read across all sheets of one workbook. Cells past it are dropped silently and do
// not make the read fail.
constexpr int kMaxCells = 200000;

bool loadPart(const ZipPackage& zip, const QString& name, QDomDocument& out)
{
    // A missing or empty part, a part with a DOCTYPE and malformed XML all give false, and callers
    // treat such a part as absent.
    const QByteArray bytes = zip.read(name);
    // No document type declarations (entities) in the parts of a student's document.
    return !bytes.isEmpty() && !bytes.contains("<!DOCTYPE") && out.setContent(bytes);
}

// The relationships of a part: id -> target path inside the package.
QHash<QString, QString> relationships(const ZipPackage& zip, const QString& part)
{
    QHash<QString, QString> out;
    const QString dir = part.section(QLatin1Char('/'), 0, -2);
    // The .rels file sits in a _rels folder beside the part, e.g. "ppt/slides/slide1.xml" uses
    // "ppt/slides/_rels/slide1.xml.rels". If it is missing, the map stays empty.
    const QString relsName = dir + QStringLiteral("/_rels/") + part.section(QLatin1Char('/'), -1)
        + QStringLiteral(".rels");
    QDomDocument rels;
    if (!loadPart(zip, relsName, rels))
        return out;
    for (QDomElement r = rels.documentElement().firstChildElement(); !r.isNull();
         r = r.nextSiblingElement()) {
        QString target = r.attribute(QStringLiteral("Target"));
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = dir + QLatin1Char('/') + target;
        // Resolve "../" steps.
        QStringList parts;
        // Relative targets are joined to the part's folder, then "." and ".." are folded:
        // "../slideLayouts/slideLayout2.xml" from "ppt/slides" becomes
        // "ppt/slideLayouts/slideLayout2.xml". A ".." above the root is ignored, and a repeated Id
        // keeps the later target.
        for (const QString& p : target.split(QLatin1Char('/'))) {
            if (p == QLatin1String(".."))
                parts.isEmpty() ? void() : parts.removeLast();
            else if (!p.isEmpty() && p != QLatin1String("."))
                parts << p;
        }
        out.insert(r.attribute(QStringLiteral("Id")), parts.join(QLatin1Char('/')));
    }
    return out;
}

// A toggle property (<w:b/>, <w:b w:val="0"/>): absent = unset.
int toggle(const QDomElement& e)
{
    // Returns -1 for no element, 0 for a val of "0", "false" or "off", and 1 otherwise. A bare
    // <w:b/> falls back to an unprefixed val and then to "1", so it turns the property on.
    if (e.isNull())
        return -1;
    const QString v = e.attribute(QStringLiteral("w:val"),
                                  e.attribute(QStringLiteral("val"), QStringLiteral("1")));
    return (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off")) ? 0 : 1;
}

// The text of every paragraph (paraTag) below an element, each its runs' text
// (textTag) joined, one line per paragraph: a table cell's or a shape's text.
QString paragraphLines(const QDomElement& e, const QString& paraTag, const QString& textTag)
{
    QStringList lines;
    const QDomNodeList ps = e.elementsByTagName(paraTag);
    for (int i = 0; i < ps.count(); ++i) {
        QString t;
        const QDomNodeList ts = ps.at(i).toElement().elementsByTagName(textTag);
        for (int j = 0; j < ts.count(); ++j)
            t += ts.at(j).toElement().text();
        lines << t;
    }
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- word processing

struct WordProps {
    QString font, fontAsian;
    double size = 0, sizeCs = 0;
    // Each is -1 while unset, otherwise the 0 or 1 from toggle (underline: 0 only for "none").
    int bold = -1, boldCs = -1, italic = -1, underline = -1;
    QString jc;
    // firstLine is in points (twips / 20) and firstLineChars in characters (hundredths / 100);
    // hanging indents are stored negative.
    double firstLine = 0, firstLineChars = 0;
    bool hasIndent = false;
    // line is kept as the raw w:line text, and paragraph() interprets it by lineRule.
    QString line, lineRule;
};

void overlayRun(WordProps& p, const QDomElement& rPr)
{
    // Only properties present in rPr overwrite p, so repeated calls layer defaults, styles and
    // direct formatting with the later one winning.
    if (rPr.isNull())
        return;
    const QDomElement fonts = rPr.firstChildElement(QStringLiteral("w:rFonts"));
    if (!fonts.isNull()) {
        // The Latin font comes from w:ascii, else w:hAnsi, and an empty result keeps the earlier
        // font. A w:eastAsia attribute overwrites even when it is empty.
        const QString ascii = fonts.attribute(QStringLiteral("w:ascii"),
                                              fonts.attribute(QStringLiteral("w:hAnsi")));
        if (!ascii.isEmpty())
            p.font = ascii;
        if (fonts.hasAttribute(QStringLiteral("w:eastAsia")))
            p.fontAsian = fonts.attribute(QStringLiteral("w:eastAsia"));
    }
    const QDomElement sz = rPr.firstChildElement(QStringLiteral("w:sz"));
    // w:sz is in half-points, so w:val 24 gives 12 pt.
    if (!sz.isNull())
        p.size = sz.attribute(QStringLiteral("w:val")).toDouble() / 2;
    const int b = toggle(rPr.firstChildElement(QStringLiteral("w:b")));
    if (b >= 0)
        p.bold = b;
    const int i = toggle(rPr.firstChildElement(QStringLiteral("w:i")));
    if (i >= 0)
        p.italic = i;
    const QDomElement u = rPr.firstChildElement(QStringLiteral("w:u"));
    if (!u.isNull())
        p.underline = u.attribute(QStringLiteral("w:val"), QStringLiteral("single")) != QLatin1String("none");
}

void overlayPara(WordProps& p, const QDomElement& pPr)
{
    if (pPr.isNull())
        return;
    const QDomElement jc = pPr.firstChildElement(QStringLiteral("w:jc"));
    if (!jc.isNull())
        p.jc = jc.attribute(QStringLiteral("w:val"));
    const QDomElement ind = pPr.firstChildElement(QStringLiteral("w:ind"));
    if (!ind.isNull()) {
        // Character units: firstLineChars takes precedence over hangingChars, so w:firstLineChars
        // 200 gives 2 and w:hangingChars 200 gives -2.
        if (ind.hasAttribute(QStringLiteral("w:firstLineChars")))
            p.firstLineChars = ind.attribute(QStringLiteral("w:firstLineChars")).toDouble() / 100;
        else if (ind.hasAttribute(QStringLiteral("w:hangingChars")))
            p.firstLineChars = -ind.attribute(QStringLiteral("w:hangingChars")).toDouble() / 100;
        // w:firstLine 480 twips gives 24 pt, and w:hanging 480 gives -24.
        if (ind.hasAttribute(QStringLiteral("w:firstLine")))
            p.firstLine = ind.attribute(QStringLiteral("w:firstLine")).toDouble() / 20;
        else if (ind.hasAttribute(QStringLiteral("w:hanging")))
            p.firstLine = -ind.attribute(QStringLiteral("w:hanging")).toDouble() / 20;
    }
    const QDomElement sp = pPr.firstChildElement(QStringLiteral("w:spacing"));
    // Spacing without w:line keeps the earlier line settings, and a missing lineRule means auto.
    if (!sp.isNull() && sp.hasAttribute(QStringLiteral("w:line"))) {
        p.line = sp.attribute(QStringLiteral("w:line"));
        p.lineRule = sp.attribute(QStringLiteral("w:lineRule"), QStringLiteral("auto"));
    }
}

// Keeps the styles part between read() and the per-paragraph calls. m_zip is a reference, so the
// package must outlive the reader.
class WordReader {
public:
    explicit WordReader(const ZipPackage& zip) : m_zip(zip) { }

    bool read(const QString& mainPart, Document& d)
    {
        QDomDocument main;
        if (!loadPart(m_zip, mainPart, main))
            return false;
        QDomDocument styles;
        // styles.xml is looked up beside the main part. Without it, m_defaults stays unset and no
        // style applies, but the body is still read.
        if (loadPart(m_zip, mainPart.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/styles.xml"),
                     styles)) {
            const QDomElement root = styles.documentElement();
            const QDomElement defaults = root.firstChildElement(QStringLiteral("w:docDefaults"));
            overlayRun(m_defaults,
                       defaults.firstChildElement(QStringLiteral("w:rPrDefault"))
                           .firstChildElement(QStringLiteral("w:rPr")));
            overlayPara(m_defaults,
                        defaults.firstChildElement(QStringLiteral("w:pPrDefault"))
                            .firstChildElement(QStringLiteral("w:pPr")));
            // A later style with the same id replaces the earlier one, and the last default
            // paragraph style found wins.
            for (QDomElement s = root.firstChildElement(QStringLiteral("w:style")); !s.isNull();
                 s = s.nextSiblingElement(QStringLiteral("w:style"))) {
                m_styles.insert(s.attribute(QStringLiteral("w:styleId")), s);
                if (s.attribute(QStringLiteral("w:type")) == QLatin1String("paragraph")
                    && s.attribute(QStringLiteral("w:default")) == QLatin1String("1"))
                    m_defaultParaStyle = s.attribute(QStringLiteral("w:styleId"));
            }
        }
        d.kind = Kind::Text;
        // Only w:body children are read. A document without w:body gives a Text document with no
        // paragraphs.
        block(main.documentElement().firstChildElement(QStringLiteral("w:body")), d);
        return true;
    }

private:
    void style(WordProps& p, const QString& id, int depth = 0) const
    {
        // The basedOn ancestor is applied first, recursively, so a style's own settings overwrite
        // what it inherits. An empty or unknown id applies nothing, and a depth over 20 stops a
        // basedOn cycle.
        const auto it = m_styles.constFind(id);
        if (id.isEmpty() || it == m_styles.constEnd() || depth > 20)
            return;
        style(p, it->firstChildElement(QStringLiteral("w:basedOn")).attribute(QStringLiteral("w:val")),
              depth + 1);
        overlayPara(p, it->firstChildElement(QStringLiteral("w:pPr")));
        overlayRun(p, it->firstChildElement(QStringLiteral("w:rPr")));
    }

    static QString runText(const QDomElement& r)
    {
        QString t;
        // Only w:t, w:tab, w:br and w:cr add text; other run children, such as drawings, add
        // nothing.
        for (QDomElement c = r.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (c.tagName() == QLatin1String("w:t"))
                t += c.text();
            else if (c.tagName() == QLatin1String("w:tab"))
                t += QLatin1Char('\t');
            else if (c.tagName() == QLatin1String("w:br") || c.tagName() == QLatin1String("w:cr"))
                t += QLatin1Char('\n');
        }
        return t;
    }

    void collectRuns(const QDomElement& e, const WordProps& base, QList<Run>& out) const
    {
        // Each run starts from the paragraph's properties, then applies its character style, then
        // its direct rPr, so direct formatting wins. Runs without text are skipped. Hyperlinks,
        // insertions, smart tags, content controls and simple fields are descended into with the
        // same base. Other children, such as w:del, contribute nothing.
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QString tag = c.tagName();
            if (tag == QLatin1String("w:r")) {
                WordProps p = base;
                const QDomElement rPr = c.firstChildElement(QStringLiteral("w:rPr"));
                style(p,
                      rPr.firstChildElement(QStringLiteral("w:rStyle")).attribute(QStringLiteral("w:val")));
                overlayRun(p, rPr);
                const QString text = runText(c);
                if (text.isEmpty())
                    continue;
                CharProps cp;
                cp.font = p.font;
                cp.fontAsian = p.fontAsian;
                cp.sizePt = p.size;
                // The same size serves Latin and Asian text, and an unset bold, italic or
                // underline (-1) reads as false.
                cp.sizeAsianPt = p.size;
                cp.bold = p.bold > 0;
                cp.italic = p.italic > 0;
                cp.underline = p.underline > 0;
                out.append({text, cp});
            } else if (tag == QLatin1String("w:hyperlink") || tag == QLatin1String("w:ins")
                       || tag == QLatin1String("w:smartTag") || tag == QLatin1String("w:sdtContent")
                       || tag == QLatin1String("w:fldSimple")) {
                collectRuns(c, base, out);
            } else if (tag == QLatin1String("w:sdt")) {
                collectRuns(c.firstChildElement(QStringLiteral("w:sdtContent")), base, out);
            }
        }
    }

    Paragraph paragraph(const QDomElement& pe) const
    {
        // Starts from document defaults, then applies the named paragraph style (or the default
        // paragraph style when none is named), then direct pPr. Runs inherit this result as their
        // base.
        WordProps p = m_defaults;
        const QDomElement pPr = pe.firstChildElement(QStringLiteral("w:pPr"));
        const QString styleId = pPr.firstChildElement(QStringLiteral("w:pStyle"))
                                    .attribute(QStringLiteral("w:val"));
        style(p, styleId.isEmpty() ? m_defaultParaStyle : styleId);
        overlayPara(p, pPr);
        Paragraph para;
        collectRuns(pe, p, para.runs);
        for (const Run& r : para.runs)
            para.text += r.text;
        // Any other jc, such as left, start or none, leaves Paragraph's own default alignment.
        if (p.jc == QLatin1String("center"))
            para.align = Align::Center;
        else if (p.jc == QLatin1String("right") || p.jc == QLatin1String("end"))
            para.align = Align::Right;
        else if (p.jc == QLatin1String("both"))
            para.align = Align::Justify;
        else if (p.jc == QLatin1String("distribute"))
            para.align = Align::Distributed;
        para.firstLineIndentPt = p.firstLine;
        para.firstLineIndentChars = p.firstLineChars;
        if (!p.line.isEmpty()) {
            // With the auto rule, w:line is in 240ths of a line, so 360 gives a factor of 1.5. Any
            // other rule reads twentieths of a point, so 360 gives 18 pt with the factor set to 0.
            if (p.lineRule == QLatin1String("auto")) {
                para.lineSpacingFactor = p.line.toDouble() / 240;
            } else {
                para.lineSpacingFactor = 0;
                para.lineSpacingPt = p.line.toDouble() / 20;
            }
        }
        return para;
    }

    static QString cellText(const QDomElement& tc)
    {
        return paragraphLines(tc, QStringLiteral("w:p"), QStringLiteral("w:t"));
    }

    void block(const QDomElement& body, Document& d) const
    {
        // Paragraphs, tables and block content controls are read in body order, and other elements
        // such as section properties are skipped. Cells keep text only. Because elementsByTagName
        // searches all descendants, a nested table's text joins its outer cell's lines.
        for (QDomElement e = body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            if (tag == QLatin1String("w:p")) {
                d.paragraphs << paragraph(e);
            } else if (tag == QLatin1String("w:tbl")) {
                Table t;
                for (QDomElement tr = e.firstChildElement(QStringLiteral("w:tr")); !tr.isNull();
                     tr = tr.nextSiblingElement(QStringLiteral("w:tr"))) {
                    QStringList cells;
                    for (QDomElement tc = tr.firstChildElement(QStringLiteral("w:tc")); !tc.isNull();
                         tc = tc.nextSiblingElement(QStringLiteral("w:tc")))
                        cells << cellText(tc);
                    t.rows << cells;
                }
                d.tables << t;
            } else if (tag == QLatin1String("w:sdt")) {
                block(e.firstChildElement(QStringLiteral("w:sdtContent")), d);
            }
        }
    }

    const ZipPackage& m_zip;
    WordProps m_defaults;
    QHash<QString, QDomElement> m_styles;
    QString m_defaultParaStyle;
};

// ---------------------------------------------------------------- spreadsheets

QString builtinNumberFormat(int id)
{
    // Only these built-in ids are mapped. Any other id, including 0, gives an empty format code.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 14:
        return QStringLiteral("yyyy/m/d");
    case 20:
        return QStringLiteral("h:mm");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
}

bool readWorkbook(const ZipPackage& zip, const QString& mainPart, Document& d)
{
    QDomDocument wb;
    if (!loadPart(zip, mainPart, wb))
        return false;
    d.kind = Kind::Spreadsheet;
    // Maps each sheet's r:id to its worksheet part path.
    const QHash<QString, QString> rels = relationships(zip, mainPart);
    const QString dir = mainPart.section(QLatin1Char('/'), 0, -2);

    QStringList shared;
    QDomDocument sst;
    // Shared strings are kept in file order, so a cell's index finds its text. Every descendant
    // <t> of a rich string is concatenated.
    if (loadPart(zip, dir + QStringLiteral("/sharedStrings.xml"), sst))
        for (QDomElement si = sst.documentElement().firstChildElement(QStringLiteral("si")); !si.isNull();
             si = si.nextSiblingElement(QStringLiteral("si"))) {
            QString t;
            const QDomNodeList ts = si.elementsByTagName(QStringLiteral("t"));
            for (int i = 0; i < ts.count(); ++i)
                t += ts.at(i).toElement().text();
            shared << t;
        }

    QStringList xfFormats; // cell format index -> format code
    QDomDocument styles;
    if (loadPart(zip, dir + QStringLiteral("/styles.xml"), styles)) {
        QHash<int, QString> custom;
        const QDomElement root = styles.documentElement();
        for (QDomElement f = root.firstChildElement(QStringLiteral("numFmts")).firstChildElement();
             !f.isNull(); f = f.nextSiblingElement())
            custom.insert(f.attribute(QStringLiteral("numFmtId")).toInt(),
                          f.attribute(QStringLiteral("formatCode")));
        // Positions in xfFormats match positions in cellXfs, which a cell's s attribute indexes. A
        // custom numFmt overrides a built-in with the same id.
        for (QDomElement xf = root.firstChildElement(QStringLiteral("cellXfs")).firstChildElement();
             !xf.isNull(); xf = xf.nextSiblingElement()) {
            const int id = xf.attribute(QStringLiteral("numFmtId")).toInt();
            xfFormats << custom.value(id, builtinNumberFormat(id));
        }
    }

    // The budget is shared by all sheets: once 200000 cells are read, later sheets are added with
    // no cells.
    int budget = kMaxCells;
    for (QDomElement s = wb.documentElement().firstChildElement(QStringLiteral("sheets")).firstChildElement();
         !s.isNull(); s = s.nextSiblingElement()) {
        Sheet sheet;
        sheet.name = s.attribute(QStringLiteral("name"));
        QDomDocument ws;
        // A sheet whose part fails to load is still added, empty, so sheet order is kept.
        if (loadPart(zip, rels.value(s.attribute(QStringLiteral("r:id"))), ws)) {
            const QDomNodeList cells = ws.documentElement().elementsByTagName(QStringLiteral("c"));
            for (int i = 0; i < cells.count() && budget > 0; ++i, --budget) {
                const QDomElement c = cells.at(i).toElement();
                Cell cell;
                const QString type = c.attribute(QStringLiteral("t"));
                const QString v = c.firstChildElement(QStringLiteral("v")).text();
                // Type s indexes shared strings, and an index out of range gives "". Type b maps
                // "1" to TRUE and anything else to FALSE. Types str and e keep the text. Without a
                // type the cell is numeric, rewritten to 15 significant digits, so
                // "0.1000000000000000055" becomes "0.1".
                if (type == QLatin1String("s"))
                    cell.value = shared.value(v.toInt());
                else if (type == QLatin1String("inlineStr")) {
                    const QDomNodeList ts = c.elementsByTagName(QStringLiteral("t"));
                    for (int j = 0; j < ts.count(); ++j)
                        cell.value += ts.at(j).toElement().text();
                } else if (type == QLatin1String("b"))
                    cell.value = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                else if (type == QLatin1String("str") || type == QLatin1String("e"))
                    cell.value = v;
                else if (!v.isEmpty()) {
                    cell.numeric = true;
                    cell.value = QString::number(v.toDouble(), 'g', 15);
                }
                const QString f = c.firstChildElement(QStringLiteral("f")).text();
                // The formula gets a leading '='. An empty <f>, such as a shared-formula
                // reference, gives no formula.
                if (!f.isEmpty())
                    cell.formula = QLatin1Char('=') + f;
                // A missing s means 0, so an unstyled cell gets cellXfs[0]'s format. An s past the
                // list keeps Cell's default format.
                const int xf = c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt();
                if (xf >= 0 && xf < xfFormats.size())
                    cell.numberFormat = xfFormats.at(xf);
                const QString ref = c.attribute(QStringLiteral("r"));
                int col = 0, row = 0;
                // Cells with neither value nor formula, or with an unparsable r, are dropped but
                // still use up budget.
                if (ParseCellRef(ref, col, row) && (!cell.value.isEmpty() || !cell.formula.isEmpty()))
                    sheet.cells.insert(CellRef(col, row), cell);
            }
        }
        d.sheets << sheet;
    }
    return true;
}

// ---------------------------------------------------------------- presentations

QString shapeText(const QDomElement& sp)
{
    // Lines are trimmed as a whole, so empty shapes give "" and are skipped by the caller.
    return paragraphLines(sp, QStringLiteral("a:p"), QStringLiteral("a:t")).trimmed();
}

bool readPresentation(const ZipPackage& zip, const QString& mainPart, Document& d)
{
    QDomDocument pres;
    if (!loadPart(zip, mainPart, pres))
        return false;
    d.kind = Kind::Presentation;
    const QHash<QString, QString> rels = relationships(zip, mainPart);
    // Slides follow p:sldIdLst order. A slide part that can't be loaded still adds an empty Slide,
    // keeping later slides at their positions.
    for (QDomElement id =
             pres.documentElement().firstChildElement(QStringLiteral("p:sldIdLst")).firstChildElement();
         !id.isNull(); id = id.nextSiblingElement()) {
        const QString part = rels.value(id.attribute(QStringLiteral("r:id")));
        QDomDocument sd;
        Slide slide;
        if (!loadPart(zip, part, sd)) {
            d.slides << slide;
            continue;
        }
        const QHash<QString, QString> slideRels = relationships(zip, part);
        // Every relationship target containing "slideLayout" is loaded, and that layout's type
        // attribute (empty if absent) becomes layoutType.
        for (const QString& target : slideRels)
            if (target.contains(QLatin1String("slideLayout"))) {
                QDomDocument layout;
                if (loadPart(zip, target, layout))
                    slide.layoutType = layout.documentElement().attribute(QStringLiteral("type"));
            }
        // elementsByTagName also reaches shapes inside groups.
        const QDomNodeList shapes = sd.documentElement().elementsByTagName(QStringLiteral("p:sp"));
        for (int i = 0; i < shapes.count(); ++i) {
            const QDomElement sp = shapes.at(i).toElement();
            const QDomNodeList phs = sp.elementsByTagName(QStringLiteral("p:ph"));
            const QString text = shapeText(sp);
            if (!phs.isEmpty()) {
                // A placeholder without type is a body placeholder, and ctrTitle counts as a
                // title. Only the first title's text becomes slide.title. Other types, such as dt
                // or sldNum, add to no count.
                const QString type = phs.at(0).toElement().attribute(QStringLiteral("type"),
                                                                     QStringLiteral("body"));
                if (type == QLatin1String("title") || type == QLatin1String("ctrTitle")) {
                    ++slide.titles;
                    if (slide.title.isEmpty())
                        slide.title = text;
                } else if (type == QLatin1String("subTitle")) {
                    ++slide.subtitles;
                } else if (type == QLatin1String("body") || type == QLatin1String("obj")
                           || type == QLatin1String("tbl") || type == QLatin1String("chart")) {
                    ++slide.contents;
                }
            }
            // Every shape with text adds it, whether or not it is a placeholder.
            if (!text.isEmpty())
                slide.texts << text;
        }
        // Moves the title to the front. removeOne drops only the first equal text, so a second
        // shape with identical text stays.
        if (!slide.title.isEmpty()) {
            slide.texts.removeOne(slide.title);
            slide.texts.prepend(slide.title);
        }
        const QDomNodeList transitions = sd.documentElement().elementsByTagName(
            QStringLiteral("p:transition"));
        // The first child of a p:transition other than sound or extension lists decides, e.g.
        // <p:transition><p:fade/></p:transition> gives "fade". Later p:transition elements are
        // read only while none has given a transition.
        for (int i = 0; i < transitions.count() && slide.transition.isEmpty(); ++i)
            for (QDomElement c = transitions.at(i).firstChildElement(); !c.isNull();
                 c = c.nextSiblingElement())
                if (!c.tagName().endsWith(QLatin1String("sndAc"))
                    && !c.tagName().endsWith(QLatin1String("extLst"))) {
                    slide.transition = TransitionFromOoxml(c.tagName());
                    break;
                }
        d.slides << slide;
    }
    return true;
}

} // namespace

ReadResult ReadOoxml(const ZipPackage& zip)
{
    ReadResult r;
    // The main part, from the package relationships.
    QString main;
    QDomDocument rels;
    // The officeDocument relationship names the main part, and with several the last wins.
    // Dropping a leading slash makes the target a package path.
    if (loadPart(zip, QStringLiteral("_rels/.rels"), rels))
        for (QDomElement e = rels.documentElement().firstChildElement(); !e.isNull();
             e = e.nextSiblingElement())
            if (e.attribute(QStringLiteral("Type")).endsWith(QLatin1String("/officeDocument"))) {
                main = e.attribute(QStringLiteral("Target"));
                if (main.startsWith(QLatin1Char('/')))
                    main = main.mid(1);
            }
    bool read = false;
    // The reader is chosen by the main part's file name alone. Any other name, or no
    // officeDocument relationship, counts as unreadable.
    if (main.endsWith(QLatin1String("document.xml")))
        read = WordReader(zip).read(main, r.document);
    else if (main.endsWith(QLatin1String("workbook.xml")))
        read = readWorkbook(zip, main, r.document);
    else if (main.endsWith(QLatin1String("presentation.xml")))
        read = readPresentation(zip, main, r.document);
    // Each reader returns false only when its main part fails to load, before writing anything to
    // the document.
    if (!read) {
        r.error = QStringLiteral("文档内容无法读取");
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace doc
