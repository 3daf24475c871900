// Photoshop questions and recent-documents questions from the launch address to the
// upload: the client starts Photoshop (the substitute automation server of the build)
// with its history log on the question, or re-points the Photoshop that the student
// starts; the answer of a recent-documents question names the documents that the Recent
// shortcuts and the desktop's recent list show. After the exit the user's Photoshop
// preferences and recent documents are as they were. The student's work is done by
// the "ps-student" child mode (PhotoshopStudentChild.cpp).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

#include "E2eSupport.h"
#include "platform/Ansi.h"
#include "platform/WinAutomation.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinShell.h"
#include "platform/WinShellLink.h"
#include "support/PhotoshopServer.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using namespace pravik::test;

namespace {

const QString kPrefsTail = QStringLiteral(
    "\\Adobe\\Adobe Photoshop CS3\\Adobe Photoshop CS3 Settings\\Adobe Photoshop CS3 Prefs.psp");
const char kUserPrefsBytes[] = "the user's own preferences\x00\x01\xff\r\n";
const QByteArray kUserPrefs(kUserPrefsBytes, sizeof kUserPrefsBytes - 1);

// Every file below a host folder with its bytes.
QMap<QString, QByteArray> contentsOf(const QString& hostDir)
{
    QMap<QString, QByteArray> out;
    const QDir base(hostDir);
    std::function<void(const QString&)> walk = [&](const QString& d) {
        for (const QFileInfo& fi :
             QDir(d).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (fi.isDir())
                walk(fi.absoluteFilePath());
            else
                out.insert(base.relativeFilePath(fi.absoluteFilePath()), ReadHostFile(fi.absoluteFilePath()));
        }
    };
    walk(hostDir);
    return out;
}

class PhotoshopExercise : public E2eTest {
protected:
    PhotoshopExercise() : E2eTest(QStringLiteral("photoshop")) { }
    void SetUp() override
    {
        E2eTest::SetUp();
        RegisterSubstitutePhotoshop(TestEnv::programDir() + QStringLiteral("/Photoshop.exe"));
        xdg = dir + QStringLiteral("/xdg");
        // What the user had before the exercise: Photoshop preferences, Recent shortcuts
        // (one to a document of an earlier exercise on drive Y:), a desktop recent list.
        prefs = win::toHost(win::GetSpecialFolder(win::CSIDL_APPDATA) + kPrefsTail);
        WriteHostFile(prefs, kUserPrefs);
        recent = win::GetSpecialFolder(win::CSIDL_RECENT);
        ASSERT_TRUE(win::WriteShellLink(recent + QStringLiteral("\\报告.doc.lnk"),
                                        QStringLiteral("Y:\\28001\\报告.doc")));
        QDir().mkpath(win::toHost(recent + QStringLiteral("\\旧的")));
        ASSERT_TRUE(win::WriteShellLink(recent + QStringLiteral("\\旧的\\信.doc.lnk"),
                                        QStringLiteral("C:\\users\\信.doc")));
        WriteHostFile(win::toHost(recent + QStringLiteral("\\desktop.ini")), "[.ShellClassInfo]\r\n");
        WriteHostFile(xdg + QStringLiteral("/recently-used.xbel"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n"
                      "  <bookmark href=\"file:///home/user/old.odt\" added=\"2020-01-01T00:00:00Z\" "
                      "modified=\"2020-01-01T00:00:00Z\" visited=\"2020-01-01T00:00:00Z\"/>\n</xbel>\n");
        recentBefore = contentsOf(win::toHost(recent));
    }
    void TearDown() override
    {
        EndSubstitutePhotoshop();
        E2eTest::TearDown();
    }
    ClientRun runStudent(const QString& sample, const QString& student, const QString& steps,
                         const QString& end = QStringLiteral("submit"))
    {
        return runChild(QStringLiteral("ps-student"), 60000, launch(sample),
                        {{QStringLiteral("E2E_STUDENT"), student},
                         {QStringLiteral("E2E_END"), end},
                         {QStringLiteral("E2E_PS_STEPS"), steps},
                         {QStringLiteral("XDG_DATA_HOME"), xdg},
                         {QStringLiteral("PRAVIK_ENGINE_RECORD"), record}});
    }
    // The exit left the user's preferences and Recent shortcuts as they were.
    void expectUsersStateBack()
    {
        EXPECT_EQ(ReadHostFile(prefs), kUserPrefs);
        EXPECT_EQ(contentsOf(win::toHost(recent)), recentBefore);
        // Nothing is still kept aside (the user's preferences, the Recent shortcuts).
        for (const char* aside : {"\\Pravik\\PhotoshopPrefs", "\\Pravik\\Recent"}) {
            const QDir d(win::toHost(win::GetSpecialFolder(win::CSIDL_APPDATA) + QString::fromLatin1(aside)));
            EXPECT_TRUE(!d.exists() || d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) << aside;
        }
    }
    QString xdg, prefs, recent;
    QMap<QString, QByteArray> recentBefore;
};

TEST_F(PhotoshopExercise, PhotoshopQuestionLogsIntoTheQuestionFolderFromStartToUpload)
{
    startSite();
    const ClientRun r = runStudent(QStringLiteral("photoshop"), QStringLiteral("photoshop"),
                                   QStringLiteral("图像大小 800×600 像素"));
    ASSERT_FALSE(r.running.isEmpty()) << r.describe().toStdString();
    EXPECT_EQ(r.running.value(QStringLiteral("ProgramToClose")), QStringLiteral("PhotoShop.exe"));
    EXPECT_EQ(r.promptTexts(), QStringList{kSubmitQuestion}) << r.describe().toStdString();
    // The history that Photoshop wrote into the question folder, which the engine read.
    EXPECT_EQ(ReadText(r.out + QStringLiteral("/history.ps.sif")),
              QStringLiteral("图像大小 800×600 像素\r\n"));
    EXPECT_EQ(ReadBytes(record + QStringLiteral(".ans.zt")), QByteArray("[strOpsList]\r\n14001=)True\r\n"));

    const QList<QJsonObject> up = uploadsReceived();
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up.first().value(QStringLiteral("operationtype")).toString(), QStringLiteral("14"));
    EXPECT_EQ(up.first().value(QStringLiteral("testscore")).toString(), QStringLiteral("5.00"));
    EXPECT_EQ(up.first().value(QStringLiteral("answerevaluation")).toString(), QStringLiteral("完成1/2步"));

    // The exit closed Photoshop; the user's state was never touched.
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !win::GetActiveObject(QStringLiteral("PhotoShop.Application")); }, 5000));
    expectUsersStateBack();
}

TEST_F(PhotoshopExercise, RecentDocumentsQuestionAnswersWithShortcutsAndTheDesktopsList)
{
    startSite();
    const ClientRun r = runStudent(QStringLiteral("recent-documents"), QStringLiteral("recent"),
                                   QStringLiteral("图像大小"));
    ASSERT_FALSE(r.running.isEmpty()) << r.describe().toStdString();
    EXPECT_EQ(r.running.value(QStringLiteral("labOpPath")), QStringLiteral("考生文件夹: Y:\\"));
    EXPECT_EQ(r.promptTexts(), QStringList{kSubmitQuestion}) << r.describe().toStdString();
    // Photoshop first logged where the prepared preferences pointed; the client folded
    // that into pshis.sif and re-pointed the log at the question.
    EXPECT_EQ(ReadText(r.out + QStringLiteral("/before.txt")), QStringLiteral("D:\\pslogfst\\"));
    EXPECT_EQ(ReadText(r.out + QStringLiteral("/history.pshis.sif")), QStringLiteral("打开 风景.jpg\r\n"));
    EXPECT_EQ(ReadText(r.out + QStringLiteral("/history.ps.sif")), QStringLiteral("图像大小\r\n"));

    // The answer line: both saved documents, the one from the Recent shortcut and the
    // one from the desktop's list, in the order of the steps; the earlier exercise's
    // shortcut to 报告.doc was set aside and does not count twice.
    EXPECT_EQ(ReadBytes(record + QStringLiteral(".ans.zt")),
              win::toAnsi(QStringLiteral("[strOpsList]\r\n28001=28001|报告.doc<>28001|成绩.xls\r\n")));
    const QList<QJsonObject> up = uploadsReceived();
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up.first().value(QStringLiteral("operationtype")).toString(), QStringLiteral("28"));
    EXPECT_EQ(up.first().value(QStringLiteral("testscore")).toString(), QStringLiteral("10.00"));
    EXPECT_EQ(up.first().value(QStringLiteral("answerevaluation")).toString(), QStringLiteral("完成5/5步"));

    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    expectUsersStateBack();
    // The desktop's list is as the student's program left it: only read by the client.
    EXPECT_EQ(ReadText(xdg + QStringLiteral("/recently-used.xbel")),
              ReadText(r.out + QStringLiteral("/xbel.txt")));
    EXPECT_TRUE(ReadText(xdg + QStringLiteral("/recently-used.xbel")).contains(QStringLiteral("old.odt")));
}

TEST_F(PhotoshopExercise, ExitDuringARecentDocumentsQuestionPutsTheUsersStateBack)
{
    startSite();
    const ClientRun r = runStudent(QStringLiteral("recent-documents"), QStringLiteral("recent"),
                                   QStringLiteral("图像大小"), QStringLiteral("exit"));
    ASSERT_FALSE(r.running.isEmpty()) << r.describe().toStdString();
    EXPECT_EQ(r.promptTexts(), QStringList{kExitQuestion}) << r.describe().toStdString();
    EXPECT_TRUE(uploadsReceived().isEmpty());
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    // The prepared preferences were installed for the whole exercise and go at Exit.
    expectUsersStateBack();
}

} // namespace
