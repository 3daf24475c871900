#pragma once
// Operation types 1..37: the display name of each type, where its software is found,
// which installed versions satisfy it, and how the exercise starts.
#include <QString>

// Display name; "" for a type without one. chineseCaption matters for type 22 only.
QString GetOperationName(int type, bool chineseCaption = true);
// Program path or marker of the type ("w" for every type not listed).
QString GetOpPathByOpId(int type);
// The first code of the type's version list that occurs as a whole item in the
// comma-separated available list; "" otherwise.
QString CheckEnvResult(int type, const QString& available);
// Name of a software version code; "" for an unknown code.
QString GetSoftVersionName(int code);
// The comma-separated version codes of the type ("" for none or no row).
QString OperationVersionCodes(int type);

// How the start sequence starts a question of this type.
enum class TStartMode {
    Nothing, // nothing is started (1, 2, 25, 28's software, unknown types)
    Program, // TStartApp with the path of GetOpPathByOpId
    Explorer, // explorer.exe on the operation folder
    FileStart, // OpenSepcialOp
    Typing, // the typing window
    SimulatedDesktop, // the simulated desktop, mode = StartDesktopMode
    Photoshop, // the Photoshop thread
    RecentDocuments, // type 28: Photoshop preferences, nothing is started
    MailServer, // type 30
};
TStartMode OperationStartMode(int type);

// What the answer archive keeps of a question of the type beside its answer line.
enum class TAnswerKeeping {
    AnswerText, // the answer line only
    DesktopShortcuts, // 5: the desktop's shortcuts, put back on Continue
    Favorites, // 10: the browser's favourites, put back on Continue
    OperationList, // 26: the operation answer list, flattened into the answer
    DocumentMark, // 6, 7, 8, 16: a "[subjectanslist]" entry for the saved document
    MailAccount, // 12: the answer line; the examinee's mail account is prepared at the start
};
TAnswerKeeping OperationAnswerKeeping(int type);
// The browser question (10): its work needs no material folder and it starts the
// local site server.
bool IsBrowserQuestion(int type);
// Mode of the simulated desktop for types 4, 22, 23, 26 (19 takes IpStepLevel); 0 else.
int StartDesktopMode(int type);
// True for the type whose desktop mode is the step level of its step file (IpStepLevel,
// 0 or 1) instead of StartDesktopMode: the IP question (19).
bool DesktopModeIsStepLevel(int type);
// True for the desktop-set questions whose toolbar offers "续做本题" (4, 19, 23, 26).
bool OffersContinueButton(int type);

// What the simulated desktop offers in a desktop mode.
enum class TDesktopNetwork {
    Off, // the network hot spot and the network toolbar button disabled
    On, // enabled, with the network's start action (the IP question's modes 0 and 1)
    Unchanged, // left as they are (26)
};
// The window a double click on the desktop's IE hot spot opens.
enum class TDesktopIEWindow { None, Ftp, IESet, MyComputer };
struct TDesktopFeatures {
    TDesktopNetwork network = TDesktopNetwork::Off;
    bool iisHotSpot = false; // the IIS hot spot enabled (4)
    bool ieHotSpot = false; // the IE hot spot enabled (22, 23)
    TDesktopIEWindow ieWindow = TDesktopIEWindow::None; // what the IE hot spot opens (22, 23, 26)
    bool operationLabelEnabled = false; // 22
    bool recycleBin = false; // 26: clock, recycle bin and the operation label shown
};
// The features of the desktop in a mode: the mode of a type (StartDesktopMode) or the
// IP question's step level; an unknown mode offers nothing.
TDesktopFeatures DesktopFeatures(int desktopMode);

// How the file start (OpenSepcialOp) opens a question of the type.
enum class TFileStartKind {
    None,
    Document, // the step's document in the type's program, else the program (6, 7, 8, 16)
    Recorder, // the recorder launcher (27, 31, 32, 34)
    DocumentOrRecorder, // 29: the Word step's document, else the recorder step
};
struct TFileStart {
    TFileStartKind kind = TFileStartKind::None;
    QString program; // image name of the program (the program to close); "" for none
    QString documentKnowledge; // knowledge code of the step that names the document
    QString recorderKnowledge; // DocumentOrRecorder: knowledge code of the recorder step
    bool documentInPara2 = false; // the step names the document in para2 first (8, 16), else para1
};
TFileStart OperationFileStart(int type);
// The console that records what the student does in a recorded program (Paint,
// WordPad, the image viewers, the sound recorder), started from the program folder
// beside the program it watches.
struct TRecorder {
    QString program; // image name of the recorded program
    QString console; // image name of the console
    QString title; // the program's name in the messages and log lines
    QString logFile; // the console's log file in the question folder
    QString
        wakeWindowClass; // "" or the class of the program's window that is told to show its menu command 621
};
// The recorder of a type whose file start records (Recorder, DocumentOrRecorder); an
// empty program for every other type.
TRecorder OperationRecorder(int type);
// True for the types whose step document is an office document (a Word, Excel or
// PowerPoint knowledge code names it): the scoring engine reads it through the office suite.
bool GradedFromOfficeDocument(int type);
// True for the software types whose path from GetOpPathByOpId must name an existing
// file to count as installed (every program, file-start, Photoshop and mail-server
// type except 10, 27, 29, 32, whose path is a program name).
bool OperationPathMustExist(int type);
// True for the types that start software: a program, a document, Photoshop or the
// mail server.
bool StartsSoftware(int type);
