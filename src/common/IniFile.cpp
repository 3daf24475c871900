#include "common/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/WinFiles.h"
#include "platform/Ansi.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

// The file is kept as its lines. A line that is not rewritten keeps its bytes exactly
// (even bytes that are not valid GBK), so a write changes only the line it touches.
namespace {

using Line = TIniText::Line;

// The one trimming rule of names and values, for reading, writing and look-up alike:
// blanks and tabs only, so a name with other white space (vertical tab, form feed,
// the ideographic space) is found under the name it is listed with.
bool isIniBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Over the decoded text of a line, or over its bytes where they are ASCII (the same
// characters, with no decoded copy made).
template <typename View> View trimBlanksIn(View s)
{
    const auto* b = s.data();
    const auto* e = b + s.size();
    while (b < e && isIniBlank(QChar(*b)))
        ++b;
    while (e > b && isIniBlank(QChar(e[-1])))
        --e;
    return View(b, e - b);
}
QStringView trimBlanks(QStringView s) { return trimBlanksIn(s); }
QLatin1StringView trimBlanks(QLatin1StringView s) { return trimBlanksIn(s); }

// GBK keeps ASCII as it is: a line of ASCII bytes only (most lines of a file) needs no
// converter, which would cost far more than the line.
bool isAscii(QByteArrayView bytes)
{
    return QtPrivate::isAscii(QLatin1StringView(bytes.data(), bytes.size()));
}

bool isAscii(const QString& text) { return QtPrivate::isAscii(QStringView(text)); }

QByteArray encodeLine(const QString& text) { return isAscii(text) ? text.toLatin1() : win::toAnsi(text); }

// The kind, name and value of a line from its (decoded) text; the name and value as
// ranges of that text. A value in matching single or double quotes is read without
// them.
template <typename View> void readLineText(Line& l, View line)
{
    const auto offset = [&](View part) { return qsizetype(part.data() - line.data()); };
    const View text = trimBlanks(line);
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            l.kind = Line::Section;
            const View name = trimBlanks(text.sliced(1, close - 1));
            l.nameFrom = offset(name);
            l.nameSize = name.size();
        }
        return;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    l.kind = Line::Key;
    const View name = trimBlanks(text.first(eq));
    l.nameFrom = offset(name);
    l.nameSize = name.size();
    View value = trimBlanks(text.sliced(eq + 1));
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && QChar(value.back()) == q)
            value = value.sliced(1, value.size() - 2);
    }
    l.valueFrom = offset(value);
    l.valueSize = value.size();
}

// A key or value never spans lines: the text from the first line break on would turn
// into lines of its own (even sections) on the next read, so it is not written.
QString singleLine(const QString& s)
{
    qsizetype cut = s.size();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\r') || s.at(i) == QLatin1Char('\n')) {
            cut = i;
            break;
        }
    }
    return s.left(cut);
}

QByteArray keyLineBytes(QAnyStringView key, const QString& value)
{
    return encodeLine(key.toString() + QLatin1Char('=') + value);
}

// Parses an integer as Delphi's StrToInt does: optional sign and decimal digits, or
// hexadecimal after "0x"/"0X"/"$" (up to 32 bits, taken as a signed value).
std::optional<int> parseInteger(QStringView t)
{
    bool neg = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        neg = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.startsWith(QLatin1Char('$'))) {
        const QStringView digits = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        for (QChar c : digits)
            if (!c.isDigit() && !QLatin1String("abcdefABCDEF").contains(c))
                return std::nullopt;
        v = qint64(digits.toUInt(&ok, 16));
        if (!ok)
            return std::nullopt;
        const qint64 r = neg ? -v : v;
        return int(quint32(r));
    }
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (neg)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// The integer a value reads as; a short ASCII value (any integer's text) is widened on
// the stack, not copied into a string.
std::optional<int> parseInteger(QAnyStringView value)
{
    return value.visit([](auto v) -> std::optional<int> {
        using View = decltype(v);
        constexpr qsizetype kShort = 64;
        if constexpr (std::is_same_v<View, QStringView>) {
            return parseInteger(v);
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            if (v.size() > kShort)
                return parseInteger(QStringView(v.toString()));
            char16_t wide[kShort];
            for (qsizetype i = 0; i < v.size(); ++i)
                wide[i] = char16_t(static_cast<unsigned char>(v.data()[i]));
            return parseInteger(QStringView(wide, v.size()));
        } else {
            return parseInteger(QStringView(QAnyStringView(v).toString()));
        }
    });
}

// Appends a name or value to a string without a copy of its own.
void appendTo(QString& out, QAnyStringView text)
{
    text.visit([&](auto v) {
        using View = decltype(v);
        if constexpr (std::is_same_v<View, QStringView> || std::is_same_v<View, QLatin1StringView>)
            out += v;
        else
            out += QAnyStringView(v).toString();
    });
}

} // namespace

// Lines end at LF, CR or CR LF.
TIniText::TIniText(const QByteArray& bytes) : m_bytes(bytes)
{
    const char* const data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    m_lines.reserve(size_t(m_bytes.count('\n')) + 1);
    // The next LF and CR at or after start (size when there is none), found with memchr.
    auto next = [&](char c, qsizetype from) {
        const void* hit = from < size ? std::memchr(data + from, c, size_t(size - from)) : nullptr;
        return hit ? qsizetype(static_cast<const char*>(hit) - data) : size;
    };
    qsizetype start = 0, lf = next('\n', 0), cr = next('\r', 0);
    while (start < size) {
        if (lf < start)
            lf = next('\n', start);
        if (cr < start)
            cr = next('\r', start);
        qsizetype end = std::min(lf, cr);
        Line l;
        l.from = start;
        l.size = end - start;
        readLine(l);
        m_lines.push_back(l);
        if (end < size && data[end] == '\r')
            ++end;
        if (end < size && data[end] == '\n')
            ++end;
        start = end;
    }
}

// An ASCII line is read from its bytes; any other is decoded by the ANSI rules of the
// platform layer, which also say what bytes that are not valid GBK read as.
void TIniText::readLine(Line& l)
{
    const QByteArrayView raw = rawOf(l);
    if (isAscii(raw)) {
        readLineText(l, QLatin1StringView(raw.data(), raw.size()));
        l.nameFrom += l.from;
        l.valueFrom += l.from;
        return;
    }
    const qsizetype at = m_decoded.size();
    win::AppendFromAnsi(m_decoded, raw);
    l.decoded = true;
    readLineText(l, QStringView(m_decoded).sliced(at));
    l.nameFrom += at;
    l.valueFrom += at;
}

// A line written: its bytes are kept after all the others.
Line TIniText::addLine(QByteArrayView raw)
{
    Line l;
    l.from = m_bytes.size();
    l.size = raw.size();
    m_bytes.append(raw);
    readLine(l);
    return l;
}

QByteArrayView TIniText::rawOf(const Line& l) const { return QByteArrayView(m_bytes).sliced(l.from, l.size); }

QAnyStringView TIniText::nameOf(const Line& l) const
{
    if (l.decoded)
        return QStringView(m_decoded).sliced(l.nameFrom, l.nameSize);
    return QLatin1StringView(m_bytes.constData() + l.nameFrom, l.nameSize);
}

QAnyStringView TIniText::valueOf(const Line& l) const
{
    if (l.decoded)
        return QStringView(m_decoded).sliced(l.valueFrom, l.valueSize);
    return QLatin1StringView(m_bytes.constData() + l.valueFrom, l.valueSize);
}

const std::vector<size_t>& TIniText::headers() const
{
    if (!m_indexed) {
        m_headers.clear();
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].kind == Line::Section)
                m_headers.push_back(i);
        m_indexed = true;
    }
    return m_headers;
}

// Range [begin, end) of the first section of that name: begin is the header's index.
std::optional<std::pair<size_t, size_t>> TIniText::findSection(QStringView section) const
{
    const std::vector<size_t>& h = headers();
    const QStringView want = trimBlanks(section);
    for (size_t i = 0; i < h.size(); ++i) {
        if (win::SameName(nameOf(m_lines[h[i]]), want))
            return std::make_pair(h[i], i + 1 < h.size() ? h[i + 1] : m_lines.size());
    }
    return std::nullopt;
}

const Line* TIniText::findKey(const QString& section, const QString& key) const
{
    const auto range = findSection(section);
    if (!range)
        return nullptr;
    const QStringView want = trimBlanks(key);
    for (size_t i = range->first + 1; i < range->second; ++i)
        if (m_lines[i].kind == Line::Key && win::SameName(nameOf(m_lines[i]), want))
            return &m_lines[i];
    return nullptr;
}

// For each of the given lines (indexes in order), the index of the first of them with
// the same name.
std::vector<size_t> TIniText::firstOfEqualNames(const std::vector<size_t>& lines) const
{
    const std::vector<qsizetype> first = win::FirstOfSameNames(
        qsizetype(lines.size()), [&](qsizetype i) { return nameOf(m_lines[lines[size_t(i)]]); });
    std::vector<size_t> out(lines.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = lines[size_t(first[i])];
    return out;
}

QByteArray TIniText::Bytes() const
{
    QByteArray out;
    qsizetype size = 0;
    for (const Line& l : m_lines)
        size += l.size + 2;
    out.reserve(size);
    for (const Line& l : m_lines) {
        out += rawOf(l);
        out += "\r\n";
    }
    return out;
}

QString TIniText::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = findKey(section, key);
    return l ? valueOf(*l).toString() : def;
}

int TIniText::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = findKey(section, key);
    return (l ? parseInteger(valueOf(*l)) : std::nullopt).value_or(def);
}

bool TIniText::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniText::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sec = trimBlanks(singleLine(section)).toString();
    const QString k = trimBlanks(singleLine(key)).toString();
    const QString v = singleLine(value);
    const auto range = findSection(sec);
    m_indexed = false; // every way below changes the lines
    if (!range) {
        m_lines.push_back(addLine(encodeLine(QLatin1Char('[') + sec + QLatin1Char(']'))));
        m_lines.push_back(addLine(keyLineBytes(k, v)));
        return;
    }
    size_t lastKey = range->first;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        if (m_lines[i].kind != Line::Key)
            continue;
        if (win::SameName(nameOf(m_lines[i]), k)) {
            // Keep the existing key name as it is on disk, byte for byte: a name with
            // bytes that are not GBK would not come back from its decoded text.
            const QByteArrayView raw = rawOf(m_lines[i]);
            const qsizetype eq = raw.indexOf('=');
            QByteArray name = eq >= 0 ? raw.first(eq).toByteArray() : QByteArray();
            while (!name.isEmpty() && (name.front() == ' ' || name.front() == '\t'))
                name.remove(0, 1);
            while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\t'))
                name.chop(1);
            const Line kept = eq >= 0 ? addLine(name + '=' + encodeLine(v)) : Line();
            m_lines[i] = kept.kind == Line::Key && nameOf(kept) == nameOf(m_lines[i])
                ? kept
                : addLine(keyLineBytes(nameOf(m_lines[i]), v));
            return;
        }
        lastKey = i;
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(lastKey + 1), addLine(keyLineBytes(k, v)));
}

// A section counts as existing when it holds at least one key, as in the VCL.
bool TIniText::SectionExists(const QString& section) const
{
    const auto range = findSection(section);
    if (range)
        for (size_t i = range->first + 1; i < range->second; ++i)
            if (m_lines[i].kind == Line::Key)
                return true;
    return false;
}

bool TIniText::ValueExists(const QString& section, const QString& key) const
{
    return findKey(section, key) != nullptr;
}

QStringList TIniText::ReadSections() const
{
    const std::vector<size_t>& h = headers();
    const std::vector<size_t> first = firstOfEqualNames(h);
    QStringList out;
    out.reserve(qsizetype(h.size()));
    for (size_t i = 0; i < h.size(); ++i)
        if (first[i] == h[i])
            out.append(nameOf(m_lines[h[i]]).toString());
    return out;
}

QStringList TIniText::ReadSection(const QString& section) const
{
    QStringList out;
    const auto range = findSection(section);
    if (!range)
        return out;
    out.reserve(qsizetype(range->second - range->first - 1));
    for (size_t i = range->first + 1; i < range->second; ++i)
        if (m_lines[i].kind == Line::Key)
            out.append(nameOf(m_lines[i]).toString());
    return out;
}

// The value of a repeated key is that of its first line, as a lookup gives it.
QStringList TIniText::ReadSectionValues(const QString& section) const
{
    QStringList out;
    const auto range = findSection(section);
    if (!range)
        return out;
    std::vector<size_t> keys;
    keys.reserve(range->second - range->first - 1);
    for (size_t i = range->first + 1; i < range->second; ++i)
        if (m_lines[i].kind == Line::Key)
            keys.push_back(i);
    const std::vector<size_t> first = firstOfEqualNames(keys);
    out.reserve(qsizetype(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
        const QAnyStringView name = nameOf(m_lines[keys[k]]);
        const QAnyStringView value = valueOf(m_lines[first[k]]);
        QString line;
        line.reserve(name.size() + 1 + value.size());
        appendTo(line, name);
        line += QLatin1Char('=');
        appendTo(line, value);
        out.append(line);
    }
    return out;
}

bool TIniText::EraseSection(const QString& section)
{
    bool changed = false;
    while (const auto range = findSection(section)) {
        m_lines.erase(m_lines.begin() + std::ptrdiff_t(range->first),
                      m_lines.begin() + std::ptrdiff_t(range->second));
        m_indexed = false;
        changed = true;
    }
    return changed;
}

bool TIniText::DeleteKey(const QString& section, const QString& key)
{
    const auto range = findSection(section);
    if (!range)
        return false;
    const QStringView want = trimBlanks(key);
    bool changed = false;
    for (size_t i = range->second; i-- > range->first + 1;) {
        if (m_lines[i].kind == Line::Key && win::SameName(nameOf(m_lines[i]), want)) {
            m_lines.erase(m_lines.begin() + std::ptrdiff_t(i));
            m_indexed = false;
            changed = true;
        }
    }
    return changed;
}

TIniFile::TIniFile(const QString& winPath) : m_path(winPath) { }

TIniText TIniFile::load() const
{
    const QString host = win::toHost(m_path);
    if (host.isEmpty())
        return TIniText();
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly))
        return TIniText();
    return TIniText(f.readAll());
}

// Writes the whole file through a temporary file and a rename: a crash leaves either
// the old or the new file, never half of one. A read-only file is not written.
bool TIniFile::save(const TIniText& text) const
{
    const QString host = win::toHost(m_path);
    if (host.isEmpty())
        return false;
    QFileInfo fi(host);
    if (fi.isDir())
        return false;
    if (fi.exists() && !(QFile::permissions(host) & QFileDevice::WriteOwner))
        return false;
    return win::WriteFileAtomic(m_path, text.Bytes());
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return load().ReadString(section, key, def);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    return load().ReadInteger(section, key, def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return load().ReadBool(section, key, def);
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    TIniText text = load();
    text.WriteString(section, key, value);
    return save(text);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const { return load().SectionExists(section); }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return load().ValueExists(section, key);
}

QStringList TIniFile::ReadSections() const { return load().ReadSections(); }

QStringList TIniFile::ReadSection(const QString& section) const { return load().ReadSection(section); }

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    return load().ReadSectionValues(section);
}

// Nothing to remove leaves the file untouched (and counts as done).
bool TIniFile::EraseSection(const QString& section)
{
    TIniText text = load();
    return text.EraseSection(section) ? save(text) : true;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TIniText text = load();
    return text.DeleteKey(section, key) ? save(text) : true;
}
