/*
 * Runs the parent side of the end-to-end tests. It starts the client as a child process, reads
 * back the files the child wrote, and checks processes through /proc. E2eTest::SetUp prepares the
 * program folder and a fresh per-test folder. startSite must run before launch, which builds its
 * address from the site's URL. runChild runs one child into its own run folder and gathers its
 * exit, prompts and key=value states into a ClientRun. Fake programs from fakeProgram leave .pid
 * files, which TearDown uses to kill whatever still runs.
 */
#include "E2eSupport.h"

#include <QTest>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

#include "platform/WinPaths.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

namespace pravik::test {

// A missing or unreadable file gives an empty string.
QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

QString unescape(QString t)
{
    t.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    t.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return t;
}

} // namespace

// Each line is split at its first '=', so values may contain '='. For example, answer=a=b gives
// the key answer and the value a=b. Escapes written by OneLine are undone, and a missing file
// gives an empty map.
QMap<QString, QString> ReadState(const QString& path)
{
    QMap<QString, QString> m;
    for (const QString& line : ReadText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m.insert(line.section(QLatin1Char('='), 0, 0), unescape(line.section(QLatin1Char('='), 1)));
    return m;
}

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // On Linux a missing stat file under /proc means there is no such process.
    const QString stat = ReadText(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return false;
    // The state letter follows the last ')', since the command name in parentheses may itself
    // contain ')'. For 123 (sh) S the state is S. A zombie (Z) counts as not alive.
    return !stat.section(QLatin1Char(')'), -1).trimmed().startsWith(QLatin1Char('Z'));
}

QList<qint64> ProcessesMentioning(const QList<QByteArray>& texts)
{
    QList<qint64> out;
    // Non-numeric entries of /proc fail the toLongLong check and are skipped, as is this test
    // process.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == QCoreApplication::applicationPid())
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray cmd = f.readAll();
        // cmdline holds the arguments separated by NUL bytes, so a text can match inside any
        // argument. Only processes that are still alive are listed.
        if (std::any_of(texts.begin(), texts.end(), [&](const QByteArray& t) { return cmd.contains(t); })
            && ProcessAlive(pid))
            out << pid;
    }
    return out;
}

// ---------------------------------------------------------------------------
// ClientRun

QStringList ClientRun::promptTexts() const
{
    QStringList l;
    for (const auto& p : prompts)
        l << p.text;
    return l;
}

QString ClientRun::describe() const
{
    // Gives, for example, "exit 0 after 1200 ms (timed out) stuck at X; prompts:", followed by one
    // kind: text line per prompt.
    QString s = QStringLiteral("exit %1 after %2 ms%3%4; prompts:")
                    .arg(exitCode)
                    .arg(ms)
                    .arg(timedOut ? QStringLiteral(" (timed out)") : QString(),
                         stuck.isEmpty() ? QString() : QStringLiteral(" stuck at ") + stuck);
    for (const auto& p : prompts)
        s += QStringLiteral("\n  ") + p.kind + QStringLiteral(": ") + p.text;
    return s;
}

// ---------------------------------------------------------------------------
// E2eTest

void E2eTest::SetUp()
{
    TestEnv::resetPrefix();
    // The program folder is removed and refilled for each test, so no test sees files another test
    // left there.
    QDir(TestEnv::programDir()).removeRecursively();
    QDir().mkpath(TestEnv::programDir());
    TestEnv::fillProgramFolder(true);
    TestEnv::clearShellOpens();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterized test names contain '/', which is replaced so that the folder name stays one
    // path component. Suite S and test T/1 give S_T_1.
    dir = TestEnv::freshDir(QString::fromLatin1(info->test_suite_name()) + QLatin1Char('_')
                            + QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('_')));
    uploads = dir + QStringLiteral("/uploads.jsonl");
    record = dir + QStringLiteral("/engine.rec");
    // An ASSERT in SetUp stops the test before its body when the program or the sample's Paper.xml
    // is missing.
    ASSERT_TRUE(QFile::exists(TestEnv::programDir() + QStringLiteral("/ravAduVeDiz.exe")));
    ASSERT_TRUE(QFile::exists(questionsDir() + QLatin1Char('/') + m_sample + QStringLiteral("/Paper.xml")));
}

void E2eTest::TearDown()
{
    // Every .pid file in the test folder is checked. A process that is still alive is killed with
    // SIGKILL before the site is stopped.
    for (const QString& pidFile : QDir(dir).entryList({QStringLiteral("*.pid")}, QDir::Files)) {
        const qint64 pid = ReadText(dir + QLatin1Char('/') + pidFile).trimmed().toLongLong();
        if (ProcessAlive(pid))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    site.reset();
}

QString E2eTest::questionsDir() { return TestEnv::buildBinDir() + QStringLiteral("/../practice-questions"); }

void E2eTest::startSite(const QString& questions)
{
    // An empty argument uses the built question samples. Uploads are recorded into uploads.jsonl
    // in the test folder.
    site = std::make_unique<SiteProcess>(QStringList{QStringLiteral("--questions"),
                                                     questions.isEmpty() ? questionsDir() : questions,
                                                     QStringLiteral("--record"), uploads});
    ASSERT_FALSE(site->url().isEmpty()) << "the practice site did not start";
}

QString E2eTest::launch(const QString& name, const QString& query) const
{
    return QStringLiteral("KelTamry-EXERCISE://") + site->url() + QStringLiteral("/launch/") + name
        + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

ClientRun E2eTest::runChild(const QString& mode, int timeoutMs, const QString& launchArg,
                            const QMap<QString, QString>& env)
{
    ClientRun r;
    // Each call gets its own numbered folder (run1, run2 and so on), so the files of earlier runs
    // are kept.
    r.out = dir + QStringLiteral("/run") + QString::number(++m_runs);
    QDir().mkpath(r.out);
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Entries of env override inherited variables of the same name.
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // The output folder comes first and the launch argument second, the order in which ClientChild
    // reads them.
    QStringList args{r.out};
    if (!launchArg.isEmpty())
        args << launchArg;
    QElapsedTimer t;
    t.start();
    p.start(SelfExecutable(), ChildArguments(mode, args));
    // A child that does not start within 5 s leaves the ClientRun at its defaults.
    if (!p.waitForStarted(5000))
        return r;
    // Past timeoutMs the child is killed and given 3 s to finish.
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(3000);
    }
    r.ms = t.elapsed();
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    // A run also counts as timed out when the child wrote timeout.txt itself.
    r.timedOut = r.timedOut || QFile::exists(r.out + QStringLiteral("/timeout.txt"));
    r.stuck = ReadText(r.out + QStringLiteral("/stuck.txt")).trimmed();
    // Each prompt line is split at its first tab into kind and text, with the escaped line breaks
    // restored.
    for (const QString& line :
         ReadText(r.out + QStringLiteral("/prompts.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        r.prompts.append(
            {line.section(QLatin1Char('\t'), 0, 0), unescape(line.section(QLatin1Char('\t'), 1))});
    // Missing state files give empty maps.
    r.running = ReadState(r.out + QStringLiteral("/running.txt"));
    r.after = ReadState(r.out + QStringLiteral("/after.txt"));
    r.end = ReadState(r.out + QStringLiteral("/end.txt"));
    r.seen = ReadState(r.out + QStringLiteral("/seen.txt"));
    return r;
}

QList<QJsonObject> E2eTest::uploadsReceived() const
{
    QList<QJsonObject> l;
    // Each line holds one JSON object. A line that does not parse gives an empty object.
    for (const QString& line : ReadText(uploads).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        l << QJsonDocument::fromJson(line.toUtf8()).object();
    return l;
}

QString E2eTest::questionOfType(int type)
{
    const QString questions = dir + QStringLiteral("/questions");
    const QString q = questions + QStringLiteral("/odd");
    QDir().mkpath(q);
    const QString sample = questionsDir() + QStringLiteral("/windows-folder/");
    for (const QString& f : QDir(sample).entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(sample + f, q + QLatin1Char('/') + f)) << f.toStdString();
    // The copy of the windows-folder sample must hold operationtype 5, which is replaced by type.
    // The returned folder is the questions root, the form startSite takes.
    QByteArray paper = ReadBytes(q + QStringLiteral("/Paper.xml"));
    EXPECT_TRUE(paper.contains("<operationtype>5</operationtype>"));
    paper.replace("<operationtype>5</operationtype>",
                  "<operationtype>" + QByteArray::number(type) + "</operationtype>");
    QFile pf(q + QStringLiteral("/Paper.xml"));
    EXPECT_TRUE(pf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pf.write(paper);
    return questions;
}

QString E2eTest::fakeProgram(const QString& hostPath, const QString& tag)
{
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile f(hostPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write the fake program " << hostPath.toStdString();
        return {};
    }
    // The script writes its pid to <tag>.pid. It writes its arguments, one per line, to a
    // temporary file that is then renamed to <tag>.args, so a reader never sees a half-written
    // list. exec keeps the recorded pid for the sleep that follows.
    f.write(QStringLiteral("#!/bin/sh\necho $$ > '%1/%2.pid'\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/%2.args.tmp'\n"
                           "mv '%1/%2.args.tmp' '%1/%2.args'\nexec sleep 20\n")
                .arg(dir, tag)
                .toUtf8());
    f.close();
    // Owner-only read, write and execute, so the script can be run.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Returned as the path the client uses, mapped through win::fromHost.
    return win::fromHost(hostPath);
}

qint64 E2eTest::pidOf(const QString& tag) const
{
    return ReadText(dir + QLatin1Char('/') + tag + QStringLiteral(".pid")).trimmed().toLongLong();
}

QStringList E2eTest::argsOf(const QString& tag) const
{
    const QString file = dir + QLatin1Char('/') + tag + QStringLiteral(".args");
    (void)QTest::qWaitFor([&file] { return QFile::exists(file); }, 3000); // read whatever is there
    return ReadText(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace pravik::test
