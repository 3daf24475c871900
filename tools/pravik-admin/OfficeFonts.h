#pragma once
// The fonts that office questions name (宋体, 黑体, 楷体, 仿宋, 微软雅黑, Times New Roman,
// Arial, Calibri ...), for the exercise's office instance. The PC has free faces that
// look alike (Noto Serif/Sans CJK SC, AR PL UKai/UMing, Liberation, Carlito) under their
// own names; LibreOffice lists a font under the family names of its naming table, so a
// font collection is made per face: its fonts share that face's glyphs and each has a
// naming table of its own with one of the question's names. They lie in a folder of a
// prefix (<prefix>/fonts) with a fontconfig file that adds them to the PC's fonts; the
// wrapper starts the office instance with that file (FONTCONFIG_FILE), so that the
// rest of the desktop does not see them.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TOfficeFontFace {
    const char* id; // the collection's file name ("song")
    QStringList sources; // the installed families that give the glyphs, best first
    bool allStyles; // regular, bold, italic and bold italic; else the regular face only
    QList<QStringList> names; // the names questions use; a group names one Windows font
};
const QList<TOfficeFontFace>& OfficeFontFaces();

// One face of an installed font file (index: its place in a collection).
struct TFontFile {
    QString file;
    int index = 0;
    int weight = 80; // fontconfig's weight (80 regular, 200 bold)
    int slant = 0; // fontconfig's slant (0 roman, 100 italic, 110 oblique)
    int version = 0; // fontconfig's font version
    QStringList families;
};

// The faces of the installed fonts (fontconfig's list of the PC, without ours).
QList<TFontFile> InstalledFontFiles();

// The faces a font of the table is made from: the first source family that is
// installed, its regular face (and with allStyles its bold, italic and bold italic
// faces), each with its style name ("Regular", "Bold", "Italic", "Bold Italic").
QList<QPair<QString, TFontFile>> ChooseFontSources(const TOfficeFontFace& face,
                                                   const QList<TFontFile>& installed);

// Writes a font collection (TrueType Collection) with one font per family name: the
// fonts share every table of the source face but the naming table, which names each
// font with only its family and style (in English and Chinese records alike). Bitmap
// strikes and the digital signature of the source are left out. False with the reason
// when the source is no font this can copy (a variable font among them).
bool WriteRenamedFontCollection(const TFontFile& source, const QStringList& families, const QString& style,
                                const QString& postScriptPrefix, const QString& out, QString* error);

// The family names, style names and PostScript names of every font of a font file (its
// naming tables, Windows Unicode records): for the tests.
struct TFontNames {
    QStringList families, styles, postScriptNames;
};
TFontNames ReadFontNames(const QString& file);

// Makes the office fonts in <prefix>/fonts from the installed fonts unless they are
// there and made from the same fonts: the collections in files/, the fontconfig file
// fonts.conf and its cache. False with the reason when nothing could be made.
bool PrepareOfficeFonts(const QString& prefix, QString* error);

// The fontconfig file of the office fonts of a prefix ("" when they are not there or
// were made by another version of this program).
QString OfficeFontsConfig(const QString& prefix);
