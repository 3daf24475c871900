#pragma once
// Starting the operation software, its recorder consoles, the environment check, web
// pages, and closing programs. One header for the units of the software start
// (StartApp.cpp, RecorderLaunch.cpp, EnvCheck.cpp, WebPages.cpp, ProgramClose.cpp):
// most callers use more than one of them.
#include <QString>
#include <QStringList>

#include <functional>

#include "environment/SoftwareStartThread.h"
#include "platform/WinTypes.h"

class TQuestion;

// ---------------------------------------------------------------------------
// Starting programs (StartApp.cpp)

// Starts a program as ShellExecute does. A program named without a folder
// ("WINWORD.EXE", "mspaint.exe") is found through its App Paths entry first, as the
// Windows shell finds it, and its process is known under that name. pid (optional)
// receives the started process (0 when the request went to the shell opener).
// The arguments go to the program as a list, each one as one argument whatever it
// holds: the form for anything that comes from a question or the site (a document's
// path). The parameter text is split as a Windows command line: only for a fixed text
// of the client's own.
qintptr ShellExecuteProgram(const QString& verb, const QString& file, const QStringList& arguments, int show,
                            qint64* pid = nullptr);
qintptr ShellExecuteProgram(const QString& verb, const QString& file, const QString& parameters, int show,
                            qint64* pid = nullptr);

// Records in the change journal, once per run, the folder of the per-exercise state of
// the exercise's programs (their private profiles), so that the close removes it.
void RecordExerciseInstances();

// Starts a program of the exercise (the operation software, a recorder console) as
// ShellExecuteProgram does, and records in the change journal the session it leads
// and the folder of its per-exercise state, so that the close and the next start's
// recovery end the program with everything it started. Arguments and parameter text as
// in ShellExecuteProgram.
qintptr StartExerciseProgram(const QString& verb, const QString& file, const QStringList& arguments, int show,
                             qint64* pid = nullptr);
qintptr StartExerciseProgram(const QString& verb, const QString& file, const QString& parameters, int show,
                             qint64* pid = nullptr);

// A self-freeing worker thread that starts the operation software at Path. Start()
// creates it running, the only way to make one, so the software is started once; the
// thread deletes itself when done. It sets RunContext().programs.ProgramToClose before it runs, so that
// a clean-up that follows at once already knows what to close. When the application
// quits while it still runs, it is waited for (a few seconds) before the application
// object goes.
class TStartApp : public TSoftwareStartThread {
    Q_OBJECT
public:
    static void Start(const QString& path);
    ~TStartApp() override;

protected:
    void run() override;

private:
    explicit TStartApp(const QString& path);
    QString m_path;
};

bool StartAndWait(win::HWND owner, const QString& file, const QStringList& arguments, bool waitIdle);
bool ShellOpenAndWait(const QString& file, const QString& parameters, int seconds);

// ---------------------------------------------------------------------------
// Recorder consoles (RecorderLaunch.cpp)

void LaunchRecorder(const QString& programPath, const QString& folder, TQuestion* question);

// ---------------------------------------------------------------------------
// Environment check (EnvCheck.cpp)

// Result codes of CheckEnv.
constexpr int CHECKENV_NOT_REQUIRED = 0; // course or type asks for no version
constexpr int CHECKENV_PASSED = 1;
constexpr int CHECKENV_START_FAILED = -1; // the checker could not be started
constexpr int CHECKENV_MISSING = -2; // some required version is missing
constexpr int CHECKENV_INIT_FAILED = -3; // an old result file could not be deleted
constexpr int CHECKENV_NO_RESULT = -4; // the checker wrote no result file
constexpr int CHECKENV_TIMEOUT = -5; // the checker ran too long
int CheckEnv(const QString& ownerId, const QString& stage, const QString& module, int type);
// Reads the checker's result file (a Windows path) into RunContext().check.MissingNames and
// MissingCodes; true when nothing is missing.
bool ChecksoftResult(const QString& resultFile);
// RunContext().check.MissingNames as numbered lines "1. name\r\n2. name\r\n".
QString FormatMissingNames();

// The environment-check step of the toolbar's start-up: runs CheckEnv, sets
// envCheckResult to "1" (result >= 0) or "0", and shows the prompt of a failed check.
// For missing versions it disables the toolbar through setToolbarEnabled (may be
// empty), asks with AskPrompt2 and enables it again. True when the start goes on.
bool RunEnvCheckStep(const QString& ownerId, const QString& stage, const QString& module, int type,
                     QString& envCheckResult, const std::function<void(bool)>& setToolbarEnabled = {});

// ---------------------------------------------------------------------------
// Web pages (WebPages.cpp)

// ShellExecute result (above 32 on success), -1 on an exception. Only http and https
// addresses are opened; anything else gives 2 (file not found) and opens nothing.
qintptr OpenUrl(const QString& url);
bool OpenDownloadPage();

// ---------------------------------------------------------------------------
// Closing programs (ProgramClose.cpp)

bool KillTask(const QString& exeName);
int KillTask2(const QString& exeName);
// KillTask and then KillTask2 for each name, errors ignored. One look at the process
// table serves every name that does not run (the usual case): for those only the log
// lines of the two are written; a name that runs gets both in full.
void KillTasks(const QStringList& exeNames);
// Whether KillUntilGone ends programs of that name: only names ending ".EXE". A
// program registered without it (the mail program "msimn") stays open at the exit.
bool ClosableByName(const QString& exeName);
bool KillUntilGone(const QString& exeName);
// Ends the office programs that run; true when one of them did.
bool CloseOfficeApps();
// Records in the change journal that a program of that image name is started (so that
// a killed run's program is ended at the next start) and returns the name. A name the
// exit does not close is not recorded: the recovery leaves it open like the exit does.
QString JournalProgram(const QString& image);
// Closes this run's change-journal entries of a program of that image name (letter case
// ignored; its sessions too) without ending it: the exit leaves that program open, so the next start's
// recovery must not end it either.
void ForgetProgram(const QString& image);
void CloseOperationSoftware();
// Ends the programs this run started (each with everything it started) and removes
// their per-exercise state; a program that ForgetProgram let go stays.
void EndExercisePrograms();

// ---------------------------------------------------------------------------
// Bounds of the waits (StartAppShared.cpp)

// Tests shorten them.
struct TLaunchLimits {
    int checkEnvPolls = 3001; // 100 ms waits for the checker to end (about 300 s)
    int killTaskRechecks = 10; // nested KillTask calls (200 ms apart) before it gives up
    int killUntilGoneRounds = 30000; // KillUntilGone rounds
    int killUntilGoneMs = 30000; // and its overall time bound
    int recorderChecks = 10; // checks 500 ms apart for the recorded program
};
TLaunchLimits& LaunchLimits();
