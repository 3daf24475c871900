#include "environment/unDMDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <mutex>

#include "common/IniFile.h"
#include "environment/ArchiveExtract.h"
#include "common/PathUtils.h"
#include "common/RtfReader.h"
#include "common/Prompts.h"
#include "environment/BrowserState.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/OfficeEarlyStart.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/uPhotoshopFunc.h"
#include "environment/uRecent.h"
#include "platform/Ansi.h"
#include "platform/WinConsole.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"

QString LaunchData;
QString strCurDisk;
TStudentsRec TStudents;
TDM* DM = nullptr;

TRunContext& RunContext()
{
    static TRunContext context;
    return context;
}

QString RunProgramDir()
{
    const QString& dir = RunContext().folders.ProgramDir;
    return dir.isEmpty() ? win::ProgramDir() : pathutil::IncludeTrailingBackslash(dir);
}

QString RunExamRoot()
{
    const TRunFolders& f = RunContext().folders;
    return f.ExamRoot.isEmpty() ? f.StuExamDataRoot : f.ExamRoot;
}

namespace {

std::atomic<bool> g_quitting{false};

const QString kShellFolders = QStringLiteral(
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
const QString kUserShellFolders = QStringLiteral(
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");

// The special-folder chain shared by the Favorites and Desktop look-ups.
QString specialFolderWithFallbacks(int csidl, const QString& valueName, const QString& lastResortName)
{
    QString dir = win::GetSpecialFolder(csidl) + QStringLiteral("\\");
    if (dir.trimmed() == QStringLiteral("\\"))
        dir = win::RegReadString(win::Hive::HKCU, kShellFolders, valueName).value_or(QString())
            + QStringLiteral("\\");
    if (dir.trimmed() == QStringLiteral("\\"))
        dir = win::RegReadString(win::Hive::HKCU, kUserShellFolders, valueName).value_or(QString())
            + QStringLiteral("\\");
    if (dir.trimmed() == QStringLiteral("\\")) {
        // The profile folder is the temporary path cut before its "Local" part (the
        // temporary folder lives in "<profile>\Local Settings\Temp" or
        // "<profile>\AppData\Local\Temp"). A temporary path without that part keeps
        // the whole path, so that the result is never a relative folder.
        QString temp = win::GetTempPath();
        const int pos = temp.indexOf(QStringLiteral("LOCAL"), 0, Qt::CaseInsensitive);
        if (pos >= 0)
            temp = temp.left(pos);
        else
            temp = pathutil::IncludeTrailingBackslash(temp);
        dir = temp + lastResortName;
    }
    return dir;
}

// A run that ends without the exit clean-up (a failure of the start sequence ends the
// program directly) leaves its examinee folder and the question files in the program
// folder as they are, and the next start deals with them as it always does (it empties
// the previous examinee folder and replaces the question's files); the toolbar's end
// has removed the drive. Their journal entries are closed, so that the next start does
// not take this run for a killed one. What the next start would not put right by
// itself (a started program, the browser, mail, image-program and Recent state, the run
// download folder that could not be deleted) stays open for its recovery.
void closeEntriesLeftByADirectEnd()
{
    const qint64 pid = win::GetCurrentProcessId();
    const quint64 start = win::GetProcessStartMark(pid);
    for (const TChangeEntry& e : journal::OpenEntries()) {
        if (e.pid != pid || e.processStart != start)
            continue;
        const bool leftAsItIs = e.kind == changekind::RunFiles || e.kind == changekind::ExamineeFolder
            || (e.kind == changekind::VirtualDrive && e.data.size() == 1
                && win::QueryDrive(e.data.at(0)).isEmpty());
        if (leftAsItIs)
            journal::CloseEntry(e.id);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The end of the application

bool ApplicationQuitting() { return g_quitting.load(); }

// Qt leaves every event loop of the GUI thread on QCoreApplication::exit(): the
// nested loops of modal windows return first, then the main loop ends with the code.
// While the flag of the thread data is set, a new nested loop returns at once, so a
// modal prompt that the caller might still open after this call cannot keep the
// process alive. When no loop runs yet (a failure during start-up before the main
// loop), the exit is queued and ends the main loop as soon as it starts.
void TerminateApplication()
{
    g_quitting.store(true);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [] { TerminateApplication(); }, Qt::QueuedConnection);
        return;
    }
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    // Queued as well: covers the case without a running loop, and a main loop that a
    // nested loop's caller re-enters.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// TDM

TDM::TDM(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    if (!DM)
        DM = this;
    DataModuleCreate();
}

TDM::~TDM()
{
    if (DM == this) {
        if (!RunContext().exitCleanUpRan) {
            try {
                UndoChange(changekind::TempQuestionFolder, RunContext().folders.TempQuestionDir);
                EndOfficeEarly();
                closeEntriesLeftByADirectEnd();
            } catch (...) {
            }
        }
        DM = nullptr;
        // The shared variables end with the module, the browser's part as well.
        RunContext() = TRunContext{};
        ResetBrowserState();
    }
}

void TDM::DataModuleCreate()
{
    RunContext().folders.FavoritesDir = GetFavoritesDir();
    RunContext().check.MissingNames.clear();
    RunContext().check.MissingCodes.clear();
}

void TDM::ReportAndExit(const QString& text, bool showBox, bool writeLog, bool quit)
{
    RunContext().LastMessage = text;
    if (showBox)
        ShowPrompt(text, 1, kPromptTitle);
    if (writeLog)
        WriteLog(text, nullptr, MSG_ERROR);
    if (!quit)
        return;
    ExitCleanUp();
    TerminateApplication();
}

void TDM::ExitCleanUp()
{
    RunContext().exitCleanUpRan = true;
    // Each clean-up step is best effort: a failure is logged by the step and the next
    // step runs.
    auto step = [](auto&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("TDM.ReportAndExit ERROR: ") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            WriteLog(QStringLiteral("TDM.ReportAndExit ERROR: unknown exception"));
        }
    };
    step([] {
        const QString examineeDir = RunContext().folders.ExamineeDir;
        if (examineeDir.isEmpty())
            return;
        // Emptied, then removed when nothing was left in it: every run has a folder of
        // its own, so an empty one would only pile up run after run.
        if (UndoChange(changekind::ExamineeFolder, examineeDir))
            win::RemoveDirectory(pathutil::ExcludeTrailingBackslash(examineeDir));
    });
    step([] { KillTask(QStringLiteral("zSvr.exe")); });
    step([] { KillTask(QStringLiteral("EmailServer.exe")); });
    step([] { win::KillProcessByName(QStringLiteral("zlib.exe")); });
    step([] { win::KillProcessByName(QStringLiteral("unzlib.exe")); });
    step([] { win::KillProcessByName(QStringLiteral("AspServer.exe")); });
    step([] { UndoChange(changekind::VirtualDrive, strCurDisk.trimmed()); });
    step([] { CloseOperationSoftware(); });
    // After the software is closed: the user's Photoshop preferences and Recent
    // shortcuts as they were before the exercise.
    step([] { UndoChange(changekind::PhotoshopPreferences, QString()); });
    step([] { UndoChange(changekind::RecentShortcuts, QString()); });
    step([] { KelTamry_IE_Restore(); });
    step([] { DelTemp(); });
    step([] { UndoChange(changekind::TempQuestionFolder, RunContext().folders.TempQuestionDir); });
}

void TDM::WriteLog(const QString& text, const QObject* sender, int level)
{
    RunLog(text, static_cast<TLogType>(qBound(0, level, 4)), sender);
}

QString TDM::GetFavoritesDir()
{
    return specialFolderWithFallbacks(win::CSIDL_FAVORITES, QStringLiteral("Favorites"),
                                      QStringLiteral("Favorites\\"));
}

QString TDM::GetDesktopDir()
{
    return specialFolderWithFallbacks(win::CSIDL_DESKTOP, QStringLiteral("Desktop"),
                                      QStringLiteral("桌面\\"));
}

bool TDM::ExtractArchive(const QString& archiveFile, const QString& targetDir, const QString& password)
{
    QString error;
    if (ExtractZipArchive(archiveFile, targetDir, password, &error))
        return true;
    // The reason goes to the debugger output: a failed extraction answers false only,
    // and its caller writes the log lines of the failure.
    if (!error.isEmpty())
        win::OutputDebugString(QStringLiteral("TDM.ExtractArchive ERROR: ") + error);
    return false;
}

QString TDM::RtfToText(const QString& rtf) { return ::RtfToText(rtf).left(RtfTextMaxLength); }

bool TDM::DriveReady(const QString& path)
{
    try {
        const QString p = path.trimmed();
        if (p.size() < 2 || p.at(1) != QLatin1Char(':') || !p.at(0).isLetter())
            return false;
        return win::DiskFree(p.left(2) + QStringLiteral("\\")) != -1;
    } catch (...) {
        return false;
    }
}

void TDM::ReadLocalVersion(QString& version)
{
    try {
        TIniFile ini(RunProgramDir() + QStringLiteral("Config.ini"));
        version = ini.ReadString(QStringLiteral("LOCAL"), QStringLiteral("VERSION")).trimmed();
    } catch (const std::exception& e) {
        version.clear();
        ReportAndExit(QStringLiteral("获取本地Pravik版本信息出错：") + QString::fromLocal8Bit(e.what()), true,
                      true, true);
    }
}
