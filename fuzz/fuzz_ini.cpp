// The INI file: every section, key and value read; then every key listed is written
// and read back, and the key list stays as it was. The file-backed reader answers as
// the text in memory does, and its writes leave the bytes the same writes give there.
// Then more changes on the text in memory: a written key reads back and no key is
// added or lost, a new key is added, a deleted key and an erased section are gone; and
// the text given back reads as the changed one, the sections it did not change as
// before.
#include "FuzzSupport.h"
#include "common/IniFile.h"
#include "platform/WinPaths.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString host = Root() + QStringLiteral("/ini/test.ini");
    WriteHost(host, Bytes(data, size));
    TIniFile ini(win::fromHost(host));
    TIniText text(Bytes(data, size));
    const QStringList sections = ini.ReadSections();
    FUZZ_CHECK(text.ReadSections() == sections);
    int written = 0;
    for (const QString& section : sections.mid(0, 8)) {
        const QStringList keys = ini.ReadSection(section);
        FUZZ_CHECK(ini.ReadSectionValues(section).size() == keys.size());
        FUZZ_CHECK(text.ReadSectionValues(section) == ini.ReadSectionValues(section));
        for (const QString& key : keys.mid(0, 16)) {
            FUZZ_CHECK(ini.ValueExists(section, key));
            ini.ReadString(section, key);
            ini.ReadInteger(section, key, -1);
        }
        // Write-then-read: the value comes back, and no key is added or lost.
        for (const QString& key : keys.mid(0, 4)) {
            const QString value = QStringLiteral("v%1").arg(++written);
            FUZZ_CHECK(ini.WriteString(section, key, value));
            text.WriteString(section, key, value);
            FUZZ_CHECK(ini.ReadString(section, key) == value);
            FUZZ_CHECK(ini.ReadSection(section).size() == keys.size());
        }
    }
    FUZZ_CHECK(ini.ReadSections().size() == sections.size());
    if (written) {
        QFile f(host);
        FUZZ_CHECK(f.open(QIODevice::ReadOnly) && f.readAll() == text.Bytes());
    }

    QList<QStringList> before;
    for (const QString& section : sections.mid(0, 8))
        before << text.ReadSectionValues(section);
    // The changes, on the first two sections.
    const QStringList changed = sections.mid(0, 2);
    for (int i = 0; i < changed.size(); ++i) {
        const QString& section = changed[i];
        const QStringList keys = text.ReadSection(section);
        const QString value = QStringLiteral("v%1").arg(i);
        if (!keys.isEmpty()) {
            text.WriteString(section, keys.last(), value);
            FUZZ_CHECK(text.ReadString(section, keys.last()) == value);
            FUZZ_CHECK(text.ReadSection(section).size() == keys.size());
        }
        const QString added = QStringLiteral("added%1").arg(i);
        const bool had = text.ValueExists(section, added);
        text.WriteString(section, added, QStringLiteral("-12"));
        FUZZ_CHECK(text.ReadSection(section).size() == keys.size() + (had ? 0 : 1));
        if (keys.size() > 1) {
            FUZZ_CHECK(text.DeleteKey(section, keys.first()));
            FUZZ_CHECK(!text.ValueExists(section, keys.first()));
        }
    }
    const bool erase = sections.size() > 2;
    if (erase)
        FUZZ_CHECK(text.EraseSection(sections.last()));
    const TIniText after(text.Bytes());
    FUZZ_CHECK(after.ReadSections().size() == sections.size() - (erase ? 1 : 0));
    for (int i = changed.size(); i < before.size(); ++i)
        if (!(erase && i == sections.size() - 1))
            FUZZ_CHECK(after.ReadSectionValues(sections[i]) == before[i]);
    for (int i = 0; i < changed.size(); ++i) {
        FUZZ_CHECK(after.ReadSectionValues(changed[i]) == text.ReadSectionValues(changed[i]));
        FUZZ_CHECK(after.ReadInteger(changed[i], QStringLiteral("added%1").arg(i), 0) == -12);
    }
    return 0;
}
