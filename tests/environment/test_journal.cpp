// The change journal and the recovery at the next start, without a whole client: lines
// written as a killed run leaves them, then the recovery.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <functional>
#include <unistd.h>

#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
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

// The mark of a process of this boot and user that started at the first clock tick.
QString markOfThisBoot() { return win::ProcessMarkText({1, win::CurrentBootId(), win::CurrentUserId()}); }

// Appends an open entry of another process, as that process would have written it (by
// default a process of this boot; an older journal wrote the start alone).
void appendEntry(const QString& id, qint64 pid, const QString& kind, const QString& data,
                 const QString& mark = markOfThisBoot())
{
    const QByteArray payload = "open\t" + id.toUtf8() + '\t' + QByteArray::number(pid) + '\t'
        + mark.toLatin1() + '\t' + kind.toUtf8() + '\t' + data.toUtf8().toBase64();
    ASSERT_TRUE(win::AppendFileDurably(journal::JournalFile(), journal::EncodeLine(payload) + '\n'));
}

class Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetPrefix();
        QFile::remove(journalHost());
        // The examinee root as the client's Config.ini names it (what an earlier test
        // left there is put back afterwards).
        QFile old(configHost());
        hadConfig = old.open(QIODevice::ReadOnly);
        oldConfig = hadConfig ? old.readAll() : QByteArray();
        WriteHostFile(configHost(), "[LOCAL]\r\nStuExamData=D:\\StuExamData\r\n");
    }
    void TearDown() override
    {
        QFile::remove(configHost());
        if (hadConfig)
            WriteHostFile(configHost(), oldConfig);
    }
    static QString configHost() { return TestEnv::programDir() + QStringLiteral("/Config.ini"); }
    bool hadConfig = false;
    QByteArray oldConfig;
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
    const QString download = RunDownloadRoot() + QStringLiteral("20261213_000000");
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

// A Windows path through Z:, which maps the host's "/", to a host path.
QString throughZ(const QString& host) { return QStringLiteral("Z:") + QString(host).replace('/', '\\'); }

const QString kOtherBoot = QStringLiteral("5f0c1d2e-0000-4000-8000-000000000000");

// Every path of the journal is checked against the root of its kind before it is deleted
// or moved: a row outside it (or through Z:, a link, ".."; a drive letter that is not a
// mapping of this client) is closed without change and reported, at the recovery and at
// the exit alike. A row inside is undone as before, also one of an older journal.
TEST_F(Journal, RowsOutsideTheRootOfTheirKindAreClosedWithoutChange)
{
    const QString temp = win::GetTempPath();
    ASSERT_FALSE(temp.isEmpty());
    const QString outside = TestEnv::freshDir(QStringLiteral("journal_outside"));
    const QString keep = QStringLiteral("keep.doc");
    auto kept = [](const QString& host) { return [host] { return QFileInfo::exists(host); }; };
    struct Case {
        const char* row;
        QString kind;
        QString data;
        std::function<void()> prepare;
        std::function<bool()> intact; // what a wrongful undo would destroy is there
        bool refused = true;
        QString mark = markOfThisBoot();
    };
    const QString favorites = TDM::GetFavoritesDir();
    const Case cases[] = {
        {"examinee_folder_inside", changekind::ExamineeFolder, QStringLiteral("D:\\StuExamData\\5\\"),
         [&] { WriteHostFile(win::toHost(QStringLiteral("D:\\StuExamData\\5\\a.doc")), "x"); },
         [] { return !QFileInfo::exists(win::toHost(QStringLiteral("D:\\StuExamData\\5\\a.doc"))); }, false},
        {"examinee_folder_inside_of_an_older_journal", changekind::ExamineeFolder,
         QStringLiteral("D:\\StuExamData\\6\\"),
         [&] { WriteHostFile(win::toHost(QStringLiteral("D:\\StuExamData\\6\\a.doc")), "x"); },
         [] { return !QFileInfo::exists(win::toHost(QStringLiteral("D:\\StuExamData\\6\\a.doc"))); }, false,
         QStringLiteral("1")},
        {"examinee_folder_outside_StuExamData", changekind::ExamineeFolder, QStringLiteral("D:\\Other\\1\\"),
         [&] { WriteHostFile(win::toHost(QStringLiteral("D:\\Other\\1\\keep.doc")), "x"); },
         kept(win::toHost(QStringLiteral("D:\\Other\\1\\keep.doc")))},
        {"examinee_folder_climbing_out", changekind::ExamineeFolder,
         QStringLiteral("D:\\StuExamData\\..\\Other\\1\\"),
         [&] { WriteHostFile(win::toHost(QStringLiteral("D:\\Other\\1\\keep.doc")), "x"); },
         kept(win::toHost(QStringLiteral("D:\\Other\\1\\keep.doc")))},
        {"examinee_folder_the_root_itself", changekind::ExamineeFolder, QStringLiteral("D:\\StuExamData\\"),
         [&] { WriteHostFile(win::toHost(QStringLiteral("D:\\StuExamData\\keep.doc")), "x"); },
         kept(win::toHost(QStringLiteral("D:\\StuExamData\\keep.doc")))},
        {"examinee_folder_through_z", changekind::ExamineeFolder,
         throughZ(win::toHost(QStringLiteral("D:\\StuExamData\\7"))),
         [&] { WriteHostFile(win::toHost(QStringLiteral("D:\\StuExamData\\7\\keep.doc")), "x"); },
         kept(win::toHost(QStringLiteral("D:\\StuExamData\\7\\keep.doc")))},
        {"examinee_folder_through_a_symlink", changekind::ExamineeFolder,
         QStringLiteral("D:\\StuExamData\\linked\\"),
         [&] {
             WriteHostFile(outside + QLatin1Char('/') + keep, "x");
             QDir().mkpath(win::toHost(QStringLiteral("D:\\StuExamData")));
             QFile::link(outside, win::toHost(QStringLiteral("D:\\StuExamData\\linked")));
         },
         kept(outside + QLatin1Char('/') + keep)},
        {"examinee_folder_set_aside_through_a_symlink", changekind::ExamineeFolder,
         QStringLiteral("D:\\StuExamData\\8\\"),
         [&] {
             WriteHostFile(win::toHost(QStringLiteral("D:\\StuExamData\\8\\keep.doc")), "x");
             QFile::link(outside, win::toHost(QStringLiteral("D:\\StuExamData\\恢复")));
         },
         kept(win::toHost(QStringLiteral("D:\\StuExamData\\8\\keep.doc")))},
        {"download_folder_outside_DODADA", changekind::RunDownloadFolder, temp + QStringLiteral("other"),
         [&] { WriteHostFile(win::toHost(temp + QStringLiteral("other\\keep.doc")), "x"); },
         kept(win::toHost(temp + QStringLiteral("other\\keep.doc")))},
        {"download_folder_through_z", changekind::RunDownloadFolder,
         throughZ(win::toHost(temp + QStringLiteral("DODADA\\20261213_000000"))),
         [&] { WriteHostFile(win::toHost(temp + QStringLiteral("DODADA\\20261213_000000\\keep.doc")), "x"); },
         kept(win::toHost(temp + QStringLiteral("DODADA\\20261213_000000\\keep.doc")))},
        {"unpacked_material_outside_subjects", changekind::TempQuestionFolder, temp + QStringLiteral("x"),
         [&] { WriteHostFile(win::toHost(temp + QStringLiteral("x\\keep.doc")), "x"); },
         kept(win::toHost(temp + QStringLiteral("x\\keep.doc")))},
        {"instance_folder_outside_the_instances", changekind::ProgramInstances,
         QStringLiteral("D:\\StuExamData\\9\\"),
         [&] { WriteHostFile(win::toHost(QStringLiteral("D:\\StuExamData\\9\\keep.doc")), "x"); },
         kept(win::toHost(QStringLiteral("D:\\StuExamData\\9\\keep.doc")))},
        {"program_start_naming_a_folder_outside_the_instances", changekind::ProgramGroup,
         ProgramStartData(QStringLiteral("X.EXE"), QStringLiteral("D:\\Other\\1"),
                          {1, win::CurrentBootId(), win::CurrentUserId()}),
         [] {}, [] { return true; }},
        {"drive_letter_not_ours", changekind::VirtualDrive, QStringLiteral("W"),
         [&] { win::DefineDrive('W', win::fromHost(outside)); },
         [] { return !win::QueryDrive('W').isEmpty(); }},
        {"drive_letter_z", changekind::VirtualDrive, QStringLiteral("Z"), [] {},
         [] { return win::DriveHostTarget('Z') == QStringLiteral("/"); }},
        {"favourites_backup_elsewhere", changekind::Favorites,
         favorites + QLatin1Char('\n') + QStringLiteral("D:\\Other\\Favorites\\"),
         [&] {
             WriteHostFile(win::toHost(favorites + keep), "x");
             WriteHostFile(win::toHost(QStringLiteral("D:\\Other\\Favorites\\.backup-complete")), "complete");
         },
         kept(win::toHost(favorites + keep))},
        {"favourites_folder_elsewhere", changekind::Favorites,
         QStringLiteral("D:\\Other\\1\\\nD:\\StuExamData\\Favorites\\"),
         [&] {
             WriteHostFile(win::toHost(QStringLiteral("D:\\Other\\1\\keep.doc")), "x");
             WriteHostFile(win::toHost(QStringLiteral("D:\\StuExamData\\Favorites\\.backup-complete")),
                           "complete");
         },
         kept(win::toHost(QStringLiteral("D:\\Other\\1\\keep.doc")))},
    };
    const qint64 dead = deadPid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TestEnv::resetPrefix();
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        c.prepare();
        appendEntry(QStringLiteral("r"), dead, c.kind, c.data, c.mark);
        EXPECT_EQ(ChangeRefusal(c.kind, c.data).isEmpty(), !c.refused);

        const TRecoveryReport report = RecoverStrandedChanges();
        EXPECT_EQ(report.closed, c.refused ? 1 : 0) << report.lines.join('\n').toStdString();
        EXPECT_EQ(report.undone, c.refused ? 0 : 1);
        EXPECT_EQ(report.kept, 0);
        ASSERT_FALSE(report.lines.isEmpty());
        EXPECT_EQ(report.lines.last().startsWith(QStringLiteral("Recovery REFUSED: ") + c.kind), c.refused)
            << report.lines.last().toStdString();
        EXPECT_TRUE(c.intact());
        EXPECT_TRUE(journal::OpenEntries().isEmpty());

        // The exit's clean-up of its own run refuses it too.
        if (c.refused) {
            EXPECT_FALSE(UndoChange(c.kind, c.data));
            EXPECT_TRUE(c.intact());
        }
        win::RemoveDrive('W');
    }
}

// Programs of an entry of another boot ended with that boot: the pid, the session
// number and the image name may belong to a later process of the student now, which the
// recovery does not end. An entry of an older journal (its marks have no boot) is taken
// as of another boot. Of a session that the entry names but that is not the running one
// (another boot, owner or start), nothing is ended either.
TEST_F(Journal, ProgramEntriesOfAnotherBootOrProcessEndNothing)
{
    const QString image = QStringLiteral("BOOTTEST.EXE");
    struct Case {
        const char* row;
        QString kind;
        std::function<QString(const win::ProcessGroup&)> data;
        QString mark;
        bool ended;
        bool closedUnacted; // closed for its boot, without running its undo
    };
    const auto group = [&](const win::ProcessGroup& g) { return ProgramGroupData(image, g); };
    const QString oldMark = QStringLiteral("1");
    const QString otherBootMark = win::ProcessMarkText({1, kOtherBoot, win::CurrentUserId()});
    const Case cases[] = {
        {"group_of_this_boot", changekind::ProgramGroup, group, markOfThisBoot(), true, false},
        {"group_entry_of_another_boot", changekind::ProgramGroup, group, otherBootMark, false, true},
        {"group_entry_of_an_older_journal", changekind::ProgramGroup,
         [&](const win::ProcessGroup& g) {
             return image + QStringLiteral("\n%1\n%2").arg(g.id).arg(g.leaderStart);
         },
         oldMark, false, true},
        {"group_entry_of_another_user", changekind::ProgramGroup, group,
         win::ProcessMarkText({1, win::CurrentBootId(), win::CurrentUserId() + 1}), false, true},
        {"session_of_another_boot", changekind::ProgramGroup,
         [&](const win::ProcessGroup& g) {
             return group({g.id, g.leaderStart, kOtherBoot, g.owner});
         },
         markOfThisBoot(), false, false},
        {"session_of_another_owner", changekind::ProgramGroup,
         [&](const win::ProcessGroup& g) {
             return group({g.id, g.leaderStart, g.boot, g.owner + 1});
         },
         markOfThisBoot(), false, false},
        {"session_number_reused_by_a_later_process", changekind::ProgramGroup,
         [&](const win::ProcessGroup& g) {
             return group({g.id, g.leaderStart - 1, g.boot, g.owner});
         },
         markOfThisBoot(), false, false},
        {"program_by_name_of_this_boot", changekind::Program, [&](const win::ProcessGroup&) { return image; },
         markOfThisBoot(), true, false},
        {"program_by_name_of_another_boot", changekind::Program,
         [&](const win::ProcessGroup&) { return image; }, otherBootMark, false, true},
        {"program_by_name_of_an_older_journal", changekind::Program,
         [&](const win::ProcessGroup&) { return image; }, oldMark, false, true},
    };
    const qint64 dead = deadPid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QFile::remove(journalHost());
        const qint64 pid = win::CreateProcess(QStringLiteral("sleep 30"), {}, image);
        ASSERT_GT(pid, 0);
        const win::ProcessGroup g = win::GetProcessGroup(pid);
        ASSERT_TRUE(g.isValid());
        appendEntry(QStringLiteral("p"), dead, c.kind, c.data(g), c.mark);

        const TRecoveryReport report = RecoverStrandedChanges();
        EXPECT_EQ(report.kept, 0) << report.lines.join('\n').toStdString();
        EXPECT_EQ(report.closed, c.closedUnacted ? 1 : 0) << report.lines.join('\n').toStdString();
        EXPECT_TRUE(journal::OpenEntries().isEmpty());
        if (c.ended) {
            EXPECT_EQ(win::WaitForProcess(pid, 5000), win::WAIT_OBJECT_0);
        } else {
            EXPECT_TRUE(win::IsProcessAlive(pid));
        }
        win::TerminateProcess(pid);
        win::WaitForProcess(pid, 5000);
    }
}

// The entry of a started program is written before the start, as an intent, and
// completed with its session once the program runs, so the exit ends it by its session.
TEST_F(Journal, AProgramIsJournaledBeforeItsStartAndCompletedAfterIt)
{
    const QString image = QStringLiteral("INTENT.EXE");
    const QString intent = RecordProgramStart(image);
    ASSERT_FALSE(intent.isEmpty());
    QList<TChangeEntry> open = journal::OpenEntries();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].kind, changekind::ProgramGroup);
    QString named;
    QString instanceDir;
    win::ProcessMark run;
    ASSERT_TRUE(ParseProgramStartData(open[0].data, &named, &instanceDir, &run));
    EXPECT_EQ(named, image);
    EXPECT_EQ(instanceDir, win::ExerciseInstanceDir());
    EXPECT_EQ(run, win::GetProcessMark(win::GetCurrentProcessId()));

    const qint64 pid = win::CreateProcess(QStringLiteral("sleep 30"), {}, image);
    ASSERT_GT(pid, 0);
    CompleteProgramStart(intent, pid);
    open = journal::OpenEntries();
    ASSERT_EQ(open.size(), 1);
    win::ProcessGroup group;
    ASSERT_TRUE(ParseProgramGroupData(open[0].data, &named, &group));
    EXPECT_EQ(named, image);
    EXPECT_EQ(group.leader(), win::GetProcessMark(pid));

    EndExercisePrograms();
    EXPECT_EQ(win::WaitForProcess(pid, 5000), win::WAIT_OBJECT_0);
    EXPECT_TRUE(journal::OpenEntries().isEmpty());
}

// A kill between a program's start and its completed entry leaves the intent: the
// recovery ends what the platform started for that run (it carries the run's instance
// folder) and nothing else; an intent of another boot is closed without ending anything.
TEST_F(Journal, AnIntentLeftByAKillIsFinishedByTheRecovery)
{
    struct Case {
        const char* row;
        QString boot;
        bool ended;
    } cases[] = {
        {"intent_of_this_boot", win::CurrentBootId(), true},
        {"intent_of_another_boot", kOtherBoot, false},
    };
    const QString instanceDir = InstancesRoot() + QStringLiteral("999.1");
    const qint64 dead = deadPid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QFile::remove(journalHost());
        auto start = [](QProcess& p, const QString& instance) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("PRAVIK_INSTANCE_DIR"));
            if (!instance.isEmpty())
                env.insert(QStringLiteral("PRAVIK_INSTANCE_DIR"), win::toHost(instance));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            return p.waitForStarted();
        };
        QProcess ofTheRun; // what the killed run had started
        QProcess ofAnotherRun;
        QProcess bystander;
        ASSERT_TRUE(start(ofTheRun, instanceDir));
        ASSERT_TRUE(start(ofAnotherRun, InstancesRoot() + QStringLiteral("998.1")));
        ASSERT_TRUE(start(bystander, QString()));
        appendEntry(
            QStringLiteral("i"), dead, changekind::ProgramGroup,
            ProgramStartData(QStringLiteral("WINWORD.EXE"), instanceDir, {1, c.boot, win::CurrentUserId()}),
            win::ProcessMarkText({1, c.boot, win::CurrentUserId()}));

        const TRecoveryReport report = RecoverStrandedChanges();
        EXPECT_EQ(report.kept, 0) << report.lines.join('\n').toStdString();
        EXPECT_TRUE(journal::OpenEntries().isEmpty());
        if (c.ended) {
            EXPECT_TRUE(ofTheRun.waitForFinished(5000));
        } else {
            EXPECT_EQ(ofTheRun.state(), QProcess::Running);
        }
        EXPECT_EQ(ofAnotherRun.state(), QProcess::Running);
        EXPECT_EQ(bystander.state(), QProcess::Running);
        for (QProcess* p : {&ofTheRun, &ofAnotherRun, &bystander}) {
            p->kill();
            p->waitForFinished();
        }
    }
}

// The recovery runs with the rights of whoever starts it: on a prefix of another user
// (an administrator's "--recover" on a student's prefix) it changes nothing.
TEST_F(Journal, RecoveryRefusesAPrefixOfAnotherUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give the prefix to another user";
    const QString unpacked = TempQuestionRoot() + QStringLiteral("6002");
    WriteHostFile(win::toHost(unpacked + QStringLiteral("\\a.doc")), "x");
    appendEntry(QStringLiteral("1"), deadPid(), changekind::TempQuestionFolder, unpacked);
    const QByteArray prefix = QFile::encodeName(TestEnv::prefixDir());
    ASSERT_EQ(::chown(prefix.constData(), 65534, 65534), 0);

    const TRecoveryReport report = RecoverStrandedChanges();
    ASSERT_EQ(::chown(prefix.constData(), 0, 0), 0);
    ASSERT_EQ(report.lines.size(), 1);
    EXPECT_TRUE(
        report.lines[0].startsWith(QStringLiteral("Recovery ERROR: the prefix belongs to another user")));
    EXPECT_EQ(report.undone + report.closed, 0);
    EXPECT_TRUE(QFileInfo::exists(win::toHost(unpacked + QStringLiteral("\\a.doc"))));
    EXPECT_EQ(journal::OpenEntries().size(), 1);
}

} // namespace
