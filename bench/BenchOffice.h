#pragma once
// The office program of a Word question: the time from the client's start to the
// document's window in the real Writer (a private instance made from the prefix's
// profile template), next to the time of Writer opening the same document on its own
// with a warm profile (`soffice --writer FILE`), under an X server of its own (Xvfb).
#include <QString>
#include <vector>

namespace bench {

struct OfficeFigures {
    QString error;
    double firstClientMs = -1; // the first start, which makes the profile template
    std::vector<double> clientMs; // client start -> the document's window
    std::vector<double> aloneMs; // soffice --writer FILE -> the document's window
};

// Prints progress lines to stdout as it goes. workDir: an empty host folder.
OfficeFigures MeasureOffice(const QString& buildDir, const QString& workDir, int runs);

} // namespace bench
