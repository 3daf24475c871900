#pragma once
// The time the substitute scoring engine takes to grade a Word question whose document
// is a legacy .doc of about 1 MB, conversion by the office suite included: as the student
// meets it (the warm converter that the client starts with the question's program is
// ready at the hand-in), cold (no converter: the engine starts the suite itself), and
// the conversion and the reading alone.
#include <QString>
#include <QStringList>

#include <vector>

namespace bench {

struct GradeFigures {
    qint64 documentBytes = 0;
    double makeMs = 0; // LibreOffice writing the document (not part of grading)
    double converterReadyMs = 0; // starting the warm converter (during the exercise)
    std::vector<double> warmMs; // gradings with the warm converter
    double firstColdMs = 0; // first cold grading: the engine's office profile is prepared too
    std::vector<double> coldMs; // the next cold gradings, profile ready
    std::vector<double> warmConvertMs, coldConvertMs; // the conversion alone
    std::vector<double> readMs; // reading the converted document alone
    qint64 convertedBytes = 0;
    int passed = 0, scored = 0; // of the last grading
    QString error;
};

// workDir: an empty host folder. sourceDir: the source tree (samples, the converter).
GradeFigures MeasureGrading(const QString& workDir, const QString& sourceDir, int runs);

// Measures and prints the figures (five runs of each), adds a line to the summary; 1
// when nothing could be measured.
int PrintGrading(const QString& workDir, const QString& sourceDir, QStringList& summary);

} // namespace bench
