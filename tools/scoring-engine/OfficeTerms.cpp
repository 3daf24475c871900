/*
 * Maps the words that steps and documents use for transitions, slide layouts, font sizes,
 * alignments, lengths and fonts onto one canonical form each, through static tables searched in
 * order. Lookups from a step's wording go through nameMatches on a '|'-separated alias list, and
 * the display functions return the first alias or name of the matching row. Transition keys are
 * the meeting point: the readers turn stored OpenDocument or OOXML names into keys, a step's name
 * becomes a key, and TransitionDisplay turns a key back into the name shown in a result. Name
 * lookups from a step give an empty string, 0 or false when nothing matches.
 */
#include "OfficeTerms.h"

#include <QRegularExpression>

#include <cmath>

namespace doc {

namespace {

// Only the name is trimmed. Each alias is compared whole and case-insensitively, so "Center"
// matches "center" but "cent" matches nothing. None of the alias lists here holds an empty alias,
// so an empty name never matches.
bool nameMatches(const char* names, const QString& name)
{
    const QString n = name.trimmed();
    for (const QString& alias : QString::fromUtf8(names).split(QLatin1Char('|')))
        if (alias.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct SizeName {
    const char* name;
    double pt;
};
// Chinese font size names and their points.
const SizeName kSizeNames[] = {
    {"初号", 42},  {"小初", 36},  {"一号", 26},  {"小一", 24}, {"二号", 22},   {"小二", 18},
    {"三号", 16},  {"小三", 15},  {"四号", 14},  {"小四", 12}, {"五号", 10.5}, {"小五", 9},
    {"六号", 7.5}, {"小六", 6.5}, {"七号", 5.5}, {"八号", 5},
};

struct AlignName {
    Align align;
    const char* names; // first: the display name
};
const AlignName kAlignNames[] = {
    {Align::Left, "左对齐|左|left|start"},
    {Align::Center, "居中|居中对齐|center|centre"},
    {Align::Right, "右对齐|右|right|end"},
    {Align::Justify, "两端对齐|justify|both|justified"},
    {Align::Distributed, "分散对齐|distributed|distribute"},
};

} // namespace

const QList<TransitionTerm>& Transitions()
{
    // Function-local static, built once on the first call; every lookup below returns the first
    // matching row.
    static const QList<TransitionTerm> table = {
        {"fade", "fade", "fade", "淡出|淡入淡出|褪色|淡化|fade|fade smoothly|fade in"},
        {"push", "pushWipe", "push", "推进|推入|push"},
        {"wipe", "barWipe", "wipe", "擦除|wipe"},
        {"split", "barnDoorWipe", "split", "分割|split"},
        {"randombars", "randomBarWipe", "randomBar", "随机线条|随机横线|random bars"},
        {"cover", "slideWipe", "cover", "覆盖|cover"},
        {"dissolve", "dissolve", "dissolve", "溶解|dissolve"},
        {"checkerboard", "checkerBoardWipe", "checker", "棋盘|棋盘格|checkerboard"},
        {"circle", "ellipseWipe", "circle", "圆形|circle"},
        {"zoom", "zoom", "zoom", "缩放|zoom"},
        {"blinds", "blindsWipe", "blinds", "百叶窗|blinds|venetian blinds"},
        {"box", "irisWipe", "", "盒状|box"},
    };
    return table;
}

QString TransitionFromOdf(const QString& smilType, const QString& legacyStyle)
{
    // A smil:type match wins over the legacy attribute, e.g. "barWipe" gives "wipe". An unmatched
    // non-empty smil:type comes back lowercased, so the legacy style is consulted only when
    // smil:type is empty.
    for (const TransitionTerm& t : Transitions())
        if (!smilType.isEmpty() && smilType.compare(QLatin1String(t.odf), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(t.key);
    if (!smilType.isEmpty())
        return smilType.toLower();
    // The older attribute: "fade-from-left", "uncover-to-right", "vertical-stripes" ...
    if (legacyStyle.isEmpty() || legacyStyle == QLatin1String("none"))
        return {};
    // Prefixes fold the directional variants: "fade-from-left" gives "fade" and "uncover-to-right"
    // gives "cover". Any other style, such as "vertical-stripes", is returned as it stands and
    // equals no key of the table.
    if (legacyStyle.startsWith(QLatin1String("fade")))
        return QStringLiteral("fade");
    if (legacyStyle.startsWith(QLatin1String("uncover")) || legacyStyle.startsWith(QLatin1String("move")))
        return QStringLiteral("cover");
    if (legacyStyle.startsWith(QLatin1String("roll")))
        return QStringLiteral("push");
    if (legacyStyle == QLatin1String("dissolve"))
        return QStringLiteral("dissolve");
    return legacyStyle;
}

QString TransitionFromOoxml(const QString& elementName)
{
    // Strips the namespace prefix ("p:fade" gives "fade") and compares case-sensitively with the
    // ooxml column. An element not in the table, such as "p:pull", comes back as "pull".
    const QString local = elementName.section(QLatin1Char(':'), -1);
    for (const TransitionTerm& t : Transitions())
        if (local == QLatin1String(t.ooxml))
            return QString::fromLatin1(t.key);
    return local.toLower();
}

QString TransitionFromName(const QString& name)
{
    // Either an alias or the key itself is accepted, so "淡入淡出" and "FADE" both give "fade".
    for (const TransitionTerm& t : Transitions())
        if (nameMatches(t.names, name)
            || name.trimmed().compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(t.key);
    return {};
}

QString TransitionDisplay(const QString& key)
{
    if (key.isEmpty())
        return QStringLiteral("无");
    for (const TransitionTerm& t : Transitions())
        if (key == QLatin1String(t.key))
            return QString::fromUtf8(t.names).section(QLatin1Char('|'), 0, 0);
    return key;
}

const QList<LayoutTerm>& Layouts()
{
    static const QList<LayoutTerm> table = {
        {"标题幻灯片", 1, 1, 0, "title", "title slide|标题版式"},
        {"标题和内容", 1, 0, 1, "obj", "title, content|title and content|标题和文本|title and text"},
        {"两栏内容", 1, 0, 2, "twoObj", "title and 2 content|title, 2 content|two content|标题和两栏内容"},
        {"仅标题", 1, 0, 0, "titleOnly", "title only|只有标题"},
        {"空白", 0, 0, 0, "blank", "blank|空白版式"},
        {"居中文本", 0, 1, 0, "", "centered text"},
    };
    return table;
}

QString LayoutOf(const Slide& slide)
{
    // The layout type read from the slide's layout part is tried first. Placeholder counts decide
    // only when that type is empty or not in the table, e.g. 1 title, 0 subtitles and 2 contents
    // give "两栏内容". The "居中文本" row has an empty ooxmlType, so only its counts can select it.
    for (const LayoutTerm& l : Layouts())
        if (!slide.layoutType.isEmpty() && slide.layoutType == QLatin1String(l.ooxmlType))
            return QString::fromUtf8(l.name);
    for (const LayoutTerm& l : Layouts())
        if (slide.titles == l.titles && slide.subtitles == l.subtitles && slide.contents == l.contents)
            return QString::fromUtf8(l.name);
    // The result differs from every name LayoutFromName returns.
    return QStringLiteral("其他版式(标题%1,副标题%2,内容%3)")
        .arg(slide.titles)
        .arg(slide.subtitles)
        .arg(slide.contents);
}

QString LayoutFromName(const QString& name)
{
    // The preferred name is compared case-sensitively after trimming; the aliases are compared
    // case-insensitively.
    for (const LayoutTerm& l : Layouts())
        if (name.trimmed() == QString::fromUtf8(l.name) || nameMatches(l.names, name))
            return QString::fromUtf8(l.name);
    return {};
}

double FontSizeFromName(const QString& name)
{
    QString n = name.trimmed();
    // "小四号" and "小四" both become "小四". "四号" keeps its "号" because the table lists it that way.
    if (n.startsWith(QStringLiteral("小")) && n.endsWith(QStringLiteral("号")))
        n.chop(1); // 小四号 = 小四
    static const QRegularExpression unit(QStringLiteral("\\s*(磅|pt|points?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A trailing unit is removed before both the name lookup and the number parse, so "10.5磅"
    // gives 10.5 and "12 pt" gives 12.
    n.remove(unit);
    for (const SizeName& s : kSizeNames)
        if (n == QString::fromUtf8(s.name))
            return s.pt;
    bool ok = false;
    const double pt = n.toDouble(&ok);
    // Only values above 0 and below 2000 count; "abc", "0" and "-3" all give 0.
    return ok && pt > 0 && pt < 2000 ? pt : 0;
}

QString FontSizeDisplay(double pt)
{
    // Four significant digits are kept. For 10.5 the result is "10.5磅", and since 五号 is within
    // 0.01 of it the final text is "五号(10.5磅)".
    const QString points = QString::number(pt, 'g', 4) + QStringLiteral("磅");
    for (const SizeName& s : kSizeNames)
        if (std::fabs(s.pt - pt) < 0.01)
            return QString::fromUtf8(s.name) + QLatin1Char('(') + points + QLatin1Char(')');
    return points;
}

bool AlignFromName(const QString& name, Align& align)
{
    for (const AlignName& a : kAlignNames)
        if (nameMatches(a.names, name)) {
            align = a.align;
            return true;
        }
    return false;
}

QString AlignDisplay(Align align)
{
    for (const AlignName& a : kAlignNames)
        if (a.align == align)
            return QString::fromUtf8(a.names).section(QLatin1Char('|'), 0, 0);
    return {};
}

double LengthPt(const QString& length)
{
    // The number may be negative or start with a dot (".5cm"). The unit is case-sensitive, so
    // "12PT" gives 0, and no unit means points. For example "0.847cm" is 0.847 × 72 / 2.54 ≈ 24.0
    // pt, and "px" counts 96 px per inch.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(-?[0-9]*\\.?[0-9]+)\\s*(pt|cm|mm|in|inch|pc|px)?\\s*$"));
    const QRegularExpressionMatch m = re.match(length);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == QLatin1String("cm"))
        return v * 72 / 2.54;
    if (unit == QLatin1String("mm"))
        return v * 72 / 25.4;
    if (unit == QLatin1String("in") || unit == QLatin1String("inch"))
        return v * 72;
    if (unit == QLatin1String("pc"))
        return v * 12;
    if (unit == QLatin1String("px"))
        return v * 0.75;
    return v;
}

} // namespace doc

namespace doc {

namespace {
// The common Chinese fonts under their names in Chinese, English and their old GB names.
const char* const kFontAliases[] = {
    "黑体|simhei",
    "宋体|simsun|新宋体|nsimsun",
    "楷体|kaiti|楷体_gb2312|kaiti_gb2312",
    "仿宋|fangsong|仿宋_gb2312|fangsong_gb2312",
    "微软雅黑|microsoft yahei",
    "隶书|lisu",
    "幼圆|youyuan",
};

QString fontKey(const QString& name)
{
    // Lowercases the name and drops spaces, then returns the first alias of the group holding it.
    // "Microsoft YaHei" and "微软雅黑" both give "微软雅黑". A font in no group is its own key.
    QString n = name.trimmed().toLower();
    n.remove(QLatin1Char(' '));
    for (const char* aliases : kFontAliases) {
        const QStringList names = QString::fromUtf8(aliases).split(QLatin1Char('|'));
        for (const QString& a : names)
            if (QString(a).remove(QLatin1Char(' ')) == n)
                return names.first();
    }
    return n;
}
} // namespace

bool SameFont(const QString& a, const QString& b)
{
    // A blank name on either side never matches. A blank a is rejected here, and a blank b has key
    // "", which no non-blank a can produce.
    return !a.trimmed().isEmpty() && fontKey(a) == fontKey(b);
}

} // namespace doc
