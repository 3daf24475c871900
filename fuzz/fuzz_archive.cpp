// The material archive unpacked into a temporary folder: whatever the bytes, nothing
// is written outside the target folder and no link is made; an archive that the
// reading in memory refuses is not unpacked either.
#include <QDirIterator>
#include <QFileInfo>

#include "FuzzSupport.h"
#include "environment/ArchiveExtract.h"
#include "platform/WinPaths.h"

using namespace pravik::fuzz;

namespace {

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList rootEntries = [] {
        QDir().mkpath(Root() + QStringLiteral("/zip"));
        return entriesOf(Root());
    }();
    const QString base = Root() + QStringLiteral("/zip");
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    WriteHost(base + QStringLiteral("/m.zip"), Bytes(data, size));
    const QString target = base + QStringLiteral("/out");
    // Half of the inputs are tried with a password, so that encrypted entries are read.
    const QString password = size && (data[size - 1] & 1) ? QStringLiteral("pravik") : QString();
    QString error;
    const bool extracted = ExtractZipArchive(win::fromHost(base + QStringLiteral("/m.zip")),
                                             win::fromHost(target), password, &error);
    QString readError;
    if (!ReadZipArchive(Bytes(data, size), password, {}, &readError))
        FUZZ_CHECK(!extracted);

    FUZZ_CHECK(entriesOf(Root()) == rootEntries);
    for (const QString& e : entriesOf(base))
        FUZZ_CHECK(e == QLatin1String("m.zip") || e == QLatin1String("out"));
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        FUZZ_CHECK(!fi.isSymLink());
        FUZZ_CHECK(fi.canonicalFilePath().startsWith(canonicalTarget + QLatin1Char('/')));
    }
    return 0;
}
