// Ending processes, and the marks that say which process a pid was: a process is
// signalled only through a handle (a pidfd) taken before it is checked, so that the
// check and the signal are about the same process, also when its pid is reused meanwhile.
#include "platform/WinProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <limits>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "platform/PlatformInternal.h"
#include "platform/WinPaths.h"
#include "platform/WinProcessInternal.h"

namespace win {

namespace {

// The real user id of a process, -1 when it is gone.
qint64 ownerOf(qint64 pid)
{
    for (const QByteArray& line : detail::ReadProcFile(pid, "status").split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

bool validPid(qint64 pid) { return pid > 0 && pid <= std::numeric_limits<pid_t>::max(); }

// A process held from the moment it was looked at. With pidfds the handle stays with
// that process: a signal through it never reaches a later process of the same pid.
// Without them (an old kernel) the pid is used, and a check is repeated right before
// each signal.
class ProcessHandle {
public:
    explicit ProcessHandle(qint64 pid) : m_pid(pid)
    {
        if (!validPid(pid))
            return;
#ifdef SYS_pidfd_open
        m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (m_fd >= 0) {
            m_held = true;
            return;
        }
        if (errno != ENOSYS)
            return; // gone, or no handle to be had: not held, so never signalled
#endif
        m_held = true; // no pidfds on this system
    }
    ~ProcessHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProcessHandle(ProcessHandle&& other) noexcept : m_pid(other.m_pid), m_fd(other.m_fd), m_held(other.m_held)
    {
        other.m_fd = -1;
        other.m_held = false;
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ProcessHandle& operator=(ProcessHandle&&) = delete;

    qint64 pid() const { return m_pid; }
    int fd() const { return m_fd; }

    bool exited() const
    {
        if (!m_held)
            return true;
        if (m_fd < 0)
            return !IsProcessAlive(m_pid);
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    // Whether check (which reads /proc/<pid>) held for the process of this handle: it
    // still runs after the check, so the pid was still its own while the check read it.
    bool holds(const std::function<bool()>& check) const { return !exited() && check() && !exited(); }

    bool signal(int sig, const std::function<bool()>& check) const
    {
        if (!m_held)
            return false;
#ifdef SYS_pidfd_send_signal
        if (m_fd >= 0)
            return ::syscall(SYS_pidfd_send_signal, m_fd, sig, nullptr, 0) == 0;
#endif
        // By pid: only while the check still holds.
        return check() && ::kill(pid_t(m_pid), sig) == 0;
    }

private:
    qint64 m_pid;
    int m_fd = -1;
    bool m_held = false;
};

// Waits until every handle's process ended or graceMs passed, on the handles themselves
// (a pidfd becomes readable when its process ends).
void waitForEnd(const std::vector<const ProcessHandle*>& handles, int graceMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, graceMs));
    for (;;) {
        std::vector<pollfd> fds;
        bool withoutFd = false;
        for (const ProcessHandle* h : handles) {
            if (h->exited())
                continue;
            if (h->fd() >= 0)
                fds.push_back({h->fd(), POLLIN, 0});
            else
                withoutFd = true;
        }
        if (fds.empty() && !withoutFd)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return;
        // A process without a handle of its own is looked at every 20 ms.
        const int wait = int(withoutFd ? std::min<qint64>(left, 20) : left);
        ::poll(fds.data(), nfds_t(fds.size()), wait);
    }
}

// The handles whose processes pass check (looked at through the handle).
std::vector<ProcessHandle> holdProcesses(const QList<qint64>& pids, const std::function<bool(qint64)>& check)
{
    std::vector<ProcessHandle> held;
    for (const qint64 pid : pids) {
        ProcessHandle h(pid);
        if (h.holds([&] { return check(pid); }))
            held.push_back(std::move(h));
    }
    return held;
}

// Asks the held processes to end, waits up to graceMs and forces what is left, every
// signal through the handle. Returns how many were asked.
int endHeld(const std::vector<ProcessHandle>& held, const std::function<bool(qint64)>& check, int graceMs,
            unsigned exitCode)
{
    std::vector<const ProcessHandle*> asked;
    for (const ProcessHandle& h : held) {
        detail::requestExitCode(h.pid(), exitCode);
        if (h.signal(SIGTERM, [&] { return check(h.pid()); }))
            asked.push_back(&h);
    }
    waitForEnd(asked, graceMs);
    for (const ProcessHandle* h : asked) {
        if (!h->exited())
            h->signal(SIGKILL, [&] { return check(h->pid()); });
    }
    return int(asked.size());
}

// A running process of the caller's user, not the caller.
bool ownProcess(qint64 pid)
{
    return validPid(pid) && pid != ::getpid() && IsProcessAlive(pid) && ownerOf(pid) == CurrentUserId();
}

bool ofThisBootAndUser(const ProcessMark& mark)
{
    return mark.isValid() && mark.boot == CurrentBootId() && mark.owner == CurrentUserId();
}

// A process of the session: started in it not before its leader, of the leader's user,
// while the leader's pid is not another process's.
bool groupMember(qint64 pid, const ProcessGroup& group)
{
    const quint64 leaderNow = detail::ProcessStartTime(group.id);
    if (leaderNow != 0 && leaderNow != group.leaderStart)
        return false;
    return ownProcess(pid) && detail::sessionOf(pid) == group.id
        && detail::ProcessStartTime(pid) >= group.leaderStart && ownerOf(pid) == group.owner;
}

// The entry of the process's environment that the platform gave the programs of a run.
QByteArray instanceEntry(const QString& instanceDir)
{
    const QString host = toHost(instanceDir);
    if (host.isEmpty())
        return {};
    return QByteArray(detail::kInstanceVariable) + '=' + QFile::encodeName(host);
}

bool carriesInstance(qint64 pid, const QByteArray& entry, const ProcessMark& run)
{
    if (!ownProcess(pid) || ownerOf(pid) != run.owner || detail::ProcessStartTime(pid) < run.start)
        return false;
    const QList<QByteArray> environment = detail::ReadProcFile(pid, "environ").split('\0');
    return environment.contains(entry);
}

} // namespace

QString CurrentBootId()
{
    static const QString boot = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (f.open(QIODevice::ReadOnly))
            return QString::fromLatin1(f.readAll()).trimmed();
        return QString();
    }();
    return boot;
}

qint64 CurrentUserId() { return qint64(::getuid()); }

ProcessMark GetProcessMark(qint64 pid)
{
    if (!validPid(pid))
        return {};
    ProcessMark mark{detail::ProcessStartTime(pid), CurrentBootId(), ownerOf(pid)};
    if (!mark.isValid() || detail::ProcessStartTime(pid) != mark.start)
        return {};
    return mark;
}

QString ProcessMarkText(const ProcessMark& mark)
{
    return QStringLiteral("%1/%2/%3").arg(mark.start).arg(mark.boot).arg(mark.owner);
}

ProcessMark ParseProcessMark(const QString& text)
{
    const QStringList f = text.trimmed().split(QLatin1Char('/'));
    ProcessMark mark;
    bool ok = false;
    mark.start = f.value(0).toULongLong(&ok);
    if (!ok)
        return {};
    if (f.size() == 1)
        return mark; // an older record: the start alone
    if (f.size() != 3 || f[1].isEmpty())
        return {};
    mark.boot = f[1];
    mark.owner = f[2].toLongLong(&ok);
    return ok ? mark : ProcessMark{};
}

bool IsMarkedProcessAlive(qint64 pid, const ProcessMark& mark)
{
    return ofThisBootAndUser(mark) && IsProcessAlive(pid) && GetProcessMark(pid) == mark;
}

int& EndGraceMs()
{
    static int grace = 3000;
    return grace;
}

int EndProcesses(const QList<qint64>& pids, int graceMs, unsigned exitCode)
{
    const std::vector<ProcessHandle> held = holdProcesses(pids, ownProcess);
    return endHeld(held, ownProcess, graceMs, exitCode);
}

ProcessGroup GetProcessGroup(qint64 pid)
{
    if (pid <= 0 || detail::sessionOf(pid) != pid)
        return {};
    const ProcessMark mark = GetProcessMark(pid);
    if (!mark.isValid())
        return {};
    return {pid, mark.start, mark.boot, mark.owner};
}

QList<qint64> ProcessesOfGroup(const ProcessGroup& group)
{
    QList<qint64> out;
    if (!group.isValid() || !ofThisBootAndUser(group.leader()))
        return out;
    detail::forEachPid([&](qint64 pid, int, const char*) {
        if (groupMember(pid, group))
            out << pid;
    });
    return out;
}

bool EndProcessGroup(const ProcessGroup& group, int graceMs)
{
    const auto member = [&](qint64 pid) { return groupMember(pid, group); };
    // What the processes start while they are asked to end joins the session too.
    for (int round = 0; round < 5; ++round) {
        const QList<qint64> pids = ProcessesOfGroup(group);
        if (pids.isEmpty())
            return true;
        endHeld(holdProcesses(pids, member), member, round == 0 ? graceMs : 0, 0);
    }
    return ProcessesOfGroup(group).isEmpty();
}

QList<qint64> ProcessesOfExerciseInstance(const QString& instanceDir, const ProcessMark& run)
{
    QList<qint64> out;
    const QByteArray entry = instanceEntry(instanceDir);
    if (entry.isEmpty() || !ofThisBootAndUser(run))
        return out;
    detail::forEachPid([&](qint64 pid, int, const char*) {
        if (carriesInstance(pid, entry, run))
            out << pid;
    });
    return out;
}

bool EndExerciseInstancePrograms(const QString& instanceDir, const ProcessMark& run, int graceMs)
{
    const QByteArray entry = instanceEntry(instanceDir);
    const auto carrier = [&](qint64 pid) { return carriesInstance(pid, entry, run); };
    for (int round = 0; round < 5; ++round) {
        const QList<qint64> pids = ProcessesOfExerciseInstance(instanceDir, run);
        if (pids.isEmpty())
            return true;
        endHeld(holdProcesses(pids, carrier), carrier, round == 0 ? graceMs : 0, 0);
    }
    return ProcessesOfExerciseInstance(instanceDir, run).isEmpty();
}

} // namespace win
