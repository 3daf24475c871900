// The substitute scoring engine: its rule, and the whole round trip through pf.ini,
// the digest argument, rt.zt and the window message.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include "ScoringRule.h"
#include "common/IniFile.h"
#include "platform/Ansi.h"
#include "platform/WinMessages.h"
#include "platform/WinPaths.h"
#include "ScoringTestFiles.h"
#include "support/TestEnv.h"

using pravik::test::TestEnv;

namespace {

// Step.xml carries step parameters as base64 of UTF-8 text, so the fixture encodes them the same
// way before embedding them.
QByteArray b64(const QString& s) { return s.toUtf8().toBase64(); }

// A question with a document step (report.txt must contain "完成") and an answer step
// (the archive must contain "低"), and a step that is not scored.
struct Fixture {
    // A fresh folder per fixture holding Paper.xml, Step.xml, ans.zt and the question folder
    // practice/9.
    QString root;
    // Points at the files under root in Windows form (win::fromHost), as the engine receives them.
    ScoringInput in;
    explicit Fixture(const QString& name)
    {
        root = TestEnv::freshDir(name);
        // Question 9 is worth 10. With two scored steps, each passed step earns 5, as the rule
        // test checks.
        WriteHostFile(root + "/Paper.xml",
                      "<paper><paperinfo><moduleid>1</moduleid></paperinfo><questions><quest>"
                      "<questionid>9</questionid><score>10</score></quest></questions></paper>");
        // Only steps with isscore 1 count. The test below expects 2 scored steps, so the step
        // marked 0 and the tOperationStepGroups entry are not among them.
        WriteHostFile(root + "/Step.xml",
                      "<questionsteps>"
                      "<tOperationStepGroups><para1>x</para1></tOperationStepGroups>"
                      "<queststep><knowledge>6002</knowledge><para1>"
                          + b64("report.txt") + "</para1><para3>" + b64("完成")
                          + "</para3><isscore>1</isscore></queststep>"
                            "<queststep><knowledge>23001</knowledge><para1>"
                          + b64("低")
                          + "</para1><isscore>1</isscore></queststep>"
                            "<queststep><knowledge>1</knowledge><para1>"
                          + b64("never")
                          + "</para1><isscore>0</isscore></queststep>"
                            "</questionsteps>");
        // Written in ANSI. The answer value "高,中" lacks "低", so the answer step fails until the
        // rule test rewrites this line.
        WriteHostFile(root + "/ans.zt", win::toAnsi(QStringLiteral("[strOpsList]\r\n9=高,中)True\r\n")));
        // An empty question folder: report.txt is absent, so the document step fails at first.
        QDir().mkpath(root + "/practice/9");
        in.paperFile = win::fromHost(root + "/Paper.xml");
        in.stepFile = win::fromHost(root + "/Step.xml");
        in.ansFile = win::fromHost(root + "/ans.zt");
        in.ansPath = win::fromHost(root + "/practice");
        // Must match the questionid in Paper.xml and the "9=" key of the answer line.
        in.questId = 9;
    }
};

} // namespace

TEST(ScoringRule, EachScoredStepEarnsItsShare)
{
    Fixture fx(QStringLiteral("rule"));
    // Neither step passes yet: 0 of 2, score 0.
    ScoringOutcome out = ScoreExercise(fx.in);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.scoredSteps, 2);
    EXPECT_EQ(out.passedSteps, 0);
    EXPECT_DOUBLE_EQ(out.score, 0);

    // An ANSI report containing "完成" passes the document step: 1 of 2 steps gives 10 × 1/2 = 5.
    WriteHostFile(fx.root + "/practice/9/report.txt", win::toAnsi(QStringLiteral("我已完成")));
    out = ScoreExercise(fx.in);
    EXPECT_EQ(out.passedSteps, 1);
    EXPECT_DOUBLE_EQ(out.score, 5);

    // Putting "低" in the answer value passes the second step too, for the full 10.
    WriteHostFile(fx.root + "/ans.zt", win::toAnsi(QStringLiteral("[strOpsList]\r\n9=低,中)True\r\n")));
    out = ScoreExercise(fx.in);
    EXPECT_DOUBLE_EQ(out.score, 10);
    EXPECT_DOUBLE_EQ(out.paperScore, 10);
}

TEST(ScoringRule, UnreadableInputsFail)
{
    Fixture fx(QStringLiteral("broken"));
    // A Step.xml cut off after its opening tag, then one declaring a DTD entity. ScoreExercise
    // must report both as not ok rather than score them.
    WriteHostFile(fx.root + "/Step.xml", "<questionsteps>");
    EXPECT_FALSE(ScoreExercise(fx.in).ok);
    WriteHostFile(fx.root + "/Step.xml", "<!DOCTYPE x [<!ENTITY a \"b\">]><questionsteps/>");
    EXPECT_FALSE(ScoreExercise(fx.in).ok);
}

namespace {

// What one engine run produced: the message number the probe window got (0 when none came), ErrMsg
// read back from pf.ini, and the bytes of rt.zt (empty when none was written).
struct EngineRun {
    unsigned message = 0;
    QString errMsg;
    QByteArray result;
};

// Writes pf.ini for the fixture, registers a window, runs the engine with the given
// argument and environment and waits for its message.
EngineRun runEngine(Fixture& fx, const QString& argument, const QStringList& env)
{
    EngineRun run;
    // The callback captures run by reference and keeps the last message number. The window is
    // unregistered before run is returned.
    const win::HWND hwnd = win::RegisterWindow(
        QStringLiteral("TEngineProbe"), QStringLiteral("probe"),
        [&run](unsigned msg, win::WPARAM, win::LPARAM) -> win::LRESULT {
            run.message = msg;
            return 0;
        });
    // The engine's working folder, where it finds pf.ini.
    const QString prog = TestEnv::freshDir(QStringLiteral("engine-prog"));
    // ResultFile is the fixture folder in Windows form plus "\pf\rt.zt". msgHandle is the number
    // of the window registered above, which the engine answers.
    QByteArray ini = "[PfPara]\r\nPaperFile=" + fx.in.paperFile.toUtf8()
        + "\r\nStepFile=" + fx.in.stepFile.toUtf8() + "\r\nAnsFile=" + fx.in.ansFile.toUtf8()
        + "\r\nAnsPath=" + fx.in.ansPath.toUtf8() + "\r\nResultFile=" + win::fromHost(fx.root).toUtf8()
        + "\\pf\\rt.zt\r\nmsgHandle=" + QByteArray::number(hwnd)
        + "\r\nquestId=9\r\nareaid=\r\nstageid=\r\nEnvCheckResult=1\r\n";
    WriteHostFile(prog + "/pf.ini", ini);
    // Uppercase hex MD5 of exactly the bytes written to pf.ini. The failure case passing another
    // 32-digit value expects "评分参数校验失败", so the argument has to match this digest.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(ini, QCryptographicHash::Md5).toHex().toUpper());

    QProcess p;
    p.setWorkingDirectory(prog);
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // Each entry is "NAME=value", split at the first '=' only, so a value may itself contain '='.
    for (const QString& kv : env)
        pe.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(pe);
    // A null argument sends the computed digest; any other value, even an empty string, is passed
    // as it stands.
    p.start(TestEnv::buildBinDir() + QStringLiteral("/ravAduVeDiz.exe"),
            {argument.isNull() ? digest : argument});
    EXPECT_TRUE(p.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    // Runs the event loop in 50 ms slices so the window callback can fire. It gives up after 15 s,
    // leaving message 0.
    while (run.message == 0 && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    p.waitForFinished(5000);
    win::UnregisterWindow(hwnd);
    // The engine reports a failure text under PfPara/ErrMsg in the same pf.ini it read.
    run.errMsg = TIniFile(win::fromHost(prog + "/pf.ini"))
                     .ReadString(QStringLiteral("PfPara"), QStringLiteral("ErrMsg"));
    QFile r(fx.root + "/pf/rt.zt");
    if (r.open(QIODevice::ReadOnly))
        run.result = r.readAll();
    return run;
}

} // namespace

TEST(ScoringEngine, AnswersWithResultAndPfOk)
{
    // Only the document step passes (the answer line has no "低"), so rt.zt should hold 5 written
    // with two decimals.
    Fixture fx(QStringLiteral("engine-ok"));
    WriteHostFile(fx.root + "/practice/9/report.txt", "完成");
    const EngineRun run = runEngine(fx, QString(), {});
    // WM_USER + 101 is the answer on success; the failure test expects WM_USER + 102.
    EXPECT_EQ(run.message, win::WM_USER + 101);
    EXPECT_TRUE(run.result.contains("<questid>9</questid>"));
    EXPECT_TRUE(run.result.contains("<score>5.00</score>"));
    EXPECT_TRUE(run.result.contains("<pfresult>0</pfresult>"));
}

TEST(ScoringEngine, FailuresAnswerWithPfFail)
{
    struct Case {
        QString argument;
        QStringList env;
        QString errMsg;
    };
    // Three ways to fail: a digest that does not match pf.ini, a forced failure carrying its
    // message through PRAVIK_ENGINE_FAIL, and "-", which expects an empty ErrMsg.
    const Case cases[] = {
        {QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), {}, QStringLiteral("评分参数校验失败")},
        {QString(), {QStringLiteral("PRAVIK_ENGINE_FAIL=试卷损坏")}, QStringLiteral("试卷损坏")},
        {QString(), {QStringLiteral("PRAVIK_ENGINE_FAIL=-")}, QString()},
    };
    for (const auto& c : cases) {
        Fixture fx(QStringLiteral("engine-fail"));
        const EngineRun run = runEngine(fx, c.argument, c.env);
        EXPECT_EQ(run.message, win::WM_USER + 102) << c.errMsg.toStdString();
        EXPECT_EQ(run.errMsg, c.errMsg);
        // A failed run must leave no rt.zt behind.
        EXPECT_TRUE(run.result.isEmpty());
    }
}

// A file step may name a path inside the question folder (an upload into the FTP
// server's folder); a path that leaves it is no file step.
TEST(ScoringRule, FileStepsMayNameAPathInsideTheQuestionFolder)
{
    Fixture fx(QStringLiteral("rule-subfolder"));
    // Three file steps: one inside the question folder, one that leaves it and comes back through
    // "..", and one with an absolute drive path.
    WriteHostFile(fx.root + "/Step.xml",
                  "<questionsteps>"
                  "<queststep><knowledge>22002</knowledge><para1>"
                      + b64("DownLoad\\作业.doc")
                      + "</para1><isscore>1</isscore></queststep>"
                        "<queststep><knowledge>22003</knowledge><para1>"
                      + b64("..\\9\\作业.doc")
                      + "</para1><isscore>1</isscore></queststep>"
                        "<queststep><knowledge>22004</knowledge><para1>"
                      + b64("C:\\作业.doc")
                      + "</para1><isscore>1</isscore></queststep>"
                        "</questionsteps>");
    ScoringOutcome out = ScoreExercise(fx.in);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.passedSteps, 0);
    // Both files now exist. Only the "DownLoad" step passes, because the ".." path still counts as
    // leaving the folder even though practice/9/作业.doc is there.
    WriteHostFile(fx.root + "/practice/9/DownLoad/作业.doc", "homework");
    WriteHostFile(fx.root + "/practice/9/作业.doc", "homework");
    out = ScoreExercise(fx.in);
    EXPECT_EQ(out.scoredSteps, 3);
    EXPECT_EQ(out.passedSteps, 1) << out.remarks.join('\n').toStdString();
}

// The steps of recent-documents and Photoshop questions: a document among the
// recent-documents value of the answer line, a text in the question's history log.
TEST(ScoringRule, RecentDocumentsValueAndHistoryLogSteps)
{
    Fixture fx(QStringLiteral("recent-rule"));
    // Steps 28001 and 28002 look for a document in the answer line's recent-documents value; 14003
    // looks for a text in the history log. Only the first step's parameter is base64.
    WriteHostFile(fx.root + "/Step.xml",
                  "<questionsteps>"
                  "<queststep><knowledge>28001</knowledge><para1>"
                      + b64("报告.doc") + "</para1><isscore>1</isscore></queststep>"
                      + QByteArray("<queststep><knowledge>28002</knowledge><para1>成绩.xls</para1>"
                                   "<isscore>1</isscore></queststep>"
                                   "<queststep><knowledge>14003</knowledge><para1>图像大小</para1>"
                                   "<isscore>1</isscore></queststep>")
                      + "</questionsteps>");
    // Answer values list entries as "9|name" separated by "<>". A name matches regardless of case,
    // but only as the whole name, so 旧报告.doc and 成绩.xls.bak do not count. The history text may
    // come from ps.sif (ANSI) or pshis.sif (UTF-8).
    struct Case {
        const char* name;
        QString answerLine;
        QByteArray history; // ps.sif
        QByteArray folded; // pshis.sif
        int passed;
    } cases[] = {
        {"nothing", QStringLiteral("9="), {}, {}, 0},
        {"one_document_in_other_case", QStringLiteral("9=9|报告.DOC"), {}, {}, 1},
        {"a_name_inside_another_does_not_count", QStringLiteral("9=9|旧报告.doc<>9|成绩.xls.bak"), {}, {}, 0},
        {"both_and_history",
         QStringLiteral("9=9|成绩.xls<>9|报告.doc"),
         win::toAnsi(QStringLiteral("图像大小\r\n")),
         {},
         3},
        {"history_folded_before_repointing",
         QStringLiteral("9="),
         {},
         QStringLiteral("图像大小\r\n").toUtf8(),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHostFile(fx.root + "/ans.zt",
                      win::toAnsi(QStringLiteral("[strOpsList]\r\n") + c.answerLine + "\r\n"));
        // Both log files are removed first so that one case's history cannot pass a later case's
        // step.
        QFile::remove(fx.root + "/practice/9/ps.sif");
        QFile::remove(fx.root + "/practice/9/pshis.sif");
        if (!c.history.isEmpty())
            WriteHostFile(fx.root + "/practice/9/ps.sif", c.history);
        if (!c.folded.isEmpty())
            WriteHostFile(fx.root + "/practice/9/pshis.sif", c.folded);
        const ScoringOutcome out = ScoreExercise(fx.in);
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_EQ(out.scoredSteps, 3);
        EXPECT_EQ(out.passedSteps, c.passed) << out.remarks.join('\n').toStdString();
    }
}
