/*
 * Fetches one practice question from the website and lays it out on disk. Download posts the
 * launch data, parses the JSON answer into PaperInfo and stops for an outdated client, missing
 * addresses or addresses outside the school's site. It then fetches up to four files into a
 * per-run folder under the temp path, reads Paper.xml and checks its question id against the JSON.
 * ClearAndCreateQuestionidDir and CopyFileToSubjects then copy the files into the program's
 * subjects folder and, after MaterialFits, unpack the material; CopyMaterialTo later copies it on
 * and sets OperationPath. Report-and-exit and URL opening go through hooks that can be replaced.
 */
#include "web/webServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <exception>

#include "common/IniFile.h"
#include "common/KelPubLib.h"
#include "common/LaunchAddress.h"
#include "common/PathUtils.h"
#include "common/Prompts.h"
#include "environment/ArchiveExtract.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/Config.h"
#include "environment/OfficeEarlyStart.h"
#include "environment/StartApp.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "platform/WinFiles.h"
#include "platform/WinPaths.h"
#include "platform/WinShell.h"
#include "question/OperationTypes.h"
#include "question/PaperXml.h"
#include "log/RunLog.h"
#include "web/HttpTransfer.h"

namespace {

// Function-local static hooks. While a hook is empty, the TDM and OpenUrl defaults are used.
TReportAndExitHook& reportHook()
{
    static TReportAndExitHook hook;
    return hook;
}

TOpenUrlHook& openUrlHook()
{
    static TOpenUrlHook hook;
    return hook;
}

void reportAndExit(const QString& text, bool showBox, bool writeLog, bool quit)
{
    if (reportHook()) {
        reportHook()(text, showBox, writeLog, quit);
    } else {
        TDM::ReportAndExit(text, showBox, writeLog, quit);
    }
}

void prompt(const QString& text, int style = 1) { ShowPrompt(text, style, kPromptTitle); }

// A JSON member as trimmed text; numbers as their decimal text; missing = "".
QString memberText(const QJsonObject& o, const QString& name)
{
    const QJsonValue v = o.value(name);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString().trimmed();
    case QJsonValue::Double: {
        // A whole number within 64 bits as its decimal text; any other number (a
        // fraction, or one a 64-bit integer cannot hold) as its shortest text.
        const double d = v.toDouble();
        // This is 2^63 as a double. The range check keeps the cast to qint64 defined, because
        // converting an out-of-range double to an integer is undefined behaviour. For example,
        // 42.0 gives "42", 2.5 gives "2.5" and 1e19 gives "1e+19".
        constexpr double kTwoTo63 = 9223372036854775808.0;
        if (d >= -kTwoTo63 && d < kTwoTo63 && d == std::trunc(d))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Null, missing, array and object members all read as "".
        return {};
    }
}

// A member that is an object, or a text holding the JSON of an object.
bool memberObject(const QJsonObject& o, const QString& name, QJsonObject& out)
{
    const QJsonValue v = o.value(name);
    if (v.isObject()) {
        out = v.toObject();
        return true;
    }
    // The site may send the nested object as a JSON string, which is parsed as UTF-8. Text that
    // does not hold a JSON object returns false, the same as a missing member.
    if (v.isString()) {
        const QJsonDocument d = QJsonDocument::fromJson(v.toString().toUtf8());
        if (d.isObject()) {
            out = d.object();
            return true;
        }
    }
    return false;
}

// StrToInt: a 32-bit decimal integer (leading and trailing blanks allowed after the trim).
bool toInt32(const QString& text, qint32& value)
{
    bool ok = false;
    // value keeps its old content when the text is not a 32-bit decimal, for example "3000000000"
    // or "12a".
    const qint32 v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

// Clears the read-only and other attributes, so a following delete or overwrite is not refused
// because of them.
void clearAttributes(const QString& path) { win::SetFileAttributes(path, win::FILE_ATTRIBUTE_NORMAL); }

QString programFolderNoSlash() { return pathutil::ExcludeTrailingBackslash(win::ProgramDir()); }

} // namespace

// Returns the hook it replaces, so the caller can restore it.
TReportAndExitHook SetWebReportAndExit(TReportAndExitHook hook)
{
    TReportAndExitHook previous = reportHook();
    reportHook() = std::move(hook);
    return previous;
}

TOpenUrlHook SetWebOpenUrl(TOpenUrlHook hook)
{
    TOpenUrlHook previous = openUrlHook();
    openUrlHook() = std::move(hook);
    return previous;
}

void WebReportAndExit(const QString& text, bool showBox, bool writeLog, bool quit)
{
    reportAndExit(text, showBox, writeLog, quit);
}

// Returns the result of the hook or of OpenUrl, or ERROR_FILE_NOT_FOUND when the page is refused.
qintptr WebOpenUrl(const QString& url)
{
    // A page the site names (the analysis page) is opened only when it is of the
    // school's site, as everything the site names is fetched only from there.
    if (!AllowedByTheSite(url)) {
        TDM::WriteLog(QStringLiteral("TwebServer.OpenUrl ERROR: a page of another site: ") + url);
        return win::ERROR_FILE_NOT_FOUND;
    }
    if (openUrlHook())
        return openUrlHook()(url);
    return OpenUrl(url);
}

// Needed bytes round up to whole MB and free bytes round down, with a negative free shown as 0.
// For example, needed 1 shows 1 MB, needed 1048577 shows 2 MB, and free 1572864 shows 1 MB.
QString DiskSpacePrompt(const QString& folder, qint64 needed, qint64 free)
{
    return QStringLiteral("磁盘空间不足，无法准备试题素材：%1 需要 %2 MB，可用 %3 MB。\r\n"
                          "系统即将关闭，请清理磁盘后在Tamry网上重新练习本题。")
        .arg(folder)
        .arg((needed + (1 << 20) - 1) >> 20)
        .arg(qMax<qint64>(free, 0) >> 20);
}

// Uses the largest unit the bound reaches, rounded down: 5242880 shows "5 MB", 1536 shows "1 KB"
// and 500 shows "500 字节".
QString DownloadTooLargePrompt(const QString& what, qint64 maxBytes)
{
    const QString size = maxBytes >= (1 << 20) ? QStringLiteral("%1 MB").arg(maxBytes >> 20)
        : maxBytes >= 1024                     ? QStringLiteral("%1 KB").arg(maxBytes >> 10)
                                               : QStringLiteral("%1 字节").arg(maxBytes);
    return QStringLiteral("%1过大（超过%2），已拒绝下载").arg(what, size);
}

// True means the local client sorts below the required version. For example, required "2.0" with
// local "1.9" gives true, and equal texts give false.
bool NewerClientRequired(const QString& required, const QString& local)
{
    if (required.isEmpty())
        return true;
    // Plain text comparison, code by code (so "1.10" is below "1.9").
    return QString::compare(local, required, Qt::CaseSensitive) < 0;
}

// If the logger cannot be created, Logger stays null and the run logger is left as it was.
// WebTamry then uses whatever RunLogger returns.
TwebServer::TwebServer() : WebTamry(std::make_unique<TWebTamry>())
{
    RunLog(QStringLiteral("TwebServer.create in"));
    try {
        Logger = std::make_shared<TLogCtrl>(win::ProgramDir() + QStringLiteral("zovovozuz.log"));
    } catch (const std::exception&) {
        Logger.reset();
    }
    if (Logger)
        SetRunLogger(Logger);
    WebTamry->Logger = RunLogger();
    BaseURL = RunContext().site.WebUrl;
    QString temp = win::GetTempPath();
    // An empty temp path falls back to a fixed folder on drive D.
    if (temp.isEmpty())
        temp = QStringLiteral("D:\\DownloadPath\\");
    // The per-run download folder is named by the start time to the second, so runs started in
    // different seconds get separate folders.
    DownloadDir = QStringLiteral("%1DODADA\\%2")
                      .arg(temp, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    RunContext().folders.RunDownloadDir = DownloadDir;
    // The run's download folder and the files it puts into the program folder.
    journal::Record(changekind::RunDownloadFolder, DownloadDir);
    journal::Record(changekind::RunFiles, QString());
    // The Recent documents are prepared by the start of a recent-documents question
    // (SoftStart), once its operation type is known.
    RunLog(QStringLiteral("TwebServer.create Out"));
}

TwebServer::~TwebServer() = default;

// Base "D:\Dl\" and question 42 give "D:\Dl\42\". The trailing backslash is removed first, so no
// double backslash appears.
QString TwebServer::questFolder(const QString& base) const
{
    return QStringLiteral("%1\\%2\\").arg(pathutil::ExcludeTrailingBackslash(base)).arg(PaperInfo.questionid);
}

bool TwebServer::AnalysisQuest(const QString& response)
{
    RunLog(QStringLiteral("TwebServer.AnalysisQuest In "));
    RunLog(response);
    // Returns false on any parse failure or on a missing or unparsable data or question object.
    // Members read before that point stay set in PaperInfo.
    const QJsonDocument doc = QJsonDocument::fromJson(response.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject top = doc.object();
    TPaperUrlInfo& u = PaperInfo.urls;
    u.flag = memberText(top, QStringLiteral("flag"));
    u.msg = memberText(top, QStringLiteral("msg"));
    QJsonObject data;
    if (!memberObject(top, QStringLiteral("data"), data))
        return false;
    u.callback = memberText(data, QStringLiteral("callback"));
    u.version = memberText(data, QStringLiteral("version"));
    PaperInfo.ownerid = memberText(data, QStringLiteral("ownerid"));
    PaperInfo.k12stage = memberText(data, QStringLiteral("k12stage"));
    PaperInfo.module = memberText(data, QStringLiteral("module"));
    QJsonObject q;
    if (!memberObject(data, QStringLiteral("question"), q))
        return false;
    u.questid = memberText(q, QStringLiteral("questid"));
    // The question id is kept as text in urls.questid, which Download later compares with the id
    // in Paper.xml, and also as a number.
    if (!toInt32(u.questid, PaperInfo.questionid)) {
        RunLog(QStringLiteral("无法将试题编号字符型转换成数值型"));
        return false;
    }
    PaperInfo.knowledgep = memberText(q, QStringLiteral("knowledgep"));
    u.url2 = memberText(q, QStringLiteral("url2"));
    u.stepurl = memberText(q, QStringLiteral("stepurl"));
    u.maturl = memberText(q, QStringLiteral("maturl"));
    u.paperurl = memberText(q, QStringLiteral("paperurl"));
    // A missing type member reads as "", fails the conversion and ends the parse.
    if (!toInt32(memberText(q, QStringLiteral("questiontype")), PaperInfo.questiontype)) {
        RunLog(QStringLiteral("无法将试题类型字符型转换成数值型"));
        return false;
    }
    if (!toInt32(memberText(q, QStringLiteral("operationtype")), PaperInfo.operationtype)) {
        RunLog(QStringLiteral("无法将试题操作类型字符型转换成数值型"));
        return false;
    }
    RunLog(QStringLiteral("TwebServer.AnalysisQuest Out "));
    return true;
}

bool TwebServer::VerifyValue()
{
    RunLog(QStringLiteral("TwebServer.VerifyValue In"));
    const TPaperUrlInfo& u = PaperInfo.urls;
    QString fail;
    // The checks stop at the first failure, and only that failure is shown. A flag other than "1"
    // shows the site's own msg.
    if (u.flag != QLatin1String("1"))
        fail = QStringLiteral("下载失败,错误原因:") + u.msg;
    else if (u.paperurl.isEmpty())
        fail = QStringLiteral("试卷地址为空");
    else if (u.url2.isEmpty())
        fail = QStringLiteral("试卷描述地址为空");
    else if (u.stepurl.isEmpty())
        fail = QStringLiteral("操作步骤表地址为空");
    else if (u.questid.isEmpty())
        fail = QStringLiteral("试题编号为空");
    if (!fail.isEmpty()) {
        prompt(fail);
        return false;
    }
    RunLog(QStringLiteral("TwebServer.VerifyValue Out"));
    return true;
}

bool TwebServer::CheckVersion()
{
    try {
        // A true result makes Download send the user to the download page and end the run.
        const QString required = PaperInfo.urls.version;
        if (required.isEmpty())
            return true;
        QString local;
        // An exception from TDM::ReadLocalVersion ends the run through reportAndExit.
        TDM::ReadLocalVersion(local);
        return NewerClientRequired(required, local);
    } catch (const std::exception& e) {
        reportAndExit(QStringLiteral("版本检测失败：") + QString::fromLocal8Bit(e.what()), true, true, true);
        return false;
    }
}

bool TwebServer::DownloadToFile(const QString& url, const QString& path, qint64 maxBytes, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // Any old file is deleted first, so a stale file cannot pass for a new download. If the file
    // cannot be deleted, the call fails.
    clearAttributes(path);
    const QString host = win::toHost(path);
    if (pathutil::FileExists(path) && !QFile::remove(host)) {
        RunLog(QStringLiteral("下载前在清除文件时,无法删除") + path);
        return false;
    }
    // Only a reported success with no file at the path is retried, up to 3 attempts. Each attempt
    // waits up to 10 s, checking every 10 ms, for the file to appear. A transport failure returns
    // at once, with tooLarge copied from the result.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const webhttp::Result r = webhttp::GetToFile(url, host, maxBytes);
        if (!r.ok) {
            if (tooLarge)
                *tooLarge = r.tooLarge;
            RunLog(QStringLiteral("TwebServer.DownloadToFile ERROR: %1\r\n%2").arg(url, r.error));
            return false;
        }
        if (pathutil::FileExists(path))
            return true;
        const win::DWORD start = TKelPubLib::TickCount();
        while (TKelPubLib::TickCount() - start < 10000) {
            if (pathutil::FileExists(path))
                return true;
            TKelPubLib::Delay(10, true);
        }
        if (pathutil::FileExists(path))
            return true;
    }
    RunLog(QStringLiteral("下载超时..."));
    RunLog(QStringLiteral("TwebServer.DownloadToFile ERROR: %1").arg(url));
    return false;
}

bool TwebServer::ReadPaperXml(const QString& fileName) { return ::ReadPaperXml(fileName, PaperInfo); }

QString TwebServer::GetOpPathByOpId(int type) { return ::GetOpPathByOpId(type); }

bool TwebServer::Download()
{
    RunLog(QStringLiteral("TwebServer.Download in"));
    const QString response = WebTamry->PostForm(LaunchData);
    // LastAnswerTooLarge tells the empty answers apart: a size refusal gets its own prompt, and
    // any other empty answer is treated as a failed connection.
    if (response.isEmpty() && WebTamry->LastAnswerTooLarge) {
        reportAndExit(kLaunchAnswerTooLargePrompt, true, true, true);
        return false;
    }
    if (response.isEmpty()) {
        RunLog(response);
        reportAndExit(QStringLiteral("连接Tamry网失败，请检查网络是否可用！"), true, true, true);
        return false;
    }
    if (!AnalysisQuest(response)) {
        prompt(QStringLiteral("下载的试题信息有问题"));
        return false;
    }
    if (CheckVersion()) {
        const QString text = QStringLiteral("有新版本的Pravik。\r\n请点击“确定”到Tamry网下载然后升级安装！");
        prompt(text, 4);
        const QString page = RunContext().site.DownloadPageUrl;
        if (openUrlHook())
            openUrlHook()(page);
        else
            OpenUrl(page);
        reportAndExit(text, false, true, true);
        return false;
    }
    if (!VerifyValue()) {
        prompt(QStringLiteral("验证无法通过"));
        return false;
    }
    // Every address of the launch data belongs to the school's site when one is set
    // for the PC: nothing is fetched from (or uploaded to) another.
    const TPaperUrlInfo& urls = PaperInfo.urls;
    // Empty addresses are skipped here. maturl may be empty; VerifyValue has already required the
    // others, except callback.
    for (const QString& address : {urls.paperurl, urls.stepurl, urls.maturl, urls.url2, urls.callback}) {
        if (!address.isEmpty() && !AllowedByTheSite(address)) {
            RunLog(QStringLiteral("试题信息中的地址不属于本机设置的学校网站：") + address);
            reportAndExit(ForeignAddressPrompt(SiteOfAddress(address), SchoolSite()), true, true, true);
            return false;
        }
    }

    // The question's office program starts now, while its files are fetched.
    StartOfficeEarly(PaperInfo.operationtype);

    const QString d = DownloadDir;
    const QString qFolder = questFolder(d);
    // The question's download folder is emptied and recreated, so files from an earlier run of the
    // same question cannot be taken for this run's files.
    clearAttributes(qFolder);
    if (pathutil::DirectoryExists(qFolder)) {
        TKelPubLib::Delay(100, true);
        if (!DeleteDirTree(qFolder, false, false)) {
            prompt(QStringLiteral("删除系统临时目录时失败,请手动删除"));
            return false;
        }
    }
    if (!pathutil::ForceDirectories(qFolder)) {
        prompt(QStringLiteral("建立临时目录:") + qFolder + QStringLiteral("失败"));
        return false;
    }

    const QString q = QString::number(PaperInfo.questionid);
    const TPaperUrlInfo& u = PaperInfo.urls;
    // Each file within its bound (and the bound of every download); a failure names
    // the file.
    const auto fetch = [this](const QString& url, const QString& path, const QString& what, qint64 maxBytes) {
        // The per-file limit is capped by MaxDownloadBytes, and 0 means MaxDownloadBytes alone.
        // With a 1 GiB maximum, a 5 MB file limit stays 5 MB, and the material, passed 0, gets 1
        // GiB.
        const qint64 bound = maxBytes > 0 ? qMin(maxBytes, webhttp::MaxDownloadBytes())
                                          : webhttp::MaxDownloadBytes();
        bool tooLarge = false;
        if (DownloadToFile(url, path, bound, &tooLarge))
            return true;
        prompt(tooLarge ? DownloadTooLargePrompt(what, bound)
                        : QStringLiteral("下载") + what + QStringLiteral("失败"));
        return false;
    };
    // Paper.xml goes into the run folder itself. The step table, the material archive (only when
    // maturl is set) and the description picture go into the question folder and are named by the
    // question id.
    if (!fetch(u.paperurl, d + QStringLiteral("\\Paper.xml"), QStringLiteral("试卷"), kMaxPaperBytes))
        return false;
    if (!fetch(u.stepurl, qFolder + q + QStringLiteral(".xml"), QStringLiteral("步骤文件"), kMaxPaperBytes))
        return false;
    if (!u.maturl.isEmpty()
        && !fetch(u.maturl, qFolder + q + QStringLiteral(".ZIP"), QStringLiteral("素材文件"), 0))
        return false;
    if (!fetch(u.url2, qFolder + q + QStringLiteral(".png"), QStringLiteral("题目描述文件"),
               kMaxPictureBytes))
        return false;

    if (!ReadPaperXml(d + QStringLiteral("\\Paper.xml")))
        return false;
    if (PaperInfo.questionid == 0) {
        prompt(QStringLiteral("试卷表中的题目编号为空"));
        return false;
    }
    // The paper must describe the question the launch data named; the two ids are compared as
    // decimal text.
    if (QString::number(PaperInfo.questionid) != u.questid) {
        prompt(QStringLiteral("试卷表中和下载的JSON试题编号不一致"));
        return false;
    }
    // Any question type other than 5 ends the download with a prompt.
    if (PaperInfo.questiontype != 5) {
        prompt(QStringLiteral("此题非操作题"));
        return false;
    }
    if (ClearAndCreateQuestionidDir() && CopyFileToSubjects(d)) {
        RunLog(QStringLiteral("TwebServer.Download out"));
        return true;
    }
    return false;
}

bool TwebServer::ClearAndCreateQuestionidDir()
{
    RunLog(QStringLiteral("TwebServer.ClearAndCreateQuestionidDir in"));
    const QString p = win::ProgramDir();
    // A program folder "C:\P\" with question 42 gives "C:\P\subjects\42". ProgramDir is
    // concatenated directly, so it is expected to end in a backslash.
    const QString f = QStringLiteral("%1subjects\\%2").arg(p).arg(PaperInfo.questionid);
    clearAttributes(f);
    if (pathutil::DirectoryExists(f)) {
        TKelPubLib::Delay(100, true);
        if (!DeleteDirTree(f, false, false)) {
            prompt(QStringLiteral("删除") + f + QStringLiteral("目录失败,请手动删除"));
            return false;
        }
        // After its contents are deleted, the folder itself is removed and then created fresh
        // below.
        if (!win::RemoveDirectory(f)) {
            prompt(QStringLiteral("系统目录初始化失败!"));
            return false;
        }
    }
    if (!pathutil::ForceDirectories(f)) {
        prompt(QStringLiteral("系统临时目录初始化失败: ") + f);
        return false;
    }
    // An older shared Paper.xml must be deletable; if it is not, the download stops with a prompt.
    const QString paper = p + QStringLiteral("subjects\\Paper.xml");
    if (pathutil::FileExists(paper)) {
        clearAttributes(paper);
        if (!QFile::remove(win::toHost(paper))) {
            prompt(QStringLiteral("无法删除") + paper + QStringLiteral(",请手动删除"));
            return false;
        }
    }
    RunLog(QStringLiteral("TwebServer.ClearAndCreateQuestionidDir Out"));
    return true;
}

bool TwebServer::CopyFileToSubjects(const QString& downloadDir)
{
    RunLog(QStringLiteral("TwebServer.CopyFileToSubjects In"));
    try {
        const QString p = win::ProgramDir();
        const QString d = pathutil::ExcludeTrailingBackslash(downloadDir);
        const int qid = PaperInfo.questionid;
        const QString q = QString::number(qid);
        QString target = p + QStringLiteral("subjects\\Paper.xml");
        if (!win::CopyFile(d + QStringLiteral("\\Paper.xml"), target, false)) {
            RunLog(QStringLiteral("拷贝文件") + target + QStringLiteral("失败"));
            prompt(QStringLiteral("试题初始化失败！"));
            return false;
        }
        // %2 is used twice, so question 42 gives "subjects\42\42.xml".
        target = QStringLiteral("%1subjects\\%2\\%2.xml").arg(p, q);
        if (!win::CopyFile(QStringLiteral("%1\\%2\\%2.xml").arg(d, q), target, false)) {
            prompt(QStringLiteral("拷贝文件") + target + QStringLiteral("失败"));
            return false;
        }
        // The path of the copied step table is kept both in StepFilePath and in the run context.
        StepFilePath = target;
        RunContext().folders.StepFile = target;
        target = QStringLiteral("%1subjects\\%2\\%2.png").arg(p, q);
        if (!win::CopyFile(QStringLiteral("%1\\%2\\%2.png").arg(d, q), target, false)) {
            prompt(QStringLiteral("拷贝文件") + target + QStringLiteral("失败"));
            return false;
        }
        if (PaperInfo.urls.maturl.isEmpty()) {
            RunLog(QStringLiteral("TwebServer.CopyFileToSubjects Out"));
            return true;
        }
        // The archive was saved as "<id>.ZIP" and is opened as "<id>.zip"; Windows file names
        // ignore case.
        const QString archive = QStringLiteral("%1\\%2\\%2.zip").arg(d, q);
        // Size and disk room are checked before any target folder is cleared or anything is
        // unpacked.
        if (!MaterialFits(archive))
            return false;
        // Browser material is unpacked into img2\operation\IE under the program folder. Other
        // material goes into subjects\<id> under the temp path, from which CopyMaterialTo copies
        // it on.
        if (IsBrowserQuestion(PaperInfo.operationtype)) {
            target = QStringLiteral("%1\\img2\\operation\\IE").arg(programFolderNoSlash());
            clearAttributes(target);
            // Unlike the temp folder below, an existing IE folder is not removed and recreated
            // after DeleteDirTree; a missing one is created.
            if (pathutil::DirectoryExists(target)) {
                TKelPubLib::Delay(100, true);
                if (!DeleteDirTree(target, false, false)) {
                    prompt(QStringLiteral("删除") + target + QStringLiteral("目录时失败,请手动删除"));
                    return false;
                }
            } else if (!pathutil::ForceDirectories(target)) {
                prompt(QStringLiteral("创建目录失败: ") + target);
                return false;
            }
        } else {
            target = QStringLiteral("%1subjects\\%2").arg(win::GetTempPath(), q);
            // Nothing needs this folder once the material is copied: every end of the
            // run removes it, so the next start of the question does not meet it.
            RunContext().folders.TempQuestionDir = target;
            // The folder is recorded in the journal before it is cleared or created.
            journal::Record(changekind::TempQuestionFolder, target);
            clearAttributes(target);
            if (pathutil::DirectoryExists(target)) {
                TKelPubLib::Delay(200, true);
                if (!DeleteDirTree(target, false, false)) {
                    prompt(QStringLiteral("删除系统临时目录时失败,请手动删除"));
                    return false;
                }
                if (!win::RemoveDirectory(target)) {
                    prompt(QStringLiteral("移除系统临时目录时失败,请手动删除"));
                    return false;
                }
            }
            if (!pathutil::ForceDirectories(target)) {
                prompt(QStringLiteral("创建系统临时目录失败！"));
                return false;
            }
        }
        if (TDM::ExtractArchive(archive, target, QString::fromLatin1(kMaterialPassword))) {
            RunLog(QStringLiteral("TwebServer.CopyFileToSubjects Out"));
            return true;
        }
        RunLog(QStringLiteral("解压") + archive + QStringLiteral("文件时失败,程序将退出"));
        reportAndExit(QStringLiteral("试题素材初始化失败!\r\n系统即将关闭，请在Tamry网上重新练习本题。"),
                      true, true, true);
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool TwebServer::MaterialFits(const QString& archive)
{
    // Before anything is unpacked: the archive within its bounds, and room on the disks
    // for what it unpacks to, once in the unpacking folder and once in each folder the
    // material is copied to (CopyMaterialTo).
    const TZipListing listing = ListZipArchive(archive);
    // An archive over the listing's limits ends the run. An archive that merely cannot be listed
    // is let through.
    if (!listing.ok && listing.overLimits) {
        RunLog(listing.error);
        reportAndExit(kMaterialTooLargePrompt, true, true, true);
        return false;
    }
    if (!listing.ok)
        return true; // a broken archive fails its unpacking with the prompt of that
    // Browser material needs room only in the program folder; other material is checked against
    // the temp path, the program folder and the exam root. On failure, RoomForCopies names the
    // folder, the bytes needed and the bytes free.
    const QStringList copies = IsBrowserQuestion(PaperInfo.operationtype)
        ? QStringList{win::ProgramDir()}
        : QStringList{win::GetTempPath(), win::ProgramDir(), RunContext().folders.ExamRoot};
    const TRoomForCopies room = RoomForCopies(copies, listing.unpackedBytes);
    if (room.ok)
        return true;
    RunLog(QStringLiteral("磁盘空间不足：%1 需要 %2 字节，可用 %3 字节")
               .arg(room.folder)
               .arg(room.needed)
               .arg(room.free));
    reportAndExit(DiskSpacePrompt(room.folder, room.needed, room.free), true, true, true);
    return false;
}

bool TwebServer::CopyMaterialTo(const QString& practiceDir)
{
    RunLog(QStringLiteral("TwebServer.CopyMaterialTo In"));
    const QString x = pathutil::ExcludeTrailingBackslash(practiceDir);
    const int qid = PaperInfo.questionid;
    // Only non-browser material was unpacked to the temp folder, so only it is copied: first into
    // the program's subjects folder, then into the practice folder. OperationPath is set in every
    // case; practice "E:\W\" with question 42 gives "E:\W\42".
    if (!PaperInfo.urls.maturl.isEmpty() && !IsBrowserQuestion(PaperInfo.operationtype)) {
        const QString source = QStringLiteral("%1subjects\\%2").arg(win::GetTempPath()).arg(qid);
        const QString target = QStringLiteral("%1\\subjects").arg(programFolderNoSlash());
        if (!ShellCopyFolder(source, target)) {
            prompt(QStringLiteral("拷贝系统临时目录到") + target + QStringLiteral("目录时出错"));
            return false;
        }
        if (!ShellCopyFolder(source, x)) {
            prompt(QStringLiteral("拷贝系统临时目录到") + x + QStringLiteral("时出错"));
            return false;
        }
    }
    OperationPath = QStringLiteral("%1\\%2").arg(x).arg(qid);
    RunLog(QStringLiteral("TwebServer.CopyMaterialTo Out"));
    return true;
}

// Empty when the description picture is not in the program's subjects folder, for example before
// CopyFileToSubjects has run.
QString TwebServer::GetPicturePath() const
{
    const QString q = QString::number(PaperInfo.questionid);
    const QString path = QStringLiteral("%1subjects\\%2\\%2.png").arg(win::ProgramDir(), q);
    return pathutil::FileExists(path) ? path : QString();
}
