// Shell links, the Windows environment values and the desktop's list of recently used
// documents.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QtEndian>

#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinRecentDocs.h"
#include "platform/WinShell.h"
#include "platform/WinShellLink.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using namespace pravik::test;

namespace {

QString hostOf(const QString& w) { return win::toHost(w); }

// expectedTarget is what ResolveShellLinkTarget should give. A link to a folder expects an empty
// string.
struct LinkCase {
    const char* name;
    QString target;
    bool directory;
    QString expectedTarget;
};

class ShellLinkRoundTrip : public ::testing::TestWithParam<LinkCase> { };

TEST_P(ShellLinkRoundTrip, TheReaderGivesWhatTheWriterWrote)
{
    const LinkCase& c = GetParam();
    const QString link = QStringLiteral("C:\\links\\") + QString::fromLatin1(c.name) + QStringLiteral(".lnk");
    QDir().mkpath(hostOf(QStringLiteral("C:\\links")));
    // The writer's output must read back with the same path and folder flag. Resolving gives only
    // file targets.
    ASSERT_TRUE(win::WriteShellLink(link, c.target, c.directory));
    win::ShellLinkData d;
    QString error;
    ASSERT_TRUE(win::ReadShellLink(link, d, &error)) << error.toStdString();
    EXPECT_EQ(d.path, c.target);
    EXPECT_EQ(d.directory, c.directory);
    QString target;
    ASSERT_TRUE(win::ResolveShellLinkTarget(link, target));
    EXPECT_EQ(target, c.expectedTarget);
}

// The last argument names each instance after its case, so a failure shows which target broke.
INSTANTIATE_TEST_SUITE_P(Targets, ShellLinkRoundTrip,
                         ::testing::Values(LinkCase{"ascii_file", "Y:\\28001\\report.doc", false,
                                                    "Y:\\28001\\report.doc"},
                                           LinkCase{"gbk_file", QStringLiteral("Y:\\28001\\春天的报告.doc"),
                                                    false, QStringLiteral("Y:\\28001\\春天的报告.doc")},
                                           LinkCase{"folder_gives_no_target", "D:\\StuExamData", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The header of a link written by hand: class id, flags, attributes.
QByteArray header(quint32 flags)
{
    // The header is 0x4C bytes, and its first field holds that size. The class id goes at byte 4,
    // the flags at byte 20 and the attributes at byte 24.
    QByteArray b(0x4C, '\0');
    qToLittleEndian<quint32>(0x4C, b.data());
    const QByteArray clsid = QByteArray::fromHex("0114020000000000c000000000000046");
    std::copy(clsid.begin(), clsid.end(), b.begin() + 4);
    qToLittleEndian<quint32>(flags, b.data() + 20);
    qToLittleEndian<quint32>(0x20, b.data() + 24);
    return b;
}

// A LinkInfo with a header of 0x24 bytes and Unicode base path and suffix.
QByteArray unicodeLinkInfo(const QString& base, const QString& suffix)
{
    // A header of 0x24 bytes ends exactly after the last offset field at 0x20, so there is room
    // for both Unicode offsets, at 0x1C and 0x20. The total size at byte 0 is filled in last.
    QByteArray b(0x24, '\0');
    auto put = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    put(4, 0x24);
    put(8, 1); // VolumeIDAndLocalBasePath
    put(12, 0x24); // VolumeID at the end of the header
    // The volume block is 0x11 bytes long. Its first field holds that size, and apart from the
    // field at byte 12 it is all zeros.
    QByteArray volume(0x11, '\0');
    qToLittleEndian<quint32>(0x11, volume.data());
    qToLittleEndian<quint32>(0x10, volume.data() + 12);
    b += volume;
    // Each offset is set to the current size just before its part is appended, so it points at
    // that part's first byte.
    put(16, quint32(b.size()));
    b += QByteArray("X\0", 2); // the ANSI path is ignored when Unicode paths are given
    put(24, quint32(b.size()));
    b += QByteArray(1, '\0');
    put(0x1C, quint32(b.size()));
    // The UTF-16 code units are copied as raw bytes in host order, followed by a two-byte zero
    // terminator.
    b += QByteArray(reinterpret_cast<const char*>(base.utf16()), base.size() * 2) + QByteArray(2, '\0');
    put(0x20, quint32(b.size()));
    b += QByteArray(reinterpret_cast<const char*>(suffix.utf16()), suffix.size() * 2) + QByteArray(2, '\0');
    put(0, quint32(b.size()));
    return b;
}

TEST(ShellLink, UnicodeBasePathAndSuffixAreJoined)
{
    // The link has only a header and a LinkInfo. The resolved target must join base and suffix:
    // "Y:\文档\" plus "a.doc" gives "Y:\文档\a.doc".
    WriteHostFile(hostOf(QStringLiteral("C:\\links\\u.lnk")),
                  header(0x2) + unicodeLinkInfo(QStringLiteral("Y:\\文档\\"), QStringLiteral("a.doc")));
    QString target;
    ASSERT_TRUE(win::ResolveShellLinkTarget(QStringLiteral("C:\\links\\u.lnk"), target));
    EXPECT_EQ(target, QStringLiteral("Y:\\文档\\a.doc"));
}

TEST(ShellLink, ItemWithoutLinkInfoHasNoFileTarget)
{
    WriteHostFile(hostOf(QStringLiteral("C:\\links\\item.lnk")),
                  header(0x1) + QByteArray::fromHex("1600140014001f50e04fd020ea3a6910a2d808002b30309d0000"));
    // The target starts non-empty, so the empty result shows that resolving cleared it rather than
    // leaving it alone.
    QString target = QStringLiteral("unchanged");
    ASSERT_TRUE(win::ResolveShellLinkTarget(QStringLiteral("C:\\links\\item.lnk"), target));
    EXPECT_TRUE(target.isEmpty());
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
};

class DamagedLink : public ::testing::TestWithParam<DamagedCase> { };

TEST_P(DamagedLink, IsRefusedWithAReason)
{
    const QString link = QStringLiteral("C:\\links\\bad_") + QString::fromLatin1(GetParam().name) + ".lnk";
    // Each file goes through the same reader, which must fail and fill error with a reason.
    WriteHostFile(hostOf(link), GetParam().bytes);
    win::ShellLinkData d;
    QString error;
    EXPECT_FALSE(win::ReadShellLink(link, d, &error));
    EXPECT_FALSE(error.isEmpty());
}

// In path_without_end, 0x24 header bytes plus 0x11 volume bytes, 2 ANSI path bytes and 1 suffix
// byte come to 0x38. "Y:\a" then fills 0x38 to 0x40, so left(0x40) cuts the file just before the
// terminator.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedLink,
    ::testing::Values(DamagedCase{"empty", QByteArray()},
                      DamagedCase{"text", QByteArray("[.ShellClassInfo]\r\n")},
                      DamagedCase{"id_list_past_the_end", header(0x1) + QByteArray::fromHex("ff00")},
                      DamagedCase{"link_info_past_the_end",
                                  header(0x2) + QByteArray::fromHex("ffff000024000000")},
                      DamagedCase{"path_without_end", header(0x2) + unicodeLinkInfo("Y:\\a", "").left(0x40)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellLink, MissingFileIsRefused)
{
    win::ShellLinkData d;
    // No error string is passed here; the call must still fail when the file is missing.
    EXPECT_FALSE(win::ReadShellLink(QStringLiteral("C:\\links\\none.lnk"), d));
}

// ---- environment values -------------------------------------------------------

TEST(EnvironmentValue, AppDataIsTheProfilesApplicationDataFolder)
{
    bool ok = false;
    // The name is upper case. ok shows whether the value exists, separately from the returned
    // text.
    const QString a = win::GetEnvironmentVariable(QStringLiteral("APPDATA"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(a, win::GetSpecialFolder(win::CSIDL_APPDATA));
    EXPECT_TRUE(QFileInfo(hostOf(a)).isDir());
    // APPDATA must also exist as a host directory and end in the profile's "\Application Data"
    // folder.
    EXPECT_TRUE(a.endsWith(QStringLiteral("\\Application Data")));
    // An unknown name sets ok to false, which tells it apart from a value that exists but is
    // empty.
    win::GetEnvironmentVariable(QStringLiteral("no such value"), &ok);
    EXPECT_FALSE(ok);
}

TEST(EnvironmentValue, AppDataCannotBeReadOnADamagedProfile)
{
    qputenv("PRAVIK_NO_SPECIAL_FOLDERS", "1");
    bool ok = true;
    // With the hook set, APPDATA cannot be resolved: the call gives empty text and sets ok to
    // false.
    const QString a = win::GetEnvironmentVariable(QStringLiteral("appdata"), &ok);
    qunsetenv("PRAVIK_NO_SPECIAL_FOLDERS");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(a.isEmpty());
}

// ---- the desktop's recently used documents ------------------------------------

class DesktopRecent : public ::testing::Test {
protected:
    // Each test gets a fresh XDG_DATA_HOME, so it reads only the list it writes itself. The
    // previous value is kept so that TearDown can restore it.
    void SetUp() override
    {
        dataHome = TestEnv::freshDir(QStringLiteral("xdg-data"));
        m_old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    }
    void TearDown() override
    {
        // An empty previous value is restored by unsetting the variable, so a variable that was
        // unset before stays unset.
        if (m_old.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_old);
        // This removes drive Q, which a test may have mapped, so the mapping does not reach later
        // tests.
        win::RemoveDrive('Q');
    }
    // The visited time is set equal to the modified time, since the third argument fills both.
    static QString bookmark(const QString& href, const QString& added, const QString& modified)
    {
        return QStringLiteral(
                   "  <bookmark href=\"%1\" added=\"%2\" modified=\"%3\" visited=\"%3\">\n"
                   "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"x\"/>"
                   "</metadata></info>\n  </bookmark>\n")
            .arg(href, added, modified);
    }
    // The bookmarks are wrapped in an XBEL document and written to recently-used.xbel under the
    // test's data home.
    void writeList(const QString& bookmarks)
    {
        WriteHostFile(
            dataHome + QStringLiteral("/recently-used.xbel"),
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" "
                            "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                            "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n")
             + bookmarks + QStringLiteral("</xbel>\n"))
                .toUtf8());
    }
    QString dataHome;

private:
    QByteArray m_old;
};

TEST_F(DesktopRecent, OnlyFileEntriesSinceTheMomentComeBackUnderTheMappedDrive)
{
    // Documents under this practice folder are reported through drive Q, which is mapped to it
    // below.
    const QString practice = QStringLiteral("D:\\StuExamData\\1\\1\\");
    QDir().mkpath(hostOf(practice + QStringLiteral("28001")));
    WriteHostFile(hostOf(practice + QStringLiteral("28001\\报告.doc")));
    ASSERT_TRUE(win::DefineDrive('Q', practice));
    // The URL is fully percent-encoded, so the reader must decode the Chinese file name.
    const QString docUrl = QUrl::fromLocalFile(hostOf(practice + QStringLiteral("28001\\报告.doc")))
                               .toString(QUrl::FullyEncoded);
    const QString oldUrl = QUrl::fromLocalFile(hostOf(QStringLiteral("D:\\old.odt"))).toString();
    // The entries cover an old file, a web page dated after the moment, a file added long before
    // but modified after the moment with fractional seconds, and a file dated after the moment.
    writeList(bookmark(oldUrl, "2020-01-01T10:00:00Z", "2020-01-01T10:00:00Z")
              + bookmark("https://example.org/page", "2030-01-01T10:00:00Z", "2030-01-01T10:00:00Z")
              + bookmark(docUrl, "2020-01-01T10:00:00.123456Z", "2026-06-01T10:00:00.5Z")
              + bookmark(QUrl::fromLocalFile(hostOf(QStringLiteral("C:\\new.txt"))).toString(),
                         "2026-06-01T09:00:00Z", "2026-06-01T09:00:00Z"));
    const QFileInfo before(dataHome + QStringLiteral("/recently-used.xbel"));
    // The original bytes are kept so the check below can show that the list is only read.
    const QByteArray bytes = ReadHostFile(before.filePath());

    const QStringList docs = win::DesktopRecentDocuments(
        QDateTime::fromString("2026-01-01T00:00:00Z", Qt::ISODate));
    // Only file entries dated after the moment are returned. The report added in 2020 still
    // counts, because its modified and visited times fall after the moment. The path under the
    // practice folder comes back on drive Q.
    EXPECT_EQ(docs, QStringList({QStringLiteral("Q:\\28001\\报告.doc"), QStringLiteral("C:\\new.txt")}));
    // Only read.
    EXPECT_EQ(ReadHostFile(before.filePath()), bytes);
}

TEST_F(DesktopRecent, NoListOrADocumentTypeDeclarationGivesNothing)
{
    // With no list file at all, the result is empty.
    EXPECT_TRUE(win::DesktopRecentDocuments(QDateTime::fromSecsSinceEpoch(0)).isEmpty());
    WriteHostFile(dataHome + QStringLiteral("/recently-used.xbel"),
                  "<?xml version=\"1.0\"?><!DOCTYPE xbel [<!ENTITY e \"x\">]><xbel>"
                  "<bookmark href=\"file:///tmp/a\" added=\"2030-01-01T00:00:00Z\"/></xbel>");
    // A document type declaration that defines an entity makes the list give nothing, even though
    // its bookmark is dated after the epoch.
    EXPECT_TRUE(win::DesktopRecentDocuments(QDateTime::fromSecsSinceEpoch(0)).isEmpty());
}

} // namespace
