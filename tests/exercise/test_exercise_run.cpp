// The start sequence as the core runs it, without the toolbar: a host that records
// what the run asks of its window, scripted prompts, a recorded simulated desktop, the
// practice site and a scripted environment checker. Every run is a child process of
// the test (most paths end the application) that writes what happened into a file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include "common/Prompts.h"
#include "environment/ArchiveExtract.h"
#include "environment/Config.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "exercise/ExerciseRun.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinSiteSettings.h"
#include "web/HttpTransfer.h"
#include "support/ChildProcess.h"
#include "support/ScriptedPrompts.h"
#include "support/SiteProcess.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

// The host of the run: every request of the run as one entry, in order.
class RecordingHost : public IExerciseHost {
public:
    QStringList calls;
    void ShowQuestionPicture(const QString& winPath) override
    {
        calls << QStringLiteral("picture %1").arg(QFile::exists(win::toHost(winPath)) ? "found" : "missing");
    }
    void OfferContinue(bool offered) override { calls << QStringLiteral("continue %1").arg(offered); }
    void SetInputEnabled(bool enabled) override { calls << QStringLiteral("input %1").arg(enabled); }
    void StartTimers() override { calls << QStringLiteral("timers"); }
};

const QString kDownloadPage = QStringLiteral("http://127.0.0.1:9/download.html");

// A prompt's text on one line of the child's record: a line break is "|".
QString oneLine(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("|")); }

// Child mode "exercise-run": out-file, answers ("1"/"0" per prompt, "download" for the
// OK button of the missing-software question), launch data, and "tiny-material" for a
// material bound that every material passes. Writes the result, the host's calls, the
// prompts and whether the application is ending; with "tiny-material" also how many of
// the run's download and unpacking folders are left.
int exerciseRunChild(const QStringList& args)
{
    int argc = 1;
    char name[] = "exercise-run";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    ScopedPrompts prompts;
    for (const QString& a : args.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (a == QLatin1String("download")) {
            // The OK button of the prompt opens the software download page and answers false.
            prompts->onPrompt = [](const PromptRecord& r) {
                if (r.kind == QLatin1String("AskPrompt2"))
                    OpenDownloadPage();
            };
            prompts->answers.push_back(false);
        } else {
            prompts->answers.push_back(a == QLatin1String("1"));
        }
    }
    LaunchLimits().checkEnvPolls = 100;
    LaunchData = args.value(2);
    const bool tinyMaterial = args.value(3) == QLatin1String("tiny-material");
    if (tinyMaterial)
        ArchiveLimits().maxUnpackedBytes = 1;
    // As the toolbar's creation: the drive letter of the run.
    strCurDisk = QStringLiteral("Y");
    PickFreeDrive(strCurDisk);
    TDM dm;

    RecordingHost host;
    TSoftStartWindows windows;
    windows.showDesktop = [&host](TQuestion*, int mode, const QString& title, const QString&) {
        host.calls << QStringLiteral("desktop %1 %2").arg(mode).arg(title);
    };
    windows.showTyping = [&host](TQuestion*) { host.calls << QStringLiteral("typing"); };
    TExerciseObjects objects;
    TExerciseRun run(objects, host, windows);
    const bool started = run.Start();

    QStringList out;
    out << QStringLiteral("result %1").arg(started)
        << QStringLiteral("quitting %1").arg(ApplicationQuitting());
    for (const QString& c : host.calls)
        out << QStringLiteral("host ") + c;
    for (const PromptRecord& r : prompts->records)
        out << QStringLiteral("prompt %1 %2 %3 ").arg(r.kind).arg(r.style).arg(r.title) + oneLine(r.text);
    if (tinyMaterial) {
        const TRunFolders& folders = RunContext().folders;
        int left = 0;
        for (const QString& folder : {folders.RunDownloadDir, folders.TempQuestionDir})
            left += !folder.isEmpty() && QFileInfo::exists(win::toHost(folder)) ? 1 : 0;
        out << QStringLiteral("left %1").arg(left);
    }
    objects.FreeExerciseObjects();
    QFile f(args.value(0));
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(out.join(QLatin1Char('\n')).toUtf8());
    return 0;
}

PRAVIK_CHILD_MODE("exercise-run", exerciseRunChild);

// The practice site's log of the requests it answered.
QString siteLog() { return TestEnv::root() + QStringLiteral("/practice-site-requests.log"); }

enum class Checker { Unchanged, MissesWord };

struct RunCase {
    const char* name;
    const char* question; // of the practice site with its query; nullptr: no launch data
    Checker checker;
    const char* answers;
    const char* config; // Config.ini of the program folder; nullptr: the installed one
    QStringList expected; // the child's lines
    QString shellOpen; // the one page opened ("" for none)
    QString logLine; // a line the run log holds ("" for none checked)
    // The PC's site file (nullptr: none); the launch address's site instead of the
    // practice site's; in these texts and in expected, "{site}" is the practice site
    // ("http://127.0.0.1:PORT") and "{port}" its port.
    const char* siteFile = nullptr;
    const char* launchSite = nullptr;
    // The requests the practice site answered during the run ("METHOD path status"),
    // checked when checkRequests.
    bool checkRequests = false;
    QStringList requests = {};
    bool tinyMaterial = false; // every material is over its bounds
};

const QString kMissingWord = oneLine(
    QStringLiteral("当前电脑没有安装以下版本的软件：") + QStringLiteral("\r\n")
    + QStringLiteral("1. Word 2000\r\n2. Word XP\r\n") + QStringLiteral("\r\n")
    + QStringLiteral("没有正确安装该版本软件将会影响本次练习的作答与评分哦~"));

// The installed Config.ini with the site keys empty, on a PC whose school site was
// never set.
const char kNoSiteConfig[] =
    "[LOCAL]\r\nStuExamData=D:\\StuExamData\r\nWebUrl=\r\nURL_USER_LOGIN=\r\nDownload=\r\n";

const RunCase kRuns[] = {
    {"no_launch_data_opens_the_sign_in_page",
     nullptr,
     Checker::Unchanged,
     "",
     nullptr,
     {"result 0", "quitting 1", QStringLiteral("prompt ShowPrompt 1 提示信息 请到Tamry网进行练习！")},
     QStringLiteral("http://127.0.0.1:8716/index.php/student/sign/in"),
     {}},
    {"no_launch_data_and_no_site_asks_for_the_administrator",
     nullptr,
     Checker::Unchanged,
     "",
     kNoSiteConfig,
     {"result 0", "quitting 1", QStringLiteral("prompt ShowPrompt 1 提示信息 ") + kNoSitePrompt},
     {},
     {}},
    {"paper_download_fails",
     "word?missing=paper",
     Checker::Unchanged,
     "",
     nullptr,
     {"result 0", "quitting 0", QStringLiteral("prompt ShowPrompt 1 提示信息 下载试卷失败"),
      QStringLiteral("prompt ShowPrompt 1 提示信息 下载试题失败,程序将退出")},
     {},
     {}},
    {"missing_software_answered_with_the_download_page",
     "word",
     Checker::MissesWord,
     "download",
     nullptr,
     {"result 0", "quitting 1", "host picture found", "host continue 0", "host input 0", "host input 1",
      QStringLiteral("prompt AskPrompt2 4 提示信息 ") + kMissingWord},
     kDownloadPage,
     QStringLiteral("环境检测不通过，退出程序！")},
    {"missing_software_answered_with_go_on",
     "word",
     Checker::MissesWord,
     "1",
     nullptr,
     {"result 0", "quitting 1", "host picture found", "host continue 0", "host input 0", "host input 1",
      QStringLiteral("prompt AskPrompt2 4 提示信息 ") + kMissingWord,
      QStringLiteral(
          "prompt ShowPrompt2 4 提示信息 由于当前电脑没有安装 Word 2000 操作软件，所以无法正常练习答题，"
          "“安装帮助”可帮助您安装哦~")},
     {},
     {}},
    {"desktop_question_starts_the_timers_after_the_desktop_closed",
     "windows-controlpanel",
     Checker::Unchanged,
     "",
     nullptr,
     {"result 1", "quitting 0", "host picture found", "host continue 1",
      QStringLiteral("host desktop 26 当前操作题为：Windows Virtual"), "host timers"},
     {},
     QStringLiteral("TwebServer.SoftStart Out")},
    // The school's site set for the PC is the only site: a link of another makes no
    // request at all and names the site it came from.
    {"link_of_another_site_than_the_schools_makes_no_request",
     "windows-controlpanel",
     Checker::Unchanged,
     "",
     nullptr,
     {"result 0", "quitting 1",
      QStringLiteral("prompt ShowPrompt 1 提示信息 此练习链接来自其他网站：{site}|本机只能练习学校Tamry网"
                     "（https://school.example）的试题，请到学校的Tamry网进行练习！")},
     {},
     {},
     "[LOCAL]\nWebUrl=https://school.example/tamry\n",
     nullptr,
     true,
     {}},
    {"link_of_the_schools_further_origin_runs",
     "windows-controlpanel",
     Checker::Unchanged,
     "",
     nullptr,
     {"result 1", "quitting 0", "host picture found", "host continue 1",
      QStringLiteral("host desktop 26 当前操作题为：Windows Virtual"), "host timers"},
     {},
     {},
     "[LOCAL]\nWebUrl=https://school.example\nAllowedOrigins=https://exam.school.example {site}\n",
     nullptr,
     true,
     {"POST /launch/windows-controlpanel 200", "GET /files/windows-controlpanel/Paper.xml 200",
      "GET /files/windows-controlpanel/26002.xml 200", "GET /files/windows-controlpanel/26002.png 200"}},
    {"launch_data_naming_another_site_fetches_nothing_of_it",
     "windows-controlpanel",
     Checker::Unchanged,
     "",
     nullptr,
     {"result 0", "quitting 1",
      QStringLiteral(
          "prompt ShowPrompt 1 提示信息 试题信息中的地址来自其他网站：{site}|本机只能下载学校Tamry网"
          "（http://localhost:{port}）的试题，程序将退出！")},
     {},
     {},
     "[LOCAL]\nWebUrl=http://localhost:{port}\n",
     "http://localhost:{port}",
     true,
     {"POST /launch/windows-controlpanel 200"}},
    // A material over its bounds: refused before it is unpacked, with its prompt, and
    // nothing of the run's folders is left.
    {"material_over_its_bounds_is_refused_and_leaves_nothing",
     "windows-explorer",
     Checker::Unchanged,
     "",
     nullptr,
     {"result 0", "quitting 1",
      QStringLiteral("prompt ShowPrompt 1 提示信息 "
                     "试题素材过大，已拒绝解压！|系统即将关闭，请在Tamry网上重新练习本题。"),
      "left 0"},
     {},
     {},
     nullptr,
     nullptr,
     false,
     {},
     true},
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ExerciseRunStart : public ::testing::TestWithParam<RunCase> {
protected:
    static void SetUpTestSuite()
    {
        site = new SiteProcess({QStringLiteral("--questions"),
                                TestEnv::buildBinDir() + QStringLiteral("/../practice-questions"),
                                QStringLiteral("--log"), siteLog()});
    }
    static void TearDownTestSuite()
    {
        delete site;
        site = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(site->url().isEmpty()) << "the practice site did not start";
        TestEnv::resetPrefix();
        QDir(TestEnv::programDir()).removeRecursively();
        QDir().mkpath(TestEnv::programDir());
        TestEnv::fillProgramFolder(true);
        TestEnv::clearShellOpens();
    }

    // A checker that finds none of the versions the word question's course asks for.
    static void installCheckerMissingWord()
    {
        const QString program = TestEnv::programDir();
        QFile ini(program + QStringLiteral("/checksoft.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(("[env]\r\n4401003101=1,2\r\n[download]\r\n440100=" + kDownloadPage + "\r\n").toLatin1());
        ini.close();
        QFile checker(program + QStringLiteral("/EnvironCheckClient.exe"));
        checker.remove();
        ASSERT_TRUE(checker.open(QIODevice::WriteOnly));
        checker.write("#!/bin/sh\nprintf '[CheckResult]\\r\\n1=0\\r\\n2=0\\r\\n' > "
                      "\"$PRAVIK_PROGRAM_DIR/checksoftresult.ini\"\n");
        checker.close();
        checker.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static SiteProcess* site;
};
SiteProcess* ExerciseRunStart::site = nullptr;

// The site's log of the requests it answered, as lines: the test's own request to a
// mark (a page the site does not have) is awaited, so that what the run sent before it
// is written.
QStringList siteRequests(const QString& site)
{
    const QString mark = QStringLiteral("GET /mark-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    webhttp::GetToFile(site + mark.mid(4),
                       TestEnv::freshDir(QStringLiteral("mark")) + QStringLiteral("/page"));
    QStringList lines;
    const bool marked = QTest::qWaitFor(
        [&] {
            QFile f(siteLog());
            lines = f.open(QIODevice::ReadOnly)
                ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                : QStringList();
            return !lines.isEmpty() && lines.last().startsWith(mark);
        },
        10000);
    EXPECT_TRUE(marked) << "the site logs the test's own request";
    if (marked)
        lines.removeLast();
    return lines;
}

TEST_P(ExerciseRunStart, PromptsHostRequestsAndOutcome)
{
    const RunCase& c = GetParam();
    const QString port = QUrl(site->url()).port() > 0 ? QString::number(QUrl(site->url()).port()) : QString();
    const auto fill = [&](QString text) {
        return text.replace(QStringLiteral("{site}"), site->url()).replace(QStringLiteral("{port}"), port);
    };
    const QString siteFile = TestEnv::systemRootDir() + QStringLiteral("/etc/pravik/site.ini");
    QFile::remove(siteFile);
    if (c.siteFile) {
        QDir().mkpath(QFileInfo(siteFile).path());
        QFile f(siteFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fill(QString::fromUtf8(c.siteFile)).toUtf8());
    }
    QFile::remove(siteLog());
    if (c.checker == Checker::MissesWord)
        installCheckerMissingWord();
    if (c.config) {
        QFile config(TestEnv::programDir() + QStringLiteral("/Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(c.config);
        config.close();
        ASSERT_TRUE(win::ReadSiteSettings().isEmpty());
    }
    const QString out = TestEnv::freshDir(QString::fromLatin1(c.name)) + QStringLiteral("/run.txt");
    const QString launch = c.question ? (c.launchSite ? fill(QString::fromUtf8(c.launchSite)) : site->url())
            + QStringLiteral("/launch/") + QString::fromLatin1(c.question)
                                      : QString();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(SelfExecutable(),
                ChildArguments(QStringLiteral("exercise-run"),
                               {out, QString::fromLatin1(c.answers), launch,
                                c.tinyMaterial ? QStringLiteral("tiny-material") : QString()}));
    ASSERT_TRUE(child.waitForFinished(120000)) << "the run did not end";
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(),
              fill(c.expected.join(QLatin1Char('\n'))).toStdString());
    QFile::remove(siteFile);
    if (c.checkRequests) {
        EXPECT_EQ(siteRequests(site->url()).join(QLatin1Char('\n')).toStdString(),
                  fill(c.requests.join(QLatin1Char('\n'))).toStdString());
    }
    EXPECT_EQ(TestEnv::shellOpens().join(QLatin1Char('\n')).toStdString(), c.shellOpen.toStdString());
    if (!c.logLine.isEmpty()) {
        QFile log(TestEnv::programDir() + QStringLiteral("/zovovozuz.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(win::fromAnsi(log.readAll()).contains(c.logLine)) << c.logLine.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ExerciseRunStart, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
