#pragma once
// The start of an exercise against a loopback practice site with a large material:
// the client from process start to the running toolbar, next to curl + unzip fetching
// and unpacking the same four files; and the processor time of the idle exercise.
#include <QString>
#include <QStringList>
#include <vector>

namespace bench {

struct StartOptions {
    QString buildDir; // the build folder (bin/, practice-questions/)
    QString workDir; // an empty host folder for everything of the run
    QString sample = QStringLiteral("windows-folder");
    int runs = 3;
    int materialMb = 20; // size of the material zip in MB (10^6 bytes)
    int idleSeconds = 30; // 0: no idle measurement
    int settleMs = 2000; // wait after the running state before the idle window
};

// One step of the client's start, timed from the time stamps of its log.
struct StartPhase {
    QString name;
    double ms = -1; // -1: a line that marks it is missing from the log
};

struct ClientRun {
    bool ok = false;
    double readyMs = 0; // process start -> running state (from the recorder's stamp)
    double observedMs = 0; // process start -> the benchmark saw it (polling, 5 ms)
    double idleCpuSeconds = -1;
    double startCpuSeconds = -1; // used from process start to the idle window
    double idleSchedSeconds = -1; // the same from the scheduler's nanosecond counters
    double idleWallSeconds = 0;
    double peakRssMb = -1; // VmHWM of the running exercise (the peak since its start)
    double rssMb = -1; // VmRSS at the same moment
    std::vector<StartPhase> phases; // where the start time went
    QString ending; // how the client ended
    QString error;
};

struct StartFigures {
    QString error;
    qint64 materialZipBytes = 0;
    qint64 materialUnpackedBytes = 0;
    QString siteUrl;
    std::vector<double> curlUnzipMs;
    std::vector<double> curlMs; // the download part of curlUnzipMs
    std::vector<ClientRun> client;
};

// Prints progress lines to stdout as it goes.
StartFigures MeasureStart(const StartOptions& o);

} // namespace bench
