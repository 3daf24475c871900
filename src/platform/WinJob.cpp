#include "WinJob.h"

#include <QProcess>

#include <sys/types.h>
#include <unistd.h>

#include "platform/WinProcess.h"

namespace win {

namespace {

// The session stands in for the job: the program leads a session of its own, and
// whatever it starts stays in it unless it moves out on purpose. Closing the job ends
// the session's processes through their handles, checked to be of the program's session
// (its leader's mark), so a number that a later process got is never hit.
void TerminateJob(const ProcessGroup& job)
{
    if (job.isValid())
        EndProcessGroup(job, 0);
}

} // namespace

JobRun RunInJob(const QString& hostProgram, const QStringList& args, int timeoutMs)
{
    JobRun run;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(hostProgram, args);
    if (!p.waitForStarted(10000))
        return run;
    run.started = true;
    // The session is made before the program runs, so it is there once it started.
    const ProcessGroup job = GetProcessGroup(p.processId());
    if (!p.waitForFinished(timeoutMs)) {
        run.timedOut = true;
        TerminateJob(job);
        p.waitForFinished(5000);
    } else {
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    run.output = p.readAll();
    // Closing the job: helpers the program left behind end with it.
    TerminateJob(job);
    return run;
}

} // namespace win
