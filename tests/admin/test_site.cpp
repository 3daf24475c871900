// pravik-admin site: the site address it accepts, the site file, and the browser
// policies it writes for the browsers of the PC and takes back without touching
// another administrator's policies.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "SiteSettings.h"
#include "platform/WinSiteSettings.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using pravik::test::ReadHostFile;
using pravik::test::TestEnv;
using pravik::test::WriteHostFile;

namespace {

TEST(SiteAddress, OnlyAWebSiteIsAccepted)
{
    const struct {
        const char* name;
        const char* typed;
        const char* site; // "" = refused
    } cases[] = {
        {"plain", "https://school.example", "https://school.example"},
        {"trailing_slash_dropped", "http://school.example:8716/", "http://school.example:8716"},
        {"path_kept", " https://school.example/tamry/ ", "https://school.example/tamry"},
        {"host_in_lower_case", "HTTPS://School.EXAMPLE", "https://school.example"},
        {"other_scheme", "ftp://school.example", ""},
        {"no_scheme", "school.example", ""},
        {"no_host", "http://", ""},
        {"query", "https://school.example/?a=1", ""},
        {"fragment", "https://school.example/#x", ""},
        {"blank", "  ", ""},
    };
    // The case name is streamed into each failure message, so a failing row is reported by its
    // name.
    for (const auto& c : cases) {
        QString error;
        const QString site = NormaliseSite(QString::fromUtf8(c.typed), &error);
        EXPECT_EQ(site, QString::fromUtf8(c.site)) << c.name;
        // This ties the error text to the outcome: a refusal must carry a reason, and an accepted
        // site must leave the error empty.
        EXPECT_EQ(error.isEmpty(), !site.isEmpty()) << c.name << ": a refusal says why";
    }
    // SiteOrigin keeps scheme, host and port and drops the path. That origin form is what the
    // allowed_origins lists in the command tests below receive.
    EXPECT_EQ(SiteOrigin("https://school.example:8443/tamry"), "https://school.example:8443");
}

// QJsonDocument::fromJson gives a null document for empty or invalid text, and object() of that is
// an empty object. So "no file" and an empty result both compare as {}.
QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// For each starting policies.json, the merge must leave exactly one AutoLaunchProtocolsFromOrigins
// rule for keltamry-exercise, naming only the new site, plus our scheme handler. The removal must
// then give back the starting file with only our entries taken out.
TEST(FirefoxPolicy, OurHandlerAndSiteAreMergedAndTakenOutWithoutTouchingOthers)
{
    const struct {
        const char* name;
        const char* existing;
    } cases[] = {
        {"no_file", ""},
        {"other_policies", R"({"policies":{"DisableTelemetry":true}})"},
        {"other_handlers",
         R"({"policies":{"Handlers":{"schemes":{"mailto":{"action":"useSystemDefault"}},)"
         R"("mimeTypes":{"application/pdf":{"action":"saveToDisk"}}}}})"},
        {"our_handler_already_there",
         R"({"policies":{"Handlers":{"schemes":{"keltamry-exercise":{"action":"alwaysAsk"}}}}})"},
        {"other_auto_launch_and_our_old_site",
         R"({"policies":{"AutoLaunchProtocolsFromOrigins":[{"protocol":"zoommtg","allowed_origins":["https://zoom.example"]},)"
         R"({"protocol":"keltamry-exercise","allowed_origins":["https://old.example"]}]}})"},
    };
    for (const auto& c : cases) {
        QString error;
        // The merge gets the site list and the handler program's path. The error must stay empty
        // for every valid start, an empty text included.
        const QByteArray merged = MergeFirefoxPolicy(c.existing, QStringList{"https://school.example"},
                                                     "/usr/lib/pravik/prjPractice", &error);
        ASSERT_TRUE(error.isEmpty()) << c.name;
        // Without the site's permission Firefox asks before it starts the handler.
        int oursAllowed = 0;
        for (const QJsonValue& rule : json(merged)[u"policies"][u"AutoLaunchProtocolsFromOrigins"].toArray())
            if (rule[u"protocol"].toString() == "keltamry-exercise") {
                ++oursAllowed;
                EXPECT_EQ(rule[u"allowed_origins"].toArray(), QJsonArray{"https://school.example"}) << c.name;
            }
        EXPECT_EQ(oursAllowed, 1) << c.name;
        const QJsonObject ours = json(merged)[u"policies"][u"Handlers"][u"schemes"][u"keltamry-exercise"]
                                     .toObject();
        EXPECT_EQ(ours[u"action"].toString(), "useHelperApp") << c.name;
        // The default of true means a missing "ask" key fails the check, so the key must be
        // written and false.
        EXPECT_EQ(ours[u"ask"].toBool(true), false) << c.name;
        EXPECT_EQ(ours[u"handlers"][0][u"path"].toString(), "/usr/lib/pravik/prjPractice") << c.name;

        // Taken out again: what was not ours is as it was.
        const QByteArray back = RemoveFirefoxPolicy(merged, &error);
        ASSERT_TRUE(error.isEmpty()) << c.name;
        // The expected result is built by hand. Remove our scheme and our rules from the start,
        // then drop each container that becomes empty: schemes, Handlers, the rule list, then
        // policies. For "our_handler_already_there" everything empties and before ends as {}.
        QJsonObject before = json(c.existing);
        QJsonObject p = before[u"policies"].toObject();
        QJsonObject h = p[u"Handlers"].toObject();
        QJsonObject s = h[u"schemes"].toObject();
        s.remove("keltamry-exercise");
        // The void(...) casts let an assignment stand as one branch of the conditional beside
        // remove().
        s.isEmpty() ? h.remove("schemes") : void(h[u"schemes"] = s);
        h.isEmpty() ? p.remove("Handlers") : void(p[u"Handlers"] = h);
        QJsonArray rules;
        for (const QJsonValue& rule : p[u"AutoLaunchProtocolsFromOrigins"].toArray())
            if (rule[u"protocol"].toString() != "keltamry-exercise")
                rules.append(rule);
        rules.isEmpty() ? p.remove("AutoLaunchProtocolsFromOrigins")
                        : void(p[u"AutoLaunchProtocolsFromOrigins"] = rules);
        p.isEmpty() ? before.remove("policies") : void(before[u"policies"] = p);
        EXPECT_EQ(json(back), before) << c.name;
        // An empty expected object means the file held only our entries; the removal must then
        // return empty text rather than "{}".
        EXPECT_EQ(back.isEmpty(), before.isEmpty()) << c.name << ": a file of ours only is deleted";
    }
    QString error;
    // Text that is not JSON gives an empty merge result plus an error, so the caller has nothing
    // to write over the damaged file.
    EXPECT_TRUE(
        MergeFirefoxPolicy("{ not json", QStringList{"https://school.example"}, "/x", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty()) << "a damaged file is refused, not replaced";
    error.clear();
    // "[1]" parses as JSON but is not an object; the removal hands back the input unchanged and
    // sets an error.
    EXPECT_EQ(RemoveFirefoxPolicy("[1]", &error), QByteArray("[1]"));
    EXPECT_FALSE(error.isEmpty());
}

// The command itself, on a system root of the test where Chromium and Firefox ESR are
// installed and Google Chrome is not.
class SiteCommand : public ::testing::Test {
protected:
    // Every test starts from an emptied test system root. It has program folders for chromium and
    // firefox-esr only, so no Chrome program folder is made.
    void SetUp() override
    {
        root = TestEnv::systemRootDir();
        // Wiping first keeps a site file or policies left by an earlier test from leaking into
        // this one.
        QDir(root).removeRecursively();
        QDir().mkpath(root + "/usr/lib/chromium");
        QDir().mkpath(root + "/usr/lib/firefox-esr");
        // The folders the browsers' and the system's packages make.
        QDir().mkpath(root + "/etc/chromium");
        QDir().mkpath(root + "/etc/firefox-esr");
        // /etc/opt exists but /etc/opt/chrome does not; the tests check that the command does not
        // create it.
        QDir().mkpath(root + "/etc/opt");
    }
    // The code stays -1 when the process does not finish in time, so any exit-code check fails
    // then.
    struct Result {
        int code = -1;
        QString out;
        QString err;
    };
    // Runs the built pravik-admin with the given arguments and waits up to 20 seconds. It returns
    // the exit code and both output streams decoded as UTF-8.
    Result admin(const QStringList& args)
    {
        QProcess p;
        p.start(TestEnv::buildBinDir() + "/pravik-admin", args);
        Result r;
        // On a timeout, r goes back with code -1 and empty output.
        if (!p.waitForFinished(20000))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Puts the test root in front of an absolute system path, so every check looks inside the test
    // root.
    QString file(const char* path) const { return root + path; }
    QString root;
};

// The steps run in this order on one state: not set, refused, set, shown, policies cleared,
// refreshed, cleared. Each step relies on what the step before left, so they cannot be reordered.
TEST_F(SiteCommand, SetShowAndClear)
{
    // Another administrator's Firefox policy is written first. It must survive the set and be
    // exactly as it was after --clear.
    const QByteArray otherAdmin = R"({"policies":{"DisableTelemetry":true}})";
    WriteHostFile(file("/etc/firefox/policies/policies.json"), otherAdmin);

    // With no site stored, the command exits 1, prints "site: not set" and puts the usage hint on
    // stderr.
    Result r = admin({"site"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("site: not set")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("pravik-admin site URL")) << "a fresh PC is told how to set the site";

    // A refused address exits 1 and writes no site file.
    r = admin({"site", "ftp://school.example"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFileInfo::exists(file("/etc/pravik/site.ini")));

    r = admin({"site", "https://School.example:8443/tamry/"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Reading back with the client's own reader checks that the command and the client agree on
    // where the site file is and what it holds.
    EXPECT_EQ(win::ReadSiteSettings().value("WebUrl"), "https://school.example:8443/tamry")
        << "the client reads what the command wrote";
    const QJsonObject chromium = json(ReadHostFile(file("/etc/chromium/policies/managed/pravik.json")));
    EXPECT_EQ(chromium[u"AutoLaunchProtocolsFromOrigins"][0][u"protocol"].toString(), "keltamry-exercise");
    EXPECT_EQ(chromium[u"AutoLaunchProtocolsFromOrigins"][0][u"allowed_origins"][0].toString(),
              "https://school.example:8443");
    EXPECT_FALSE(QFileInfo::exists(file("/etc/opt/chrome"))) << "Google Chrome is not installed";
    // The Firefox file is merged, not replaced: DisableTelemetry stays beside our handler and
    // rule.
    const QJsonObject firefox = json(ReadHostFile(file("/etc/firefox/policies/policies.json")));
    EXPECT_TRUE(firefox[u"policies"][u"DisableTelemetry"].toBool());
    EXPECT_TRUE(firefox[u"policies"][u"Handlers"][u"schemes"][u"keltamry-exercise"][u"handlers"][0][u"path"]
                    .toString()
                    .endsWith("/prjPractice"));
    EXPECT_EQ(firefox[u"policies"][u"AutoLaunchProtocolsFromOrigins"][0][u"allowed_origins"][0].toString(),
              "https://school.example:8443");
    // Masking with ReadOther checks only the world-read bit of the site file.
    EXPECT_EQ(QFileInfo(file("/etc/pravik/site.ini")).permissions() & QFile::ReadOther, QFile::ReadOther)
        << "every user's client reads it";

    // Once a site is set, showing it exits 0 and also reports the browsers that are not installed.
    r = admin({"site"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("site: https://school.example:8443/tamry")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("google-chrome: not installed")) << r.out.toStdString();

    // The package's removal takes the policies back and keeps the site for a new
    // installation; its update writes them again.
    r = admin({"site", "--clear-policies"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The whole /etc/chromium/policies folder goes, not only pravik.json, while the site file
    // stays.
    EXPECT_FALSE(QFileInfo::exists(file("/etc/chromium/policies")));
    EXPECT_TRUE(QFileInfo::exists(file("/etc/pravik/site.ini")));
    // --refresh writes the policies again from the stored site alone.
    r = admin({"site", "--refresh"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file("/etc/chromium/policies/managed/pravik.json")));

    // --clear takes the site file with its /etc/pravik folder and both policy trees, but keeps
    // /etc/chromium itself.
    r = admin({"site", "--clear"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("/etc/pravik")));
    EXPECT_FALSE(QFileInfo::exists(file("/etc/chromium/policies")));
    EXPECT_TRUE(QFileInfo(file("/etc/chromium")).isDir()) << "the browser's own folder stays";
    // Firefox's file is back to exactly the other administrator's content.
    EXPECT_EQ(json(ReadHostFile(file("/etc/firefox/policies/policies.json"))), json(otherAdmin));
    EXPECT_TRUE(win::ReadSiteSettings().isEmpty());
}

// The school's further origins, listed by the administrator in the site file: shown by
// the command, given to the browsers with the site, kept when the site is set again
// and dropped with an old site.
TEST_F(SiteCommand, FurtherOriginsOfTheSchoolAreShownAllowedAndKeptWithTheirSite)
{
    // After the site is set, an AllowedOrigins line is appended by hand. It mixes a comma and a
    // blank as separators, an address with a path, and a word that is no web address.
    ASSERT_EQ(admin({"site", "https://school.example/tamry"}).code, 0);
    const QString siteFile = file("/etc/pravik/site.ini");
    WriteHostFile(
        siteFile,
        ReadHostFile(siteFile)
            + "AllowedOrigins=https://exam.school.example/launch, http://school.example:8716 exam\n");

    Result r = admin({"site"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(
        "exercise links from: https://school.example https://exam.school.example http://school.example:8716"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("ignored in AllowedOrigins (no web address): exam")) << r.out.toStdString();

    // The hand edit does not touch the policies, so --refresh is needed. Both browsers then get
    // the same three origins in the same order.
    r = admin({"site", "--refresh"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray allowed{"https://school.example", "https://exam.school.example",
                             "http://school.example:8716"};
    EXPECT_EQ(json(ReadHostFile(
                  file("/etc/chromium/policies/managed/pravik.json")))[u"AutoLaunchProtocolsFromOrigins"][0]
                                                                      [u"allowed_origins"]
                                                                          .toArray(),
              allowed);
    EXPECT_EQ(json(ReadHostFile(file(
                  "/etc/firefox/policies/policies.json")))[u"policies"][u"AutoLaunchProtocolsFromOrigins"][0]
                                                          [u"allowed_origins"]
                                                              .toArray(),
              allowed);

    const struct {
        const char* name;
        const char* site;
        bool kept;
    } cases[] = {
        {"same_site_set_again", "https://school.example/other", true},
        {"another_site", "https://other.example", false},
    };
    for (const auto& c : cases) {
        r = admin({"site", c.site});
        EXPECT_EQ(r.code, 0) << c.name << r.err.toStdString();
        EXPECT_EQ(win::ReadSiteSettings().contains("AllowedOrigins"), c.kept) << c.name;
        EXPECT_TRUE(r.out.contains(c.kept ? "kept AllowedOrigins=" : "dropped AllowedOrigins="))
            << c.name << r.out.toStdString();
    }
    // After the drop, Chromium allows only the new site's origin.
    EXPECT_EQ(json(ReadHostFile(
                  file("/etc/chromium/policies/managed/pravik.json")))[u"AutoLaunchProtocolsFromOrigins"][0]
                                                                      [u"allowed_origins"]
                                                                          .toArray(),
              QJsonArray{"https://other.example"});
}

// With no other Firefox policy present, set creates /etc/firefox and --clear removes the whole
// tree. /etc is left with only the fixture's three folders.
TEST_F(SiteCommand, FirefoxPolicyOfOursOnlyGoesWithTheClear)
{
    // A numeric host with a port is accepted as a site.
    ASSERT_EQ(admin({"site", "http://127.0.0.1:8716"}).code, 0);
    ASSERT_TRUE(QFileInfo::exists(file("/etc/firefox/policies/policies.json")));
    ASSERT_EQ(admin({"site", "--clear"}).code, 0);
    EXPECT_FALSE(QFileInfo::exists(file("/etc/firefox")));
    EXPECT_TRUE(QDir(root + "/etc").entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                == QStringList({"chromium", "firefox-esr", "opt"}))
        << "nothing of ours is left under /etc";
}

// A Firefox file that does not parse makes the command exit 1 and name policies.json on stderr.
// The file is left byte for byte as it was.
TEST_F(SiteCommand, ADamagedFirefoxPolicyIsLeftAndReported)
{
    WriteHostFile(file("/etc/firefox/policies/policies.json"), "{ damaged");
    const Result r = admin({"site", "https://school.example"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("policies.json")) << r.err.toStdString();
    EXPECT_EQ(ReadHostFile(file("/etc/firefox/policies/policies.json")), "{ damaged");
    // Chromium's file is still written, so a failure for one browser does not stop the others.
    EXPECT_TRUE(QFileInfo::exists(file("/etc/chromium/policies/managed/pravik.json")))
        << "the other browsers get theirs";
}

} // namespace
