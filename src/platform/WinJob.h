#pragma once
// A program run inside a job object of its own: every process it starts belongs to the
// job, and closing the job (after the program ended, or at the time limit) terminates
// whatever of the job still runs.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace win {

struct JobRun {
    bool started = false;
    bool timedOut = false; // the time limit ended the job
    int exitCode = -1;
    QByteArray output; // standard output and standard error, merged
};

// Runs a host program with its arguments and waits at most timeoutMs for it.
JobRun RunInJob(const QString& hostProgram, const QStringList& args, int timeoutMs);

} // namespace win
