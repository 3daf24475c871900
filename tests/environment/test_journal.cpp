// The change journal and the recovery at the next start, without a whole client: lines
// written as a killed run leaves them, then the recovery.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinShell.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using namespace pravik::test;

namespace {

QString journalHost() { return win::toHost(journal::JournalFile()); }

// The pid of a process that has ended.
qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// Appends an open entry of another process, as that process would have written it.
void appendEntry(const QString& id, qint64 pid, const QString& kind, const QString& data)
{
    const QByteArray payload = "open\t" + id.toUtf8() + '\t' + QByteArray::number(pid) + "\t1\t"
        + kind.toUtf8() + '\t' + data.toUtf8().toBase64();
    ASSERT_TRUE(win::AppendFileDurably(journal::JournalFile(), journal::EncodeLine(payload) + '\n'));
}

class Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetPrefix();
        QFile::remove(journalHost());
    }
};

TEST_F(Journal, AnEntryStaysOpenUntilItsChangeIsUndoneAndThenTheJournalIsEmpty)
{
    ASSERT_TRUE(journal::Record(changekind::ExamineeFolder, QStringLiteral("D:\\StuExamData\\1\\")));
    ASSERT_TRUE(journal::Record(changekind::VirtualDrive, QStringLiteral("Y")));
    QList<TChangeEntry> open = journal::OpenEntries();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0].kind, changekind::ExamineeFolder);
    EXPECT_EQ(open[0].data, QStringLiteral("D:\\StuExamData\\1\\"));
    EXPECT_TRUE(journal::OwnerAlive(open[0]));

    journal::Close(changekind::VirtualDrive, QStringLiteral("Y"));
    open = journal::OpenEntries();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].kind, changekind::ExamineeFolder);

    EXPECT_TRUE(UndoChange(changekind::ExamineeFolder, QStringLiteral("D:\\StuExamData\\1\\")));
    EXPECT_TRUE(journal::OpenEntries().isEmpty());
    EXPECT_EQ(QFileInfo(journalHost()).size(), 0);
}

// A kill in the middle of writing a line leaves a torn line: it and a line whose bytes
// were damaged are passed over, every whole line still counts.
TEST_F(Journal, TornOrDamagedLinesArePassedOver)
{
    const qint64 dead = deadPid();
    appendEntry(QStringLiteral("a"), dead, changekind::ExamineeFolder, QStringLiteral("D:\\x\\"));
    const QByteArray whole = journal::EncodeLine("open\tb\t" + QByteArray::number(dead)
                                                 + "\t1\tvirtual-drive\t" + QByteArray("Y").toBase64());
    QByteArray damaged = whole;
    damaged[damaged.size() - 1] = 'Z';
    ASSERT_TRUE(
        win::AppendFileDurably(journal::JournalFile(), damaged + '\n' + whole.left(whole.size() / 2)));
    const QList<TChangeEntry> open = journal::OpenEntries();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].id, QStringLiteral("a"));
    EXPECT_FALSE(journal::OwnerAlive(open[0]));

    // The next entry starts on a line of its own after the torn one.
    ASSERT_TRUE(journal::Record(changekind::VirtualDrive, QStringLiteral("Y")));
    EXPECT_EQ(journal::OpenEntries().size(), 2);
}

// The recovery undoes the entries of a run that ended, newest first, keeps what it
// cannot undo (and says so), and never touches the entries of a process that runs.
TEST_F(Journal, RecoveryUndoesDeadRunsNewestFirstAndKeepsWhatItCannotUndo)
{
    const qint64 dead = deadPid();
    const QString examinee = QStringLiteral("D:\\StuExamData\\20261213000000\\");
    const QString download = QStringLiteral("C:\\windows\\temp\\DODADA\\20261213_000000");
    WriteHostFile(win::toHost(examinee + QStringLiteral("20261213000000\\5001\\a.doc")), "x");
    WriteHostFile(win::toHost(download + QStringLiteral("\\Paper.xml")), "x");
    appendEntry(QStringLiteral("1"), dead, changekind::RunDownloadFolder, download);
    appendEntry(QStringLiteral("2"), dead, changekind::ExamineeFolder, examinee);
    appendEntry(QStringLiteral("3"), dead, QStringLiteral("a-kind-of-a-later-version"), QStringLiteral("?"));
    ASSERT_TRUE(journal::Record(changekind::VirtualDrive, QStringLiteral("X"))); // this process: alive

    const TRecoveryReport report = RecoverStrandedChanges();
    EXPECT_EQ(report.undone, 2);
    EXPECT_EQ(report.kept, 1);
    ASSERT_GE(report.lines.size(), 4);
    EXPECT_TRUE(report.lines[0].startsWith(QStringLiteral("Recovery ERROR: could not restore a-kind-of")))
        << report.lines.join('\n').toStdString();
    // The killed run's documents are set aside before its folder is emptied.
    const QString keptAs = QStringLiteral("D:\\StuExamData\\恢复\\20261213000000\\");
    EXPECT_EQ(report.lines[1],
              QStringLiteral("Recovery: set aside examinee-folder ") + examinee + QStringLiteral(" as ")
                  + keptAs);
    EXPECT_EQ(report.lines[2], QStringLiteral("Recovery: restored examinee-folder ") + examinee);
    EXPECT_EQ(report.lines[3], QStringLiteral("Recovery: restored run-download-folder ") + download);
    EXPECT_TRUE(QFileInfo::exists(win::toHost(keptAs + QStringLiteral("20261213000000\\5001\\a.doc"))));
    EXPECT_EQ(TakeSetAsideFolders(), QStringList{keptAs});
    EXPECT_TRUE(TakeSetAsideFolders().isEmpty()) << "the student is told once";

    EXPECT_TRUE(QDir(win::toHost(examinee)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(win::toHost(download)));
    QStringList left;
    for (const TChangeEntry& e : journal::OpenEntries())
        left << e.kind;
    EXPECT_EQ(left, (QStringList{QStringLiteral("a-kind-of-a-later-version"), changekind::VirtualDrive}));
}

// The folder in %TEMP% where a killed run unpacked its material is removed, so that the
// next start of the question does not meet it (and wait before emptying it).
TEST_F(Journal, RecoveryRemovesTheMaterialUnpackedInTheTemporaryFolder)
{
    const QString unpacked = win::GetTempPath() + QStringLiteral("subjects\\6001");
    WriteHostFile(win::toHost(unpacked + QStringLiteral("\\春天.doc")), "x");
    appendEntry(QStringLiteral("1"), deadPid(), changekind::TempQuestionFolder, unpacked);

    const TRecoveryReport report = RecoverStrandedChanges();
    EXPECT_EQ(report.undone, 1);
    EXPECT_EQ(report.kept, 0);
    EXPECT_FALSE(QFileInfo::exists(win::toHost(unpacked)));
    EXPECT_TRUE(journal::OpenEntries().isEmpty());
}

// A killed run's program is ended by its image name when the exit would have closed it
// (a name ending ".EXE"); one the exit leaves open (a name without it, as the mail
// program's) is left running, is not recorded, and its entry of an older journal closes.
TEST_F(Journal, RecoveryEndsTheProgramsTheExitClosesAndLeavesTheOthersRunning)
{
    struct Case {
        const char* row;
        QString image;
        bool recorded;
        bool ended;
    };
    const Case cases[] = {
        {"closed_at_exit", QStringLiteral("JOURNALTEST.EXE"), true, true},
        {"closed_at_exit_lower_case", QStringLiteral("journaltest2.exe"), true, true},
        {"left_open_at_exit", QStringLiteral("journaltest"), false, false},
    };
    const qint64 dead = deadPid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QFile::remove(journalHost());
        const qint64 pid = win::CreateProcess(QStringLiteral("sleep 30"), {}, c.image);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(win::IsProcessRunning(c.image));

        EXPECT_EQ(JournalProgram(c.image), c.image);
        EXPECT_EQ(journal::OpenEntries().size(), c.recorded ? 1 : 0);
        QFile::remove(journalHost());

        appendEntry(QStringLiteral("p"), dead, changekind::Program, c.image);
        const TRecoveryReport report = RecoverStrandedChanges();
        EXPECT_EQ(report.kept, 0) << report.lines.join('\n').toStdString();
        EXPECT_TRUE(journal::OpenEntries().isEmpty());
        EXPECT_EQ(win::IsProcessAlive(pid), !c.ended);
        win::TerminateProcess(pid);
        win::WaitForProcess(pid, 5000);
    }
}

// A drive mapping is recorded before it is tried. When the try changes nothing (the
// console refuses it), its entry closes again: the letter is not this run's change, and
// the next start neither reports it nor removes a mapping that someone else made.
TEST_F(Journal, AMappingThatWasNotMadeLeavesNoOpenEntry)
{
    struct Case {
        const char* row;
        bool folderExists; // the practice folder to map
        bool danglingLetter; // Y: already names a folder that is gone
        bool result;
        bool entryOpen;
    };
    const Case cases[] = {
        {"mapped", true, false, true, true},
        {"folder_missing", false, false, false, false},
        {"letter_names_a_removed_folder", true, true, false, false},
    };
    const QString practice = QStringLiteral("D:\\StuExamData\\journal\\journal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QFile::remove(journalHost());
        win::RemoveDrive('Y');
        QDir(win::toHost(QStringLiteral("D:\\StuExamData\\journal"))).removeRecursively();
        if (c.danglingLetter) {
            const QString gone = TestEnv::freshDir(QStringLiteral("gone_y"));
            ASSERT_TRUE(win::DefineDrive('Y', win::fromHost(gone)));
            ASSERT_TRUE(QDir(gone).removeRecursively());
        }
        if (c.folderExists) {
            ASSERT_TRUE(QDir().mkpath(win::toHost(practice)));
        }
        const QString before = win::DriveHostTarget('Y');

        EXPECT_EQ(SubstCreate('Y', practice), c.result);
        EXPECT_EQ(journal::OpenEntries().size(), c.entryOpen ? 1 : 0);
        if (!c.result) {
            EXPECT_EQ(win::DriveHostTarget('Y'), before); // a refused try changed nothing
        }
        win::RemoveDrive('Y');
    }
}

// What a writer killed between writing and renaming leaves beside its target goes;
// other files of similar names stay.
TEST_F(Journal, RecoveryRemovesUnfinishedWritesBesideTheirTargets)
{
    const QString config = TestEnv::programDir() + QStringLiteral("/Config.ini");
    WriteHostFile(config, "[LOCAL]\r\n");
    WriteHostFile(config + QStringLiteral(".aB3dE9"), "[LOC");
    WriteHostFile(config + QStringLiteral(".bak"), "keep");
    WriteHostFile(config + QStringLiteral(".aB3dE9x"), "keep");
    const QString hive = TestEnv::prefixDir() + QStringLiteral("/registry/HKEY_CURRENT_USER.reg");
    WriteHostFile(hive + QStringLiteral(".Q1w2E3"), "PRAVIK");

    const TRecoveryReport report = RecoverStrandedChanges();
    EXPECT_EQ(report.lines, QStringList{QStringLiteral("Recovery: removed 2 unfinished file write(s)")});
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral(".aB3dE9")));
    EXPECT_FALSE(QFileInfo::exists(hive + QStringLiteral(".Q1w2E3")));
    EXPECT_TRUE(QFileInfo::exists(config + QStringLiteral(".bak")));
    EXPECT_TRUE(QFileInfo::exists(config + QStringLiteral(".aB3dE9x")));
    EXPECT_TRUE(QFileInfo::exists(config));
}

} // namespace
