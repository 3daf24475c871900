#pragma once
// Unpacking of the question's material archive (a ZIP file, optionally with a
// password). Every entry is checked before anything is written: no absolute name, no
// drive prefix, no "." or ".." component, no link entry, no folder of the target that
// leads elsewhere, limits on the number of entries, the unpacked size and the
// compression ratio (TArchiveLimits). Each file is written beside its final name and
// renamed only when it was read completely with a matching checksum.
//
// Entry names follow the archive's own flag: the UTF-8 bit of an entry (or its
// Unicode path field) means UTF-8, anything else is the ANSI code page (GBK); the
// bytes are never guessed at.
#include <QByteArray>
#include <QString>
#include <functional>

// What a material archive may make the client hold. A material is unpacked once and
// copied twice (the program's and the practice folder's copy): the bounds keep a small
// download from growing into gigabytes, while a real material (documents, pictures, a
// few hundred MB of mixed content) passes. Tests lower them through ArchiveLimits().
struct TArchiveLimits {
    qint64 maxEntries = 20000;
    // The whole archive unpacked: refused at this size and above.
    qint64 maxUnpackedBytes = qint64(1) << 30; // 1 GiB
    // One entry of more than entryRatioFloor bytes: unpacked : packed. Deflate itself
    // cannot pass about 1032 : 1 (a blank bitmap comes close); only other methods reach
    // absurd ratios.
    qint64 maxEntryRatio = 2000;
    qint64 entryRatioFloor = qint64(1) << 20; // 1 MiB
    // The whole archive, once it unpacks to more than archiveRatioFloor bytes: unpacked
    // : the archive's own bytes. Many small entries of zeros each pass the entry's
    // bound; together they do not.
    qint64 maxArchiveRatio = 100;
    qint64 archiveRatioFloor = qint64(128) << 20; // 128 MiB
};
TArchiveLimits& ArchiveLimits();

// The listing of an archive with every check of ExtractZipArchive that needs no target
// folder and no password: ok with the bytes it unpacks to; else error says why and
// overLimits tells a refusal for the bounds above from a broken or unsafe archive.
struct TZipListing {
    bool ok = false;
    bool overLimits = false;
    qint64 unpackedBytes = 0;
    QString error;
};
TZipListing ListZipArchive(const QString& archiveFile);

// Unpacks archiveFile into targetDir (created as needed). On failure *error says why
// (empty when there is nothing to report).
bool ExtractZipArchive(const QString& archiveFile, const QString& targetDir, const QString& password,
                       QString* error);

// Reads an archive held in memory as ExtractZipArchive reads its file, without
// writing anything: the listing with every check on it (entry names, links, the
// limits), then every file entry decompressed (decrypted with the password) with its
// size and checksum checked. `content` (when set) receives each file entry's bytes in
// chunks, each with the entry's relative Windows path; returning false stops the
// reading as a failure. Not covered: what depends on the target folder (folders that
// lead elsewhere, existing links or folders in a file's place), and the writing itself.
// On failure *error says why; `label` names the archive in it.
using ZipContentSink = std::function<bool(const QString& relativePath, const char* data, qint64 size)>;
bool ReadZipArchive(const QByteArray& archive, const QString& password, const ZipContentSink& content,
                    QString* error, const QString& label = QStringLiteral("archive"));

// The name of an entry from its raw bytes: UTF-8 when the archive marks the name as
// UTF-8, else the ANSI code page.
QString DecodeZipEntryName(const QByteArray& raw, bool markedUtf8);
