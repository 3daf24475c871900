// The real office suite under a real X server: a question from its launch address opens
// its document in the registered LibreOffice program, the student types and saves in
// the document's own format, Submit uploads the score, and afterwards nothing of the
// exercise's office program runs and the user's own office profile is as it was. A
// client killed while the document is open leaves no office program to the next start,
// and the student's saved document is found where that start's prompt says.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "E2eSupport.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

// An X server of the test's own (Xvfb), optionally with a window manager. It does not
// reset when its last client leaves (-noreset): the test's short X tools are often its
// only clients, and a program that connects while the server resets cannot open the
// display (LibreOffice then runs on without any window).
class XServer {
public:
    XServer()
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
            m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~XServer()
    {
        if (m_wm.state() != QProcess::NotRunning) {
            m_wm.terminate();
            m_wm.waitForFinished(3000);
        }
        m_x.terminate();
        m_x.waitForFinished(3000);
    }
    const QString& display() const { return m_display; }

    // Starts openbox on the display; false when it is not installed.
    bool startWindowManager()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_wm.setProcessEnvironment(env);
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_wm.waitForStarted(5000))
            return false;
        return QTest::qWaitFor(
            [&] {
                return run(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id #"));
            },
            10000);
    }

    // The position of a window's top-level (itself, or the window manager's frame around
    // it) in the stacking order of the root window's children, bottom first; -1 if none.
    int stackingIndex(const QString& window) const
    {
        QString w = QString::number(window.toULongLong(), 16);
        for (int depth = 0; depth < 10; ++depth) {
            const QString tree = run(
                QStringLiteral("xwininfo"),
                {QStringLiteral("-id"), QStringLiteral("0x") + w, QStringLiteral("-tree")});
            const QRegularExpressionMatch root =
                QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(tree);
            const QRegularExpressionMatch parent =
                QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(tree);
            if (!root.hasMatch() || !parent.hasMatch())
                return -1;
            if (parent.captured(1) == root.captured(1))
                break;
            w = parent.captured(1).mid(2);
        }
        const QStringList lines = run(QStringLiteral("xwininfo"),
                                      {QStringLiteral("-root"), QStringLiteral("-children")})
                                      .split(QLatin1Char('\n'));
        // xwininfo lists the children top first.
        QStringList ids;
        for (const QString& l : lines) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s+(0x[0-9a-f]+) "))
                                                  .match(l);
            if (m.hasMatch())
                ids.prepend(m.captured(1).mid(2));
        }
        return int(ids.indexOf(w));
    }

    // The X tools with this display, their standard output.
    QString run(const QString& program, const QStringList& args, int ms = 10000) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished(1000);
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The windows whose name contains the text.
    QStringList windowsNamed(const QString& text) const
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), text})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The viewable windows whose name matches the text.
    QStringList visibleWindowsNamed(const QString& text) const
    {
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    text})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_x, m_wm;
    QString m_display;
};

// The processes whose command line mentions the text (the exercise's private office
// profile lives in the test's prefix).
QList<qint64> processesMentioning(const QString& text) { return ProcessesMentioning({text.toUtf8()}); }

// Every file under a folder with its contents.
QMap<QString, QByteArray> treeOf(const QString& folder)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        m.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return m;
}

// The first file of that name under a folder ("" when there is none).
QString findFile(const QString& folder, const QString& name)
{
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

struct OfficeCase {
    const char* name;
    const char* sample; // the question of the practice site ("" = one the test makes)
    const char* role; // pravik-admin's role
    const char* program; // the Debian program registered for it
    const char* document; // the question's document, its name in the window title
    int type = 6; // operation type of a question the test makes
    const char* source = ""; // its material: this file, converted by the suite into the document
    const char* sourceText = "";
    QStringList keysBeforeTyping = {QStringLiteral("ctrl+End")};
    QStringList keysAfterTyping = {};
    const char* savedStart = "{\\rtf"; // how the saved document begins (its own format)
};

void PrintTo(const OfficeCase& c, std::ostream* os) { *os << c.name; }

// The compound-file signature of the binary office formats (.doc, .xls, .ppt).
const char* const kCompoundFile = "\xD0\xCF\x11\xE0";

// The word sample's material is a Word 97 document; saving keeps that format.
const OfficeCase kWriter{
    "writer", "word",       "word", "/usr/bin/lowriter", "春天.doc", 6, "", "", {QStringLiteral("ctrl+End")},
    {},       kCompoundFile};

const char* const kPresentation =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
    "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body><office:presentation>"
    "<draw:page draw:name=\"page1\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
    "svg:height=\"3cm\"><draw:text-box><text:p>Spring</text:p></draw:text-box></draw:frame></draw:page>"
    "</office:presentation></office:body></office:document>\n";

const OfficeCase kPrograms[] = {
    kWriter,
    {"calc",
     "",
     "excel",
     "/usr/bin/localc",
     "成绩.xls",
     7,
     "成绩.csv",
     "Name,Score\nZhang,90\n",
     {QStringLiteral("ctrl+End"), QStringLiteral("Down")},
     {QStringLiteral("Return")},
     kCompoundFile},
    {"impress",
     "",
     "powerpoint",
     "/usr/bin/loimpress",
     "课件.ppt",
     8,
     "课件.fodp",
     kPresentation,
     {QStringLiteral("Tab"), QStringLiteral("F2"), QStringLiteral("ctrl+End"), QStringLiteral("Return")},
     {QStringLiteral("Escape"), QStringLiteral("Escape")},
     kCompoundFile},
};

class OfficeExercise : public E2eTest {
protected:
    explicit OfficeExercise(const OfficeCase& c = kWriter)
        : E2eTest(QStringLiteral("word")), m_case(c),
          m_sample(*c.sample ? QString::fromLatin1(c.sample) : QString::fromLatin1(c.name))
    {
    }

    void SetUp() override
    {
        E2eTest::SetUp();
        if (!QFileInfo(QString::fromLatin1(m_case.program)).isExecutable())
            GTEST_SKIP() << m_case.program << " is not installed (package libreoffice-*)";
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        x = std::make_unique<XServer>();
        ASSERT_FALSE(x->display().isEmpty()) << "Xvfb gave no display";
        QProcess admin;
        admin.start(TestEnv::buildBinDir() + QStringLiteral("/pravik-admin"),
                    {QStringLiteral("--user"), QStringLiteral("add"), QString::fromLatin1(m_case.role),
                     QString::fromLatin1(m_case.program)});
        ASSERT_TRUE(admin.waitForFinished(10000));
        ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        // The user's own office profile, which no exercise may touch.
        home = dir + QStringLiteral("/home");
        userProfile = home + QStringLiteral("/.config/libreoffice/4/user");
        QDir().mkpath(userProfile);
        QFile mine(userProfile + QStringLiteral("/registrymodifications.xcu"));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
                   "xmlns:oor=\"http://openoffice.org/2001/registry\">\n</oor:items>\n");
        mine.close();
        userBefore = treeOf(home + QStringLiteral("/.config/libreoffice"));
        if (*m_case.sample) {
            startSite();
        } else {
            const QString questions = makeQuestion();
            ASSERT_FALSE(questions.isEmpty());
            startSite(questions);
        }
    }

    // A question of the case's type: the word sample with the type, the scored file step
    // naming the document, and the document made by the office suite from the source.
    QString makeQuestion()
    {
        const QString questions = dir + QStringLiteral("/questions");
        const QString q = questions + QLatin1Char('/') + m_sample;
        const QString word = questionsDir() + QStringLiteral("/word/");
        QDir().mkpath(q);
        for (const QString& f : QDir(word).entryList(QDir::Files)) {
            if (f != QStringLiteral("material.zip")) {
                EXPECT_TRUE(QFile::copy(word + f, q + QLatin1Char('/') + f)) << f.toStdString();
            }
        }
        const QByteArray type = QByteArray::number(m_case.type);
        QByteArray paper = ReadBytes(q + QStringLiteral("/Paper.xml"));
        paper.replace("<operationtype>6</operationtype>", "<operationtype>" + type + "</operationtype>");
        QByteArray steps = ReadBytes(q + QStringLiteral("/Step.xml"));
        const QByteArray name = QByteArray(m_case.document);
        // The file name, Base64 of its GBK bytes: in para1 for Word and Excel, in para2
        // for PowerPoint.
        const QByteArray encoded = win::toAnsi(QString::fromUtf8(name)).toBase64();
        const QByteArray para = m_case.type == 8 ? "<para1></para1><para2>" + encoded + "</para2>"
                                                 : "<para1>" + encoded + "</para1><para2></para2>";
        steps.replace("<knowledge>6002</knowledge><para1>tLrM7C5kb2M=</para1><para2></para2>",
                      "<knowledge>" + type + "002</knowledge>" + para);
        writeFile(q + QStringLiteral("/Paper.xml"), paper);
        writeFile(q + QStringLiteral("/Step.xml"), steps);
        const QString material = dir + QStringLiteral("/material");
        QDir().mkpath(material);
        const QString source = dir + QStringLiteral("/") + QString::fromUtf8(m_case.source);
        writeFile(source, m_case.sourceText);
        const QString ext = QFileInfo(QString::fromUtf8(m_case.document)).suffix();
        QProcess convert;
        convert.start(
            QStringLiteral("soffice"),
            {QStringLiteral("--headless"),
             QStringLiteral("-env:UserInstallation=file://") + dir + QStringLiteral("/convert-profile"),
             QStringLiteral("--convert-to"), ext, QStringLiteral("--outdir"), material, source});
        EXPECT_TRUE(convert.waitForFinished(120000));
        EXPECT_TRUE(QFile::exists(material + QLatin1Char('/') + QString::fromUtf8(m_case.document)));
        QProcess pack;
        pack.start(TestEnv::buildBinDir() + QStringLiteral("/../tools/pack-material"),
                   {material, q + QStringLiteral("/material.zip"), QStringLiteral("morvane")});
        EXPECT_TRUE(pack.waitForFinished(30000));
        EXPECT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
        return ::testing::Test::HasFailure() ? QString() : questions;
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    void TearDown() override
    {
        // Whatever a failed test left of the exercise's office program.
        for (const qint64 pid : processesMentioning(TestEnv::prefixDir()))
            ::kill(pid_t(pid), SIGKILL);
        x.reset();
        E2eTest::TearDown();
    }

    QMap<QString, QString> clientEnv(const QString& action, const QString& actAfter) const
    {
        return {{QStringLiteral("DISPLAY"), x->display()},
                {QStringLiteral("HOME"), home},
                {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")},
                {QStringLiteral("PRAVIK_BROWSER"), QStringLiteral("none")},
                {QStringLiteral("E2E_ANSWERS"), QStringLiteral("1,1,1,1")},
                {QStringLiteral("E2E_ACTION"), action},
                {QStringLiteral("E2E_ACT_AFTER_FILE"), actAfter},
                {QStringLiteral("E2E_ACT_WAIT_MS"), QStringLiteral("150000")},
                {QStringLiteral("E2E_RUN_MS"), QStringLiteral("170000")}};
    }

    // The student: waits for the document's window, types a line, saves with Ctrl+S and
    // waits until the file holds the line; then writes the flag file (the client's
    // action waits for it). saved receives the document's bytes after the save.
    void student(const QString& flag, const QString& typed, QByteArray* saved, QString* window)
    {
        const QString name = QString::fromUtf8(m_case.document);
        QStringList wins;
        (void)QTest::qWaitFor([&] { return !(wins = x->windowsNamed(name)).isEmpty() || stop; }, 120000);
        if (wins.isEmpty())
            return;
        *window = wins.first();
        const QString owner = x->run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), *window})
                                  .trimmed();
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(owner));
        if (!owner.isEmpty() && cmdline.open(QIODevice::ReadOnly))
            windowOwnerCommandLine = cmdline.readAll();
        // The suite is ready for input a moment after its window appears.
        QThread::msleep(3000);
        x->run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
        auto keys = [&](const QStringList& list) {
            for (const QString& k : list) {
                x->run(QStringLiteral("xdotool"), {QStringLiteral("key"), k});
                QThread::msleep(300);
            }
        };
        keys(m_case.keysBeforeTyping);
        x->run(QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), typed});
        keys(m_case.keysAfterTyping);
        keys({QStringLiteral("ctrl+s")});
        const QString question = win::toHost(QStringLiteral("D:\\StuExamData"));
        (void)QTest::qWaitFor(
            [&] {
                if (stop)
                    return true;
                const QString doc = findFile(question, name);
                QFile f(doc);
                if (doc.isEmpty() || !f.open(QIODevice::ReadOnly))
                    return false;
                const QByteArray bytes = f.readAll();
                // Stored in 8-bit or in UTF-16 characters, as the format has it.
                const QByteArray wide(reinterpret_cast<const char*>(typed.utf16()), typed.size() * 2);
                if (!bytes.contains(typed.toLatin1()) && !bytes.contains(wide))
                    return false;
                *saved = bytes;
                return true;
            },
            60000);
        QFile ready(flag);
        (void)ready.open(QIODevice::WriteOnly);
    }

    // A client run with the student working in the office program at the same time.
    ClientRun runWithStudent(const QString& action, const QString& typed, QByteArray* saved, QString* window)
    {
        const QString flag = dir + QStringLiteral("/saved.flag");
        QFile::remove(flag);
        stop = false;
        std::thread s([&] { student(flag, typed, saved, window); });
        ClientRun r = runChild(QStringLiteral("exercise"), 180000, launch(m_sample), clientEnv(action, flag));
        stop = true;
        s.join();
        return r;
    }

    const OfficeCase m_case;
    const QString m_sample;
    std::unique_ptr<XServer> x;
    QString home, userProfile;
    QMap<QString, QByteArray> userBefore;
    std::atomic<bool> stop{false};
    QByteArray windowOwnerCommandLine; // of the process that showed the document's window
};

// The office instance that the client starts while it fetches the question: no document,
// no window (its command line holds this switch, which no other start passes).
const QByteArray kEarlyInstanceSwitch = "--nodefault";

QList<qint64> earlyInstances() { return ProcessesMentioning({kEarlyInstanceSwitch}); }

class OfficeProgram : public OfficeExercise, public ::testing::WithParamInterface<OfficeCase> {
protected:
    OfficeProgram() : OfficeExercise(GetParam()) { }
};

TEST_P(OfficeProgram, DocumentIsWorkedSavedSubmittedAndTheProgramEndsWithTheExercise)
{
    QByteArray saved;
    QString window;
    const QString typed = QStringLiteral("Pravik typed this line");
    const ClientRun r = runWithStudent(QStringLiteral("submit"), typed, &saved, &window);
    ASSERT_FALSE(window.isEmpty()) << "no window named " << m_case.document << "; "
                                   << r.describe().toStdString();
    EXPECT_TRUE(saved.startsWith(m_case.savedStart)) << "saved in the document's own format";
    EXPECT_TRUE(windowOwnerCommandLine.contains(kEarlyInstanceSwitch))
        << "the document did not open in the office instance started early: "
        << QString::fromUtf8(windowOwnerCommandLine)
               .replace(QLatin1Char('\0'), QLatin1Char(' '))
               .toStdString();
    ASSERT_FALSE(r.running.isEmpty()) << r.describe().toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.describe().toStdString();
    EXPECT_EQ(uploadsReceived().size(), 1) << r.describe().toStdString();

    EXPECT_TRUE(processesMentioning(TestEnv::prefixDir()).isEmpty())
        << "an office process outlived the exercise";
    EXPECT_TRUE(x->windowsNamed(QString::fromUtf8(m_case.document)).isEmpty());
    EXPECT_EQ(treeOf(home + QStringLiteral("/.config/libreoffice")), userBefore)
        << "the user's own office profile was touched";
    EXPECT_TRUE(QDir(TestEnv::prefixDir() + QStringLiteral("/instances"))
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty())
        << "the exercise's private profile is removed";
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, OfficeProgram, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// A start that stops after the office instance was started early, before the document
// is there: at the download (the question's picture is missing: the start ends without
// the exit clean-up) and at the environment check (its checker is missing: the start
// ends through the exit clean-up). The instance ran without showing any window, and it
// is ended with the start.
struct EarlyStop {
    const char* name;
    bool pictureMissing;
    bool checkerMissing;
};
class EarlyInstanceOfAStartThatStops : public OfficeExercise,
                                       public ::testing::WithParamInterface<EarlyStop> { };

TEST_P(EarlyInstanceOfAStartThatStops, ShowsNoWindowAndEndsWithTheStart)
{
    if (GetParam().pictureMissing) {
        const QString questions = dir + QStringLiteral("/stop-questions");
        const QString q = questions + QLatin1Char('/') + m_sample;
        QDir().mkpath(q);
        const QString word = questionsDir() + QLatin1Char('/') + m_sample + QLatin1Char('/');
        for (const QString& f : QDir(word).entryList(QDir::Files)) {
            if (f != QStringLiteral("description.png")) {
                ASSERT_TRUE(QFile::copy(word + f, q + QLatin1Char('/') + f)) << f.toStdString();
            }
        }
        startSite(questions);
    }
    // The office profile's template exists, as at every exercise but the first on the
    // machine (made by a start of the registered program outside any exercise).
    QProcess warm;
    QProcessEnvironment warmEnv = QProcessEnvironment::systemEnvironment();
    warmEnv.insert(QStringLiteral("PRAVIK_INSTANCE_DIR"), dir + QStringLiteral("/warm"));
    warmEnv.insert(QStringLiteral("HOME"), home);
    warm.setProcessEnvironment(warmEnv);
    // The suite's options as the administrator's own command: a wrapper passes what its
    // caller gives as files.
    warm.start(TestEnv::buildBinDir() + QStringLiteral("/pravik-admin"),
               {QStringLiteral("exec"), QStringLiteral("--instance"), QStringLiteral("libreoffice"),
                QStandardPaths::findExecutable(QStringLiteral("soffice")), QStringLiteral("--headless"),
                QStringLiteral("--terminate_after_init")});
    ASSERT_TRUE(warm.waitForFinished(120000));
    ASSERT_TRUE(QFileInfo::exists(TestEnv::prefixDir() + QStringLiteral("/profiles/libreoffice")));
    if (GetParam().checkerMissing) {
        ASSERT_TRUE(QFile::remove(TestEnv::programDir() + QStringLiteral("/EnvironCheckClient.exe")));
    }
    std::atomic<bool> done{false};
    bool instanceRan = false;
    QStringList windowsSeen;
    std::thread watch([&] {
        while (!done) {
            instanceRan = instanceRan || !earlyInstances().isEmpty();
            const QString shown = x->run(QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral(".")})
                                      .trimmed();
            if (!shown.isEmpty())
                windowsSeen << shown;
            QThread::msleep(20);
        }
    });
    const ClientRun r = runChild(QStringLiteral("exercise"), 60000, launch(m_sample),
                                 clientEnv(QStringLiteral("exit"), QString()));
    // What the start ended is gone within the grace time of a polite end.
    const bool ended = QTest::qWaitFor(
        [] { return processesMentioning(TestEnv::prefixDir()).isEmpty() && earlyInstances().isEmpty(); },
        5000);
    done = true;
    watch.join();
    EXPECT_TRUE(r.running.isEmpty()) << r.describe().toStdString();
    EXPECT_FALSE(r.timedOut) << r.describe().toStdString();
    EXPECT_TRUE(instanceRan) << "no office instance was started early; " << r.describe().toStdString();
    EXPECT_TRUE(windowsSeen.isEmpty()) << "a window was shown: " << windowsSeen.join(' ').toStdString();
    EXPECT_TRUE(ended) << "a process of the exercise's office instance outlived the start";
}

INSTANTIATE_TEST_SUITE_P(Stops, EarlyInstanceOfAStartThatStops,
                         ::testing::Values(EarlyStop{"at_the_download", true, false},
                                           EarlyStop{"at_the_check", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A client killed while Writer shows the document: the next start ends the killed run's
// Writer, and the document the student saved is found where its prompt says.
TEST_F(OfficeExercise, AKilledRunsWriterEndsAtTheNextStartAndItsSavedDocumentIsKept)
{
    QByteArray saved;
    QString window;
    const QString typed = QStringLiteral("Kept after the kill");
    const ClientRun killed = runWithStudent(QStringLiteral("kill"), typed, &saved, &window);
    ASSERT_TRUE(killed.crashed) << killed.describe().toStdString();
    ASSERT_FALSE(saved.isEmpty()) << "the student could not save";
    const QList<qint64> leftover = processesMentioning(TestEnv::prefixDir());
    ASSERT_FALSE(leftover.isEmpty()) << "Writer ended with the client by itself";

    const ClientRun next = runChild(QStringLiteral("exercise"), 180000, launch(m_sample),
                                    clientEnv(QStringLiteral("exit"), QString()));
    ASSERT_FALSE(next.running.isEmpty()) << next.describe().toStdString();
    for (const qint64 pid : leftover)
        EXPECT_FALSE(ProcessAlive(pid)) << "a process of the killed run's Writer still runs: " << pid;
    EXPECT_TRUE(processesMentioning(TestEnv::prefixDir()).isEmpty());
    EXPECT_TRUE(x->windowsNamed(QString::fromUtf8(m_case.document)).isEmpty());

    // One prompt names the folder (a Windows path on its own line) that holds the document.
    QString folder;
    int prompts = 0;
    for (const ChildPrompt& p : next.prompts) {
        if (!p.text.startsWith(QStringLiteral("上次练习没有正常结束")))
            continue;
        ++prompts;
        folder = p.text.split(QStringLiteral("\r\n")).value(1);
    }
    ASSERT_EQ(prompts, 1) << next.describe().toStdString();
    ASSERT_TRUE(folder.startsWith(QStringLiteral("D:\\StuExamData\\恢复\\"))) << folder.toStdString();
    const QString doc = findFile(win::toHost(folder), QString::fromUtf8(m_case.document));
    ASSERT_FALSE(doc.isEmpty()) << "no " << m_case.document << " under " << folder.toStdString();
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
    EXPECT_EQ(treeOf(home + QStringLiteral("/.config/libreoffice")), userBefore)
        << "the user's own office profile was touched";
}

// The toolbar stays above the office program's window that appears after it: under a
// window manager, which keeps a top-most window up, and on a display without one, where
// the client itself puts the toolbar back on top. The screen of each row is kept in the
// build folder's shots/ (or $PRAVIK_SHOTS_DIR).
class ToolbarOverOffice : public OfficeExercise, public ::testing::WithParamInterface<bool> { };

TEST_P(ToolbarOverOffice, ToolbarStaysAboveTheDocumentWindow)
{
    const bool withWindowManager = GetParam();
    if (withWindowManager && !x->startWindowManager())
        GTEST_SKIP() << "openbox is needed (package openbox)";
    const QString flag = dir + QStringLiteral("/looked.flag");
    int toolbar = -1, writer = -1;
    QString stacking;
    QString shots = qEnvironmentVariable("PRAVIK_SHOTS_DIR");
    if (shots.isEmpty())
        shots = QStringLiteral(PRAVIK_SHOTS_DEFAULT);
    QDir().mkpath(shots);
    const QString shot = shots
        + QStringLiteral("/toolbar-over-writer-%1.png")
              .arg(withWindowManager ? QStringLiteral("openbox") : QStringLiteral("none"));
    std::thread s([&] {
        // Each window is waited for until it is viewable (a plain name search also lists a
        // window that exists but is not mapped yet), and each is looked up on its own, so
        // that a missing toolbar is not reported as a missing document window.
        const QString document = QString::fromUtf8(m_case.document);
        QStringList wins, tools;
        (void)QTest::qWaitFor([&] { return !(wins = x->visibleWindowsNamed(document)).isEmpty(); }, 120000);
        // Writer has come up above everything; the toolbar has a second to get back on top.
        QThread::msleep(2500);
        (void)QTest::qWaitFor([&] { return !(wins = x->visibleWindowsNamed(document)).isEmpty(); }, 10000);
        (void)QTest::qWaitFor(
            [&] { return !(tools = x->visibleWindowsNamed(QStringLiteral("^Pravik$"))).isEmpty(); }, 10000);
        if (!wins.isEmpty())
            writer = x->stackingIndex(wins.first());
        if (!tools.isEmpty())
            toolbar = x->stackingIndex(tools.first());
        stacking = x->run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")})
            + QStringLiteral("\ntoolbar ") + tools.join(QLatin1Char(' ')) + QStringLiteral(" writer ")
            + wins.join(QLatin1Char(' '));
        x->run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        QFile f(flag);
        (void)f.open(QIODevice::WriteOnly);
    });
    QMap<QString, QString> env = clientEnv(QStringLiteral("exit"), flag);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const ClientRun r = runChild(QStringLiteral("exercise"), 180000, launch(m_sample), env);
    s.join();
    ASSERT_GE(writer, 0) << "no viewable window named " << m_case.document << ":\n"
                         << stacking.toStdString() << "\n"
                         << r.describe().toStdString();
    ASSERT_GE(toolbar, 0) << "no viewable toolbar:\n"
                          << stacking.toStdString() << "\n"
                          << r.describe().toStdString();
    EXPECT_GT(toolbar, writer) << "the toolbar is below the document window:\n" << stacking.toStdString();
    EXPECT_TRUE(processesMentioning(TestEnv::prefixDir()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToolbarOverOffice, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "openbox" : "none"); });

// A crafted question whose step names its document so that a command line built from
// it would give the office suite an option of its own, "--accept=...", which opens a
// listener through which anyone who reaches it runs programs as the student. The
// exercise refuses the name with a prompt and ends, with no listener at that port and
// nothing of the office program left. And the registered Writer, started through its
// wrapper with the words such a command line gave (as the client once did), runs with
// no listener either: the wrapper passes them on as files.
struct CraftedName {
    const char* row;
    const char* name; // %1: the port
};
class CraftedDocumentName : public OfficeExercise, public ::testing::WithParamInterface<CraftedName> {
protected:
    // Looks at the listening TCP ports (ss -ltn) until done; true when the port listened.
    static void watchPort(const QString& port, const std::atomic<bool>& done, bool* listened, QString* seen)
    {
        const QRegularExpression listening(QStringLiteral(":%1\\s").arg(port));
        while (!done) {
            QProcess ss;
            ss.start(QStringLiteral("ss"), {QStringLiteral("-ltn")});
            ss.waitForFinished(5000);
            const QString out = QString::fromUtf8(ss.readAllStandardOutput());
            if (out.contains(listening)) {
                *listened = true;
                *seen = out;
            }
            QThread::msleep(50);
        }
    }
};

TEST_P(CraftedDocumentName, OpensNoListenerAndTheStudentIsTold)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ss")).isEmpty())
        GTEST_SKIP() << "ss is needed (package iproute2)";
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    const QString name = QString::fromUtf8(GetParam().name).arg(port);

    // The word sample with the crafted name in its scored file step.
    const QString questions = dir + QStringLiteral("/crafted-questions");
    const QString q = questions + QLatin1Char('/') + m_sample;
    QDir().mkpath(q);
    const QString word = questionsDir() + QLatin1Char('/') + m_sample + QLatin1Char('/');
    for (const QString& f : QDir(word).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(word + f, q + QLatin1Char('/') + f)) << f.toStdString();
    }
    QByteArray steps = ReadBytes(q + QStringLiteral("/Step.xml"));
    ASSERT_TRUE(steps.contains("<para1>tLrM7C5kb2M=</para1>"));
    steps.replace("<para1>tLrM7C5kb2M=</para1>", "<para1>" + win::toAnsi(name).toBase64() + "</para1>");
    writeFile(q + QStringLiteral("/Step.xml"), steps);
    startSite(questions);

    std::atomic<bool> done{false};
    bool listened = false;
    QString listeners;
    std::thread watch([&] { watchPort(port, done, &listened, &listeners); });
    const ClientRun r = runChild(QStringLiteral("exercise"), 120000, launch(m_sample),
                                 clientEnv(QStringLiteral("exit"), QString()));
    const bool ended = QTest::qWaitFor([] { return processesMentioning(TestEnv::prefixDir()).isEmpty(); },
                                       5000);
    done = true;
    watch.join();
    EXPECT_FALSE(listened) << "a listener at port " << port.toStdString() << ":\n" << listeners.toStdString();
    EXPECT_TRUE(r.promptTexts().contains(QStringLiteral("试题的操作文件名称有误，无法打开，程序将退出！")))
        << r.describe().toStdString();
    EXPECT_FALSE(r.timedOut) << r.describe().toStdString();
    EXPECT_TRUE(r.running.isEmpty()) << "the exercise ran: " << r.describe().toStdString();
    EXPECT_TRUE(uploadsReceived().isEmpty());
    EXPECT_TRUE(ended) << "a process of the exercise's office program outlived the exercise";

    // The registered Writer through its wrapper, given the words that a command line of
    // the document's path with the name gave (in quotes when it held a blank).
    const QString document = win::fromHost(dir + QStringLiteral("/work/")) + name;
    QString line = document;
    if (line.contains(QLatin1Char(' ')))
        line = QLatin1Char('"') + line + QLatin1Char('"');
    const QStringList words = win::SplitCommandLine(QStringLiteral("WINWORD.EXE ") + line).mid(1);
    ASSERT_GT(words.size(), 1) << "the name gives more than one word";
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x->display());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PRAVIK_INSTANCE_DIR"),
               TestEnv::prefixDir() + QStringLiteral("/instances/crafted"));
    writer.setProcessEnvironment(env);
    QDir().mkpath(dir + QStringLiteral("/cwd"));
    writer.setWorkingDirectory(dir + QStringLiteral("/cwd"));
    done = false;
    listened = false;
    std::thread watchWriter([&] { watchPort(port, done, &listened, &listeners); });
    writer.start(TestEnv::prefixDir() + QStringLiteral("/programs/WINWORD.EXE"), words);
    // Writer is up once it shows a window (it tells that the files do not exist); a
    // listener of --accept opens before that.
    const bool shown = QTest::qWaitFor([&] { return !x->visibleWindowsNamed(QStringLiteral(".")).isEmpty(); },
                                       120000);
    QTest::qWait(3000); // the ports are looked at while Writer runs
    done = true;
    watchWriter.join();
    for (const qint64 pid : processesMentioning(TestEnv::prefixDir()))
        ::kill(pid_t(pid), SIGKILL);
    writer.waitForFinished(10000);
    EXPECT_TRUE(shown) << "Writer showed no window";
    EXPECT_FALSE(listened) << "Writer listens at port " << port.toStdString() << ":\n"
                           << listeners.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, CraftedDocumentName,
    ::testing::Values(CraftedName{"tab_then_option", "x.doc\t--accept=socket,host=127.0.0.1,port=%1;urp;"},
                      CraftedName{"quote_then_option",
                                  "x\" --accept=socket,host=127.0.0.1,port=%1;urp; \"y.doc"}),
    [](const auto& info) { return std::string(info.param.row); });

} // namespace
