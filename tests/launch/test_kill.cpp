// Closing programs: by name, until gone, and the bound for a process that never goes.
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "LaunchFixture.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/TQuestion.h"
#include "scoring/AnswerArchive.h"

using namespace launchtest;

namespace {

class KillTest : public LaunchTest { };

TEST_F(KillTest, KillTaskEndsEveryProcessOfTheName)
{
    // Both copies start from one fake program, so they share the name and the args file.
    const QString p = fakeProgram("MSACCESS.EXE", dir + "/a");
    // Two copies let the test show that KillTask ends every process of the name, not only the
    // first; the test treats a ShellExecute result above 32 as a successful start.
    for (int i = 0; i < 2; ++i)
        ASSERT_GT(win::ShellExecute("open", p, {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_TRUE(waitRunning("MSACCESS.EXE", 3000));
    // The lower-case name must still match the upper-case processes, so the lookup ignores letter
    // case. The log checks below pin the exact text, including the blank before the name in the
    // "in" line and its absence in the "out" line.
    EXPECT_TRUE(KillTask("msaccess.exe"));
    EXPECT_FALSE(win::IsProcessRunning("MSACCESS.EXE"));
    EXPECT_TRUE(logged("udmdb.KillTask msaccess.exe  in "));
    EXPECT_TRUE(logged("udmdb.KillTaskmsaccess.exe   out "));
    // With nothing of the name running, KillTask reports false.
    EXPECT_FALSE(KillTask("NOT-RUNNING.EXE"));
}

TEST_F(KillTest, KillTask2EndsTheFirstMatch)
{
    // For a name that does not run, KillTask2 returns -1 and writes no "out" line. This is checked
    // before anything of the test is started, so no earlier line of this test can match.
    EXPECT_EQ(KillTask2("NOT-RUNNING.EXE"), -1);
    EXPECT_FALSE(logged("udmdb.KillTask2NOT-RUNNING.EXE   out "));
    const QString p = fakeProgram("FRONTPAGE.EXE", dir + "/a");
    ASSERT_GT(win::ShellExecute("open", p, {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_TRUE(waitRunning("FRONTPAGE.EXE", 3000));
    // On success KillTask2 returns 0. The process may take a moment to end, hence waitGone rather
    // than an immediate check.
    EXPECT_EQ(KillTask2("frontpage.exe"), 0);
    EXPECT_TRUE(waitGone("FRONTPAGE.EXE", 3000));
}

// The answer save ends the archive helpers before it writes, whichever of them runs
// and in whatever letter case, and logs the look for each name also when none runs.
TEST_F(KillTest, AnswerSaveEndsTheArchiveHelpersThatRun)
{
    // Each row starts its names in the listed letter case, `copies` times each, before one answer
    // save.
    struct Row {
        const char* name;
        QStringList running;
        int copies; // of each
    } rows[] = {
        {"none runs", {}, 0},
        {"only the first name runs", {"zlib.exe"}, 1},
        {"only the second name runs", {"Unzlib.exe"}, 1},
        {"both run twice, in other letter case", {"ZLIB.EXE", "unzlib.exe"}, 2},
    };
    // A process of another name runs through all rows and must survive, which shows the save ends
    // only the archive helpers.
    const QString other = fakeProgram("NOTEPAD.EXE", dir + "/other");
    ASSERT_GT(win::ShellExecute("open", other, {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_TRUE(waitRunning("NOTEPAD.EXE", 3000));
    // This is the Windows form of the test folder with a trailing backslash; the save is expected
    // to write ans.zt into it.
    const QString examinee = win::fromHost(dir) + "\\";
    // Counts exactly equal lines, so the KillTask2 looks for Unzlib.exe can be counted save by
    // save.
    auto count = [this](const QString& line) { return int(logLines().count(line)); };
    int started = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString& n : row.running) {
            // A fresh args file per started name keeps the fake programs of different rows apart;
            // the counter runs across all rows.
            const QString p = fakeProgram(n, dir + QString("/args-%1").arg(++started));
            for (int i = 0; i < row.copies; ++i)
                ASSERT_GT(win::ShellExecute("open", p, {}, {}, win::SW_SHOWNORMAL), 32);
            ASSERT_TRUE(waitRunning(n, 3000));
        }
        // Taken before the save, so the check below sees exactly one more look for Unzlib.exe,
        // also in the row where nothing runs.
        const int before = count("udmdb.KillTask2Unzlib.exe   in ");
        TQuestion q;
        q.QuestionId = 7;
        q.QuestionType = 5;
        q.OperationType = 11;
        bool saving = false;
        ASSERT_TRUE(SaveAnswerArchive(q, examinee, saving));
        // The names are checked in one spelling, while the fourth row started them in other letter
        // case.
        EXPECT_FALSE(win::IsProcessRunning("zlib.exe"));
        EXPECT_FALSE(win::IsProcessRunning("Unzlib.exe"));
        EXPECT_EQ(count("udmdb.KillTask2Unzlib.exe   in "), before + 1);
        EXPECT_TRUE(QFile::exists(dir + "/ans.zt"));
    }
    // Across all rows, KillTask must have logged both its "in" and its "out" line for each helper
    // name.
    for (const QString& name : {QStringLiteral("zlib.exe"), QStringLiteral("Unzlib.exe")}) {
        EXPECT_TRUE(logged("udmdb.KillTask " + name + "  in ")) << name.toStdString();
        EXPECT_TRUE(logged("udmdb.KillTask" + name + "   out ")) << name.toStdString();
    }
    EXPECT_TRUE(win::IsProcessRunning("NOTEPAD.EXE"));
}

TEST_F(KillTest, CloseOfficeAppsClosesOfficeOnly)
{
    const QString word = fakeProgram("winword.exe", dir + "/a");
    const QString other = fakeProgram("NOTEPAD.EXE", dir + "/b");
    ASSERT_GT(win::ShellExecute("open", word, {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_GT(win::ShellExecute("open", other, {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_TRUE(waitRunning("WINWORD.EXE", 3000));
    // True because a Word process ran. The second call below finds none and returns false.
    EXPECT_TRUE(CloseOfficeApps());
    EXPECT_TRUE(waitGone("WINWORD.EXE", 3000));
    EXPECT_TRUE(win::IsProcessRunning("NOTEPAD.EXE"));
    EXPECT_FALSE(CloseOfficeApps()) << "nothing of the office ran";
}

// A process that this test cannot terminate: it runs under another user, and the
// test thread gives up its right to signal other users' processes for the test.
bool SetKillCapability(bool on)
{
    // Version 3 of the kernel interface uses two 32-bit data words. Pid 0 in the header means the
    // calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // Reading first keeps every other capability bit as it is when the set is written back.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // CAP_KILL lies below 32, so its bit is in the first word. Only the effective set changes; the
    // permitted set keeps the bit, which lets TearDown raise it again.
    if (on)
        data[0].effective |= 1u << CAP_KILL;
    else
        data[0].effective &= ~(1u << CAP_KILL);
    // capset acts on the calling thread only, so only the test thread loses or regains the right.
    return syscall(SYS_capset, &header, data) == 0;
}

class StubbornProcess : public KillTest {
protected:
    void SetUp() override
    {
        KillTest::SetUp();
        // Changing to another user id needs root, and setpriv makes the change. Without either the
        // stubborn process cannot be made, so the test is skipped.
        if (geteuid() != 0 || !QFile::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "needs root and setpriv to start a process of another user";
        // exec keeps the process id through the user change, so the id from CreateProcess stays
        // the one that sleeps for 20 seconds as user 65534.
        writeScript(dir + "/stubborn.sh",
                    "exec /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups /bin/sleep 20");
        // The returned value is used below directly as the /proc id. STUBBORN.EXE is the name
        // under which the test looks the process up.
        stubborn = win::CreateProcess("\"" + win::fromHost(dir + "/stubborn.sh") + "\"", {}, "STUBBORN.EXE");
        ASSERT_NE(stubborn, 0);
        ASSERT_TRUE(waitRunning("STUBBORN.EXE", 3000));
        // Wait until it runs as the other user.
        QElapsedTimer t;
        t.start();
        // Until setpriv has run, the process still belongs to root and could be ended, which would
        // make the checks that follow meaningless.
        while (!runsAsOtherUser() && t.elapsed() < 3000)
            QThread::msleep(10);
        ASSERT_TRUE(runsAsOtherUser());
        // Dropped only after the user change. From here on the thread may not signal another
        // user's process, so every kill of it fails.
        ASSERT_TRUE(SetKillCapability(false));
        // The test thread can no longer end it.
        ASSERT_FALSE(win::TerminateProcess(stubborn));
    }
    void TearDown() override
    {
        // Raised again first; without it the terminate below would fail and the sleeping process
        // would outlive the test.
        SetKillCapability(true);
        // Zero means SetUp skipped or failed before a process was made.
        if (stubborn) {
            win::TerminateProcess(stubborn);
            EXPECT_EQ(win::WaitForProcess(stubborn, 5000), win::WAIT_OBJECT_0);
        }
        KillTest::TearDown();
    }
    bool runsAsOtherUser() const
    {
        // The Uid line lists the real uid first; the pattern requires that first field to be
        // 65534.
        QFile f(QString("/proc/%1/status").arg(stubborn));
        // An unreadable file, for example once the process is gone, counts as not yet switched.
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QString status = QString::fromLatin1(f.readAll());
        return status.contains(QRegularExpression("\\nUid:\\s+65534\\s"));
    }
    qint64 stubborn = 0;
};

TEST_F(StubbornProcess, KillTaskGivesUpAfterItsBound)
{
    // Five rechecks bound the attempts. The call must return well before the process's 20 seconds
    // are up, and the error line names the count.
    LaunchLimits().killTaskRechecks = 5;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(KillTask("STUBBORN.EXE"));
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_TRUE(logged("udmdb.KillTask ERROR: STUBBORN.EXE still running after 5 attempts"));
    EXPECT_TRUE(logged("udmdb.KillTaskSTUBBORN.EXE   out "));
}

// The log lines of KillTask and KillTask2 written since `from`, in order, one a line.
std::string killLinesSince(const QStringList& lines, qsizetype from)
{
    QStringList out;
    // The prefix also matches KillTask2's lines, so the lines of both functions are kept in their
    // logged order.
    for (qsizetype i = from; i < lines.size(); ++i)
        if (lines.at(i).startsWith(QStringLiteral("udmdb.KillTask")))
            out.append(lines.at(i));
    // Joined into one string so a mismatch prints the whole sequence.
    return out.join('\n').toStdString();
}

// While the name is still listed, KillTask calls itself again, and the nested call
// writes its own "in" and "out" lines inside those of the outer one.
TEST_F(StubbornProcess, KillTaskNestsItsLogLinesWhileTheNameIsListed)
{
    // With one recheck, the outer call still sees the name listed and calls itself once. The
    // nested call gives up and logs the error between the two "in" and two "out" lines.
    LaunchLimits().killTaskRechecks = 1;
    const qsizetype from = logLines().size();
    EXPECT_FALSE(KillTask("STUBBORN.EXE"));
    EXPECT_EQ(killLinesSince(logLines(), from),
              QStringList({"udmdb.KillTask STUBBORN.EXE  in ", "udmdb.KillTask STUBBORN.EXE  in ",
                           "udmdb.KillTask ERROR: STUBBORN.EXE still running after 1 attempts",
                           "udmdb.KillTaskSTUBBORN.EXE   out ", "udmdb.KillTaskSTUBBORN.EXE   out "})
                  .join('\n')
                  .toStdString());
}

// KillTasks writes, name by name, the lines that KillTask and then KillTask2 write: for
// a name that does not run KillTask's two lines and KillTask2's "in" (it finds nothing
// to end, so no "out"); for one that runs both in full.
TEST_F(StubbornProcess, KillTasksLogsWhatKillTaskAndKillTask2Log)
{
    // One recheck keeps the stubborn row to a single nested call, matching its expected lines.
    LaunchLimits().killTaskRechecks = 1;
    struct Row {
        const char* name;
        QString exe;
        QStringList expected;
    } rows[] = {
        {"a name that does not run",
         "NOT-RUNNING.EXE",
         {"udmdb.KillTask NOT-RUNNING.EXE  in ", "udmdb.KillTaskNOT-RUNNING.EXE   out ",
          "udmdb.KillTask2NOT-RUNNING.EXE   in "}},
        {"a name that runs (and cannot be ended)",
         "STUBBORN.EXE",
         {"udmdb.KillTask STUBBORN.EXE  in ", "udmdb.KillTask STUBBORN.EXE  in ",
          "udmdb.KillTask ERROR: STUBBORN.EXE still running after 1 attempts",
          "udmdb.KillTaskSTUBBORN.EXE   out ", "udmdb.KillTaskSTUBBORN.EXE   out ",
          "udmdb.KillTask2STUBBORN.EXE   in ", "udmdb.KillTask2STUBBORN.EXE   out "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The lines from KillTask and then KillTask2, run by hand, are the reference. KillTasks on
        // the same name must produce the identical sequence.
        qsizetype from = logLines().size();
        KillTask(row.exe);
        KillTask2(row.exe);
        EXPECT_EQ(killLinesSince(logLines(), from), row.expected.join('\n').toStdString());
        // Reset so the second comparison sees only the lines of KillTasks.
        from = logLines().size();
        KillTasks({row.exe});
        EXPECT_EQ(killLinesSince(logLines(), from), row.expected.join('\n').toStdString());
    }
    // No call could end the stubborn process, since the thread still lacks the capability.
    EXPECT_TRUE(win::IsProcessRunning("STUBBORN.EXE"));
}

TEST_F(StubbornProcess, KillUntilGoneGivesUpAndLogs)
{
    // The 1500 ms overall bound decides when KillUntilGone gives up; the test allows up to 5000 ms
    // in all.
    LaunchLimits().killTaskRechecks = 1;
    LaunchLimits().killUntilGoneMs = 1500;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(KillUntilGone("STUBBORN.EXE"));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(logged(QStringLiteral("关闭进程失败: STUBBORN.EXE")));
    // The failure is only logged; the student gets no prompt.
    EXPECT_TRUE(prompts->get().records.isEmpty());
}

TEST_F(KillTest, KillUntilGoneOnlyForExeNames)
{
    const QString p = fakeProgram("helper.sh", dir + "/a");
    ASSERT_GT(win::ShellExecute("open", p, {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_TRUE(waitRunning("helper.sh", 3000));
    // A name without .exe is refused: the call returns false and the process keeps running.
    EXPECT_FALSE(KillUntilGone("helper.sh"));
    EXPECT_TRUE(win::IsProcessRunning("helper.sh"));
    // An empty name is refused as well. An .exe name that runs nowhere counts as gone and returns
    // true.
    EXPECT_FALSE(KillUntilGone(""));
    EXPECT_TRUE(KillUntilGone("NOT-RUNNING.EXE"));
}

} // namespace
