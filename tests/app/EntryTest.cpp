// The program entry's pieces: the launch address on the command line and the
// program-file test of the hand-over.
#include <gtest/gtest.h>

#include <QUrl>

#include "app/AppEntry.h"
#include "platform/WinPaths.h"
#include "web/HttpTransfer.h"

namespace {

// The parameters handed to the program and the launch address expected from them; "" means none.
struct LaunchCase {
    const char* name;
    QStringList params;
    const char* expected;
};

// The first parameter holding the prefix, in any case, wins; the rest of it keeps its own case.
// With no such parameter, no parameters, or only the prefix, the result is "". An address with no
// web scheme, as in "plain", is returned as it is.
const LaunchCase kLaunch[] = {
    {"plain",
     {"KelTamry-EXERCISE://127.0.0.1:8080/index.php/exercise/launch?id=7"},
     "127.0.0.1:8080/index.php/exercise/launch?id=7"},
    {"blanks_and_mixed_case_prefix",
     {"   kelTAMRY-exercise://Site.Example/Launch?Q=AbC  "},
     "Site.Example/Launch?Q=AbC"},
    {"first_of_two", {"KelTamry-EXERCISE://first/a", "KelTamry-EXERCISE://second/b"}, "first/a"},
    {"other_parameters_ignored", {"-debug", "C:\\x y", "KelTamry-EXERCISE://host/p"}, "host/p"},
    {"none", {"http://127.0.0.1/launch"}, ""},
    {"no_parameters", {}, ""},
    {"prefix_only", {"KelTamry-EXERCISE://"}, ""},
    // The prefix inside a parameter: as many leading characters as the prefix has
    // are cut from the trimmed parameter.
    {"prefix_not_at_start", {"xKelTamry-EXERCISE://host"}, "/host"},
};

class LaunchAddress : public ::testing::TestWithParam<LaunchCase> { };

// Each row goes through ExtractLaunchData as the whole parameter list.
TEST_P(LaunchAddress, Extracted)
{
    EXPECT_EQ(ExtractLaunchData(GetParam().params), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, LaunchAddress, ::testing::ValuesIn(kLaunch),
                         [](const auto& info) { return std::string(info.param.name); });

// What Debian's Chromium 156 and Firefox ESR 153 handed to the scheme handler for the
// links of a page (both browsers gave the same text for every link; the page's port
// was 8716). The link's address and the repaired one must name the same resource.
struct BrowserCase {
    const char* name;
    const char* link; // the href of the page
    const char* handed; // the one parameter the handler got
    const char* expected; // the launch address
};

const BrowserCase kBrowsers[] = {
    {"http", "KelTamry-EXERCISE://http://127.0.0.1:8716/launch/word",
     "keltamry-exercise://http//127.0.0.1:8716/launch/word", "http://127.0.0.1:8716/launch/word"},
    {"https", "KelTamry-EXERCISE://https://127.0.0.1:8716/launch/word",
     "keltamry-exercise://https//127.0.0.1:8716/launch/word", "https://127.0.0.1:8716/launch/word"},
    {"query_with_escape", "KelTamry-EXERCISE://http://127.0.0.1:8716/launch/word?mode=refused&msg=a%20b",
     "keltamry-exercise://http//127.0.0.1:8716/launch/word?mode=refused&msg=a%20b",
     "http://127.0.0.1:8716/launch/word?mode=refused&msg=a%20b"},
    {"escaped_chinese_path", "KelTamry-EXERCISE://http://127.0.0.1:8716/launch/%E6%98%A5%E5%A4%A9",
     "keltamry-exercise://http//127.0.0.1:8716/launch/%E6%98%A5%E5%A4%A9",
     "http://127.0.0.1:8716/launch/%E6%98%A5%E5%A4%A9"},
    {"chinese_path_encoded_by_the_browser", "KelTamry-EXERCISE://http://127.0.0.1:8716/launch/春天",
     "keltamry-exercise://http//127.0.0.1:8716/launch/%E6%98%A5%E5%A4%A9",
     "http://127.0.0.1:8716/launch/%E6%98%A5%E5%A4%A9"},
    {"upper_case_scheme_and_host", "KelTamry-EXERCISE://HTTP://LOCALHOST:8716/launch/Word",
     "keltamry-exercise://HTTP//LOCALHOST:8716/launch/Word", "http://LOCALHOST:8716/launch/Word"},
    {"blank_encoded_by_the_browser", "KelTamry-EXERCISE://http://127.0.0.1:8716/launch/a b",
     "keltamry-exercise://http//127.0.0.1:8716/launch/a%20b", "http://127.0.0.1:8716/launch/a%20b"},
    {"lower_case_link", "keltamry-exercise://http://127.0.0.1:8716/launch/word",
     "keltamry-exercise://http//127.0.0.1:8716/launch/word", "http://127.0.0.1:8716/launch/word"},
    {"no_path", "KelTamry-EXERCISE://http://127.0.0.1:8716", "keltamry-exercise://http//127.0.0.1:8716",
     "http://127.0.0.1:8716"},
    {"trailing_slash_of_the_link", "KelTamry-EXERCISE://http://127.0.0.1:8716/launch/word/",
     "keltamry-exercise://http//127.0.0.1:8716/launch/word/", "http://127.0.0.1:8716/launch/word/"},
    {"fragment", "KelTamry-EXERCISE://http://127.0.0.1:8716/launch/word#top",
     "keltamry-exercise://http//127.0.0.1:8716/launch/word#top", "http://127.0.0.1:8716/launch/word#top"},
    {"no_port", "KelTamry-EXERCISE://http://127.0.0.1/launch/word",
     "keltamry-exercise://http//127.0.0.1/launch/word", "http://127.0.0.1/launch/word"},
    {"user_name", "KelTamry-EXERCISE://http://user@127.0.0.1:8716/launch/word",
     "keltamry-exercise://http//user@127.0.0.1:8716/launch/word", "http://user@127.0.0.1:8716/launch/word"},
};

class BrowserLaunchAddress : public ::testing::TestWithParam<BrowserCase> { };

// Each handed text must give the expected address, that address must pass the web-address test,
// and it must name the same resource as the link.
TEST_P(BrowserLaunchAddress, ReachesTheLinksAddress)
{
    const BrowserCase& c = GetParam();
    const QString address = ExtractLaunchData({QString::fromUtf8(c.handed)});
    EXPECT_EQ(address, QString::fromUtf8(c.expected));
    QString error;
    EXPECT_TRUE(webhttp::IsHttpUrl(address, &error)) << error.toStdString();
    // The prefix has the same length in any case, so cutting kSchemePrefix.size() characters
    // leaves the link's own address.
    const QString linked = QString::fromUtf8(c.link).mid(kSchemePrefix.size());
    // Both sides go through QUrl's encoded form, so a path the browser percent-encoded and one
    // typed in Chinese or with a blank compare equal.
    EXPECT_EQ(QUrl(address).toEncoded(), QUrl(linked).toEncoded()) << "the link named another resource";
}

INSTANTIATE_TEST_SUITE_P(DebianBrowsers, BrowserLaunchAddress, ::testing::ValuesIn(kBrowsers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchAddressRepair, OnlyTheDroppedColonOfALeadingWebSchemeIsPutBack)
{
    const struct {
        const char* name;
        const char* handed;
        const char* expected;
    } cases[] = {
        {"mixed_case_https", "HtTpS//h/p", "https://h/p"},
        {"already_whole", "http://h/p", "http://h/p"},
        {"other_scheme_untouched", "ftp//h/p", "ftp//h/p"},
        {"inner_http_untouched", "h/x?u=http//a", "h/x?u=http//a"},
        {"host_named_like_a_scheme", "httpx//h", "httpx//h"},
        {"scheme_only", "http//", "http://"},
        {"no_scheme_kept_as_it_was", "127.0.0.1:8080/launch", "127.0.0.1:8080/launch"},
    };
    // The prefix is put in front of each row, so it takes the same path as a browser's parameter.
    for (const auto& c : cases)
        EXPECT_EQ(ExtractLaunchData({kSchemePrefix + QString::fromUtf8(c.handed)}),
                  QString::fromUtf8(c.expected))
            << c.name;
}

TEST(HandOver, ProgramFileExtensionMustBeTheExecutableSuffix)
{
    // On Linux the program file has no extension (the platform's suffix is "").
    ASSERT_EQ(win::ExecutableSuffix(), QString());
    // The name is trimmed before the check. Any extension, ".exe" in either case included, is
    // refused, and so is an empty name.
    const struct {
        const char* file;
        bool ok;
    } cases[] = {
        {"prjPractice", true},      {" prjPractice ", true},   {"prjPractice.exe", false},
        {"prjPractice.EXE", false}, {"prjPractice.sh", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramFileCanHandOver(QString::fromUtf8(c.file)), c.ok) << c.file;
}

TEST(HandOver, NoRunningWindowMeansGoOn)
{
    // Handle 0: the send answers 0 and the newcomer starts normally.
    EXPECT_TRUE(NotifyRunningInstance(0));
}

} // namespace
