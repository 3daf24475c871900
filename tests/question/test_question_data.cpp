// The paper file, the step table and the operation-type tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include "CaptureLog.h"
#include "support/TestEnv.h"
#include "question/AppPaths.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "question/OperationTypes.h"
#include "question/PaperXml.h"
#include "question/StepTable.h"

using pravik::test::ScopedMemoryLog;
using pravik::test::TestEnv;

namespace {

// Writes a file into a fresh folder and returns its Windows path.
QString writeFile(const QString& name, const QByteArray& content)
{
    // The counter gives every call its own folder (q1, q2, ...), so a case never reads a file
    // written by an earlier loop pass.
    static int n = 0;
    const QString dir = TestEnv::freshDir(QStringLiteral("q%1").arg(++n));
    // The file is written through the host path with '/'.
    QFile f(dir + QLatin1Char('/') + name);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a helper that returns
    // a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The readers take Windows paths, so the same location is returned in Windows form.
    return win::fromHost(dir + QLatin1Char('/') + name);
}

// A minimal paper: the moduleid goes in paperinfo, and the quest elements go into questions
// verbatim.
QByteArray paper(const QByteArray& moduleid, const QByteArray& quests)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<paper><paperinfo><moduleid>" + moduleid
        + "</moduleid></paperinfo><questions>" + quests + "</questions></paper>";
}

// The id is inserted unescaped, which lets the declaration case pass the entity reference "&x;" as
// the questionid.
QByteArray quest(const QByteArray& id, const QByteArray& type = "5", const QByteArray& op = "6")
{
    return "<quest><questionid>" + id
        + "</questionid><score>10</score><questiondescription>描述</questiondescription>"
          "<questiontype>"
        + type + "</questiontype><knowledgep>知识点</knowledgep><operationtype>" + op
        + "</operationtype></quest>";
}

// Builds one step row with questionid 7 and autoid 1 fixed. Only knowledge, para1, para2 and
// isscore vary.
QByteArray stepRow(const QByteArray& knowledge, const QByteArray& para1 = "", const QByteArray& para2 = "",
                   const QByteArray& isscore = "1")
{
    QByteArray r = "<queststep><questionid>7</questionid><autoid>1</autoid><knowledge>" + knowledge
        + "</knowledge>"
          "<para1>"
        + para1 + "</para1><para2>" + para2 + "</para2>";
    // Emits empty elements <para3/> to <para9/>, so the row has every parameter element.
    for (int i = 3; i <= 9; ++i)
        r += "<para" + QByteArray::number(i) + "/>";
    return r + "<isscore>" + isscore
        + "</isscore><scoregene>1</scoregene><rightcount>0</rightcount><wrongcount>0</wrongcount></"
          "queststep>";
}

// A group row, a sibling of the step rows that the step table skips.
const QByteArray kGroup = "<tOperationStepGroups><groupid>1</groupid></tOperationStepGroups>";

QByteArray steps(const QByteArray& rows)
{
    return "<?xml version=\"1.0\"?>\n<questionsteps>" + rows + "</questionsteps>";
}

// The step table stores document names as GB18030 bytes in Base64. This builds that form so tests
// can compare the decoded names.
QByteArray gbkBase64(const QString& name)
{
    QStringEncoder enc("GB18030");
    const QByteArray bytes = enc.encode(name);
    return bytes.toBase64();
}

} // namespace

// Each case starts from the sentinel 99 in questionid and operationtype. Every refused case
// expects both to stay 99, so a failed read leaves them unset. The "empty quest" case succeeds but
// still keeps 99, because missing elements overwrite nothing.
TEST(PaperXml, Cases)
{
    struct Case {
        const char* what;
        QByteArray xml;
        bool ok;
        qint32 questionid;
        qint32 operationtype;
    };
    // The questionid is an entity reference declared in an internal document type declaration. The
    // reader refuses any such declaration, so this case fails.
    const QByteArray dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE paper [<!ENTITY x \"123\">]>\n"
                           "<paper><paperinfo><moduleid>1</moduleid></paperinfo><questions>"
        + quest("&x;") + "</questions></paper>";
    // "0012" reads as 12, and "12a" is refused. A zero moduleid, questionid or operationtype is
    // refused. With two quests, only the first one's values are stored.
    const Case cases[] = {
        {"plain", paper("3", quest("1234")), true, 1234, 6},
        {"moduleid 0", paper("0", quest("1234")), false, 99, 99},
        {"empty quest keeps launch values", paper("3", "<quest/>"), true, 99, 99},
        {"two quests: the first counts", paper("3", quest("11", "5", "7") + quest("22", "5", "8")), true, 11,
         7},
        {"leading zeros", paper("3", quest("0012")), true, 12, 6},
        {"questionid 0", paper("3", quest("0")), false, 99, 99},
        {"operationtype 0", paper("3", quest("5", "5", "0")), false, 99, 99},
        {"questionid not a number", paper("3", quest("12a")), false, 99, 99},
        {"no questions element", "<paper><paperinfo><moduleid>3</moduleid></paperinfo></paper>", false, 99,
         99},
        {"malformed", "<paper><paperinfo><moduleid>3</moduleid>", false, 99, 99},
        {"document type declaration", dtd, false, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPaperInfo info;
        info.questionid = 99;
        info.operationtype = 99;
        // Each case gets a fresh folder from writeFile, even though the file name repeats.
        const QString path = writeFile(QStringLiteral("Paper.xml"), c.xml);
        EXPECT_EQ(ReadPaperXml(path, info), c.ok);
        EXPECT_EQ(info.questionid, c.questionid);
        EXPECT_EQ(info.operationtype, c.operationtype);
    }
}

// Checks that the remaining fields are filled on success. It also checks that a successful read
// logs exactly an entry line and an exit line.
TEST(PaperXml, ReadsEveryValueAndLogs)
{
    ScopedMemoryLog log;
    TPaperInfo info;
    const QString path = writeFile(
        QStringLiteral("Paper.xml"),
        paper("7",
              "<quest><questionid>42</questionid><score>12.5</score>"
              "<questiondescription>做题</questiondescription><questiontype>5</questiontype>"
              "<knowledgep>表格</knowledgep><operationtype>7</operationtype></quest>"));
    ASSERT_TRUE(ReadPaperXml(path, info));
    EXPECT_EQ(info.moduleid, 7);
    // Score is read as a floating-point value, so "12.5" keeps its fraction.
    EXPECT_DOUBLE_EQ(info.score, 12.5);
    EXPECT_EQ(info.questiondescription, QStringLiteral("做题"));
    EXPECT_EQ(info.knowledgep, QStringLiteral("表格"));
    EXPECT_EQ(info.questiontype, 5);
    EXPECT_EQ(log->lines,
              (QStringList{QStringLiteral("TwebServer.ReadPaperXml In"),
                           QStringLiteral("TwebServer.ReadPaperXml Out")}));
    // A path to a missing file returns false.
    EXPECT_FALSE(ReadPaperXml(win::fromHost(TestEnv::root()) + QStringLiteral("\\none.xml"), info));
}

// Group rows before, between and after step rows are dropped. The table holds only the two step
// rows, at indexes 0 and 1.
TEST(StepTable, GroupRowsFirstAreSkippedWithoutGaps)
{
    TTamryQuestionStepInfos table;
    const QString path = writeFile(
        QStringLiteral("7.xml"),
        steps(kGroup + kGroup + stepRow("6002", "a") + kGroup + stepRow("7002", "b")));
    ASSERT_TRUE(GetPaperQuestionStep(table, path));
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[0].knowledge, QStringLiteral("6002"));
    EXPECT_EQ(table[1].para1, QStringLiteral("b"));
    // A filled table is not read again.
    EXPECT_TRUE(GetPaperQuestionStep(table, QStringLiteral("Z:\\does\\not\\exist.xml")));
}

// Each failure (a step row missing its elements, a type declaration, a wrong root element) returns
// false and leaves the table empty. It logs exactly three lines, all with the same error prefix.
TEST(StepTable, FailuresAreLoggedThreeTimes)
{
    const struct {
        const char* what;
        QByteArray xml;
    } cases[] = {
        {"missing element", steps("<queststep><knowledge>6002</knowledge></queststep>")},
        {"document type declaration",
         "<?xml version=\"1.0\"?><!DOCTYPE questionsteps [<!ENTITY a \"b\">]><questionsteps/>"},
        {"wrong top element", "<steps/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMemoryLog log;
        TTamryQuestionStepInfos table;
        EXPECT_FALSE(GetPaperQuestionStep(table, writeFile(QStringLiteral("s.xml"), c.xml)));
        EXPECT_TRUE(table.isEmpty());
        // ASSERT stops the test at the first wrong count, before the prefix loop runs on an
        // unexpected list.
        ASSERT_EQ(log->lines.size(), 3);
        for (const QString& l : log->lines)
            EXPECT_TRUE(l.startsWith(QStringLiteral("TDM.GetPaperQuestionStep ERROR: "))) << qPrintable(l);
    }
}

// The table holds two 6002 rows (isscore 1, then 0), an 8002 row with its name in para2, a 6002
// row with empty para1, a 14001 row with no parameters, and a 7002 row whose para1 is padded with
// blanks.
TEST(StepTable, LookupsOnTheTable)
{
    TTamryQuestionStepInfos table;
    ASSERT_TRUE(GetPaperQuestionStep(
        table,
        writeFile(QStringLiteral("7.xml"),
                  steps(stepRow("6002", gbkBase64(QStringLiteral("春天.doc")), "", "1")
                        + stepRow("6002", "c2Vjb25k", "", "0")
                        + stepRow("8002", "", gbkBase64(QStringLiteral("演示.ppt"))) + stepRow("6002", "")
                        + stepRow("14001")
                        + stepRow("7002", "  " + gbkBase64(QStringLiteral("表.xls")) + " ")))));
    TTamryQuestionStepInfo current;
    // Returns the first row whose knowledge matches and copies it into current.
    ASSERT_TRUE(FindStepByKnowledge(table, QStringLiteral("6002"), current));
    EXPECT_EQ(current.isscore, QStringLiteral("1")); // the first of the two 6002 steps
    current.autoid = QStringLiteral("kept");
    // Matching is exact: "6002 " with a trailing blank finds nothing, and current keeps its
    // earlier contents.
    EXPECT_FALSE(FindStepByKnowledge(table, QStringLiteral("6002 "), current));
    EXPECT_EQ(current.autoid, QStringLiteral("kept"));

    // The 14001 and 8002 rows put groups 14 and 8 in the table. No row gives group 13.
    EXPECT_TRUE(HasKnowledgeGroup(table, 14));
    EXPECT_TRUE(HasKnowledgeGroup(table, 8));
    EXPECT_FALSE(HasKnowledgeGroup(table, 13));

    QStringList expected;
    // Entries are "questionid|decoded name" in table order. The 8002 row gives its para2 name, and
    // the 7002 name loses its blank padding. The empty 6002 row and the 14001 row give nothing.
    ASSERT_TRUE(ExpectedSaveFiles(table, 7, expected));
    EXPECT_EQ(expected,
              (QStringList{QStringLiteral("7|春天.doc"), QStringLiteral("7|second"),
                           QStringLiteral("7|演示.ppt"), QStringLiteral("7|表.xls")}));

    QString answer;
    // Takes the saved paths, the prior answer entries and the folder "Y:\7\".
    MatchSavedFiles(table, 7,
                    {QStringLiteral("Y:\\7\\春天.DOC"), QStringLiteral("Y:\\7\\other.doc"),
                     QStringLiteral("y:\\7\\表.xls")},
                    answer, {QStringLiteral("7=7|表.xls")}, QStringLiteral("Y:\\7\\"));
    // Entries are joined by "<>". "春天.DOC" matches the table's "春天.doc" regardless of case and is
    // written in the table's spelling. "other.doc" matches no row. "表.xls" appears once, although
    // both the prior entry and a saved path name it.
    EXPECT_EQ(answer, QStringLiteral("7|表.xls<>7|春天.doc"));
}

// Reading the table accepts a non-numeric knowledge. The EConvertError comes only later, from the
// lookups that convert knowledge to a number.
TEST(StepTable, KnowledgeThatIsNotANumberRaises)
{
    TTamryQuestionStepInfos table;
    ASSERT_TRUE(GetPaperQuestionStep(
        table, writeFile(QStringLiteral("7.xml"), steps(stepRow("6002") + stepRow("abc")))));
    EXPECT_THROW(HasKnowledgeGroup(table, 14), EConvertError);
    QStringList list;
    EXPECT_THROW(ExpectedSaveFiles(table, 7, list), EConvertError);
}

// The level comes from the first queststep element, even if a group row precedes it: 19005 gives 0
// and 19006 gives 1. An empty file, a row without knowledge, text that is not XML and a missing
// file all give 0.
TEST(StepTable, IpStepLevel)
{
    const struct {
        QByteArray xml;
        int level;
    } cases[] = {
        {steps(stepRow("19005")), 0},
        {steps(stepRow("19006")), 1},
        {steps(kGroup + stepRow("19006")), 1}, // the first "queststep", wherever it stands
        {"<questionsteps/>", 0},
        {steps("<queststep><autoid>1</autoid></queststep>"), 0},
        {"not xml", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.constData());
        EXPECT_EQ(IpStepLevel(writeFile(QStringLiteral("Step.xml"), c.xml)), c.level);
    }
    EXPECT_EQ(IpStepLevel(QStringLiteral("Z:\\no\\Step.xml")), 0);
}

// One row per operation type: how its exercise starts, the desktop mode, what the
// answer archive keeps and whether its program path must name an existing file. The
// start sequence, the answer archive and the desktop all branch on these columns.
TEST(OperationTypes, EveryTypeStartsAndKeepsItsAnswerAsTheTableSays)
{
    using M = TStartMode;
    using K = TAnswerKeeping;
    // One operation type's expected start mode, desktop mode, answer keeping and program-existence
    // check.
    struct Row {
        int type;
        TStartMode start;
        int desktopMode;
        TAnswerKeeping keeping;
        bool pathMustExist;
    };
    // Only types 4, 22, 23 and 26 have a nonzero desktop mode, each equal to its type number.
    // Types 19 and the other simulated-desktop types start with mode 0.
    const Row rows[] = {
        {1, M::Nothing, 0, K::AnswerText, false},
        {2, M::Nothing, 0, K::AnswerText, false},
        {3, M::Program, 0, K::AnswerText, true},
        {4, M::SimulatedDesktop, 4, K::AnswerText, false},
        {5, M::Explorer, 0, K::DesktopShortcuts, false},
        {6, M::FileStart, 0, K::DocumentMark, true},
        {7, M::FileStart, 0, K::DocumentMark, true},
        {8, M::FileStart, 0, K::DocumentMark, true},
        {9, M::Program, 0, K::AnswerText, true},
        {10, M::Program, 0, K::Favorites, false},
        {11, M::Typing, 0, K::AnswerText, false},
        {12, M::Program, 0, K::MailAccount, false}, // started by name ("msimn"), as 10
        {13, M::Program, 0, K::AnswerText, true},
        {14, M::Photoshop, 0, K::AnswerText, true},
        {15, M::Program, 0, K::AnswerText, true},
        {16, M::FileStart, 0, K::DocumentMark, true},
        {17, M::Program, 0, K::AnswerText, true},
        {18, M::Program, 0, K::AnswerText, true},
        {19, M::SimulatedDesktop, 0, K::AnswerText, false},
        {20, M::Program, 0, K::AnswerText, true},
        {21, M::Program, 0, K::AnswerText, true},
        {22, M::SimulatedDesktop, 22, K::AnswerText, false},
        {23, M::SimulatedDesktop, 23, K::AnswerText, false},
        {24, M::Explorer, 0, K::AnswerText, false},
        {25, M::Nothing, 0, K::AnswerText, false},
        {26, M::SimulatedDesktop, 26, K::OperationList, false},
        {27, M::FileStart, 0, K::AnswerText, false},
        {28, M::RecentDocuments, 0, K::AnswerText, false},
        {29, M::FileStart, 0, K::AnswerText, false},
        {30, M::MailServer, 0, K::AnswerText, true},
        {31, M::FileStart, 0, K::AnswerText, true},
        {32, M::FileStart, 0, K::AnswerText, false},
        {33, M::Program, 0, K::AnswerText, true},
        {34, M::FileStart, 0, K::AnswerText, true},
        {35, M::Program, 0, K::AnswerText, true},
        {36, M::Program, 0, K::AnswerText, true},
        {37, M::Program, 0, K::AnswerText, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(OperationStartMode(r.type), r.start);
        EXPECT_EQ(StartDesktopMode(r.type), r.desktopMode);
        EXPECT_EQ(OperationAnswerKeeping(r.type), r.keeping);
        EXPECT_EQ(OperationPathMustExist(r.type), r.pathMustExist);
        // StartsSoftware is not a column of its own: it must be true exactly for the Program,
        // FileStart, Photoshop and MailServer start modes.
        EXPECT_EQ(StartsSoftware(r.type),
                  r.start == M::Program || r.start == M::FileStart || r.start == M::Photoshop
                      || r.start == M::MailServer);
        // Only type 10 is a browser question.
        EXPECT_EQ(IsBrowserQuestion(r.type), r.type == 10);
    }
    // Types outside 1 to 37 start nothing, keep plain answer text and start no software.
    for (int outside : {0, 38, -1}) {
        EXPECT_EQ(OperationStartMode(outside), M::Nothing);
        EXPECT_EQ(OperationAnswerKeeping(outside), K::AnswerText);
        EXPECT_FALSE(StartsSoftware(outside));
    }
}

// The file start's column: which program is opened on which step's document, or
// whether the recorder launcher takes over.
TEST(OperationTypes, FileStartOpensTheDocumentOrTheRecorderTheTableNames)
{
    using F = TFileStartKind;
    // One file-start row. Program and knowledge strings are empty where the kind does not use
    // them.
    const struct {
        const char* row;
        int type;
        TFileStartKind kind;
        const char* program;
        const char* document;
        const char* recorder;
        bool inPara2;
        bool officeDocument; // the scoring engine reads the document through the office suite
    } rows[] = {
        {"word", 6, F::Document, "WINWORD.EXE", "6002", "", false, true},
        {"excel", 7, F::Document, "EXCEL.EXE", "7002", "", false, true},
        {"powerpoint_para2_first", 8, F::Document, "POWERPNT.EXE", "8002", "", true, true},
        {"frontpage_para2_first", 16, F::Document, "FRONTPG.EXE", "16001", "", true, false},
        {"paint_recorder_closes_paint", 27, F::Recorder, "mspaint.exe", "", "", false, false},
        {"wordpad_word_step_or_recorder", 29, F::DocumentOrRecorder, "wordpad.exe", "6002", "29002", false,
         true},
        {"acdsee_recorder", 31, F::Recorder, "", "", "", false, false},
        {"sound_recorder", 32, F::Recorder, "", "", "", false, false},
        {"fotocanvas_recorder", 34, F::Recorder, "", "", "", false, false},
        {"browser_is_no_file_start", 10, F::None, "", "", "", false, false},
        {"unknown_type", 38, F::None, "", "", "", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        // OperationFileStart returns the whole column for the type. Types 10 and 38 have no column
        // and get kind None with empty strings.
        const TFileStart f = OperationFileStart(r.type);
        EXPECT_EQ(f.kind, r.kind);
        EXPECT_EQ(f.program, QString::fromUtf8(r.program));
        EXPECT_EQ(f.documentKnowledge, QString::fromUtf8(r.document));
        EXPECT_EQ(f.recorderKnowledge, QString::fromUtf8(r.recorder));
        EXPECT_EQ(f.documentInPara2, r.inPara2);
        EXPECT_EQ(GradedFromOfficeDocument(r.type), r.officeDocument);
        // Every type with a file start column starts by the file start.
        EXPECT_EQ(r.kind != F::None, OperationStartMode(r.type) == TStartMode::FileStart);
        // The recording starts have their console, and no other type has one.
        const TRecorder recorder = OperationRecorder(r.type);
        // Type 29 counts as recording, because it may fall back to the recorder when its document
        // step is absent.
        const bool records = r.kind == F::Recorder || r.kind == F::DocumentOrRecorder;
        EXPECT_EQ(!recorder.console.isEmpty() && !recorder.program.isEmpty() && !recorder.logFile.isEmpty(),
                  records);
    }
}

// The desktop-set questions: the toolbar's continue button, the IP question's mode
// from its step level, and what the desktop offers in each mode.
TEST(OperationTypes, DesktopModesOfferTheHotSpotsOfTheirQuestion)
{
    // Runs over every type from 0 to 38. Only types 4, 19, 23 and 26 offer the continue button,
    // and only type 19 takes its mode from IpStepLevel.
    for (int type = 0; type <= 38; ++type) {
        SCOPED_TRACE(type);
        const bool desktopSet = type == 4 || type == 19 || type == 23 || type == 26;
        EXPECT_EQ(OffersContinueButton(type), desktopSet);
        EXPECT_EQ(DesktopModeIsStepLevel(type), type == 19);
    }
    using N = TDesktopNetwork;
    using W = TDesktopIEWindow;
    // DesktopFeatures takes a mode, not a type. Modes 0 and 1 are the IP step levels, with the
    // network on. Mode 26 leaves the network unchanged and shows the recycle bin. The values 19
    // and 5 are not modes and get the defaults: network off and nothing offered.
    const struct {
        const char* row;
        int mode;
        TDesktopNetwork network;
        bool iis, ie;
        TDesktopIEWindow window;
        bool operationLabel, recycleBin;
    } rows[] = {
        {"ip_step_level_0", 0, N::On, false, false, W::None, false, false},
        {"ip_step_level_1", 1, N::On, false, false, W::None, false, false},
        {"iis", 4, N::Off, true, false, W::None, false, false},
        {"ftp", 22, N::Off, false, true, W::Ftp, true, false},
        {"ie_settings", 23, N::Off, false, true, W::IESet, false, false},
        {"windows_virtual_keeps_the_network", 26, N::Unchanged, false, false, W::MyComputer, false, true},
        {"ip_type_is_no_mode", 19, N::Off, false, false, W::None, false, false},
        {"unknown_mode", 5, N::Off, false, false, W::None, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const TDesktopFeatures f = DesktopFeatures(r.mode);
        EXPECT_EQ(f.network, r.network);
        EXPECT_EQ(f.iisHotSpot, r.iis);
        EXPECT_EQ(f.ieHotSpot, r.ie);
        EXPECT_EQ(f.ieWindow, r.window);
        EXPECT_EQ(f.operationLabelEnabled, r.operationLabel);
        EXPECT_EQ(f.recycleBin, r.recycleBin);
    }
}

TEST(OperationTypes, CheckEnvResult)
{
    // Each case gives an operation type, a comma-separated list of available version codes and the
    // code expected back, or empty.
    const struct {
        int type;
        const char* available;
        const char* result;
    } cases[] = {
        {33, "23,33", "33"}, {37, "23,33", "23"}, {6, "3,2", "2"},    {6, "4,5", ""},
        {6, "", ""},         {14, "121", "121"},  {10, "100", "100"}, {30, "100", "100"},
        {6, "12,3", "3"},    {4, "1,2,3", ""},    {11, "1", ""},      {26, "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(CheckEnvResult(c.type, QString::fromUtf8(c.available)), QString::fromUtf8(c.result));
    }
    // Type 28 and the unknown type 99 both return empty, and each logs one error line naming the
    // type.
    ScopedMemoryLog log;
    EXPECT_EQ(CheckEnvResult(28, QStringLiteral("1,2")), QString());
    EXPECT_EQ(CheckEnvResult(99, QStringLiteral("1,2")), QString());
    EXPECT_EQ(log->lines,
              (QStringList{QStringLiteral("CheckEnvResult ERROR: 位置操作类型=28 "),
                           QStringLiteral("CheckEnvResult ERROR: 位置操作类型=99 ")}));
}

TEST(OperationTypes, NamesAndVersions)
{
    const struct {
        int type;
        const char* name;
    } names[] = {
        {4, "IIS设置题"}, {8, "Powerpoint"}, {19, "IP设置题"},   {22, "上传下载题"},  {23, "IE设置题"},
        {28, ""},         {29, "wordpad"},   {31, "ACDSee 5.0"}, {34, "Fotocanvas3"}, {37, "Powerpoint 2007"},
        {0, ""},          {38, ""}};
    // With true, GetOperationName returns the display name. Types 28, 0 and 38 have none.
    for (const auto& n : names)
        EXPECT_EQ(GetOperationName(n.type, true), QString::fromUtf8(n.name)) << n.type;
    // With false, it returns a short internal name instead.
    EXPECT_EQ(GetOperationName(22, false), QStringLiteral("UpDown"));
    EXPECT_EQ(GetOperationName(6, false), QStringLiteral("Word"));
    // Every listed type has a name except 28, and every code of a type's list a version name.
    for (int t = 1; t <= 37; ++t) {
        EXPECT_EQ(GetOperationName(t).isEmpty(), t == 28) << t;
        // Every code in a type's version list must have a version name.
        for (const QString& code : OperationVersionCodes(t).split(QLatin1Char(','), Qt::SkipEmptyParts))
            EXPECT_FALSE(GetSoftVersionName(code.toInt()).isEmpty()) << t << " " << qPrintable(code);
    }
    EXPECT_EQ(GetSoftVersionName(121), QStringLiteral("PhotoShop CS3"));
    EXPECT_EQ(GetSoftVersionName(170), QStringLiteral("画图"));
    // A code outside the version tables, such as 6, has no name.
    EXPECT_EQ(GetSoftVersionName(6), QString());
    EXPECT_EQ(GetSoftVersionName(44), QStringLiteral("Outlook 2010"));
}

TEST(OperationTypes, ProgramPaths)
{
    using win::Hive;
    // Registers the open commands the lookup reads: class keys under HKCR, and one App Paths key
    // under HKLM.
    win::RegWriteString(Hive::HKCR, QStringLiteral("wordhtmlfile\\shell\\open\\command"), QString(),
                        QStringLiteral("\"C:\\Office\\WINWORD.EXE\" /n /dde \"%1\""));
    win::RegWriteString(Hive::HKCR, QStringLiteral("Flash.Doc\\shell\\open\\command"), QString(),
                        QStringLiteral("\"C:\\Flash\\Flash.exe\" %1"));
    win::RegWriteString(Hive::HKCR, QStringLiteral("excelhtmlfile\\shell\\open\\command"), QString(),
                        QStringLiteral("\"C:\\Office\\EXCEL.EXE\""));
    win::RegWriteString(
        Hive::HKLM,
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\FotoCanvas3.exe"), QString(),
        QStringLiteral("\"C:\\FC3\\FotoCanvas3.exe\""));

    // The quotes are stripped and "/n" is kept, while "/dde" and "%1" are dropped from the
    // registered command.
    EXPECT_EQ(GetAppPath(QStringLiteral("wordhtmlfile")), QStringLiteral("C:\\Office\\WINWORD.EXE /n"));
    EXPECT_EQ(GetAppPath(QStringLiteral("excelhtmlfile")), QStringLiteral("C:\\Office\\EXCEL.EXE"));
    // A class with no registered command yields an empty path.
    EXPECT_EQ(GetAppPath(QStringLiteral("nosuchclass")), QString());

    // Types 6 and 35 share the same class, and type 13 finds its path through the third class of
    // its list. Type 34 is read from App Paths. Types 8 and 31 have nothing registered and get an
    // empty path. Types 11, 10, 30 and 22 get fixed text, and types 99, 28 and 26 get "w".
    const struct {
        int type;
        const char* path;
    } cases[] = {
        {6, "C:\\Office\\WINWORD.EXE /n"},
        {35, "C:\\Office\\WINWORD.EXE /n"},
        {7, "C:\\Office\\EXCEL.EXE"},
        {13, "C:\\Flash\\Flash.exe"}, // third class of the list
        {8, ""},
        {34, "C:\\FC3\\FotoCanvas3.exe"},
        {31, ""},
        {11, "打字题"},
        {10, "IEXPLORE.EXE"},
        {30, "MailBox\\AspServer.exe"},
        {99, "w"},
        {28, "w"},
        {26, "w"},
        {22, "FTP"},
        {27, ""}, // mspaint.exe cannot be started here
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOpPathByOpId(c.type), QString::fromUtf8(c.path)) << c.type;
}
