// The registry hive file: read, written and read again gives the same hive; the
// registry functions read a hive of these bytes without fault; and the hive text in
// memory takes a few changes: values written read back, a deleted value and a deleted
// key are gone, and the text after the changes reads back as the changed hive.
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

    win::RegHiveText memory(bytes);
    const QByteArray text = memory.Bytes();
    const win::RegHiveText again(text);
    FUZZ_CHECK(!again.Damaged());
    FUZZ_CHECK(again.Bytes() == text);
    // The changes, on the first two keys (and a key made for them).
    const QString value = QStringLiteral("a\"b\\c\r\n\td");
    QStringList changed = memory.SubKeys(QString()).mid(0, 2);
    changed << QStringLiteral("Software\\pravik");
    for (const QString& key : changed) {
        const QString name = memory.ValueNames(key).value(0);
        FUZZ_CHECK(memory.WriteString(key, QStringLiteral("pravik"), value));
        FUZZ_CHECK(memory.WriteInteger(key, name, -42));
        FUZZ_CHECK(memory.ReadString(key, QStringLiteral("pravik")) == value);
        FUZZ_CHECK(memory.ReadInteger(key, name) == -42);
        FUZZ_CHECK(memory.QueryValueType(key, name) == win::REG_DWORD);
    }
    FUZZ_CHECK(memory.DeleteValue(changed.first(), QStringLiteral("pravik")));
    FUZZ_CHECK(!memory.ValueExists(changed.first(), QStringLiteral("pravik")));
    const QStringList subs = memory.SubKeys(QString());
    const bool erase = subs.size() > 2;
    if (erase)
        FUZZ_CHECK(memory.DeleteKey(subs.last()));
    const win::RegHiveText after(memory.Bytes());
    FUZZ_CHECK(!after.Damaged());
    FUZZ_CHECK(after.SubKeys(QString()).size() == subs.size() - (erase ? 1 : 0));
    for (const QString& key : changed) {
        FUZZ_CHECK(after.ValueNames(key) == memory.ValueNames(key));
        FUZZ_CHECK(after.ReadString(key, QStringLiteral("pravik"))
                   == memory.ReadString(key, QStringLiteral("pravik")));
    }
    return 0;
}
