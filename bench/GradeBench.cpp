/*
 * Times the scoring engine grading one Word question whose document is a generated .doc of about 1
 * MB. MeasureGrading builds the question in workDir from the sample's paper and step files, a
 * written answer archive, and a document made by a Python script from a JSON job list. It then
 * grades cold, with no converter, and afterwards with the warm converter process running; each
 * measured grading is followed by a separate timing of the conversion and of reading the converted
 * bytes. The first cold grading prepares the engine's profile and is kept apart. The converter
 * socket variable is set only while the converter lives, and PrintGrading runs five rounds and
 * prints the figures.
 */
#include "GradeBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "BenchUtil.h"
#include "DocumentReader.h"
#include "OfficeConverter.h"
#include "ScoringRule.h"
#include "platform/WinPaths.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// nsecsElapsed is used for precision below one millisecond.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The warm converter as the client starts it, in the bench's own folder.
class Converter {
public:
    // The converter is given its socket path, a profile folder in workDir and this process's pid;
    // the socket file's appearance is the readiness signal used by start.
    Converter(const QString& script, const QString& workDir)
        : m_socket(workDir + QStringLiteral("/converter.sock"))
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({script, QStringLiteral("--socket"), m_socket, QStringLiteral("--profile"),
                                workDir + QStringLiteral("/converter-profile"), QStringLiteral("--owner"),
                                QString::number(QCoreApplication::applicationPid())});
        // The converter's stderr goes to this process's stderr; its stdout stays in the channel
        // and is never read.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~Converter()
    {
        // Asked to end, it ends its office first.
        m_process.terminate();
        // Waits up to 20 s for the converter to end after terminate, then kills it.
        if (!m_process.waitForFinished(20000))
            m_process.kill(), m_process.waitForFinished(5000);
    }
    // True once it listens (its office answers).
    bool start(int limitMs)
    {
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        // Polls every 50 ms for the socket file and fails once limitMs has passed or the process
        // has ended.
        while (!QFileInfo::exists(m_socket)) {
            if (t.elapsed() > limitMs || m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    QString socket() const { return m_socket; }

private:
    QString m_socket;
    QProcess m_process;
};

} // namespace

GradeFigures MeasureGrading(const QString& workDir, const QString& sourceDir, int runs)
{
    GradeFigures f;
    // The question: the Word sample, its document replaced by a long one.
    const QString sample = sourceDir + QStringLiteral("/samples/word");
    QDir().mkpath(workDir + QStringLiteral("/prefix"));
    const QString question = workDir + QStringLiteral("/practice/6001");
    QDir().mkpath(question);
    QFile::copy(sample + QStringLiteral("/Paper.xml"), workDir + QStringLiteral("/Paper.xml"));
    QFile::copy(sample + QStringLiteral("/Step.xml"), workDir + QStringLiteral("/Step.xml"));
    QFile ans(workDir + QStringLiteral("/ans.zt"));
    // The archive lists answer "1)True" for question 6001 under [strOpsList], with CRLF line ends.
    if (!ans.open(QIODevice::WriteOnly) || ans.write("[strOpsList]\r\n6001=1)True\r\n") < 0) {
        f.error = QStringLiteral("cannot write ans.zt");
        return f;
    }
    ans.close();
    const QString document = question + QString::fromUtf8("/春天.doc");
    const QString jobs = workDir + QStringLiteral("/jobs.json");
    QFile j(jobs);
    if (!j.open(QIODevice::WriteOnly))
        return f;
    // A single job asks the script to make a "large-word" document of about 1,000,000 bytes at the
    // question's document path.
    j.write(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("action"), QStringLiteral("make")},
                                                 {QStringLiteral("kind"), QStringLiteral("large-word")},
                                                 {QStringLiteral("file"), document},
                                                 {QStringLiteral("bytes"), 1000000}}})
                .toJson());
    j.close();
    QElapsedTimer t;
    t.start();
    QString error;
    // The script gets at most 300 s.
    if (!Run(QStringLiteral("/usr/bin/python3"),
             {sourceDir + QStringLiteral("/samples/office-documents.py"), jobs}, &error, 300000)) {
        f.error = QStringLiteral("the office script failed: ") + error;
        return f;
    }
    f.makeMs = msSince(t);
    // Records the real file size, which the report prints rather than the size requested in the
    // job.
    f.documentBytes = QFileInfo(document).size();

    qputenv("PRAVIK_PREFIX", QFile::encodeName(workDir + QStringLiteral("/prefix")));
    // A profile of the engine's own, new: the first cold grading prepares it.
    qputenv("PRAVIK_ENGINE_OFFICE_PROFILE", QFile::encodeName(workDir + QStringLiteral("/engine-profile")));
    ScoringInput in;
    in.paperFile = win::fromHost(workDir + QStringLiteral("/Paper.xml"));
    in.stepFile = win::fromHost(workDir + QStringLiteral("/Step.xml"));
    in.ansFile = win::fromHost(workDir + QStringLiteral("/ans.zt"));
    in.ansPath = win::fromHost(workDir + QStringLiteral("/practice"));
    in.questId = 6001;
    // Each call overwrites passed and scored, so they hold the last grading's counts. The time is
    // recorded even when the grading fails.
    const auto grade = [&](double* ms) {
        QElapsedTimer g;
        g.start();
        const ScoringOutcome out = ScoreExercise(in);
        *ms = msSince(g);
        if (!out.ok) {
            f.error = out.error;
            return false;
        }
        f.passed = out.passedSteps;
        f.scored = out.scoredSteps;
        // The document's own step and the text step pass: the document was read.
        if (out.passedSteps < 1 || out.remarks.join(QLatin1Char('\n')).contains(QStringLiteral("无法"))) {
            f.error = QStringLiteral("the document was not read: ") + out.remarks.join(QStringLiteral(" | "));
            return false;
        }
        return true;
    };
    // Converts to docx and reads the result outside the engine. The conversion time is recorded
    // even on failure, while the read time is recorded only after a successful conversion.
    const auto convert = [&](std::vector<double>& into) {
        QElapsedTimer c;
        c.start();
        const doc::Conversion conv = doc::ConvertDocument(document, QStringLiteral("docx"));
        into.push_back(msSince(c));
        if (!conv.ok) {
            f.error = QStringLiteral("the conversion alone failed: ") + conv.error;
            return false;
        }
        f.convertedBytes = conv.bytes.size();
        QElapsedTimer r;
        r.start();
        const doc::ReadResult read = doc::ReadConverted(conv.bytes, QStringLiteral("docx"));
        f.readMs.push_back(msSince(r));
        return read.ok;
    };

    // Cold: no converter, the engine starts the suite for the conversion.
    qunsetenv("PRAVIK_SCORING_CONVERTER");
    // The first cold grading goes into firstColdMs and not into coldMs.
    if (!grade(&f.firstColdMs))
        return f;
    // emplace_back makes the slot that grade writes its time into; the first failure ends the
    // whole measurement.
    for (int run = 0; run < runs; ++run)
        if (!grade(&f.coldMs.emplace_back()) || !convert(f.coldConvertMs))
            return f;

    // As the student meets it: the converter started with the question's program is
    // ready when the student hands in.
    {
        // Leaving this scope runs the destructor, which stops the converter before returning.
        Converter converter(sourceDir + QStringLiteral("/tools/scoring-engine/office-converter.py"), workDir);
        t.restart();
        if (!converter.start(120000)) {
            f.error = QStringLiteral("the warm converter did not start");
            return f;
        }
        f.converterReadyMs = msSince(t);
        // The variable is set only inside this scope and is unset before the destructor stops the
        // converter.
        qputenv("PRAVIK_SCORING_CONVERTER", QFile::encodeName(converter.socket()));
        // A failure here only breaks the loop, so the warm figures gathered so far are returned
        // together with the error.
        for (int run = 0; run < runs; ++run)
            if (!grade(&f.warmMs.emplace_back()) || !convert(f.warmConvertMs))
                break;
        qunsetenv("PRAVIK_SCORING_CONVERTER");
    }
    return f;
}

namespace {

void print(const QString& s)
{
    std::printf("%s\n", s.toLocal8Bit().constData());
    std::fflush(stdout);
}

// v must hold at least one value for max_element. For example, {120.4, 98.0, 101.2} gives "median
// 101.2, max 120.4 ms (120.4, 98.0, 101.2)".
QString figures(const std::vector<double>& v)
{
    QStringList all;
    for (double ms : v)
        all << Fixed(ms);
    return QStringLiteral("median %1, max %2 ms (%3)")
        .arg(Fixed(Median(v)), Fixed(*std::max_element(v.begin(), v.end())), all.join(QStringLiteral(", ")));
}

} // namespace

int PrintGrading(const QString& workDir, const QString& sourceDir, QStringList& summary)
{
    print(
        QStringLiteral("\n== 5. Grading a Word question with a 1 MB legacy document (conversion included)"));
    QDir().mkpath(workDir);
    // Runs five of each measured kind.
    const GradeFigures g = MeasureGrading(workDir, sourceDir, 5);
    if (!g.error.isEmpty()) {
        print(QStringLiteral("   not measured: ") + g.error);
        // On any error, 1 is returned and no summary line is added.
        return 1;
    }
    print(QStringLiteral("   document %1 bytes (.doc written by LibreOffice in %2 ms); steps passed %3/%4")
              .arg(g.documentBytes)
              .arg(Fixed(g.makeMs))
              .arg(g.passed)
              .arg(g.scored));
    // The 3000 ms bound is only printed; nothing here compares the figures with it.
    print(QStringLiteral("   at the hand-in, warm converter ready (bound 3000 ms): ") + figures(g.warmMs));
    print(QStringLiteral("     of which the conversion alone: ") + figures(g.warmConvertMs));
    print(QStringLiteral("     (the converter started during the exercise, ready after %1 ms)")
              .arg(Fixed(g.converterReadyMs)));
    print(QStringLiteral(
              "   cold, no converter: first (also prepares the engine's office profile) %1 ms; then %2")
              .arg(Fixed(g.firstColdMs), figures(g.coldMs)));
    print(QStringLiteral("     of which the conversion alone: ") + figures(g.coldConvertMs));
    print(QStringLiteral("   reading the converted document (%1 bytes of Office Open XML): %2")
              .arg(g.convertedBytes)
              .arg(figures(g.readMs)));
    // Adds exactly one line to the caller's summary.
    summary << QStringLiteral("grading a Word question with a %1-byte .doc at the hand-in (warm converter): "
                              "median %2 ms, max %3 ms; cold: median %4 ms; bound 3000 ms")
                   .arg(g.documentBytes)
                   .arg(Fixed(Median(g.warmMs)), Fixed(*std::max_element(g.warmMs.begin(), g.warmMs.end())),
                        Fixed(Median(g.coldMs)));
    return 0;
}

} // namespace bench
