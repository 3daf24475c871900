#pragma once
// The website client object of one exercise: it creates the log, fetches and checks
// the launch data, downloads the question package and puts it in place, and owns the
// question record of the run.
#include <QString>
#include <functional>
#include <memory>

#include "log/unLogCtrl.h"
#include "question/PaperInfo.h"
#include "question/TQuestion.h"
#include "scoring/pfEngine.h"
#include "web/uWebTamryApi.h"

// The fixed password of the material archives.
inline constexpr const char* kMaterialPassword = "morvane";

// Bounds of the question's files (the material: webhttp::MaxDownloadBytes()): far
// above any paper, step file or description picture, far below what would fill the
// disk or the memory of the readers that read them whole.
inline constexpr qint64 kMaxPaperBytes = qint64(16) << 20; // Paper.xml and the step file
inline constexpr qint64 kMaxPictureBytes = qint64(32) << 20; // the description picture

// The refusals of what is too large: the launch data, and a question file (what it
// is, its bound in bytes).
inline const QString kLaunchAnswerTooLargePrompt = QStringLiteral(
    "Tamry网返回的试题信息过大，已拒绝接收，程序将退出！");
QString DownloadTooLargePrompt(const QString& what, qint64 maxBytes);
// The refusals of a material: over the archive's bounds (environment/ArchiveExtract.h),
// too large for the free space of a folder it goes to.
inline const QString kMaterialTooLargePrompt = QStringLiteral(
    "试题素材过大，已拒绝解压！\r\n系统即将关闭，请在Tamry网上重新练习本题。");
QString DiskSpacePrompt(const QString& folder, qint64 needed, qint64 free);

// How the website client reports a failure that ends the run (the data module's
// ReportAndExit by default). Tests install a recorder; returns the previous hook.
using TReportAndExitHook = std::function<void(const QString& text, bool showBox, bool writeLog, bool quit)>;
TReportAndExitHook SetWebReportAndExit(TReportAndExitHook hook);
// How the website client opens a page in the browser (OpenUrl by default).
using TOpenUrlHook = std::function<qintptr(const QString& url)>;
TOpenUrlHook SetWebOpenUrl(TOpenUrlHook hook);

// Reports through the installed hook (or the data module) and opens a page through
// the installed hook (or OpenUrl).
void WebReportAndExit(const QString& text, bool showBox, bool writeLog, bool quit);
qintptr WebOpenUrl(const QString& url);

// Flags of the running exercise set by SoftStart: the question's steps contain
// Photoshop steps; it is a recent-documents question (operation type 28).
extern bool bPsSteps;
extern bool bRecentDocs;

// The windows that SoftStart shows: the typing window (not modal) and the simulated
// desktop (modal: returns when the student has left it). The GUI installs them at
// start-up; without them those questions cannot start.
struct TSoftStartWindows {
    std::function<void(TQuestion* question)> showTyping;
    std::function<void(TQuestion* question, int setOperation, const QString& title, const QString& picture)>
        showDesktop;
};
void SetSoftStartWindows(TSoftStartWindows windows);

// True when the local version compares below the required one as plain text (code
// by code), or when the required version is empty.
bool NewerClientRequired(const QString& required, const QString& local);

class TwebServer {
public:
    // Creates the log writer (program folder + "zovovozuz.log") and installs it as the
    // process-wide logger, in the data module and in the form poster; sets the base
    // URL from the data module and the run download folder.
    TwebServer();
    ~TwebServer();

    bool Download();
    bool AnalysisQuest(const QString& response);
    bool VerifyValue();
    // The version check: true when a newer client is required. An exception shows,
    // logs and quits with "版本检测失败：" + message and gives false.
    bool CheckVersion();
    bool ClearAndCreateQuestionidDir();
    bool CopyFileToSubjects(const QString& downloadDir);
    // The material archive within its bounds and with room for its unpacking and its
    // copies; else the refusal's prompt, the application ends and false.
    bool MaterialFits(const QString& archive);
    bool CopyMaterialTo(const QString& practiceDir);
    // Program folder + "subjects\Q\Q.png" when that file exists, else "".
    QString GetPicturePath() const;
    // Fetches url into the file path (a Windows path), whole or not at all; a file of
    // more than maxBytes (0: webhttp::MaxDownloadBytes()) is refused with *tooLarge set.
    bool DownloadToFile(const QString& url, const QString& path, qint64 maxBytes = 0,
                        bool* tooLarge = nullptr);
    bool ReadPaperXml(const QString& fileName);
    QString GetOpPathByOpId(int type);

    // Starts the question's working environment (QuestionWorkStart.cpp): the software,
    // the folder, the simulated desktop or the typing window. True when it started.
    bool SoftStart();
    // "续做本题": starts it again on the existing question record.
    bool SoftStart_Continue();

    // The final save of the answer archive at submission (webServerHandIn.cpp).
    bool SaveOp(const QString& archivePath);
    // The score upload: true when the website accepted the score.
    bool UploadScore(const TPfInfo& info);
    bool doup(const QString& evaluation);

    QString StuNO; // examinee number of the run
    QString OperationPath; // question folder in the practice folder
    TPaperInfo PaperInfo;
    std::unique_ptr<TWebTamry> WebTamry;
    std::unique_ptr<TQuestion> Question; // created by the start sequence
    QString BaseURL;
    QString DownloadDir; // run download folder, no trailing backslash
    QString StepFilePath; // program folder + "subjects\Q\Q.xml" once copied
    ILogCtrlPtr Logger;

private:
    QString questFolder(const QString& base) const;
};
