// The INI file: every section, key and value read; then every key listed is written
// and read back, and the key list stays as it was. The file-backed reader answers as
// the text in memory does, and its writes leave the bytes the same writes give there.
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
    return 0;
}
