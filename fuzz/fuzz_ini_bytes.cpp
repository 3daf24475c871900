// The INI text in memory: every section, key and value read. Then a few changes: a
// written key reads back and no key is added or lost, a new key is added, a deleted
// key and an erased section are gone; and the text given back reads as the changed
// one, the sections it did not change as before.
#include "FuzzSupport.h"
#include "common/IniFile.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIniText ini(Bytes(data, size));
    const QStringList sections = ini.ReadSections();
    QList<QStringList> before;
    for (const QString& section : sections.mid(0, 8)) {
        const QStringList keys = ini.ReadSection(section);
        const QStringList lines = ini.ReadSectionValues(section);
        FUZZ_CHECK(lines.size() == keys.size());
        before << lines;
        FUZZ_CHECK(ini.SectionExists(section) == !keys.isEmpty());
        for (const QString& key : keys.mid(0, 16)) {
            FUZZ_CHECK(ini.ValueExists(section, key));
            ini.ReadInteger(section, key, -1);
        }
    }

    // The changes, on the first two sections.
    const QStringList changed = sections.mid(0, 2);
    for (int i = 0; i < changed.size(); ++i) {
        const QString& section = changed[i];
        const QStringList keys = ini.ReadSection(section);
        const QString value = QStringLiteral("v%1").arg(i);
        if (!keys.isEmpty()) {
            ini.WriteString(section, keys.last(), value);
            FUZZ_CHECK(ini.ReadString(section, keys.last()) == value);
            FUZZ_CHECK(ini.ReadSection(section).size() == keys.size());
        }
        const QString added = QStringLiteral("added%1").arg(i);
        const bool had = ini.ValueExists(section, added);
        ini.WriteString(section, added, QStringLiteral("-12"));
        FUZZ_CHECK(ini.ReadSection(section).size() == keys.size() + (had ? 0 : 1));
        if (keys.size() > 1) {
            FUZZ_CHECK(ini.DeleteKey(section, keys.first()));
            FUZZ_CHECK(!ini.ValueExists(section, keys.first()));
        }
    }
    const bool erase = sections.size() > 2;
    if (erase)
        FUZZ_CHECK(ini.EraseSection(sections.last()));
    const TIniText after(ini.Bytes());
    FUZZ_CHECK(after.ReadSections().size() == sections.size() - (erase ? 1 : 0));
    for (int i = changed.size(); i < before.size(); ++i)
        if (!(erase && i == sections.size() - 1))
            FUZZ_CHECK(after.ReadSectionValues(sections[i]) == before[i]);
    for (int i = 0; i < changed.size(); ++i) {
        FUZZ_CHECK(after.ReadSectionValues(changed[i]) == ini.ReadSectionValues(changed[i]));
        FUZZ_CHECK(after.ReadInteger(changed[i], QStringLiteral("added%1").arg(i), 0) == -12);
    }
    return 0;
}
