// The website client's part of the hand-in: the final answer archive and the score
// upload.
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <exception>

#include "common/Prompts.h"
#include "environment/BrowserState.h"
#include "environment/unDMDB.h"
#include "platform/Ansi.h"
#include "scoring/AnswerArchive.h"
#include "scoring/ScoreUpload.h"
#include "web/webServer.h"

namespace {

// True when the website answered with a JSON object; any other answer (also none, after
// a failed post) is not read and not logged beyond the post's own lines.
bool isJsonObject(const QString& response)
{
    // The response is trimmed before parsing, so surrounding whitespace does not count against it;
    // an empty response fails to parse and gives false.
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.toUtf8().trimmed(), &err);
    return err.error == QJsonParseError::NoError && doc.isObject();
}

} // namespace

bool TwebServer::SaveOp(const QString& archivePath)
{
    // Without a question record there is nothing to archive, so the save fails at once.
    if (!Question)
        return false;
    return SaveOperationArchive(*Question, RunContext().folders.ExamineeDir, archivePath);
}

bool TwebServer::UploadScore(const TPfInfo& info)
{
    TDM::WriteLog(QStringLiteral("TwebServer.UploadScore In"));
    // A score whose question id differs from the paper's is never uploaded: both ids go to the
    // log, the run ends through the report hook, and false comes back.
    if (info.questid != PaperInfo.questionid) {
        TDM::WriteLog(QStringLiteral("评分失败：评分文件和试卷文件中的试题编号不一致（%1, %2）")
                          .arg(info.questid)
                          .arg(PaperInfo.questionid));
        WebReportAndExit(QStringLiteral("评分失败：评分结果信息与题目信息不一致。"), true, true, true);
        return false;
    }
    PaperInfo.testscore = info.score;
    // A pfresult of 0 takes the px text, any other value the fail text; that text is the
    // evaluation that doup posts.
    PaperInfo.answerevaluation = info.pfresult == 0 ? info.px : info.fail;
    bool restored = false;
    // An exception from the restore counts as a failed restore; it is only logged, and the upload
    // goes ahead.
    try {
        restored = KelTamry_IE_Restore();
    } catch (...) {
    }
    if (!restored)
        TDM::WriteLog(QStringLiteral("恢复IE设置失败！"));
    // Both browser-state flags are cleared whether or not the restore succeeded.
    BrowserSnapshot().ieEnvironment = false;
    BrowserSnapshot().proxyRestore = false;
    const bool result = doup(PaperInfo.answerevaluation);
    TDM::WriteLog(QStringLiteral("TwebServer.UploadScore Out"));
    return result;
}

bool TwebServer::doup(const QString& evaluation)
{
    // Pending GUI events are handled before the blocking post.
    QCoreApplication::processEvents();
    try {
        UploadFields f;
        f.moduleid = PaperInfo.module;
        f.knowledgep = PaperInfo.knowledgep;
        f.questionid = PaperInfo.questionid;
        f.questiontype = PaperInfo.questiontype;
        f.operationtype = PaperInfo.operationtype;
        f.paperScore = PaperInfo.score;
        // testscore is the value UploadScore stored just before calling doup.
        f.testScore = PaperInfo.testscore;
        f.begintime = PaperInfo.begintime;
        f.committime = PaperInfo.committime;
        const QByteArray body = BuildUploadBody(f, evaluation);

        const QString callback = PaperInfo.urls.callback;
        RunLog(QStringLiteral("--------------")
                   + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                   + QStringLiteral("-------------"),
               MSG_INFO);
        RunLog(QStringLiteral("上传成绩：") + callback, MSG_INFO);
        const QString response = WebTamry->PostScores(win::fromAnsi(body), callback);
        RunLog(QStringLiteral("上传成绩：") + response, MSG_INFO);
        // A response that is not a JSON object leaves analysisurl unchanged and counts as a failed
        // upload.
        if (!isJsonObject(response)) {
            TDM::WriteLog(QStringLiteral("KelTamry_Exercise_Answer_HandPaper_UploadQuestionScore FAIL."));
            return false;
        }
        QString analysis;
        const bool production = RunContext().site.ProductionFormat;
        // ProductionFormat chooses how the answer is read; the analysis URL it yields is stored
        // even when the score was not accepted.
        const bool accepted = ReadUploadAnswer(response.toUtf8(), production, &analysis);
        PaperInfo.urls.analysisurl = analysis;
        TDM::WriteLog(response);
        if (!accepted) {
            TDM::WriteLog(QStringLiteral("KelTamry_Exercise_Answer_HandPaper_UploadQuestionScore FAIL."));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        TDM::WriteLog(QStringLiteral("TwebServer.doup ERROR: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}
