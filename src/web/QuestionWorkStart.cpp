// Starting the question's working environment: the operation software, the folder in
// Explorer, the simulated desktop or the typing window.
#include <QCoreApplication>
#include <QFileInfo>
#include <exception>

#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "common/vizuri.h"
#include "environment/BrowserState.h"
#include "environment/OpenSpecialOp.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "environment/uPhotoshopFunc.h"
#include "environment/uRecent.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "platform/WinShell.h"
#include "question/OperationTypes.h"
#include "environment/StepTableDM.h"
#include "scoring/AnswerArchive.h"
#include "web/webServer.h"

// SoftStart sets this for a recent-documents question when knowledge group 14 is present; in that
// case TPhotoShopSet::InitPsPFile runs a second time.
bool bPsSteps = false;
// SoftStart sets this for a recent-documents question. Once it is true, SoftStart returns after
// preparing the question record and starts no program.
bool bRecentDocs = false;

namespace {

// A function-local static, filled by SetSoftStartWindows. If showTyping or showDesktop is empty,
// startByType throws, and SoftStart and SoftStart_Continue turn that into an error prompt.
TSoftStartWindows& windows()
{
    static TSoftStartWindows w;
    return w;
}

// A one-letter strCurDisk names the virtual drive, so "X" gives "X:\". SoftStart clears strCurDisk
// when the drive cannot be made, and the practice folder is used instead. Either way the result
// ends in a backslash, which callers rely on when they append the question id.
QString workFolder()
{
    const QString letter = strCurDisk.trimmed();
    if (letter.size() == 1)
        return letter + QStringLiteral(":\\");
    return pathutil::IncludeTrailingBackslash(RunContext().folders.PracticeDir);
}

// Waits ms milliseconds through TKelPubLib::Delay with its second argument set, as every other
// wait of the run in this code does.
void pump(int ms) { TKelPubLib::Delay(static_cast<unsigned>(ms), true); }

// An empty path counts as absent without a file-system lookup.
bool programFileExists(const QString& path) { return !path.isEmpty() && pathutil::FileExists(path); }

// Steps 17 and 18: starts what the question is worked in. cont: the continue start,
// whose "not installed" failure has no missing-software text.
bool startByType(TwebServer& ws, int b, const QString& programPath, const QString& work,
                 const QString& folderToOpen, bool cont)
{
    TQuestion* q = ws.Question.get();
    const QString outLine = cont ? QStringLiteral("TwebServer.SoftStart_Continue Out")
                                 : QStringLiteral("TwebServer.SoftStart Out");
    // The branches are tried in this order: typing, Explorer (only when a folder to open was
    // passed), started software, simulated desktop. A type that matches none of them logs the exit
    // line and returns false.
    const TStartMode mode = OperationStartMode(b);
    if (mode == TStartMode::Typing) {
        if (!windows().showTyping)
            throw std::runtime_error("no typing window");
        windows().showTyping(q);
        return true;
    }
    if (mode == TStartMode::Explorer && !folderToOpen.isEmpty()) {
        // With material, the files sit in a subfolder named by the question id, so work "X:\" with
        // question 42 opens "X:\42". Without material the work folder itself is opened.
        QString folder = work;
        if (!ws.PaperInfo.urls.maturl.isEmpty())
            folder += QString::number(q->QuestionId);
        win::ShellExecute(QStringLiteral("open"), QStringLiteral("explorer.exe"), folder, QString(),
                          win::SW_SHOWMAXIMIZED);
        return true;
    }
    if (StartsSoftware(b)) {
        // An empty program path always fails. A path to a missing file fails only for types where
        // OperationPathMustExist holds; other types go on to start the path as given.
        if (programPath.isEmpty() || (!programFileExists(programPath) && OperationPathMustExist(b))) {
            QString message = QStringLiteral(
                "本练习题的操作软件没有安装，请先安装后再到Tamry网重新练习本题。");
            // The continue start reports and exits with the plain message, without a separate
            // prompt.
            if (cont) {
                WebReportAndExit(message, true, true, true);
                return false;
            }
            // On a first start, the message names the first missing program found by the
            // environment check, if there is one. It is shown as a prompt, and then the run is
            // reported and ended without a second box.
            if (!RunContext().check.MissingNames.isEmpty())
                message =
                    QStringLiteral(
                        "由于当前电脑没有安装 %1 操作软件，所以无法正常练习答题，“安装帮助”可帮助您安装哦~")
                        .arg(RunContext().check.MissingNames.first());
            ShowPrompt2(message, 4, kPromptTitle);
            WebReportAndExit(message, false, true, true);
            return false;
        }
        // FileStart types give the program, the work folder and the question to OpenSepcialOp
        // instead of starting the program directly.
        if (mode == TStartMode::FileStart) {
            OpenSepcialOp(b, programPath, work, q);
        } else {
            if (mode == TStartMode::MailServer) {
                // For the mail server, Aws_AutoSite in Aws.ini in the Windows folder is set to "0"
                // before the program starts.
                TIniFile aws(win::GetWindowsDirectory() + QStringLiteral("\\Aws.ini"));
                aws.WriteString(QStringLiteral("config"), QStringLiteral("Aws_AutoSite"),
                                QStringLiteral("0"));
            }
            // Photoshop is started from ps.sif in the operation path, not from programPath.
            if (mode == TStartMode::Photoshop)
                TStartPhotoShop::Start(ws.OperationPath + QStringLiteral("\\ps.sif"));
            else
                TStartApp::Start(programPath);
        }
        return true;
    }
    if (mode == TStartMode::SimulatedDesktop) {
        if (!windows().showDesktop)
            throw std::runtime_error("no simulated desktop");
        // Step-level types take the desktop mode from IpStepLevel; all other types take it from
        // StartDesktopMode for the type.
        const int desktopMode = DesktopModeIsStepLevel(b) ? IpStepLevel() : StartDesktopMode(b);
        windows().showDesktop(q, desktopMode, QStringLiteral("当前操作题为：") + GetOperationName(b),
                              ws.GetPicturePath());
        TDM::WriteLog(outLine);
        return true;
    }
    TDM::WriteLog(outLine);
    return false;
}

// Step 2: the operation path exists (material) or is created (no material).
bool prepareOperationPath(const TwebServer& ws, int b)
{
    // With material, the operation path must already exist (CopyMaterialTo sets it). Browser
    // questions are exempt because their material is unpacked under the program folder. A missing
    // path ends the run. Without material the folder is created, and a failure only shows a
    // prompt.
    if (!ws.PaperInfo.urls.maturl.isEmpty()) {
        if (!IsBrowserQuestion(b) && !pathutil::DirectoryExists(ws.OperationPath)) {
            WebReportAndExit(QStringLiteral("系统素材不正确!\r\n系统即将关闭，请在Tamry网上重新练习本题。"),
                             true, true, true);
            return false;
        }
    } else if (!pathutil::ForceDirectories(ws.OperationPath)) {
        TDM::WriteLog(QStringLiteral("创建目录") + ws.OperationPath + QStringLiteral("失败"));
        ShowPrompt(QStringLiteral("创建目录失败"), 1, kPromptTitle);
        return false;
    }
    return true;
}

// Steps 8 and 14: the program of the type, kept as the program to close.
QString programOfType(int b, const QString& work, int questionId)
{
    // ProgramToClose is taken from the file name before the mail-server rewrite below, so it names
    // the program and not the question's copy of it.
    QString programPath = GetOpPathByOpId(b).trimmed();
    RunContext().programs.ProgramToClose = JournalProgram(pathutil::ExtractFileName(programPath));
    // The mail server runs from the question's folder. Any running AspServer.exe is killed first.
    // With work "X:\", question 42 and a path "a\b.exe", the result is "X:\42\a\b.exe".
    if (OperationStartMode(b) == TStartMode::MailServer) {
        win::KillProcessByName(QStringLiteral("AspServer.exe"));
        programPath = work + QString::number(questionId) + QStringLiteral("\\") + programPath;
    }
    return programPath;
}

} // namespace

// Call this before any start that needs the typing window or the simulated desktop.
void SetSoftStartWindows(TSoftStartWindows w) { windows() = std::move(w); }

// A first start prepares the paths, the drive and a new question record, then starts the
// environment. SoftStart_Continue repeats only the start, for a question record that already
// exists.
bool TwebServer::SoftStart()
{
    TDM::WriteLog(QStringLiteral("TwebServer.SoftStart In"));
    const int b = PaperInfo.operationtype;
    // An operation type of 0 starts nothing.
    if (b == 0 || !prepareOperationPath(*this, b))
        return false;

    // 3. Office programs that run already would hold the material open.
    CloseOfficeApps();

    // 4. The virtual drive.
    const QString letter = strCurDisk.trimmed();
    // An existing drive with this letter is removed and given 200 ms. If it is still there, the
    // letter is dropped. If it is gone but no new drive over the practice folder can be made, the
    // letter is dropped too, and workFolder then falls back to the practice folder.
    if (letter.size() == 1) {
        const QString root = letter + QStringLiteral(":\\");
        if (pathutil::DirectoryExists(root)) {
            RemoveVirtualDrive(letter);
            pump(200);
        }
        if (pathutil::DirectoryExists(root)) {
            strCurDisk.clear();
        } else if (!CreateDisk(RunContext().folders.PracticeDir)) {
            strCurDisk.clear();
            TDM::WriteLog(QStringLiteral("unDMDB.CreateDisk , 创建虚拟盘失败"));
        }
    }

    // 5, 6. The work folder, and the folder to open for the folder questions.
    const QString work = workFolder();
    // Computed after the drive step, because work depends on whether strCurDisk survived it.
    const QString folderToOpen = OperationStartMode(b) == TStartMode::Explorer ? work : QString();

    // 7. Recent documents.
    if (OperationStartMode(b) == TStartMode::RecentDocuments) {
        bRecentDocs = true;
        TKelRecent::ClearRecent();
        TPhotoShopSet::InitPsPFile();
    }

    // Every std::exception from here on, including the missing-window errors thrown by
    // startByType, becomes an error prompt and a false result.
    try {
        // 9. The question record.
        Question = std::make_unique<TQuestion>();
        // Replaces any earlier question record. SoftStart_Continue later depends on this record
        // existing.
        Question->QuestionId = PaperInfo.questionid;
        Question->QuestionType = PaperInfo.questiontype;
        Question->OperationType = PaperInfo.operationtype;
        Question->Answered = false;
        Question->TypingText.clear();
        // 8, 14. The program.
        const QString programPath = programOfType(b, work, Question->QuestionId);

        // 10. Stored details of an earlier save.
        LoadOperationStoreDetails(*Question, RunContext().folders.ExamineeDir);

        // 11. The browser environment.
        if (!KelTamry_SoftEnvInit(*Question)) {
            WebReportAndExit(QStringLiteral("操作环境初始化失败,程序将退出！"), true, true, true);
            return false;
        }

        // 12. The local server of the browser questions.
        if (IsBrowserQuestion(b))
            win::ShellExecute(QStringLiteral("open"), win::ProgramDir() + QStringLiteral("zSvr.exe"),
                              QString(), win::ProgramDir(), win::SW_HIDE);

        // 13. The typing text.
        if (OperationStartMode(b) == TStartMode::Typing) {
            // The description is converted to ANSI and passed through DeStr2 before it becomes the
            // typing text.
            Question->TypingText = DeStr2(win::toAnsi(PaperInfo.questiondescription));
            Question->RemainingTime = 3600;
        }
        Question->SetAnswer(QString());

        // 15.
        Question->Answered = true;

        // 16. Recent documents: nothing is started.
        if (bRecentDocs) {
            bPsSteps = HasKnowledgeGroup(14);
            if (bPsSteps)
                TPhotoShopSet::InitPsPFile();
            return true;
        }
        return startByType(*this, b, programPath, work, folderToOpen, false);
    } catch (const std::exception& e) {
        ShowPrompt(QStringLiteral("启动操作软件出错：") + QString::fromLocal8Bit(e.what()), 4, kPromptTitle);
        TDM::WriteLog(QStringLiteral("TwebServer.SoftStart Out"));
        return false;
    }
}

bool TwebServer::SoftStart_Continue()
{
    TDM::WriteLog(QStringLiteral("TwebServer.SoftStart_Continue In"));
    const int b = PaperInfo.operationtype;
    // A continue start needs the record made by a first start. It skips the office close, the
    // drive, the stored details and the environment set-up, and reuses that record's question id.
    if (b == 0 || !Question || !prepareOperationPath(*this, b))
        return false;
    const QString work = workFolder();
    const QString folderToOpen = OperationStartMode(b) == TStartMode::Explorer ? work : QString();
    try {
        const QString programPath = programOfType(b, work, Question->QuestionId);
        Question->Answered = true;
        return startByType(*this, b, programPath, work, folderToOpen, true);
    } catch (const std::exception& e) {
        ShowPrompt(QStringLiteral("启动操作软件出错：") + QString::fromLocal8Bit(e.what()), 4, kPromptTitle);
        TDM::WriteLog(QStringLiteral("TwebServer.SoftStart_Continue Out"));
        return false;
    }
}
