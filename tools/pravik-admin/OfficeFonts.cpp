/*
 * Builds, under a prefix, a private fontconfig folder for the office program whose font files are
 * copies of installed fonts renamed to the Windows family names that documents ask for.
 * InstalledFontFiles lists the machine's fonts through fc-list; for each entry of OfficeFontFaces,
 * ChooseFontSources picks one source family and the nearest faces per style, and
 * WriteRenamedFontCollection rewrites each picked face as a collection in which every Windows name
 * gets its own naming table over shared copies of the other tables. PrepareOfficeFonts keeps a
 * record of the sources so an unchanged machine is not rebuilt, builds a replacement beside the
 * folder under a lock, and swaps it in. OfficeFontsConfig returns the folder's fonts.conf path
 * when the record's first line matches kFontsFormat and the config file exists, and an empty
 * string otherwise.
 */
#include "OfficeFonts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdlib>

namespace {

// The first line of a fonts folder's record; another text means another version made
// the folder, and it is made anew.
const QByteArray kFontsFormat = "pravik office fonts 1";
// Both names start with a slash because they are appended to a folder path.
const QString kRecordFile = QStringLiteral("/pravik-fonts");
const QString kConfigFile = QStringLiteral("/fonts.conf");

// Tables of the source that the copies leave out: the naming table (each font gets its
// own), bitmap strikes (the outlines draw every size) and the signature, which no longer
// matches.
const QList<QByteArray> kDroppedTables = {"name", "EBDT", "EBLC", "EBSC", "bdat", "bloc", "DSIG"};

// The naming table's languages: English (United States) and Chinese (PRC).
constexpr quint16 kLanguages[] = {0x0409, 0x0804};

// Font files store their numbers big-endian; this reads four bytes starting at byte `at`.
quint32 be32(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
quint16 be16(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint16((p[0] << 8) | p[1]);
}
// put32 and put16 append in the same big-endian order that be32 and be16 read.
void put32(QByteArray& b, quint32 v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}
void put16(QByteArray& b, quint16 v) { b.append(char(v >> 8)).append(char(v)); }

// The checksum of a font table is the wrapping sum of its big-endian 32-bit words after zero
// padding to a multiple of four; for example, the five bytes "ABCDE" pad to eight, and the sum is
// 0x41424344 + 0x45000000 = 0x86424344.
quint32 tableChecksum(const QByteArray& t)
{
    QByteArray padded = t;
    while (padded.size() % 4)
        padded.append('\0');
    quint32 sum = 0;
    for (qint64 i = 0; i < padded.size(); i += 4)
        sum += be32(padded, i);
    return sum;
}

// One table of a face: its four-byte tag and a copy of its bytes.
struct TTable {
    QByteArray tag;
    QByteArray data;
};

// The tables of face `index` of a font file (a single font or a collection).
bool readFace(const QByteArray& file, int index, quint32* sfntVersion, QList<TTable>* tables, QString* error)
{
    // Fills the error only when the caller passed one, and always makes readFace return false.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Twelve bytes is the smallest header that either a collection or a single font has.
    if (file.size() < 12)
        return fail(QStringLiteral("not a font file"));
    qint64 dir = 0;
    if (file.startsWith("ttcf")) {
        const quint32 count = be32(file, 8);
        // A collection keeps its face count at byte 8 and one 32-bit directory offset per face
        // from byte 12, so the whole offset array must fit before `index` is read from it.
        if (index < 0 || quint32(index) >= count || 12 + 4 * qint64(count) > file.size())
            return fail(QStringLiteral("no face %1 in the collection").arg(index));
        dir = be32(file, 12 + 4 * qint64(index));
    } else if (index != 0) {
        return fail(QStringLiteral("no face %1 in a single font").arg(index));
    }
    // A face's directory holds the version at `dir`, the table count at dir+4 and, from dir+12,
    // one 16-byte record per table: tag, checksum, offset and length.
    if (dir + 12 > file.size())
        return fail(QStringLiteral("damaged font file"));
    *sfntVersion = be32(file, dir);
    const int count = be16(file, dir + 4);
    if (dir + 12 + 16 * qint64(count) > file.size())
        return fail(QStringLiteral("damaged font file"));
    for (int i = 0; i < count; ++i) {
        const qint64 rec = dir + 12 + 16 * qint64(i);
        const QByteArray tag = file.mid(rec, 4);
        // Both values are unsigned 32-bit and are widened to qint64, so their sum cannot wrap
        // before it is compared with the file size.
        const qint64 offset = be32(file, rec + 8), length = be32(file, rec + 12);
        if (offset + length > file.size())
            return fail(QStringLiteral("damaged font file"));
        // A face with an fvar table is refused as a whole, even when earlier tables were already
        // appended.
        if (tag == "fvar")
            return fail(QStringLiteral("a variable font"));
        tables->append({tag, file.mid(offset, length)});
    }
    return true;
}

// A format-0 naming table: a 6-byte header (format, record count, string offset), 12-byte records,
// then the UTF-16BE strings. With five names in two languages there are 10 records, so the strings
// start at 6 + 12*10 = 126. For example, family "Arial" with style "Bold" gives full name "Arial
// Bold" and unique name "Pravik: Arial Bold"; a Regular style leaves the full name equal to the
// family.
QByteArray namingTable(const QString& family, const QString& style, const QString& postScriptName)
{
    const QString full = style == QLatin1String("Regular") ? family : family + QLatin1Char(' ') + style;
    const QString unique = QStringLiteral("Pravik: ") + full;
    // These are the standard name ids: 1 family, 2 subfamily, 3 unique identifier, 4 full name, 6
    // PostScript name.
    const QList<QPair<quint16, QString>> names = {{1, family},
                                                  {2, style},
                                                  {3, unique},
                                                  {4, full},
                                                  {6, postScriptName}};
    QByteArray records, strings;
    int count = 0;
    for (quint16 language : kLanguages) { // records ordered by language, then name id
        for (const auto& [id, text] : names) {
            QByteArray utf16;
            for (const QChar c : text)
                put16(utf16, c.unicode());
            put16(records, 3); // Windows
            put16(records, 1); // Unicode BMP
            put16(records, language);
            put16(records, id);
            // Length and offset are in bytes, counted from the start of the string area; each
            // language writes its own copy of the strings.
            put16(records, quint16(utf16.size()));
            put16(records, quint16(strings.size()));
            strings += utf16;
            ++count;
        }
    }
    QByteArray t;
    put16(t, 0);
    put16(t, quint16(count));
    put16(t, quint16(6 + 12 * count));
    return t + records + strings;
}

// Gives the largest e with 2^e <= n, for n >= 1. For n = 11, the loop passes 2, 4 and 8 and stops
// at 16, returning 3; for n = 1 it returns 0.
int log2Floor(int n)
{
    int e = 0;
    while ((2 << e) <= n)
        ++e;
    return e;
}

QString styleName(bool bold, bool italic)
{
    if (bold && italic)
        return QStringLiteral("Bold Italic");
    if (bold)
        return QStringLiteral("Bold");
    return italic ? QStringLiteral("Italic") : QStringLiteral("Regular");
}

// Gives the file name part of a style: "Regular" gives nothing, and "Bold Italic" gives
// "-bolditalic", so the files are named like "times-bolditalic.ttc".
QString fileSuffix(const QString& style)
{
    return style == QLatin1String("Regular") ? QString()
                                             : QLatin1Char('-') + style.toLower().remove(QLatin1Char(' '));
}

QByteArray xmlText(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

// The config includes the system configuration first, so the machine's own fonts are still found,
// and then adds the folder's files directory; the cache is kept inside the folder as well.
QByteArray fontsConfig(const QString& folder)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<!-- Written by pravik-admin: the PC's fonts and the fonts that office questions name,\n"
           "     for the office program of an exercise (FONTCONFIG_FILE). -->\n<fontconfig>\n  <cachedir>"
        + xmlText(folder)
        + "/cache</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n" + "  <dir>"
        + xmlText(folder) + "/files</dir>\n</fontconfig>\n";
}

// Returns an empty array when the file cannot be opened, so a missing record never equals a built
// one, which always holds at least the format line.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only when every byte was written.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Each entry holds an id, its source families in order of preference, whether all four styles are
// wanted, and groups of Windows names that all become families of the copy. The CJK entries fall
// back to the song and hei lists and take only a regular face; the Latin entries take four styles.
const QList<TOfficeFontFace>& OfficeFontFaces()
{
    static const QStringList song = {"Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN",
                                     "AR PL SungtiL GB"};
    static const QStringList hei = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei",
                                    "WenQuanYi Micro Hei", "Droid Sans Fallback"};
    static const QList<TOfficeFontFace> faces = {
        {"song", song + hei, false, {{"宋体", "SimSun", "新宋体", "NSimSun"}}},
        {"fangsong",
         QStringList{"AR PL UMing CN"} + song + hei,
         false,
         {{"仿宋", "FangSong", "仿宋_GB2312", "FangSong_GB2312"}}},
        {"hei", hei, false, {{"黑体", "SimHei"}, {"微软雅黑", "Microsoft YaHei"}}},
        {"kai",
         QStringList{"AR PL UKai CN", "AR PL KaitiM GB"} + song + hei,
         false,
         {{"楷体", "KaiTi", "楷体_GB2312", "KaiTi_GB2312"}}},
        {"times", {"Liberation Serif", "Tinos"}, true, {{"Times New Roman"}}},
        {"arial", {"Liberation Sans", "Arimo"}, true, {{"Arial"}}},
        {"calibri", {"Carlito"}, true, {{"Calibri"}}},
        {"courier", {"Liberation Mono", "Cousine"}, true, {{"Courier New"}}},
    };
    return faces;
}

QList<TFontFile> InstalledFontFiles()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without FONTCONFIG_FILE, fc-list reads the system configuration, so copies made here are not
    // offered back as sources.
    env.remove(QStringLiteral("FONTCONFIG_FILE")); // the PC's fonts, without ours
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("fc-list"),
            {QStringLiteral("--format"),
             QStringLiteral("%{file}\t%{index}\t%{weight}\t%{slant}\t%{fontversion}\t%{family}\n")});
    QList<TFontFile> out;
    // If fc-list does not finish within 60 seconds, the list is empty and PrepareOfficeFonts
    // fails.
    if (!p.waitForFinished(60000))
        return out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 6)
            continue;
        bool ok[4] = {};
        TFontFile ff;
        ff.file = QFile::decodeName(f[0]);
        ff.index = f[1].toInt(&ok[0]);
        ff.weight = f[2].toInt(&ok[1]); // a variable font gives a range here
        ff.slant = f[3].toInt(&ok[2]);
        ff.version = f[4].toInt(&ok[3]);
        ff.families = QString::fromUtf8(f[5]).split(QLatin1Char(','));
        // A weight range does not parse as an integer, so such a line is dropped; index, weight
        // and slant must all parse, and only indexes below 0x10000 are kept.
        if (ok[0] && ok[1] && ok[2] && ff.index < 0x10000)
            out << ff;
    }
    return out;
}

QList<QPair<QString, TFontFile>> ChooseFontSources(const TOfficeFontFace& face,
                                                   const QList<TFontFile>& installed)
{
    // Families are tried in preference order, and the first one that yields a regular face wins,
    // even when other families would give more styles.
    for (const QString& family : face.sources) {
        QList<TFontFile> candidates;
        for (const TFontFile& f : installed)
            if (f.families.contains(family, Qt::CaseInsensitive))
                candidates << f;
        QList<QPair<QString, TFontFile>> chosen;
        // The style loop goes s = 0 to 3, giving Regular, Bold, Italic and then Bold Italic from
        // the bits of s; a face without allStyles gets only the Regular pass.
        for (int s = 0; s < (face.allStyles ? 4 : 1); ++s) {
            const bool bold = s & 1, italic = s & 2;
            // On fontconfig's weight scale, 80 is regular and 200 is bold; a candidate counts as
            // bold from 180 up.
            const int target = bold ? 200 : 80;
            const TFontFile* best = nullptr;
            // A candidate is better if its weight is nearer the target, then if its version is
            // higher, then if its path is smaller. For example, regular candidates of weight 80
            // and 100 give the 80 one.
            auto better = [&](const TFontFile& a, const TFontFile& b) {
                const int da = std::abs(a.weight - target), db = std::abs(b.weight - target);
                if (da != db)
                    return da < db;
                if (a.version != b.version)
                    return a.version > b.version;
                return a.file < b.file;
            };
            for (const TFontFile& f : candidates)
                if ((f.slant > 0) == italic && (f.weight >= 180) == bold && (!best || better(f, *best)))
                    best = &f;
            // A missing bold or italic style is simply left out, while the other styles are still
            // kept.
            if (best)
                chosen.append({styleName(bold, italic), *best});
            else if (s == 0)
                break; // no regular face: the next family
        }
        if (!chosen.isEmpty())
            return chosen;
    }
    return {};
}

// Writes a collection with one face per name in families, all of them pointing at the same copies
// of the source tables plus their own naming table. The file holds the 12-byte header with 4 bytes
// per face, then one directory per face, then the table data padded to four bytes.
bool WriteRenamedFontCollection(const TFontFile& source, const QStringList& families, const QString& style,
                                const QString& postScriptPrefix, const QString& out, QString* error)
{
    QFile in(source.file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + source.file;
        return false;
    }
    const QByteArray file = in.readAll();
    quint32 sfntVersion = 0;
    QList<TTable> all;
    if (!readFace(file, source.index, &sfntVersion, &all, error)) {
        if (error)
            *error = source.file + QStringLiteral(": ") + *error;
        return false;
    }
    QList<TTable> shared;
    for (const TTable& t : all)
        if (!kDroppedTables.contains(t.tag))
            shared << t;
    const int fonts = int(families.size());
    const int tables = int(shared.size()) + 1;
    // For example, two families and 10 kept tables give tables = 11 and dirSize = 12 + 16*11 =
    // 188, so the data starts at 12 + 8 + 376 = 396.
    const qint64 dirSize = 12 + 16 * qint64(tables);
    qint64 position = 12 + 4 * qint64(fonts) + dirSize * fonts;
    QByteArray data;
    struct TPlaced {
        QByteArray tag;
        quint32 checksum, offset, length;
    };
    // Each table's offset is the absolute file position where its bytes start; the checksum is
    // taken before padding, which tableChecksum adds itself.
    auto place = [&](const QByteArray& tag, const QByteArray& bytes) {
        const TPlaced p{tag, tableChecksum(bytes), quint32(position), quint32(bytes.size())};
        data += bytes;
        while (data.size() % 4)
            data.append('\0');
        position = 12 + 4 * qint64(fonts) + dirSize * fonts + data.size();
        return p;
    };
    QList<TPlaced> placed;
    for (const TTable& t : shared)
        placed << place(t.tag, t.data);
    QList<TPlaced> names;
    // PostScript names take the form prefix-index-style without blanks, such as
    // "Pravik-times-0-BoldItalic", so they differ between faces and between styles.
    for (int i = 0; i < fonts; ++i)
        names << place("name",
                       namingTable(families[i], style,
                                   QStringLiteral("%1-%2-%3")
                                       .arg(postScriptPrefix)
                                       .arg(i)
                                       .arg(QString(style).remove(QLatin1Char(' ')))));
    // The collection header holds the tag "ttcf", version 1.0, the face count, and each face's
    // directory offset.
    QByteArray head = "ttcf";
    put16(head, 1);
    put16(head, 0);
    put32(head, quint32(fonts));
    for (int i = 0; i < fonts; ++i)
        put32(head, quint32(12 + 4 * qint64(fonts) + dirSize * i));
    // These are the table directory's search fields. For 11 tables: entrySelector 3, searchRange
    // 8*16 = 128, and rangeShift 11*16 - 128 = 48.
    const int selector = log2Floor(tables);
    for (int i = 0; i < fonts; ++i) {
        QList<TPlaced> own = placed;
        own << names[i];
        // Table records must be in ascending tag order; QByteArray compares bytewise, which is
        // that order.
        std::sort(own.begin(), own.end(), [](const TPlaced& a, const TPlaced& b) { return a.tag < b.tag; });
        put32(head, sfntVersion);
        put16(head, quint16(tables));
        put16(head, quint16((1 << selector) * 16));
        put16(head, quint16(selector));
        put16(head, quint16(tables * 16 - (1 << selector) * 16));
        for (const TPlaced& p : own) {
            head += p.tag;
            put32(head, p.checksum);
            put32(head, p.offset);
            put32(head, p.length);
        }
    }
    if (!writeAll(out, head + data)) {
        if (error)
            *error = QStringLiteral("cannot write ") + out;
        return false;
    }
    return true;
}

// Collects, from every face (at most 256), the distinct Windows Unicode family, style and
// PostScript names in the order met. An unreadable file gives empty lists, because readFace
// refuses fewer than 12 bytes.
TFontNames ReadFontNames(const QString& path)
{
    TFontNames names;
    const QByteArray file = readAll(path);
    const int count = file.startsWith("ttcf") && file.size() >= 12 ? int(be32(file, 8)) : 1;
    for (int i = 0; i < count && i < 256; ++i) {
        quint32 version = 0;
        QList<TTable> tables;
        if (!readFace(file, i, &version, &tables, nullptr))
            continue;
        for (const TTable& t : tables) {
            if (t.tag != "name" || t.data.size() < 6)
                continue;
            const int records = be16(t.data, 2), strings = be16(t.data, 4);
            for (int r = 0; r < records && 6 + 12 * (r + 1) <= t.data.size(); ++r) {
                const qint64 at = 6 + 12 * r;
                if (be16(t.data, at) != 3 || be16(t.data, at + 2) != 1)
                    continue;
                const int id = be16(t.data, at + 6), length = be16(t.data, at + 8),
                          offset = be16(t.data, at + 10);
                // A record whose string would run past the table is skipped; an odd length loses
                // its last byte.
                if (strings + offset + length > t.data.size())
                    continue;
                QString text;
                for (int c = 0; c + 1 < length; c += 2)
                    text += QChar(be16(t.data, strings + offset + c));
                QStringList* list = id == 1 ? &names.families
                    : id == 2               ? &names.styles
                    : id == 6               ? &names.postScriptNames
                                            : nullptr;
                if (list && !list->contains(text))
                    *list << text;
            }
        }
    }
    return names;
}

QString OfficeFontsConfig(const QString& prefix)
{
    const QString folder = prefix + QStringLiteral("/fonts");
    QFile record(folder + kRecordFile);
    if (prefix.isEmpty() || !record.open(QIODevice::ReadOnly) || record.readLine().trimmed() != kFontsFormat
        || !QFileInfo::exists(folder + kConfigFile))
        return {};
    return folder + kConfigFile;
}

bool PrepareOfficeFonts(const QString& prefix, QString* error)
{
    const QString folder = prefix + QStringLiteral("/fonts");
    const QList<TFontFile> installed = InstalledFontFiles();
    if (installed.isEmpty()) {
        if (error)
            *error = QStringLiteral("fontconfig lists no fonts (fc-list)");
        return false;
    }
    struct TPlanned {
        QString file, style;
        TFontFile source;
        QStringList families;
        const char* id;
    };
    QList<TPlanned> plan;
    QStringList missing;
    // The record's lines after the format line give each planned file, its source path, face
    // index, size and modification time, so a changed or replaced source makes the record differ
    // and forces a rebuild.
    QByteArray record = kFontsFormat + '\n';
    for (const TOfficeFontFace& face : OfficeFontFaces()) {
        QStringList families;
        for (const QStringList& group : face.names)
            families += group;
        const auto sources = ChooseFontSources(face, installed);
        if (sources.isEmpty())
            missing << families.first();
        for (const auto& [style, source] : sources) {
            const QString file = QLatin1String(face.id) + fileSuffix(style) + QStringLiteral(".ttc");
            plan.append({file, style, source, families, face.id});
            const QFileInfo fi(source.file);
            record += QFile::encodeName(file) + '\t' + QFile::encodeName(source.file) + '\t'
                + QByteArray::number(source.index) + '\t' + QByteArray::number(fi.size()) + '\t'
                + QByteArray::number(fi.lastModified().toSecsSinceEpoch()) + '\n';
        }
    }
    // Missing faces only set the message: if any face is planned, the folder is still built and
    // the function returns true with the message set.
    if (error && !missing.isEmpty())
        *error = QStringLiteral("no installed font gives ") + missing.join(QStringLiteral(", "));
    if (plan.isEmpty())
        return false;
    if (!QDir().mkpath(prefix))
        return false;
    // Locking waits for another run; a lock older than three minutes counts as stale. The record
    // is compared only under the lock, so a run that waited sees what the other run built.
    QLockFile lock(prefix + QStringLiteral("/fonts.lock"));
    lock.setStaleLockTime(180000);
    if (!lock.lock())
        return false;
    if (readAll(folder + kRecordFile) == record)
        return true;
    // Everything is built in a sibling folder, and any leftover from an earlier attempt is removed
    // first, so a failure never leaves a half-written folder under the final name.
    const QString building = folder + QStringLiteral(".new");
    QDir(building).removeRecursively();
    if (!QDir().mkpath(building + QStringLiteral("/files"))
        || !QDir().mkpath(building + QStringLiteral("/cache"))) {
        if (error)
            *error = QStringLiteral("cannot create ") + building;
        return false;
    }
    for (const TPlanned& p : plan) {
        QString why;
        if (!WriteRenamedFontCollection(p.source, p.families, p.style,
                                        QStringLiteral("Pravik-") + QLatin1String(p.id),
                                        building + QStringLiteral("/files/") + p.file, &why)) {
            if (error)
                *error = why;
            QDir(building).removeRecursively();
            return false;
        }
    }
    // The config names the final folder, not the building one, so it is correct only after the
    // rename below.
    if (!writeAll(building + kConfigFile, fontsConfig(folder)) || !writeAll(building + kRecordFile, record)) {
        if (error)
            *error = QStringLiteral("cannot write ") + building;
        QDir(building).removeRecursively();
        return false;
    }
    // Between this removal and the rename, OfficeFontsConfig finds no record and returns an empty
    // string.
    QDir(folder).removeRecursively();
    if (!QDir().rename(building, folder)) {
        if (error)
            *error = QStringLiteral("cannot rename ") + building;
        return false;
    }
    // Fontconfig's cache of the new folder, in the folder itself: a user of the machine's
    // fonts reads it and does not read the fonts again.
    QProcess cache;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), folder + kConfigFile);
    cache.setProcessEnvironment(env);
    cache.start(QStringLiteral("fc-cache"), {folder + QStringLiteral("/files")});
    // The result of fc-cache is not checked: the folder is already in place, and the call returns
    // true either way.
    cache.waitForFinished(60000);
    return true;
}
