// Recorder starts that end the exercise: the program already runs, or it never
// appears. Each ends the application through the data module's exit, so they run in
// a test process of their own.
#include <QDir>

#include "LaunchFixture.h"
#include "common/Base64.h"
#include "platform/Ansi.h"
#include "environment/ChangeJournal.h"
#include "environment/OpenSpecialOp.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/TQuestion.h"
#include "support/TestEnv.h"

using namespace launchtest;
using pravik::test::TestEnv;

namespace {

class RecorderExit : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        question.QuestionId = 12;
        question.OperationType = 27;
        opFolder = win::fromHost(dir + "/work") + "\\";
        writeScript(TestEnv::programDir() + "/ConsoleTest.exe", "printf x > '" + dir + "/console-ran'");
    }
    TQuestion question;
    QString opFolder;
};

TEST_F(RecorderExit, PaintAlreadyRunningStopsTheExercise)
{
    const QString paint = fakeProgram("mspaint.exe", dir + "/paint-args");
    registerAppPath("mspaint.exe", paint);
    ASSERT_GT(win::ShellExecute("open", "mspaint.exe", {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_TRUE(waitRunning("mspaint.exe", 3000));

    OpenSepcialOp(27, "mspaint.exe", opFolder, &question);

    const QString text = QStringLiteral("画图软件正在运行，请先将其关闭，") + "\r\n"
        + QStringLiteral("然后通过点击考试软件图标打开!");
    ASSERT_EQ(prompts->get().records.size(), 1);
    EXPECT_EQ(prompts->get().records[0].text, text);
    EXPECT_EQ(prompts->get().records[0].style, 1);
    EXPECT_TRUE(logged(text));
    EXPECT_TRUE(ApplicationQuitting());
    EXPECT_FALSE(QFile::exists(dir + "/console-ran"));
    // The student's own Paint is not closed by the exit.
    EXPECT_TRUE(RunContext().programs.ProgramToClose.isEmpty());
    EXPECT_TRUE(win::IsProcessRunning("mspaint.exe"));
    EXPECT_TRUE(QDir(win::toHost(opFolder + "12")).exists());
}

// The student's own Paint, left open by the exit, is not ended by the next start's
// recovery either: the run's journal entry of the program is closed.
TEST_F(RecorderExit, PaintAlreadyRunningLeavesNoOpenProgramEntry)
{
    const QString paint = fakeProgram("mspaint.exe", dir + "/paint-args");
    registerAppPath("mspaint.exe", paint);
    ASSERT_GT(win::ShellExecute("open", "mspaint.exe", {}, {}, win::SW_SHOWNORMAL), 32);
    ASSERT_TRUE(waitRunning("mspaint.exe", 3000));

    OpenSepcialOp(27, "mspaint.exe", opFolder, &question);

    ASSERT_TRUE(ApplicationQuitting());
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (e.pid == win::GetCurrentProcessId()) {
            EXPECT_NE((e.kind + " " + e.data.toLower()).toStdString(), "program mspaint.exe");
        }
    }
    EXPECT_TRUE(win::IsProcessRunning("mspaint.exe"));
}

TEST_F(RecorderExit, PaintThatNeverAppearsStopsTheExercise)
{
    // A Paint that ends at once after its start.
    const QString paint = fakeProgram("mspaint.exe", dir + "/paint-args", false);
    writeScript(win::toHost(paint), "sleep 0.4");
    registerAppPath("mspaint.exe", paint);
    LaunchLimits().recorderChecks = 3;

    OpenSepcialOp(27, "mspaint.exe", opFolder, &question);

    const QString text = QStringLiteral("画图打开失败，请点击重做本题后重新打开！");
    ASSERT_EQ(prompts->get().records.size(), 1);
    EXPECT_EQ(prompts->get().records[0].text, text);
    EXPECT_EQ(logLines().count(QStringLiteral("画图不存在，等待")), 3);
    EXPECT_FALSE(QFile::exists(dir + "/console-ran"));
}

// A step whose document name is no file name of the question's folder: the program is
// not started with it (nor without it), the student is told, and the exercise ends.
struct RefusedName {
    const char* row;
    QString name;
};

class RefusedDocumentName : public LaunchTest, public ::testing::WithParamInterface<RefusedName> {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        question.QuestionId = 4711;
        question.OperationType = 6;
        opFolder = win::fromHost(dir + "/work") + "\\";
        QDir().mkpath(dir + "/work/4711");
    }
    TQuestion question;
    QString opFolder;
};

TEST_P(RefusedDocumentName, NoProgramGetsItAndTheStudentIsTold)
{
    const QString word = fakeProgram("WINWORD.EXE", dir + "/args");
    registerAppPath("WINWORD.EXE", word);
    TTamryQuestionStepInfo step;
    step.questionid = "4711";
    step.knowledge = "6002";
    step.para1 = QString::fromLatin1(base64::Encode(win::toAnsi(GetParam().name)));
    step.isscore = "1";
    RunContext().steps.StepInfos = {step};

    OpenSepcialOp(6, word, opFolder, &question);

    ASSERT_EQ(prompts->get().records.size(), 1);
    EXPECT_EQ(prompts->get().records[0].text,
              QStringLiteral("试题的操作文件名称有误，无法打开，程序将退出！"));
    EXPECT_EQ(prompts->get().records[0].style, 1);
    EXPECT_TRUE(ApplicationQuitting());
    // The start is synchronous: a program started with the name would run by now.
    EXPECT_FALSE(win::IsProcessRunning("WINWORD.EXE"));
    EXPECT_FALSE(QFile::exists(dir + "/args"));
    EXPECT_NE(question.GetAnswer(), QString("1"));
    const QStringList refused = logLines().filter(QStringLiteral("document name refused"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_FALSE(refused.first().contains(QLatin1Char('\t'))) << "control characters are escaped in the log";
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedDocumentName,
    ::testing::Values(RefusedName{"tab_and_option", "x.doc\t--accept=socket,host=127.0.0.1,port=2002;urp;"},
                      RefusedName{"quote_and_option",
                                  "x\" --accept=socket,host=127.0.0.1,port=2002;urp; \"y.doc"},
                      RefusedName{"dot_dot", ".."}, RefusedName{"parent_folder_path", "..\\..\\secret.doc"},
                      RefusedName{"drive", "C:\\Windows\\win.ini"}, RefusedName{"slash", "a/b.doc"},
                      RefusedName{"backslash", "a\\b.doc"}, RefusedName{"control_character", "x\x01.doc"},
                      RefusedName{"newline", "x.doc\n--headless"}),
    [](const ::testing::TestParamInfo<RefusedName>& i) { return std::string(i.param.row); });

} // namespace
