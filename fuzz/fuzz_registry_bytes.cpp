// The registry hive text in memory, as the parser reads it: every key and value reads
// without fault and a value's type agrees with its reading. The round trip and the
// changes are fuzzed through the file (fuzz_registry), at a file's pace.
#include "FuzzSupport.h"
#include "platform/WinRegistry.h"

#include <algorithm>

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
    const QStringList names = hive.ValueNames(key);
    for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 8); ++i) {
        const QString& name = names[i];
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
    const win::RegHiveText hive(Bytes(data, size));
    int budget = 16;
    readAll(hive, QString(), budget);
    return 0;
}
