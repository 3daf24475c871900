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

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    RunContext().steps.StepInfos = {step};

    // The start sequence's program path: the class open command's program.
    const QString program = GetAppPath("wordhtmlfile").trimmed();
    EXPECT_EQ(program, win::fromHost(machine + "/programs/WINWORD.EXE"));
    OpenSepcialOp(6, program, opFolder, &question);

    EXPECT_EQ(waitForLines(dir + "/args"), QStringList{dir + "/work/4711/作文.doc"});
    EXPECT_EQ(RunContext().programs.ProgramToClose, QString("WINWORD.EXE"));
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

// The office suite runs as the exercise's private instance: its profile is a copy of
// a template that the first start makes (with the settings that keep first-start
// dialogs, tips and the recovery away), and a program started without the client's
// instance folder runs as it is.
TEST_F(AdminSoftware, OfficeSuiteRunsWithAPrivateProfileCopiedFromATemplate)
{
    // The suite: "soffice" makes a profile where -env:UserInstallation points and
    // counts how often; Writer records its arguments.
    writeScript(pathDir + "/soffice",
                "case \"$*\" in *--version*) echo 'LibreOffice 7.4.7.2 40(Build:2)'; exit 0;; esac\n"
                "for a in \"$@\"; do case \"$a\" in -env:UserInstallation=file://*) "
                "p=\"${a#-env:UserInstallation=file://}\";; esac; done\n"
                "echo made >> '"
                    + dir
                    + "/templates'\nmkdir -p \"$p/user\"\n"
                      "printf '<?xml version=\"1.0\"?>\\n<oor:items "
                      "xmlns:oor=\"http://openoffice.org/2001/registry\">\\n"
                      "</oor:items>\\n' > \"$p/user/registrymodifications.xcu\"\n");
    const QString writer = pathDir + "/libreoffice/program/swriter";
    writeScript(writer,
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir + "/args.tmp'\nmv '" + dir
                    + "/args.tmp' '" + dir + "/args'\n");
    ASSERT_EQ(admin({"add", "word", writer}), 0);
    const QString wrapper = machine + "/programs/WINWORD.EXE";
    EXPECT_TRUE(ReadAll(wrapper).contains("exec --instance libreoffice"));

    struct Case {
        const char* name;
        bool fromClient; // started with the client's instance folder
    } cases[] = {{"first_start_makes_the_template", true},
                 {"second_start_copies_it", true},
                 {"started_by_hand", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir + "/args");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", pathDir + ":/usr/bin:/bin");
        if (c.fromClient)
            env.insert("PRAVIK_INSTANCE_DIR", dir + "/instance-" + c.name);
        else
            env.remove("PRAVIK_INSTANCE_DIR");
        p.setProcessEnvironment(env);
        p.start(wrapper, {"Y:\\4711\\a.doc"});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QStringList args = waitForLines(dir + "/args");
        const QString profile = dir + "/instance-" + c.name + "/libreoffice";
        if (!c.fromClient) {
            EXPECT_EQ(args.filter("-env:").size(), 0) << args.join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(args.value(0), "-env:UserInstallation=file://" + profile) << args.join(' ').toStdString();
        const QByteArray settings = ReadAll(profile + "/user/registrymodifications.xcu");
        for (const char* wanted : {"ooSetupLastVersion\" oor:op=\"fuse\"><value>7.4<",
                                   "ShowTipOfTheDay\" oor:op=\"fuse\"><value>false<",
                                   "FirstStartWizardCompleted\" oor:op=\"fuse\"><value>true<",
                                   "/org.openoffice.Office.Recovery/RecoveryInfo\"><prop "
                                   "oor:name=\"Enabled\" oor:op=\"fuse\"><value>false<"})
            EXPECT_TRUE(settings.contains(wanted)) << wanted;
    }
    EXPECT_EQ(ReadAll(dir + "/templates"), QByteArray("made\n")) << "the template is made once";
}

// The wrapper of a registered program passes the words of whoever starts it (the
// client: a document's path) on as one argument each, and never as an option: a word
// that starts with '-' reaches the program as the absolute path of a file of that name
// in the current folder. The program's own registered words stay options.
TEST_F(AdminSoftware, WrapperPassesTheCallersWordsAsFilesNeverAsOptions)
{
    // A web editor registered with a switch of its own; it records its arguments, each
    // ended by a NUL.
    const QString editor = pathDir + "/webeditor";
    writeScript(editor,
                "printf '%s\\000' \"$@\" > '" + dir + "/argv.tmp'\nmv '" + dir + "/argv.tmp' '" + dir
                    + "/argv'\n");
    ASSERT_EQ(admin({"add", "frontpage", editor, "--web"}), 0);
    const QString wrapper = machine + "/programs/FRONTPG.EXE";
    const QString here = dir + "/cwd";
    QDir().mkpath(here);
    QDir().mkpath(dir + "/docs");

    struct Case {
        const char* row;
        QString word;
        QString expected;
    } cases[] = {
        {"windows_document_path", win::fromHost(dir + "/docs/my essay.doc"), dir + "/docs/my essay.doc"},
        {"chinese_document_path", win::fromHost(dir + "/docs/练习.doc"), dir + "/docs/练习.doc"},
        {"option_with_value", "--accept=socket,host=127.0.0.1,port=2002;urp;",
         here + "/--accept=socket,host=127.0.0.1,port=2002;urp;"},
        {"short_option", "-p", here + "/-p"},
        {"registered_word_again", "--web", here + "/--web"},
        {"tab_then_option", "x.doc\t--accept=socket", "x.doc\t--accept=socket"},
        {"quote_then_option", "x\" --accept=socket \"y.doc", "x\" --accept=socket \"y.doc"},
        {"newline_then_option", "x.doc\n--headless", "x.doc\n--headless"},
    };
    for (const Case& c : cases) {
        QFile::remove(dir + "/argv");
        QProcess p;
        p.setWorkingDirectory(here);
        p.start(wrapper, {c.word});
        ASSERT_TRUE(p.waitForFinished(10000)) << c.row;
        EXPECT_EQ(p.exitCode(), 0) << c.row << ": " << p.readAllStandardError().toStdString();
        QStringList argv;
        for (const QByteArray& a : ReadAll(dir + "/argv").split('\0'))
            argv << QString::fromUtf8(a);
        argv.removeLast();
        EXPECT_EQ(argv, (QStringList{"--web", c.expected})) << c.row;
    }
}
