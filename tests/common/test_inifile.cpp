#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/IniFile.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "support/TestEnv.h"

using pravik::test::TestEnv;

namespace {

QString freshIni(const QString& name, const QByteArray& content, bool write = true)
{
    const QString dir = TestEnv::freshDir(name);
    if (write) {
        QFile f(dir + "/test.ini");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    return win::fromHost(dir) + (win::fromHost(dir).endsWith('\\') ? "" : "\\") + "test.ini";
}

QByteArray bytesOf(const QString& winPath)
{
    QFile f(win::toHost(winPath));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// GBK bytes of "中文" and "值".
const QByteArray kZhongWen("\xd6\xd0\xce\xc4");
const QByteArray kZhi("\xd6\xb5");

TEST(IniFile, GbkRoundTripKeepsOrderAndComments)
{
    const QByteArray original = "; head comment\r\n"
                                "[LOCAL]\r\n"
                                "First=1\r\n"
                                "; inner comment\r\n"
                                "Name="
        + kZhongWen
        + "\r\n"
          "Last = end \r\n"
          "\r\n"
          "[Other]\r\n"
          "k=v\r\n";
    const QString path = freshIni("ini-roundtrip", original);
    TIniFile ini(path);

    EXPECT_EQ(ini.ReadString("local", "name"), QString::fromUtf8("中文"));
    ASSERT_TRUE(ini.WriteString("Local", "NAME", QString::fromUtf8("新值"))); // existing key
    ASSERT_TRUE(ini.WriteString("LOCAL", "Added", QString::fromUtf8("值"))); // new key
    ASSERT_TRUE(ini.WriteString("New", "x", "1")); // new section

    const QByteArray expected = "; head comment\r\n"
                                "[LOCAL]\r\n"
                                "First=1\r\n"
                                "; inner comment\r\n"
                                "Name=\xd0\xc2"
        + kZhi
        + "\r\n"
          "Last = end \r\n"
          "Added="
        + kZhi
        + "\r\n"
          "\r\n"
          "[Other]\r\n"
          "k=v\r\n"
          "[New]\r\n"
          "x=1\r\n";
    EXPECT_EQ(bytesOf(path), expected);
    EXPECT_EQ(TIniFile(path).ReadString("LOCAL", "Name"), QString::fromUtf8("新值"));
    EXPECT_EQ(ini.ReadSection("LOCAL"), QStringList({"First", "Name", "Last", "Added"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"LOCAL", "Other", "New"}));
}

TEST(IniFile, UntouchedLinesKeepTheirBytes)
{
    // An invalid GBK sequence and LF-only line ends elsewhere in the file.
    const QByteArray original = "[A]\nraw=\x81\x20"
                                "bad\nk=1\n";
    const QString path = freshIni("ini-raw", original);
    ASSERT_TRUE(TIniFile(path).WriteInteger("A", "k", 2));
    EXPECT_EQ(bytesOf(path),
              QByteArray("[A]\r\nraw=\x81\x20"
                         "bad\r\nk=2\r\n"));
}

TEST(IniFile, ReadingRules)
{
    const QByteArray content = "top=before any section\r\n"
                               "  [ Sec ]  \r\n"
                               "  Plain  =   spaced value\t \r\n"
                               "Quoted=\"  in quotes  \"\r\n"
                               "Single='x'\r\n"
                               "Half=\"open\r\n"
                               "Empty=\r\n"
                               "Dup=first\r\n"
                               "Dup=second\r\n"
                               "NoEquals\r\n"
                               ";Comment=no\r\n"
                               "Dec=42\r\n"
                               "Neg=-7\r\n"
                               "Hex=0x1F\r\n"
                               "Dollar=$10\r\n"
                               "Junk=12abc\r\n"
                               "Zero=0\r\n"
                               "[Sec]\r\n"
                               "Later=hidden\r\n";
    TIniFile ini(freshIni("ini-rules", content));
    struct {
        const char* key;
        const char* value;
    } strings[] = {
        {"plain", "spaced value"},
        {"Quoted", "  in quotes  "},
        {"Single", "x"},
        {"Half", "\"open"},
        {"Empty", ""},
        {"Dup", "first"},
        {"Missing", "<def>"},
        {"NoEquals", "<def>"},
        {";Comment", "<def>"},
        {"Later", "<def>"},
        {"top", "<def>"},
    };
    for (const auto& s : strings)
        EXPECT_EQ(ini.ReadString("SEC", s.key, "<def>"), QString(s.value)) << s.key;

    struct {
        const char* key;
        int value;
    } ints[] = {
        {"Dec", 42},  {"Neg", -7},   {"Hex", 31},     {"Dollar", 16},
        {"Junk", -1}, {"Empty", -1}, {"Missing", -1}, {"Zero", 0},
    };
    for (const auto& i : ints)
        EXPECT_EQ(ini.ReadInteger("Sec", i.key, -1), i.value) << i.key;
    EXPECT_TRUE(ini.ReadBool("Sec", "Dec"));
    EXPECT_FALSE(ini.ReadBool("Sec", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("Sec", "Missing", true));

    EXPECT_TRUE(ini.ValueExists("sec", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("sec", "NoEquals"));
    EXPECT_TRUE(ini.SectionExists("sec"));
    EXPECT_FALSE(ini.SectionExists("none"));
}

TEST(IniFile, MissingFileAndEdits)
{
    const QString path = freshIni("ini-new", {}, false);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    EXPECT_TRUE(ini.ReadSections().isEmpty());

    ASSERT_TRUE(ini.WriteBool("S", "b", true));
    ASSERT_TRUE(ini.WriteString("S", "multi", "one\r\n[Injected]\r\nx=1"));
    ASSERT_TRUE(ini.WriteString("T", "k", "v"));
    EXPECT_EQ(bytesOf(path), QByteArray("[S]\r\nb=1\r\nmulti=one\r\n[T]\r\nk=v\r\n"));

    ASSERT_TRUE(ini.DeleteKey("s", "B"));
    ASSERT_TRUE(ini.EraseSection("t"));
    EXPECT_EQ(bytesOf(path), QByteArray("[S]\r\nmulti=one\r\n"));

    // No folder, no file: the write fails and nothing appears.
    const QString nowhere = win::fromHost(TestEnv::freshDir("ini-nodir")) + "\\missing\\x.ini";
    EXPECT_FALSE(TIniFile(nowhere).WriteString("S", "k", "v"));
    EXPECT_FALSE(QFileInfo::exists(win::toHost(nowhere)));
}

// Only blanks and tabs around a name are dropped; other white space (vertical tab,
// form feed, the ideographic space) is part of the name, for reading, writing and
// look-up alike.
TEST(IniFile, NamesKeepWhiteSpaceOtherThanBlanksAndTabs)
{
    const struct {
        const char* what;
        QByteArray file;
        QString section;
        QString key;
    } cases[] = {
        {"vertical tab after the key", "[s]\r\nk\v=1\r\n", "s", "k\v"},
        {"form feed before the key", "[s]\r\n\fk=1\r\n", "s", "\fk"},
        {"ideographic space before the key (GBK a1 a1)", "[s]\r\n\xa1\xa1k=1\r\n", "s",
         QString(QChar(0x3000)) + "k"},
        {"vertical tab in the section name", "[\vs]\r\nk=1\r\n", "\vs", "k"},
        // A rewritten key keeps the bytes of its name, even bytes that are not GBK.
        {"a byte that is not GBK in the key", "[s]\r\nk\xfc=1\r\n", "s", "k" + QString(QChar(0xFFFD))},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIniFile ini(freshIni(QStringLiteral("ini-ws%1").arg(++n), c.file));
        EXPECT_EQ(ini.ReadSections(), QStringList{c.section});
        EXPECT_EQ(ini.ReadSection(c.section), QStringList{c.key});
        EXPECT_EQ(ini.ReadString(c.section, c.key), "1");
        EXPECT_EQ(ini.ReadSectionValues(c.section), QStringList{c.key + "=1"});
        EXPECT_TRUE(ini.ValueExists(c.section, c.key));

        ASSERT_TRUE(ini.WriteString(c.section, c.key, "2"));
        EXPECT_EQ(ini.ReadSection(c.section), QStringList{c.key}) << "the key is rewritten, not added";
        EXPECT_EQ(ini.ReadString(c.section, c.key), "2");
        ASSERT_TRUE(ini.DeleteKey(c.section, c.key));
        EXPECT_FALSE(ini.ValueExists(c.section, c.key));
    }
}

} // namespace

// The text in memory and the file follow one set of rules: the same edits leave the
// same bytes, and the file reads what the text reads.
TEST(IniText, EditsInMemoryGiveTheBytesTheFileGets)
{
    const QByteArray original = "; comment\n[A]\r\nk1 = 1\r\nName=" + kZhongWen
        + "\r\nbad=\xff\xfe\x81\r\n[b]\nx='q'\n";
    const QString path = freshIni("ini-text-edits", original);
    TIniFile file(path);
    TIniText text(original);
    const auto edit = [&](auto step) {
        step(file);
        step(text);
        EXPECT_EQ(bytesOf(path), text.Bytes());
    };
    edit([](auto& ini) { ini.WriteString("a", "K1", QString::fromUtf8("新值")); });
    edit([](auto& ini) { ini.WriteString("New", "n", "2"); });
    edit([](auto& ini) { ini.DeleteKey("A", "name"); });
    edit([](auto& ini) { ini.EraseSection("B"); });
    EXPECT_EQ(text.ReadSections(), file.ReadSections());
    EXPECT_EQ(text.ReadSectionValues("a"), file.ReadSectionValues("a"));
    EXPECT_EQ(text.ReadString("A", "k1"), QString::fromUtf8("新值"));
    EXPECT_EQ(text.ReadInteger("new", "N", 0), 2);
}

// Each line is decoded on its own: a line that is not GBK does not change how the
// lines after it read, and reads as the ANSI decoding of its bytes alone.
TEST(IniText, ALineThatIsNotGbkLeavesTheOtherLinesAlone)
{
    struct Case {
        const char* row;
        QByteArray value;
    };
    const Case cases[] = {
        {"ValidGbk", kZhongWen},
        {"LeadByteCutOff", kZhi + "\xd6"},
        {"InvalidTrailByte", "\x81\x20x"},
        {"Byte0xFF", "a\xff"},
        {"Ascii", "plain"},
    };
    QByteArray bytes = "[S]\r\n";
    for (const Case& c : cases)
        bytes += QByteArray(c.row) + "=" + c.value + "\r\n" + QByteArray(c.row) + "After=" + kZhi + "\r\n";
    const TIniText text(bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(text.ReadString("S", c.row), win::fromAnsi(c.value));
        EXPECT_EQ(text.ReadString("S", QString(c.row) + "After"), QString::fromUtf8("值"));
    }
}

// A section or key given again in other letter case is one name: the section list
// names it once, where it first stands, and a repeated key reads as its first line
// wherever it is listed. Holds for files with many names as for few.
TEST(IniText, RepeatedNamesInOtherCaseCountOnce)
{
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        QByteArray bytes;
        QStringList sections, values;
        for (int i = 0; i < count; ++i) {
            const QByteArray n = QByteArray::number(i);
            bytes += "[Sec" + n + "]\r\nkey" + n + "=" + n + "\r\n";
            sections << "Sec" + n;
        }
        bytes += "[SEC0]\r\nother=1\r\n[sec0]\r\n";
        for (int i = 0; i < count; ++i)
            bytes += "Key" + QByteArray::number(i % 5) + "=" + QByteArray::number(i) + "\r\n";
        for (int i = 0; i < count; ++i)
            values << QString("Key%1=%2").arg(i % 5).arg(i % 5);
        const TIniText text(bytes);
        EXPECT_EQ(text.ReadSections(), sections);
        EXPECT_EQ(text.ReadSection("Sec0"), QStringList{"key0"});
        EXPECT_EQ(text.ReadSectionValues("sec" + QString::number(count - 1)),
                  QStringList{QString("key%1=%1").arg(count - 1)});
        // The third section of that name is found by no look-up, but its lines are
        // the file's.
        EXPECT_TRUE(text.Bytes().endsWith("Key" + QByteArray::number((count - 1) % 5) + "="
                                          + QByteArray::number(count - 1) + "\r\n"));
        const TIniText third(bytes.mid(bytes.indexOf("[sec0]")));
        EXPECT_EQ(third.ReadSectionValues("SEC0"), values);
        EXPECT_EQ(third.ReadInteger("sec0", "KEY2", -1), 2);
    }
}
