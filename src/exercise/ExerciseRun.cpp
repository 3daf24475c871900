// The run of an exercise without a widget: the start sequence, its environment-check
// step, the continue start, the answer saving, the hand-over to the scoring engine and
// the score hand-in.
#include "exercise/ExerciseRun.h"

#include <QDateTime>
#include <QDir>

#include "common/LaunchAddress.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/Config.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/uPhotoshopFunc.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "question/OperationTypes.h"
#include "scoring/AnswerArchive.h"
#include "scoring/TStuDirManage.h"

namespace {

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// Creates a folder with all missing parents, or ends the program with the folder in
// the message.
bool forceOrTerminate(const QString& folder)
{
    if (pathutil::DirectoryExists(folder) || pathutil::ForceDirectories(folder))
        return true;
    ShowPrompt(QStringLiteral("创建系统目录失败: \r\n") + folder, 4, kPromptTitle);
    TerminateApplication();
    return false;
}

// True once the exercise is being left (Exit, a second instance, a fatal failure,
// also from inside one of the waits of a step, which pump messages): then no further
// step of the start sequence runs. When the exit clean-up ran while the step was still
// going, what the step made after it (folders, the drive, downloaded files, a started
// program) is cleaned up once more.
bool startAbandoned()
{
    if (!ApplicationQuitting())
        return false;
    if (TDM::ExitCleanUpRan()) {
        TDM::ExitCleanUp();
        const QString& downloadDir = RunContext().folders.RunDownloadDir;
        if (!downloadDir.isEmpty())
            UndoChange(changekind::RunDownloadFolder, downloadDir);
    }
    return true;
}

// The documents of an exercise that was interrupted (killed, crashed, power lost): the
// recovery at this start set its examinee folder aside; the student is told, once,
// where they are.
void tellSetAsideDocuments()
{
    const QStringList folders = TakeSetAsideFolders();
    if (folders.isEmpty())
        return;
    QString text = QStringLiteral("上次练习没有正常结束，已保存的练习文件已移到以下文件夹：")
        + QStringLiteral("\r\n");
    for (const QString& folder : folders)
        text += folder + QStringLiteral("\r\n") + QStringLiteral("（本机位置：")
            + QDir::toNativeSeparators(win::toHost(folder)) + QStringLiteral("）") + QStringLiteral("\r\n");
    ShowPrompt(text, 3, kPromptTitle);
}

} // namespace

void TExerciseObjects::FreeExerciseObjects()
{
    if (FStuDirManage) {
        delete FStuDirManage;
        FStuDirManage = nullptr;
    }
    if (FwebServer) {
        TwebServer* w = FwebServer;
        FwebServer = nullptr;
        if (FwebServerFree)
            FwebServerFree(w);
    }
}

TExerciseRun::TExerciseRun(TExerciseObjects& objects, IExerciseHost& host, TSoftStartWindows windows)
    : m_objects(objects), m_host(host), m_windows(std::move(windows))
{
}

bool TExerciseRun::Start()
{
    SetSoftStartWindows(m_windows);

    // 1. Configuration and folders.
    if (!ReadConfig())
        return false;

    // 2. Started without a launch address.
    if (LaunchData.isEmpty()) {
        if (RunContext().site.UserLoginUrl.isEmpty()) {
            ShowPrompt(kNoSitePrompt, 1, kPromptTitle);
            TerminateApplication();
            return false;
        }
        ShowPrompt(QStringLiteral("请到Tamry网进行练习！"), 1, kPromptTitle);
        if (!ApplicationQuitting())
            OpenUrl(RunContext().site.UserLoginUrl);
        TerminateApplication();
        return false;
    }

    tellSetAsideDocuments();

    // A link of another site than the school's set for the PC: refused before any
    // request reaches that site.
    if (!AllowedByTheSite(LaunchData)) {
        RunLog(QStringLiteral("练习链接不属于本机设置的学校网站：") + LaunchData);
        ShowPrompt(ForeignSitePrompt(SiteOfAddress(LaunchData), SchoolSite()), 1, kPromptTitle);
        TerminateApplication();
        return false;
    }

    // 3. The examinee folder manager; its root is the process-wide root.
    delete m_objects.FStuDirManage;
    m_objects.FStuDirManage = new TStuDirManage();
    RunContext().folders.StuExamDataRoot = m_objects.FStuDirManage->ExamRoot;

    // 4. The examinee number of the run.
    const QString examineeNo = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    m_objects.FStuDirManage->ExamineeNo = examineeNo;
    WriteStuNO(examineeNo);

    // 5. The website client; its construction creates the log and hands it to the
    // process-wide logger and the data module.
    if (m_objects.FwebServer && m_objects.FwebServerFree)
        m_objects.FwebServerFree(m_objects.FwebServer);
    m_objects.FwebServer = new TwebServer();
    m_objects.FwebServerFree = [](TwebServer* w) { delete w; };
    m_objects.FwebServer->StuNO = examineeNo;
    TStudents.StuNO = examineeNo;

    // 6. The base URL.
    if (m_objects.FwebServer->BaseURL.isEmpty()) {
        ShowPrompt(QStringLiteral("登录失败，程序将退出！"), 1, kPromptTitle);
        return false;
    }
    m_objects.FwebServer->WebTamry->SetBaseURL(m_objects.FwebServer->BaseURL);

    // 7. The launch data and the question package.
    const bool downloaded = m_objects.FwebServer->Download();
    if (startAbandoned())
        return false;
    if (!downloaded) {
        if (!ApplicationQuitting())
            ShowPrompt(QStringLiteral("下载试题失败,程序将退出"), 1, kPromptTitle);
        return false;
    }

    // 8. The description picture.
    const QString picture = m_objects.FwebServer->GetPicturePath();
    if (picture.isEmpty()) {
        ShowPrompt(QStringLiteral("显示的题目丢失,程序将退出"), 1, kPromptTitle);
        return false;
    }
    m_host.ShowQuestionPicture(picture);

    // 9. The environment check.
    const bool checked = EnvironmentCheck();
    if (startAbandoned())
        return false;
    if (!checked) {
        if (!ApplicationQuitting())
            TDM::ReportAndExit(QStringLiteral("环境检测不通过，退出程序！"), false, true, true);
        return false;
    }

    // 10. The folders of the run.
    const TPaperInfo& paper = m_objects.FwebServer->PaperInfo;
    const QString root = m_objects.FStuDirManage->ExamRoot;
    const QString practice = QStringLiteral("%1%2\\%3").arg(root, examineeNo, examineeNo);
    const QString question =
        QStringLiteral("%1%2\\%3\\%4").arg(root, examineeNo, examineeNo).arg(paper.questionid);
    journal::Record(changekind::ExamineeFolder, QStringLiteral("%1%2\\").arg(root, examineeNo));
    TRunFolders& folders = RunContext().folders;
    folders.ExamineeDir = QStringLiteral("%1%2\\").arg(root, examineeNo);
    folders.PracticeDir = practice + QLatin1Char('\\');
    folders.QuestionDir = question + QLatin1Char('\\');

    // 11. The practice and question folders.
    if (!forceOrTerminate(practice) || !forceOrTerminate(question) || startAbandoned())
        return false;

    // 12. The examinee folder tree.
    const bool added = m_objects.FStuDirManage->AddStuDir(examineeNo, paper.questionid);
    if (startAbandoned())
        return false;
    if (!added) {
        ShowPrompt(QStringLiteral("添加准考证(%1)失败,程序将退出！").arg(examineeNo), 1, kPromptTitle);
        return false;
    }

    // 13. The material.
    if (!m_objects.FwebServer->CopyMaterialTo(practice) || startAbandoned())
        return false;

    // 14. The working environment of the question.
    const bool started = m_objects.FwebServer->SoftStart();
    if (startAbandoned())
        return false;
    if (!started) {
        ShowPrompt(QStringLiteral("启动失败,程序将退出！"), 1, kPromptTitle);
        return false;
    }

    // 15. The question folder may have been removed meanwhile.
    if (!pathutil::DirectoryExists(question) && !pathutil::ForceDirectories(question)) {
        TDM::ReportAndExit(QStringLiteral("启动失败，程序将退出！"), true, true, true);
        return false;
    }

    if (startAbandoned())
        return false;

    // 16. The exercise runs.
    m_host.StartTimers();
    m_objects.FwebServer->PaperInfo.begintime = now();
    return true;
}

bool TExerciseRun::EnvironmentCheck()
{
    const TPaperInfo& paper = m_objects.FwebServer->PaperInfo;
    TLaunchValues& launch = RunContext().launch;
    launch.OwnerId = paper.ownerid;
    launch.K12Stage = paper.k12stage;
    launch.LaunchOperationType = QString::number(paper.operationtype);
    const int type = paper.operationtype;
    m_host.OfferContinue(OffersContinueButton(type));
    QString result;
    const bool ok = RunEnvCheckStep(paper.ownerid, paper.k12stage, paper.module, type, result,
                                    [this](bool enabled) { m_host.SetInputEnabled(enabled); });
    if (m_objects.FStuDirManage)
        m_objects.FStuDirManage->EnvCheckResult = result;
    return ok;
}

bool TExerciseRun::SoftStartContinue()
{
    SetSoftStartWindows(m_windows);
    return m_objects.FwebServer && m_objects.FwebServer->SoftStart_Continue();
}

void TExerciseRun::SaveAns()
{
    if (!m_objects.FwebServer || !m_objects.FwebServer->Question) {
        TDM::WriteLog(QStringLiteral("TfrmTool.SaveAns in"));
        TDM::WriteLog(QStringLiteral("TfrmTool.SaveAns out"));
        return;
    }
    SaveAnswerArchive(*m_objects.FwebServer->Question, RunContext().folders.ExamineeDir, m_objects.bSaving);
}

void TExerciseRun::SubmitToEngine(const QString& ansFile, win::HWND replyTo)
{
    if (!m_objects.FStuDirManage)
        return;
    // 5. The engine answers this window.
    m_objects.FStuDirManage->msgHandle = replyTo;
    // 6. The final archive and the engine.
    if (QuestionId() != 0 && m_objects.FwebServer) {
        m_objects.FwebServer->SaveOp(ansFile);
        m_objects.FStuDirManage->areaid = m_objects.FwebServer->PaperInfo.ownerid;
        m_objects.FStuDirManage->stageid = m_objects.FwebServer->PaperInfo.k12stage;
        m_objects.FwebServer->PaperInfo.committime = now();
        // Whatever preferences the start installed go (the user's own come back), also
        // for a recent-documents question without Photoshop steps.
        if (bPsSteps || TPhotoShopSet::PreferencesInstalled())
            TPhotoShopSet::DeletePspFile();
        m_objects.FStuDirManage->SaveToPf(m_objects.FStuDirManage->ExamineeNo);
        m_objects.FStuDirManage->PF();
    }
}

void TExerciseRun::HandPaper()
{
    TPfInfo info;
    if (m_objects.FStuDirManage)
        m_objects.FStuDirManage->ReadResult(info);
    CloseOperationSoftware();
    if (!m_objects.FwebServer)
        return;
    const QString evaluation = info.pfresult == 0 ? info.px : info.fail;
    bool handedIn = false;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        if (m_objects.FwebServer->UploadScore(info)) {
            const QString page = m_objects.FwebServer->PaperInfo.urls.analysisurl;
            if (!page.isEmpty() && WebOpenUrl(page) < 32)
                ShowPrompt(QString::asprintf("导航到Tamry网查看评析页面失败！\r\n本次练习分数:%.2f,",
                                             static_cast<double>(info.score))
                               + evaluation,
                           4, kPromptTitle);
            handedIn = true;
            break;
        }
        if (ApplicationQuitting())
            return;
        if (attempt < 4
            && !AskPrompt(QStringLiteral("上传练习成绩到Tamry网失败，是否重试？"), 1, kPromptTitle))
            break;
    }
    if (!handedIn && !ApplicationQuitting())
        ShowPrompt(
            QString::asprintf(
                "上传练习成绩到Tamry网失败!\r\n本次练习分数:%.2f。\r\n----------------------------------",
                static_cast<double>(info.score))
                + evaluation,
            4, kPromptTitle);
}

QString TExerciseRun::RecordPsHistory(const QString& sifFile)
{
    QString errText;
    TPhotoShopSet::RecordPsHistory(sifFile, errText);
    return errText;
}

int TExerciseRun::QuestionId() const
{
    return m_objects.FwebServer ? m_objects.FwebServer->PaperInfo.questionid : 0;
}
bool TExerciseRun::QuestionHasMaterial() const
{
    return m_objects.FwebServer && !m_objects.FwebServer->PaperInfo.urls.maturl.isEmpty();
}
QString TExerciseRun::OperationPath() const
{
    return m_objects.FwebServer ? m_objects.FwebServer->OperationPath : QString();
}
QString TExerciseRun::QuestionDir() const { return RunContext().folders.QuestionDir; }

QString TExerciseRun::ExamineeFolder() const
{
    return RunContext().folders.StuExamDataRoot + TStudents.StuNO;
}
