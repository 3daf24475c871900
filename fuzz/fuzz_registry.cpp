// The registry hive file: read, written and read again gives the same hive; and the
// registry functions read a hive of these bytes without fault.
#include "FuzzSupport.h"
#include "platform/PlatformInternal.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"

using namespace pravik::fuzz;

namespace {

// Every key and value below key, at most `budget` keys.
void readAll(const QString& key, int& budget)
{
    if (--budget < 0)
        return;
    for (const QString& name : win::RegValueNames(win::Hive::HKCU, key)) {
        FUZZ_CHECK(win::RegValueExists(win::Hive::HKCU, key, name));
        FUZZ_CHECK(win::RegReadString(win::Hive::HKCU, key, name).has_value());
        win::RegReadInteger(win::Hive::HKCU, key, name);
    }
    for (const QString& sub : win::RegSubKeys(win::Hive::HKCU, key))
        readAll(key.isEmpty() ? sub : key + QLatin1Char('\\') + sub, budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    bool damaged = false;
    const QByteArray once = win::detail::NormaliseHiveText(bytes, &damaged);
    bool damagedAgain = true;
    const QByteArray twice = win::detail::NormaliseHiveText(once, &damagedAgain);
    FUZZ_CHECK(!damagedAgain);
    FUZZ_CHECK(twice == once);

    // The same bytes as the hive of the registry functions. The file is replaced by a
    // new one (a new inode), so the registry's cache of the old file never answers.
    const QString hive = win::PrefixDir() + QStringLiteral("/registry/HKEY_CURRENT_USER.reg");
    QFile::remove(hive + QStringLiteral(".new"));
    WriteHost(hive + QStringLiteral(".new"), bytes);
    QFile::remove(hive);
    FUZZ_CHECK(QFile::rename(hive + QStringLiteral(".new"), hive));
    int budget = 64;
    readAll(QString(), budget);
    return 0;
}
