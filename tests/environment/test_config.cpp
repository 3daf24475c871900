// The configuration read at the start of every exercise: defaults, blanks, the debug
// switch, the clean-up of the previous run's folder and the StuNO writer.
#include "EnvTestSupport.h"

#include "common/IniFile.h"
#include "environment/Config.h"
#include "platform/Ansi.h"

using namespace envtest;
using pravik::test::TestEnv;

namespace {

// Each test starts without Config.ini and without the StuExamData and Upload folders, so what
// ReadConfig() creates can be observed.
class ConfigTest : public EnvFixture {
protected:
    void SetUp() override
    {
        EnvFixture::SetUp();
        QFile::remove(configHost());
        QDir(host("D:\\StuExamData")).removeRecursively();
        QDir(host("D:\\Upload")).removeRecursively();
    }
    static QString configHost() { return TestEnv::programDir() + "/Config.ini"; }
    // Config.ini as the client finds it on disk: GBK, CR LF.
    static void writeConfig(const QString& body)
    {
        // Every body is placed under a [LOCAL] section and converted with win::toAnsi, with the
        // caller supplying CR LF line ends.
        WriteHostFile(configHost(), win::toAnsi(QString("[LOCAL]\r\n") + body));
    }
};

struct ConfigCase {
    const char* name;
    const char* body; // nullptr: no Config.ini at all
    // root and upload are the expected folders; webUrl, loginUrl and download may contain
    // "{base}", which is replaced by kBase before comparing.
    const char* root;
    const char* upload;
    const char* webUrl;
    const char* loginUrl;
    const char* download;
    bool production;
};

// Without a site anywhere (no site file, no WebUrl, no launch address) every address
// is empty: the package names no site of its own.
const QString kBase;

class ConfigTable : public ConfigTest, public ::testing::WithParamInterface<ConfigCase> { };

// RunDownloadDir is preset to prove ReadConfig() clears it; the fixed folders are derived from the
// program folder whatever the file says.
TEST_P(ConfigTable, ReadsValuesAndDefaults)
{
    const ConfigCase& c = GetParam();
    if (c.body)
        writeConfig(QString::fromUtf8(c.body));
    RunContext().folders.RunDownloadDir = "C:\\old\\";
    ASSERT_TRUE(ReadConfig());
    EXPECT_FALSE(ApplicationQuitting());
    // A successful read neither asks the application to quit nor shows a prompt.
    EXPECT_TRUE(prompts->records.isEmpty());

    EXPECT_EQ(RunContext().folders.ExamRoot, QString::fromUtf8(c.root));
    EXPECT_EQ(RunContext().folders.UploadRoot, QString::fromUtf8(c.upload));
    // ReadConfig() creates both roots when they are missing.
    EXPECT_TRUE(QFileInfo(host(RunContext().folders.ExamRoot)).isDir());
    EXPECT_TRUE(QFileInfo(host(RunContext().folders.UploadRoot)).isDir());
    EXPECT_EQ(RunContext().site.WebUrl, QString::fromUtf8(c.webUrl).replace("{base}", kBase));
    EXPECT_EQ(RunContext().site.UserLoginUrl, QString::fromUtf8(c.loginUrl).replace("{base}", kBase));
    EXPECT_EQ(RunContext().site.DownloadPageUrl, QString::fromUtf8(c.download).replace("{base}", kBase));
    EXPECT_EQ(RunContext().site.ProductionFormat, c.production);

    EXPECT_TRUE(RunContext().folders.RunDownloadDir.isEmpty());
    EXPECT_EQ(RunContext().folders.ProgramDir, win::ProgramDir());
    EXPECT_EQ(RunContext().folders.SubjectsDir, win::ProgramDir() + "subjects\\");
    EXPECT_EQ(RunContext().folders.IEMaterialDir, win::ProgramDir() + "img2\\operation\\IE");
    EXPECT_TRUE(RunContext().folders.PrevExamineeDir.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigTable,
    ::testing::Values(
        ConfigCase{"NoFile", nullptr, "D:\\StuExamData\\", "D:\\Upload\\", "", "", "", true},
        ConfigCase{"Blanks",
                   "StuExamData=   \r\nUploadPath= \t \r\nWebUrl=  \r\nDownload=  \r\nKelTamry_DEBUG=\r\n",
                   "D:\\StuExamData\\", "D:\\Upload\\", "", "", "", true},
        ConfigCase{"Debug", "KelTamry_DEBUG=1\r\n", "D:\\StuExamData\\", "D:\\Upload\\", "", "", "", false},
        ConfigCase{"DebugOther", "KelTamry_DEBUG=7\r\n", "D:\\StuExamData\\", "D:\\Upload\\", "", "", "",
                   false},
        ConfigCase{"SiteOnly", "WebUrl=http://site.test/\r\n", "D:\\StuExamData\\", "D:\\Upload\\",
                   "http://site.test/", "http://site.test/index.php/student/sign/in",
                   "http://site.test/index.php/main/exercise", true},
        // Values are trimmed; roots get their backslash.
        ConfigCase{
            "Configured",
            "StuExamData= D:\\练习\\根 \r\nUploadPath=C:\\up\r\nWebUrl= http://site.test \r\n"
            "URL_USER_LOGIN= http://site.test/in \r\nDownload= http://site.test/dl \r\nKelTamry_DEBUG=0\r\n",
            "D:\\练习\\根\\", "C:\\up\\", "http://site.test", "http://site.test/in", "http://site.test/dl",
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// The school's site set by the administrator for the PC stands before the user's own
// Config.ini for the site's addresses; without one, Config.ini, then the launch address.
struct SiteCase {
    const char* name;
    const char* siteFile; // the machine's site.ini, nullptr = none
    const char* config; // the user's Config.ini body
    const char* launch; // LaunchData
    const char* webUrl;
    const char* loginUrl;
    const char* download;
};

const SiteCase kSites[] = {
    {"machine_site_over_an_old_config", "[LOCAL]\nWebUrl=https://school.example\n",
     "WebUrl=http://127.0.0.1:8716\r\nURL_USER_LOGIN=http://127.0.0.1:8716/in\r\nDownload=http://"
     "127.0.0.1:8716/dl\r\n",
     "", "https://school.example", "https://school.example/index.php/student/sign/in",
     "https://school.example/index.php/main/exercise"},
    {"machine_site_with_its_own_pages",
     "; comment\n[LOCAL]\nWebUrl = https://school.example/tamry/ \nURL_USER_LOGIN=https://login.example/\n"
     "Download=https://school.example/get\n",
     "", "", "https://school.example/tamry/", "https://login.example/", "https://school.example/get"},
    {"machine_file_of_another_section", "[other]\nWebUrl=https://wrong.example\n",
     "WebUrl=http://own.test\r\n", "", "http://own.test", "http://own.test/index.php/student/sign/in",
     "http://own.test/index.php/main/exercise"},
    {"machine_file_without_a_site", "[LOCAL]\nWebUrl=\n", "", "", "", "", ""},
    {"launch_address_names_the_site", nullptr, "", "https://School.Example:8443/launch/word?id=7",
     "https://school.example:8443", "https://school.example:8443/index.php/student/sign/in",
     "https://school.example:8443/index.php/main/exercise"},
    {"launch_address_that_is_no_web_address", nullptr, "", "127.0.0.1:8716/launch/word", "", "", ""},
};

class SiteTable : public ConfigTest, public ::testing::WithParamInterface<SiteCase> {
protected:
    // Removes the machine site file and clears LaunchData so the next test does not inherit them.
    void TearDown() override
    {
        QFile::remove(siteFile());
        LaunchData.clear();
        ConfigTest::TearDown();
    }
    static QString siteFile() { return TestEnv::systemRootDir() + "/etc/pravik/site.ini"; }
};

TEST_P(SiteTable, MachineSiteStandsBeforeConfig)
{
    const SiteCase& c = GetParam();
    QFile::remove(siteFile());
    if (c.siteFile)
        WriteHostFile(siteFile(), c.siteFile);
    writeConfig(QString::fromUtf8(c.config));
    LaunchData = QString::fromUtf8(c.launch);
    ASSERT_TRUE(ReadConfig());
    EXPECT_EQ(RunContext().site.WebUrl, c.webUrl);
    EXPECT_EQ(RunContext().site.UserLoginUrl, c.loginUrl);
    EXPECT_EQ(RunContext().site.DownloadPageUrl, c.download);
}

INSTANTIATE_TEST_SUITE_P(Cases, SiteTable, ::testing::ValuesIn(kSites),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the PC's site file restricts where a run fetches from: its site and the
// further origins it lists; Config.ini and the launch address restrict nothing.
TEST_F(ConfigTest, AllowedOriginsComeFromThePcsSiteOnly)
{
    // The origins keep only the scheme, host and port, so "/tamry" and "/x" are dropped.
    // AllowedOrigins counts only with a site WebUrl, and the launch address is allowed only when
    // the list is empty, because launch.example is never in it.
    const QString siteFile = TestEnv::systemRootDir() + "/etc/pravik/site.ini";
    const struct {
        const char* name;
        const char* machine; // site.ini, nullptr = none
        const char* config;
        QStringList origins;
    } cases[] = {
        {"site_and_a_further_origin",
         "[LOCAL]\nWebUrl=https://school.example/tamry\nAllowedOrigins=http://exam.school.example:8080/x\n",
         "",
         {"https://school.example", "http://exam.school.example:8080"}},
        {"site_alone", "[LOCAL]\nWebUrl=https://school.example\n", "", {"https://school.example"}},
        {"config_site_restricts_nothing", nullptr, "WebUrl=http://own.test\r\n", {}},
        {"further_origins_without_a_site", "[LOCAL]\nAllowedOrigins=https://exam.school.example\n", "", {}},
    };
    for (const auto& c : cases) {
        QFile::remove(siteFile);
        if (c.machine)
            WriteHostFile(siteFile, c.machine);
        writeConfig(QString::fromUtf8(c.config));
        LaunchData = "http://launch.example/launch/word";
        ASSERT_TRUE(ReadConfig()) << c.name;
        EXPECT_EQ(RunContext().site.AllowedOrigins, c.origins) << c.name;
        EXPECT_EQ(AllowedByTheSite("http://launch.example/launch/word"), c.origins.isEmpty()) << c.name;
    }
    QFile::remove(siteFile);
    LaunchData.clear();
}

TEST_F(ConfigTest, CheckerDownloadPageFollowsTheSite)
{
    const QString siteFile = TestEnv::systemRootDir() + "/etc/pravik/site.ini";
    QFile::remove(siteFile);
    RunContext().site.WebUrl = "https://school.example/";
    const struct {
        const char* name;
        const char* machine; // site.ini, nullptr = none
        const char* checksoft;
        const char* expected;
    } cases[] = {
        {"path_is_a_page_of_the_site", nullptr, "/download", "https://school.example/download"},
        {"whole_address_kept", nullptr, "http://vendor.example/get", "http://vendor.example/get"},
        {"empty_kept", nullptr, "", ""},
        {"machine_page_first",
         "[LOCAL]\nWebUrl=https://school.example\nSoftDownload=https://school.example/soft\n",
         "http://127.0.0.1:8716/download", "https://school.example/soft"},
    };
    for (const auto& c : cases) {
        QFile::remove(siteFile);
        if (c.machine)
            WriteHostFile(siteFile, c.machine);
        EXPECT_EQ(CheckerDownloadAddress(c.checksoft), c.expected) << c.name;
    }
    QFile::remove(siteFile);
    RunContext().site.WebUrl.clear();
    // With no WebUrl, a bare path has no site to join, so the result is empty.
    EXPECT_EQ(CheckerDownloadAddress("/download"), "") << "a path without a site names no page";
}

// StuNO is trimmed and names the previous examinee folder; ReadConfig() empties it, including
// nested folders, but keeps the folder itself and leaves its siblings alone.
TEST_F(ConfigTest, EmptiesThePreviousExamineeFolderAndKeepsIt)
{
    writeConfig("StuNO= 20240102030405 \r\n");
    WriteHostFile(host("D:\\StuExamData\\20240102030405\\ans.zt"), "x");
    WriteHostFile(host("D:\\StuExamData\\20240102030405\\20240102030405\\7\\a.doc"), "x");
    WriteHostFile(host("D:\\StuExamData\\other\\keep.txt"), "x");

    ASSERT_TRUE(ReadConfig());
    EXPECT_EQ(RunContext().folders.PrevExamineeDir, "D:\\StuExamData\\20240102030405");
    EXPECT_TRUE(QFileInfo(host(RunContext().folders.PrevExamineeDir)).isDir());
    EXPECT_TRUE(treeOf(host(RunContext().folders.PrevExamineeDir)).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(host("D:\\StuExamData\\other\\keep.txt")));
    // No manual-deletion failure message means every file in the folder was removed.
    EXPECT_FALSE(log->lines.join("\n").contains("失败,请手动删除"));
}

// WriteStuNO() rewrites Config.ini in ANSI with CR LF, keeping the other keys. ExamineeDir becomes
// the root, then StuNO, then a backslash, and VERSION stays readable through ReadLocalVersion().
TEST_F(ConfigTest, StuNOWriterKeepsTheRestOfTheFileInGbk)
{
    writeConfig("StuExamData=D:\\考试\r\nVERSION=2.1\r\n");
    ASSERT_TRUE(ReadConfig());
    WriteStuNO("20250607080910");

    const QString text = win::fromAnsi(ReadHostFile(configHost()));
    EXPECT_TRUE(text.contains("StuExamData=D:\\考试\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("StuNO=20250607080910\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("VERSION=2.1")) << text.toStdString();
    EXPECT_EQ(RunContext().folders.ExamineeDir, "D:\\考试\\20250607080910\\");

    QString version;
    TDM::ReadLocalVersion(version);
    EXPECT_EQ(version, "2.1");

    // The next run empties that folder.
    WriteHostFile(host("D:\\考试\\20250607080910\\f.txt"), "x");
    ASSERT_TRUE(ReadConfig());
    EXPECT_EQ(RunContext().folders.PrevExamineeDir, "D:\\考试\\20250607080910");
    EXPECT_TRUE(treeOf(host(RunContext().folders.PrevExamineeDir)).isEmpty());
}

} // namespace
