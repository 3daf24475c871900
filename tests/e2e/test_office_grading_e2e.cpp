// Office questions from the launch address to the score the site receives, graded on
// the document the student saved: the office program of the question is a stand-in
// that records the document it was started on; the student's edits are made by
// LibreOffice itself (the samples' script, python3-uno with a headless soffice of its
// own) on that file in the question folder, stored back in its format; then Submit,
// and the substitute engine reads what LibreOffice saved. The engine's warm converter,
// started with the question's program, ends with the exercise.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QThread>

#include <chrono>
#include <thread>

#include "DocumentReader.h"
#include "E2eSupport.h"
#include "../scoring/OfficeScript.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

// The processes of the engine's warm converter (the script and its office, which names
// the converter's profile).
QList<qint64> converterProcesses()
{
    return ProcessesMentioning({"office-converter.py", "scoring-converter-profile"});
}

// Whether the converter's office runs, waiting at most ms for it.
bool converterOfficeRuns(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        for (qint64 pid : converterProcesses()) {
            QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("soffice"))
                return true;
        }
        QThread::msleep(200);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

class OfficeExercise : public E2eTest {
protected:
    OfficeExercise() : E2eTest(QStringLiteral("word")) { }

    static void SetUpTestSuite()
    {
        // The engine's conversion profile, prepared once here so that the graded run
        // meets a warm one, as after the engine's first use on a PC.
        const QString profile = TestEnv::freshDir(QStringLiteral("engine-office-profile"));
        qputenv("PRAVIK_ENGINE_OFFICE_PROFILE", QFile::encodeName(profile));
        doc::ReadDocument(TestEnv::sourceDir() + QStringLiteral("/samples/word/material/春天.doc"));
    }

    // The office program of a question type: a stand-in registered as the class open
    // command and under App Paths, as an administrator registers the office suite.
    void registerOffice(const QString& documentClass, const QString& exe, const QString& tag)
    {
        const QString win = fakeProgram(dir + QStringLiteral("/bin/") + exe, tag);
        ASSERT_FALSE(win.isEmpty());
        ASSERT_TRUE(win::RegWriteString(win::Hive::HKCR,
                                        documentClass + QStringLiteral("\\shell\\open\\command"), QString(),
                                        QLatin1Char('"') + win + QStringLiteral("\" \"%1\"")));
        ASSERT_TRUE(win::RegWriteString(
            win::Hive::HKLM,
            QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exe, QString(),
            win));
    }
};

struct OfficeCase {
    const char* row;
    const char* sample;
    const char* documentClass;
    const char* exe;
    bool solve; // the student does what the steps ask
    const char* testscore; // what the site receives
    const char* evaluation;
};

} // namespace

TEST_F(OfficeExercise, SiteReceivesTheScoreOfWhatLibreOfficeSaved)
{
    const OfficeCase cases[] = {
        {"word solved", "word", "wordhtmlfile", "WINWORD.EXE", true, "10.00", "完成4/4步"},
        {"word unchanged", "word", "wordhtmlfile", "WINWORD.EXE", false, "2.50", "完成1/4步"},
        {"excel solved", "excel", "excelhtmlfile", "EXCEL.EXE", true, "10.00", "完成5/5步"},
        {"powerpoint solved", "powerpoint", "powerpointhtmlfile", "POWERPNT.EXE", true, "10.00", "完成4/4步"},
    };
    startSite();
    for (const OfficeCase& c : cases) {
        SCOPED_TRACE(c.row);
        const QString tag = QString::fromLatin1(c.row).replace(QLatin1Char(' '), QLatin1Char('-'));
        registerOffice(QString::fromLatin1(c.documentClass), QString::fromLatin1(c.exe), tag);
        const QString solvedFlag = dir + QLatin1Char('/') + tag + QStringLiteral(".solved");
        const int uploadsBefore = int(uploadsReceived().size());

        // The student: once the office program was started on the document, LibreOffice
        // opens that file, makes the changes and saves it in its own format.
        QString document, solveLog;
        bool solved = false;
        std::thread student;
        if (c.solve)
            student = std::thread([&] {
                QStringList args;
                for (int i = 0; i < 7 && args.isEmpty(); ++i)
                    args = argsOf(tag); // each waits at most 3 s
                if (args.isEmpty())
                    return;
                document = win::toHost(QString(args.last()).remove(QLatin1Char('"')));
                QByteArray log;
                solved = RunOfficeJobs({{QStringLiteral("solve"), QString::fromLatin1(c.sample), document}},
                                       dir, &log, 20000);
                solveLog = QString::fromUtf8(log);
                QFile(solvedFlag).open(QIODevice::WriteOnly);
            });
        const ClientRun r = runChild(
            QStringLiteral("exercise"), 60000, launch(QString::fromLatin1(c.sample)),
            {{QStringLiteral("E2E_ACTION"), QStringLiteral("submit")},
             {QStringLiteral("E2E_ACT_AFTER_FILE"), c.solve ? solvedFlag : QString()}});
        if (student.joinable())
            student.join();
        ASSERT_FALSE(r.running.isEmpty()) << r.describe().toStdString();
        if (c.solve) {
            EXPECT_TRUE(solved) << document.toStdString() << "\n" << solveLog.toStdString();
            EXPECT_TRUE(document.contains(QStringLiteral("/") + r.running.value(QStringLiteral("QuestionId"))
                                          + QStringLiteral("/")))
                << document.toStdString();
        }
        const QList<QJsonObject> up = uploadsReceived();
        ASSERT_EQ(up.size(), uploadsBefore + 1) << r.describe().toStdString();
        EXPECT_EQ(up.last().value(QStringLiteral("testscore")).toString(), QString::fromUtf8(c.testscore));
        EXPECT_EQ(up.last().value(QStringLiteral("answerevaluation")).toString(),
                  QString::fromUtf8(c.evaluation));
        EXPECT_FALSE(r.timedOut) << r.describe().toStdString();
        EXPECT_EQ(r.exitCode, 0);
        // The hand-in ended the engine's converter with the exercise's programs.
        EXPECT_EQ(converterProcesses(), QList<qint64>());
    }
}

// A client killed while the engine's converter runs: nothing of the converter is left,
// at the latest after the next start's recovery.
TEST_F(OfficeExercise, AKilledRunLeavesNoConverterBehind)
{
    startSite();
    registerOffice(QStringLiteral("wordhtmlfile"), QStringLiteral("WINWORD.EXE"),
                   QStringLiteral("word-killed"));
    const QString ready = dir + QStringLiteral("/converter.ready");
    std::thread watcher([&] {
        if (converterOfficeRuns(60000))
            QFile(ready).open(QIODevice::WriteOnly);
    });
    const ClientRun killed = runChild(QStringLiteral("exercise"), 90000, launch(QStringLiteral("word")),
                                      {{QStringLiteral("E2E_ACTION"), QStringLiteral("kill")},
                                       {QStringLiteral("E2E_ACT_AFTER_FILE"), ready},
                                       {QStringLiteral("E2E_ACT_WAIT_MS"), QStringLiteral("60000")}});
    watcher.join();
    ASSERT_TRUE(QFile::exists(ready)) << "the converter's office never ran\n"
                                      << killed.describe().toStdString();
    ASSERT_TRUE(killed.crashed) << killed.describe().toStdString();
    const ClientRun next = runChild(QStringLiteral("exercise"), 60000, launch(QStringLiteral("word")),
                                    {{QStringLiteral("E2E_ACTION"), QStringLiteral("exit")}});
    ASSERT_FALSE(next.running.isEmpty()) << next.describe().toStdString();
    EXPECT_EQ(converterProcesses(), QList<qint64>());
}
