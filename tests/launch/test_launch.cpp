// Starting the operation software: the file start of document questions, the
// recorder consoles, the worker thread, and closing it all again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "LaunchFixture.h"
#include "common/Base64.h"
#include "question/AppPaths.h"
#include "environment/BrowserState.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/OpenSpecialOp.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "question/TQuestion.h"
#include "support/TestEnv.h"

using namespace launchtest;
using pravik::test::TestEnv;

namespace {

// Builds a step of question 4711, the id the LaunchSoftware fixture gives its question. para1 and
// para2 are stored as Base64 of their ANSI bytes. isscore defaults to "1", a scored step.
TTamryQuestionStepInfo FileStep(const QString& knowledge, const QString& para1, const QString& para2,
                                const QString& isscore = "1")
{
    TTamryQuestionStepInfo s;
    s.questionid = "4711";
    s.knowledge = knowledge;
    s.para1 = QString::fromLatin1(base64::Encode(win::toAnsi(para1)));
    s.para2 = QString::fromLatin1(base64::Encode(win::toAnsi(para2)));
    s.isscore = isscore;
    return s;
}

class LaunchSoftware : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        question.QuestionId = 4711;
        // Windows form of dir/work with a trailing backslash. A document is expected at opFolder
        // plus "4711\" plus its name, so the question folder is created up front.
        opFolder = win::fromHost(dir + "/work") + "\\";
        QDir().mkpath(dir + "/work/4711");
    }
    TQuestion question;
    QString opFolder; // Windows path with trailing backslash
};

// Document questions: the scored file step names the file that the program opens.
struct DocCase {
    const char* name;
    int type;
    QString exe;
    QString knowledge;
    QString para1, para2;
    // The one argument the program is expected to receive, relative to the question folder.
    QString expectedFile;
};

class DocumentStart : public LaunchSoftware, public ::testing::WithParamInterface<DocCase> { };

TEST_P(DocumentStart, OpensTheStepFileInTheRegisteredProgram)
{
    const DocCase& c = GetParam();
    const QString program = fakeProgram(c.exe, dir + "/args");
    registerAppPath(c.exe, program);
    question.OperationType = c.type;
    // The first step, with another knowledge code, must be passed over; only the second step names
    // the file.
    RunContext().steps.StepInfos = {FileStep("1001", "other.doc", ""),
                                    FileStep(c.knowledge, c.para1, c.para2)};

    OpenSepcialOp(c.type, program, opFolder, &question);

    // A single expected line shows the full path arrived as one argument, also for names with
    // blanks, a leading dash or quote marks.
    EXPECT_EQ(waitForLines(dir + "/args"), QStringList{opFolder + "4711\\" + c.expectedFile});
    EXPECT_EQ(RunContext().programs.ProgramToClose, c.exe);
    EXPECT_EQ(question.GetAnswer(), QString("1"));
    EXPECT_TRUE(logged("TwebServer.OpenSepcialOp Out"));
    EXPECT_TRUE(win::IsProcessRunning(c.exe));
}

// The rows show how the name is chosen. With both fields set, one Word row keeps para1, which has
// an extension, and another whose para1 has none takes para2. The PowerPoint row takes para2, and
// an empty para2 leaves para1.
INSTANTIATE_TEST_SUITE_P(
    Types, DocumentStart,
    ::testing::Values(
        DocCase{"word", 6, "WINWORD.EXE", "6002", "作文.doc", "x.doc", "作文.doc"},
        DocCase{"word_para1_without_extension", 6, "WINWORD.EXE", "6002", "作文", "报告.doc", "报告.doc"},
        DocCase{"word_name_with_blank", 6, "WINWORD.EXE", "6002", "my essay.doc", "", "my essay.doc"},
        DocCase{"word_name_with_leading_dash", 6, "WINWORD.EXE", "6002", "--accept=x.doc", "",
                "--accept=x.doc"},
        DocCase{"word_name_with_quote_like_text", 6, "WINWORD.EXE", "6002", "a 'b' c.doc", "", "a 'b' c.doc"},
        DocCase{"excel", 7, "EXCEL.EXE", "7002", "成绩.xls", "", "成绩.xls"},
        DocCase{"powerpoint_prefers_para2", 8, "POWERPNT.EXE", "8002", "a.ppt", "演示.ppt", "演示.ppt"},
        DocCase{"frontpage_falls_back_to_para1", 16, "FRONTPG.EXE", "16001", "index.htm", "", "index.htm"},
        DocCase{"wordpad_document", 29, "wordpad.exe", "6002", "note.rtf", "", "note.rtf"}),
    [](const ::testing::TestParamInfo<DocCase>& i) { return std::string(i.param.name); });

TEST_F(LaunchSoftware, UnscoredStepStartsTheProgramWithoutFile)
{
    const QString program = fakeProgram("WINWORD.EXE", dir + "/args");
    question.OperationType = 6;
    // isscore "0" marks the step as unscored, so it gives no file to open.
    RunContext().steps.StepInfos = {FileStep("6002", "a.doc", "", "0")};

    OpenSepcialOp(6, program, opFolder, &question);

    ASSERT_TRUE(TStartApp::WaitForAll(3000));
    EXPECT_TRUE(waitRunning("WINWORD.EXE", 3000));
    // An args file that exists but is empty shows the program started with no argument, rather
    // than never starting.
    EXPECT_EQ(waitForLines(dir + "/args"), QStringList{});
    EXPECT_TRUE(QFile::exists(dir + "/args"));
    EXPECT_EQ(RunContext().programs.ProgramToClose, QString("WINWORD.EXE"));
    EXPECT_EQ(question.GetAnswer(), QString("1"));
}

// A scored file step that names no document (nothing in para1 and para2): the program
// starts without one, as for a question without a scored file step.
TEST_F(LaunchSoftware, StepWithoutDocumentNameStartsTheProgramWithoutFile)
{
    const QString program = fakeProgram("WINWORD.EXE", dir + "/args");
    registerAppPath("WINWORD.EXE", program);
    question.OperationType = 6;
    RunContext().steps.StepInfos = {FileStep("6002", "", "")};

    OpenSepcialOp(6, program, opFolder, &question);

    ASSERT_TRUE(TStartApp::WaitForAll(3000));
    EXPECT_TRUE(waitRunning("WINWORD.EXE", 3000));
    EXPECT_EQ(waitForLines(dir + "/args"), QStringList{});
    EXPECT_TRUE(QFile::exists(dir + "/args"));
    // No prompt: a missing name is not handled like a refused one; the program just starts without
    // a document.
    EXPECT_TRUE(prompts->get().records.isEmpty());
    EXPECT_TRUE(logged("TwebServer.OpenSepcialOp: the step names no document"));
    EXPECT_EQ(question.GetAnswer(), QString("1"));
}

TEST_F(LaunchSoftware, CloseOperationSoftwareAfterAnExcelQuestionClosesOnlyExcel)
{
    const QString excel = fakeProgram("EXCEL.EXE", dir + "/excel-args");
    const QString word = fakeProgram("WINWORD.EXE", dir + "/word-args");
    registerAppPath("EXCEL.EXE", excel);
    // A quoted program followed by a %1 placeholder. GetAppPath cuts the arguments, and trimmed()
    // removes any blank left behind, which the second GetAppPath case below shows can remain.
    registerClass("excelhtmlfile", "\"" + excel + "\" \"%1\"");
    // Word is started outside OpenSepcialOp, so it is not the program to close and must survive
    // the close.
    ASSERT_GT(win::ShellExecute("open", word, {}, {}, win::SW_SHOWNORMAL), 32);
    question.OperationType = 7;
    RunContext().steps.StepInfos = {FileStep("7002", "成绩.xls", "")};

    OpenSepcialOp(7, GetAppPath("excelhtmlfile").trimmed(), opFolder, &question);
    ASSERT_TRUE(waitRunning("EXCEL.EXE", 3000));
    ASSERT_TRUE(waitRunning("WINWORD.EXE", 3000));

    CloseOperationSoftware();

    // No recorder was started for this question, so none is left to close.
    EXPECT_TRUE(RunContext().programs.RecorderToClose.isEmpty());
    EXPECT_TRUE(waitGone("EXCEL.EXE", 3000));
    EXPECT_TRUE(win::IsProcessRunning("WINWORD.EXE"));
}

TEST_F(LaunchSoftware, ExcelStartedThroughTheWorkerThreadIsClosed)
{
    const QString excel = fakeProgram("EXCEL.EXE", dir + "/excel-args");
    TStartApp::Start(excel);
    // Checked before waiting on the worker thread: the test expects Start to have recorded the
    // program to close by the time it returns.
    EXPECT_EQ(RunContext().programs.ProgramToClose, QString("EXCEL.EXE"));
    ASSERT_TRUE(TStartApp::WaitForAll(3000));
    ASSERT_TRUE(waitRunning("EXCEL.EXE", 3000));

    CloseOperationSoftware();
    EXPECT_TRUE(waitGone("EXCEL.EXE", 3000));
}

// The worker thread is made and started in one call, so the software of a question
// starts exactly once, also when the thread is done before its caller goes on.
TEST_F(LaunchSoftware, TheWorkerThreadStartsTheSoftwareOnce)
{
    const QString runs = dir + "/runs";
    // Every run appends one line, so the file's content counts the starts.
    writeScript(dir + "/bin/VFP9.EXE", "echo run >> '" + runs + "'\n");
    TStartApp::Start(win::fromHost(dir + "/bin/VFP9.EXE"));
    ASSERT_TRUE(TStartApp::WaitForAll(3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(runs); }, 3000));
    QTest::qWait(300); // a second start would have appended by now
    QFile f(runs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Exactly one line means the software started once.
    EXPECT_EQ(f.readAll(), QByteArray("run\n"));
}

TEST_F(LaunchSoftware, PaintQuestionStartsPaintAndItsRecorder)
{
    const QString paint = fakeProgram("mspaint.exe", dir + "/paint-args");
    registerAppPath("mspaint.exe", paint);
    writeScript(TestEnv::programDir() + "/ConsoleTest.exe",
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir
                    + "/console-args'\nexec sleep 20");
    startedNames << "ConsoleTest.exe";
    question.OperationType = 27;

    OpenSepcialOp(27, "mspaint.exe", opFolder, &question);

    const QString folder = opFolder + "4711\\";
    // folder already ends in a backslash and the argument adds another, so the expected path has a
    // doubled separator before Mspaint.kel.
    EXPECT_EQ(waitForLines(dir + "/console-args"),
              QStringList{"-password:vq;path:" + folder + "\\Mspaint.kel;"});
    // Paint itself gets no argument.
    EXPECT_EQ(waitForLines(dir + "/paint-args"), QStringList{});
    EXPECT_EQ(RunContext().programs.ProgramToClose, QString("mspaint.exe"));
    EXPECT_EQ(RunContext().programs.RecorderToClose, QString("ConsoleTest.exe"));
    EXPECT_EQ(question.GetAnswer(), QString("1"));
    EXPECT_TRUE(prompts->get().records.isEmpty());
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("画图存在，唤醒日志记录程序")));
    EXPECT_TRUE(lines.contains(QStringLiteral("发送消息给画图程序！")));
    EXPECT_TRUE(lines.contains(QStringLiteral("画图日志记录程序已经唤醒！")));

    CloseOperationSoftware();
    // Closing ends both the recorder and the program.
    EXPECT_TRUE(waitGone("ConsoleTest.exe", 3000));
    EXPECT_TRUE(waitGone("mspaint.exe", 3000));
}

TEST_F(LaunchSoftware, WordPadWithRecorderStepUsesItsConsole)
{
    const QString wordpad = fakeProgram("wordpad.exe", dir + "/wordpad-args");
    registerAppPath("wordpad.exe", wordpad);
    writeScript(TestEnv::programDir() + "/WordPadConsole.exe",
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir + "/console-args'");
    question.OperationType = 29;
    // With this unscored step the test expects the WordPad console to start; its fake script
    // writes its arguments and exits.
    RunContext().steps.StepInfos = {FileStep("29002", "", "", "0")};

    OpenSepcialOp(29, wordpad, opFolder, &question);

    EXPECT_EQ(waitForLines(dir + "/console-args"),
              QStringList{"-password:vq;path:" + opFolder + "4711\\\\wordpad.kel;"});
    EXPECT_EQ(RunContext().programs.RecorderToClose, QString("WordPadConsole.exe"));
    EXPECT_EQ(RunContext().programs.ProgramToClose, QString("wordpad.exe"));
}

TEST_F(LaunchSoftware, GetAppPathCutsTheArgumentsOfTheOpenCommand)
{
    struct Case {
        QString command;
        QString expected;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Office\\WINWORD.EXE\" /n /dde \"%1\"",
         "C:\\Program Files\\Office\\WINWORD.EXE /n"},
        {"\"C:\\Office\\EXCEL.EXE\" /e %1", "C:\\Office\\EXCEL.EXE /e "},
        {"\"C:\\Office\\POWERPNT.EXE\"", "C:\\Office\\POWERPNT.EXE"},
    };
    for (const Case& c : cases) {
        registerClass("wordhtmlfile", c.command);
        EXPECT_EQ(GetAppPath("wordhtmlfile"), c.expected) << c.command.toStdString();
    }
    // An unregistered class yields an empty string.
    EXPECT_EQ(GetAppPath("no.such.class"), QString());
}

TEST_F(LaunchSoftware, BrowserStartSetsTheLocalProxy)
{
    const QString ie = fakeProgram("iexplore.exe", dir + "/ie-args");
    TStartApp::Start(ie);
    ASSERT_TRUE(TStartApp::WaitForAll(3000));
    EXPECT_TRUE(waitRunning("iexplore.exe", 3000));
    const QString key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    EXPECT_EQ(win::RegReadString(win::Hive::HKCU, key, "ProxyServer").value_or(""),
              QString("127.0.0.1:8080"));
    EXPECT_EQ(win::RegReadInteger(win::Hive::HKCU, key, "ProxyEnable").value_or(-1), 1);
    // A browser that the exercise did not prepare is left open.
    BrowserSnapshot().ieEnvironment = false;
    CloseOperationSoftware();
    EXPECT_TRUE(win::IsProcessRunning("iexplore.exe"));
    // With the snapshot marking the browser as prepared by the exercise, the close ends it.
    BrowserSnapshot().ieEnvironment = true;
    CloseOperationSoftware();
    EXPECT_TRUE(waitGone("iexplore.exe", 3000));
}

// The change journal's open "program" entries of this process, comma-separated.
std::string OpenProgramEntries()
{
    QStringList names;
    // Only entries of this process and of kind Program count, so entries of other runs do not
    // disturb the comparison. The order is the journal's.
    for (const TChangeEntry& e : journal::OpenEntries())
        if (e.pid == win::GetCurrentProcessId() && e.kind == changekind::Program)
            names.append(e.data);
    return names.join(',').toStdString();
}

// After the exit's closing of the operation software no entry of the program is left
// open in the change journal, whether the program was ended or is left open: the next
// start's recovery ends only what the exit would have ended.
TEST_F(LaunchSoftware, CloseOperationSoftwareLeavesNoOpenProgramEntry)
{
    struct Row {
        const char* name;
        QString exe;
        QStringList recorded; // in the order of the start, the last one is the program to close
        bool staysOpen;
    } rows[] = {
        {"a browser that the exercise did not prepare stays open", "iexplore.exe", {"iexplore.exe"}, true},
        {"a program recorded under two letter cases is ended",
         "PhotoShop.exe",
         {"Photoshop.exe", "PhotoShop.exe"},
         false},
    };
    // Set once for all rows; the browser row relies on it to stay open.
    BrowserSnapshot().ieEnvironment = false;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString p = fakeProgram(row.exe, dir + QString("/args-%1").arg(++n));
        ASSERT_GT(win::ShellExecute("open", p, {}, {}, win::SW_SHOWNORMAL), 32);
        ASSERT_TRUE(waitRunning(row.exe, 3000));
        // Each assignment goes through JournalProgram, which the assertion below shows adds one
        // open entry per call. The last name is left as the program to close.
        for (const QString& r : row.recorded)
            RunContext().programs.ProgramToClose = JournalProgram(r);
        ASSERT_EQ(OpenProgramEntries(), row.recorded.join(',').toStdString());

        CloseOperationSoftware();

        if (row.staysOpen)
            EXPECT_TRUE(win::IsProcessRunning(row.exe));
        else
            EXPECT_TRUE(waitGone(row.exe, 3000));
        // Every entry is closed, including the first of the two PhotoShop spellings, which never
        // was the program to close.
        EXPECT_EQ(OpenProgramEntries(), "");
    }
}

TEST_F(LaunchSoftware, WaitingForStartedPrograms)
{
    const QString stays = fakeProgram("STAYS.EXE", dir + "/a");
    // The false argument makes a fake program that ends on its own.
    const QString ends = fakeProgram("ENDS.EXE", dir + "/b", false);
    EXPECT_TRUE(ShellOpenAndWait(stays, {}, 2));
    // A path to a missing file fails within the one-second wait.
    EXPECT_FALSE(ShellOpenAndWait(win::fromHost(dir + "/missing.exe"), {}, 1));
    // With true, the test expects success only while the program still runs afterwards. ENDS.EXE
    // fails that, but passes with false.
    EXPECT_TRUE(StartAndWait(0, stays, {}, true));
    EXPECT_FALSE(StartAndWait(0, ends, {}, true));
    EXPECT_TRUE(StartAndWait(0, ends, {}, false));
}

} // namespace
