// Browser and mail questions from the launch address to the upload. The browser
// question starts the browser (a fake that, reached through the exercise proxy, leaves
// the student's visits in its profile's history database); the history becomes the
// stored answer, and after the run the user's favourites and proxy are as they were.
// The mail question writes the examinee's account while the mail program runs, and the
// user's accounts are back afterwards. Each row ends the run another way: Submit, Exit,
// a further start of the client, a fatal failure (the engine grades another question).
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>

#include "E2eSupport.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "support/BrowserFixture.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

const QString kSettings = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
const QString kAccounts = QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts");

bool writeScript(const QString& path, const QString& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(("#!/bin/sh\n" + body).toUtf8());
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Every file below a host folder with its bytes.
QMap<QString, QByteArray> filesOf(const QString& hostDir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(hostDir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(hostDir).relativeFilePath(path), ReadBytes(path));
    }
    return out;
}

QByteArray userHive()
{
    return ReadBytes(TestEnv::prefixDir() + QStringLiteral("/registry/HKEY_CURRENT_USER.reg"));
}

// The Internet Settings key as the hive file writes it (its header and value lines).
QString settingsSection()
{
    const QString text = QString::fromUtf8(userHive());
    const QString header = QLatin1Char('[') + kSettings + QLatin1Char(']');
    const int start = text.indexOf(header);
    if (start < 0)
        return {};
    const int end = text.indexOf(QStringLiteral("\n["), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

struct ExitCase {
    const char* name;
    const char* action;
    bool uploads;
    const char* engineQuestion = ""; // the engine grades another question: a fatal failure
};

// The fatal failure of a row that has one was reported before the run ended.
void expectFatalReported(const ExitCase& c, const ClientRun& run)
{
    const bool reported = run.promptTexts().contains(
        QStringLiteral("评分失败：评分结果信息与题目信息不一致。"));
    EXPECT_EQ(reported, *c.engineQuestion != 0) << run.describe().toStdString();
}

const ExitCase kExits[] = {{"submit", "submit", true},
                           {"exit", "exit", false},
                           {"further_start", "handover", false},
                           {"fatal_failure", "submit", false, "99"}};

// The child's environment: the row's action, yes to every question, the row's engine switch.
QMap<QString, QString> childEnv(const ExitCase& c, QMap<QString, QString> env)
{
    env.insert("E2E_ACTION", c.action);
    env.insert("E2E_ANSWERS", "1,1,1");
    if (*c.engineQuestion)
        env.insert("PRAVIK_ENGINE_QUESTID", c.engineQuestion);
    return env;
}

class BrowserExercise : public E2eTest, public ::testing::WithParamInterface<ExitCase> {
protected:
    BrowserExercise() : E2eTest(QStringLiteral("ie-browse")) { }
};

TEST_P(BrowserExercise, HistoryBecomesTheAnswerAndFavouritesAndProxyAreBackAfter)
{
    const ExitCase& c = GetParam();
    startSite();

    // The user's own favourites and a per-protocol proxy.
    const QString favorites = win::toHost(win::GetSpecialFolder(win::CSIDL_FAVORITES));
    QDir().mkpath(favorites + "/学习");
    QFile a(favorites + "/Tamry.url");
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("[InternetShortcut]\r\nURL=http://tamry.example.cn/\r\n");
    a.close();
    QFile b(favorites + "/学习/百科.url");
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(win::toAnsi("[InternetShortcut]\r\nURL=http://baike.example.cn/\r\n"));
    b.close();
    ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, kSettings, "ProxyServer",
                                    "http=10.1.1.1:3128;https=10.1.1.2:443"));
    ASSERT_TRUE(win::RegWriteInteger(win::Hive::HKCU, kSettings, "ProxyEnable", 1));
    const QMap<QString, QByteArray> favoritesBefore = filesOf(favorites);
    const QString settingsBefore = settingsSection();
    ASSERT_FALSE(settingsBefore.isEmpty());

    // What the student's browsing leaves in the browser's history database.
    const QString fixture = dir + "/fixture-History";
    ASSERT_TRUE(WriteHistoryDb(fixture,
                               {{"http://www.tamry.example.cn/", 1},
                                {"https://secure.example.cn/"},
                                {"http://www.tamry.example.cn/news.html"}}));
    // The browser: records its arguments; started through the exercise proxy it leaves
    // the visits in the history database of the profile it was given.
    const QString browser = dir + "/bin/browser.sh";
    ASSERT_TRUE(writeScript(
        browser,
        QStringLiteral(
            "printf '%s\\n' \"$@\" >> '%1/browser.args'\n"
            "case \" $* \" in *\" --proxy-server=127.0.0.1:8080 \"*)\n"
            "  for a in \"$@\"; do case \"$a\" in --user-data-dir=*) p=\"${a#--user-data-dir=}\";; esac; "
            "done\n"
            "  mkdir -p \"$p/Default\"\n"
            "  cp '%2' \"$p/Default/History.part\" && mv \"$p/Default/History.part\" \"$p/Default/History\"\n"
            "  touch '%1/browsed';;\n"
            "esac\n"
            "exec sleep 20\n")
            .arg(dir, fixture)));

    const ClientRun run = runChild("exercise", 40000, launch("ie-browse"),
                                   childEnv(c,
                                            {{"E2E_ACT_AFTER_FILE", dir + "/browsed"},
                                             {"PRAVIK_BROWSER", browser},
                                             {"PRAVIK_ENGINE_RECORD", record}}));
    ASSERT_FALSE(run.timedOut) << run.describe().toStdString();
    ASSERT_FALSE(run.crashed) << run.describe().toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.running.value("ProgramToClose"), "IEXPLORE.EXE");
    expectFatalReported(c, run);
    ASSERT_TRUE(QFileInfo::exists(dir + "/browsed")) << "the browser was not started with the exercise proxy";

    if (c.uploads) {
        const QByteArray ans = ReadBytes(record + ".ans.zt");
        EXPECT_TRUE(
            ans.contains("10001=http://www.tamry.example.cn/,http://www.tamry.example.cn/news.html)True"))
            << ans.toStdString();
        const QList<QJsonObject> up = uploadsReceived();
        ASSERT_EQ(up.size(), 1);
        EXPECT_EQ(up[0].value("questionid").toString(), "10001");
        EXPECT_EQ(up[0].value("testscore").toString(), "10.00");
    } else {
        EXPECT_TRUE(uploadsReceived().isEmpty());
    }

    // Afterwards: the user's favourites and proxy byte for byte, no browser left.
    EXPECT_EQ(filesOf(favorites), favoritesBefore);
    EXPECT_EQ(settingsSection(), settingsBefore);
    EXPECT_FALSE(win::RegKeyExists(win::Hive::HKCU, "Software\\Microsoft\\Internet Explorer"));
    EXPECT_FALSE(QFileInfo::exists(win::toHost("D:\\StuExamData\\Favorites\\.backup-complete")));
}

INSTANTIATE_TEST_SUITE_P(Exits, BrowserExercise, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

class MailExercise : public E2eTest, public ::testing::WithParamInterface<ExitCase> {
protected:
    MailExercise() : E2eTest(QStringLiteral("outlook-mail")) { }
};

TEST_P(MailExercise, TheExamineeAccountIsWrittenAndTheUsersAccountsComeBack)
{
    const ExitCase& c = GetParam();
    startSite();

    // The user's mail set-up.
    const QString store = "Identities\\{5A1E3C-USER}\\Software\\Microsoft\\Outlook Express\\5.0";
    ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, "Identities", "Default User ID", "{5A1E3C-USER}"));
    ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, store, "Store Root", "C:\\users\\me\\Mail"));
    ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, kAccounts, "Default Mail Account", "00000001"));
    ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, kAccounts + "\\00000001", "Account Name", "我的邮箱"));
    ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, kAccounts + "\\00000001", "SMTP Email Address",
                                    "me@example.cn"));
    ASSERT_TRUE(win::RegWriteInteger(win::Hive::HKCU, kAccounts + "\\00000001", "POP3 Port", 110));
    const QByteArray before = userHive();

    // The mail program: keeps a copy of the user's registry as it finds it.
    const QString mail = dir + "/bin/msimn.exe";
    ASSERT_TRUE(writeScript(mail,
                            QStringLiteral("echo $$ > '%1/msimn.pid'\n"
                                           "cp '%2' '%1/during.part' && mv '%1/during.part' '%1/during.reg'\n"
                                           "exec sleep 20\n")
                                .arg(dir, TestEnv::prefixDir() + "/registry/HKEY_CURRENT_USER.reg")));
    ASSERT_TRUE(win::RegWriteString(win::Hive::HKLM,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe",
                                    QString(), win::fromHost(mail)));

    const ClientRun run = runChild(
        "exercise", 40000, launch("outlook-mail"),
        childEnv(c, {{"E2E_ACT_AFTER_FILE", dir + "/during.reg"}, {"PRAVIK_ENGINE_RECORD", record}}));
    ASSERT_FALSE(run.timedOut) << run.describe().toStdString();
    ASSERT_FALSE(run.crashed) << run.describe().toStdString();
    EXPECT_EQ(run.exitCode, 0);
    expectFatalReported(c, run);

    // While the mail program ran: only the examinee's account, on the local server.
    const QString during = QString::fromUtf8(ReadBytes(dir + "/during.reg"));
    ASSERT_FALSE(during.isEmpty()) << "the mail program was not started";
    EXPECT_TRUE(during.contains("[" + kAccounts + "\\kaosheng]"));
    EXPECT_FALSE(during.contains("[" + kAccounts + "\\00000001]"));
    EXPECT_TRUE(during.contains("\"SMTP Email Address\"=\"kaosheng@localhost\""));
    EXPECT_TRUE(during.contains("\"POP3 Server\"=\"127.0.0.1\""));
    EXPECT_TRUE(during.contains("\"POP3 Port\"=int:999"));
    EXPECT_TRUE(during.contains("\"SMTP Port\"=int:888"));
    const QString examinee = run.running.value("ExamineeDir");
    ASSERT_FALSE(examinee.isEmpty());
    QString storeLine = "\"Store Root\"=\"" + examinee.left(examinee.size() - 1) + "\"";
    storeLine.replace("\\", "\\\\");
    EXPECT_TRUE(during.contains(storeLine)) << storeLine.toStdString();

    if (c.uploads) {
        const QList<QJsonObject> up = uploadsReceived();
        ASSERT_EQ(up.size(), 1);
        EXPECT_EQ(up[0].value("questionid").toString(), "12001");
        EXPECT_EQ(up[0].value("testscore").toString(), "10.00");
        EXPECT_TRUE(ReadBytes(record + ".ans.zt").contains("12001=)True"));
    } else {
        EXPECT_TRUE(uploadsReceived().isEmpty());
    }

    // Afterwards: the user's accounts and store root as they were.
    EXPECT_EQ(userHive(), before);
}

INSTANTIATE_TEST_SUITE_P(Exits, MailExercise, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
