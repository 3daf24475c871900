#pragma once
// A Windows INI file: sections and keys case-insensitive, GBK on disk, CR LF line
// ends. Every write goes to disk at once and keeps the rest of the file, its order
// and its comments. A missing file reads as empty.
#include <QByteArray>
#include <QString>
#include <QAnyStringView>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// The text of an INI file held in memory: parsed from its bytes, read and changed by
// the same rules as TIniFile (which reads and writes through it), and given back as
// the bytes to store. A line that is not rewritten keeps its bytes exactly.
class TIniText {
public:
    explicit TIniText(const QByteArray& bytes = {});
    QByteArray Bytes() const; // every line with CR LF

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    void WriteString(const QString& section, const QString& key, const QString& value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names in order
    QStringList ReadSectionValues(const QString& section) const; // "key=value" lines
    // Both return whether anything was removed.
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // A line: its bytes lie in m_bytes, its name and value (blanks and tabs trimmed,
    // a value's surrounding quotes removed) in those bytes for an ASCII line, in
    // m_decoded for any other. No string is made for a line until it is read.
    struct Line {
        enum Kind : quint8 { Other, Section, Key } kind = Other;
        bool decoded = false;
        qsizetype from = 0, size = 0;
        qsizetype nameFrom = 0, nameSize = 0;
        qsizetype valueFrom = 0, valueSize = 0;
    };

private:
    Line addLine(QByteArrayView raw);
    void readLine(Line& l);
    QAnyStringView nameOf(const Line& l) const;
    QAnyStringView valueOf(const Line& l) const;
    QByteArrayView rawOf(const Line& l) const;
    std::optional<std::pair<size_t, size_t>> findSection(QStringView section) const;
    const Line* findKey(const QString& section, const QString& key) const;
    std::vector<size_t> firstOfEqualNames(const std::vector<size_t>& lines) const;
    const std::vector<size_t>& headers() const;

    // The bytes of the lines (the parsed text, then the lines written since, each
    // added at the end) and the decoded text of the lines that are not ASCII.
    QByteArray m_bytes;
    QString m_decoded;
    std::vector<Line> m_lines;
    // Where the section headers are, made on the first look-up after a change: a
    // look-up then passes the headers, not every line.
    mutable std::vector<size_t> m_headers;
    mutable bool m_indexed = false;
};

class TIniFile {
public:
    explicit TIniFile(const QString& winPath); // a Windows path (through win::toHost)
    const QString& FileName() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names in order
    QStringList ReadSectionValues(const QString& section) const; // "key=value" lines
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

private:
    TIniText load() const;
    bool save(const TIniText& text) const;
    QString m_path;
};
