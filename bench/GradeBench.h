#pragma once
// The time the substitute scoring engine takes to grade a Word question whose document
// is a legacy .doc of about 1 MB, conversion by the office suite included.
#include <QString>
#include <QStringList>

#include <vector>

namespace bench {

struct GradeFigures {
    qint64 documentBytes = 0;
    double makeMs = 0;            // LibreOffice writing the document (not part of grading)
    double firstMs = 0;           // first grading: the engine's office profile is prepared too
    std::vector<double> warmMs;   // the next gradings, profile ready
    double convertMs = 0;         // the conversion alone, once more after them
    int passed = 0, scored = 0;   // of the last grading
    QString error;
};

// workDir: an empty host folder. sourceDir: the source tree (samples and their script).
GradeFigures MeasureGrading(const QString& workDir, const QString& sourceDir, int warmRuns);

// Measures and prints the figures (five gradings after the first), adds a line to the
// summary; 1 when nothing could be measured.
int PrintGrading(const QString& workDir, const QString& sourceDir, QStringList& summary);

} // namespace bench
