// The operation software registered by pravik-admin in the machine prefix: a Word
// question opens its document in the registered word processor (through the wrapper,
// as a host path), and the environment checker sees the registrations.
#include <QDir>
#include <QFile>
#include <QProcess>

#include "LaunchFixture.h"
#include "common/Base64.h"
#include "common/IniFile.h"
#include "environment/OpenSpecialOp.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/AppPaths.h"
#include "question/TQuestion.h"
#include "support/TestEnv.h"

using namespace launchtest;
using pravik::test::TestEnv;

namespace {

class AdminSoftware : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        machine = dir + "/machine";
        pathDir = dir + "/path";
        qputenv("PRAVIK_MACHINE_PREFIX", QFile::encodeName(machine));
    }
    void TearDown() override
    {
        qunsetenv("PRAVIK_MACHINE_PREFIX");
        LaunchTest::TearDown();
    }

    // pravik-admin --prefix <machine> args, with only the test's programs on PATH.
    int admin(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", pathDir);
        p.setProcessEnvironment(env);
        p.start(TestEnv::buildBinDir() + "/pravik-admin", QStringList{"--prefix", machine} + args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return -1;
        }
        return p.exitCode();
    }

    // A Linux program on the test's PATH that records its arguments and stays running.
    void linuxProgram(const QString& name, const QString& argsFile)
    {
        writeScript(pathDir + "/" + name,
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argsFile + ".tmp'\nmv '"
                        + argsFile + ".tmp' '" + argsFile + "'\nexec sleep 20\n");
    }

    QString machine, pathDir;
};

} // namespace

TEST_F(AdminSoftware, WordQuestionOpensItsDocumentInTheRegisteredWordProcessor)
{
    linuxProgram("lowriter", dir + "/args");
    ASSERT_EQ(admin({"register-defaults"}), 0);
    startedNames << "WINWORD.EXE";

    TQuestion question;
    question.QuestionId = 4711;
    question.OperationType = 6;
    const QString opFolder = win::fromHost(dir + "/work") + "\\";
    QDir().mkpath(dir + "/work/4711");
    TTamryQuestionStepInfo step;
    step.questionid = "4711";
    step.knowledge = "6002";
    step.para1 = QString::fromLatin1(base64::Encode(win::toAnsi("作文.doc")));
    step.isscore = "1";
    DM->StepInfos = {step};

    // The start sequence's program path: the class open command's program.
    const QString program = GetAppPath("wordhtmlfile").trimmed();
    EXPECT_EQ(program, win::fromHost(machine + "/programs/WINWORD.EXE"));
    OpenSepcialOp(6, program, opFolder, &question);

    EXPECT_EQ(waitForLines(dir + "/args"), QStringList{dir + "/work/4711/作文.doc"});
    EXPECT_EQ(DM->ProgramToClose, QString("WINWORD.EXE"));
    EXPECT_TRUE(win::IsProcessRunning("WINWORD.EXE")) << "the word processor runs as WINWORD.EXE";
}

TEST_F(AdminSoftware, EnvironmentCheckerSeesTheRegisteredVersions)
{
    linuxProgram("lowriter", dir + "/w");
    linuxProgram("localc", dir + "/c");
    ASSERT_EQ(admin({"add", "word", "lowriter"}), 0);
    ASSERT_EQ(admin({"add", "excel", "localc", "--versions", "12"}), 0);

    QProcess p;
    p.start(TestEnv::buildBinDir() + "/EnvironCheckClient.exe", {"Tamry_CheckEnv", "3,4,12,13,20"});
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0);
    const TIniFile result(win::ProgramDir() + "checksoftresult.ini");
    EXPECT_EQ(result.ReadString("CheckResult", "3", ""), QString("1")) << "Word stands for every version";
    EXPECT_EQ(result.ReadString("CheckResult", "4", ""), QString("1"));
    EXPECT_EQ(result.ReadString("CheckResult", "12", ""), QString("1"));
    EXPECT_EQ(result.ReadString("CheckResult", "13", ""), QString("0")) << "Excel registered for 2003 only";
    EXPECT_EQ(result.ReadString("CheckResult", "20", ""), QString("0")) << "no presentation program";

    ASSERT_EQ(admin({"remove", "excel"}), 0);
    p.start(TestEnv::buildBinDir() + "/EnvironCheckClient.exe", {"Tamry_CheckEnv", "12"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(TIniFile(win::ProgramDir() + "checksoftresult.ini").ReadString("CheckResult", "12", ""),
              QString("0"));
}
