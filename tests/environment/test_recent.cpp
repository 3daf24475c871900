// Recent-documents support: the targets of the Recent shortcuts and of the desktop's
// recent list, what the start sets aside and the end puts back, and the answer value.
#include "EnvTestSupport.h"

#include <QUrl>

#include "common/Base64.h"
#include "environment/uRecent.h"
#include "platform/Ansi.h"
#include "platform/WinShell.h"
#include "platform/WinShellLink.h"

using namespace envtest;
using pravik::test::TestEnv;

namespace {

// Returns the Recent folder with a trailing backslash, so callers append a relative name directly,
// as in recent() + "a.doc.lnk".
QString recent() { return win::GetSpecialFolder(win::CSIDL_RECENT) + QStringLiteral("\\"); }

// Every file below the Recent folder with its bytes.
QMap<QString, QByteArray> recentContents()
{
    QMap<QString, QByteArray> out;
    // The tree is walked on the host side, and keys stay relative to it, so two snapshots of the
    // same folder compare entry by entry.
    const QString base = host(recent());
    // Entries ending in '/' are folders; only files go in the map, so equal maps mean equal names
    // and bytes.
    for (const QString& rel : treeOf(base))
        if (!rel.endsWith('/'))
            out.insert(rel, ReadHostFile(base + rel));
    return out;
}

// Each test starts from a reset prefix, its own XDG_DATA_HOME, a practice folder holding the
// question folder 28001, and empty target and answer lists.
class RecentTest : public EnvFixture {
protected:
    void SetUp() override
    {
        EnvFixture::SetUp();
        TestEnv::resetPrefix();
        // The old value is kept so TearDown can put it back; an empty one is treated as unset.
        m_oldXdg = qgetenv("XDG_DATA_HOME");
        xdg = TestEnv::freshDir(QStringLiteral("xdg"));
        qputenv("XDG_DATA_HOME", xdg.toUtf8());
        practice = QStringLiteral("D:\\StuExamData\\20260101000000\\20260101000000\\");
        QDir().mkpath(host(practice + QStringLiteral("28001")));
        RunContext().folders.PracticeDir = practice;
        // Both lists are cleared here so targets or answers from an earlier test cannot show up in
        // the next one.
        RecentTargetList().clear();
        RecentAnswerList().clear();
    }
    void TearDown() override
    {
        // Runs even when a test failed, so whatever ClearRecent set aside goes back before the
        // next test.
        TKelRecent::RestoreRecent();
        win::RemoveDrive('Y');
        if (m_oldXdg.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldXdg);
        EnvFixture::TearDown();
    }
    void mapY()
    {
        // Maps Y: onto the practice folder, so Y:\28001\name is the practice file; strCurDisk
        // names the exercise's drive to the code under test.
        ASSERT_TRUE(win::DefineDrive('Y', practice));
        strCurDisk = QStringLiteral("Y");
    }
    static void link(const QString& rel, const QString& target, bool folder = false)
    {
        // rel may hold subfolders, such as "deeper\more\", so they are created before the shortcut
        // is written.
        QDir().mkpath(QFileInfo(host(recent() + rel)).absolutePath());
        ASSERT_TRUE(win::WriteShellLink(recent() + rel, target, folder));
    }
    // The step table of a question that expects two saved documents.
    void expect(const QStringList& names)
    {
        // Clears the step table first, so only the given names are expected, each as a step of
        // question 28001.
        RunContext().steps.StepInfos.clear();
        for (const QString& n : names) {
            TTamryQuestionStepInfo s;
            s.questionid = QStringLiteral("28001");
            s.knowledge = QStringLiteral("6002");
            // para1 carries the name as its ANSI bytes in Base64, not as plain text.
            s.para1 = QString::fromLatin1(win::toAnsi(n).toBase64());
            RunContext().steps.StepInfos << s;
        }
    }
    void xdgEntry(const QString& winPath, const QDateTime& when)
    {
        // A file URL of the host path, fully encoded, so names such as 报告.doc are percent-encoded
        // inside href.
        const QString url = QUrl::fromLocalFile(host(winPath)).toString(QUrl::FullyEncoded);
        // Entries accumulate, and each call rewrites the whole file, so earlier bookmarks stay in
        // the list; one UTC time fills added, modified and visited.
        m_bookmarks += QStringLiteral("<bookmark href=\"%1\" added=\"%2\" modified=\"%2\" visited=\"%2\"/>\n")
                           .arg(url, when.toUTC().toString(Qt::ISODateWithMs));
        WriteHostFile(xdg + QStringLiteral("/recently-used.xbel"),
                      (QStringLiteral("<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n") + m_bookmarks
                       + QStringLiteral("</xbel>\n"))
                          .toUtf8());
    }
    QString xdg, practice;

private:
    QByteArray m_oldXdg;
    QString m_bookmarks;
};

TEST_F(RecentTest, EmptyRecentFolderGivesNoTargetsAndAnEmptyAnswer)
{
    mapY();
    expect({QStringLiteral("报告.doc")});
    QStringList targets;
    TKelRecent::GetRecentTargets(targets);
    EXPECT_TRUE(targets.isEmpty());
    EXPECT_EQ(RecentDocumentsValue(28001), QString());
    // An empty result is still recorded, as the question id followed by "=" and nothing.
    EXPECT_EQ(RecentAnswerList(), QStringList{QStringLiteral("28001=")});
}

TEST_F(RecentTest, ClearingAndReadingTheRecentFolderWriteNoLogLine)
{
    // The Recent folder's path goes to the debugger output only: the log holds the
    // lines of the exercise and nothing of these two.
    mapY();
    link(QStringLiteral("报告.doc.lnk"), QStringLiteral("Y:\\28001\\报告.doc"));
    link(QStringLiteral("信.doc.lnk"), QStringLiteral("C:\\users\\信.doc"));
    TKelRecent::ClearRecent();
    QStringList targets;
    TKelRecent::GetRecentTargets(targets);
    // ClearRecent set aside only the shortcut into Y:, so reading afterwards leaves the one to C:.
    EXPECT_EQ(targets, QStringList{QStringLiteral("C:\\users\\信.doc")});
    EXPECT_TRUE(log->lines.isEmpty()) << log->lines.join('\n').toStdString();
}

TEST_F(RecentTest, SubFoldersAreWalkedAndFolderAndUnreadableShortcutsSkipped)
{
    link(QStringLiteral("a.doc.lnk"), QStringLiteral("C:\\docs\\a.doc"));
    link(QStringLiteral("deeper\\more\\b.xls.lnk"), QStringLiteral("C:\\docs\\b.xls"));
    link(QStringLiteral("folder.lnk"), QStringLiteral("C:\\docs"), true);
    WriteHostFile(host(recent() + QStringLiteral("broken.lnk")), "not a shortcut");
    WriteHostFile(host(recent() + QStringLiteral("desktop.ini")), "[.ShellClassInfo]\r\n");

    QStringList targets;
    TKelRecent::GetRecentTargets(targets);
    // Targets come from nested subfolders too, in walk order; the folder shortcut, the broken file
    // and desktop.ini yield none.
    EXPECT_EQ(targets, QStringList({QStringLiteral("C:\\docs\\a.doc"), QStringLiteral("C:\\docs\\b.xls")}));
    EXPECT_EQ(log->lines.filter(QStringLiteral("TKelRecent.GetRecentTargets ERROR: ")).size(), 2)
        << log->lines.join('\n').toStdString();
    EXPECT_THROW(TKelRecent::ResolveShortcut(recent() + QStringLiteral("broken.lnk")), std::runtime_error);
    // A damaged shortcut throws, while a folder shortcut resolves to an empty string instead of
    // failing.
    EXPECT_EQ(TKelRecent::ResolveShortcut(recent() + QStringLiteral("folder.lnk")), QString());
}

TEST_F(RecentTest, MissingFolderIsLoggedWithoutAPrompt)
{
    QStringList list{QStringLiteral("kept")};
    // A missing folder returns 0 and leaves the list as given, with "kept" still first; it is
    // neither cleared nor filled.
    EXPECT_EQ(TKelRecent::ListFilesRecursive(QStringLiteral("C:\\no such folder"), list), 0);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(prompts->records.isEmpty());
    EXPECT_EQ(log->lines.filter(QStringLiteral("TKelRecent.ListFilesRecursive ERROR: 3 ")).size(), 1);
}

TEST_F(RecentTest, StartSetsAsideOnlyTheExercisesDriveAndTheEndPutsEverythingBack)
{
    mapY();
    expect({QStringLiteral("报告.doc"), QStringLiteral("数据.xls")});
    // The user's shortcuts before the exercise: one to a document of an earlier
    // exercise on the same drive letter, one elsewhere, one damaged.
    link(QStringLiteral("报告.doc.lnk"), QStringLiteral("Y:\\28001\\报告.doc"));
    link(QStringLiteral("sub\\信.doc.lnk"), QStringLiteral("C:\\users\\信.doc"));
    WriteHostFile(host(recent() + QStringLiteral("broken.lnk")), "damaged");
    const QMap<QString, QByteArray> before = recentContents();

    TKelRecent::ClearRecent();
    EXPECT_TRUE(TKelRecent::RecentMoment().isValid());
    QMap<QString, QByteArray> during = recentContents();
    // Only 报告.doc.lnk, which points into Y:, was set aside; the damaged file and the shortcut to
    // C: stay.
    EXPECT_EQ(during.keys(), QStringList({QStringLiteral("broken.lnk"), QStringLiteral("sub/信.doc.lnk")}));
    // The earlier exercise's report does not count.
    EXPECT_EQ(RecentDocumentsValue(28001), QString());

    // The student saves the data sheet; the shell records it (replacing nothing of the user's).
    WriteHostFile(host(practice + QStringLiteral("28001\\数据.xls")));
    // The target's drive letter and extension differ in case from the expected name, yet it
    // counts, and the value uses the expected spelling "数据.xls".
    link(QStringLiteral("数据.xls.lnk"), QStringLiteral("y:\\28001\\数据.XLS"));
    EXPECT_EQ(RecentDocumentsValue(28001), QStringLiteral("28001|数据.xls"));
    // The student saves the report too: found once, added to the stored value.
    link(QStringLiteral("报告.doc.lnk"), QStringLiteral("Y:\\28001\\报告.doc"));
    // Each hit is "question|name", and hits join with "<>" in the order they were found.
    EXPECT_EQ(RecentDocumentsValue(28001), QStringLiteral("28001|数据.xls<>28001|报告.doc"));

    EXPECT_TRUE(TKelRecent::RestoreRecent());
    // Restore brings back the set-aside shortcut and removes those made during the exercise, so
    // the folder matches the snapshot byte for byte.
    EXPECT_EQ(recentContents(), before);
    EXPECT_FALSE(TKelRecent::RecentMoment().isValid());
}

TEST_F(RecentTest, DesktopListEntriesSinceTheStartCountUnderTheVirtualDrive)
{
    mapY();
    expect({QStringLiteral("报告.doc")});
    const QString doc = practice + QStringLiteral("28001\\报告.doc");
    WriteHostFile(host(doc));
    // Opened before the exercise: does not count.
    xdgEntry(doc, QDateTime::currentDateTimeUtc().addSecs(-3600));
    TKelRecent::ClearRecent();
    EXPECT_EQ(RecentDocumentsValue(28001), QString());
    const QByteArray list = ReadHostFile(xdg + QStringLiteral("/recently-used.xbel"));

    xdgEntry(doc, QDateTime::currentDateTimeUtc().addSecs(1));
    const QByteArray list2 = ReadHostFile(xdg + QStringLiteral("/recently-used.xbel"));
    QStringList targets;
    TKelRecent::GetRecentTargets(targets);
    // The host path of the desktop entry is reported under the exercise's drive, Y:.
    EXPECT_EQ(targets, QStringList{QStringLiteral("Y:\\28001\\报告.doc")});
    EXPECT_EQ(RecentDocumentsValue(28001), QStringLiteral("28001|报告.doc"));
    TKelRecent::RestoreRecent();
    // The desktop's list is only read.
    EXPECT_EQ(ReadHostFile(xdg + QStringLiteral("/recently-used.xbel")), list2);
    // Shows that the second entry really changed the file, so the equality above is not trivially
    // true.
    EXPECT_NE(list, list2);
}

} // namespace
