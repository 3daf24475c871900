// The registry hive text in memory: read, written and read again gives the same hive;
// every key and value reads without fault and a value's type agrees with its reading.
// Then a few changes: values written read back, a deleted value and a deleted key are
// gone, and the text after the changes reads back as the changed hive.
#include "FuzzSupport.h"
#include "platform/WinRegistry.h"

using namespace pravik::fuzz;

namespace {

QString childOf(const QString& key, const QString& sub)
{
    return key.isEmpty() ? sub : key + QLatin1Char('\\') + sub;
}

// The keys and values below key (at most `budget` keys, 8 values each): a value reads
// as a string, and an integer value reads as the number its text shows.
void readAll(const win::RegHiveText& hive, const QString& key, int& budget)
{
    if (--budget < 0)
        return;
    for (const QString& name : hive.ValueNames(key).mid(0, 8)) {
        const std::optional<QString> text = hive.ReadString(key, name);
        const std::optional<unsigned> type = hive.QueryValueType(key, name);
        FUZZ_CHECK(text.has_value() && type.has_value());
        if (*type == win::REG_DWORD) {
            const std::optional<qint64> number = hive.ReadInteger(key, name);
            FUZZ_CHECK(number.has_value() && QString::number(*number) == *text);
        }
    }
    for (const QString& sub : hive.SubKeys(key))
        readAll(hive, childOf(key, sub), budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    win::RegHiveText hive(Bytes(data, size));
    const QByteArray once = hive.Bytes();
    // The text read again is the same hive: nothing damaged, the same text.
    const win::RegHiveText again(once);
    FUZZ_CHECK(!again.Damaged());
    FUZZ_CHECK(again.Bytes() == once);
    int budget = 16;
    readAll(hive, QString(), budget);

    // The changes, on the first two keys (and a key made for them).
    const QString value = QStringLiteral("a\"b\\c\r\n\td");
    QStringList changed = hive.SubKeys(QString()).mid(0, 2);
    changed << QStringLiteral("Software\\pravik");
    for (const QString& key : changed) {
        const QString name = hive.ValueNames(key).value(0);
        FUZZ_CHECK(hive.WriteString(key, QStringLiteral("pravik"), value));
        FUZZ_CHECK(hive.WriteInteger(key, name, -42));
        FUZZ_CHECK(hive.ReadString(key, QStringLiteral("pravik")) == value);
        FUZZ_CHECK(hive.ReadInteger(key, name) == -42);
        FUZZ_CHECK(hive.QueryValueType(key, name) == win::REG_DWORD);
    }
    FUZZ_CHECK(hive.DeleteValue(changed.first(), QStringLiteral("pravik")));
    FUZZ_CHECK(!hive.ValueExists(changed.first(), QStringLiteral("pravik")));
    const QStringList subs = hive.SubKeys(QString());
    const bool erase = subs.size() > 2;
    if (erase)
        FUZZ_CHECK(hive.DeleteKey(subs.last()));
    const win::RegHiveText after(hive.Bytes());
    FUZZ_CHECK(!after.Damaged());
    FUZZ_CHECK(after.SubKeys(QString()).size() == subs.size() - (erase ? 1 : 0));
    for (const QString& key : changed) {
        FUZZ_CHECK(after.ValueNames(key) == hive.ValueNames(key));
        FUZZ_CHECK(after.ReadString(key, QStringLiteral("pravik"))
                   == hive.ReadString(key, QStringLiteral("pravik")));
    }
    return 0;
}
