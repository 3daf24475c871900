// Starting the operation software and its recorder consoles, the environment check,
// and closing programs again.
#include "environment/StartApp.h"

#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/Config.h"

#include <QCoreApplication>
#include <QFile>

#include <exception>
#include <mutex>

#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/BrowserState.h"
#include "environment/unDMDB.h"
#include "platform/WinMessages.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "question/OperationTypes.h"
#include "question/TQuestion.h"

namespace {

const QString kChecker = QStringLiteral("EnvironCheckClient.exe");
const QString kCheckResultFile = QStringLiteral("checksoftresult.ini");
constexpr unsigned kWmCommand = 0x0111;

void Log(const QString& text) { TDM::WriteLog(text, nullptr, MSG_ERROR); }

QString ExceptionText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

void Report(const QString& text, bool showBox, bool writeLog, bool quit)
{
    TDM::ReportAndExit(text, showBox, writeLog, quit);
}

} // namespace

TLaunchLimits& LaunchLimits()
{
    static TLaunchLimits limits;
    return limits;
}

// ---------------------------------------------------------------------------
// Starting programs

qintptr ShellExecuteProgram(const QString& verb, const QString& file, const QString& parameters, int show,
                            qint64* pid)
{
    // The platform's ShellExecute finds a bare program name through App Paths and
    // knows the started process under that name.
    if (pid) {
        *pid = 0;
        qint64 started = 0;
        if (!win::ShellExecuteEx(verb, file, parameters, QString(), show, &started))
            return win::ERROR_FILE_NOT_FOUND;
        *pid = started;
        return 42;
    }
    return win::ShellExecute(verb, file, parameters, QString(), show);
}

qintptr StartExerciseProgram(const QString& verb, const QString& file, const QString& parameters, int show,
                             qint64* pid)
{
    static std::once_flag instances;
    std::call_once(instances,
                   [] { journal::Record(changekind::ProgramInstances, win::ExerciseInstanceDir()); });
    qint64 started = 0;
    const qintptr r = ShellExecuteProgram(verb, file, parameters, show, &started);
    if (pid)
        *pid = started;
    const win::ProcessGroup group = win::GetProcessGroup(started);
    if (group.isValid())
        journal::Record(
            changekind::ProgramGroup,
            ProgramGroupData(pathutil::ExtractFileName(file.trimmed()), group.id, group.leaderStart));
    return r;
}

void EndExercisePrograms()
{
    const qint64 self = win::GetCurrentProcessId();
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (e.pid == self && e.kind == changekind::ProgramGroup)
            UndoChange(e.kind, e.data);
    }
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (e.pid == self && e.kind == changekind::ProgramInstances)
            UndoChange(e.kind, e.data);
    }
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
            StartExerciseProgram(QStringLiteral("Open"), path, QString(), win::SW_SHOWNORMAL);
        } else if (name.compare(QStringLiteral("ASPServer.exe"), Qt::CaseInsensitive) == 0) {
            SetExerciseProxy(QString(), QString(), false);
            StartExerciseProgram(QStringLiteral("Open"), path, QString(), win::SW_SHOWMAXIMIZED);
            QThread::msleep(200);
            ShellExecuteProgram(QStringLiteral("Open"), QStringLiteral("iexplore.exe"), LocalSiteUrl(),
                                win::SW_SHOWMAXIMIZED);
        } else {
            if (name.compare(QStringLiteral("iexplore.exe"), Qt::CaseInsensitive) == 0)
                SetExerciseProxy(QStringLiteral("127.0.0.1"), QStringLiteral("8080"), true);
            StartExerciseProgram(QStringLiteral("Open"), path, QString(), win::SW_SHOWMAXIMIZED);
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("TStartApp.Execute ERROR: ") + ExceptionText(e));
    }
}

bool StartAndWait(win::HWND owner, const QString& file, const QString& parameters, bool waitIdle)
{
    Q_UNUSED(owner);
    qint64 pid = 0;
    if (StartExerciseProgram(QStringLiteral("open"), file, parameters, win::SW_SHOWNORMAL, &pid) <= 32)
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

// ---------------------------------------------------------------------------
// Recorder consoles

namespace {

struct TRecorderRow {
    int type;
    const char16_t* program;
    const char16_t* console;
    const char16_t* title;
    const char16_t* logFile;
    const char16_t* wakeWindowClass = nullptr; // told to show its menu command 621
};

const TRecorderRow kRecorders[] = {
    {27, u"mspaint.exe", u"ConsoleTest.exe", u"画图", u"Mspaint.kel", u"MSPaintApp"},
    {29, u"wordpad.exe", u"WordPadConsole.exe", u"写字板", u"wordpad.kel"},
    {31, u"FotoCanvas2.exe", u"ACDconsole.exe", u"ACDSee", u"ACDSee.kel"},
    {32, u"sndrec32.exe", u"SndRecConsole.exe", u"录音", u"sndrec.kel"},
    {34, u"FotoCanvas3.exe", u"FotoCanvas3Console.exe", u"ACDSee6", u"ACDSee6.kel"},
};

const TRecorderRow* RecorderRow(int type)
{
    for (const TRecorderRow& r : kRecorders) {
        if (r.type == type)
            return &r;
    }
    return nullptr;
}

} // namespace

void LaunchRecorder(const QString& programPath, const QString& folder, TQuestion* question)
{
    if (!question)
        return;
    const TRecorderRow* row = RecorderRow(question->OperationType);
    if (!row)
        return;
    const QString program = QString::fromUtf16(row->program);
    const QString console = QString::fromUtf16(row->console);
    const QString title = QString::fromUtf16(row->title);
    const QString logFile = QString::fromUtf16(row->logFile);
    // The recorded program is started by its name (found as the shell finds it), so
    // the given path only stands in for that name.
    Q_UNUSED(programPath);

    RunContext().programs.RecorderToClose = JournalProgram(console);
    if (!pathutil::DirectoryExists(folder))
        pathutil::ForceDirectories(folder);

    if (win::IsProcessRunning(program)) {
        // The running program is the student's own, not one this exercise started:
        // the exit below must not close it (and lose its unsaved work).
        QString& toClose = RunContext().programs.ProgramToClose;
        if (toClose.compare(program, Qt::CaseInsensitive) == 0) {
            ForgetProgram(toClose);
            toClose.clear();
        }
        Report(title + QStringLiteral("软件正在运行，请先将其关闭，") + QStringLiteral("\r\n")
                   + QStringLiteral("然后通过点击考试软件图标打开!"),
               true, true, true);
        return;
    }
    win::KillProcessByName(console);

    if (!StartAndWait(0, program, QString(), true))
        return;
    TKelPubLib::Delay(100, true);
    TKelPubLib::Delay(500, true);

    const int checks = LaunchLimits().recorderChecks;
    bool running = false;
    for (int i = 0; i < checks; ++i) {
        if (win::IsProcessRunning(program)) {
            running = true;
            break;
        }
        Log(title + QStringLiteral("不存在，等待"));
        TKelPubLib::Delay(500, true);
    }
    if (!running) {
        Report(title + QStringLiteral("打开失败，请点击重做本题后重新打开！"), true, true, true);
        return;
    }
    Log(title + QStringLiteral("存在，唤醒日志记录程序"));

    if (row->wakeWindowClass) {
        Log(QStringLiteral("发送消息给画图程序！"));
        const win::HWND program = win::FindWindow(QString::fromUtf16(row->wakeWindowClass), QString());
        if (program)
            win::PostMessage(program, kWmCommand, 621, 0);
    }

    const QString parameter = QStringLiteral("-password:vq;path:") + folder + QStringLiteral("\\") + logFile
        + QStringLiteral(";");
    const qintptr r = StartExerciseProgram(QStringLiteral("open"), win::ProgramDir() + console, parameter,
                                           win::SW_HIDE);
    if (r >= 33)
        Log(title + QStringLiteral("日志记录程序已经唤醒！"));
}

// ---------------------------------------------------------------------------
// Environment check

QString FormatMissingNames()
{
    QString text;
    const QStringList& missing = RunContext().check.MissingNames;
    for (int i = 0; i < missing.size(); ++i)
        text += QString::asprintf("%d. %s", i + 1, missing.at(i).toUtf8().constData())
            + QStringLiteral("\r\n");
    return text;
}

bool ChecksoftResult(const QString& resultFile)
{
    TEnvironmentCheck& check = RunContext().check;
    check.MissingNames.clear();
    check.MissingCodes.clear();
    try {
        const TIniFile ini(resultFile);
        const QStringList keys = ini.ReadSection(QStringLiteral("CheckResult"));
        for (const QString& rawKey : keys) {
            const QString key = rawKey.trimmed();
            if (key.isEmpty() || key.compare(QStringLiteral("CheckTime"), Qt::CaseInsensitive) == 0)
                continue;
            const QString value = ini.ReadString(QStringLiteral("CheckResult"), key).trimmed();
            bool keyOk = false;
            bool valueOk = false;
            const int code = key.toInt(&keyOk);
            const int installed = value.toInt(&valueOk);
            if (!keyOk || !valueOk)
                continue;
            const QString name = GetSoftVersionName(code);
            if (name.isEmpty())
                continue;
            if (installed == 0) {
                check.MissingNames.append(name);
                check.MissingCodes.append(QString::number(code));
            }
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("CheckEnv ChecksoftResult ERROR: ") + ExceptionText(e));
        return false;
    }
    return check.MissingNames.isEmpty();
}

int CheckEnv(const QString& ownerId, const QString& stage, const QString& module, int type)
{
    const QString programDir = win::ProgramDir();
    const QString key = ownerId + stage + module;
    QString required;
    try {
        const TIniFile ini(programDir + QStringLiteral("checksoft.ini"));
        required = ini.ReadString(QStringLiteral("env"), key).trimmed();
        const QString download = ini.ReadString(QStringLiteral("download"), ownerId);
        RunContext().check.SoftDownloadUrl = CheckerDownloadAddress(download);
    } catch (const std::exception& e) {
        Log(QStringLiteral("CheckEnv readEnvString ERROR: ") + ExceptionText(e));
        required.clear();
    }
    if (required.isEmpty())
        return CHECKENV_NOT_REQUIRED;

    const QString code = CheckEnvResult(type, required);
    RunContext().check.VersionCode = code;
    if (code.isEmpty())
        return CHECKENV_NOT_REQUIRED;

    int result = CHECKENV_NOT_REQUIRED;
    try {
        const QString resultFile = programDir + kCheckResultFile;
        const QString resultHost = win::toHost(resultFile);
        if (QFile::exists(resultHost) && !QFile::remove(resultHost))
            return result = CHECKENV_INIT_FAILED;

        const qintptr started = win::ShellExecute(QStringLiteral("open"), programDir + kChecker,
                                                  QStringLiteral("Tamry_CheckEnv ") + code, QString(),
                                                  win::SW_SHOWNORMAL);
        if (started < 32)
            return result = CHECKENV_START_FAILED;

        // Each of the (at most polls) 100 ms waits for the checker ends as soon as the
        // checker has ended: a checker that answers in 30 ms costs no whole step.
        const int polls = LaunchLimits().checkEnvPolls;
        int waits = 0;
        while (win::IsProcessRunning(kChecker)) {
            if (waits >= polls)
                return result = CHECKENV_TIMEOUT;
            for (int step = 0; step < 10 && win::IsProcessRunning(kChecker); ++step)
                TKelPubLib::Delay(10, true);
            ++waits;
        }

        TKelPubLib::Delay(100, true);
        if (!QFile::exists(resultHost))
            return result = CHECKENV_NO_RESULT;

        result = ChecksoftResult(resultFile) ? CHECKENV_PASSED : CHECKENV_MISSING;
    } catch (const std::exception& e) {
        Log(QStringLiteral("CheckEnv ERROR: ") + ExceptionText(e));
    }
    return result;
}

bool RunEnvCheckStep(const QString& ownerId, const QString& stage, const QString& module, int type,
                     QString& envCheckResult, const std::function<void(bool)>& setToolbarEnabled)
{
    const int r = CheckEnv(ownerId, stage, module, type);
    envCheckResult = r >= 0 ? QStringLiteral("1") : QStringLiteral("0");
    switch (r) {
    case CHECKENV_START_FAILED:
        Report(QStringLiteral("启动环境检查失败！"), true, false, false);
        return false;
    case CHECKENV_MISSING: {
        if (setToolbarEnabled)
            setToolbarEnabled(false);
        const QString text = QStringLiteral("当前电脑没有安装以下版本的软件：") + QStringLiteral("\r\n")
            + FormatMissingNames() + QStringLiteral("\r\n")
            + QStringLiteral("没有正确安装该版本软件将会影响本次练习的作答与评分哦~");
        if (AskPrompt2(text, 4, kPromptTitle)) {
            if (setToolbarEnabled)
                setToolbarEnabled(true);
            return true;
        }
        TKelPubLib::Delay(100, true);
        if (setToolbarEnabled)
            setToolbarEnabled(true);
        return false;
    }
    case CHECKENV_INIT_FAILED:
        ShowPrompt(QStringLiteral("环境检查初始化失败！"), 1, kPromptTitle);
        return false;
    case CHECKENV_NO_RESULT:
        ShowPrompt(QStringLiteral("环境检查失败！"), 1, kPromptTitle);
        return false;
    case CHECKENV_TIMEOUT:
        ShowPrompt(QStringLiteral("环境检查超时失败！"), 1, kPromptTitle);
        return false;
    default:
        return r >= 0;
    }
}

// ---------------------------------------------------------------------------
// Web pages

qintptr OpenUrl(const QString& url)
{
    try {
        QString target = url;
        if (target.isEmpty())
            target = RunContext().site.WebUrl;
        const QString t = target.trimmed();
        if (!t.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            && !t.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
            Log(QStringLiteral("OpenUrl ERROR: not a web address: ") + target);
            return win::ERROR_FILE_NOT_FOUND;
        }
        qintptr r = win::ShellExecute(QStringLiteral("open"), t, QString(), QString(), win::SW_SHOWNORMAL);
        if (r <= 32)
            r = ShellExecuteProgram(QStringLiteral("open"), QStringLiteral("iexplore.exe"), t,
                                    win::SW_SHOWNORMAL);
        return r;
    } catch (const std::exception&) {
        return -1;
    }
}

bool OpenDownloadPage()
{
    const QString url = RunContext().check.SoftDownloadUrl;
    try {
        const qintptr r = OpenUrl(url);
        if (r <= 31) {
            ShowPrompt(QStringLiteral("打开软件下载地址失败：") + url, 1, kPromptTitle);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Report(QStringLiteral("打开软件下载地址失败：") + ExceptionText(e), true, true, true);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Closing programs

namespace {

// One pass of KillTask: ends every process of the name (a program the client started
// with everything it started; each is asked first and terminated after a grace time);
// last is set to whether the last termination succeeded (unchanged when no process
// matched).
void TerminateAllNamed(const QString& exeName, bool& last)
{
    const QString wanted = exeName.trimmed().toUpper();
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> pids;
    for (const win::ProcessEntry& p : win::ProcessSnapshot()) {
        if (p.pid != self && p.exeName.toUpper() == wanted)
            pids << p.pid;
    }
    if (pids.isEmpty())
        return;
    win::EndProcesses(pids, win::EndGraceMs(), 0);
    // A process that ended meanwhile counts as terminated.
    last = !win::IsProcessAlive(pids.last());
}

bool NameListedIn(const QList<win::ProcessEntry>& snapshot, const QString& exeName)
{
    const qint64 self = QCoreApplication::applicationPid();
    for (const win::ProcessEntry& p : snapshot) {
        if (p.pid != self && p.exeName.compare(exeName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool NameListed(const QString& exeName) { return NameListedIn(win::ProcessSnapshot(), exeName); }

// The log lines of KillTask and KillTask2.
void LogKillTaskIn(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask ") + exeName + QStringLiteral("  in "));
}
void LogKillTaskOut(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask") + exeName + QStringLiteral("   out "));
}
void LogKillTask2In(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask2") + exeName + QStringLiteral("   in "));
}
void LogKillTask2Out(const QString& exeName)
{
    Log(QStringLiteral("udmdb.KillTask2") + exeName + QStringLiteral("   out "));
}

} // namespace

namespace {

// One call of KillTask: terminates every process of the name and, while the name is
// still listed, calls itself again (with its own log lines) and looks once more 200 ms
// later. A process that outlives every attempt (a protected process, or one that is
// started again at once) is given up once budget (shared by the nested calls) is spent.
// last is set to whether the last termination succeeded.
void KillTaskLevel(const QString& exeName, int& budget, bool& last)
{
    LogKillTaskIn(exeName);
    try {
        TerminateAllNamed(exeName, last);
        while (NameListed(exeName)) {
            if (budget <= 0) {
                if (budget == 0) {
                    Log(QStringLiteral("udmdb.KillTask ERROR: ") + exeName
                        + QStringLiteral(" still running after ")
                        + QString::number(LaunchLimits().killTaskRechecks) + QStringLiteral(" attempts"));
                    budget = -1;
                }
                break;
            }
            --budget;
            KillTaskLevel(exeName, budget, last);
            TKelPubLib::Delay(200, false);
        }
        TKelPubLib::Delay(1, false);
        LogKillTaskOut(exeName);
    } catch (...) {
    }
}

} // namespace

bool KillTask(const QString& exeName)
{
    bool result = false;
    int budget = LaunchLimits().killTaskRechecks;
    KillTaskLevel(exeName, budget, result);
    return result;
}

int KillTask2(const QString& exeName)
{
    LogKillTask2In(exeName);
    const qint64 self = QCoreApplication::applicationPid();
    const QList<win::ProcessEntry> snapshot = win::ProcessSnapshot();
    int examined = 0;
    for (const win::ProcessEntry& p : snapshot) {
        if (examined++ >= 201)
            break;
        if (p.pid == self || p.exeName.compare(exeName, Qt::CaseInsensitive) != 0)
            continue;
        const bool ok = win::TerminateProcess(p.pid, 0xFFFFFFFFu);
        LogKillTask2Out(exeName);
        return ok ? 0 : 1;
    }
    return -1;
}

void KillTasks(const QStringList& exeNames)
{
    QList<win::ProcessEntry> snapshot;
    bool looked = false;
    try {
        snapshot = win::ProcessSnapshot();
        looked = true;
    } catch (...) {
    }
    for (const QString& name : exeNames) {
        try {
            if (!looked || NameListedIn(snapshot, name)) {
                KillTask(name);
                KillTask2(name);
            } else {
                // What the two log when nothing of the name runs; KillTask's 1 ms pause
                // after its terminations is left out, as there were none.
                LogKillTaskIn(name);
                LogKillTaskOut(name);
                LogKillTask2In(name);
            }
        } catch (...) {
        }
    }
}

bool ClosableByName(const QString& exeName)
{
    return !exeName.isEmpty() && pathutil::ExtractFileExt(exeName).toUpper() == QStringLiteral(".EXE");
}

bool KillUntilGone(const QString& exeName)
{
    if (!ClosableByName(exeName))
        return false;
    const win::DWORD start = TKelPubLib::TickCount();
    int rounds = 0;
    for (;;) {
        if (!win::IsProcessRunning(exeName))
            return true;
        TKelPubLib::Delay(10, true);
        try {
            KillTask(exeName);
            KillTask2(exeName);
        } catch (...) {
        }
        ++rounds;
        const bool tooLong = static_cast<int>(TKelPubLib::TickCount() - start)
            > LaunchLimits().killUntilGoneMs;
        if (rounds > LaunchLimits().killUntilGoneRounds || tooLong) {
            Report(QStringLiteral("关闭进程失败: %1").arg(exeName), false, true, false);
            return false;
        }
    }
}

bool CloseOfficeApps()
{
    static const char16_t* const office[] = {u"winword.exe", u"Excel.exe", u"POWERPNT.exe", u"MSAccess.exe",
                                             u"FRONTPAGE.exe"};
    bool closed = false;
    for (const char16_t* n : office) {
        const QString name = QString::fromUtf16(n);
        if (win::IsProcessRunning(name)) {
            KillTask(name);
            KillTask2(name);
            closed = true;
        }
    }
    return closed;
}

QString JournalProgram(const QString& image)
{
    if (ClosableByName(image.trimmed()))
        journal::Record(changekind::Program, image);
    return image;
}

void ForgetProgram(const QString& image)
{
    const QString name = image.trimmed();
    if (name.isEmpty())
        return;
    const qint64 self = win::GetCurrentProcessId();
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (e.pid != self)
            continue;
        QString image = e.data;
        qint64 session = 0;
        quint64 start = 0;
        if (e.kind == changekind::ProgramGroup && !ParseProgramGroupData(e.data, &image, &session, &start))
            continue;
        if ((e.kind == changekind::Program || e.kind == changekind::ProgramGroup)
            && image.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            journal::CloseEntry(e.id);
    }
}

void CloseOperationSoftware()
{
    const TProgramsToClose& programs = RunContext().programs;
    UndoChange(changekind::Program, programs.RecorderToClose);
    if (programs.ProgramToClose.toUpper() == QStringLiteral("IEXPLORE.EXE")
        && !BrowserSnapshot().ieEnvironment) {
        // A browser that the exercise did not prepare stays open; the next start leaves
        // it open too.
        ForgetProgram(programs.ProgramToClose);
    } else if (UndoChange(changekind::Program, programs.ProgramToClose)) {
        // The program was ended by its name in any letter case, so the entries of that
        // name recorded in another letter case (the registered path's name before the
        // start, "Photoshop.exe" and "PhotoShop.exe") are closed with it.
        ForgetProgram(programs.ProgramToClose);
    }
    // What the programs started and what left their sessions' names behind.
    EndExercisePrograms();
}
