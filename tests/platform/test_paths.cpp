// Drives and paths: case-insensitive resolution, ".." folding, the drive map.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/WinPaths.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <unistd.h>

using namespace win;
using pravik::test::TestEnv;
using pravik::test::WriteHostFile;

namespace {

} // namespace

// Fixed letters are C:, D: and Z:. C: lives under the prefix as "drive_c", and Z: maps to the host
// root, so every absolute host path has a Windows name.
TEST(Paths, PrefixHasDefaultDrives)
{
    // The prefix is reset first, so the drive list is checked in its reset state and not with
    // letters that other tests defined.
    TestEnv::resetPrefix();
    EXPECT_EQ(PrefixDir(), QDir::cleanPath(TestEnv::prefixDir()));
    EXPECT_EQ(GetLogicalDriveStrings(), (QStringList{"C:\\", "D:\\", "Z:\\"}));
    EXPECT_EQ(DriveHostTarget('c'), TestEnv::prefixDir() + "/drive_c");
    EXPECT_EQ(DriveHostTarget('Z'), "/");
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_FIXED);
    // An unmapped letter with no backslash still gets DRIVE_NO_ROOT_DIR, and its free space is -1,
    // not 0, so it can't pass for a full disk.
    EXPECT_EQ(GetDriveType("Q:"), DRIVE_NO_ROOT_DIR);
    EXPECT_GT(DiskFree("C:\\"), 0);
    EXPECT_EQ(DiskFree("Q:\\"), -1);
}

TEST(Paths, ToHostResolvesCaseAndFoldsDots)
{
    const QString c = DriveHostTarget('C');
    // The file is written in mixed case, so the lookups below in other cases must find this entry
    // and keep its spelling.
    WriteHostFile(c + "/Exam/Sub/Q.zip");
    struct Case {
        const char* win;
        QString host;
    } cases[] = {
        {"C:\\EXAM\\sub\\Q.ZIP", c + "/Exam/Sub/Q.zip"}, // existing entries keep their case
        {"c:/exam/SUB/New Folder/A.txt", c + "/Exam/Sub/New Folder/A.txt"}, // new ones keep the asked case
        {"C:\\Exam\\.\\x\\..\\Sub\\q.zip", c + "/Exam/Sub/Q.zip"},
        {"C:\\Exam\\..\\..", ""}, // climbs above the root
        {"C:\\..\\Windows", ""},
        {"C:", c},
        {"C:\\", c},
        {"Q:\\x", ""}, // unmapped letter
        {"relative\\x", ""},
        {"\\\\server\\share", ""},
        {"", ""},
    };
    // An empty expected host path means refusal. For example, "C:\\Exam\\.\\x\\..\\Sub\\q.zip"
    // drops ".", cancels "x" against "..", and leaves Exam\Sub\q.zip, which resolves to the
    // existing Q.zip.
    for (const auto& tc : cases)
        EXPECT_EQ(toHost(QString::fromUtf8(tc.win)), tc.host) << tc.win;
}

// The host path under C:'s target also lies under Z:'s "/", so the longest matching target must
// win.
TEST(Paths, FromHostUsesTheLongestDrive)
{
    const QString c = DriveHostTarget('C');
    EXPECT_EQ(fromHost(c + "/Exam/a.txt"), "C:\\Exam\\a.txt");
    // A drive's own target maps to its root, trailing backslash included.
    EXPECT_EQ(fromHost(c), "C:\\");
    EXPECT_EQ(fromHost("/usr/bin"), "Z:\\usr\\bin");
    EXPECT_EQ(fromHost("relative"), "");
    EXPECT_TRUE(ProgramDir().endsWith('\\'));
    // ProgramDir ends in a backslash, but toHost gives no trailing separator, so it equals the
    // cleaned host folder.
    EXPECT_EQ(toHost(ProgramDir()), QDir::cleanPath(TestEnv::programDir()));
}

TEST(Paths, SubstLinkShowsOneFileUnderBothPaths)
{
    const QString d = DriveHostTarget('D');
    // The target folder must exist, because DefineDrive refuses a missing one, as the NoSuchFolder
    // case shows.
    QDir().mkpath(d + "/StuExamData/1/1");
    EXPECT_EQ(QueryDrive('Y'), "");
    // A lower-case letter and a trailing backslash are accepted. QueryDrive later reports the
    // target without the backslash.
    ASSERT_TRUE(DefineDrive('y', "D:\\StuExamData\\1\\1\\"));
    EXPECT_FALSE(DefineDrive('Y', "D:\\StuExamData")) << "an existing letter is refused";
    EXPECT_FALSE(DefineDrive('X', "D:\\NoSuchFolder"));
    // Only letters can name drives, so '1' is refused.
    EXPECT_FALSE(DefineDrive('1', "D:\\StuExamData"));
    EXPECT_EQ(QueryDrive('Y'), "D:\\StuExamData\\1\\1");
    EXPECT_TRUE(GetLogicalDriveStrings().contains("Y:\\"));

    WriteHostFile(toHost("D:\\StuExamData\\1\\1\\1.dll"), "probe");
    // The file written through D: is seen through Y: in other letter case, so both names reach one
    // host file.
    EXPECT_TRUE(PathIsFile("Y:\\1.DLL"));
    QFile viaY(toHost("Y:\\1.dll"));
    ASSERT_TRUE(viaY.open(QIODevice::ReadOnly));
    EXPECT_EQ(viaY.readAll(), "probe");

    EXPECT_TRUE(RemoveDrive('Y'));
    // Removing is not idempotent: the second call finds no mapping and fails.
    EXPECT_FALSE(RemoveDrive('Y'));
    EXPECT_FALSE(PathIsFile("Y:\\1.dll"));
    EXPECT_TRUE(PathIsFile("D:\\StuExamData\\1\\1\\1.dll")) << "removing the drive keeps the files";
    EXPECT_FALSE(RemoveDrive('C')) << "the prefix's own disks are not mappings";
}

TEST(Paths, ReadOnlyAttribute)
{
    WriteHostFile(toHost("C:\\attr\\f.txt"));
    // The lookup ignores case, and a plain file reports FILE_ATTRIBUTE_NORMAL rather than 0.
    EXPECT_EQ(GetFileAttributes("C:\\attr\\F.TXT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes("C:\\attr"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes("C:\\attr\\none"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(SetFileAttributes("C:\\attr\\f.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes("C:\\attr\\f.txt"), FILE_ATTRIBUTE_READONLY);
    // The read-only attribute shows on the host as the owner's write permission being cleared.
    EXPECT_FALSE(QFileInfo(toHost("C:\\attr\\f.txt")).permissions() & QFile::WriteOwner);
    ASSERT_TRUE(SetFileAttributes("C:\\attr\\f.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes("C:\\attr\\f.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(SetFileAttributes("Q:\\f.txt", FILE_ATTRIBUTE_NORMAL));
}

TEST(Paths, FindFilesWithWildcards)
{
    for (const char* n : {"a.doc", "B.DOC", "Q1.zip", "Q22.zip", "noext"})
        WriteHostFile(toHost(QString("C:\\find\\") + n));
    QDir().mkpath(toHost("C:\\find\\sub"));
    auto names = [](const QString& pattern, bool dots = false) {
        QStringList l;
        for (const auto& e : FindFiles("C:\\FIND", pattern, dots))
            l << e.name;
        return l;
    };
    // Results are sorted ignoring case (a, B, n, Q, Q, s). "*.*" also matches names with no dot
    // and the subfolder, as on Windows.
    EXPECT_EQ(names("*.*"), (QStringList{"a.doc", "B.DOC", "noext", "Q1.zip", "Q22.zip", "sub"}));
    EXPECT_EQ(names("*.doc"), (QStringList{"a.doc", "B.DOC"}));
    // "?" stands for exactly one character, so Q22.zip is left out. The pattern's case is ignored
    // too.
    EXPECT_EQ(names("q?.ZIP"), (QStringList{"Q1.zip"}));
    EXPECT_EQ(names("noext.*"), (QStringList{"noext"}));
    // Only when dots are asked for do "." and ".." appear, and they come first.
    EXPECT_EQ(names("*", true).mid(0, 2), (QStringList{".", ".."}));
    EXPECT_TRUE(FindFiles("Q:\\", "*.*").isEmpty());
    // A pattern without wildcards matches the one exact name, here a folder flagged isDir.
    const auto entries = FindFiles("C:\\find", "sub");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].isDir);
}

// What the change journal may delete or move lies inside the root of its kind: the same
// drive letter, no "." or "..", and no link from the root down to the path.
TEST(Paths, APathLiesInsideAFolderOnlyOnItsDriveAndWithoutLinks)
{
    TestEnv::resetPrefix();
    const QString d = DriveHostTarget('D');
    WriteHostFile(d + "/Root/run/a.txt");
    WriteHostFile(d + "/Root2/run/a.txt");
    const QString outside = TestEnv::freshDir("outside_of_root");
    WriteHostFile(outside + "/b.txt");
    // One link sits below the root, and another serves as a root itself. Both lead outside the
    // prefix.
    ASSERT_TRUE(QFile::link(outside, d + "/Root/link"));
    ASSERT_TRUE(QFile::link(outside, d + "/LinkedRoot"));
    // This reaches D:'s host folder through Z:. For example, a target of "/p/drive_d" gives
    // "Z:\\p\\drive_d\\Root\\run". It is still refused, because the letter differs from the
    // folder's.
    const QString viaZ = "Z:" + QString(d).replace('/', '\\') + "\\Root\\run";
    struct Case {
        const char* row;
        QString path;
        QString folder;
        // When set, the path may equal the folder itself.
        bool orIsFolder;
        bool inside;
    } cases[] = {
        {"inside", "D:\\Root\\run", "D:\\Root\\", false, true},
        {"inside_deeper_not_yet_made", "D:\\Root\\run\\new\\x", "D:\\Root", false, true},
        {"inside_other_letter_case", "d:\\root\\RUN\\", "D:\\Root\\", false, true},
        {"the_folder_itself", "D:\\Root\\", "D:\\Root", false, false},
        {"the_folder_itself_allowed", "D:\\Root", "D:\\Root\\", true, true},
        {"a_sibling_with_the_same_start", "D:\\Root2\\run", "D:\\Root", false, false},
        {"climbing_out", "D:\\Root\\..\\Root2\\run", "D:\\Root", false, false},
        {"any_dot_dot_even_back_inside", "D:\\Root\\run\\..\\run", "D:\\Root", false, false},
        {"a_dot", "D:\\Root\\.\\run", "D:\\Root", false, false},
        {"through_z_to_the_same_host_folder", viaZ, "D:\\Root", false, false},
        {"another_drive", "C:\\Root\\run", "D:\\Root", false, false},
        {"through_a_link_below_the_root", "D:\\Root\\link\\b.txt", "D:\\Root", false, false},
        {"the_link_itself", "D:\\Root\\link", "D:\\Root", false, false},
        {"not_made_yet_behind_a_link", "D:\\Root\\link\\new\\c", "D:\\Root", false, false},
        {"a_root_that_is_a_link", "D:\\LinkedRoot\\b.txt", "D:\\LinkedRoot", false, false},
        {"no_drive_letter", "Root\\run", "D:\\Root", false, false},
        {"an_unmapped_drive", "Q:\\Root\\run", "Q:\\Root", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiesInsideWithoutLinks(c.path, c.folder, c.orIsFolder), c.inside) << c.row;
}

// A process of another user (an administrator's recovery) must not act on a prefix that
// is not its own.
TEST(Paths, APrefixOfAnotherUserIsNotTheCallers)
{
    TestEnv::resetPrefix();
    // The prefix the reset left in place must count as the caller's.
    EXPECT_TRUE(PrefixOwnedByCaller());
    // The variable is saved so it can be restored after the cases repoint it.
    const QByteArray own = qgetenv("PRAVIK_PREFIX");
    struct Case {
        const char* row;
        QString prefix;
        bool owned;
    };
    QList<Case> cases;
    const QString missing = TestEnv::freshDir("prefix_missing") + "/not_made";
    // A prefix that doesn't exist yet counts as owned, so a first run can create it.
    cases.append({"not_made_yet", missing, true});
    const QString linked = TestEnv::freshDir("prefix_linked");
    ASSERT_TRUE(QFile::link(TestEnv::prefixDir(), linked + "/prefix"));
    // A link to the caller's own prefix is still refused.
    cases.append({"a_link_to_the_callers_prefix", linked + "/prefix", false});
    // A folder of another user: as root one is made for "nobody", otherwise the
    // system's root folder is one.
    QString foreign = QStringLiteral("/");
    // Under root, "/" belongs to the caller, so a fresh folder is handed to another uid and gid
    // instead.
    if (::getuid() == 0) {
        foreign = TestEnv::freshDir("prefix_of_nobody");
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }
    cases.append({"another_users_folder", foreign, false});
    for (const Case& c : cases) {
        // Each case points PRAVIK_PREFIX at its folder before ownership is asked.
        qputenv("PRAVIK_PREFIX", QFile::encodeName(c.prefix));
        EXPECT_EQ(PrefixOwnedByCaller(), c.owned) << c.row;
    }
    qputenv("PRAVIK_PREFIX", own);
    // After the restore, ownership must be reported again, so later tests start from the caller's
    // prefix.
    EXPECT_TRUE(PrefixOwnedByCaller());
}
