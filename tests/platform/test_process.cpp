// Processes: Windows command lines, image names, kill, wait, shell execute.
#include <gtest/gtest.h>

#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

#include <unistd.h>

#include "HelperProcess.h"
#include "platform/PlatformInternal.h"
#include "platform/WinJob.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "support/TestEnv.h"

using namespace win;
using pravik::test::TestEnv;

namespace {

// A small shell program at a Windows path.
void writeProgram(const QString& winPath, const QByteArray& body)
{
    const QString host = toHost(winPath);
    ASSERT_FALSE(host.isEmpty());
    QDir().mkpath(QFileInfo(host).absolutePath());
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString readHostFile(const QString& host)
{
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

TEST(Process, SplitCommandLineFollowsWindowsQuoting)
{
    struct Case {
        const char* line;
        QStringList args;
    } cases[] = {
        {R"("C:\Program Files\x.exe" a b)", {R"(C:\Program Files\x.exe)", "a", "b"}},
        {R"(C:\x.exe "two words"  three)", {R"(C:\x.exe)", "two words", "three"}},
        {R"(x.exe a\\b "c\"d" "e\\" f\\\"g)", {"x.exe", R"(a\\b)", R"(c"d)", R"(e\)", R"(f\"g)"}},
        {R"(x.exe "a""b" "")", {"x.exe", R"(a"b)", ""}},
        {R"("C:\dir\" next)", {R"(C:\dir\)", "next"}},
        {"   ", {}},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(tc.line)), tc.args) << tc.line;
}

TEST(Process, SnapshotAndKillByWindowsImageName)
{
    writeProgram("C:\\Program Files\\Office\\EXCEL.EXE", "exec sleep 30");
    const qint64 pid = CreateProcess("\"C:\\Program Files\\office\\EXCEL.EXE\" /e book.xls");
    ASSERT_GT(pid, 0);
    bool listed = false;
    for (const ProcessEntry& e : ProcessSnapshot())
        listed = listed || (e.pid == pid && e.exeName == "EXCEL.EXE");
    EXPECT_TRUE(listed);
    EXPECT_TRUE(IsProcessRunning("  excel.exe "));
    EXPECT_TRUE(IsProcessAlive(pid));
    unsigned code = 99;
    EXPECT_EQ(WaitForProcess(pid, 100, &code), WAIT_TIMEOUT);
    EXPECT_EQ(KillProcessByName("Excel.Exe"), 1);
    EXPECT_EQ(WaitForProcess(pid, 5000, &code), WAIT_OBJECT_0);
    EXPECT_FALSE(IsProcessRunning("EXCEL.EXE"));
    EXPECT_FALSE(IsProcessAlive(pid));
    EXPECT_EQ(KillProcessByName("EXCEL.EXE"), 0);
}

TEST(Process, NeverKillsItself)
{
    // Record this process under a Windows name, as if the platform had started it.
    const qint64 self = ::getpid();
    QDir().mkpath(PrefixDir() + "/procnames");
    QFile f(PrefixDir() + "/procnames/" + QString::number(self));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(detail::ProcessStartTime(self)) + "\nSELFTEST.EXE\n"
            + CurrentBootId().toLatin1() + "\n");
    f.close();
    EXPECT_TRUE(IsProcessRunning("selftest.exe"));
    EXPECT_EQ(KillProcessByName("SELFTEST.EXE"), 0);
    QFile::remove(f.fileName());
}

// A record of the image name names its process only in the boot it was written in: after
// a reboot the start times begin again and a later process could match pid and time.
TEST(Process, ARecordOfAnotherBootNamesNoProcess)
{
    const qint64 self = ::getpid();
    struct Case {
        const char* row;
        QByteArray boot;
        bool named;
    } cases[] = {
        {"this_boot", CurrentBootId().toLatin1() + "\n", true},
        {"another_boot", "5f0c1d2e-0000-4000-8000-000000000000\n", false},
        {"an_older_record_without_boot", "", false},
    };
    QDir().mkpath(PrefixDir() + "/procnames");
    for (const Case& c : cases) {
        QFile f(PrefixDir() + "/procnames/" + QString::number(self));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(detail::ProcessStartTime(self)) + "\nBOOTREC.EXE\n" + c.boot);
        f.close();
        EXPECT_EQ(IsProcessRunning("BOOTREC.EXE"), c.named) << c.row;
        QFile::remove(f.fileName());
    }
}

TEST(Process, ExitCodesTimeOutsAndLookUp)
{
    writeProgram("C:\\bin\\seven.exe", "exit 7");
    unsigned code = 0;
    qint64 pid = CreateProcess("C:\\bin\\SEVEN.EXE");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForProcess(pid, 5000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 7u);

    writeProgram("C:\\bin\\sleeper", "exec sleep 30");
    pid = CreateProcess("C:\\bin\\sleeper.exe");
    ASSERT_GT(pid, 0) << "found without the .exe the command line names";
    EXPECT_TRUE(TerminateProcess(pid, 3));
    EXPECT_EQ(WaitForProcess(pid, 5000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 3u);

    // A bare name is looked up in the program folder, letter case ignored; the
    // working folder is a Windows path.
    QDir().mkpath(toHost("C:\\work"));
    writeProgram(fromHost(TestEnv::programDir()) + "\\Tool", "pwd > pwd.txt; printf '%s' \"$1\" > arg.txt");
    pid = CreateProcess("tool.exe \"C:\\a b\\c.txt\"", "C:\\WORK");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForProcess(pid, 5000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 0u);
    // It ran in the working folder and got the argument as written.
    EXPECT_EQ(readHostFile(toHost("C:\\work\\pwd.txt")), toHost("C:\\work"));
    EXPECT_EQ(readHostFile(toHost("C:\\work\\arg.txt")), "C:\\a b\\c.txt");

    EXPECT_EQ(CreateProcess("C:\\bin\\missing.exe"), 0);
    EXPECT_EQ(CreateProcess("Q:\\bin\\seven.exe"), 0);
    EXPECT_EQ(CreateProcess("C:\\bin\\seven.exe", "C:\\no such folder"), 0);
    EXPECT_EQ(CreateProcess(""), 0);
    EXPECT_EQ(WaitForProcess(0, 10), WAIT_FAILED);
}

TEST(Process, WaitsForAProcessThatIsNotItsChild)
{
    pravik::test::HelperProcess other({"mutex", "wait-test"});
    ASSERT_FALSE(other.readLine().isEmpty());
    const qint64 pid = other.pid();
    EXPECT_EQ(WaitForProcess(pid, 100), WAIT_TIMEOUT);
    other.process().closeWriteChannel();
    EXPECT_EQ(WaitForProcess(pid, 3000), WAIT_OBJECT_0);
    other.finish();
}

TEST(Process, ShellExecuteOfDocumentsUrlsAndPrograms)
{
    TestEnv::clearShellOpens();
    QDir().mkpath(toHost("C:\\docs\\Folder"));
    QFile doc(toHost("C:\\docs\\Report.DOC"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    EXPECT_GT(ShellExecute("open", "C:\\DOCS\\report.doc"), 32);
    EXPECT_GT(ShellExecute("open", "http://127.0.0.1:8080/a?b=1"), 32);
    EXPECT_GT(ShellExecute("", "C:\\docs\\folder"), 32);
    EXPECT_EQ(ShellExecute("open", "C:\\docs\\missing.doc"), 2);
    EXPECT_EQ(ShellExecute("open", "Q:\\x.doc"), 2);
    EXPECT_EQ(ShellExecute("open", "NoSuchProgram.exe"), 2);
    // The shell's browser and file manager without a registered program.
    EXPECT_GT(ShellExecute("Open", "iexplore.exe", "http://127.0.0.1/site"), 32);
    EXPECT_GT(ShellExecute("open", "explorer.exe", "/e,C:\\docs\\folder"), 32);
    EXPECT_EQ(TestEnv::shellOpens(),
              (QStringList{toHost("C:\\docs\\Report.DOC"), "http://127.0.0.1:8080/a?b=1",
                           toHost("C:\\docs\\Folder"), "http://127.0.0.1/site", toHost("C:\\docs\\Folder")}));

    // A program registered under App Paths runs under the name it was asked by.
    writeProgram("C:\\Office\\fakeword", "printf '%s\\n' \"$*\" > \"$0.args\"; exec sleep 30");
    ASSERT_TRUE(RegWriteString(Hive::HKLM,
                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WINWORD.EXE", "",
                               "\"C:\\Office\\fakeword\""));
    qint64 pid = 0;
    ASSERT_TRUE(ShellExecuteEx("open", "WINWORD.EXE", "C:\\docs\\Report.DOC", "", SW_SHOWNORMAL, &pid));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(IsProcessRunning("winword.exe"));
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return readHostFile(toHost("C:\\Office\\fakeword.args")) == "C:\\docs\\Report.DOC"; }));
    EXPECT_EQ(KillProcessByName("WINWORD.EXE"), 1);
    EXPECT_EQ(WaitForProcess(pid, 5000), WAIT_OBJECT_0);

    // A document type with an open command in HKCR runs that command.
    writeProgram("C:\\Office\\opener.EXE", "printf '%s\\n' \"$*\" > \"$0.args\"");
    ASSERT_TRUE(RegWriteString(Hive::HKCR, ".pvk", "", "pvkfile"));
    ASSERT_TRUE(
        RegWriteString(Hive::HKCR, "pvkfile\\shell\\open\\command", "", "\"C:\\Office\\opener.EXE\" \"%1\""));
    QFile pvk(toHost("C:\\docs\\a.pvk"));
    ASSERT_TRUE(pvk.open(QIODevice::WriteOnly));
    pvk.close();
    TestEnv::clearShellOpens();
    ASSERT_TRUE(ShellExecuteEx("open", "c:\\docs\\A.PVK", "", "", SW_SHOWNORMAL, &pid));
    EXPECT_EQ(WaitForProcess(pid, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(readHostFile(toHost("C:\\Office\\opener.EXE.args")), "C:\\docs\\a.pvk");
    EXPECT_TRUE(TestEnv::shellOpens().isEmpty());
}

namespace {

qint64 readPidFile(const QString& winPath)
{
    qint64 pid = 0;
    return QTest::qWaitFor([&] { return (pid = readHostFile(toHost(winPath)).toLongLong()) > 0; }, 5000) ? pid
                                                                                                         : 0;
}

} // namespace

// A program that starts others (a shell script in front of an office suite) is one
// program: known under its Windows name while any of its processes runs, and ended as
// a whole, politely first and by force after the grace time.
TEST(Process, EndingAProgramEndsEverythingItStarted)
{
    const int oldGrace = EndGraceMs();
    EndGraceMs() = 600;
    struct Case {
        const char* name;
        const char* body; // writes the pid of the started child to "$0.child"
        bool leaderRuns;
        bool childIgnoresPoliteEnd;
    } cases[] = {
        {"starter_waits_for_its_child", "sleep 30 & echo $! > \"$0.child\"; wait", true, false},
        {"starter_ended_child_runs_on", "sleep 30 & echo $! > \"$0.child\"; exit 0", false, false},
        {"child_ignores_the_polite_request", "trap '' TERM; sleep 30 & echo $! > \"$0.child\"; wait", true,
         true},
    };
    // Somebody else's program of the same kind is never touched.
    QProcess bystander;
    bystander.start("sleep", {"30"});
    ASSERT_TRUE(bystander.waitForStarted());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = QStringLiteral("C:\\Office\\%1\\WINWORD.EXE").arg(c.name);
        writeProgram(program, c.body);
        const qint64 leader = CreateProcess('"' + program + '"');
        ASSERT_GT(leader, 0);
        const qint64 child = readPidFile(program + ".child");
        ASSERT_GT(child, 0);
        if (!c.leaderRuns) {
            ASSERT_EQ(WaitForProcess(leader, 5000), WAIT_OBJECT_0);
        }
        bool childListed = false;
        for (const ProcessEntry& e : ProcessSnapshot())
            childListed = childListed || (e.pid == child && e.exeName == "WINWORD.EXE");
        EXPECT_TRUE(childListed) << "the child is known under the program's name";
        EXPECT_TRUE(IsProcessRunning("winword.exe"));

        QElapsedTimer t;
        t.start();
        EXPECT_EQ(KillProcessByName("WINWORD.EXE"), c.leaderRuns ? 2 : 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !IsProcessAlive(child) && !IsProcessAlive(leader); }, 3000));
        EXPECT_FALSE(IsProcessRunning("WINWORD.EXE"));
        if (c.childIgnoresPoliteEnd) {
            EXPECT_GE(t.elapsed(), 550) << "asked first, forced after the grace time";
        } else {
            EXPECT_LT(t.elapsed(), 550) << "a program that ends when asked is not waited for";
        }
    }
    EXPECT_EQ(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished();
    EndGraceMs() = oldGrace;
}

TEST(Process, AGroupIsItsLeaderAndWhatItStarted)
{
    writeProgram("C:\\bin\\starter", "sleep 30 & echo $! > \"$0.child\"; wait");
    const qint64 leader = CreateProcess("C:\\bin\\starter");
    ASSERT_GT(leader, 0);
    const qint64 child = readPidFile("C:\\bin\\starter.child");
    const ProcessGroup group = GetProcessGroup(leader);
    ASSERT_TRUE(group.isValid());
    QList<qint64> members = ProcessesOfGroup(group);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (QList<qint64>{std::min(leader, child), std::max(leader, child)}));
    EXPECT_FALSE(GetProcessGroup(child).isValid()) << "the child leads no session";

    // A session of the same number that started later, in another boot (the start
    // times begin again after a reboot), of another user, or recorded by an older client
    // without a boot, is another program.
    struct Case {
        const char* row;
        ProcessGroup group;
    } others[] = {
        {"started_later", {group.id, group.leaderStart + 1, group.boot, group.owner}},
        {"another_boot", {group.id, group.leaderStart, "5f0c1d2e-0000-4000-8000-000000000000", group.owner}},
        {"another_owner", {group.id, group.leaderStart, group.boot, group.owner + 1}},
        {"an_older_record_without_boot", {group.id, group.leaderStart, QString(), -1}},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.row);
        EXPECT_TRUE(ProcessesOfGroup(c.group).isEmpty());
        EXPECT_TRUE(EndProcessGroup(c.group, 100));
        EXPECT_TRUE(IsProcessAlive(child));
        EXPECT_TRUE(IsProcessAlive(leader));
    }

    EXPECT_TRUE(EndProcessGroup(group, 2000));
    EXPECT_FALSE(IsProcessAlive(child));
    EXPECT_FALSE(IsProcessAlive(leader));
    EXPECT_TRUE(ProcessesOfGroup(group).isEmpty());
}

TEST(Process, StartedProgramsLearnTheExerciseFolder)
{
    writeProgram("C:\\bin\\showdir", "printf '%s' \"$PRAVIK_INSTANCE_DIR\" > \"$0.dir\"");
    qputenv("PRAVIK_INSTANCE_DIR", "/somewhere/else");
    const qint64 pid = CreateProcess("C:\\bin\\showdir");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForProcess(pid, 5000), WAIT_OBJECT_0);
    qunsetenv("PRAVIK_INSTANCE_DIR");
    const QString dir = readHostFile(toHost("C:\\bin\\showdir.dir"));
    EXPECT_EQ(dir, toHost(ExerciseInstanceDir()));
    EXPECT_TRUE(dir.startsWith(PrefixDir())) << dir.toStdString();
}

// A mark names one process: the start time, the boot and the owner. Its text keeps the
// three; the text of an older record (the start alone) names no process of any boot.
TEST(Process, AMarkNamesOneProcessOfOneBootAndOwner)
{
    writeProgram("C:\\bin\\marked", "exec sleep 30");
    const qint64 pid = CreateProcess("C:\\bin\\marked");
    ASSERT_GT(pid, 0);
    const ProcessMark mark = GetProcessMark(pid);
    ASSERT_TRUE(mark.isValid());
    EXPECT_EQ(mark.boot, CurrentBootId());
    EXPECT_EQ(mark.owner, qint64(::getuid()));
    EXPECT_EQ(ParseProcessMark(ProcessMarkText(mark)), mark);

    struct Case {
        const char* row;
        ProcessMark mark;
        bool alive;
    } cases[] = {
        {"its_own_mark", mark, true},
        {"a_later_process_of_the_pid", {mark.start + 1, mark.boot, mark.owner}, false},
        {"another_boot", {mark.start, "5f0c1d2e-0000-4000-8000-000000000000", mark.owner}, false},
        {"another_owner", {mark.start, mark.boot, mark.owner + 1}, false},
        {"an_older_record", ParseProcessMark(QString::number(mark.start)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMarkedProcessAlive(pid, c.mark), c.alive) << c.row;
    EXPECT_TRUE(ParseProcessMark(QString::number(mark.start)).boot.isEmpty());
    EXPECT_FALSE(ParseProcessMark("12/x").isValid());
    EXPECT_FALSE(ParseProcessMark("").isValid());

    EXPECT_TRUE(TerminateProcess(pid));
    EXPECT_EQ(WaitForProcess(pid, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(IsMarkedProcessAlive(pid, mark));
}

// The client ends only processes of its own user, never another user's that has the pid
// a snapshot or a record named.
TEST(Process, AProcessOfAnotherUserIsNeverEnded)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    QProcess foreign;
    foreign.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
    });
    foreign.start("sleep", {"30"});
    ASSERT_TRUE(foreign.waitForStarted());
    const qint64 pid = foreign.processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetProcessMark(pid).owner == 65534; }, 5000));
    EXPECT_EQ(EndProcesses({pid}, 100), 0);
    const ProcessMark mark = GetProcessMark(pid);
    EXPECT_FALSE(IsMarkedProcessAlive(pid, mark)) << "not a process of this user";
    EXPECT_EQ(foreign.state(), QProcess::Running);
    foreign.kill();
    foreign.waitForFinished();
}

// What the platform started for a run carries the run's instance folder; the recovery
// of a start that was never completed ends those processes and no other.
TEST(Process, TheProgramsOfARunAreKnownByItsInstanceFolder)
{
    const QString dir = ExerciseInstanceDir();
    const ProcessMark run = GetProcessMark(GetCurrentProcessId());
    writeProgram("C:\\bin\\carrier", "exec sleep 30");
    const qint64 carrier = CreateProcess("C:\\bin\\carrier");
    ASSERT_GT(carrier, 0);
    // Not of the run: no such folder, and another run's folder.
    QProcess plain;
    plain.start("sleep", {"30"});
    QProcess otherRun;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PRAVIK_INSTANCE_DIR", toHost(dir) + "0");
    otherRun.setProcessEnvironment(env);
    otherRun.start("sleep", {"30"});
    ASSERT_TRUE(plain.waitForStarted() && otherRun.waitForStarted());

    EXPECT_EQ(ProcessesOfExerciseInstance(dir, run), QList<qint64>{carrier});
    const ProcessMark otherBoot{run.start, "5f0c1d2e-0000-4000-8000-000000000000", run.owner};
    EXPECT_TRUE(ProcessesOfExerciseInstance(dir, otherBoot).isEmpty());
    EXPECT_TRUE(EndExerciseInstancePrograms(dir, otherBoot, 100));
    EXPECT_TRUE(IsProcessAlive(carrier)) << "a run of another boot has no process here";

    EXPECT_TRUE(EndExerciseInstancePrograms(dir, run, 2000));
    EXPECT_EQ(WaitForProcess(carrier, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(plain.state(), QProcess::Running);
    EXPECT_EQ(otherRun.state(), QProcess::Running);
    plain.kill();
    otherRun.kill();
    plain.waitForFinished();
    otherRun.waitForFinished();
}

// A job is its program's session: closing it (at the end, or at the time limit) ends
// what the program left behind, through the processes' handles.
TEST(Process, ClosingAJobEndsWhatItsProgramLeftBehind)
{
    struct Case {
        const char* row;
        const char* script;
        int timeoutMs;
        bool timedOut;
    } cases[] = {
        {"program_ended_helper_left", "sleep 30 & echo $!; exit 0", 5000, false},
        {"program_over_its_time", "sleep 30 & echo $!; sleep 30", 300, true},
    };
    QProcess bystander;
    bystander.start("sleep", {"30"});
    ASSERT_TRUE(bystander.waitForStarted());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const JobRun run = RunInJob("/bin/sh", {"-c", c.script}, c.timeoutMs);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.timedOut, c.timedOut);
        const qint64 helper = run.output.trimmed().toLongLong();
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !IsProcessAlive(helper); }, 5000));
    }
    EXPECT_EQ(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished();
}
