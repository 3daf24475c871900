/*
 * Grades one office-exercise step against a document that has already been read. The rules table
 * maps each knowledge code to the document kind it needs and to a grading function, and
 * GradeOfficeStep looks the code up and runs that function. Each grader reads the step's
 * parameters by position through para and writes what the step checks into what. On a failure it
 * writes the first difference it met into found, in Chinese. Paragraph checks go through runs and
 * paragraphs, cell checks through sheet cells keyed by reference, and slide checks through slides
 * in order.
 */
#include "OfficeRules.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>

#include "OfficeTerms.h"

using namespace doc;

namespace {

// Parameters are numbered from 1 and trimmed, and one past the end of the list comes back empty,
// which every rule reads as "the step does not say". For example, with three parameters, para(p,
// 4) is "".
QString para(const QStringList& p, int n) { return n - 1 < p.size() ? p.at(n - 1).trimmed() : QString(); }

// A single character in either range is enough, so a mixed run such as "Word文档" counts as CJK and
// is measured with its Asian font and size.
bool hasCjk(const QString& s)
{
    for (QChar c : s)
        if ((c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF)
            || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
            return true;
    return false;
}

// Falls back to the general font when the run has CJK text but no Asian font set.
QString runFont(const Run& r)
{
    return hasCjk(r.text) && !r.props.fontAsian.isEmpty() ? r.props.fontAsian : r.props.font;
}

// A zero Asian size counts as unset, so the general size is used.
double runSize(const Run& r)
{
    return hasCjk(r.text) && r.props.sizeAsianPt > 0 ? r.props.sizeAsianPt : r.props.sizePt;
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// "是"/"加粗"/"1" and "否"/"0": -1 when the step does not say.
int yesNo(const QString& v)
{
    if (v.isEmpty())
        return -1;
    static const QStringList no = {
        QStringLiteral("否"), QStringLiteral("0"),      QStringLiteral("false"),  QStringLiteral("no"),
        QStringLiteral("无"), QStringLiteral("不加粗"), QStringLiteral("不倾斜"), QStringLiteral("无下划线")};
    return no.contains(v, Qt::CaseInsensitive) ? 0 : 1;
}

QString yesNoDisplay(bool b) { return b ? QStringLiteral("是") : QStringLiteral("否"); }

// A first-line indent as a step writes it: "2字符" (characters), "24磅", "0.85厘米".
struct Indent {
    bool valid = false;
    double chars = 0;
    double pt = 0;
    bool inChars = false;
};

// A bare number is read as characters. Centimetres and millimetres become points at 72 per inch,
// so "0.85厘米" gives 0.85 × 72 / 2.54 ≈ 24.1 pt. Text that does not match leaves valid false, and
// the indent is then not checked.
Indent indentFromName(const QString& v)
{
    Indent in;
    static const QRegularExpression re(
        QStringLiteral("^(-?[0-9]*\\.?[0-9]+)\\s*(字符|字|个字符|磅|pt|厘米|cm|毫米|mm)?$"));
    const QRegularExpressionMatch m = re.match(v.trimmed());
    if (!m.hasMatch())
        return in;
    in.valid = true;
    const double n = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    // This also covers "字" and "个字符", since both contain 字.
    if (unit.isEmpty() || unit.contains(QStringLiteral("字"))) {
        in.inChars = true;
        in.chars = n;
    } else if (unit == QStringLiteral("厘米") || unit == QLatin1String("cm")) {
        in.pt = n * 72 / 2.54;
    } else if (unit == QStringLiteral("毫米") || unit == QLatin1String("mm")) {
        in.pt = n * 72 / 25.4;
    } else {
        in.pt = n;
    }
    return in;
}

// Line spacing as a step writes it: "1.5倍", "单倍", "双倍", "固定值20磅", "20磅".
struct Spacing {
    bool valid = false;
    double factor = 0;
    double pt = 0;
};

// "单倍" and "双倍" are rewritten as 1 and 2 before the match, so they become factors. A 固定值 or 最小值
// prefix, or a 磅/pt unit, makes the value a point size. A bare number or 倍 makes it a factor, so
// "1.5" and "1.5倍" both give factor 1.5.
Spacing spacingFromName(QString v)
{
    Spacing s;
    v = v.trimmed();
    if (v == QStringLiteral("单倍") || v == QStringLiteral("单倍行距"))
        v = QStringLiteral("1");
    else if (v == QStringLiteral("双倍") || v == QStringLiteral("双倍行距"))
        v = QStringLiteral("2");
    static const QRegularExpression re(
        QStringLiteral("^(固定值|最小值)?\\s*([0-9]*\\.?[0-9]+)\\s*(倍|倍行距|磅|pt)?$"));
    const QRegularExpressionMatch m = re.match(v);
    if (!m.hasMatch())
        return s;
    s.valid = true;
    const double n = m.captured(2).toDouble();
    if (!m.captured(1).isEmpty() || m.captured(3) == QStringLiteral("磅")
        || m.captured(3) == QLatin1String("pt"))
        s.pt = n;
    else
        s.factor = n;
    return s;
}

// A paragraph with no factor is shown as a fixed point size, even when both values are zero.
QString spacingDisplay(const Paragraph& p)
{
    if (p.lineSpacingFactor > 0)
        return QString::number(p.lineSpacingFactor, 'g', 3) + QStringLiteral("倍");
    return QStringLiteral("固定值") + QString::number(p.lineSpacingPt, 'g', 4) + QStringLiteral("磅");
}

// ------------------------------------------------------------------- Word

OfficeVerdict paragraphFormat(const QStringList& p, const Document& d, bool body)
{
    OfficeVerdict v;
    const QString locator = para(p, 1);
    QList<const Paragraph*> targets;
    QString name;
    int firstNonEmpty = -1;
    for (int i = 0; i < d.paragraphs.size(); ++i) {
        const Paragraph& par = d.paragraphs.at(i);
        if (par.text.trimmed().isEmpty())
            continue;
        if (firstNonEmpty < 0)
            firstNonEmpty = i;
        // For the title, targets.isEmpty() is true only at the first non-empty paragraph, so
        // exactly one paragraph is taken.
        if (!locator.isEmpty() ? par.text.contains(locator) : (body ? i != firstNonEmpty : targets.isEmpty()))
            targets << &par;
    }
    if (!locator.isEmpty())
        name = QStringLiteral("含“") + locator + QStringLiteral("”的段落");
    else
        name = body ? QStringLiteral("正文") : QStringLiteral("标题");

    QStringList wants, problems;
    const QString font = para(p, 2);
    const double size = FontSizeFromName(para(p, 3));
    Align align = Align::Left;
    const bool checkAlign = AlignFromName(para(p, 4), align);
    const Indent indent = indentFromName(para(p, 5));
    const Spacing spacing = spacingFromName(para(p, 6));
    const int bold = yesNo(para(p, 7)), italic = yesNo(para(p, 8)), underline = yesNo(para(p, 9));
    if (!font.isEmpty())
        wants << font;
    if (size > 0)
        wants << para(p, 3);
    if (checkAlign)
        wants << para(p, 4);
    if (indent.valid)
        wants << QStringLiteral("首行缩进") + para(p, 5);
    if (spacing.valid)
        wants << QStringLiteral("行距") + para(p, 6);
    if (bold >= 0)
        wants << (bold ? QStringLiteral("加粗") : QStringLiteral("不加粗"));
    if (italic >= 0)
        wants << (italic ? QStringLiteral("倾斜") : QStringLiteral("不倾斜"));
    if (underline >= 0)
        wants << (underline ? QStringLiteral("下划线") : QStringLiteral("无下划线"));
    // The description lists only the properties the step actually checks, joined by "、".
    v.what = name + QLatin1Char(' ') + wants.join(QStringLiteral("、"));

    // With no target paragraph, passed stays false.
    if (targets.isEmpty()) {
        v.found = locator.isEmpty() ? QStringLiteral("文档中没有") + name
                                    : QStringLiteral("文档中没有含“") + locator + QStringLiteral("”的段落");
        return v;
    }
    // Each property is reported once, by the first piece of text that differs.
    const auto report = [&](const QString& what, const QString& found, const QString& wanted) {
        const QString line = name + what + QStringLiteral("为 ") + found + QStringLiteral("，应为 ") + wanted;
        for (const QString& pr : problems)
            if (pr.startsWith(name + what))
                return;
        problems << line;
    };
    for (const Paragraph* par : targets) {
        double paraSize = 0;
        // Blank runs are skipped so that spaces in another font do not count against the
        // paragraph.
        for (const Run& r : par->runs) {
            if (r.text.trimmed().isEmpty())
                continue;
            // The size of the first non-blank run turns character indents into points below.
            if (paraSize == 0)
                paraSize = runSize(r);
            if (!font.isEmpty() && !SameFont(runFont(r), font))
                report(QStringLiteral("字体"), runFont(r).isEmpty() ? QStringLiteral("(未设置)") : runFont(r),
                       font);
            // The tolerance of 0.05 pt absorbs half-point rounding in stored sizes.
            if (size > 0 && !near(runSize(r), size, 0.05))
                report(QStringLiteral("字号"), FontSizeDisplay(runSize(r)), FontSizeDisplay(size));
            if (bold >= 0 && r.props.bold != (bold == 1))
                report(QStringLiteral("加粗"), yesNoDisplay(r.props.bold), yesNoDisplay(bold == 1));
            if (italic >= 0 && r.props.italic != (italic == 1))
                report(QStringLiteral("倾斜"), yesNoDisplay(r.props.italic), yesNoDisplay(italic == 1));
            if (underline >= 0 && r.props.underline != (underline == 1))
                report(QStringLiteral("下划线"), yesNoDisplay(r.props.underline),
                       yesNoDisplay(underline == 1));
        }
        if (checkAlign && par->align != align)
            report(QStringLiteral("对齐方式"), AlignDisplay(par->align), AlignDisplay(align));
        if (indent.valid) {
            bool ok;
            QString found;
            // When both the document and the step use characters, they are compared directly
            // within 0.1 character.
            if (par->firstLineIndentChars != 0 && indent.inChars) {
                ok = near(par->firstLineIndentChars, indent.chars, 0.1);
                found = QString::number(par->firstLineIndentChars, 'g', 3) + QStringLiteral("字符");
            } else {
                // Otherwise both sides are turned into points with the paragraph's font size, or
                // 12 pt when no run had text. For example, "2字符" at 10.5 pt wants 21 pt, and a
                // 20.5 pt indent passes, since the tolerance is max(1 pt, 10% of 21) = 2.1 pt.
                const double fontPt = paraSize > 0 ? paraSize : 12;
                const double want = indent.inChars ? indent.chars * fontPt : indent.pt;
                const double have = par->firstLineIndentChars != 0 ? par->firstLineIndentChars * fontPt
                                                                   : par->firstLineIndentPt;
                ok = near(have, want, std::max(1.0, std::fabs(want) * 0.1));
                found = QString::number(have, 'f', 1) + QStringLiteral("磅");
                if (indent.inChars)
                    found += QStringLiteral("(约") + QString::number(have / fontPt, 'f', 1)
                        + QStringLiteral("字符)");
            }
            if (!ok)
                report(QStringLiteral("首行缩进"), found, para(p, 5));
        }
        if (spacing.valid) {
            // A factor step needs the paragraph's factor within 0.01. A point step needs the
            // paragraph to have no factor and a point value within 0.1.
            const bool ok = spacing.factor > 0
                ? near(par->lineSpacingFactor, spacing.factor, 0.01)
                : (par->lineSpacingFactor == 0 && near(par->lineSpacingPt, spacing.pt, 0.1));
            if (!ok)
                report(QStringLiteral("行距"), spacingDisplay(*par), para(p, 6));
        }
    }
    v.passed = problems.isEmpty();
    v.found = problems.join(QStringLiteral("；"));
    return v;
}

// A non-empty second parameter, whatever its value, limits the search to the last non-empty
// paragraph. Otherwise every paragraph and every table cell is searched.
OfficeVerdict containsText(const QStringList& p, const Document& d)
{
    OfficeVerdict v;
    const QString text = para(p, 1);
    const bool last = !para(p, 2).isEmpty();
    v.what = (last ? QStringLiteral("文末段落含 “") : QStringLiteral("文档含 “")) + text
        + QStringLiteral("”");
    QString lastText, all;
    for (const Paragraph& par : d.paragraphs) {
        // The newline between paragraphs and cells means a phrase split across two of them is not
        // found.
        all += par.text + QLatin1Char('\n');
        if (!par.text.trimmed().isEmpty())
            lastText = par.text;
    }
    for (const Table& t : d.tables)
        for (const QStringList& row : t.rows)
            all += row.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // An empty search text never passes.
    v.passed = !text.isEmpty() && (last ? lastText.contains(text) : all.contains(text));
    if (!v.passed)
        v.found = last ? QStringLiteral("文末段落为 “") + lastText.trimmed().left(40) + QStringLiteral("”")
                       : QStringLiteral("文档中没有 “") + text + QStringLiteral("”");
    return v;
}

// A row or column count of zero or less, or one that is not a number, is not checked. The document
// passes on the first table that meets every given condition.
OfficeVerdict tableRule(const QStringList& p, const Document& d)
{
    OfficeVerdict v;
    const int rows = para(p, 1).toInt(), cols = para(p, 2).toInt();
    const QString text = para(p, 3);
    v.what = QStringLiteral("表格") + (rows > 0 ? QStringLiteral(" %1行").arg(rows) : QString())
        + (cols > 0 ? QStringLiteral(" %1列").arg(cols) : QString())
        + (text.isEmpty() ? QString() : QStringLiteral(" 含 “") + text + QStringLiteral("”"));
    QStringList seen;
    for (const Table& t : d.tables) {
        // The column count is the widest row, so a table whose rows have 3 and 4 cells counts as 4
        // columns.
        int maxCols = 0;
        for (const QStringList& r : t.rows)
            maxCols = std::max(maxCols, int(r.size()));
        bool hasText = text.isEmpty();
        for (const QStringList& r : t.rows)
            hasText = hasText || r.join(QLatin1Char('\n')).contains(text);
        if ((rows <= 0 || t.rows.size() == rows) && (cols <= 0 || maxCols == cols) && hasText) {
            v.passed = true;
            return v;
        }
        // Each table that does not match is listed with its size, so the found text shows every
        // table in the document.
        seen << QStringLiteral("%1行%2列").arg(t.rows.size()).arg(maxCols);
    }
    v.found = seen.isEmpty() ? QStringLiteral("文档中没有表格")
                             : QStringLiteral("文档中的表格为 ") + seen.join(QStringLiteral("、"));
    return v;
}

// ------------------------------------------------------------------- Excel

const Sheet* sheetOf(const Document& d, const QString& name)
{
    if (name.isEmpty())
        return d.sheets.isEmpty() ? nullptr : &d.sheets.first();
    for (const Sheet& s : d.sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

QString sheetLabel(const QString& name)
{
    return name.isEmpty() ? QString() : QStringLiteral("工作表“") + name + QStringLiteral("”的");
}

// Makes formulas compare as written, ignoring spaces, absolute markers, a leading "=" and
// full-width commas. For example, "=sum($A$1, B2)" becomes "SUM(A1,B2)". Upper-casing also applies
// to text in quotes.
QString normalizedFormula(QString f)
{
    f = f.trimmed();
    if (f.startsWith(QLatin1Char('=')))
        f = f.mid(1);
    f.remove(QLatin1Char(' '));
    f.remove(QLatin1Char('$'));
    f.replace(QStringLiteral("，"), QStringLiteral(","));
    return f.toUpper();
}

// The first section of a format code without quotes, escapes, colours and locale tags.
QString normalizedFormat(QString f)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == QLatin1Char(';'))
            break;
        if (!quoted && c == QLatin1Char('\\'))
            continue;
        // The character after "_" or "*" is skipped along with the marker itself.
        if (!quoted && (c == QLatin1Char('_') || c == QLatin1Char('*'))) {
            ++i; // padding: the next character only takes room
            continue;
        }
        if (!quoted && c == QLatin1Char('[')) {
            const qsizetype end = f.indexOf(QLatin1Char(']'), i);
            // An unclosed "[" ends the format there.
            if (end < 0)
                break;
            const QString tag = f.mid(i + 1, end - i - 1);
            // A tag starting with "$" keeps only its text before the first "-", so the currency
            // sign survives. Colour and condition tags are dropped entirely.
            if (tag.startsWith(QLatin1Char('$')))
                out += tag.mid(1).section(QLatin1Char('-'), 0, 0);
            i = end;
            continue;
        }
        out += c;
    }
    out = out.trimmed().toLower();
    if (out == QLatin1String("general") || out == QStringLiteral("常规") || out == QLatin1String("standard"))
        return {};
    return out;
}

QString formatDisplay(const QString& f) { return f.isEmpty() ? QStringLiteral("常规") : f; }

// rule is 3, 4 or 5, and picks the value, formula or number-format check. Parameters are the cell
// reference, the sheet name and the wanted value. The first cell that fails, in row-major order,
// decides found.
OfficeVerdict cellRule(int rule, const QStringList& p, const Document& d)
{
    OfficeVerdict v;
    const QString ref = para(p, 1).toUpper(), sheetName = para(p, 2), want = para(p, 3);
    const Sheet* sheet = sheetOf(d, sheetName);
    const QString label = sheetLabel(sheetName) + QStringLiteral("单元格") + ref;
    static const char* const kWhat[] = {"值为", "公式为", "数字格式为"};
    const int kind = rule - 3; // 7003 value, 7004 formula, 7005 number format
    v.what = label + QString::fromUtf8(kWhat[kind]) + QStringLiteral(" “") + want + QStringLiteral("”");
    if (!sheet) {
        v.found = sheetName.isEmpty() ? QStringLiteral("工作簿中没有工作表")
                                      : QStringLiteral("没有工作表“") + sheetName + QStringLiteral("”");
        return v;
    }
    // A range ("B2:C4") for number formats: every cell of it.
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    const QString first = ref.section(QLatin1Char(':'), 0, 0), lastRef = ref.section(QLatin1Char(':'), -1);
    // A range is accepted only for number formats. For values and formulas, "A1:A3" is reported as
    // an invalid cell.
    if (!ParseCellRef(first, c1, r1) || !ParseCellRef(lastRef, c2, r2) || (kind != 2 && first != lastRef)) {
        v.found = QStringLiteral("步骤的单元格“") + ref + QStringLiteral("”无效");
        return v;
    }
    // Corners are put in order, so "C4:B2" checks the same cells as "B2:C4".
    if (c2 < c1)
        std::swap(c1, c2);
    if (r2 < r1)
        std::swap(r1, r2);
    // For example, "A1:Z1000" is 26 × 1000 = 26000 cells and is refused.
    if ((c2 - c1 + 1) * (r2 - r1 + 1) > 10000) {
        v.found = QStringLiteral("步骤的区域“") + ref + QStringLiteral("”太大");
        return v;
    }
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            const QString at = CellRef(c, r);
            // A cell missing from the map is a default Cell, so it reads as empty and has no
            // formula.
            const Cell cell = sheet->cells.value(at);
            QString found;
            bool ok = false;
            if (kind == 0) {
                bool wantNumber = false, haveNumber = false;
                // The numbers are compared only when the wanted text parses as a number, the cell
                // is numeric and its value parses. The relative tolerance then lets "0.1" match a
                // stored 0.1000000000000001. In every other case the trimmed cell text must equal
                // the wanted text.
                const double w = want.toDouble(&wantNumber), h = cell.value.toDouble(&haveNumber);
                ok = (wantNumber && cell.numeric && haveNumber)
                    ? near(h, w, 1e-9 * std::max(1.0, std::fabs(w)))
                    : cell.value.trimmed() == want;
                found = cell.value.isEmpty() ? QStringLiteral("空")
                                             : QStringLiteral("“") + cell.value + QStringLiteral("”");
            } else if (kind == 1) {
                ok = !cell.formula.isEmpty() && normalizedFormula(cell.formula) == normalizedFormula(want);
                found = cell.formula.isEmpty() ? QStringLiteral("没有公式")
                                               : QStringLiteral("“") + cell.formula + QStringLiteral("”");
            } else {
                ok = normalizedFormat(cell.numberFormat) == normalizedFormat(want);
                found = QStringLiteral("“") + formatDisplay(cell.numberFormat) + QStringLiteral("”");
            }
            if (!ok) {
                // "为" is stripped from the phrase and added again with a space, so the message
                // reads, for example, "单元格B2值为 “3”，应为 “4”".
                v.found = sheetLabel(sheetName) + QStringLiteral("单元格") + at
                    + QString::fromUtf8(kWhat[kind]).replace(QStringLiteral("为"), QString())
                    + QStringLiteral("为 ") + found + QStringLiteral("，应为 “") + want + QStringLiteral("”");
                return v;
            }
        }
    v.passed = true;
    return v;
}

// The position counts from 1. A position of zero, or one that is not a number, only asks that some
// sheet has the name. A position past the last sheet yields an empty name and fails.
OfficeVerdict sheetNameRule(const QStringList& p, const Document& d)
{
    OfficeVerdict v;
    const QString name = para(p, 1);
    const int position = para(p, 2).toInt();
    v.what = position > 0 ? QStringLiteral("第%1个工作表名为 “").arg(position) + name + QStringLiteral("”")
                          : QStringLiteral("有工作表 “") + name + QStringLiteral("”");
    QStringList names;
    for (const Sheet& s : d.sheets)
        names << s.name;
    v.passed = !name.isEmpty() && (position > 0 ? names.value(position - 1) == name : names.contains(name));
    if (!v.passed)
        v.found = QStringLiteral("工作表为 ")
            + (names.isEmpty() ? QStringLiteral("(无)") : names.join(QStringLiteral("、")));
    return v;
}

// ------------------------------------------------------------------- PowerPoint

OfficeVerdict slideRule(int rule, const QStringList& p, const Document& d)
{
    OfficeVerdict v;
    const QString which = para(p, 1), want = para(p, 2);
    const int number = which.toInt();
    QList<int> slides;
    if (which.isEmpty())
        for (int i = 1; i <= d.slides.size(); ++i)
            slides << i;
    else
        slides << number;
    const QString label = which.isEmpty() ? QStringLiteral("每张幻灯片")
                                          : QStringLiteral("第%1张幻灯片").arg(number);
    static const char* const kWhat[] = {"标题为", "版式为", "切换效果为", "含文字"};
    const int kind = rule - 3; // 8003 title, 8004 layout, 8005 transition, 8006 text
    v.what = label + QString::fromUtf8(kWhat[kind]) + QStringLiteral(" “") + want + QStringLiteral("”");
    // This is reached only when every slide was asked for and there are none.
    if (slides.isEmpty()) {
        v.found = QStringLiteral("演示文稿中没有幻灯片");
        return v;
    }
    // An unknown layout or transition name in the step fails the step before any slide is looked
    // at.
    if (kind == 1 && LayoutFromName(want).isEmpty()) {
        v.found = QStringLiteral("步骤的版式“") + want + QStringLiteral("”未知");
        return v;
    }
    if (kind == 2 && TransitionFromName(want).isEmpty()) {
        v.found = QStringLiteral("步骤的切换效果“") + want + QStringLiteral("”未知");
        return v;
    }
    for (int n : slides) {
        if (n < 1 || n > d.slides.size()) {
            v.found = QStringLiteral("演示文稿只有%1张幻灯片").arg(d.slides.size());
            return v;
        }
        const Slide& s = d.slides.at(n - 1);
        const QString at = QStringLiteral("第%1张幻灯片").arg(n);
        QString found;
        bool ok = false;
        if (kind == 0) {
            // Titles compare after whitespace is collapsed, so line breaks and double spaces
            // inside a title do not matter.
            ok = s.title.simplified() == want.simplified();
            found = s.title.isEmpty() ? QStringLiteral("标题为空")
                                      : QStringLiteral("标题为 “") + s.title + QStringLiteral("”");
        } else if (kind == 1) {
            ok = LayoutOf(s) == LayoutFromName(want);
            found = QStringLiteral("版式为 ") + LayoutOf(s);
        } else if (kind == 2) {
            ok = s.transition == TransitionFromName(want);
            found = QStringLiteral("切换效果为 ") + TransitionDisplay(s.transition);
        } else {
            // The slide's texts are joined by newlines, so the wanted text must lie within one of
            // them.
            ok = !want.isEmpty() && s.texts.join(QLatin1Char('\n')).contains(want);
            found = QStringLiteral("没有 “") + want + QStringLiteral("”");
        }
        if (!ok) {
            // The text check's message already says what is missing, so it gets no "应为" part.
            v.found = at + found + (kind == 3 ? QString() : QStringLiteral("，应为 ") + want);
            return v;
        }
    }
    v.passed = true;
    return v;
}

// The rules by knowledge code.
struct OfficeRule {
    int knowledge;
    Kind kind;
    std::function<OfficeVerdict(const QStringList&, const Document&)> grade;
};

const QList<OfficeRule>& rules()
{
    // The index passed to cellRule and slideRule is the code minus its group, so 7004 runs
    // cellRule(4), which is the formula check.
    static const QList<OfficeRule> table = {
        {6003, Kind::Text,
         [](const QStringList& p, const Document& d) { return paragraphFormat(p, d, false); }},
        {6004, Kind::Text,
         [](const QStringList& p, const Document& d) { return paragraphFormat(p, d, true); }},
        {6005, Kind::Text, containsText},
        {6006, Kind::Text, tableRule},
        {7003, Kind::Spreadsheet, [](const QStringList& p, const Document& d) { return cellRule(3, p, d); }},
        {7004, Kind::Spreadsheet, [](const QStringList& p, const Document& d) { return cellRule(4, p, d); }},
        {7005, Kind::Spreadsheet, [](const QStringList& p, const Document& d) { return cellRule(5, p, d); }},
        {7006, Kind::Spreadsheet, sheetNameRule},
        {8003, Kind::Presentation,
         [](const QStringList& p, const Document& d) { return slideRule(3, p, d); }},
        {8004, Kind::Presentation,
         [](const QStringList& p, const Document& d) { return slideRule(4, p, d); }},
        {8005, Kind::Presentation,
         [](const QStringList& p, const Document& d) { return slideRule(5, p, d); }},
        {8006, Kind::Presentation,
         [](const QStringList& p, const Document& d) { return slideRule(6, p, d); }},
    };
    return table;
}

// A linear search, first match wins.
const OfficeRule* ruleOf(int knowledge)
{
    for (const OfficeRule& r : rules())
        if (r.knowledge == knowledge)
            return &r;
    return nullptr;
}

QString kindName(Kind k)
{
    switch (k) {
    case Kind::Text:
        return QStringLiteral("文字文档");
    case Kind::Spreadsheet:
        return QStringLiteral("电子表格");
    case Kind::Presentation:
        return QStringLiteral("演示文稿");
    default:
        return QStringLiteral("未知文档");
    }
}

} // namespace

// Gives 6, 7 or 8 for a known code, so 6005 gives 6. Unknown codes give 0.
int OfficeRuleGroup(int knowledge) { return ruleOf(knowledge) ? knowledge / 1000 : 0; }

// An unknown code returns a default verdict.
OfficeVerdict GradeOfficeStep(int knowledge, const QStringList& paras, const ReadResult& read)
{
    const OfficeRule* rule = ruleOf(knowledge);
    if (!rule)
        return {};
    // What the step checks, also when the document cannot be read.
    Document empty;
    // Grading an empty document of the rule's own kind still fills what when the read failed or
    // the kind is wrong. Passed and found are then overwritten below.
    empty.kind = rule->kind;
    OfficeVerdict v = rule->grade(paras, read.ok && read.document.kind == rule->kind ? read.document : empty);
    // A read error takes precedence over a kind mismatch and is reported as the reader gave it.
    if (!read.ok) {
        v.passed = false;
        v.found = read.error;
    } else if (read.document.kind != rule->kind) {
        v.passed = false;
        v.found = QStringLiteral("文档是") + kindName(read.document.kind) + QStringLiteral("，应为")
            + kindName(rule->kind);
    }
    return v;
}
