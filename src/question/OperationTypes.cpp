/*
 * Answers each per-operation-type question from one table. kRows holds one row per type and
 * findRow picks it. Most exported functions read one part of that row and fall back to an empty or
 * neutral value when the type has no row. GetOpPathByOpId turns a row's path kind into a program
 * path, either by reading the registry through AppPaths or by test-starting the program. The
 * version codes in a row index kVersions, and CheckEnvResult matches them against the versions the
 * machine reports.
 */
#include "question/OperationTypes.h"

#include <QStringList>

#include "common/DelimitedText.h"
#include "question/AppPaths.h"
#include "log/RunLog.h"

namespace {

// How GetOpPathByOpId uses args. Literal returns args[0] as it is. Command tries the class names
// in order through GetAppPath. AppPaths looks up the exe name. CanStart returns the exe name only
// if it starts.
enum PathKind { PathLiteral, PathCommand, PathAppPaths, PathCanStart };

// The recorder console of a recorded program.
struct RecorderRow {
    const char* program = nullptr;
    const char* console = nullptr;
    const char* title = nullptr;
    const char* logFile = nullptr;
    const char* wakeWindowClass = nullptr;
};

// kind decides whether the question starts with a document, with a recorder console, or with
// either. The knowledge strings are codes such as "6002". documentInPara2 says the document name
// is in para2 rather than para1.
struct FileStartRow {
    TFileStartKind kind = TFileStartKind::None;
    const char* program = nullptr;
    const char* documentKnowledge = nullptr;
    const char* recorderKnowledge = nullptr;
    bool documentInPara2 = false;
    RecorderRow recorder = {};
};

// The desktop-set questions: the continue button, the desktop's features, and whether
// the mode is the step level.
struct DesktopRow {
    bool continueButton = false;
    TDesktopFeatures features;
    bool modeIsStepLevel = false;
};

struct OpRow {
    int type;
    const char* name; // nullptr: no display name
    const char* altName; // type 22 without the Chinese caption
    // Rows without a version list (for example types 1 and 2) have codes nullptr, and
    // CheckEnvResult logs an error for them. Rows with codes "" need no check and get "" silently.
    PathKind kind;
    // Unused trailing entries are null, and the PathCommand loop stops at the first null. Type 13
    // uses all four.
    const char* args[4]; // literal, class names, exe name
    const char* codes; // nullptr: error log; "": none
    TStartMode start;
    // Nonzero only for simulated-desktop rows. Type 19's 19 is never returned by StartDesktopMode
    // because its mode is the step level.
    int desktopMode;
    TAnswerKeeping keeping = TAnswerKeeping::AnswerText;
    bool pathIsProgramName = false; // the path need not name an existing file
    FileStartRow fileStart = {};
    DesktopRow desktop = {};
};

using M = TStartMode;
using K = TAnswerKeeping;
using N = TDesktopNetwork;
using W = TDesktopIEWindow;

// A document start has no recorder knowledge and an empty recorder row.
constexpr FileStartRow document(const char* program, const char* knowledge, bool inPara2 = false)
{
    return {TFileStartKind::Document, program, knowledge, nullptr, inPara2};
}
// A recorded program watched by its console; `program`: the program to close, if any.
constexpr FileStartRow recorder(RecorderRow console, const char* program = nullptr)
{
    // A recorder start carries no document knowledge and never reads the document from para2.
    return {TFileStartKind::Recorder, program, nullptr, nullptr, false, console};
}

// The desktop of a desktop-set question; continueButton: the toolbar offers "续做本题".
constexpr DesktopRow desk(bool continueButton, TDesktopFeatures features, bool modeIsStepLevel = false)
{
    return {continueButton, features, modeIsStepLevel};
}

// clang-format off
const OpRow kRows[] = {
    {1, "C", nullptr, PathLiteral, {"C"}, nullptr, M::Nothing, 0},
    {2, "Logo", nullptr, PathLiteral, {"logo"}, nullptr, M::Nothing, 0},
    {3, "VF", nullptr, PathCommand, {"Visual.FoxPro.Project"}, nullptr, M::Program, 0},
    {4, "IIS设置题", nullptr, PathLiteral, {"IISSet"}, "", M::SimulatedDesktop, 4, K::AnswerText, false, {}, desk(true, {.iisHotSpot = true})},
    {5, "Windows", nullptr, PathLiteral, {"Windows"}, "", M::Explorer, 0, K::DesktopShortcuts},
    {6, "Word", nullptr, PathCommand, {"wordhtmlfile"}, "1,2,3", M::FileStart, 0, K::DocumentMark, false, document("WINWORD.EXE", "6002")},
    {7, "Excel", nullptr, PathCommand, {"excelhtmlfile"}, "10,11,12", M::FileStart, 0, K::DocumentMark, false, document("EXCEL.EXE", "7002")},
    {8, "Powerpoint", nullptr, PathCommand, {"powerpointhtmlfile"}, "20,21,22", M::FileStart, 0, K::DocumentMark, false, document("POWERPNT.EXE", "8002", true)},
    {9, "Access", nullptr, PathCommand, {"Accesshtmlfile"}, "30,31,32", M::Program, 0},
    {10, "IE", nullptr, PathLiteral, {"IEXPLORE.EXE"}, "100", M::Program, 0, K::Favorites, true},
    {11, "Type", nullptr, PathLiteral, {"打字题"}, "", M::Typing, 0},
    {12, "Outlook", nullptr, PathLiteral, {"msimn"}, "40,41,42", M::Program, 0, K::MailAccount, true},
    {13,
     "Flash",
     nullptr,
     PathCommand,
     {"Flash.DebugFile", "Flash.FlashProjectFile", "Flash.Doc", "Flash.FLA"},
     "110,111,112",
     M::Program,
     0},
    {14,
     "Photoshop",
     nullptr,
     PathCommand,
     {"Photoshop.fileinfo", "Photoshop.Image.8"},
     "120,121",
     M::Photoshop,
     0},
    {15, "Dreamweaver", nullptr, PathCommand, {"Dreamweaver.Library.Item"}, "130", M::Program, 0},
    {16, "Frontpage", nullptr, PathCommand, {"fphtmlfile"}, "50,51,52", M::FileStart, 0, K::DocumentMark, false, document("FRONTPG.EXE", "16001", true)},
    {17, "VB", nullptr, PathCommand, {"VisualBasic.Project"}, "60,61", M::Program, 0},
    {18, "Java", nullptr, PathCommand, {"JCreator.java"}, "140", M::Program, 0},
    {19, "IP设置题", nullptr, PathLiteral, {"IP"}, "", M::SimulatedDesktop, 19, K::AnswerText, false, {}, desk(true, {.network = N::On}, true)},
    {20, "Premiere", nullptr, PathCommand, {"Adobe.Premiere.Project"}, "150", M::Program, 0},
    {21, "CoolEditPro", nullptr, PathCommand, {"samplevision.file"}, "160", M::Program, 0},
    {22, "上传下载题", "UpDown", PathLiteral, {"FTP"}, nullptr, M::SimulatedDesktop, 22, K::AnswerText, false, {}, desk(false, {.ieHotSpot = true, .ieWindow = W::Ftp, .operationLabelEnabled = true})},
    {23, "IE设置题", nullptr, PathLiteral, {"IESet"}, "", M::SimulatedDesktop, 23, K::AnswerText, false, {}, desk(true, {.ieHotSpot = true, .ieWindow = W::IESet})},
    {24, "OPAll", nullptr, PathLiteral, {"w"}, nullptr, M::Explorer, 0},
    {25, "Apply", nullptr, PathLiteral, {"w"}, nullptr, M::Nothing, 0},
    {26, "Windows Virtual", nullptr, PathLiteral, {"w"}, "", M::SimulatedDesktop, 26, K::OperationList, false, {}, desk(true, {.network = N::Unchanged, .ieWindow = W::MyComputer, .recycleBin = true})},
    {27, "Mspaint", nullptr, PathCanStart, {"mspaint.exe"}, "170", M::FileStart, 0, K::AnswerText, true, recorder({"mspaint.exe", "ConsoleTest.exe", "画图", "Mspaint.kel", "MSPaintApp"}, "mspaint.exe")},
    {28, nullptr, nullptr, PathLiteral, {"w"}, nullptr, M::RecentDocuments, 0},
    {29, "wordpad", nullptr, PathCanStart, {"wordpad.exe"}, "180", M::FileStart, 0, K::AnswerText, true, {TFileStartKind::DocumentOrRecorder, "wordpad.exe", "6002", "29002", false, {"wordpad.exe", "WordPadConsole.exe", "写字板", "wordpad.kel"}}},
    {30, "MailBox", nullptr, PathLiteral, {"MailBox\\AspServer.exe"}, "100", M::MailServer, 0},
    {31, "ACDSee 5.0", nullptr, PathAppPaths, {"FotoCanvas2.exe"}, nullptr, M::FileStart, 0, K::AnswerText, false, recorder({"FotoCanvas2.exe", "ACDconsole.exe", "ACDSee", "ACDSee.kel"})},
    {32, "SndRec", nullptr, PathCanStart, {"sndrec32.exe"}, "200", M::FileStart, 0, K::AnswerText, true, recorder({"sndrec32.exe", "SndRecConsole.exe", "录音", "sndrec.kel"})},
    {33, "Access 2007", nullptr, PathCommand, {"Accesshtmlfile"}, "33", M::Program, 0},
    {34, "Fotocanvas3", nullptr, PathAppPaths, {"FotoCanvas3.exe"}, "190", M::FileStart, 0, K::AnswerText, false, recorder({"FotoCanvas3.exe", "FotoCanvas3Console.exe", "ACDSee6", "ACDSee6.kel"})},
    {35, "Word 2007", nullptr, PathCommand, {"wordhtmlfile"}, "4", M::Program, 0},
    {36, "Excel 2007", nullptr, PathCommand, {"excelhtmlfile"}, "13", M::Program, 0},
    {37, "Powerpoint 2007", nullptr, PathCommand, {"powerpointhtmlfile"}, "23", M::Program, 0},
};
// clang-format on

struct VersionRow {
    // The codes in an OpRow's codes string refer to these. For example, type 6's "1,2,3" stands
    // for Word 2000, XP and 2003.
    int code;
    const char* name;
};

const VersionRow kVersions[] = {
    {1, "Word 2000"},        {2, "Word XP"},          {3, "Word 2003"},
    {4, "Word 2007"},        {5, "Word 2010"},        {10, "Excel 2000"},
    {11, "Excel XP"},        {12, "Excel 2003"},      {13, "Excel 2007"},
    {14, "Excel 2010"},      {20, "PowerPoint 2000"}, {21, "PowerPoint XP"},
    {22, "PowerPoint 2003"}, {23, "PowerPoint 2007"}, {24, "PowerPoint 2010"},
    {30, "Access 2000"},     {31, "Access XP"},       {32, "Access 2003"},
    {33, "Access 2007"},     {34, "Access 2010"},     {40, "Outlook 2000"},
    {41, "Outlook XP"},      {42, "Outlook 2003"},    {43, "Outlook 2007"},
    {44, "Outlook 2010"},    {50, "FrontPage 2000"},  {51, "FrontPage XP"},
    {52, "FrontPage 2003"},  {53, "FrontPage 2007"},  {54, "FrontPage 2010"},
    {60, "VB 6.0"},          {61, "VB 2005"},         {100, "IE"},
    {110, "Flash 8.0"},      {111, "Flash MX 2004"},  {112, "Flash CS5.5"},
    {120, "PhotoShop 8.0"},  {121, "PhotoShop CS3"},  {130, "DreamWeaver 2004"},
    {140, "JCreator 3.5"},   {150, "Premiere 6.0"},   {160, "CoolEditPro 2.1"},
    {170, "画图"},           {180, "写字板"},         {190, "ACDSEE 6.0"},
    {200, "录音机"},
};

// Linear search that returns the first row with the type. Types 1 to 37 each have exactly one row,
// and any other type gives nullptr.
const OpRow* findRow(int type)
{
    for (const OpRow& r : kRows)
        if (r.type == type)
            return &r;
    return nullptr;
}

} // namespace

// altName is used only when chineseCaption is false and the row has one. Type 22 gives "UpDown"
// without the Chinese caption and "上传下载题" with it. Type 28 and unknown types give "".
QString GetOperationName(int type, bool chineseCaption)
{
    RunLog(QStringLiteral("udmdb.GetOperationName in "));
    QString name;
    if (const OpRow* r = findRow(type)) {
        const char* n = (!chineseCaption && r->altName) ? r->altName : r->name;
        if (n)
            name = QString::fromUtf8(n);
    }
    RunLog(QStringLiteral("udmdb.GetOperationName out "));
    return name;
}

QString GetOpPathByOpId(int type)
{
    RunLog(QStringLiteral("TwebServer.GetOpPathByOpId in "));
    // An unknown type gets "w".
    QString path = QStringLiteral("w");
    if (const OpRow* r = findRow(type)) {
        switch (r->kind) {
        case PathLiteral:
            path = QString::fromUtf8(r->args[0]);
            break;
        case PathCommand:
            // Cleared so that a type none of whose classes resolves yields "" rather than "w".
            path.clear();
            for (const char* cls : r->args) {
                if (!cls)
                    break;
                // Trimming removes the blank that GetAppPath leaves where "%1" was cut. Type 13,
                // for example, takes the first of its four classes that has an open command.
                path = GetAppPath(QString::fromUtf8(cls)).trimmed();
                if (!path.isEmpty())
                    break;
            }
            break;
        case PathAppPaths:
            path = GetAppPathsEntry(QString::fromUtf8(r->args[0]));
            break;
        case PathCanStart: {
            const QString exe = QString::fromUtf8(r->args[0]);
            // Starting and ending the program is a side effect of every path query for types 27,
            // 29 and 32.
            path = CanStart(exe) ? exe : QString();
            break;
        }
        }
    }
    RunLog(QStringLiteral("TwebServer.GetOpPathByOpId Out "));
    return path;
}

// "" both for an unknown type and for a row with no version list.
QString OperationVersionCodes(int type)
{
    const OpRow* r = findRow(type);
    return (r && r->codes) ? QString::fromUtf8(r->codes) : QString();
}

// Returns the first version code of the row, in the row's own order, that appears in available. If
// available holds "3" and "1" for type 6, the result is "1".
QString CheckEnvResult(int type, const QString& available)
{
    const OpRow* r = findRow(type);
    // The "" case is checked before the null case, so rows that need no check are never logged as
    // errors.
    if (r && r->codes && !*r->codes)
        return {};
    if (!r || !r->codes) {
        RunLog(QStringLiteral("CheckEnvResult ERROR: 位置操作类型=%1 ").arg(type));
        return {};
    }
    // Nothing is available, so no version matches.
    if (available.isEmpty())
        return {};
    const QStringList have = delimited::Split(available);
    const QStringList codes = delimited::Split(QString::fromUtf8(r->codes));
    for (const QString& c : codes)
        if (have.contains(c))
            return c;
    return {};
}

// "" for any code not in kVersions.
QString GetSoftVersionName(int code)
{
    for (const VersionRow& v : kVersions)
        if (v.code == code)
            return QString::fromUtf8(v.name);
    return {};
}

// Unknown types start nothing.
TStartMode OperationStartMode(int type)
{
    const OpRow* r = findRow(type);
    return r ? r->start : TStartMode::Nothing;
}

// Type 4 gives 4. Type 19 gives 0 because its mode is the step level. Every type that does not
// start a simulated desktop also gives 0.
int StartDesktopMode(int type)
{
    const OpRow* r = findRow(type);
    return (r && r->start == TStartMode::SimulatedDesktop && !r->desktop.modeIsStepLevel) ? r->desktopMode
                                                                                          : 0;
}

bool DesktopModeIsStepLevel(int type)
{
    const OpRow* r = findRow(type);
    return r && r->desktop.modeIsStepLevel;
}

bool OffersContinueButton(int type)
{
    const OpRow* r = findRow(type);
    return r && r->desktop.continueButton;
}

// Searched by desktop mode, not by type, and the first simulated-desktop row in table order that
// matches wins. Modes 0 and 1 match type 19 and give its network features. Mode 19 matches no row
// and gives the default features.
TDesktopFeatures DesktopFeatures(int desktopMode)
{
    for (const OpRow& r : kRows) {
        if (r.start != TStartMode::SimulatedDesktop)
            continue;
        // The step level is 0 or 1 (IpStepLevel).
        const bool match = r.desktop.modeIsStepLevel ? (desktopMode == 0 || desktopMode == 1)
                                                     : r.desktopMode == desktopMode;
        if (match)
            return r.desktop.features;
    }
    return {};
}

// Rows without a file start give kind None and empty strings. An unknown type gives a default
// TFileStart.
TFileStart OperationFileStart(int type)
{
    const OpRow* r = findRow(type);
    if (!r)
        return {};
    // Null table entries become empty strings.
    auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    const FileStartRow& f = r->fileStart;
    return {f.kind, text(f.program), text(f.documentKnowledge), text(f.recorderKnowledge), f.documentInPara2};
}

// Empty for rows with no recorder. Type 29 yields the WordPad console with an empty wake window
// class.
TRecorder OperationRecorder(int type)
{
    const OpRow* r = findRow(type);
    if (!r)
        return {};
    auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    const RecorderRow& c = r->fileStart.recorder;
    return {text(c.program), text(c.console), text(c.title), text(c.logFile), text(c.wakeWindowClass)};
}

// Type 6 ("6002") and type 29 ("6002", document or recorder) count. Type 16 does not, because its
// "16001" has five characters.
bool GradedFromOfficeDocument(int type)
{
    const TFileStart start = OperationFileStart(type);
    if (start.kind != TFileStartKind::Document && start.kind != TFileStartKind::DocumentOrRecorder)
        return false;
    // Word 6xxx, Excel 7xxx, PowerPoint 8xxx.
    const QString& k = start.documentKnowledge;
    return k.size() == 4
        && (k.startsWith(QLatin1Char('6')) || k.startsWith(QLatin1Char('7'))
            || k.startsWith(QLatin1Char('8')));
}

// Explorer, typing, the simulated desktop and the other remaining modes start no program of their
// own.
bool StartsSoftware(int type)
{
    switch (OperationStartMode(type)) {
    case TStartMode::Program:
    case TStartMode::FileStart:
    case TStartMode::Photoshop:
    case TStartMode::MailServer:
        return true;
    default:
        return false;
    }
}

// Type 6 must have an existing path. Type 10 starts a program but only names it, so it gives
// false. Type 5 starts Explorer and gives false as well.
bool OperationPathMustExist(int type)
{
    const OpRow* r = findRow(type);
    return r && StartsSoftware(type) && !r->pathIsProgramName;
}

// Unknown types keep the answer text.
TAnswerKeeping OperationAnswerKeeping(int type)
{
    const OpRow* r = findRow(type);
    return r ? r->keeping : TAnswerKeeping::AnswerText;
}

// Only type 10 keeps its answer as favourites.
bool IsBrowserQuestion(int type) { return OperationAnswerKeeping(type) == TAnswerKeeping::Favorites; }
