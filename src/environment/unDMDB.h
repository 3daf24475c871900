#pragma once
// The environment data module: the state that the environment procedures share (the
// virtual drive, the folder set of the run, the programs to close, the browser
// snapshot, the step table, the environment-check results), the central
// report-and-exit procedure, and a few small services.
#include <QObject>
#include <QString>
#include <QStringList>

#include "log/RunLog.h"
#include "log/unLogCtrl.h"
#include "question/StepInfo.h"

// The examinee record of the run; StuNO is the examinee number ("YYYYMMDDHHNNSS").
struct TStudentsRec {
    QString StuNO;
    QString fields[13];
};

// Process-wide shared variables of the module.
extern QString LaunchData; // the launch URL after the scheme prefix ("" = none)
extern QString strCurDisk; // virtual drive letter without colon, "" = plain folder
extern TStudentsRec TStudents;

// The state of one run, in the groups the environment procedures share. It exists for
// the whole process (before the data module is created as well), so every part reads
// and writes it without asking whether the data module exists yet; the data module's
// end clears it (RunContext() then holds the initial values again).
struct TRunFolders {
    QString StuExamDataRoot = QStringLiteral("D:\\"); // copy of the exam root for folder paths
    QString FavoritesDir; // the user's Favorites folder
    // The folder set of the run (all with trailing backslash unless noted).
    QString ExamRoot; // StuExamData root after AdjustPath
    QString UploadRoot; // upload folder after AdjustPath
    QString ProgramDir; // program folder
    QString SubjectsDir; // program folder + "subjects\"
    QString IEMaterialDir; // program folder + "img2\operation\IE" (no backslash)
    QString ExamineeDir; // {R}{N}\ .
    QString PracticeDir; // {R}{N}\{N}\ .
    QString QuestionDir; // {R}{N}\{N}\{Q}\ .
    QString StepFile; // path of the step file
    QString PrevExamineeDir; // StuExamData root + old StuNO ("" when none)
    QString RunDownloadDir; // run download folder (set by the website client)
    QString TempQuestionDir; // %TEMP%\subjects\{Q}, where the material was unpacked ("" = none)
};

// Config.ini's addresses and mode.
struct TSiteConfig {
    QString WebUrl;
    QString UserLoginUrl;
    QString DownloadPageUrl; // Config.ini "Download"
    bool ProductionFormat = true; // negation of KelTamry_DEBUG
    // With the school's site set for the PC: the only origins the run fetches from
    // (environment/Config.h); empty without one.
    QStringList AllowedOrigins;
};

// The programs the exit closes.
struct TProgramsToClose {
    QString ProgramToClose;
    QString RecorderToClose;
};

// What the environment check found.
struct TEnvironmentCheck {
    QString VersionCode; // code passed to the environment checker
    QString SoftDownloadUrl; // software download page
    QStringList MissingNames;
    QStringList MissingCodes;
};

// Values of the launch data kept for later use.
struct TLaunchValues {
    QString OwnerId;
    QString K12Stage;
    QString LaunchOperationType;
};

// The step table (read by the step-file reader) and the last step found.
struct TStepTable {
    TTamryQuestionStepInfos StepInfos;
    TTamryQuestionStepInfo CurrentStep;
};

struct TRunContext {
    TRunFolders folders;
    TSiteConfig site;
    TProgramsToClose programs;
    TEnvironmentCheck check;
    TLaunchValues launch;
    TStepTable steps;
    QString LastMessage; // text of the last report handed to TDM::ReportAndExit
    bool exitCleanUpRan = false;
};

// The run context of the process; always exists. The browser snapshot
// (BrowserSnapshot() in BrowserState.h) is the browser's part of it.
TRunContext& RunContext();
// The run's program folder with trailing backslash (the process's own before the
// configuration was read).
QString RunProgramDir();
// The run's exam root (the configured one, else the StuExamData root).
QString RunExamRoot();

// The data module: the procedures over the run context. Its creation fills the
// context's Favorites folder and empty check lists, its end clears the context.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    void DataModuleCreate();

    // Report a problem: prompt (style 1, "提示信息"), log (MSG_ERROR), and with Quit
    // run the exit clean-up and end the application with exit code 0.
    static void ReportAndExit(const QString& text, bool showBox, bool writeLog, bool quit);
    // The exit clean-up of ReportAndExit without the prompt and the end: empties the
    // examinee folder, ends the auxiliary programs and the operation software, removes
    // the virtual drive, restores the browser state and deletes the temporary files.
    // Each step is best effort; running it again is harmless.
    static void ExitCleanUp();
    // True once the exit clean-up has run.
    static bool ExitCleanUpRan() { return RunContext().exitCleanUpRan; }

    // One log line of the run (RunLog, with the sender's name in front); nothing before
    // a logger exists.
    static void WriteLog(const QString& text, const QObject* sender = nullptr, int level = MSG_ERROR);

    static QString GetFavoritesDir();
    static QString GetDesktopDir();
    static bool ExtractArchive(const QString& archiveFile, const QString& targetDir, const QString& password);
    static bool DriveReady(const QString& path);
    // Plain text of an RTF text, at most 65520 characters.
    static QString RtfToText(const QString& rtf);
    static void ReadLocalVersion(QString& version);
};

// The one data module of the process (created at program start).
extern TDM* DM;

// Ending the application from anywhere, also from inside a modal prompt: sets the
// process-wide "quitting" flag, leaves every running event loop (the nested loops of
// modal windows first, then the main loop) with exit code 0; when no loop runs yet,
// the main loop ends as soon as it starts. Code that continues after a call that may
// end the application checks ApplicationQuitting() and stops.
void TerminateApplication();
bool ApplicationQuitting();
