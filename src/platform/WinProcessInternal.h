#pragma once
// What the files of the process stand-in share: the /proc reader (WinProcessList.cpp),
// spawning, reaping and ending (WinProcessSpawn.cpp) and shell execute
// (WinShellExecute.cpp). Not for code outside them.
#include <QString>

#include <cctype>
#include <cstdlib>
#include <dirent.h>

namespace win::detail {

// ---- the /proc reader and the recorded image names -----------------------------

// Records the Windows image name that a program started here runs under.
void recordImageName(qint64 pid, const QString& name);
// Removes the records of sessions of which nothing runs any more.
void removeStaleRecords();
// The session of a process, -1 when unknown.
qint64 sessionOf(qint64 pid);
// The state letter of /proc/<pid>/stat ('Z' for a zombie), 0 when gone.
char processState(qint64 pid);

// The pids of every process in /proc.
template <typename F> void forEachPid(F f)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent* e = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])))
            continue;
        char* end = nullptr;
        const long long pid = std::strtoll(e->d_name, &end, 10);
        if (pid > 0 && end && *end == '\0')
            f(qint64(pid), ::dirfd(proc), e->d_name);
    }
    ::closedir(proc);
}

// ---- ending (WinProcessEnd.cpp) and the children of this process ----------------

// For a child of this process that is being ended: the exit code WaitForProcess reports.
void requestExitCode(qint64 pid, unsigned exitCode);
// The variable that gives the programs started here the run's instance folder.
inline constexpr char kInstanceVariable[] = "PRAVIK_INSTANCE_DIR";

// ---- program look-up (WinProcessSpawn.cpp) -------------------------------------

bool isExecutableFile(const QString& host);
bool looksLikePath(const QString& s);
// Host path of a program given as a Windows path, a host path or a path relative to
// baseWin (a Windows folder with or without trailing backslash).
QString hostOfPath(const QString& path, const QString& baseWin);
// The program file for a name or path, trying it as given, without ".exe" and with
// ".exe"; "" when none is an executable file.
QString resolveProgram(const QString& program, const QString& baseWin);
QString windowsBaseName(const QString& path);

// A file of /proc/<pid>/ ("stat", "status", "environ"), whole; empty when the process is
// gone or the file cannot be read.
QByteArray ReadProcFile(qint64 pid, const char* what);

} // namespace win::detail
