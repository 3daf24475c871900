#include "WinJob.h"

#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace win {

namespace {

// The process group stands in for the job: the program leads a session of its own,
// and whatever it starts stays in its group unless it moves out on purpose.
void TerminateJob(qint64 group)
{
    if (group > 0)
        ::kill(-static_cast<pid_t>(group), SIGKILL);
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
    const qint64 group = p.processId();
    if (!p.waitForFinished(timeoutMs)) {
        run.timedOut = true;
        TerminateJob(group);
        p.waitForFinished(5000);
    } else {
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    run.output = p.readAll();
    // Closing the job: helpers the program left behind end with it.
    TerminateJob(group);
    return run;
}

} // namespace win
