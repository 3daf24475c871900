// Programs started here: spawning them in sessions of their own, reaping them,
// waiting for them and ending them (one process, a list, a whole session).
#include "platform/WinProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/PlatformInternal.h"
#include "platform/WinPaths.h"
#include "platform/WinProcessInternal.h"

// Read only by spawnProgram, which copies the parent's environment for the child but leaves out
// any inherited instance variable.
extern char** environ;

namespace win {

namespace {

// ---- children of this process ------------------------------------------------
// Every child started here gets a thread that reaps it, so it never lingers as a
// zombie, and its exit code is kept for WaitForProcess.

struct ChildState {
    // Set only by reap, once waitpid has returned. After that, IsProcessAlive, TerminateProcess
    // and WaitForProcess treat the pid as ended, since it may already belong to another process.
    bool done = false;
    // Meaningful only when done is set. It holds the exit status, 128 plus the signal number, a
    // code requested for a killed child, or 1 when waitpid failed.
    unsigned exitCode = 0;
};

// Allocated once and never freed: reaper threads may still run while the process
// ends and its static objects are destroyed.
struct Children {
    // Guards both maps. reap notifies done while holding this mutex.
    std::mutex mutex;
    std::condition_variable done;
    // spawnProgram adds one entry per child before its reaper starts. Nothing here erases an
    // entry, so a finished child's pid is still found later.
    std::map<qint64, ChildState> states;
    // An entry is stored only for pids present in states. reap takes the entry and erases it.
    std::map<qint64, unsigned> requestedExit; // exit codes asked for by TerminateProcess
};
Children& children()
{
    // A function-local static is initialised once even when the first calls come from several
    // threads, so every thread gets the same instance.
    static Children* c = new Children;
    return *c;
}

// Runs on a thread of its own per child. It blocks until the child ends, then publishes the code
// and wakes every waiter.
void reap(pid_t pid)
{
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // For example, exit(3) gives 3, and death by SIGKILL (9) gives 137, unless an exit code was
    // requested.
    unsigned code = 1;
    if (r == pid) {
        if (WIFEXITED(status))
            code = unsigned(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            code = 128u + unsigned(WTERMSIG(status));
    }
    std::lock_guard lock(children().mutex);
    auto req = children().requestedExit.find(pid);
    if (req != children().requestedExit.end()) {
        // The requested code replaces only a death by signal. A child that exited on its own
        // before the kill arrived keeps its own status. The request is dropped in both cases.
        if (r == pid && WIFSIGNALED(status))
            code = req->second;
        children().requestedExit.erase(req);
    }
    // The child is marked done even when waitpid failed, so no waiter blocks forever.
    children().states[pid] = ChildState{true, code};
    children().done.notify_all();
}

QString stripExe(const QString& name)
{
    // The suffix test ignores letter case: "Tool.EXE" becomes "Tool".
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

} // namespace

namespace detail {

// ---- program look-up ---------------------------------------------------------

bool isExecutableFile(const QString& host)
{
    const QFileInfo fi(host);
    // A folder can pass access(X_OK) because of its search permission, so isFile is needed to rule
    // folders out.
    return fi.isFile() && ::access(QFile::encodeName(host).constData(), X_OK) == 0;
}

bool looksLikePath(const QString& s)
{
    // A name with a separator of either kind, or one that HasDriveLetter accepts, is taken as a
    // path and is not searched for.
    return s.contains('\\') || s.contains('/') || detail::HasDriveLetter(s);
}

QString hostOfPath(const QString& path, const QString& baseWin)
{
    if (path.startsWith('/'))
        return QDir::cleanPath(path);
    if (detail::HasDriveLetter(path))
        return toHost(path);
    QString base = baseWin;
    // With no base given, the current folder in Windows form is used, so "bin\a.exe" is resolved
    // against it.
    if (base.isEmpty())
        base = fromHost(QDir::currentPath());
    // For example, base "C:\Games" and path "bin\a.exe" give "C:\Games\bin\a.exe", which toHost
    // then converts.
    if (!base.endsWith('\\'))
        base += '\\';
    return toHost(base + path);
}

QString resolveProgram(const QString& program, const QString& baseWin)
{
    // The name as given is tried first, then the other spelling: "app" tries "app" and then
    // "app.exe", while "app.exe" tries "app.exe" and then "app".
    QStringList variants{program};
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        variants << stripExe(program);
    else
        variants << program + QStringLiteral(".exe");
    // A path is tried only where it points. Neither the program folder nor PATH is searched for
    // it.
    if (looksLikePath(program)) {
        for (const QString& v : variants) {
            const QString host = hostOfPath(v, baseWin);
            if (!host.isEmpty() && isExecutableFile(host))
                return host;
        }
        return {};
    }
    // A bare name: the program folder (letter case ignored), then PATH.
    QStringList dirs;
    if (!baseWin.isEmpty())
        dirs << baseWin;
    // baseWin, when given, is searched before ProgramDir. Both are Windows folders, turned into
    // host paths by toHost.
    dirs << ProgramDir();
    for (const QString& dir : dirs) {
        for (const QString& v : variants) {
            const QString host = toHost(dir + (dir.endsWith('\\') ? "" : "\\") + v);
            if (!host.isEmpty() && isExecutableFile(host))
                return host;
        }
    }
    for (const QString& v : variants) {
        // Each variant is looked up on PATH as written and then in lower case, so "Tool.exe" is
        // followed by "tool.exe". The first hit wins.
        for (const QString& candidate : {v, v.toLower()}) {
            const QString found = QStandardPaths::findExecutable(candidate);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

QString windowsBaseName(const QString& path)
{
    // The last separator of either kind is used: "C:\x\app.exe" gives "app.exe". A leading drive
    // is stripped only when there is no separator, so "C:app.exe" also gives "app.exe".
    const int i = std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    QString base = path.mid(i + 1);
    if (base.size() >= 2 && base[1] == ':' && i < 0)
        base = base.mid(2);
    return base;
}

} // namespace detail

namespace detail {

void requestExitCode(qint64 pid, unsigned exitCode)
{
    std::lock_guard lock(children().mutex);
    // Only children with a reaper get a request, because only reap ever consumes one.
    if (children().states.count(pid))
        children().requestedExit[pid] = exitCode;
}

} // namespace detail

QString ExerciseInstanceDir()
{
    // The pid together with its start time names the folder, so a later process that reuses the
    // pid gets another folder. For example, pid 4120 with start 98765 gives instances/4120.98765.
    const qint64 self = ::getpid();
    return fromHost(PrefixDir()
                    + QStringLiteral("/instances/%1.%2").arg(self).arg(detail::ProcessStartTime(self)));
}

bool TerminateProcess(qint64 pid, unsigned exitCode)
{
    // The range check comes before the cast, so a large value cannot wrap into another pid, and a
    // value of 0 or below never reaches kill as a group target.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    {
        std::lock_guard lock(children().mutex);
        auto it = children().states.find(pid);
        if (it != children().states.end()) {
            // A reaped child's pid may already belong to an unrelated process, so it is not
            // signalled.
            if (it->second.done)
                return false;
            // The request is stored before the signal, so reap, which may run as soon as the child
            // dies, finds it.
            children().requestedExit[pid] = exitCode;
        }
    }
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

bool IsProcessAlive(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    {
        std::lock_guard lock(children().mutex);
        auto it = children().states.find(pid);
        if (it != children().states.end() && it->second.done)
            return false;
    }
    // Signal 0 only tests for existence. EPERM means the process exists under another user, so it
    // still counts.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // kill(0) also succeeds for a zombie, so the stat state decides: 'Z', 'X' or an unreadable
    // stat (0) means not alive.
    const char state = detail::processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList out;
    const QString s = commandLine;
    int i = 0;
    const int n = s.size();
    auto isBlank = [](QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n && isBlank(s[i]))
        ++i;
    if (i >= n)
        return out;
    // The program: up to the closing quote, or up to the first blank; no escapes.
    QString program;
    // A quoted program runs up to the next quote, with backslashes taken literally, so "C:\a
    // b\x.exe" gives C:\a b\x.exe. An unclosed quote takes the rest of the line.
    if (s[i] == '"') {
        ++i;
        while (i < n && s[i] != '"')
            program += s[i++];
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(s[i]))
            program += s[i++];
    }
    out << program;
    // The arguments: backslashes escape only quotes; "" inside quotes is a quote.
    while (true) {
        while (i < n && isBlank(s[i]))
            ++i;
        if (i >= n)
            break;
        QString arg;
        bool inQuotes = false;
        while (i < n && (inQuotes || !isBlank(s[i]))) {
            if (s[i] == '\\') {
                // A run of 2n backslashes before a quote gives n backslashes, and the quote then
                // toggles quoting. A run of 2n+1 gives n backslashes and a literal quote. A run
                // not followed by a quote is kept as it is. For example, a\\\"b gives a\"b, and
                // a\\b stays a\\b.
                int count = 0;
                while (i < n && s[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && s[i] == '"') {
                    arg += QString(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg += QString(count, '\\');
                }
                continue;
            }
            if (s[i] == '"') {
                // Inside quotes, "" gives one literal quote and quoting continues: "a""b" gives
                // a"b.
                if (inQuotes && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                // A quote toggles quoting, so "a b"c gives a bc, and "" on its own gives an empty
                // argument.
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            arg += s[i++];
        }
        out << arg;
    }
    return out;
}

QString QuoteCommandLineArgument(const QString& argument)
{
    static const QString special = QStringLiteral(" \t\n\r\v\"");
    // An empty argument is never plain, so it comes out as "" and survives SplitCommandLine as an
    // empty argument.
    bool plain = !argument.isEmpty();
    for (const QChar c : argument)
        plain = plain && !special.contains(c);
    if (plain)
        return argument;
    QString out(QLatin1Char('"'));
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote escape it: each is doubled and the quote escaped.
        if (c == QLatin1Char('"'))
            out += QString(backslashes * 2 + 1, QLatin1Char('\\')) + c;
        else
            out += QString(backslashes, QLatin1Char('\\')) + c;
        backslashes = 0;
    }
    // Before the closing quote they are doubled too.
    out += QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
    return out;
}

QString BuildCommandLine(const QString& program, const QStringList& arguments)
{
    // The program is quoted without escapes, as SplitCommandLine reads it. A quote or a line break
    // in it could not come back intact, so "" is returned.
    if (program.trimmed().isEmpty() || program.contains(QLatin1Char('"'))
        || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')))
        return {};
    QString line = QLatin1Char('"') + program + QLatin1Char('"');
    for (const QString& a : arguments)
        line += QLatin1Char(' ') + QuoteCommandLineArgument(a);
    return line;
}

namespace {

// Starts the program (a Windows path or a bare name, see CreateProcess) with exactly
// these arguments, as a program of its own: its own session, default signal handling,
// the folder of its per-exercise state in its environment.
qint64 spawnProgram(const QString& programName, const QStringList& arguments, const QString& workDir,
                    const QString& imageName)
{
    // Every failure returns 0, the value CreateProcess returns when nothing was started.
    if (programName.trimmed().isEmpty())
        return 0;
    QString hostDir;
    if (!workDir.trimmed().isEmpty()) {
        // A working folder that does not exist, or is not a folder, fails the start instead of
        // running the program elsewhere.
        hostDir = detail::hostOfPath(workDir.trimmed(), QString());
        if (hostDir.isEmpty() || !QFileInfo(hostDir).isDir())
            return 0;
    }
    // The program is resolved against the parent's current folder, not against workDir.
    const QString program = detail::resolveProgram(programName.trimmed(), QString());
    if (program.isEmpty())
        return 0;
    // An argument with a NUL would reach the program cut short: not the one asked for.
    for (const QString& a : arguments)
        if (a.contains(QChar(0)))
            return 0;

    QList<QByteArray> args;
    // argv[0] is the resolved host file, which also serves as posix_spawn's path, so no search
    // takes place at spawn time.
    args << QFile::encodeName(program);
    for (const QString& a : arguments)
        args << a.toUtf8();
    // argv points into the buffers of args, which must outlive the posix_spawn call.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dir = QFile::encodeName(hostDir);
    if (!hostDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A program of its own: its own session, default signal handling.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    // SETSID makes the child a session leader whose session id is its pid. listProcesses uses this
    // to match its descendants to its record.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The program's environment, with the folder for its per-exercise state.
    static const QByteArray instanceVar = "PRAVIK_INSTANCE_DIR=";
    // The folder names this process, so every program started during one run shares it.
    const QByteArray instance = instanceVar + QFile::encodeName(toHost(ExerciseInstanceDir()));
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, instanceVar.constData(), size_t(instanceVar.size())) != 0)
            envp.push_back(*e);
    }
    envp.push_back(const_cast<char*>(instance.constData()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    int rc;
    {
        // Registered before the reaper can see it end.
        std::lock_guard lock(children().mutex);
        // posix_spawn runs under the lock. Concurrent callers therefore see either no entry or a
        // fresh one, never a child whose entry is missing.
        rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
        if (rc == 0)
            children().states[pid] = ChildState{};
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return 0;
    // The thread holds only the pid and ends when reap returns.
    std::thread(reap, pid).detach();

    QString image = imageName.trimmed();
    if (image.isEmpty())
        image = detail::windowsBaseName(programName.trimmed());
    detail::recordImageName(pid, image);
    static int started = 0;
    // Stale records are pruned once per 32 starts, so /proc is not scanned at every start.
    if (++started % 32 == 0)
        detail::removeStaleRecords();
    return pid;
}

} // namespace

qint64 CreateProcess(const QString& commandLine, const QString& workDir, const QString& imageName)
{
    const QStringList parts = SplitCommandLine(commandLine);
    // A blank command line splits into nothing, and nothing is started.
    if (parts.isEmpty())
        return 0;
    return spawnProgram(parts.first(), parts.mid(1), workDir, imageName);
}

qint64 CreateProcessWithArguments(const QString& program, const QStringList& arguments,
                                  const QString& workDir, const QString& imageName)
{
    return spawnProgram(program, arguments, workDir, imageName);
}

unsigned WaitForProcess(qint64 pid, int timeoutMs, unsigned* exitCode)
{
    if (pid <= 0)
        return WAIT_FAILED;
    // A negative timeout means wait without limit. The deadline is used only when timeoutMs is 0
    // or more.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    {
        std::unique_lock lock(children().mutex);
        auto it = children().states.find(pid);
        if (it != children().states.end()) {
            // The predicate is checked again under the lock on each wake-up. Entries are only ever
            // added, so the entry found above is still there.
            auto done = [&] { return children().states[pid].done; };
            if (timeoutMs < 0)
                children().done.wait(lock, done);
            else if (!children().done.wait_until(lock, deadline, done))
                return WAIT_TIMEOUT;
            if (exitCode)
                *exitCode = children().states[pid].exitCode;
            return WAIT_OBJECT_0;
        }
    }
    // Another process: poll.
    if (!IsProcessAlive(pid) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return WAIT_OBJECT_0;
    while (IsProcessAlive(pid)) {
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)
            return WAIT_TIMEOUT;
        // The process is polled every 20 ms, so an end or a timeout is noticed within about that
        // much time.
        QThread::msleep(20);
    }
    return WAIT_OBJECT_0;
}

} // namespace win
