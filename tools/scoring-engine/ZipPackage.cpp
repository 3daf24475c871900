/*
 * Gives read access to the entries of a zip package held in memory. The package either is opened
 * from raw bytes through libzip or is given as an already unpacked map of entry names to bytes.
 * contains and read answer from whichever form the constructor set up, and an entry that cannot be
 * found or read comes back empty.
 */
#include "ZipPackage.h"

#include <zip.h>

namespace doc {

namespace {
constexpr zip_uint64_t kMaxEntryBytes = 256ull * 1024 * 1024;
}

ZipPackage::ZipPackage(const QByteArray& bytes) : m_bytes(bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source is created with freep 0 and reads m_bytes' storage in place, so m_bytes
    // must live as long as m_zip.
    zip_source_t* src = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0,
                                                 &error);
    if (src) {
        m_zip = zip_open_from_source(src, ZIP_RDONLY, &error);
        // When opening fails, libzip leaves the source with the caller, so it is freed here; m_zip
        // then stays null, and lookups report nothing found.
        if (!m_zip)
            zip_source_free(src);
    }
    zip_error_fini(&error);
}

ZipPackage::ZipPackage(QHash<QString, QByteArray> entries) : m_unpacked(true), m_entries(std::move(entries))
{
}

ZipPackage::~ZipPackage()
{
    // Discarding closes the archive without writing anything back.
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipPackage::contains(const QString& name) const
{
    if (m_unpacked)
        return m_entries.contains(name);
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipPackage::read(const QString& name) const
{
    if (m_unpacked)
        return m_entries.value(name);
    if (!m_zip)
        return {};
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // Entries with no known size or larger than 256 MiB give an empty array, just as a missing
    // entry does.
    if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || st.size > kMaxEntryBytes)
        return {};
    zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
    if (!f)
        return {};
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    // A failed or short read also gives an empty array rather than partial data.
    if (got < 0 || zip_uint64_t(got) != st.size)
        return {};
    return out;
}

} // namespace doc
