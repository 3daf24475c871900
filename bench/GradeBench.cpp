#include "GradeBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "BenchUtil.h"
#include "OfficeConverter.h"
#include "ScoringRule.h"
#include "platform/WinPaths.h"

#include <algorithm>
#include <cstdio>

namespace bench {

GradeFigures MeasureGrading(const QString& workDir, const QString& sourceDir, int warmRuns)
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
    j.write(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("action"), QStringLiteral("make")},
                                                 {QStringLiteral("kind"), QStringLiteral("large-word")},
                                                 {QStringLiteral("file"), document},
                                                 {QStringLiteral("bytes"), 1000000}}})
                .toJson());
    j.close();
    QElapsedTimer t;
    t.start();
    QString error;
    if (!Run(QStringLiteral("/usr/bin/python3"), {sourceDir + QStringLiteral("/samples/office-documents.py"), jobs},
             &error, 300000)) {
        f.error = QStringLiteral("the office script failed: ") + error;
        return f;
    }
    f.makeMs = double(t.elapsed());
    f.documentBytes = QFileInfo(document).size();

    qputenv("PRAVIK_PREFIX", QFile::encodeName(workDir + QStringLiteral("/prefix")));
    // A profile of the engine's own, new: the first grading prepares it.
    qputenv("PRAVIK_ENGINE_OFFICE_PROFILE", QFile::encodeName(workDir + QStringLiteral("/engine-profile")));
    ScoringInput in;
    in.paperFile = win::fromHost(workDir + QStringLiteral("/Paper.xml"));
    in.stepFile = win::fromHost(workDir + QStringLiteral("/Step.xml"));
    in.ansFile = win::fromHost(workDir + QStringLiteral("/ans.zt"));
    in.ansPath = win::fromHost(workDir + QStringLiteral("/practice"));
    in.questId = 6001;
    for (int run = 0; run <= warmRuns; ++run) {
        t.restart();
        const ScoringOutcome out = ScoreExercise(in);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!out.ok) {
            f.error = out.error;
            return f;
        }
        (run == 0 ? f.firstMs : f.warmMs.emplace_back()) = ms;
        f.passed = out.passedSteps;
        f.scored = out.scoredSteps;
        // The document's own step and the text step pass: the document was read.
        if (out.passedSteps < 1 || out.remarks.join(QLatin1Char('\n')).contains(QStringLiteral("无法")))
            f.error = QStringLiteral("the document was not read: ") + out.remarks.join(QStringLiteral(" | "));
    }
    t.restart();
    const doc::Conversion c = doc::ConvertToOdf(document, QStringLiteral("fodt"));
    f.convertMs = double(t.nsecsElapsed()) / 1e6;
    if (!c.ok)
        f.error = QStringLiteral("the conversion alone failed: ") + c.error;
    return f;
}

namespace {
void print(const QString& s)
{
    std::printf("%s\n", s.toLocal8Bit().constData());
    std::fflush(stdout);
}
} // namespace

int PrintGrading(const QString& workDir, const QString& sourceDir, QStringList& summary)
{
    print(QStringLiteral("\n== 5. Grading a Word question with a 1 MB legacy document (conversion included)"));
    QDir().mkpath(workDir);
    const GradeFigures g = MeasureGrading(workDir, sourceDir, 5);
    if (!g.error.isEmpty()) {
        print(QStringLiteral("   not measured: ") + g.error);
        return 1;
    }
    QStringList warm;
    for (double ms : g.warmMs)
        warm << Fixed(ms);
    print(QStringLiteral("   document %1 bytes (.doc written by LibreOffice in %2 ms); steps passed %3/%4")
              .arg(g.documentBytes)
              .arg(Fixed(g.makeMs))
              .arg(g.passed)
              .arg(g.scored));
    print(QStringLiteral("   first grading (also prepares the engine's office profile): %1 ms").arg(Fixed(g.firstMs)));
    print(QStringLiteral("   next gradings, ms: %1; median %2, max %3 (bound 3000 ms)")
              .arg(warm.join(QStringLiteral(", ")), Fixed(Median(g.warmMs)),
                   Fixed(*std::max_element(g.warmMs.begin(), g.warmMs.end()))));
    print(QStringLiteral("   of which the conversion by LibreOffice (measured once more alone): %1 ms").arg(Fixed(g.convertMs)));
    summary << QStringLiteral("grading a Word question with a %1-byte .doc: median %2 ms, max %3 ms (first, preparing the profile: %4 ms); bound 3000 ms")
                   .arg(g.documentBytes)
                   .arg(Fixed(Median(g.warmMs)), Fixed(*std::max_element(g.warmMs.begin(), g.warmMs.end())),
                        Fixed(g.firstMs));
    return 0;
}

} // namespace bench
