// Starting the operation software: the exercise's programs as the shell starts them,
// recorded in the change journal, and the software-start thread.
#include "environment/StartApp.h"

#include <mutex>
#include <type_traits>

#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "environment/BrowserState.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartAppShared.h"
#include "environment/unDMDB.h"
#include "platform/WinProcess.h"

using namespace startapp;

namespace {

// ShellExecuteProgram with the platform's start of a list or of a text.
template <typename Arguments>
qintptr shellExecuteProgram(const QString& verb, const QString& file, const Arguments& arguments, int show,
                            qint64* pid)
{
    // The platform's ShellExecute finds a bare program name through App Paths and
    // knows the started process under that name.
    qint64 started = 0;
    bool ok = false;
    if constexpr (std::is_same_v<Arguments, QStringList>)
        ok = win::ShellExecuteWithArguments(verb, file, arguments, QString(), show, &started);
    else
        ok = win::ShellExecuteEx(verb, file, arguments, QString(), show, &started);
    if (pid)
        *pid = started;
    return ok ? 42 : win::ERROR_FILE_NOT_FOUND;
}

template <typename Arguments>
qintptr startExerciseProgram(const QString& verb, const QString& file, const Arguments& arguments, int show,
                             qint64* pid)
{
    RecordExerciseInstances();
    // Journaled before the start, completed with the program's session after it: a kill
    // in between leaves an entry that the recovery can finish.
    const QString intent = RecordProgramStart(pathutil::ExtractFileName(file.trimmed()));
    qint64 started = 0;
    const qintptr r = ShellExecuteProgram(verb, file, arguments, show, &started);
    if (pid)
        *pid = started;
    CompleteProgramStart(intent, started);
    return r;
}

} // namespace

qintptr ShellExecuteProgram(const QString& verb, const QString& file, const QStringList& arguments, int show,
                            qint64* pid)
{
    return shellExecuteProgram(verb, file, arguments, show, pid);
}

qintptr ShellExecuteProgram(const QString& verb, const QString& file, const QString& parameters, int show,
                            qint64* pid)
{
    if (!pid)
        return win::ShellExecute(verb, file, parameters, QString(), show);
    return shellExecuteProgram(verb, file, parameters, show, pid);
}

void RecordExerciseInstances()
{
    static std::once_flag instances;
    std::call_once(instances,
                   [] { journal::Record(changekind::ProgramInstances, win::ExerciseInstanceDir()); });
}

qintptr StartExerciseProgram(const QString& verb, const QString& file, const QStringList& arguments, int show,
                             qint64* pid)
{
    return startExerciseProgram(verb, file, arguments, show, pid);
}

qintptr StartExerciseProgram(const QString& verb, const QString& file, const QString& parameters, int show,
                             qint64* pid)
{
    return startExerciseProgram(verb, file, parameters, show, pid);
}

TStartApp::TStartApp(const QString& path) : TSoftwareStartThread(5000), m_path(path)
{
    // The name of the program to close is known before the thread runs, so a clean-up
    // that follows at once never misses it.
    RunContext().programs.ProgramToClose = JournalProgram(pathutil::ExtractFileName(path.trimmed()));
}

void TStartApp::Start(const QString& path) { (new TStartApp(path))->start(); }

// The thread ends before the members that it reads go.
TStartApp::~TStartApp() { wait(); }

void TStartApp::run()
{
    try {
        const QString path = m_path.trimmed();
        const QString name = pathutil::ExtractFileName(path);
        if (name.toUpper() == QStringLiteral("WINWORD.EXE")) {
            StartExerciseProgram(QStringLiteral("Open"), path, QStringList(), win::SW_SHOWNORMAL);
        } else if (name.compare(QStringLiteral("ASPServer.exe"), Qt::CaseInsensitive) == 0) {
            SetExerciseProxy(QString(), QString(), false);
            StartExerciseProgram(QStringLiteral("Open"), path, QStringList(), win::SW_SHOWMAXIMIZED);
            QThread::msleep(200);
            ShellExecuteProgram(QStringLiteral("Open"), QStringLiteral("iexplore.exe"),
                                QStringList{LocalSiteUrl()}, win::SW_SHOWMAXIMIZED);
        } else {
            if (name.compare(QStringLiteral("iexplore.exe"), Qt::CaseInsensitive) == 0)
                SetExerciseProxy(QStringLiteral("127.0.0.1"), QStringLiteral("8080"), true);
            StartExerciseProgram(QStringLiteral("Open"), path, QStringList(), win::SW_SHOWMAXIMIZED);
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("TStartApp.Execute ERROR: ") + ExceptionText(e));
    }
}

bool StartAndWait(win::HWND owner, const QString& file, const QStringList& arguments, bool waitIdle)
{
    Q_UNUSED(owner);
    qint64 pid = 0;
    if (StartExerciseProgram(QStringLiteral("open"), file, arguments, win::SW_SHOWNORMAL, &pid) <= 32)
        return false;
    if (!waitIdle || pid == 0)
        return true;
    // Without input queues, a program counts as ready for input once it has run for
    // a moment; one that ends at once failed, as a failed wait does.
    const unsigned w = win::WaitForProcess(pid, 200);
    return w == win::WAIT_TIMEOUT;
}

bool ShellOpenAndWait(const QString& file, const QString& parameters, int seconds)
{
    if (ShellExecuteProgram(QStringLiteral("open"), file, parameters, win::SW_SHOWNORMAL) < 32)
        return false;
    const QString name = pathutil::ExtractFileName(file);
    const int checks = seconds * 10 + 1;
    for (int i = 0; i < checks; ++i) {
        if (win::IsProcessRunning(name))
            return true;
        if (i + 1 < checks)
            TKelPubLib::Delay(100, true);
    }
    return false;
}
