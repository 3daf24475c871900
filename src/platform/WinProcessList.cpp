// Processes as /proc shows them, under the Windows image names that programs were
// started under.
#include "platform/WinProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/PlatformInternal.h"
#include "platform/WinPaths.h"
#include "platform/WinProcessInternal.h"

namespace win {

namespace {

// ---- recorded image names ----------------------------------------------------
// prefix/procnames/<pid> holds "<start time>\n<image name>\n<boot id>\n" for a program
// that was started under a Windows image name. A record of another boot (or of an older
// client, without the boot) names no running process: after a reboot the start times
// begin again, and a later process could otherwise match a record by pid and time.

QString procNamesDir() { return PrefixDir() + "/procnames"; }

struct Record {
    quint64 start = 0; // the leader's start time
    QString name;
    QString boot;
};

bool readRecord(qint64 pid, Record& record)
{
    QFile f(procNamesDir() + "/" + QString::number(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2)
        return false;
    record.start = lines[0].toULongLong();
    record.name = QString::fromUtf8(lines[1]).trimmed();
    record.boot = QString::fromLatin1(lines.value(2)).trimmed();
    return record.start != 0 && !record.name.isEmpty();
}

// The pids that have a record, from one listing of the folder: a snapshot opens only
// their records, not one file per process.
std::set<qint64> recordedPids()
{
    std::set<qint64> pids;
    DIR* dir = ::opendir(QFile::encodeName(procNamesDir()).constData());
    if (!dir)
        return pids;
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long long pid = std::strtoll(e->d_name, &end, 10);
        if (pid > 0 && end && *end == '\0')
            pids.insert(pid);
    }
    ::closedir(dir);
    return pids;
}

// The records of the sessions that may still have processes: the leader runs, or it
// ended (its pid is free or taken by a process that started later... which then has
// another start mark and the record is stale).
std::map<qint64, Record> liveRecords()
{
    std::map<qint64, Record> out;
    for (const qint64 pid : recordedPids()) {
        Record r;
        if (!readRecord(pid, r) || r.boot != CurrentBootId())
            continue;
        const quint64 now = detail::ProcessStartTime(pid);
        if (now != 0 && now != r.start)
            continue;
        out[pid] = r;
    }
    return out;
}

} // namespace

namespace detail {

void recordImageName(qint64 pid, const QString& name)
{
    const quint64 start = detail::ProcessStartTime(pid);
    if (start == 0 || name.isEmpty())
        return;
    QDir().mkpath(procNamesDir());
    detail::WriteFileAtomically(procNamesDir() + "/" + QString::number(pid),
                                QByteArray::number(start) + '\n' + name.toUtf8() + '\n'
                                    + CurrentBootId().toLatin1() + '\n');
}

qint64 sessionOf(qint64 pid) { return qint64(::getsid(pid_t(pid))); }

void removeStaleRecords()
{
    std::set<qint64> sessions;
    forEachPid([&](qint64 pid, int, const char*) { sessions.insert(sessionOf(pid)); });
    const std::map<qint64, Record> live = liveRecords();
    for (const qint64 pid : recordedPids()) {
        const auto it = live.find(pid);
        const bool leaderRuns = it != live.end() && detail::ProcessStartTime(pid) == it->second.start;
        if (it == live.end() || (!leaderRuns && !sessions.count(pid)))
            QFile::remove(procNamesDir() + "/" + QString::number(pid));
    }
}

QByteArray ReadProcFile(qint64 pid, const char* what)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return f.readAll();
}

} // namespace detail

namespace {

// ---- /proc -------------------------------------------------------------------

} // namespace

namespace detail {

char processState(qint64 pid)
{
    const QByteArray stat = detail::ReadProcFile(pid, "stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return 0;
    return stat[close + 2];
}

quint64 ProcessStartTime(qint64 pid)
{
    if (pid <= 0)
        return 0;
    const QByteArray stat = detail::ReadProcFile(pid, "stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    // Fields after the command: state is field 3, start time field 22.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

} // namespace detail

namespace {

struct ProcInfo {
    qint64 pid;
    QString recorded; // the Windows image name it was started under
    QString exeBase; // base name of the executable (or of argv[0] / comm)
};

// The base name of the executable from the /proc/<pid>/exe link; false when the link
// cannot be read (a zombie or kernel thread has none, another user's process may not
// show it). One system call, without the allocations of a Qt file look-up.
bool exeLinkBaseName(int proc, const char* pid, QString& name)
{
    char path[48];
    std::snprintf(path, sizeof path, "%s/exe", pid);
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(proc, path, target, sizeof target);
    if (n <= 0 || n >= ssize_t(sizeof target))
        return false;
    QByteArray base(target, qsizetype(n));
    base = base.mid(base.lastIndexOf('/') + 1);
    if (base.endsWith(" (deleted)"))
        base.chop(10);
    name = QFile::decodeName(base);
    return true;
}

// Up to size bytes of /proc/<pid>/<what> (proc: the open /proc folder): the number
// read, or -1.
ssize_t readProcInto(int proc, const char* pid, const char* what, char* buffer, size_t size)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s/%s", pid, what);
    const int fd = ::openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n;
}

// The name of a process whose executable link cannot be read: argv[0], else the
// command name. False for a zombie or a process that is gone. /proc/<pid>/stat gives
// the state, the command name and whether it is a kernel thread (whose command line
// is always empty, so it is not read).
bool fallbackBaseName(int proc, const char* pid, QString& name)
{
    char stat[1024];
    const ssize_t n = readProcInto(proc, pid, "stat", stat, sizeof stat);
    if (n <= 0)
        return false;
    const std::string_view line(stat, size_t(n));
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open
        || close + 2 >= line.size())
        return false;
    const char state = line[close + 2];
    if (state == 'Z' || state == 'X')
        return false;
    // After the state: ppid, pgrp, session, tty_nr, tpgid, then the flags.
    size_t at = close + 2;
    for (int field = 0; field < 6 && at != std::string_view::npos; ++field)
        at = line.find(' ', at + 1);
    constexpr unsigned long kKernelThread = 0x00200000; // PF_KTHREAD
    const unsigned long flags = at == std::string_view::npos
        ? 0
        : std::strtoul(std::string(line.substr(at + 1, 24)).c_str(), nullptr, 10);
    if (!(flags & kKernelThread)) {
        char cmdline[4096];
        const ssize_t c = readProcInto(proc, pid, "cmdline", cmdline, sizeof cmdline);
        const size_t length = c > 0 ? strnlen(cmdline, size_t(c)) : 0;
        if (length > 0) {
            name = QFileInfo(QFile::decodeName(QByteArray(cmdline, qsizetype(length)))).fileName();
            return true;
        }
    }
    name = QString::fromUtf8(stat + open + 1, qsizetype(close - open - 1)).trimmed();
    return true;
}

// Every process with its names. A process whose executable link can be read runs (a
// zombie has no executable any more), so for most processes that link is all that is
// read; /proc/<pid>/stat only for the others (kernel threads, zombies, other users'
// processes) and for those with a recorded name or in the session of one.
QList<ProcInfo> listProcesses()
{
    QList<ProcInfo> out;
    const std::map<qint64, Record> records = liveRecords();
    detail::forEachPid([&](qint64 pid, int proc, const char* name) {
        ProcInfo p{pid, {}, {}};
        if (!exeLinkBaseName(proc, name, p.exeBase) && !fallbackBaseName(proc, name, p.exeBase))
            return;
        if (!records.empty()) {
            const auto own = records.find(pid);
            const auto session = own != records.end() ? own : records.find(detail::sessionOf(pid));
            // A member started after the leader (a process that got the session's
            // number later has a session of its own).
            if (session != records.end()) {
                const quint64 start = detail::ProcessStartTime(pid);
                if (own != records.end() ? start == own->second.start : start >= session->second.start)
                    p.recorded = session->second.name;
            }
        }
        if (p.exeBase.isEmpty() && p.recorded.isEmpty())
            return;
        out << p;
    });
    return out;
}

bool nameMatches(const ProcInfo& p, const QString& wanted)
{
    const QString w = wanted.trimmed();
    if (w.isEmpty())
        return false;
    return p.recorded.compare(w, Qt::CaseInsensitive) == 0 || p.exeBase.compare(w, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<ProcessEntry> ProcessSnapshot()
{
    QList<ProcessEntry> out;
    for (const ProcInfo& p : listProcesses())
        out.append({p.pid, p.recorded.isEmpty() ? p.exeBase : p.recorded});
    return out;
}

bool IsProcessRunning(const QString& exeName)
{
    for (const ProcInfo& p : listProcesses())
        if (nameMatches(p, exeName))
            return true;
    return false;
}

int KillProcessByName(const QString& exeName)
{
    QList<qint64> pids;
    const qint64 self = ::getpid();
    for (const ProcInfo& p : listProcesses()) {
        if (p.pid != self && nameMatches(p, exeName))
            pids << p.pid;
    }
    return EndProcesses(pids, EndGraceMs());
}

qint64 GetCurrentProcessId() { return qint64(::getpid()); }

quint64 GetProcessStartMark(qint64 pid) { return detail::ProcessStartTime(pid); }

} // namespace win
