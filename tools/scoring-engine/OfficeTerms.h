#pragma once
// The words of the office programs that steps and documents use, one table each:
// transitions (as the formats store them and as a teacher names them), slide layouts,
// the Chinese font size names, alignments, and lengths in the units of the formats.
#include <QString>
#include <QStringList>

#include "DocumentReader.h"

namespace doc {

struct TransitionTerm {
    const char* key; // canonical key, as the reader reports it
    const char* odf; // smil:type of OpenDocument ("" none)
    const char* ooxml; // element name under p:transition
    const char* names; // what a step may call it, separated by '|'
};
const QList<TransitionTerm>& Transitions();
// The key of an OpenDocument transition (smil:type, or the older transition-style name).
QString TransitionFromOdf(const QString& smilType, const QString& legacyStyle);
QString TransitionFromOoxml(const QString& elementName);
// The key a step's name stands for; empty when unknown.
QString TransitionFromName(const QString& name);
// The Chinese name of a key, for the result's detail ("无" for none).
QString TransitionDisplay(const QString& key);

struct LayoutTerm {
    const char* name; // the name reported and preferred in steps
    int titles, subtitles, contents; // placeholders that make the layout
    const char* ooxmlType; // p:sldLayout type
    const char* names; // other names a step may use, separated by '|'
};
const QList<LayoutTerm>& Layouts();
// The layout of a slide: by the layout type it names, else by its placeholders.
QString LayoutOf(const Slide& slide);
// The preferred name a step's layout name stands for; empty when unknown.
QString LayoutFromName(const QString& name);

// A font size as a step writes it: Chinese size name (初号 … 八号, 小四, 小四号) or
// points ("12", "10.5磅", "12pt"). 0 when it is neither.
double FontSizeFromName(const QString& name);
// "小四(12磅)" for 12; points only when no name has that size.
QString FontSizeDisplay(double pt);

// An alignment named in a step (居中, center, 两端对齐, ...); false when unknown.
bool AlignFromName(const QString& name, Align& align);
QString AlignDisplay(Align align);

// A length of OpenDocument ("0.847cm", "12pt", "2in", "5mm") in points; 0 when malformed.
double LengthPt(const QString& length);

} // namespace doc

namespace doc {
// Whether two font names name the same font (Chinese and English names of the
// common Chinese fonts, letter case and spaces ignored).
bool SameFont(const QString& a, const QString& b);
} // namespace doc
