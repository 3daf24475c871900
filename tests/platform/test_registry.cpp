// The registry store: keys and values, case, enumeration, damage, other processes.
#include <gtest/gtest.h>

#include <QFile>

#include "HelperProcess.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"

using namespace win;
using pravik::test::HelperProcess;

// Checks that key paths and value names match in any letter case, that outer backslashes on a key
// path name the same key, and that integers and strings keep their types when read back.
TEST(Registry, ValuesKeysAndCase)
{
    const QString k = "Software\\Pravik\\Test";
    // The value holds a non-ASCII character, quotes, a backslash, CR and LF, so whatever escaping
    // the hive file uses must bring each of them back unchanged.
    ASSERT_TRUE(RegWriteString(Hive::HKCU, k, "Name", "值 \"quoted\"\\\r\nline"));
    ASSERT_TRUE(RegWriteInteger(Hive::HKCU, k, "Count", -42));
    // Leading and trailing backslashes and another letter case still name k. The empty value name
    // is the key's default value, read back through k below.
    ASSERT_TRUE(RegWriteString(Hive::HKCU, "\\software\\PRAVIK\\test\\", "", "default"));
    EXPECT_EQ(RegReadString(Hive::HKCU, "SOFTWARE\\pravik\\TEST", "NAME"), "值 \"quoted\"\\\r\nline");
    EXPECT_EQ(RegReadInteger(Hive::HKCU, k, "count"), -42);
    // An integer also reads as its decimal text. The reverse does not hold: reading a string value
    // as an integer gives nullopt.
    EXPECT_EQ(RegReadString(Hive::HKCU, k, "Count"), "-42");
    EXPECT_EQ(RegReadString(Hive::HKCU, k, ""), "default");
    EXPECT_EQ(RegReadInteger(Hive::HKCU, k, "Name"), std::nullopt);
    EXPECT_EQ(RegReadString(Hive::HKCU, k, "Missing"), std::nullopt);
    EXPECT_EQ(RegReadString(Hive::HKLM, k, "Name"), std::nullopt) << "hives are separate";
    // Names come back in the order they were first written. The default value's empty name is last
    // because it was written third.
    EXPECT_EQ(RegValueNames(Hive::HKCU, k), (QStringList{"Name", "Count", ""}));

    // Writing "name" in another case replaces the value of "Name" instead of adding one, and the
    // listed name keeps the spelling it was first written with.
    ASSERT_TRUE(RegWriteString(Hive::HKCU, k, "name", "second"));
    EXPECT_EQ(RegValueNames(Hive::HKCU, k), (QStringList{"Name", "Count", ""}))
        << "one value, first spelling";
    // Deleting matches the name in any case. A second delete of the same value finds nothing and
    // returns false.
    EXPECT_TRUE(RegDeleteValue(Hive::HKCU, k, "COUNT"));
    EXPECT_FALSE(RegValueExists(Hive::HKCU, k, "Count"));
    EXPECT_FALSE(RegDeleteValue(Hive::HKCU, k, "Count"));
}

// Subkeys come back as "a" before "B" even though B was created first. The list is therefore
// neither in creation order nor sorted by character code, where "B" would come first.
TEST(Registry, SubKeysAndRecursiveDelete)
{
    ASSERT_TRUE(RegCreateKey(Hive::HKLM, "Soft\\B"));
    // Writing a value under a deep path creates every missing key along it: a, deep and deeper.
    ASSERT_TRUE(RegWriteString(Hive::HKLM, "Soft\\a\\deep\\deeper", "v", "1"));
    EXPECT_EQ(RegSubKeys(Hive::HKLM, "soft"), (QStringList{"a", "B"}));
    EXPECT_TRUE(RegKeyExists(Hive::HKLM, "SOFT\\A\\Deep"));
    // Deleting a key removes its whole subtree, so deeper goes with a. Deleting it again returns
    // false, and so does deleting the root through an empty path.
    EXPECT_TRUE(RegDeleteKey(Hive::HKLM, "soft\\A"));
    EXPECT_FALSE(RegKeyExists(Hive::HKLM, "Soft\\a\\deep\\deeper"));
    EXPECT_EQ(RegSubKeys(Hive::HKLM, "Soft"), (QStringList{"B"}));
    EXPECT_FALSE(RegDeleteKey(Hive::HKLM, "Soft\\a"));
    EXPECT_FALSE(RegDeleteKey(Hive::HKLM, ""));
    // Listing a key that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(RegSubKeys(Hive::HKLM, "Nowhere").isEmpty());
}

// A hive file that cannot be parsed counts as holding nothing. The store still accepts writes to
// that hive and leaves a copy of the file with ".damaged" appended to its name.
TEST(Registry, DamagedFileGivesEmptyResults)
{
    // This gives .doc a value. After each damaged file replaces the hive, that value must no
    // longer be readable.
    ASSERT_TRUE(RegWriteString(Hive::HKCR, ".doc", "", "Word.Document"));
    // Hive files sit under PrefixDir()/registry, one file per hive, named after the hive's full
    // name.
    const QString file = PrefixDir() + "/registry/HKEY_CLASSES_ROOT.reg";
    struct Case {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"binary", QByteArray("\x00\xff\xfe[\x01\"", 6)},
        {"unclosed quote", "PRAVIK REGISTRY 1\n[.doc]\n@=\"Word.Document\n"},
        {"value before a key", "PRAVIK REGISTRY 1\n@=\"x\"\n"},
        {"bad integer", "PRAVIK REGISTRY 1\n[.doc]\n@=int:12z\n"},
    };
    // Each case overwrites the whole hive file before checking reads, a fresh write, a
    // case-insensitive read of that write, and the .damaged copy.
    for (const auto& tc : cases) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tc.content);
        f.close();
        // Nothing is salvaged from a damaged file. Even the cases whose [.doc] line is readable
        // give nullopt, unlike RegHiveText, which keeps readable lines.
        EXPECT_EQ(RegReadString(Hive::HKCR, ".doc", ""), std::nullopt) << tc.what;
        EXPECT_TRUE(RegWriteString(Hive::HKCR, ".txt", "", "txtfile")) << tc.what;
        EXPECT_EQ(RegReadString(Hive::HKCR, ".TXT", ""), "txtfile") << tc.what;
        EXPECT_TRUE(QFile::exists(file + ".damaged")) << tc.what;
    }
}

// Values may sit on the root key itself, named either by an empty path or by a lone backslash.
TEST(Registry, ValuesUnderTheRootKeyAreKept)
{
    ASSERT_TRUE(RegWriteString(Hive::HKCU, "", "x", "v"));
    ASSERT_TRUE(RegWriteInteger(Hive::HKCU, "\\", "n", 5));
    ASSERT_TRUE(RegWriteString(Hive::HKCU, "Software\\Other", "o", "1"));
    EXPECT_EQ(RegReadString(Hive::HKCU, "", "x"), "v");
    EXPECT_EQ(RegReadInteger(Hive::HKCU, "", "n"), 5);
    // The root lists only its own values, in write order. The value written under Software\Other
    // does not appear here.
    EXPECT_EQ(RegValueNames(Hive::HKCU, ""), (QStringList{"x", "n"}));

    // A hive file that holds a value under the root key keeps it through a write.
    const QString file = PrefixDir() + "/registry/HKEY_LOCAL_MACHINE.reg";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written by hand: a header line, a "[]" section for the root key, then a quoted
    // name with a string value.
    f.write("PRAVIK REGISTRY 1\n[]\n\"y\"=\"w\"\n");
    f.close();
    EXPECT_EQ(RegReadString(Hive::HKLM, "", "y"), "w");
    // Writing another key rewrites the hive file. The root value must survive that rewrite, and
    // the file must not be judged damaged.
    ASSERT_TRUE(RegWriteString(Hive::HKLM, "Software\\Other", "o", "1"));
    EXPECT_EQ(RegReadString(Hive::HKLM, "", "y"), "w");
    EXPECT_FALSE(QFile::exists(file + ".damaged"));
}

// Because the read below has already loaded the cache, "Theirs" can only be seen afterwards if the
// store notices that the file was changed by another process.
TEST(Registry, ValueWrittenByAnotherProcessIsSeen)
{
    const QString k = "Software\\Shared";
    ASSERT_TRUE(RegWriteString(Hive::HKCU, k, "Mine", "1"));
    EXPECT_EQ(RegReadString(Hive::HKCU, k, "Theirs"), std::nullopt); // loads the cache
    // The helper spells the key path in another case and answers "ok" once its write is done.
    EXPECT_EQ(HelperProcess::run({"regwrite", "HKCU", "software\\SHARED", "Theirs", "从另一个进程"}), "ok");
    EXPECT_EQ(RegReadString(Hive::HKCU, k, "THEIRS"), "从另一个进程");
    EXPECT_EQ(RegReadString(Hive::HKCU, k, "Mine"), "1") << "the other writer kept our value";
    // The helper reads "Mine" from the file, which shows that this process's write reached the
    // disk.
    EXPECT_EQ(HelperProcess::run({"regread", "HKCU", k, "Mine"}), "1");
}

// Two helpers and this process each write 40 different values into one key at the same time.
// Exactly 120 names afterwards means no writer overwrote another writer's values.
TEST(Registry, ConcurrentWritersLoseNothing)
{
    const QString k = "Software\\Concurrent";
    HelperProcess a({"regwritemany", "HKCU", k, "a", "40"});
    HelperProcess b({"regwritemany", "HKCU", k, "b", "40"});
    // This loop runs while both helpers are writing, so the three writers interleave.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(RegWriteInteger(Hive::HKCU, k, "c" + QString::number(i), i));
    // readLine waits for each helper's "ok", so all writes are finished before the names are
    // counted.
    EXPECT_EQ(a.readLine(), "ok");
    EXPECT_EQ(b.readLine(), "ok");
    EXPECT_EQ(RegValueNames(Hive::HKCU, k).size(), 120);
    EXPECT_EQ(RegReadInteger(Hive::HKCU, k, "b39"), 39);
}

// The hive text in memory reads the hive file as the registry functions do, and what
// it writes is what they read.
TEST(RegistryText, ReadsAndWritesTheHiveFilesText)
{
    const QString k = "Software\\Pravik\\Text";
    ASSERT_TRUE(RegWriteString(Hive::HKCU, k, "Name", "值 \"q\"\\\r\n"));
    ASSERT_TRUE(RegWriteInteger(Hive::HKCU, k + "\\Sub", "Count", 7));
    const QString hive = PrefixDir() + "/registry/HKEY_CURRENT_USER.reg";
    QFile f(hive);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // RegHiveText parses the raw bytes of the hive file just written. It works on that copy in
    // memory and does not go through the store.
    RegHiveText text(f.readAll());
    f.close();
    EXPECT_FALSE(text.Damaged());
    // The parsed text must agree with the store, even when key and value names are spelled
    // differently.
    EXPECT_EQ(text.ReadString("software\\PRAVIK\\text", "name"), RegReadString(Hive::HKCU, k, "Name"));
    EXPECT_EQ(text.ReadInteger(k + "\\sub", "COUNT"), 7);
    // A value written with RegWriteInteger has the type REG_DWORD in the text.
    EXPECT_EQ(text.QueryValueType(k + "\\Sub", "Count"), REG_DWORD);
    EXPECT_EQ(text.SubKeys(k), RegSubKeys(Hive::HKCU, k));

    // These changes stay in memory until Bytes() is written back over the hive file below. Only
    // then does the store read them.
    ASSERT_TRUE(text.WriteString(k, "name", "second"));
    ASSERT_TRUE(text.DeleteKey(k + "\\Sub"));
    // An empty value name writes the default value of Software\Other, and the write creates that
    // key.
    ASSERT_TRUE(text.WriteInteger("Software\\Other", "", -1));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.Bytes());
    f.close();
    EXPECT_EQ(RegReadString(Hive::HKCU, k, "Name"), "second");
    EXPECT_EQ(RegValueNames(Hive::HKCU, k), QStringList{"Name"}) << "first spelling kept";
    EXPECT_FALSE(RegKeyExists(Hive::HKCU, k + "\\Sub"));
    EXPECT_EQ(RegReadInteger(Hive::HKCU, "software\\other", ""), -1);
    // Both deletes must succeed, because the store read the keys back from the file the text
    // wrote.
    ASSERT_TRUE(RegDeleteKey(Hive::HKCU, "Software\\Other"));
    ASSERT_TRUE(RegDeleteKey(Hive::HKCU, k));
}

// Lines that cannot be read make the text damaged; the readable lines still count,
// and the text given back is whole.
TEST(RegistryText, DamageIsReportedAndReadableLinesCount)
{
    struct Case {
        const char* row;
        QByteArray bytes;
        bool damaged;
        // When this is nullopt, the row expects that no readable line gives Software\A a "v".
        std::optional<QString> value; // of Software\A, "v"
    };
    const Case cases[] = {
        {"Whole", "PRAVIK REGISTRY 1\n[Software\\A]\n\"v\"=\"x\"\n", false, "x"},
        {"Empty", "", false, std::nullopt},
        {"NoHeader", "[Software\\A]\n\"v\"=\"x\"\n", true, "x"},
        {"BadEscape", "PRAVIK REGISTRY 1\n[Software\\A]\n\"w\"=\"\\q\"\n\"v\"=\"x\"\n", true, "x"},
        {"ValueBeforeAnyKey", "PRAVIK REGISTRY 1\n\"v\"=\"y\"\n[Software\\A]\n", true, std::nullopt},
        {"IntegerNotANumber", "PRAVIK REGISTRY 1\n[Software\\A]\n\"v\"=int:x1\n", true, std::nullopt},
        {"ControlCharInKey", "PRAVIK REGISTRY 1\n[Software\\A\x01]\n\"v\"=\"x\"\n", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const RegHiveText text(c.bytes);
        EXPECT_EQ(text.Damaged(), c.damaged);
        // Readable lines still count: NoHeader and BadEscape give "x". In ValueBeforeAnyKey the
        // "v" line precedes any key, so Software\A gets nothing. The rows with a non-number
        // integer and a control character in the key drop those lines.
        EXPECT_EQ(text.ReadString("Software\\A", "v"), c.value);
        // Bytes() of even a damaged text must parse again without damage and give the same bytes.
        // One pass turns any input into a stable file.
        const RegHiveText again(text.Bytes());
        EXPECT_FALSE(again.Damaged());
        EXPECT_EQ(again.Bytes(), text.Bytes());
    }
}

// A key path finds its key whatever its letter case (also beyond ASCII), blanks around
// its parts and doubled or outer backslashes; a part that is missing or a control
// character finds nothing. The file's lines may end in CR LF.
TEST(RegistryText, KeyPathsFindTheirKeyWhateverTheSpelling)
{
    // Lines end in CR LF here, and names hold letters outside ASCII whose case must still fold.
    const RegHiveText text(
        QString::fromUtf8("PRAVIK REGISTRY 1\r\n[Software\\Größe\\Ärger]\r\n\"v\"=\"x\"\r\n").toUtf8());
    EXPECT_FALSE(text.Damaged());
    struct Case {
        const char* row;
        QString path;
        bool found;
        std::optional<QString> value; // "v" of the key
    };
    const Case cases[] = {
        {"AsWritten", QString::fromUtf8("Software\\Größe\\Ärger"), true, "x"},
        {"OtherCase", QString::fromUtf8("SOFTWARE\\GRÖßE\\ärger"), true, "x"},
        {"BlanksAndBackslashes", QString::fromUtf8("\\ Software \\\\größe\\ ÄRGER\\"), true, "x"},
        {"Parent", QString::fromUtf8("software\\größe"), true, std::nullopt},
        {"Root", QString(), true, std::nullopt},
        {"PartMissing", QString::fromUtf8("Software\\Ärger"), false, std::nullopt},
        {"ControlChar", QString::fromUtf8("Software\\Größe\\Ärger\x01"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The value name is passed as "V", so each found key is also matched by a value name in
        // another case.
        EXPECT_EQ(text.KeyExists(c.path), c.found);
        EXPECT_EQ(text.ReadString(c.path, "V"), c.value);
    }
    // The copy is independent of the original: deleting a key from changed leaves the subkey list
    // of text as it was.
    RegHiveText changed(text);
    ASSERT_TRUE(changed.DeleteKey(QString::fromUtf8("SOFTWARE\\GRÖßE\\ärger")));
    EXPECT_EQ(changed.SubKeys(QString::fromUtf8("software\\größe")), QStringList());
    // Subkey names come back with their stored spelling, not the spelling of the path used to ask.
    EXPECT_EQ(text.SubKeys(QString::fromUtf8("software\\größe")), QStringList{QString::fromUtf8("Ärger")});
}

// A key's name matches in any letter case as a value's name does: a Greek final sigma
// is the capital sigma's small letter for both.
TEST(RegistryText, KeyNamesMatchInAnyLetterCaseAsValueNamesDo)
{
    const RegHiveText text(
        QString::fromUtf8("PRAVIK REGISTRY 1\n[Software\\Οδός]\n\"Οδός\"=\"x\"\n").toUtf8());
    EXPECT_FALSE(text.Damaged());
    // The path and the value name are given in capitals, including an accented capital. The stored
    // "Οδός" ends in the final sigma, so matching must fold both small sigma forms onto the
    // capital.
    EXPECT_EQ(text.ReadString(QString::fromUtf8("SOFTWARE\\ΟΔΌΣ"), QString::fromUtf8("ΟΔΌΣ")), "x");
    // Listing returns the key's name with its stored spelling, final sigma included.
    EXPECT_EQ(text.SubKeys("software"), QStringList{QString::fromUtf8("Οδός")});
}

// A value name given again in one key (in any letter case, before or after other keys
// of the hive) counts once: in the place it was first given, with the name and the
// value it was given last.
TEST(RegistryText, AValueGivenTwiceKeepsItsPlaceAndTakesTheLastWriting)
{
    // Key A starts with "v0" as a string and then gets v1 to v11 as integers equal to their
    // numbers.
    QByteArray bytes = "PRAVIK REGISTRY 1\n[A]\n\"v0\"=\"first\"\n";
    for (int i = 1; i < 12; ++i)
        bytes += "\"v" + QByteArray::number(i) + "\"=int:" + QByteArray::number(i) + "\n";
    // "[a]" opens A again in another case after B. There it gives V0 and V11 a second time, with
    // new spellings and new values.
    bytes += "[B]\n\"v0\"=\"other key\"\n[a]\n\"V0\"=\"second\"\n\"V11\"=\"text\"\n";
    const RegHiveText text(bytes);
    EXPECT_FALSE(text.Damaged());
    const QStringList names = text.ValueNames("A");
    // Twelve names, v0 to v11: the repeated names are not added a second time.
    ASSERT_EQ(names.size(), 12);
    // The parser shows a repeated name with its last spelling, in its first place. A case-changed
    // write through RegWriteString, as above, kept the first spelling instead.
    EXPECT_EQ(names.front(), "V0");
    EXPECT_EQ(names.back(), "V11");
    EXPECT_EQ(text.ReadString("A", "v0"), "second");
    // v11 was first an integer and then a string, so the last writing decides the type as well as
    // the value.
    EXPECT_EQ(text.QueryValueType("A", "v11"), REG_SZ);
    EXPECT_EQ(text.ReadInteger("A", "v5"), 5);
    // B's v0 is separate from A's, even though it sits between A's two sections.
    EXPECT_EQ(text.ReadString("B", "v0"), "other key");
}
