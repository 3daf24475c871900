#include "environment/ArchiveExtract.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <zip.h>

#include <memory>

#include "common/PathUtils.h"
#include "platform/Ansi.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"

namespace {

// The components of a safe relative entry name, or an empty list when the name is
// unsafe (absolute, drive prefix, "." or ".." component, control character, colon).
QStringList safeComponents(const QString& name, QString* why)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty()) {
        *why = QStringLiteral("empty name");
        return {};
    }
    if (n.startsWith(QLatin1Char('/'))) {
        *why = QStringLiteral("absolute path");
        return {};
    }
    for (const QChar c : n) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            *why = QStringLiteral("control character");
            return {};
        }
        if (c == QLatin1Char(':')) {
            *why = QStringLiteral("drive prefix or stream name");
            return {};
        }
    }
    QStringList parts;
    for (const QString& p : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QStringLiteral(".") || p == QStringLiteral("..")) {
            *why = QStringLiteral("relative component");
            return {};
        }
        parts << p;
    }
    if (parts.isEmpty())
        *why = QStringLiteral("empty name");
    return parts;
}

bool isSymlinkEntry(zip_t* za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    // The Unix file type in the upper half of the external attributes.
    constexpr zip_uint32_t kUnixFileTypeMask = 0170000;
    constexpr zip_uint32_t kUnixSymbolicLink = 0120000;
    return ((attributes >> 16) & kUnixFileTypeMask) == kUnixSymbolicLink;
}

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};

// True when the archive marks the entry's name as UTF-8: the general-purpose UTF-8
// bit, or an Info-ZIP Unicode path field (which libzip puts in place of the name).
// libzip's strict reading gives the stored bytes unchanged for such a name and
// converts any other name from code page 437, so a name with bytes above 0x7f reads
// the same both ways exactly when it is marked as UTF-8.
bool nameMarkedUtf8(zip_t* za, zip_uint64_t index, const QByteArray& raw)
{
    const char* strict = zip_get_name(za, index, ZIP_FL_ENC_STRICT);
    return strict && QByteArray(strict) == raw;
}

using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// An archive read from memory; libzip keeps no copy, so bytes must outlive it.
ZipPtr openZipBytes(const QByteArray& bytes)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    zip_error_fini(&err);
    if (!src)
        return nullptr;
    zip_error_init(&err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!za)
        zip_source_free(src);
    return ZipPtr(za);
}

struct Entry {
    zip_uint64_t index;
    QString relativePath; // components joined by backslashes
    bool isDir;
    zip_uint64_t size;
    bool encrypted;
    zip_uint16_t encryptionMethod;
};

// The listing: every entry is checked before anything is read or written, the whole
// archive (of packedBytes bytes) against the limits. False with *error set at the
// first entry that fails a check (and *overLimits when it was a limit).
bool listEntries(zip_t* za, const QString& label, qint64 packedBytes, QList<Entry>* entries, QString* error,
                 bool* overLimits = nullptr)
{
    const auto fail = [error](const QString& detail) {
        *error = detail;
        return false;
    };
    const auto overLimit = [&](const QString& detail) {
        if (overLimits)
            *overLimits = true;
        return fail(label + QStringLiteral(": ") + detail);
    };
    const TArchiveLimits limits = ArchiveLimits();
    const auto maxTotal = static_cast<zip_uint64_t>(qMax<qint64>(limits.maxUnpackedBytes, 0));
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        return fail(label + QStringLiteral(": unreadable listing"));
    if (count > limits.maxEntries)
        return overLimit(QStringLiteral("too many entries"));
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za, idx, ZIP_FL_ENC_RAW);
        if (!raw)
            return fail(label + QStringLiteral(": unreadable entry name"));
        const QByteArray rawName(raw);
        const QString name = DecodeZipEntryName(rawName, nameMarkedUtf8(za, idx, rawName));
        QString why;
        const QStringList parts = safeComponents(name, &why);
        if (parts.isEmpty())
            return fail(label + QStringLiteral(": unsafe entry \"") + name + QStringLiteral("\" (") + why
                        + QStringLiteral(")"));
        if (isSymlinkEntry(za, idx))
            return fail(label + QStringLiteral(": symbolic link entry \"") + name + QStringLiteral("\""));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, idx, 0, &st) != 0)
            return fail(label + QStringLiteral(": unreadable entry \"") + name + QStringLiteral("\""));
        const bool isDir = rawName.endsWith('/') || rawName.endsWith('\\');
        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (size >= maxTotal || total + size >= maxTotal)
            return overLimit(QStringLiteral("unpacked size above the limit"));
        if (size > static_cast<zip_uint64_t>(limits.entryRatioFloor)
            && size / qMax<zip_uint64_t>(packed, 1) > static_cast<zip_uint64_t>(limits.maxEntryRatio))
            return overLimit(QStringLiteral("compression ratio of \"") + name
                             + QStringLiteral("\" above the limit"));
        total += size;
        const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        entries->append({idx, parts.join(QLatin1Char('\\')), isDir, size, encrypted, st.encryption_method});
    }
    // The sizes are the listing's; reading an entry stops where its size ends.
    const auto packed = static_cast<zip_uint64_t>(qMax<qint64>(packedBytes, 1));
    if (total > static_cast<zip_uint64_t>(limits.archiveRatioFloor)
        && total / packed > static_cast<zip_uint64_t>(limits.maxArchiveRatio))
        return overLimit(QStringLiteral("compression ratio of the archive above the limit"));
    return true;
}

// Opens a file entry for reading (decrypting with the password); null with *why set.
ZipFilePtr openEntry(zip_t* za, const Entry& e, const QByteArray& password, QString* why)
{
    // libzip leaks what it built for an entry whose encryption method it does not know
    // when it fails to open it; such an entry is refused with libzip's own message.
    if (e.encrypted && !zip_encryption_method_supported(e.encryptionMethod, 0)) {
        zip_error_t err;
        zip_error_init_with_code(&err, ZIP_ER_ENCRNOTSUPP);
        *why = QString::fromLocal8Bit(zip_error_strerror(&err));
        zip_error_fini(&err);
        return nullptr;
    }
    ZipFilePtr zf(e.encrypted ? zip_fopen_index_encrypted(za, e.index, 0, password.constData())
                              : zip_fopen_index(za, e.index, 0));
    if (!zf)
        *why = QString::fromLocal8Bit(zip_strerror(za));
    return zf;
}

// Reads an opened entry to its end through write, which returns false when it cannot
// take the bytes. The entry must give exactly the size of the listing (libzip checks
// the checksum at the end). False with *why set.
template <typename Write> bool copyEntry(zip_file_t* zf, zip_uint64_t size, Write write, QString* why)
{
    char buffer[64 * 1024];
    zip_uint64_t done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer, sizeof buffer);
        if (n < 0) {
            *why = QString::fromLocal8Bit(zip_file_strerror(zf));
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<zip_uint64_t>(n);
        if (done > size || !write(buffer, qint64(n))) {
            *why = QStringLiteral("size does not match the listing");
            return false;
        }
    }
    if (done != size) {
        *why = QStringLiteral("size does not match the listing");
        return false;
    }
    return true;
}

} // namespace

TArchiveLimits& ArchiveLimits()
{
    static TArchiveLimits limits;
    return limits;
}

TZipListing ListZipArchive(const QString& archiveFile)
{
    TZipListing listing;
    try {
        const QString hostArchive = win::toHost(archiveFile);
        int err = 0;
        const ZipPtr za(hostArchive.isEmpty()
                            ? nullptr
                            : zip_open(QFile::encodeName(hostArchive).constData(), ZIP_RDONLY, &err));
        if (!za) {
            listing.error = archiveFile + QStringLiteral(" cannot be opened");
            return listing;
        }
        QList<Entry> entries;
        if (!listEntries(za.get(), archiveFile, QFileInfo(hostArchive).size(), &entries, &listing.error,
                         &listing.overLimits))
            return listing;
        for (const Entry& e : entries)
            listing.unpackedBytes += qint64(e.size);
        listing.ok = true;
    } catch (...) {
        listing.error = archiveFile + QStringLiteral(" cannot be read");
    }
    return listing;
}

QString DecodeZipEntryName(const QByteArray& raw, bool markedUtf8)
{
    if (markedUtf8) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(raw);
        if (!utf8.hasError())
            return text;
    }
    return win::fromAnsi(raw);
}

bool ReadZipArchive(const QByteArray& archive, const QString& password, const ZipContentSink& content,
                    QString* error, const QString& label)
{
    try {
        const auto fail = [error](const QString& detail) {
            *error = detail;
            return false;
        };
        const ZipPtr za = openZipBytes(archive);
        if (!za)
            return fail(label + QStringLiteral(" cannot be opened"));
        QList<Entry> entries;
        if (!listEntries(za.get(), label, archive.size(), &entries, error))
            return false;
        const QByteArray pw = password.toUtf8();
        for (const Entry& e : entries) {
            if (e.isDir)
                continue;
            QString why;
            const ZipFilePtr zf = openEntry(za.get(), e, pw, &why);
            const auto write = [&](const char* data, qint64 n) {
                return !content || content(e.relativePath, data, n);
            };
            if (!zf || !copyEntry(zf.get(), e.size, write, &why))
                return fail(e.relativePath + QStringLiteral(": ") + why);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ExtractZipArchive(const QString& archiveFile, const QString& targetDir, const QString& password,
                       QString* error)
{
    try {
        const auto fail = [error](const QString& detail) {
            *error = detail;
            return false;
        };
        if (!pathutil::DirectoryExists(targetDir) && !pathutil::ForceDirectories(targetDir))
            return false;
        const QString hostArchive = win::toHost(archiveFile);
        if (hostArchive.isEmpty() || win::toHost(targetDir).isEmpty())
            return false;
        const QString target = pathutil::IncludeTrailingBackslash(targetDir);

        int err = 0;
        const ZipPtr za(zip_open(QFile::encodeName(hostArchive).constData(), ZIP_RDONLY, &err));
        if (!za)
            return fail(archiveFile + QStringLiteral(" cannot be opened"));
        QList<Entry> entries;
        if (!listEntries(za.get(), archiveFile, QFileInfo(hostArchive).size(), &entries, error))
            return false;

        const QByteArray pw = password.toUtf8();
        for (const Entry& e : entries) {
            const QString winPath = target + e.relativePath;
            // A folder of the target that is a link elsewhere must not redirect writes:
            // checked before and after the folders are made.
            const QString folder = e.isDir ? winPath : pathutil::ExtractFilePath(winPath);
            if (!win::IsInsideFolder(folder, target))
                return fail(winPath + QStringLiteral(" leaves the target folder"));
            if (!pathutil::ForceDirectories(folder))
                return fail(folder + QStringLiteral(" cannot be created"));
            if (!win::IsInsideFolder(folder, target))
                return fail(winPath + QStringLiteral(" leaves the target folder"));
            if (e.isDir)
                continue;
            const QString hostFile = win::toHost(winPath);
            if (hostFile.isEmpty())
                return fail(winPath + QStringLiteral(" has no host path"));
            if (win::IsLink(winPath) || win::PathIsDir(winPath))
                return fail(winPath + QStringLiteral(" is a link or a folder"));

            QString why;
            const ZipFilePtr zf = openEntry(za.get(), e, pw, &why);
            if (!zf)
                return fail(winPath + QStringLiteral(": ") + why);

            // Written beside the final file and renamed only when the entry was read
            // completely with a matching checksum.
            win::BesideFile out(winPath);
            if (!out.Open())
                return fail(winPath + QStringLiteral(" cannot be written"));
            if (!copyEntry(
                    zf.get(), e.size, [&](const char* data, qint64 n) { return out.Write(data, n); }, &why)) {
                out.Cancel();
                return fail(winPath + QStringLiteral(": ") + why);
            }
            if (!out.Commit())
                return fail(winPath + QStringLiteral(" cannot be written"));
        }
        return true;
    } catch (...) {
        return false;
    }
}
