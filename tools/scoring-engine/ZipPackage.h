#pragma once
// The entries of a ZIP package (OpenDocument, Office Open XML) held in memory.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct zip;

namespace doc {

class ZipPackage {
public:
    explicit ZipPackage(const QByteArray& bytes);
    // A package of entries already unpacked (name -> bytes), for the readers' fuzz
    // target: the readers meet the same parts without the archive around them.
    explicit ZipPackage(QHash<QString, QByteArray> entries);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool isOpen() const { return m_zip != nullptr || m_unpacked; }
    bool contains(const QString& name) const;
    // The bytes of an entry; empty when it is missing, unreadable or larger than the
    // limit that keeps a hostile package from filling the memory.
    QByteArray read(const QString& name) const;

private:
    QByteArray m_bytes; // the buffer the archive reads from lives as long as it
    ::zip* m_zip = nullptr;
    bool m_unpacked = false;
    QHash<QString, QByteArray> m_entries; // the entries of an unpacked package
};

} // namespace doc
