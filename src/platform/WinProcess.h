#pragma once
// Processes: a snapshot from /proc where the image name is the base name of the
// executable, or the Windows image name that the platform recorded when it started
// the program under one. Image names compare case-insensitively.
//
// A program started here leads a session of its own. Everything it starts stays in
// that session (unless it leaves it on purpose) and is known under the leader's image
// name as well, also after the leader ended: a "WINWORD.EXE" that is a shell script
// starting the office suite is, with the suite's processes, one program that ends as a
// whole.
#include <QString>
#include <QStringList>
#include <QList>

namespace win {

struct ProcessEntry {
    qint64 pid = 0;
    QString exeName; // image name, e.g. "EXCEL.EXE" or "prjPractice"
};

QList<ProcessEntry> ProcessSnapshot();
bool IsProcessRunning(const QString& exeName);
// Ends every process with that image name (not the caller itself) as EndProcesses
// does; returns how many were asked to end.
int KillProcessByName(const QString& exeName);
bool TerminateProcess(qint64 pid, unsigned exitCode = 0);
bool IsProcessAlive(qint64 pid);

// The calling process, and the start time of a process in clock ticks since boot (0 when
// unknown). The ticks alone tell a process apart from a later one of the same pid only
// within one boot: what is kept across runs uses ProcessMark.
qint64 GetCurrentProcessId();
quint64 GetProcessStartMark(qint64 pid);

// A mark of one process that holds across reboots and users: with the pid it names that
// process and no other. A pid that a later process got (after a wrap of the numbers, or
// after a reboot, when the clock ticks start again) differs in start time or boot; a
// process of another user differs in owner.
struct ProcessMark {
    quint64 start = 0; // clock ticks since boot
    QString boot; // the boot's id; "" when unknown (a mark of an older record)
    qint64 owner = -1; // the user id the process runs as
    bool isValid() const { return start > 0 && !boot.isEmpty() && owner >= 0; }
    bool operator==(const ProcessMark&) const = default;
};
// The id of the boot the system runs in (/proc/sys/kernel/random/boot_id).
QString CurrentBootId();
// The user id this process runs as.
qint64 CurrentUserId();
// The mark of a running process (invalid when it is gone).
ProcessMark GetProcessMark(qint64 pid);
// A mark as text, "start/boot/owner", and back. The text of an older record (the start
// alone) gives a mark without a boot, which names no process of any boot.
QString ProcessMarkText(const ProcessMark& mark);
ProcessMark ParseProcessMark(const QString& text);
// True when the process under pid runs and is the one of the mark (this boot, the same
// start and owner).
bool IsMarkedProcessAlive(qint64 pid, const ProcessMark& mark);

// The session of a program started here: its leader's pid and the leader's mark (start
// time, boot and owner). Tells the program's processes apart from a later session that
// reuses the number, also after a reboot.
struct ProcessGroup {
    qint64 id = 0;
    quint64 leaderStart = 0;
    QString boot; // "" for a session of an older record: of no boot that is running
    qint64 owner = -1;
    bool isValid() const { return id > 0 && leaderStart > 0; }
    ProcessMark leader() const { return {leaderStart, boot, owner}; }
};
// The session that the process leads (invalid when it leads none or is gone).
ProcessGroup GetProcessGroup(qint64 pid);
// The processes that still run in the session (never the caller): none when the session
// is of another boot or user.
QList<qint64> ProcessesOfGroup(const ProcessGroup& group);
// Asks each process to end (SIGTERM, as a window is asked to close), waits up to
// graceMs for them, then terminates what is left (SIGKILL). Returns how many were asked.
// Only processes of the caller's user are ended, never the caller. Each process is held
// by a handle (a pidfd) from the moment it is looked at, and every signal goes through
// it, so a pid that a later process gets meanwhile is never hit. exitCode is the code
// that WaitForProcess reports for a child of this process.
int EndProcesses(const QList<qint64>& pids, int graceMs, unsigned exitCode = 0);
// EndProcesses for every process of the session; true when none is left. A process is
// checked to belong to the session through its handle before it is signalled.
bool EndProcessGroup(const ProcessGroup& group, int graceMs);
// The processes that the platform started for a run of this client (they carry the
// run's instance folder, see ExerciseInstanceDir) that still run: the caller's user's,
// started in the run's boot not before the run itself (run: the mark of the client
// process). Ends them as EndProcesses does; true when none is left. A run of another
// boot has none.
QList<qint64> ProcessesOfExerciseInstance(const QString& instanceDir, const ProcessMark& run);
bool EndExerciseInstancePrograms(const QString& instanceDir, const ProcessMark& run, int graceMs);
// How long KillProcessByName waits for a polite end (default 3000 ms; tests shorten it).
int& EndGraceMs();

// The folder where the programs this process starts keep their per-exercise state (a
// private profile of a single-instance program): a Windows path, the same for every
// program of this process. The programs get it as host path in PRAVIK_INSTANCE_DIR.
QString ExerciseInstanceDir();

// Splits a Windows command line (quoted program path, then arguments with the
// Windows quoting rules).
QStringList SplitCommandLine(const QString& commandLine);

// CreateProcess with a Windows command line: the program is a Windows path (through
// toHost) or a bare name looked up in the program folder and PATH (with and without
// ".exe"). The started process is known in snapshots under the image name of the
// program as written in the command line (e.g. "WINWORD.EXE"), unless imageName is
// given. workDir is a Windows path ("" = inherit). Returns the pid, 0 on failure.
qint64 CreateProcess(const QString& commandLine, const QString& workDir = {}, const QString& imageName = {});

// The Windows command line of a program and its arguments: the program in quotes (as
// CreateProcess reads its first word: no escapes), each argument written so that
// CommandLineToArgvW (and SplitCommandLine) give it back unchanged: in quotes when it
// is empty or holds a blank or a quote, a quote as \", backslashes before a quote and
// at the end doubled. "" when the program cannot be written (empty, or holds a quote or
// a line break). One helper for every command line built from a list.
QString QuoteCommandLineArgument(const QString& argument);
QString BuildCommandLine(const QString& program, const QStringList& arguments);

// CreateProcess with the arguments as a list: each one reaches the program as one
// argument, whatever it holds (blanks, tabs, quotes, a leading '-'); nothing is split
// again. program, workDir and imageName as in CreateProcess.
qint64 CreateProcessWithArguments(const QString& program, const QStringList& arguments,
                                  const QString& workDir = {}, const QString& imageName = {});

// The open command of a file type as stored in HKCR ("\"C:\\Office\\WINWORD.EXE\" \"%1\"")
// for a document: the command split as a Windows command line, then the document put in
// place of %1 (or %L) inside the word that holds it, so it stays one argument whatever
// it holds; a command that names neither gets the document as its last argument. The
// program first; empty for an empty command.
QStringList ExpandOpenCommand(const QString& command, const QString& document);

constexpr unsigned WAIT_OBJECT_0 = 0;
constexpr unsigned WAIT_TIMEOUT = 258;
constexpr unsigned WAIT_FAILED = 0xFFFFFFFFu;
constexpr int INFINITE = -1;
// Waits for a process started by CreateProcess/ShellExecuteEx of this process (or any
// pid) to end; exitCode receives its exit code when known.
unsigned WaitForProcess(qint64 pid, int timeoutMs, unsigned* exitCode = nullptr);

// ShellExecute: an executable file runs as CreateProcess; anything else (document,
// folder, URL) goes to the shell-open command. verb "open" or "" (others as open).
// Returns a value above 32 on success and Windows error codes otherwise
// (2 = file not found, 31 = no association).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
qintptr ShellExecute(const QString& verb, const QString& file, const QString& params = {},
                     const QString& dir = {}, int show = SW_SHOWNORMAL);
// ShellExecuteEx: as ShellExecute, and the pid of the started process (0 when the
// request was handed to the shell-open command without a process of its own).
bool ShellExecuteEx(const QString& verb, const QString& file, const QString& params, const QString& dir,
                    int show, qint64* pid);
// ShellExecuteEx with the parameters as a list of arguments, each passed on as one
// argument (a document's open command gets them after its own words).
bool ShellExecuteWithArguments(const QString& verb, const QString& file, const QStringList& arguments,
                               const QString& dir, int show, qint64* pid);

// Opens a URL, document or folder with the desktop's opener: the command in
// $PRAVIK_SHELL_OPEN when set, else xdg-open. Windows paths are passed as host paths,
// URLs unchanged. Returns false when the opener cannot be started.
bool ShellOpen(const QString& target);

} // namespace win
