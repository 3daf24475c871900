// The examinee folders of a run, the relocation of a root and the copy and delete
// routines.
#include "EnvTestSupport.h"

#include "environment/StuDirManage.h"
#include "scoring/TStuDirManage.h"
#include "platform/Ansi.h"

using namespace envtest;
using pravik::test::TestEnv;

namespace {

// Fixture that starts every test with D:\R, D:\src and D:\dst absent, so each case sees only the
// files it writes itself.
class FoldersTest : public EnvFixture {
protected:
    void SetUp() override
    {
        EnvFixture::SetUp();
        // The test that blocks folder creation makes D:\R a plain file, so it is removed as a file
        // before the folder removals run.
        QFile::remove(host("D:\\R"));
        QDir(host("D:\\R")).removeRecursively();
        QDir(host("D:\\src")).removeRecursively();
        QDir(host("D:\\dst")).removeRecursively();
    }
};

// An earlier tree under the examinee folder is rebuilt from scratch. The old document (read-only),
// SaveAs\x.doc and Favorites are all gone afterwards, and only n/, n/SaveAs/, ans.zt and pf/
// remain.
TEST_F(FoldersTest, AddStuDirRebuildsAnExistingTree)
{
    const QString n = "20240101120000";
    const QString d = host("D:\\R\\" + n);
    WriteHostFile(d + "/" + n + "/5/old.doc", "old");
    WriteHostFile(d + "/" + n + "/SaveAs/x.doc", "old");
    WriteHostFile(d + "/Favorites/a.url", "old");
    // ans.zt starts in the ANSI code page with an entry for 9 set to True. After AddStuDir(n, 123)
    // it holds 123 with False, so the file is rewritten from the question id rather than kept.
    WriteHostFile(d + "/ans.zt", win::toAnsi("[strOpsList]\r\n9))=True\r\n"));
    // With only the owner's read bit set, the rebuild has to clear a read-only file without
    // showing a prompt.
    QFile::setPermissions(d + "/" + n + "/5/old.doc", QFile::ReadOwner); // read-only

    // The manager picks up ExamRoot from the run context when it is constructed, so the root must
    // be set before the TStuDirManage exists.
    RunContext().folders.ExamRoot = "D:\\R\\";
    TStuDirManage manager;
    EXPECT_EQ(manager.ExamRoot, "D:\\R\\");
    ASSERT_TRUE(manager.AddStuDir(n, 123));
    EXPECT_TRUE(prompts->records.isEmpty());
    EXPECT_EQ(treeOf(d), QStringList({n + "/", n + "/SaveAs/", "ans.zt", "pf/"}));
    EXPECT_EQ(ReadHostFile(d + "/ans.zt"), "[strOpsList]\r\n123))=False\r\n");
    EXPECT_EQ(manager.questId, 123);
    EXPECT_EQ(manager.ExamineeNo, n);
    // The first and last log lines bracket the whole call.
    EXPECT_EQ(log->lines.first(), "TStuDirManage.AddStuDir In");
    EXPECT_EQ(log->lines.last(), "TStuDirManage.AddStuDir Out");
}

TEST_F(FoldersTest, AddStuDirReportsAFolderThatCannotBeMade)
{
    // A file where the examinee folder's practice folder must go.
    const QString n = "20240101120001";
    RunContext().folders.ExamRoot = "D:\\R\\";
    // Nothing can be created below a file, so AddStuDir returns false and shows exactly one
    // prompt, with style 1.
    WriteHostFile(host("D:\\R"), "not a folder");
    TStuDirManage manager;
    EXPECT_FALSE(manager.AddStuDir(n, 1));
    ASSERT_EQ(prompts->records.size(), 1);
    EXPECT_EQ(prompts->records[0].text, "建立练习目录时失败,请手动删除");
    EXPECT_EQ(prompts->records[0].style, 1);
    EXPECT_EQ(prompts->records[0].title, "提示信息");
    QFile::remove(host("D:\\R"));
}

struct AdjustCase {
    const char* name;
    const char* input;
    bool result;
    const char* output;
};

class AdjustPathTable : public FoldersTest, public ::testing::WithParamInterface<AdjustCase> { };

// AdjustPath rewrites its argument in place. Whenever it returns true, the resulting path names a
// folder that exists on the host.
TEST_P(AdjustPathTable, KeepsOrCreates)
{
    const AdjustCase& c = GetParam();
    QString p = QString::fromUtf8(c.input);
    EXPECT_EQ(AdjustPath(p), c.result);
    EXPECT_EQ(p, QString::fromUtf8(c.output));
    if (c.result) {
        EXPECT_TRUE(QFileInfo(host(p)).isDir());
    }
}

// Per the table, "D:\" and "D:a" return false unchanged, and so does the existing "C:\". A new
// deep path is created and gains a trailing backslash; an existing deep path that already ends in
// one returns true unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustPathTable,
    ::testing::Values(AdjustCase{"Short", "D:\\", false, "D:\\"}, AdjustCase{"Three", "D:a", false, "D:a"},
                      AdjustCase{"Creates", "D:\\R\\新\\x", true, "D:\\R\\新\\x\\"},
                      AdjustCase{"Exists", "C:\\", false, "C:\\"},
                      AdjustCase{"ExistsDeep", "D:\\R\\新\\x\\", true, "D:\\R\\新\\x\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// A root on a drive that does not exist moves to the last fixed drive among the first
// 21 drive entries. The prefix has C:, D: and Z:; mapping E: to W: makes W: the 21st
// entry, so Z: (the host's root) is out of reach of the walk.
TEST_F(FoldersTest, AdjustPathMovesARootToAnotherFixedDrive)
{
    QList<QChar> mapped;
    QMap<QChar, QString> targets;
    for (char c = 'E'; c <= 'W'; ++c) {
        const QString dir = TestEnv::freshDir(QString("adj_%1").arg(c));
        ASSERT_TRUE(win::DefineDrive(QLatin1Char(c), win::fromHost(dir)));
        mapped << QLatin1Char(c);
        targets[QLatin1Char(c)] = dir;
    }
    // W: is not ready (its folder is gone): the walk takes V:.
    QDir(targets['W']).removeRecursively();
    // Y: is unmapped, so the root moves. W: is the last of the 21 entries but not ready, so V: is
    // chosen. The U: check below shows that only one drive receives the folders.
    QString p = "Y:\\StuExamData\\考生"; // Y: is not mapped
    EXPECT_TRUE(AdjustPath(p));
    EXPECT_EQ(p, "V:\\StuExamData\\考生\\");
    EXPECT_TRUE(QFileInfo(targets['V'] + "/StuExamData/考生").isDir());
    EXPECT_FALSE(QFileInfo::exists(targets['U'] + "/StuExamData"));
    // Removing the mappings leaves later tests with only C:, D: and Z:.
    for (const QChar l : mapped)
        win::RemoveDrive(l);
}

// The copy routines skip every name that begins with a dot, at any depth.
struct CopyCase {
    const char* name;
    bool (*copy)(const QString&, const QString&);
};

// These wrappers give both routines the single function-pointer type the table holds.
bool viaDoCopyDir(const QString& s, const QString& t) { return DoCopyDir(s, t); }
bool viaCopyDirFlat(const QString& s, const QString& t) { return CopyDirFlat(s, t); }

class CopyTable : public FoldersTest, public ::testing::WithParamInterface<CopyCase> { };

TEST_P(CopyTable, SkipsDotNames)
{
    const QString src = host("D:\\src");
    WriteHostFile(src + "/a.txt", "a");
    WriteHostFile(src + "/.hidden", "h");
    WriteHostFile(src + "/.dir/x.txt", "x");
    WriteHostFile(src + "/sub/b.txt", "b");
    WriteHostFile(src + "/sub/.c.txt", "c");
    WriteHostFile(src + "/sub/.deep/y.txt", "y");
    WriteHostFile(src + "/sub/二/中.txt", "z");
    // D:\dst already holds an a.txt with "old"; after the copy it reads "a".
    WriteHostFile(host("D:\\dst\\a.txt"), "old"); // overwritten
    // A read-only folder is a folder all the same.
    QFile::setPermissions(src + "/sub", QFile::ReadOwner | QFile::ExeOwner);
    // Confirms the Qt permission change shows up as the Windows read-only attribute; otherwise the
    // case would not exercise a read-only folder.
    ASSERT_NE(win::GetFileAttributes("D:\\src\\sub") & win::FILE_ATTRIBUTE_READONLY, 0u);
    ASSERT_TRUE(GetParam().copy("D:\\src", "D:\\dst\\"));
    // Dot names vanish at both levels, including the folders .dir and .deep with their contents,
    // while the non-ASCII names copy intact.
    EXPECT_EQ(treeOf(host("D:\\dst")),
              QStringList({"a.txt", "sub/", "sub/b.txt", "sub/二/", "sub/二/中.txt"}));
    EXPECT_EQ(ReadHostFile(host("D:\\dst\\a.txt")), "a");
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyTable,
                         ::testing::Values(CopyCase{"DoCopyDir", viaDoCopyDir},
                                           CopyCase{"CopyDirFlat", viaCopyDirFlat}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FoldersTest, DoCopyFileByExtCopiesMatchesOnly)
{
    WriteHostFile(host("D:\\src\\a.lnk"), "1");
    // The pattern matches regardless of case: B.LNK is copied for "*.lnk", and c.txt is not.
    WriteHostFile(host("D:\\src\\B.LNK"), "2");
    WriteHostFile(host("D:\\src\\c.txt"), "3");
    QDir().mkpath(host("D:\\dst"));
    EXPECT_TRUE(DoCopyFileByExt("D:\\src", "D:\\dst\\", "*.lnk"));
    EXPECT_EQ(treeOf(host("D:\\dst")), QStringList({"B.LNK", "a.lnk"}));
}

TEST_F(FoldersTest, ShellCopyFolderCopiesTheFolderIntoTheTarget)
{
    WriteHostFile(host("D:\\src\\7\\a.doc"), "a");
    QDir().mkpath(host("D:\\dst"));
    // The source folder itself lands under the target (dst\7\a.doc). A missing source or a copy
    // into the source's own subfolder returns false.
    EXPECT_TRUE(ShellCopyFolder("D:\\src\\7", "D:\\dst"));
    EXPECT_EQ(treeOf(host("D:\\dst")), QStringList({"7/", "7/a.doc"}));
    EXPECT_FALSE(ShellCopyFolder("D:\\src\\none", "D:\\dst"));
    EXPECT_FALSE(ShellCopyFolder("D:\\src", "D:\\src\\7")); // into itself
}

struct DeleteCase {
    const char* name;
    // removeRoot also deletes D:\R itself. keepFiles deletes only folders that are empty.
    bool removeRoot;
    bool keepFiles;
    bool result;
    const char* left; // what is left below D:\R, joined by "|"; "-" = D:\R is gone
};

class DeleteTable : public FoldersTest, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(DeleteTable, DeletesTheTree)
{
    const DeleteCase& c = GetParam();
    WriteHostFile(host("D:\\R\\a.txt"), "a");
    WriteHostFile(host("D:\\R\\s\\b.txt"), "b");
    QDir().mkpath(host("D:\\R\\empty\\deeper"));
    // The read-only file checks whether each mode removes read-only files along with the rest.
    QFile::setPermissions(host("D:\\R\\s\\b.txt"), QFile::ReadOwner);
    EXPECT_EQ(DeleteDirTree("D:\\R", c.removeRoot, c.keepFiles), c.result);
    if (QString(c.left) == "-") {
        EXPECT_FALSE(QFileInfo::exists(host("D:\\R")));
    } else {
        EXPECT_EQ(treeOf(host("D:\\R")).join("|"), c.left);
    }
}

// Contents leaves D:\R empty, read-only b.txt included. KeepFiles returns false and leaves every
// file and its folder, while empty\deeper goes.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteTable,
                         ::testing::Values(DeleteCase{"Contents", false, false, true, ""},
                                           DeleteCase{"WithRoot", true, false, true, "-"},
                                           // Files stay, so their folders cannot go; empty folders do.
                                           DeleteCase{"KeepFiles", false, true, false, "a.txt|s/|s/b.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The room a material needs: every drive is asked for all copies and the reserve.
TEST_F(FoldersTest, RoomForCopiesAsksEveryDriveForAllCopies)
{
    // D:\R must exist before its free space can be queried.
    QDir().mkpath(host("D:\\R"));
    const qint64 free = win::DiskFree("D:\\R");
    ASSERT_GT(free, CopiesReserveBytes()) << "the test needs some free space";
    // Example: with free 1000 and reserve 100, third is 300 and margin is 50. Three copies of 250
    // need 850 and fit. Three of 350 need 1150 and fail, naming the first folder, D:\. One copy of
    // 350 needs 450 and fits.
    const qint64 third = (free - CopiesReserveBytes()) / 3;
    // The margin absorbs what other processes write between measuring the free space and calling
    // RoomForCopies.
    const qint64 margin = free / 20; // what others write meanwhile
    const struct {
        const char* name;
        QStringList folders;
        qint64 bytesEach;
        bool ok;
        const char* lacking; // the folder named when there is no room
    } cases[] = {
        {"three_copies_that_fit", {"D:\\", "D:\\R", "D:\\R"}, third - margin, true, ""},
        {"three_copies_one_too_many", {"D:\\", "D:\\R", "D:\\R"}, third + margin, false, "D:\\"},
        {"one_copy_of_that_size_fits", {"D:\\R"}, third + margin, true, ""},
        {"a_drive_that_is_not_ready", {"D:\\R", "Q:\\x"}, 1, false, "Q:\\x"},
        {"blank_folders_count_for_nothing",
         {"", " ", "D:\\R"},
         free - CopiesReserveBytes() - margin,
         true,
         ""},
    };
    // In the last row, three counted copies of almost all the free space could not fit, so the
    // result shows the blank entries are left out of the copy count.
    for (const auto& c : cases) {
        const TRoomForCopies room = RoomForCopies(c.folders, c.bytesEach);
        EXPECT_EQ(room.ok, c.ok) << c.name;
        EXPECT_EQ(room.folder, QString::fromUtf8(c.lacking)) << c.name;
        if (!c.ok) {
            // The needed bytes always count every listed folder plus the reserve, e.g. 3 × 350 +
            // 100 = 1150.
            EXPECT_EQ(room.needed, qint64(c.folders.size()) * c.bytesEach + CopiesReserveBytes()) << c.name;
        }
    }
}

TEST_F(FoldersTest, DoRemoveDirLeavesDriveRootsAlone)
{
    WriteHostFile(host("C:\\keep.txt"), "k");
    // Drive roots, with or without the backslash, return true yet delete nothing, as keep.txt
    // shows. A missing path also returns true.
    EXPECT_TRUE(DoRemoveDir("C:\\"));
    EXPECT_TRUE(DoRemoveDir("C:"));
    EXPECT_TRUE(QFileInfo::exists(host("C:\\keep.txt")));
    EXPECT_TRUE(DoRemoveDir("D:\\no\\such"));

    WriteHostFile(host("D:\\R\\Fav\\x\\a.url"), "a");
    // Unlike the copy routines, removal does not pass over dot names: .b goes with the folder.
    WriteHostFile(host("D:\\R\\Fav\\.b"), "b");
    EXPECT_TRUE(DoRemoveDir("D:\\R\\Fav"));
    EXPECT_FALSE(QFileInfo::exists(host("D:\\R\\Fav")));
    // The expected log line ends with a space.
    EXPECT_TRUE(log->lines.contains("udmdb.DoRemoveDir out "));
    QFile::remove(host("C:\\keep.txt"));
}

TEST_F(FoldersTest, DelTempEmptiesTheScratchFolders)
{
    // DelTemp empties subjects but keeps the folder. It removes img2\operation\IE but keeps a
    // sibling file beside it. It empties Favorites under StuExamDataRoot and keeps that folder
    // too.
    const QString prog = TestEnv::programDir();
    WriteHostFile(prog + "/subjects/7/a.doc", "a");
    WriteHostFile(prog + "/img2/operation/IE/x.htm", "x");
    WriteHostFile(prog + "/img2/operation/other.txt", "o");
    // DelTemp finds Favorites through StuExamDataRoot, so the root must be set before the call.
    RunContext().folders.StuExamDataRoot = "D:\\R\\";
    WriteHostFile(host("D:\\R\\Favorites\\f.url"), "f");
    EXPECT_TRUE(DelTemp());
    EXPECT_TRUE(QFileInfo(prog + "/subjects").isDir());
    EXPECT_TRUE(treeOf(prog + "/subjects").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(prog + "/img2/operation/IE"));
    EXPECT_TRUE(QFileInfo::exists(prog + "/img2/operation/other.txt"));
    EXPECT_TRUE(QFileInfo(host("D:\\R\\Favorites")).isDir());
    EXPECT_TRUE(treeOf(host("D:\\R\\Favorites")).isEmpty());
}

} // namespace
