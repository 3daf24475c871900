// A client killed at any moment of an exercise (as by SIGKILL or a power loss) leaves
// the machine changed; the next start puts it back from the change journal: the
// registry hives, the drive links and the folders of the prefix as before the first
// start, nothing of the run in the examinee folders or the run download folder, and no
// program of the run still running.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "E2eSupport.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "platform/WinShellLink.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

class KillRecovery : public E2eTest {
protected:
    explicit KillRecovery(const QString& sample = QStringLiteral("word")) : E2eTest(sample), m_sample(sample)
    {
    }

    void SetUp() override
    {
        E2eTest::SetUp();
        userState();
        const QString word = fakeProgram(dir + QStringLiteral("/bin/WINWORD.EXE"), QStringLiteral("word"));
        ASSERT_FALSE(word.isEmpty());
        ASSERT_TRUE(win::RegWriteString(win::Hive::HKCR, QStringLiteral("wordhtmlfile\\shell\\open\\command"),
                                        QString(), QLatin1Char('"') + word + QStringLiteral("\" \"%1\"")));
        ASSERT_TRUE(win::RegWriteString(
            win::Hive::HKLM,
            QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WINWORD.EXE"), QString(),
            word));
        startSite();
    }

    // What the user has before any exercise: favourites, a per-protocol proxy, typed
    // addresses, a mail account, image-program preferences and Recent shortcuts (one to
    // a document on the letter the exercise will use).
    void userState()
    {
        const QString favorites = win::toHost(win::GetSpecialFolder(win::CSIDL_FAVORITES));
        WriteFileOf(favorites + QStringLiteral("/Tamry.url"),
                    "[InternetShortcut]\r\nURL=http://tamry.example.cn/\r\n");
        const QString settings = QStringLiteral(
            "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
        ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, settings, QStringLiteral("ProxyServer"),
                                        QStringLiteral("http=10.1.1.1:3128;https=10.1.1.2:443")));
        ASSERT_TRUE(win::RegWriteInteger(win::Hive::HKCU, settings, QStringLiteral("ProxyEnable"), 1));
        ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU,
                                        QStringLiteral("Software\\Microsoft\\Internet Explorer\\TypedURLs"),
                                        QStringLiteral("url1"), QStringLiteral("http://mine.example.cn/")));
        const QString accounts = QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts");
        ASSERT_TRUE(win::RegWriteString(win::Hive::HKCU, accounts + QStringLiteral("\\00000001"),
                                        QStringLiteral("Account Name"), QStringLiteral("我的邮箱")));
        WriteFileOf(win::toHost(win::GetSpecialFolder(win::CSIDL_APPDATA)
                                + QStringLiteral("\\Adobe\\Adobe Photoshop CS3\\Adobe Photoshop CS3 "
                                                 "Settings\\Adobe Photoshop CS3 Prefs.psp")),
                    QByteArray("mine\x00\xff", 6));
        const QString recent = win::GetSpecialFolder(win::CSIDL_RECENT);
        ASSERT_TRUE(
            win::WriteShellLink(recent + QStringLiteral("\\信.doc.lnk"), QStringLiteral("C:\\docs\\信.doc")));
        ASSERT_TRUE(
            win::WriteShellLink(recent + QStringLiteral("\\旧.doc.lnk"), QStringLiteral("Y:\\旧.doc")));
    }

    static void WriteFileOf(const QString& host, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(host).absolutePath());
        QFile f(host);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ClientRun runClient(QMap<QString, QString> env)
    {
        env.insert(QStringLiteral("PRAVIK_BROWSER"), QStringLiteral("none"));
        env.insert(QStringLiteral("E2E_ANSWERS"), QStringLiteral("1,1,1"));
        return runChild(QStringLiteral("exercise"), 30000, launch(m_sample), env);
    }

    // Killed before each recorded change of the start (so every change before it was
    // made), and once while the exercise runs; each time the recovery (the same routine
    // as at a start) restores what the user had.
    void killAtEveryChange(int atLeast)
    {
        const QMap<QString, QByteArray> before = snapshot();
        int points = 0;
        for (int at = 1; at <= 20; ++at) {
            SCOPED_TRACE(QStringLiteral("killed before change %1").arg(at).toStdString());
            const ClientRun r = runClient(
                {{QStringLiteral("PRAVIK_FAULT_KILL_AT_CHANGE"), QString::number(at)},
                 {QStringLiteral("E2E_ACTION"), QStringLiteral("kill")}});
            ASSERT_TRUE(r.crashed) << r.describe().toStdString();
            const bool duringTheExercise = !r.running.isEmpty();
            const TRecoveryReport report = RecoverStrandedChanges();
            EXPECT_EQ(report.kept, 0) << report.lines.join('\n').toStdString();
            EXPECT_TRUE(journal::OpenEntries().isEmpty());
            EXPECT_EQ(differences(before, snapshot()), QString()) << report.lines.join('\n').toStdString();
            expectNothingOfTheRunLeft();
            ++points;
            if (duringTheExercise)
                break; // every change of the start was made: the kill came from the student's side
        }
        EXPECT_GE(points, atLeast) << "the start records fewer changes than it makes";
    }

    QString m_sample;

    // What the client changes on the machine and must give back, as a map of path ->
    // bytes (a link: its target): the registry hives (proxy, typed addresses, mail
    // accounts), the drive links, the favourites, the Recent shortcuts, the image
    // program's preferences.
    static QMap<QString, QByteArray> snapshot()
    {
        QMap<QString, QByteArray> m;
        const QString prefix = TestEnv::prefixDir();
        const QStringList folders{prefix + QStringLiteral("/registry"),
                                  prefix + QStringLiteral("/dosdevices"),
                                  win::toHost(win::GetSpecialFolder(win::CSIDL_FAVORITES))};
        for (const QString& folder : folders) {
            QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QFileInfo fi = it.fileInfo();
                if (path.endsWith(QStringLiteral(".lock")))
                    continue;
                if (fi.isSymLink())
                    m.insert(path, "-> " + fi.symLinkTarget().toUtf8());
                else if (fi.isDir())
                    m.insert(path, "<dir>");
                else {
                    QFile f(path);
                    m.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
                }
            }
        }
        return m;
    }

    static QString differences(const QMap<QString, QByteArray>& before,
                               const QMap<QString, QByteArray>& after)
    {
        QStringList d;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key()))
                d << QStringLiteral("gone: ") + it.key();
            else if (after.value(it.key()) != it.value())
                d << QStringLiteral("changed: ") + it.key();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()))
                d << QStringLiteral("new: ") + it.key();
        return d.join('\n');
    }

    // Nothing of a run in the examinee folders (the killed runs' folders are set aside,
    // the last few kept), the run download folders or the program's subjects folder,
    // and the fake Word ended.
    void expectNothingOfTheRunLeft()
    {
        const QDir root(win::toHost(QStringLiteral("D:\\StuExamData")));
        for (const QString& n : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (n == QStringLiteral("恢复")) {
                EXPECT_LE(QDir(root.filePath(n)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
                          kKeptInterruptedRuns);
            } else if (n != QStringLiteral("Favorites")) {
                EXPECT_TRUE(QDir(root.filePath(n)).isEmpty()) << n.toStdString();
            }
        }
        const QString temp = win::toHost(win::GetTempPath() + QStringLiteral("DODADA"));
        EXPECT_TRUE(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(QDir(TestEnv::programDir() + QStringLiteral("/subjects"))
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                        .isEmpty());
        EXPECT_FALSE(ProcessAlive(pidOf(QStringLiteral("word"))));
    }
};

TEST_F(KillRecovery, EveryKillPointOfAProgramQuestionIsUndoneByTheNextStart) { killAtEveryChange(5); }

// The questions that change the user's browser, mail and documents settings.
class KillRecoveryOfSettings : public KillRecovery, public ::testing::WithParamInterface<const char*> {
protected:
    KillRecoveryOfSettings() : KillRecovery(QString::fromLatin1(GetParam())) { }
};

TEST_P(KillRecoveryOfSettings, EveryKillPointIsUndoneByTheNextStart)
{
    // The mail program of the mail question.
    const QString mail = fakeProgram(dir + QStringLiteral("/bin/msimn.exe"), QStringLiteral("mail"));
    ASSERT_TRUE(win::RegWriteString(
        win::Hive::HKLM, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe"),
        QString(), mail));
    killAtEveryChange(6);
}

INSTANTIATE_TEST_SUITE_P(Questions, KillRecoveryOfSettings,
                         ::testing::Values("ie-browse", "outlook-mail", "recent-documents"),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param).remove(QLatin1Char('-')).toStdString();
                         });

// The ordinary next start does the recovery itself before its own run, and that run's
// Exit leaves an empty journal.
TEST_F(KillRecovery, ANewStartAfterAKillRestoresThenRunsNormally)
{
    const QMap<QString, QByteArray> before = snapshot();
    const ClientRun killed = runClient({{QStringLiteral("E2E_ACTION"), QStringLiteral("kill")}});
    ASSERT_TRUE(killed.crashed) << killed.describe().toStdString();
    ASSERT_FALSE(journal::OpenEntries().isEmpty());

    const ClientRun next = runClient({{QStringLiteral("E2E_ACTION"), QStringLiteral("exit")}});
    ASSERT_FALSE(next.running.isEmpty()) << next.describe().toStdString();
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_TRUE(journal::OpenEntries().isEmpty());
    EXPECT_EQ(differences(before, snapshot()), QString());
    const QString log = ReadText(TestEnv::programDir() + QStringLiteral("/zovovozuz.log"));
    EXPECT_TRUE(log.contains(QStringLiteral("Recovery: restored virtual-drive Y"))) << log.toStdString();
}

// A Submit leaves an empty journal.
TEST_F(KillRecovery, SubmitLeavesAnEmptyJournal)
{
    const ClientRun r = runClient({{QStringLiteral("E2E_ACTION"), QStringLiteral("submit")}});
    ASSERT_FALSE(r.running.isEmpty()) << r.describe().toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(journal::OpenEntries().isEmpty());
    EXPECT_EQ(QFileInfo(win::toHost(journal::JournalFile())).size(), 0);
}

} // namespace
