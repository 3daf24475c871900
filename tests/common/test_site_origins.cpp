// The school's site as the only site: which addresses belong to the origins the
// site file allows, as the browsers hand the links over.
#include <gtest/gtest.h>

#include <QMap>

#include "common/LaunchAddress.h"
#include "platform/WinSiteSettings.h"

namespace {

// The site file of a school with a second origin for its exercises; one entry of the
// list is no web address.
QStringList schoolOrigins(QStringList* ignored = nullptr)
{
    const QMap<QString, QString> settings{
        {QStringLiteral("WebUrl"), QStringLiteral("http://School.example:8716/tamry/")},
        {QStringLiteral("AllowedOrigins"),
         QStringLiteral("https://exam.school.example/launch, school.example;http://school.example:8716")}};
    return win::SiteOrigins(settings, ignored);
}

TEST(SiteOrigins, TheSiteFirstThenTheFurtherOriginsOnce)
{
    QStringList ignored;
    EXPECT_EQ(schoolOrigins(&ignored),
              QStringList({"http://school.example:8716", "https://exam.school.example"}));
    EXPECT_EQ(ignored, QStringList{"school.example"});
    EXPECT_TRUE(win::SiteOrigins({}).isEmpty()) << "no site, no restriction";
    EXPECT_TRUE(win::SiteOrigins({{"AllowedOrigins", "https://exam.school.example"}}).isEmpty())
        << "further origins without a site restrict nothing";
    EXPECT_EQ(win::SiteOrigins({{"WebUrl", "school.example"}}), QStringList{"school.example"})
        << "a site that is no web address is still the site: nothing matches it";
}

TEST(SiteOrigins, OriginAsTheBrowsersWriteIt)
{
    const struct {
        const char* name;
        const char* address;
        const char* origin;
    } cases[] = {
        {"path_query_fragment_dropped", "https://School.Example/a/b?c=1#d", "https://school.example"},
        {"default_http_port_dropped", "http://school.example:80/", "http://school.example"},
        {"default_https_port_dropped", "https://school.example:443", "https://school.example"},
        {"other_port_kept", "https://school.example:80/", "https://school.example:80"},
        {"user_info_no_part_of_it", "http://u:p@school.example/", "http://school.example"},
        {"other_scheme", "ftp://school.example/", ""},
        {"no_host", "http:///path", ""},
        {"no_scheme", "school.example/path", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::WebOrigin(QString::fromUtf8(c.address)), QString::fromUtf8(c.origin)) << c.name;
}

struct OriginCase {
    const char* name;
    const char* address;
    bool allowed;
};

const OriginCase kAddresses[] = {
    {"the_sites_own_link", "http://school.example:8716/launch/word", true},
    {"the_browsers_rewritten_form_of_the_site", "http//school.example:8716/launch/word", true},
    {"rewritten_form_in_capitals", "HTTP//SCHOOL.EXAMPLE:8716/launch/word", true},
    {"the_further_origin", "https://exam.school.example/launch/7", true},
    {"the_further_origin_with_its_default_port", "https://exam.school.example:443/launch/7", true},
    {"blanks_around", "  http://school.example:8716/launch/word\r\n", true},
    {"other_scheme", "https://school.example:8716/launch/word", false},
    {"other_host", "http://evil.example:8716/launch/word", false},
    {"a_host_that_ends_like_the_site", "http://evilschool.example:8716/launch/word", false},
    {"the_site_as_a_subdomain_of_another", "http://school.example.evil.example:8716/", false},
    {"other_port", "http://school.example:8717/launch/word", false},
    {"default_port_instead_of_the_sites", "http://school.example/launch/word", false},
    {"user_info", "http://student@school.example:8716/launch/word", false},
    {"user_info_that_looks_like_the_site", "http://school.example:8716@evil.example/launch/word", false},
    {"rewritten_form_of_another_host", "http//evil.example:8716/launch/word", false},
    {"rewritten_form_with_user_info", "http//u:p@school.example:8716/launch/word", false},
    {"ftp", "ftp://school.example:8716/launch/word", false},
    {"no_scheme", "school.example:8716/launch/word", false},
    {"empty", "", false},
};

class AddressOfTheSchool : public ::testing::TestWithParam<OriginCase> { };

TEST_P(AddressOfTheSchool, OnlyTheAllowedOriginsPass)
{
    const OriginCase& c = GetParam();
    EXPECT_EQ(AddressOfOrigins(QString::fromUtf8(c.address), schoolOrigins()), c.allowed);
    EXPECT_TRUE(AddressOfOrigins(QString::fromUtf8(c.address), {})) << "without a site every address passes";
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressOfTheSchool, ::testing::ValuesIn(kAddresses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SiteOfAddress, NamesWhereTheLinkCameFrom)
{
    const struct {
        const char* name;
        const char* address;
        const char* site;
    } cases[] = {
        {"rewritten_form", "http//evil.example:8080/launch/word?x=1", "http://evil.example:8080"},
        {"user_info_shown", "http://student@school.example:8716/launch",
         "http://student@school.example:8716"},
        {"no_web_address_as_it_is", " ftp//x ", "ftp//x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiteOfAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.site)) << c.name;
    EXPECT_EQ(SiteOfAddress(QString(500, QLatin1Char('x'))).size(), 200) << "a long text is cut";
}

} // namespace
