#include "common/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/WinFiles.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"

// The file is kept as its lines. A line that is not rewritten keeps its bytes exactly
// (even bytes that are not valid GBK), so a write changes only the line it touches.
namespace {

using Line = TIniText::Line;
using Lines = std::vector<Line>;

bool equalNames(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The one trimming rule of names and values, for reading, writing and look-up alike:
// blanks and tabs only, so a name with other white space (vertical tab, form feed,
// the ideographic space) is found under the name it is listed with.
bool isIniBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Over the decoded text of a line, or over its bytes where they are ASCII (the same
// characters, with no decoded copy made).
template <typename View> View trimBlanksIn(View s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isIniBlank(s.at(b)))
        ++b;
    while (e > b && isIniBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}
QStringView trimBlanks(QStringView s) { return trimBlanksIn(s); }
QLatin1StringView trimBlanks(QLatin1StringView s) { return trimBlanksIn(s); }

// A value in matching single or double quotes is read without them.
template <typename View> QString unquote(View v)
{
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && QChar(v.back()) == q)
            return v.mid(1, v.size() - 2).toString();
    }
    return v.toString();
}

// GBK keeps ASCII as it is: a line of ASCII bytes only (most lines of a file) needs no
// converter, which would cost far more than the line. Eight bytes at a time.
bool isAscii(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QByteArray encodeLine(const QString& text) { return isAscii(text) ? text.toLatin1() : win::toAnsi(text); }

// The kind, name and value of a line from its (decoded) text.
template <typename View> void readLine(Line& l, View line)
{
    const View text = trimBlanks(line);
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            l.kind = Line::Section;
            l.name = trimBlanks(text.mid(1, close - 1)).toString();
        }
        return;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    l.kind = Line::Key;
    l.name = trimBlanks(text.left(eq)).toString();
    l.value = unquote(trimBlanks(text.mid(eq + 1)));
}

// An ASCII line is read from its bytes; any other is decoded by the ANSI rules of the
// platform layer, which also say what bytes that are not valid GBK read as.
Line parseLine(const QByteArray& raw)
{
    Line l;
    l.raw = raw;
    if (isAscii(raw))
        readLine(l, QLatin1StringView(raw));
    else
        readLine(l, QStringView(win::fromAnsi(raw)));
    return l;
}

// Lines end at LF, CR or CR LF.
Lines parseLines(const QByteArray& all)
{
    Lines lines;
    lines.reserve(size_t(all.count('\n')) + 1);
    const char* const data = all.constData();
    const qsizetype size = all.size();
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
        lines.push_back(parseLine(all.mid(start, end - start)));
        if (end < size && data[end] == '\r')
            ++end;
        if (end < size && data[end] == '\n')
            ++end;
        start = end;
    }
    return lines;
}

// Range [begin, end) of the first section of that name: begin is the header's index.
// headers lists the indexes of the section lines, in order.
std::optional<std::pair<size_t, size_t>> findSection(const Lines& lines, const std::vector<size_t>& headers,
                                                     const QString& section)
{
    const QStringView want = trimBlanks(section);
    for (size_t h = 0; h < headers.size(); ++h) {
        if (equalNames(lines[headers[h]].name, want))
            return std::make_pair(headers[h], h + 1 < headers.size() ? headers[h + 1] : lines.size());
    }
    return std::nullopt;
}

const Line* findKey(const Lines& lines, const std::vector<size_t>& headers, const QString& section,
                    const QString& key)
{
    const auto range = findSection(lines, headers, section);
    if (!range)
        return nullptr;
    const QStringView want = trimBlanks(key);
    for (size_t i = range->first + 1; i < range->second; ++i)
        if (lines[i].kind == Line::Key && equalNames(lines[i].name, want))
            return &lines[i];
    return nullptr;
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

Line makeKeyLine(const QString& key, const QString& value)
{
    return parseLine(encodeLine(key + QLatin1Char('=') + value));
}

// Parses an integer as Delphi's StrToInt does: optional sign and decimal digits, or
// hexadecimal after "0x"/"0X"/"$" (up to 32 bits, taken as a signed value).
std::optional<int> parseInteger(const QString& s)
{
    QString t = s;
    bool neg = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        neg = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || t.startsWith(QLatin1Char('$'))) {
        const QString digits = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        for (QChar c : digits)
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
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

} // namespace

TIniText::TIniText(const QByteArray& bytes) : m_lines(parseLines(bytes)) { }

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

QByteArray TIniText::Bytes() const
{
    QByteArray out;
    for (const Line& l : m_lines) {
        out += l.raw;
        out += "\r\n";
    }
    return out;
}

QString TIniText::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = findKey(m_lines, headers(), section, key);
    return l ? l->value : def;
}

int TIniText::ReadInteger(const QString& section, const QString& key, int def) const
{
    return parseInteger(ReadString(section, key, QString())).value_or(def);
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
    const auto range = findSection(m_lines, headers(), sec);
    m_indexed = false; // every way below changes the lines
    if (!range) {
        m_lines.push_back(parseLine(encodeLine(QLatin1Char('[') + sec + QLatin1Char(']'))));
        m_lines.push_back(makeKeyLine(k, v));
        return;
    }
    size_t lastKey = range->first;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        Line& l = m_lines[i];
        if (l.kind != Line::Key)
            continue;
        if (equalNames(l.name, k)) {
            // Keep the existing key name as it is on disk, byte for byte: a name with
            // bytes that are not GBK would not come back from its decoded text.
            const qsizetype eq = l.raw.indexOf('=');
            QByteArray name = eq >= 0 ? l.raw.left(eq) : QByteArray();
            while (!name.isEmpty() && (name.front() == ' ' || name.front() == '\t'))
                name.remove(0, 1);
            while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\t'))
                name.chop(1);
            Line kept = eq >= 0 ? parseLine(name + '=' + encodeLine(v)) : Line();
            l = kept.kind == Line::Key && kept.name == l.name ? kept : makeKeyLine(l.name, v);
            return;
        }
        lastKey = i;
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(lastKey + 1), makeKeyLine(k, v));
}

// A section counts as existing when it holds at least one key, as in the VCL.
bool TIniText::SectionExists(const QString& section) const { return !ReadSection(section).isEmpty(); }

bool TIniText::ValueExists(const QString& section, const QString& key) const
{
    return findKey(m_lines, headers(), section, key) != nullptr;
}

QStringList TIniText::ReadSections() const
{
    QStringList out;
    for (const Line& l : m_lines) {
        if (l.kind != Line::Section)
            continue;
        bool seen = false;
        for (const QString& s : out)
            seen = seen || equalNames(s, l.name);
        if (!seen)
            out.append(l.name);
    }
    return out;
}

QStringList TIniText::ReadSection(const QString& section) const
{
    QStringList out;
    const auto range = findSection(m_lines, headers(), section);
    if (!range)
        return out;
    for (size_t i = range->first + 1; i < range->second; ++i)
        if (m_lines[i].kind == Line::Key)
            out.append(m_lines[i].name);
    return out;
}

QStringList TIniText::ReadSectionValues(const QString& section) const
{
    QStringList out;
    const auto range = findSection(m_lines, headers(), section);
    if (!range)
        return out;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        const Line& l = m_lines[i];
        if (l.kind != Line::Key)
            continue;
        // The value of a repeated key is that of its first line, as a lookup gives it.
        size_t first = range->first + 1;
        while (first < i && !(m_lines[first].kind == Line::Key && equalNames(m_lines[first].name, l.name)))
            ++first;
        out.append(l.name + QLatin1Char('=') + m_lines[first].value);
    }
    return out;
}

bool TIniText::EraseSection(const QString& section)
{
    bool changed = false;
    while (const auto range = findSection(m_lines, headers(), section)) {
        m_lines.erase(m_lines.begin() + std::ptrdiff_t(range->first),
                      m_lines.begin() + std::ptrdiff_t(range->second));
        m_indexed = false;
        changed = true;
    }
    return changed;
}

bool TIniText::DeleteKey(const QString& section, const QString& key)
{
    const auto range = findSection(m_lines, headers(), section);
    if (!range)
        return false;
    const QStringView want = trimBlanks(key);
    bool changed = false;
    for (size_t i = range->second; i-- > range->first + 1;) {
        if (m_lines[i].kind == Line::Key && equalNames(m_lines[i].name, want)) {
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
