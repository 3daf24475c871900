// The INI text in memory, as the parser reads it: every section, key and value reads
// without fault and the key lists agree with the lines. The changes and their round
// trips are fuzzed through the file (fuzz_ini), at a file's pace.
#include "FuzzSupport.h"
#include "common/IniFile.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TIniText ini(Bytes(data, size));
    const QStringList sections = ini.ReadSections();
    for (const QString& section : sections.mid(0, 8)) {
        const QStringList keys = ini.ReadSection(section);
        const QStringList lines = ini.ReadSectionValues(section);
        FUZZ_CHECK(lines.size() == keys.size());
        FUZZ_CHECK(ini.SectionExists(section) == !keys.isEmpty());
        for (const QString& key : keys.mid(0, 16)) {
            FUZZ_CHECK(ini.ValueExists(section, key));
            ini.ReadInteger(section, key, -1);
        }
    }
    return 0;
}
