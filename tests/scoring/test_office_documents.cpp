// Office questions graded on the documents themselves: documents made and changed by
// LibreOffice (through the samples' script) in every format the questions use, graded
// with the office samples' own step tables.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "DocumentReader.h"
#include "OfficeConverter.h"
#include "OfficeTerms.h"
#include "ScoringRule.h"
#include "OfficeScript.h"
#include "ScoringTestFiles.h"
#include "OfficeTestSupport.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "support/TestEnv.h"

using namespace pravik::test;

namespace {

// One office sample: folder is also the kind sent to the script. document is the name the document
// step looks for, whatever format the saved file really has.
struct OfficeSample {
    const char* folder;
    const char* document; // the file its document step names
    int questId;
    QStringList formats; // every format the question may be saved in
    QStringList mistakes; // those of the script (samples/office-documents.py)
};

const QList<OfficeSample>& samples()
{
    // Built once. Word comes first, and both the probe formats and the fallback of sample() rely
    // on that.
    static const QList<OfficeSample> list = {
        {"word",
         "春天.doc",
         6001,
         {"doc", "docx", "rtf", "odt"},
         {"title-font", "title-size", "title-align", "body-font", "body-size", "body-indent", "no-line"}},
        {"excel",
         "成绩.xls",
         7001,
         {"xls", "xlsx", "ods"},
         {"value", "formula", "number-format", "sheet-name"}},
        {"powerpoint", "春游.ppt", 8001, {"ppt", "pptx", "odp"}, {"title", "layout", "transition"}},
    };
    return list;
}

// An unknown folder name yields the first sample (word) instead of failing.
const OfficeSample& sample(const QString& folder)
{
    for (const OfficeSample& s : samples())
        if (folder == QLatin1String(s.folder))
            return s;
    return samples().first();
}

// Filled once by SetUpTestSuite and shared by every test. If g_made stays false, each test stops
// in SetUp and prints g_scriptLog.
QString g_fixtures;
QByteArray g_scriptLog;
bool g_made = false;

QString solvedPath(const OfficeSample& s, const QString& format)
{
    // For example fixtures/word/solved.docx.
    return g_fixtures + QLatin1Char('/') + QLatin1String(s.folder) + QStringLiteral("/solved.") + format;
}

// A mistake is saved in one of the formats in turn, so that every reader meets some.
QString mistakePath(const OfficeSample& s, const QString& mistake)
{
    // The mistake's position picks the format. Word's seven mistakes over four formats go doc,
    // docx, rtf, odt, doc, docx, rtf, so no-line (index 6) is saved as .rtf and excel's sheet-name
    // (index 3 of 3 formats) as .xls.
    const int i = int(s.mistakes.indexOf(mistake));
    return g_fixtures + QLatin1Char('/') + QLatin1String(s.folder) + QLatin1Char('/') + mistake
        + QLatin1Char('.') + s.formats.at(i % s.formats.size());
}

// The reader's own document: emphasis, line spacing and a table (see the script).
QString probePath(const QString& format) { return g_fixtures + QStringLiteral("/probe.") + format; }

QString materialPath(const OfficeSample& s)
{
    // The sample's untouched material in the source tree, e.g. samples/word/material/春天.doc.
    return TestEnv::sourceDir() + QStringLiteral("/samples/") + QLatin1String(s.folder)
        + QStringLiteral("/material/") + QString::fromUtf8(s.document);
}

class OfficeGrading : public ::testing::Test {
protected:
    // Runs once for the suite. All jobs go to a single RunOfficeJobs call, so one office session
    // writes every fixture: 11 word, 7 excel, 6 powerpoint and 4 probe documents.
    static void SetUpTestSuite()
    {
        g_fixtures = TestEnv::freshDir(QStringLiteral("office-fixtures"));
        // The engine's conversions share one profile, prepared by the first of them.
        qputenv("PRAVIK_ENGINE_OFFICE_PROFILE",
                QFile::encodeName(g_fixtures + QStringLiteral("/engine-profile")));
        QList<OfficeJob> jobs;
        for (const OfficeSample& s : samples()) {
            QDir().mkpath(g_fixtures + QLatin1Char('/') + QLatin1String(s.folder));
            const QString kind = s.folder;
            for (const QString& f : s.formats)
                jobs.append({QStringLiteral("solve"), kind, materialPath(s), {}, solvedPath(s, f)});
            for (const QString& m : s.mistakes)
                jobs.append({QStringLiteral("solve"), kind, materialPath(s), m, mistakePath(s, m)});
        }
        for (const QString& f : samples().first().formats)
            jobs.append({QStringLiteral("make"), QStringLiteral("probe-word"), probePath(f)});
        g_made = RunOfficeJobs(jobs, g_fixtures, &g_scriptLog);
    }

    void SetUp() override { ASSERT_TRUE(g_made) << g_scriptLog.toStdString(); }

    // The sample's question with file (none when empty) saved as its document in the
    // question folder, graded.
    static ScoringOutcome grade(const OfficeSample& s, const QString& file, const QByteArray& bytes = {})
    {
        // A fresh root per call, so gradings never see each other's files.
        const QString root = TestEnv::freshDir(QStringLiteral("grade"));
        const QString src = TestEnv::sourceDir() + QStringLiteral("/samples/") + QLatin1String(s.folder);
        QFile::copy(src + QStringLiteral("/Paper.xml"), root + QStringLiteral("/Paper.xml"));
        QFile::copy(src + QStringLiteral("/Step.xml"), root + QStringLiteral("/Step.xml"));
        // Written as Latin-1, e.g. "[strOpsList]\r\n6001=1)True". The text is ASCII, so no ANSI
        // conversion is needed.
        WriteHostFile(root + QStringLiteral("/ans.zt"),
                      QStringLiteral("[strOpsList]\r\n%1=1)True\r\n").arg(s.questId).toLatin1());
        const QString question = root + QStringLiteral("/practice/") + QString::number(s.questId);
        QDir().mkpath(question);
        // The file is always saved under the step's name, e.g. a docx copied to 春天.doc, so the
        // reader has to tell the format from the content.
        const QString target = question + QLatin1Char('/') + QString::fromUtf8(s.document);
        // A path copies that file. Otherwise non-null bytes are written, so an empty but non-null
        // array makes an empty file. With both absent, no document exists.
        if (!file.isEmpty())
            QFile::copy(file, target);
        else if (!bytes.isNull())
            WriteHostFile(target, bytes);
        ScoringInput in;
        in.paperFile = win::fromHost(root + QStringLiteral("/Paper.xml"));
        in.stepFile = win::fromHost(root + QStringLiteral("/Step.xml"));
        in.ansFile = win::fromHost(root + QStringLiteral("/ans.zt"));
        in.ansPath = win::fromHost(root + QStringLiteral("/practice"));
        in.questId = s.questId;
        return ScoreExercise(in);
    }

    // The numbers (1-based) of the steps that failed.
    static QList<int> failedSteps(const ScoringOutcome& out)
    {
        // Remarks are taken as one per step, in step order. A remark containing "：错误" marks its
        // step as failed, numbered from 1.
        QList<int> failed;
        for (int i = 0; i < out.remarks.size(); ++i)
            if (out.remarks.at(i).contains(QStringLiteral("：错误")))
                failed << i + 1;
        return failed;
    }
};

std::string describe(const ScoringOutcome& out)
{
    // Error and remarks together, for assertion messages.
    return (out.error + QLatin1Char('\n') + out.remarks.join('\n')).toStdString();
}

} // namespace

TEST_F(OfficeGrading, SolvedDocumentScoresFullInEveryFormat)
{
    // Every sample in every format it may be saved in must pass all scored steps and earn the full
    // 10.
    for (const OfficeSample& s : samples())
        for (const QString& format : s.formats) {
            SCOPED_TRACE(std::string(s.folder) + " saved as ." + format.toStdString());
            const ScoringOutcome out = grade(s, solvedPath(s, format));
            ASSERT_TRUE(out.ok) << describe(out);
            EXPECT_EQ(out.passedSteps, out.scoredSteps) << describe(out);
            EXPECT_DOUBLE_EQ(out.score, 10) << describe(out);
        }
}

TEST_F(OfficeGrading, EachWrongPropertyFailsExactlyItsStepAndSaysWhatItFound)
{
    struct Case {
        const char* folder;
        const char* mistake;
        int step; // the one step that fails
        const char* detail; // what its remark says it found
    };
    // Each mistake breaks one property, so exactly one step fails, and its remark names both the
    // value found and the one required.
    const Case cases[] = {
        {"word", "title-font", 2, "标题字体为 宋体，应为 黑体"},
        {"word", "title-size", 2, "标题字号为 三号(16磅)，应为 二号(22磅)"},
        {"word", "title-align", 2, "标题对齐方式为 左对齐，应为 居中"},
        {"word", "body-font", 3, "正文字体为 楷体，应为 宋体"},
        {"word", "body-size", 3, "正文字号为 四号(14磅)，应为 小四(12磅)"},
        {"word", "body-indent", 3, "正文首行缩进为 0.0磅(约0.0字符)，应为 2字符"},
        {"word", "no-line", 4, "文末段落为 “同学们在操场上放风筝，笑声传得很远很远。”"},
        {"excel", "value", 2, "单元格C4值为 “59”，应为 “95”"},
        {"excel", "formula", 3, "单元格D2公式为 “=B2+C2”，应为 “=SUM(B2:C2)”"},
        {"excel", "number-format", 4, "单元格B2数字格式为 “0.0”，应为 “0.00”"},
        {"excel", "sheet-name", 5, "工作表为 成绩"},
        {"powerpoint", "title", 2, "第1张幻灯片标题为 “秋游计划”，应为 春游计划"},
        {"powerpoint", "layout", 3, "第2张幻灯片版式为 仅标题，应为 标题和内容"},
        {"powerpoint", "transition", 4, "第1张幻灯片切换效果为 溶解，应为 淡出"},
    };
    for (const Case& c : cases) {
        const OfficeSample& s = sample(QString::fromLatin1(c.folder));
        const QString file = mistakePath(s, QString::fromLatin1(c.mistake));
        // The trace shows the suffix, which tells which format's reader met this mistake.
        SCOPED_TRACE(std::string(c.folder) + " " + c.mistake + " (" + QFileInfo(file).suffix().toStdString()
                     + ")");
        const ScoringOutcome out = grade(s, file);
        ASSERT_TRUE(out.ok) << describe(out);
        EXPECT_EQ(failedSteps(out), QList<int>{c.step}) << describe(out);
        // Guards remarks.at(step - 1) below.
        ASSERT_GE(out.remarks.size(), c.step);
        EXPECT_TRUE(out.remarks.at(c.step - 1).contains(QString::fromUtf8(c.detail))) << describe(out);
    }
}

TEST_F(OfficeGrading, UntouchedMaterialEarnsOnlyTheDocumentStep)
{
    for (const OfficeSample& s : samples()) {
        SCOPED_TRACE(s.folder);
        // The material exists under the right name, so step 1 passes. Everything the steps ask is
        // still undone, so no other step passes.
        const ScoringOutcome out = grade(s, materialPath(s));
        ASSERT_TRUE(out.ok) << describe(out);
        EXPECT_EQ(out.passedSteps, 1) << describe(out);
        EXPECT_FALSE(failedSteps(out).contains(1)) << describe(out);
    }
}

TEST_F(OfficeGrading, ReaderGivesEmphasisLineSpacingAndTablesInEveryWordFormat)
{
    // Reads the probe documents directly with doc::ReadDocument, without scoring, in each word
    // format.
    for (const QString& format : samples().first().formats) {
        SCOPED_TRACE(format.toStdString());
        const doc::ReadResult r = doc::ReadDocument(probePath(format));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.document.kind, doc::Kind::Text);
        // Keeps the last paragraph with that text. The pointer refers into r.document, which lives
        // for the whole iteration.
        const doc::Paragraph* emphasised = nullptr;
        for (const doc::Paragraph& p : r.document.paragraphs)
            if (p.text == QStringLiteral("强调的一段文字"))
                emphasised = &p;
        ASSERT_NE(emphasised, nullptr);
        ASSERT_FALSE(emphasised->runs.isEmpty());
        for (const doc::Run& run : emphasised->runs) {
            EXPECT_TRUE(run.props.bold);
            EXPECT_TRUE(run.props.italic);
            EXPECT_TRUE(run.props.underline);
        }
        EXPECT_NEAR(emphasised->lineSpacingFactor, 1.5, 0.01);
        const doc::Paragraph& title = r.document.paragraphs.first();
        EXPECT_EQ(title.text, QStringLiteral("标题"));
        EXPECT_FALSE(title.runs.first().props.bold);
        EXPECT_NEAR(title.lineSpacingFactor, 1, 0.01);
        // One table of two rows. The second row has three cells, the middle one "合计", and an empty
        // first cell must read as an empty string.
        ASSERT_EQ(r.document.tables.size(), 1);
        const doc::Table& t = r.document.tables.first();
        ASSERT_EQ(t.rows.size(), 2);
        ASSERT_EQ(t.rows.at(1).size(), 3);
        EXPECT_EQ(t.rows.at(1).at(1), QStringLiteral("合计"));
        EXPECT_EQ(t.rows.at(0).at(0), QString());
    }
}

TEST_F(OfficeGrading, MissingOrUnreadableDocumentFailsItsStepsWithADetail)
{
    // bytes decides what grade() writes. A null array leaves no file; an empty non-null one makes
    // an empty file.
    struct Case {
        const char* row;
        const char* folder;
        QByteArray bytes; // null: no file
        bool fileStepPasses;
        const char* detail;
    };
    // Half of a solved docx serves as a truncated package.
    const QByteArray docx = ReadHostFile(solvedPath(sample(QStringLiteral("word")), QStringLiteral("docx")));
    const Case cases[] = {
        {"missing", "word", QByteArray(), false, "文档“春天.doc”不存在"},
        {"empty file", "word", QByteArray(""), true, "文档是空文件"},
        {"plain text", "excel", QByteArray("name,score\n"), true, "无法识别的文档格式"},
        {"broken package", "word", QByteArray("PK\x03\x04 not really a zip"), true, "已损坏"},
        {"truncated package", "word", docx.left(docx.size() / 2), true, "已损坏"},
        {"broken binary file", "powerpoint",
         QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\x17'), true, "无法打开"},
        {"workbook as a text document", "word",
         ReadHostFile(solvedPath(sample(QStringLiteral("excel")), QStringLiteral("ods"))), true,
         "文档是电子表格，应为文字文档"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const OfficeSample& s = sample(QString::fromLatin1(c.folder));
        const ScoringOutcome out = grade(s, {}, c.bytes);
        ASSERT_TRUE(out.ok) << describe(out);
        QList<int> expected;
        // A missing file fails every step from 1. Otherwise the file step (1) passes and steps 2
        // through scoredSteps fail.
        for (int i = c.fileStepPasses ? 2 : 1; i <= out.scoredSteps; ++i)
            expected << i;
        EXPECT_EQ(failedSteps(out), expected) << describe(out);
        // Starts at index 1: every remark except the file step's must carry the reason the
        // document could not be read.
        for (int i = 1; i < out.remarks.size(); ++i)
            EXPECT_TRUE(out.remarks.at(i).contains(QString::fromUtf8(c.detail))) << describe(out);
    }
}

TEST_F(OfficeGrading, ConversionPastItsTimeLimitEndsTheOfficeSuiteWithAllItsProcesses)
{
    // A fresh profile of its own, so the suite's prepared one is not reused and the conversion
    // must first prepare it.
    const QString profile = TestEnv::freshDir(QStringLiteral("slow-profile"));
    const QByteArray saved = qgetenv("PRAVIK_ENGINE_OFFICE_PROFILE");
    qputenv("PRAVIK_ENGINE_OFFICE_PROFILE", QFile::encodeName(profile));
    // A fresh profile takes seconds to prepare: far beyond this limit.
    qputenv("PRAVIK_ENGINE_CONVERT_TIMEOUT_MS", "400");
    const doc::ReadResult r = doc::ReadDocument(
        solvedPath(sample(QStringLiteral("word")), QStringLiteral("doc")));
    // Both variables are put back before any assertion can end the test.
    qunsetenv("PRAVIK_ENGINE_CONVERT_TIMEOUT_MS");
    qputenv("PRAVIK_ENGINE_OFFICE_PROFILE", saved);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("文档转换超时"));
    // No process of that conversion is left (they all named the profile).
    QStringList left;
    // Every process of the conversion had the profile path on its command line. A match left in
    // /proc means a process outlived the timeout.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmd(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(QFile::encodeName(profile)))
            left << pid;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST_F(OfficeGrading, WarmConverterGradesEveryLegacyDocumentAsTheColdConversionDoes)
{
    // Every document that needs a conversion: solved, each mistake, the material.
    struct Graded {
        const OfficeSample* sample;
        QString file;
    };
    QList<Graded> files;
    // Formats read only through a conversion. The mistakes saved in these formats are chosen by
    // mistakePath's rotation.
    const QStringList legacy{QStringLiteral("doc"), QStringLiteral("rtf"), QStringLiteral("xls"),
                             QStringLiteral("ppt")};
    for (const OfficeSample& s : samples()) {
        for (const QString& f : s.formats)
            if (legacy.contains(f))
                files.append({&s, solvedPath(s, f)});
        for (const QString& m : s.mistakes)
            if (legacy.contains(QFileInfo(mistakePath(s, m)).suffix()))
                files.append({&s, mistakePath(s, m)});
        // The material is always included. With the rotation above the list holds 14 files: 7
        // word, 4 excel, 3 powerpoint.
        files.append({&s, materialPath(s)});
    }
    QList<ScoringOutcome> cold;
    // Graded cold first, before the converter runs or its variable is set.
    for (const Graded& g : files)
        cold.append(grade(*g.sample, g.file));

    WarmConverter converter(QStringLiteral("warm-converter"));
    ASSERT_TRUE(converter.start());
    // Points grading at the warm converter's socket. The ScopedEnv objects are destroyed before
    // converter, so the variables are restored before the converter is ended.
    const ScopedEnv warm("PRAVIK_SCORING_CONVERTER", converter.socket());
    // No office program for a cold conversion: what is read came from the converter.
    const ScopedEnv noOffice("PRAVIK_ENGINE_SOFFICE", QStringLiteral("/nonexistent/soffice"));
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files.at(i).file.toStdString());
        const ScoringOutcome out = grade(*files.at(i).sample, files.at(i).file);
        ASSERT_TRUE(out.ok) << describe(out);
        // Remarks and score must match the cold grading of the same file exactly.
        EXPECT_EQ(out.remarks, cold.at(i).remarks);
        EXPECT_DOUBLE_EQ(out.score, cold.at(i).score);
        // With the office program path pointing nowhere, that remark would mean the converter was
        // not used.
        EXPECT_FALSE(out.remarks.join('\n').contains(QStringLiteral("未安装办公软件"))) << describe(out);
    }
}

TEST_F(OfficeGrading, MissingOrDeadConverterFallsBackToTheColdConversion)
{
    const QString root = TestEnv::freshDir(QStringLiteral("dead-converter"));
    struct Case {
        const char* row;
        QString socket;
    };
    // A socket file left behind by a converter that was killed: nobody listens.
    const QString stale = root + QStringLiteral("/stale.sock");
    // An empty regular file at the socket path: it exists, but nothing listens on it.
    WriteHostFile(stale, QByteArray());
    const Case cases[] = {
        {"never started", root + QStringLiteral("/none.sock")},
        {"killed, its socket file left", stale},
    };
    const OfficeSample& word = sample(QStringLiteral("word"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const ScopedEnv env("PRAVIK_SCORING_CONVERTER", c.socket);
        const ScoringOutcome out = grade(word, solvedPath(word, QStringLiteral("doc")));
        ASSERT_TRUE(out.ok) << describe(out);
        // Both cases must still score 10 on the legacy .doc, through the cold conversion.
        EXPECT_DOUBLE_EQ(out.score, 10) << describe(out);
    }
}

TEST_F(OfficeGrading, WarmConverterEndsWithItsOfficeWhenItsOwnerIsGone)
{
    QProcess owner;
    // A stand-alone owner process. Its pid is handed to the converter through --owner.
    owner.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(owner.waitForStarted());
    WarmConverter converter(QStringLiteral("orphan-converter"), owner.processId());
    ASSERT_TRUE(converter.start());
    // The office program was started with the converter's profile before the owner goes.
    ASSERT_FALSE(processesNaming(converter.dir() + QStringLiteral("/profile")).isEmpty());
    owner.kill();
    owner.waitForFinished();
    // Once the owner is killed, the converter has to exit within 20 s on its own, remove its
    // socket, and leave no process naming its profile.
    EXPECT_TRUE(converter.process().waitForFinished(20000));
    EXPECT_FALSE(QFileInfo::exists(converter.socket()));
    EXPECT_EQ(processesNaming(converter.dir() + QStringLiteral("/profile")), QStringList());
}

TEST(OfficeTerms, StepNamesMeanWhatTheOfficeProgramsCallThem)
{
    struct SizeCase {
        const char* name;
        double pt;
    };
    // Chinese size names, plain numbers and "磅"/"pt" suffixes map to points. "小四" and "小四号" both
    // give 12. An unknown name (九号) and a negative number (-3) give 0.
    const SizeCase sizes[] = {
        {"初号", 42},     {"小初", 36},   {"一号", 26},   {"二号", 22}, {"三号", 16},
        {"小四", 12},     {"小四号", 12}, {"五号", 10.5}, {"八号", 5},  {"12", 12},
        {"10.5磅", 10.5}, {"14pt", 14},   {"九号", 0},    {"-3", 0},
    };
    for (const SizeCase& c : sizes)
        EXPECT_DOUBLE_EQ(doc::FontSizeFromName(QString::fromUtf8(c.name)), c.pt) << c.name;

    struct NameCase {
        const char* name;
        const char* meaning; // "" when unknown
    };
    // Chinese and English names give the same key, case aside ("Fade"). An unknown name gives an
    // empty string.
    const NameCase transitions[] = {{"淡出", "fade"},
                                    {"Fade", "fade"},
                                    {"推进", "push"},
                                    {"溶解", "dissolve"},
                                    {"飞入", ""}};
    for (const NameCase& c : transitions)
        EXPECT_EQ(doc::TransitionFromName(QString::fromUtf8(c.name)), QString::fromUtf8(c.meaning)) << c.name;
    // English layout names map to the Chinese name. An unknown layout gives an empty string.
    const NameCase layouts[] = {{"标题和内容", "标题和内容"},
                                {"Title, Content", "标题和内容"},
                                {"title only", "仅标题"},
                                {"空白", "空白"},
                                {"图片与标题", ""}};
    for (const NameCase& c : layouts)
        EXPECT_EQ(doc::LayoutFromName(QString::fromUtf8(c.name)), QString::fromUtf8(c.meaning)) << c.name;
    EXPECT_TRUE(doc::SameFont(QStringLiteral("黑体"), QStringLiteral("SimHei")));
    EXPECT_TRUE(doc::SameFont(QStringLiteral("楷体_GB2312"), QStringLiteral("楷体")));
    EXPECT_FALSE(doc::SameFont(QStringLiteral("黑体"), QStringLiteral("宋体")));
    // Two empty names are not taken as the same font.
    EXPECT_FALSE(doc::SameFont(QString(), QString()));
}
