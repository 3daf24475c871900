#pragma once
// A Windows INI file: sections and keys case-insensitive, GBK on disk, CR LF line
// ends. Every write goes to disk at once and keeps the rest of the file, its order
// and its comments. A missing file reads as empty.
#include <QByteArray>
#include <QString>
#include <QStringList>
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

    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QByteArray raw; // the bytes on disk, without the line end
        QString name; // section name or key name (blanks and tabs trimmed)
        QString value; // key value (blanks and tabs trimmed, surrounding quotes removed)
    };

private:
    const std::vector<size_t>& headers() const;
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
