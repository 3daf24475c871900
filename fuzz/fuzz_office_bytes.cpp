// The readers of the documents a student saves, on their parts in memory: the input is
// the entries of a package without the ZIP around them ("name\n<bytes>", the entries
// separated by a NUL byte); an entry named "flat" is read as a flat OpenDocument file.
// The ZIP layer of a real package is fuzzed by fuzz_office (and libzip's reading of
// archives by fuzz_archive_bytes).
#include <QHash>

#include "DocumentReader.h"
#include "FuzzSupport.h"
#include "OdfReader.h"
#include "ZipPackage.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QHash<QString, QByteArray> entries;
    const QByteArray bytes = Bytes(data, size);
    qsizetype at = 0;
    while (at <= bytes.size()) {
        qsizetype end = bytes.indexOf('\0', at);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView entry(bytes.constData() + at, end - at);
        const qsizetype newline = entry.indexOf('\n');
        if (newline > 0)
            entries.insert(QString::fromUtf8(entry.first(newline)), entry.sliced(newline + 1).toByteArray());
        at = end + 1;
    }
    const auto flat = entries.constFind(QStringLiteral("flat"));
    if (flat != entries.constEnd())
        doc::ReadFlatOdf(*flat);
    const doc::ReadResult r = doc::ReadPackage(doc::ZipPackage(std::move(entries)));
    FUZZ_CHECK(r.ok || !r.error.isEmpty());
    return 0;
}
