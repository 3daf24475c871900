// The package download from launch data to the files in place, against the practice
// site on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include "../question/CaptureLog.h"
#include "support/SiteProcess.h"
#include "common/IniFile.h"
#include "environment/StuDirManage.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "platform/WinShell.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "web/HttpTransfer.h"
#include "web/webServer.h"

using namespace pravik::test;

namespace {

// One recorded call of the report-and-exit hook: its text and its three flags.
struct Report {
    QString text;
    bool showBox, writeLog, quit;
};

// One download run: data module, website client, scripted prompts, recorded
// report-and-exit calls and opened pages.
class DownloadRun {
public:
    // The constructor sets LaunchData and the Config.ini VERSION first, then builds TDM. It swaps
    // in both hooks before TwebServer is created, so every report and opened page of the run is
    // captured.
    explicit DownloadRun(const QString& launch)
    {
        LaunchData = launch;
        // The client's version is fixed at 2.0; VersionCheck plays the site's version against it.
        TIniFile(win::ProgramDir() + QStringLiteral("Config.ini"))
            .WriteString(QStringLiteral("LOCAL"), QStringLiteral("VERSION"), QStringLiteral("2.0"));
        dm = std::make_unique<TDM>();
        // VersionCheck expects exactly this address in opened when a version is refused.
        RunContext().site.DownloadPageUrl = QStringLiteral("http://127.0.0.1/index.php/main/exercise");
        m_prevReport = SetWebReportAndExit([this](const QString& t, bool s, bool w, bool q) {
            reports.append({t, s, w, q});
        });
        // Opening an address launches nothing: the address is appended to opened and the handle 42
        // is returned.
        m_prevOpen = SetWebOpenUrl([this](const QString& url) {
            opened << url;
            return qintptr(42);
        });
        web = std::make_unique<TwebServer>();
        log = std::make_shared<MemoryLog>();
        // The run-wide logger and the website client share one MemoryLog, so has() sees the
        // messages of both.
        SetRunLogger(log);
        web->WebTamry->Logger = log;
    }
    // Teardown reverses the setup: client and data module go first, then the logger and both
    // earlier hooks are restored, so the next run starts from the outer state.
    ~DownloadRun()
    {
        web.reset();
        dm.reset();
        SetRunLogger(nullptr);
        SetWebReportAndExit(m_prevReport);
        SetWebOpenUrl(m_prevOpen);
    }
    QStringList promptTexts() { return prompts->texts(); }

    // Members are built before the constructor body runs and destroyed after the destructor body,
    // so the scripted prompts cover the whole run and are removed last.
    ScopedPrompts prompts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TwebServer> web;
    std::shared_ptr<MemoryLog> log;
    QList<Report> reports;
    QStringList opened;

private:
    TReportAndExitHook m_prevReport;
    TOpenUrlHook m_prevOpen;
};

// True only for an existing regular file at the host location of a Windows path; a folder gives
// false.
bool hostFile(const QString& winPath) { return QFileInfo(win::toHost(winPath)).isFile(); }

// Lists the files below a Windows folder as relative paths with forward slashes, sorted by name at
// each level. For example, a folder 草稿 holding 第一稿.txt yields 草稿/第一稿.txt. Empty folders add
// nothing, and a missing folder gives an empty list.
QStringList filesBelow(const QString& winDir)
{
    QStringList out;
    const QString root = win::toHost(winDir);
    QDir d(root);
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (fi.isDir())
            for (const QString& sub : filesBelow(win::fromHost(fi.filePath())))
                out << fi.fileName() + QLatin1Char('/') + sub;
        else
            out << fi.fileName();
    }
    return out;
}

// A questions folder for the site holding a copy of one built sample whose material
// is replaced by the given archive.
QString questionsWithMaterial(const QString& sample, const QByteArray& zipBytes)
{
    // Each call gets its own folder (site1, site2, ...), so one test can run several site
    // processes on different copies.
    static int n = 0;
    const QString root = TestEnv::freshDir(QStringLiteral("site%1").arg(++n));
    // Only the files lying directly in the built sample's folder are copied, not its subfolders.
    const QString from = qEnvironmentVariable("PRAVIK_BIN_DIR") + QStringLiteral("/../practice-questions/")
        + sample;
    QDir().mkpath(root + QLatin1Char('/') + sample);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + f, root + QLatin1Char('/') + sample + QLatin1Char('/') + f);
    QFile z(root + QLatin1Char('/') + sample + QStringLiteral("/material.zip"));
    // The copied material.zip is removed so the given archive replaces it. z closes when the
    // function returns, before the caller starts a site on the folder.
    z.remove();
    EXPECT_TRUE(z.open(QIODevice::WriteOnly));
    z.write(zipBytes);
    return root;
}

// An AES-encrypted archive with one entry.
QByteArray makeZip(const char* entryName, const char* password)
{
    // Every call reuses the same zip folder, which freshDir empties. This is fine because the
    // bytes are read back before the function returns.
    const QString path = TestEnv::freshDir(QStringLiteral("zip")) + QStringLiteral("/a.zip");
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(za, nullptr);
    static const char content[] = "material content\n";
    // The static buffer outlives zip_close, which is when libzip actually reads the source.
    zip_source_t* src = zip_source_buffer(za, content, sizeof content - 1, 0);
    const zip_int64_t idx = zip_file_add(za, entryName, src, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(idx, 0);
    // The entry is encrypted with the given password. UnsafeOrWrongArchivesAreRefused passes a
    // different one so that unpacking fails.
    EXPECT_EQ(zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_AES_256, password), 0);
    EXPECT_EQ(zip_close(za), 0);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Expected report texts. kBadMaterial comes after material that cannot be unpacked (truncated
// archive, wrong password, climbing entry). kNoConnection comes when no usable launch answer
// arrives (empty body, unknown question, unreachable host, timeout).
const QString kBadMaterial = QStringLiteral(
    "试题素材初始化失败!\r\n系统即将关闭，请在Tamry网上重新练习本题。");
const QString kNoConnection = QStringLiteral("连接Tamry网失败，请检查网络是否可用！");

} // namespace

// One practice site process serves every test of the suite. It is started before the first test
// and deleted after the last.
class Download : public ::testing::Test {
protected:
    static void SetUpTestSuite() { site = new SiteProcess(); }
    static void TearDownTestSuite()
    {
        delete site;
        site = nullptr;
    }
    // A test fails at once when the site has no address, meaning it did not start.
    void SetUp() override { ASSERT_FALSE(site->url().isEmpty()) << "practice-site did not start"; }
    // For example, launch("word?mode=empty") gives <site>/launch/word?mode=empty; the query
    // selects how the site answers.
    static QString launch(const QString& name) { return site->url() + QStringLiteral("/launch/") + name; }
    static SiteProcess* site;
};
SiteProcess* Download::site = nullptr;

TEST_F(Download, EverySampleLandsInPlace)
{
    // Each sample gives its question id, its operation type and the files its material must unpack
    // to, in filesBelow order. An empty list means the sample has no material archive.
    const struct {
        const char* name;
        int id;
        int type;
        QStringList material;
    } samples[] = {
        {"windows-folder",
         5001,
         5,
         {QStringLiteral("旧文件.txt"), QStringLiteral("草稿/第一稿.txt"), QStringLiteral("说明.txt")}},
        {"word", 6001, 6, {QStringLiteral("春天.doc")}},
        {"excel", 7001, 7, {QStringLiteral("成绩.xls")}},
        {"powerpoint", 8001, 8, {QStringLiteral("春游.ppt")}},
        {"typing", 11001, 11, {}},
        {"ie-settings", 23001, 23, {}},
        {"ie-browse", 10001, 10, {}},
        {"outlook-mail", 12001, 12, {}},
        {"windows-virtual", 26001, 26, {}},
        {"iis", 4001, 4, {}},
        {"ip", 19001, 19, {}},
        {"ftp", 22001, 22, {QStringLiteral("DownLoad/通知.txt"), QStringLiteral("作业.doc")}},
        {"windows-controlpanel", 26002, 26, {}},
        {"windows-printer", 26003, 26, {}},
        {"windows-explorer",
         26004,
         26,
         {QStringLiteral("Recycler/文件.txt"), QStringLiteral("Recycler/旧文件.txt"),
          QStringLiteral("Recycler/照片.bmp"), QStringLiteral("Recycler/草稿.doc")}},
        {"photoshop", 14001, 14, {}},
        {"recent-documents", 28001, 28, {}},
    };
    const QString p = win::ProgramDir();
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        DownloadRun run(launch(QString::fromUtf8(s.name)));
        const QString q = QString::number(s.id);
        // The practice folder has a fixed path. It is deleted and re-created for each sample, so
        // files of the previous sample cannot show up.
        const QString x = QStringLiteral("D:\\StuExamData\\20260101080000\\20260101080000");
        // On failure, the prompt texts show why the download stopped.
        ASSERT_TRUE(run.web->Download()) << qPrintable(run.promptTexts().join(QLatin1Char('|')));
        QDir(win::toHost(x)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(win::toHost(x))); // the practice folder exists before the copy
        // Material lands in <x>\<id>, which is …\20260101080000\6001 for the word sample, as the
        // OperationPath check confirms.
        ASSERT_TRUE(run.web->CopyMaterialTo(x));
        EXPECT_TRUE(run.promptTexts().isEmpty());
        EXPECT_TRUE(run.reports.isEmpty());
        EXPECT_EQ(run.web->PaperInfo.questionid, s.id);
        EXPECT_EQ(run.web->PaperInfo.operationtype, s.type);
        EXPECT_EQ(run.web->PaperInfo.ownerid, QStringLiteral("440100"));
        const QString d = run.web->DownloadDir;
        // The download folder lives under DODADA in the temp path.
        EXPECT_TRUE(d.startsWith(win::GetTempPath() + QStringLiteral("DODADA\\")));
        EXPECT_TRUE(hostFile(d + QStringLiteral("\\Paper.xml")));
        // For word these are <d>\6001\6001.xml and 6001.png, plus 6001.ZIP only for samples that
        // list material.
        EXPECT_TRUE(hostFile(QStringLiteral("%1\\%2\\%2.xml").arg(d, q)));
        EXPECT_TRUE(hostFile(QStringLiteral("%1\\%2\\%2.png").arg(d, q)));
        EXPECT_EQ(hostFile(QStringLiteral("%1\\%2\\%2.ZIP").arg(d, q)), !s.material.isEmpty());
        EXPECT_TRUE(hostFile(p + QStringLiteral("subjects\\Paper.xml")));
        // The step file is expected at its copy under the program folder,
        // <p>subjects\6001\6001.xml for word, and RunContext must hold the same path.
        EXPECT_EQ(run.web->StepFilePath, QStringLiteral("%1subjects\\%2\\%2.xml").arg(p, q));
        EXPECT_EQ(RunContext().folders.StepFile, run.web->StepFilePath);
        EXPECT_TRUE(hostFile(run.web->StepFilePath));
        EXPECT_EQ(run.web->GetPicturePath(), QStringLiteral("%1subjects\\%2\\%2.png").arg(p, q));
        EXPECT_EQ(run.web->OperationPath, x + QLatin1Char('\\') + q);
        EXPECT_EQ(filesBelow(x + QLatin1Char('\\') + q), s.material);
        // Apart from the step file and the picture, subjects\<id> must hold exactly the unpacked
        // material, the same list as the practice folder.
        QStringList inSubjects = filesBelow(QStringLiteral("%1subjects\\%2").arg(p, q));
        inSubjects.removeAll(q + QStringLiteral(".xml"));
        inSubjects.removeAll(q + QStringLiteral(".png"));
        EXPECT_EQ(inSubjects, s.material);
        // This log line appears only after a completed download; FailureMessages checks that it is
        // absent.
        EXPECT_TRUE(run.log->has(QStringLiteral("TwebServer.Download out")));
    }
}

TEST_F(Download, PictureIsTheRenderedPng)
{
    DownloadRun run(launch(QStringLiteral("word")));
    ASSERT_TRUE(run.web->Download());
    QFile f(win::toHost(run.web->GetPicturePath()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first eight bytes must be the PNG signature.
    EXPECT_TRUE(f.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// Each row selects a failure mode through the query. It gives the expected prompts in order, and
// either no report or exactly one report with box, log and quit all set.
TEST_F(Download, FailureMessages)
{
    const struct {
        const char* what;
        QString query;
        QStringList prompts;
        QString report; // the text of a report-and-exit with quit, "" for none
    } cases[] = {
        {"empty body", QStringLiteral("word?mode=empty"), {}, kNoConnection},
        {"html page", QStringLiteral("word?mode=html"), {QStringLiteral("下载的试题信息有问题")}, {}},
        {"refused",
         QStringLiteral("word?mode=refused&msg=%E4%BB%8A%E6%97%A5%E7%BB%B4%E6%8A%A4"),
         {QStringLiteral("下载失败,错误原因:今日维护"), QStringLiteral("验证无法通过")},
         {}},
        {"questid 12a", QStringLiteral("word?questid=12a"), {QStringLiteral("下载的试题信息有问题")}, {}},
        {"questid with leading zero",
         QStringLiteral("word?questid=06001"),
         {QStringLiteral("试卷表中和下载的JSON试题编号不一致")},
         {}},
        {"paper 404", QStringLiteral("word?missing=paper"), {QStringLiteral("下载试卷失败")}, {}},
        {"step 404", QStringLiteral("word?missing=step"), {QStringLiteral("下载步骤文件失败")}, {}},
        {"material 404", QStringLiteral("word?missing=material"), {QStringLiteral("下载素材文件失败")}, {}},
        {"picture 404", QStringLiteral("word?missing=picture"), {QStringLiteral("下载题目描述文件失败")}, {}},
        {"truncated paper", QStringLiteral("word?truncate=paper"), {}, {}},
        {"truncated archive", QStringLiteral("word?truncate=material"), {}, kBadMaterial},
        {"unknown question", QStringLiteral("nosuch"), {}, kNoConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadRun run(launch(c.query));
        EXPECT_FALSE(run.web->Download());
        EXPECT_EQ(run.promptTexts(), c.prompts);
        if (c.report.isEmpty()) {
            EXPECT_TRUE(run.reports.isEmpty());
        } else {
            ASSERT_EQ(run.reports.size(), 1);
            EXPECT_EQ(run.reports[0].text, c.report);
            EXPECT_TRUE(run.reports[0].showBox && run.reports[0].writeLog && run.reports[0].quit);
        }
        // No failure path reaches the final log line of Download.
        EXPECT_FALSE(run.log->has(QStringLiteral("TwebServer.Download out")));
    }
}

// With the step file missing, the log must hold exactly one error line carrying the URL and the
// 404 status line, so the request is not retried and no step file is left behind.
TEST_F(Download, A404IsOneAttemptWithUrlAndMessage)
{
    DownloadRun run(launch(QStringLiteral("word?missing=step")));
    EXPECT_FALSE(run.web->Download());
    const QString url = site->url() + QStringLiteral("/files/word/missing-6001.xml");
    int lines = 0;
    for (const QString& l : run.log->lines)
        if (l.startsWith(QStringLiteral("TwebServer.DownloadToFile ERROR: "))) {
            ++lines;
            EXPECT_EQ(l,
                      QStringLiteral("TwebServer.DownloadToFile ERROR: ") + url
                          + QStringLiteral("\r\nHTTP/1.1 404 Not Found"));
        }
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(hostFile(QStringLiteral("%1\\6001\\6001.xml").arg(run.web->DownloadDir)));
}

TEST_F(Download, UnreachableHostAndOtherSchemes)
{
    // Three addresses that all end in the no-connection report: a closed port, a file: URL and a
    // bare word with no scheme.
    for (const QString& address : {QStringLiteral("http://127.0.0.1:1/launch/word"),
                                   QStringLiteral("file:///etc/passwd"), QStringLiteral("word")}) {
        SCOPED_TRACE(qPrintable(address));
        DownloadRun run(address);
        EXPECT_FALSE(run.web->Download());
        ASSERT_EQ(run.reports.size(), 1);
        EXPECT_EQ(run.reports[0].text, kNoConnection);
        // The failure is logged at MSG_ERROR, followed by the empty response line.
        ASSERT_GE(run.log->lines.size(), 3);
        EXPECT_EQ(run.log->lines[0], QStringLiteral("TwebServer.Download in"));
        EXPECT_FALSE(run.log->lines[1].isEmpty());
        EXPECT_EQ(run.log->levels[1], MSG_ERROR);
        EXPECT_EQ(run.log->lines[2], QString());
    }
}

TEST_F(Download, SlowAnswerEndsAtTheTransferTimeout)
{
    // The site delays 3000 ms, but the 500 ms timeout must end the attempt in under 2500 ms.
    webhttp::SetTransferTimeout(500);
    DownloadRun run(launch(QStringLiteral("word?delay=3000")));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(run.web->Download());
    EXPECT_LT(t.elapsed(), 2500);
    // Set back before the ASSERT below, so a failing check cannot leave the short timeout for
    // later tests.
    webhttp::SetTransferTimeout(60000);
    ASSERT_EQ(run.reports.size(), 1);
    EXPECT_EQ(run.reports[0].text, kNoConnection);
}

TEST_F(Download, MaterialAboveTheSizeCapLeavesNoFile)
{
    // The 64-byte cap is cleared to 0 before any check, so a failure cannot leave it in place for
    // later tests.
    webhttp::SetMaxDownloadBytes(64);
    DownloadRun run(launch(QStringLiteral("word")));
    const bool ok = run.web->Download();
    webhttp::SetMaxDownloadBytes(0);
    EXPECT_FALSE(ok);
    // The paper is larger than 64 bytes as well: the first download is refused, whole.
    EXPECT_EQ(run.promptTexts(), QStringList{QStringLiteral("试卷过大（超过64 字节），已拒绝下载")});
    // The refused paper leaves no file at all in the download folder, not even a partial one.
    EXPECT_FALSE(hostFile(run.web->DownloadDir + QStringLiteral("\\Paper.xml")));
    EXPECT_TRUE(QDir(win::toHost(run.web->DownloadDir)).entryList(QDir::Files).isEmpty());
}

// The site's version decides. 10.0 passes against the client's 2.0. An empty version or 2.1 ends
// the run with one upgrade prompt, the download page opened, and a report with log and quit but
// without a box.
TEST_F(Download, VersionCheck)
{
    {
        SCOPED_TRACE("2.0 against 10.0");
        DownloadRun run(launch(QStringLiteral("word?version=10.0")));
        EXPECT_TRUE(run.web->Download());
        EXPECT_TRUE(run.opened.isEmpty());
    }
    for (const char* version : {"", "2.1"}) {
        SCOPED_TRACE(version);
        DownloadRun run(launch(QStringLiteral("word?version=") + QString::fromUtf8(version)));
        EXPECT_FALSE(run.web->Download());
        const QString text = QStringLiteral("有新版本的Pravik。\r\n请点击“确定”到Tamry网下载然后升级安装！");
        ASSERT_EQ(run.prompts->records.size(), 1);
        EXPECT_EQ(run.prompts->records[0].text, text);
        EXPECT_EQ(run.prompts->records[0].style, 4);
        EXPECT_EQ(run.opened, QStringList{RunContext().site.DownloadPageUrl});
        ASSERT_EQ(run.reports.size(), 1);
        EXPECT_EQ(run.reports[0].text, text);
        EXPECT_FALSE(run.reports[0].showBox);
        EXPECT_TRUE(run.reports[0].writeLog && run.reports[0].quit);
    }
}

// A stale extra file in the question folder and a read-only old Paper.xml are planted before
// Download; afterwards the first must be gone and the second replaced by the real paper.
TEST_F(Download, StaleFilesAreReplaced)
{
    DownloadRun run(launch(QStringLiteral("word")));
    const QString qDir = run.web->DownloadDir + QStringLiteral("\\6001");
    QDir().mkpath(win::toHost(qDir));
    QFile stale(win::toHost(qDir + QStringLiteral("\\stale.txt")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // A read-only paper left by an earlier run is made writable and replaced.
    QFile old(win::toHost(run.web->DownloadDir + QStringLiteral("\\Paper.xml")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    win::SetFileAttributes(run.web->DownloadDir + QStringLiteral("\\Paper.xml"),
                           win::FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(run.web->Download());
    EXPECT_FALSE(stale.exists());
    QFile paper(win::toHost(run.web->DownloadDir + QStringLiteral("\\Paper.xml")));
    ASSERT_TRUE(paper.open(QIODevice::ReadOnly));
    EXPECT_TRUE(paper.readAll().contains("<questionid>6001</questionid>"));
}

// A material over its bounds, or without room for its copies, is refused before
// anything is unpacked: the prompt says why, the run ends, no unpacking folder is made.
TEST_F(Download, MaterialOverItsBoundsOrWithoutRoomIsRefusedBeforeUnpacking)
{
    // 2,048 entries of 1 MiB of zeros, each packed once: about 2 MB that unpack to 2 GiB.
    const QString bombPath = TestEnv::freshDir(QStringLiteral("bomb")) + QStringLiteral("/bomb.zip");
    {
        // A one-entry archive holding 1 MiB of zeros is built and compressed once. The bomb then
        // copies that entry 2048 times still compressed (ZIP_FL_COMPRESSED), so it stays small
        // while declaring 2048 × 1 MiB = 2 GiB unpacked.
        const QString onePath = bombPath + QStringLiteral(".one");
        int err = 0;
        zip_t* one = zip_open(QFile::encodeName(onePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(one, nullptr);
        const QByteArray zeros(1024 * 1024, '\0');
        zip_file_add(one, "z.bin", zip_source_buffer(one, zeros.constData(), zip_uint64_t(zeros.size()), 0),
                     0);
        ASSERT_EQ(zip_close(one), 0);
        one = zip_open(QFile::encodeName(onePath).constData(), ZIP_RDONLY, &err);
        zip_t* za = zip_open(QFile::encodeName(bombPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_TRUE(one && za);
        for (int i = 0; i < 2048; ++i)
            ASSERT_GE(zip_file_add(za, QByteArray("z/" + QByteArray::number(i)).constData(),
                                   zip_source_zip(za, one, 0, ZIP_FL_COMPRESSED, 0, -1), 0),
                      0);
        ASSERT_EQ(zip_close(za), 0);
        zip_close(one);
    }
    QFile bombFile(bombPath);
    ASSERT_TRUE(bombFile.open(QIODevice::ReadOnly));
    const QByteArray bomb = bombFile.readAll();
    // The archive must stay under 4 MiB, a small download for its 2 GiB of content.
    ASSERT_LT(bomb.size(), 4 * 1024 * 1024);

    const struct {
        const char* name;
        QByteArray zip;
        qint64 reserve; // CopiesReserveBytes() of the row
        QString prompt; // its start
    } cases[] = {
        {"bomb_of_2048_entries_of_1_MiB_zeros", bomb, CopiesReserveBytes(), kMaterialTooLargePrompt},
        {"no_room_for_the_unpacking_and_its_copies", makeZip("a.txt", "morvane"), qint64(1) << 60,
         QStringLiteral("磁盘空间不足，无法准备试题素材：")},
    };
    // CopiesReserveBytes() returns a writable reference. The saved value is put back right after
    // each Download, so the 2^60 reserve of the second row cannot leak into later tests.
    const qint64 reserve = CopiesReserveBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts its own site, serving a copy of the word sample that carries the row's
        // archive.
        SiteProcess own(
            {QStringLiteral("--questions"), questionsWithMaterial(QStringLiteral("word"), c.zip)});
        ASSERT_FALSE(own.url().isEmpty());
        DownloadRun run(own.url() + QStringLiteral("/launch/word"));
        // The unpacking folder is removed beforehand, so its absence afterwards shows nothing was
        // unpacked.
        const QString target = win::GetTempPath() + QStringLiteral("subjects\\6001");
        QDir(win::toHost(target)).removeRecursively();
        CopiesReserveBytes() = c.reserve;
        const bool ok = run.web->Download();
        CopiesReserveBytes() = reserve;
        EXPECT_FALSE(ok);
        ASSERT_EQ(run.reports.size(), 1);
        // Only the start of the report is compared; the rest of the text may vary by row.
        EXPECT_TRUE(run.reports[0].text.startsWith(c.prompt)) << run.reports[0].text.toStdString();
        EXPECT_TRUE(run.reports[0].showBox && run.reports[0].quit);
        EXPECT_TRUE(run.promptTexts().isEmpty()) << "one prompt: the refusal's";
        EXPECT_FALSE(QFileInfo::exists(win::toHost(target))) << "no unpacking folder is made";
        EXPECT_FALSE(
            QFileInfo::exists(win::toHost(win::ProgramDir() + QStringLiteral("subjects\\6001\\a.txt"))));
    }
}

// The paper and the step file are read whole: each has a bound of its own, below the
// bound of every download.
TEST_F(Download, APaperOverItsBoundIsRefusedWhole)
{
    // Appending kMaxPaperBytes blanks pushes the paper over its bound however small the document
    // itself is; the prompt states the bound as 16 MB.
    const QString root = questionsWithMaterial(QStringLiteral("word"), makeZip("a.txt", "morvane"));
    QFile paper(root + QStringLiteral("/word/Paper.xml"));
    ASSERT_TRUE(paper.open(QIODevice::Append));
    paper.write(QByteArray(kMaxPaperBytes, ' ')); // blanks after the document
    paper.close();
    SiteProcess own({QStringLiteral("--questions"), root});
    ASSERT_FALSE(own.url().isEmpty());
    DownloadRun run(own.url() + QStringLiteral("/launch/word"));
    EXPECT_FALSE(run.web->Download());
    EXPECT_EQ(run.promptTexts(), QStringList{QStringLiteral("试卷过大（超过16 MB），已拒绝下载")});
    // Nothing is left in the download folder, including hidden files.
    EXPECT_TRUE(QDir(win::toHost(run.web->DownloadDir)).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// With the school's site set, every address of the launch data belongs to it: an
// address of another site ends the run before any file is fetched.
TEST_F(Download, AddressesOfTheLaunchDataOfAnotherSiteAreRefused)
{
    // Empty origins accept the launch addresses as they are. Otherwise the site must be one of the
    // listed origins, in any position.
    const struct {
        const char* name;
        QStringList origins;
        bool fetched;
    } cases[] = {
        {"no_site_set", {}, true},
        {"the_site_itself", {site->url()}, true},
        {"the_site_as_a_further_origin", {QStringLiteral("https://school.example"), site->url()}, true},
        {"another_school_site", {QStringLiteral("https://school.example")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRun run(launch(QStringLiteral("word")));
        // Set after DownloadRun is built and cleared right after Download, so later rows and tests
        // start with no origins.
        RunContext().site.AllowedOrigins = c.origins;
        const bool ok = run.web->Download();
        RunContext().site.AllowedOrigins.clear();
        EXPECT_EQ(ok, c.fetched);
        EXPECT_EQ(hostFile(run.web->DownloadDir + QStringLiteral("\\Paper.xml")), c.fetched);
        // The folder is named by the second: the next row may get the same one.
        QDir(win::toHost(run.web->DownloadDir)).removeRecursively();
        if (c.fetched)
            continue;
        ASSERT_EQ(run.reports.size(), 1);
        EXPECT_EQ(run.reports[0].text,
                  QStringLiteral(
                      "试题信息中的地址来自其他网站：%1\r\n本机只能下载学校Tamry网（https://school.example）"
                      "的试题，程序将退出！")
                      .arg(site->url()));
        // The refusal names the foreign address and the allowed site, and ends the run with a box.
        EXPECT_TRUE(run.reports[0].showBox && run.reports[0].quit);
    }
}

// Both rows, a wrong password and an entry climbing out through ../../, must end in one
// bad-material report and a log line naming the archive. Nothing may be unpacked under
// subjects\6001, and no evil.txt may appear in the temp path or beside subjects.
TEST_F(Download, UnsafeOrWrongArchivesAreRefused)
{
    const struct {
        const char* what;
        QByteArray zip;
    } cases[] = {
        {"wrong password", makeZip("a.txt", "not-the-password")},
        {"entry climbs out", makeZip("../../evil.txt", "morvane")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SiteProcess own(
            {QStringLiteral("--questions"), questionsWithMaterial(QStringLiteral("word"), c.zip)});
        ASSERT_FALSE(own.url().isEmpty());
        DownloadRun run(own.url() + QStringLiteral("/launch/word"));
        EXPECT_FALSE(run.web->Download());
        ASSERT_EQ(run.reports.size(), 1);
        EXPECT_EQ(run.reports[0].text, kBadMaterial);
        // The archive name is spelled with lowercase .zip here; the log line is matched with
        // exactly this spelling.
        const QString archive = run.web->DownloadDir + QStringLiteral("\\6001\\6001.zip");
        EXPECT_TRUE(run.log->has(QStringLiteral("解压") + archive + QStringLiteral("文件时失败,程序将退出")));
        const QString target = win::GetTempPath() + QStringLiteral("subjects\\6001");
        EXPECT_TRUE(filesBelow(target).isEmpty()) << qPrintable(filesBelow(target).join(QLatin1Char(',')));
        EXPECT_FALSE(hostFile(win::GetTempPath() + QStringLiteral("evil.txt")));
        EXPECT_FALSE(hostFile(win::GetTempPath() + QStringLiteral("subjects\\evil.txt")));
    }
}
