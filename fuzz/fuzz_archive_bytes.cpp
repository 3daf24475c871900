// The material archive read in memory: whatever the bytes, the reading ends with a
// reason or with every file entry read, each under a safe relative name and never
// more than the listing's limit.
#include "FuzzSupport.h"
#include "environment/ArchiveExtract.h"

using namespace pravik::fuzz;

namespace {

// A relative Windows path that stays inside the folder it is put below.
bool isSafeRelative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('\\')) || path.contains(QLatin1Char('/'))
        || path.contains(QLatin1Char(':')))
        return false;
    for (const QString& part : path.split(QLatin1Char('\\'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        for (const QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Half of the inputs are tried with a password, so that encrypted entries are read.
    const QString password = size && (data[size - 1] & 1) ? QStringLiteral("pravik") : QString();
    qint64 total = 0;
    const auto content = [&](const QString& path, const char*, qint64 n) {
        FUZZ_CHECK(isSafeRelative(path));
        FUZZ_CHECK(n > 0);
        total += n;
        return true;
    };
    QString error;
    const bool ok = ReadZipArchive(Bytes(data, size), password, content, &error);
    FUZZ_CHECK(ok || !error.isEmpty());
    FUZZ_CHECK(total <= 2ll * 1024 * 1024 * 1024);
    return 0;
}
