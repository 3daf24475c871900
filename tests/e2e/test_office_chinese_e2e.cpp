// The word sample as a Chinese classroom meets it, in the real LibreOffice under Xvfb:
// the exercise's Writer shows Chinese menus, offers the fonts the question names (黑体,
// 宋体, ...) as fonts of its list, and a student who formats the title in 黑体 二号 through
// the interface's commands (the font box's and the size box's), the body in 宋体 小四 and
// types the last line gets the full score at the site; the saved document keeps the name
// 黑体. It holds for the suite as register-defaults finds it and for a soffice that the
// administrator registers by hand: both run as the exercise's private instance.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

#include "DocumentReader.h"
#include "E2eSupport.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

// An X server of the test's own (Xvfb, without reset when its last client leaves).
class Display {
public:
    Display()
    {
        m_x.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x800x24")});
        if (!m_x.waitForStarted(5000))
            return;
        QByteArray number;
        for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
            m_x.waitForReadyRead(100);
            number += m_x.readAllStandardOutput();
        }
        if (!number.trimmed().isEmpty())
            m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~Display()
    {
        m_x.terminate();
        m_x.waitForFinished(3000);
    }
    const QString& name() const { return m_name; }

    // A tool on this display: its standard output.
    QString run(const QString& program, const QStringList& args, int ms = 10000) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished(1000);
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    QProcess m_x;
    QString m_name;
};

struct Registration {
    const char* row;
    QStringList admin; // pravik-admin's command
    const char* program; // the Debian program it registers
};

void PrintTo(const Registration& r, std::ostream* os) { *os << r.row; }

const Registration kRegistrations[] = {
    {"found_by_register_defaults", {"register-defaults"}, "/usr/bin/lowriter"},
    {"soffice_added_by_hand", {"add", "word", "/usr/bin/soffice", "--writer"}, "/usr/bin/soffice"},
};

// The names the sample and the questions use, as the font box must offer them.
const QStringList kQuestionFonts = {"黑体",   "宋体",   "楷体",  "仿宋",     "微软雅黑",
                                    "SimHei", "SimSun", "KaiTi", "FangSong", "Times New Roman",
                                    "Arial",  "Calibri"};

const QString kDocument = QStringLiteral("春天.doc");
const QString kPython = QStringLiteral("/usr/bin/python3");

bool hasChinese(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

class ChineseWriter : public E2eTest, public ::testing::WithParamInterface<Registration> {
protected:
    ChineseWriter() : E2eTest(QStringLiteral("word")) { }

    void SetUp() override
    {
        E2eTest::SetUp();
        const Registration& r = GetParam();
        if (!QFileInfo(QString::fromLatin1(r.program)).isExecutable())
            GTEST_SKIP() << r.program << " is not installed (package libreoffice-writer)";
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import uno")}) != 0)
            GTEST_SKIP() << "python3-uno is needed";
        x = std::make_unique<Display>();
        ASSERT_FALSE(x->name().isEmpty()) << "Xvfb gave no display";
        home = dir + QStringLiteral("/home");
        QDir().mkpath(home);
        QProcess admin;
        admin.start(TestEnv::buildBinDir() + QStringLiteral("/pravik-admin"),
                    QStringList{QStringLiteral("--user")} + r.admin);
        ASSERT_TRUE(admin.waitForFinished(60000));
        ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        // The office profile's template, made as at any exercise's first start; the
        // test's instance also takes the test's UNO connection on a pipe.
        QProcess warm;
        QProcessEnvironment warmEnv = QProcessEnvironment::systemEnvironment();
        warmEnv.insert(QStringLiteral("PRAVIK_INSTANCE_DIR"), dir + QStringLiteral("/warm"));
        warmEnv.insert(QStringLiteral("HOME"), home);
        warm.setProcessEnvironment(warmEnv);
        // The suite's options as the administrator's own command: a wrapper passes what
        // its caller gives as files.
        warm.start(TestEnv::buildBinDir() + QStringLiteral("/pravik-admin"),
                   {QStringLiteral("exec"), QStringLiteral("--instance"), QStringLiteral("libreoffice"),
                    QStandardPaths::findExecutable(QStringLiteral("soffice")), QStringLiteral("--headless"),
                    QStringLiteral("--terminate_after_init")});
        ASSERT_TRUE(warm.waitForFinished(120000));
        const QString xcu = TestEnv::prefixDir()
            + QStringLiteral("/profiles/libreoffice/user/registrymodifications.xcu");
        QByteArray settings = ReadBytes(xcu);
        const int end = int(settings.lastIndexOf("</oor:items>"));
        ASSERT_GE(end, 0) << "no template in " << xcu.toStdString();
        pipe = QStringLiteral("pravik_e2e_%1").arg(QCoreApplication::applicationPid());
        settings.insert(
            end,
            "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"ooSetupConnectionURL\" "
            "oor:op=\"fuse\"><value>pipe,name="
                + pipe.toUtf8() + ";urp;</value></prop></item>\n");
        QFile f(xcu);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(settings);
        f.close();
        startSite();
    }

    void TearDown() override
    {
        for (const qint64 pid : ProcessesMentioning({TestEnv::prefixDir().toUtf8()}))
            ::kill(pid_t(pid), SIGKILL);
        x.reset();
        E2eTest::TearDown();
    }

    std::unique_ptr<Display> x;
    QString home, pipe;
};

TEST_P(ChineseWriter, ShowsChineseMenusOffersTheQuestionsFontsAndTheFormattedDocumentScoresFull)
{
    const QString flag = dir + QStringLiteral("/worked.flag");
    const QString result = dir + QStringLiteral("/student.json");
    const QString saved = dir + QStringLiteral("/saved.doc");
    QString shots = qEnvironmentVariable("PRAVIK_SHOTS_DIR");
    if (shots.isEmpty())
        shots = QStringLiteral(PRAVIK_SHOTS_DEFAULT);
    QDir().mkpath(shots);
    const QString shot = shots
        + QStringLiteral("/writer-chinese-heiti-%1.png").arg(QLatin1String(GetParam().row));
    QByteArray owner, studentLog;
    std::atomic<bool> stop{false};
    std::thread student([&] {
        QStringList wins;
        (void)QTest::qWaitFor(
            [&] {
                wins = x->run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), kDocument})
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                return !wins.isEmpty() || stop;
            },
            150000);
        if (!wins.isEmpty()) {
            const QString pid =
                x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), wins.first()}).trimmed();
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!pid.isEmpty() && cmdline.open(QIODevice::ReadOnly))
                owner = cmdline.readAll().replace('\0', ' ');
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(kPython,
                    {TestEnv::sourceDir() + QStringLiteral("/tests/e2e/office_student.py"), pipe, kDocument,
                     result, saved});
            if (!p.waitForFinished(120000))
                p.kill();
            studentLog = p.readAll();
            x->run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        }
        QFile(flag).open(QIODevice::WriteOnly);
    });
    const ClientRun r = runChild(QStringLiteral("exercise"), 240000, launch(QStringLiteral("word")),
                                 {{QStringLiteral("DISPLAY"), x->name()},
                                  {QStringLiteral("HOME"), home},
                                  {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")},
                                  {QStringLiteral("PRAVIK_BROWSER"), QStringLiteral("none")},
                                  {QStringLiteral("E2E_ANSWERS"), QStringLiteral("1,1,1,1")},
                                  {QStringLiteral("E2E_ACTION"), QStringLiteral("submit")},
                                  {QStringLiteral("E2E_ACT_AFTER_FILE"), flag},
                                  {QStringLiteral("E2E_ACT_WAIT_MS"), QStringLiteral("200000")},
                                  {QStringLiteral("E2E_RUN_MS"), QStringLiteral("230000")}});
    stop = true;
    student.join();

    // What the student saw.
    const QJsonObject seen = QJsonDocument::fromJson(ReadBytes(result)).object();
    ASSERT_FALSE(seen.isEmpty()) << "the student could not work in Writer:\n"
                                 << studentLog.toStdString() << "\n"
                                 << r.describe().toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("uiLocale")).toString(), QStringLiteral("zh-CN"));
    EXPECT_EQ(seen.value(QStringLiteral("locale")).toString(), QStringLiteral("zh-CN"));
    const QJsonArray menus = seen.value(QStringLiteral("menus")).toArray();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.first().toString(), QStringLiteral("文件(F)"));
    for (const QJsonValue& m : menus)
        EXPECT_TRUE(hasChinese(m.toString())) << "menu " << m.toString().toStdString();
    QStringList fonts;
    for (const QJsonValue& f : seen.value(QStringLiteral("fonts")).toArray())
        fonts << f.toString();
    for (const QString& name : kQuestionFonts)
        EXPECT_TRUE(fonts.contains(name)) << "the font box does not offer " << name.toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("fontBox")).toString(), QStringLiteral("黑体"));
    EXPECT_EQ(seen.value(QStringLiteral("sizeBox")).toDouble(), 22.0);
    EXPECT_TRUE(seen.value(QStringLiteral("saved")).toBool());
    // The document opened in the exercise's private instance, the one started early.
    EXPECT_TRUE(owner.contains("-env:UserInstallation=file://" + QFile::encodeName(TestEnv::prefixDir())))
        << owner.toStdString();
    EXPECT_TRUE(owner.contains("--nodefault")) << owner.toStdString();

    // The score at the site, and the name the document keeps.
    ASSERT_FALSE(r.running.isEmpty()) << r.describe().toStdString();
    const QList<QJsonObject> up = uploadsReceived();
    ASSERT_EQ(up.size(), 1) << r.describe().toStdString();
    EXPECT_EQ(up.last().value(QStringLiteral("testscore")).toString(), QStringLiteral("10.00"));
    EXPECT_EQ(up.last().value(QStringLiteral("answerevaluation")).toString(), QStringLiteral("完成4/4步"));
    // Read as the engine reads it (converted by a LibreOffice of the test's own).
    qputenv("PRAVIK_ENGINE_OFFICE_PROFILE", QFile::encodeName(dir + QStringLiteral("/reader-profile")));
    const doc::ReadResult read = doc::ReadDocument(saved);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_FALSE(read.document.paragraphs.isEmpty());
    for (const doc::Run& run : read.document.paragraphs.first().runs) {
        EXPECT_EQ(run.props.fontAsian, QStringLiteral("黑体")) << run.text.toStdString();
        EXPECT_EQ(run.props.sizeAsianPt, 22.0) << run.text.toStdString();
    }
    EXPECT_TRUE(ProcessesMentioning({TestEnv::prefixDir().toUtf8()}).isEmpty())
        << "an office process outlived the exercise";
}

INSTANTIATE_TEST_SUITE_P(Registrations, ChineseWriter, ::testing::ValuesIn(kRegistrations),
                         [](const auto& info) { return std::string(info.param.row); });

} // namespace
