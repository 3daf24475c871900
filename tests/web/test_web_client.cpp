// The launch data, its validation and the version comparison.
#include <gtest/gtest.h>

#include "../question/CaptureLog.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "web/HttpTransfer.h"
#include "environment/unDMDB.h"
#include "web/webServer.h"

using pravik::test::ScopedMemoryLog;
using pravik::test::ScopedPrompts;

namespace {

// Wraps data in the reply envelope with flag "1" and an empty msg. With no data given, the default
// data object has a blank-padded version " 1.0 " and a numeric ownerid 440100, and the question
// text goes in unquoted, so it must already be JSON text.
QString launch(const QString& question, const QString& data = {})
{
    // A non-empty data replaces the whole default object, so the question argument is then
    // ignored; the "no question" case relies on this.
    const QString d = data.isEmpty()
        ? QStringLiteral(
              "{\"callback\":\"http://h/cb\",\"version\":\" 1.0 \",\"ownerid\":440100,\"k12stage\":\"3\","
              "\"module\":\"101\",\"question\":%1}")
              .arg(question)
        : data;
    // data is inserted as raw JSON text, so a caller may pass either an object or a quoted JSON
    // string.
    return QStringLiteral("{\"flag\":\"1\",\"msg\":\"\",\"data\":%1}").arg(d);
}

// Each argument is a raw JSON fragment, so the caller picks the form: "\"5\"" gives the string
// "5", "6" gives the number 6. maturl is always empty here.
QString question(const QString& questid, const QString& qtype = QStringLiteral("\"5\""),
                 const QString& optype = QStringLiteral("6"))
{
    // The multi-argument arg fills %1 to %3 in one pass, so a fragment that itself contains a
    // percent sign is not substituted again.
    return QStringLiteral(
               "{\"questid\":%1,\"knowledgep\":\"字处理\",\"questiontype\":%2,\"operationtype\":%3,"
               "\"url2\":\"http://h/p.png\",\"stepurl\":\"http://h/s.xml\",\"maturl\":\"\","
               "\"paperurl\":\"http://h/Paper.xml\"}")
        .arg(questid, qtype, optype);
}

} // namespace

// Each case runs on a fresh server and log. The failing conversions show the order of reading:
// "12a" leaves questionid 0, while a bad question type or operation type still leaves questionid
// 1, so the id is stored before either type is converted.
TEST(AnalysisQuest, Cases)
{
    const QString q1234 = question(QStringLiteral("\"1234\""));
    // The last case takes the data object's text from launch(q1234) after the 7 characters of
    // "data":, chops the envelope's closing brace, escapes its quotes and sends it as a JSON
    // string with a numeric flag; it must still yield questionid 1234.
    const struct {
        const char* what;
        QString response;
        bool ok;
        const char* logLine; // a conversion log line that must (or must not) appear
        // Expected PaperInfo.questionid after the call, checked on failure as well.
        qint32 questionid;
    } cases[] = {
        {"number", launch(question(QStringLiteral("1234"))), true, nullptr, 1234},
        {"text", launch(q1234), true, nullptr, 1234},
        {"text with blanks", launch(question(QStringLiteral("\" 1234 \""))), true, nullptr, 1234},
        {"12a", launch(question(QStringLiteral("\"12a\""))), false, "无法将试题编号字符型转换成数值型", 0},
        {"question type x", launch(question(QStringLiteral("1"), QStringLiteral("\"x\""))), false,
         "无法将试题类型字符型转换成数值型", 1},
        {"operation type empty",
         launch(question(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("\"\""))), false,
         "无法将试题操作类型字符型转换成数值型", 1},
        {"html page", QStringLiteral("<html><body>500 Internal Server Error</body></html>"), false, nullptr,
         0},
        {"no data", QStringLiteral("{\"flag\":\"1\",\"msg\":\"\"}"), false, nullptr, 0},
        {"no question", launch({}, QStringLiteral("{\"callback\":\"x\"}")), false, nullptr, 0},
        {"data and question as texts",
         QStringLiteral("{\"flag\":1,\"data\":\"%1\"}")
             .arg(QString(launch(q1234).mid(launch(q1234).indexOf(QStringLiteral("\"data\":")) + 7))
                      .chopped(1)
                      .replace(QLatin1Char('"'), QStringLiteral("\\\""))),
         true, nullptr, 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMemoryLog log;
        TwebServer web;
        // The logger is installed after the server is built and the lines are then cleared, so
        // only what AnalysisQuest logs is checked.
        SetRunLogger(log.log);
        log->lines.clear();
        EXPECT_EQ(web.AnalysisQuest(c.response), c.ok);
        EXPECT_EQ(web.PaperInfo.questionid, c.questionid);
        // The first two lines are the entry marker and the raw response text, whatever the
        // outcome.
        ASSERT_GE(log->lines.size(), 2);
        EXPECT_EQ(log->lines[0], QStringLiteral("TwebServer.AnalysisQuest In "));
        EXPECT_EQ(log->lines[1], c.response);
        // The exit line is logged only on success.
        EXPECT_EQ(log->has(QStringLiteral("TwebServer.AnalysisQuest Out ")), c.ok);
        // Each of the three conversion messages must appear exactly when it is the case's expected
        // one, so a failure logs its own message and none of the others.
        for (const char* conv : {"无法将试题编号字符型转换成数值型", "无法将试题类型字符型转换成数值型",
                                 "无法将试题操作类型字符型转换成数值型"})
            EXPECT_EQ(log->has(QString::fromUtf8(conv)), c.logLine && QByteArray(c.logLine) == conv) << conv;
    }
}

// One response whose members come in mixed forms: questid as text, questiontype as the number 5,
// operationtype as " 23 " with blanks, version as " 1.0 ". Every text is expected trimmed and both
// types converted to integers.
TEST(AnalysisQuest, ReadsEveryMemberTrimmed)
{
    TwebServer web;
    ASSERT_TRUE(web.AnalysisQuest(
        launch(question(QStringLiteral("\"77\""), QStringLiteral("5"), QStringLiteral("\" 23 \"")))));
    const TPaperInfo& p = web.PaperInfo;
    EXPECT_EQ(p.urls.flag, QStringLiteral("1"));
    EXPECT_EQ(p.urls.version, QStringLiteral("1.0"));
    EXPECT_EQ(p.ownerid, QStringLiteral("440100")); // a JSON number as its decimal text
    EXPECT_EQ(p.k12stage, QStringLiteral("3"));
    EXPECT_EQ(p.module, QStringLiteral("101"));
    EXPECT_EQ(p.urls.callback, QStringLiteral("http://h/cb"));
    EXPECT_EQ(p.urls.questid, QStringLiteral("77"));
    EXPECT_EQ(p.knowledgep, QStringLiteral("字处理"));
    EXPECT_EQ(p.questiontype, 5);
    EXPECT_EQ(p.operationtype, 23);
    EXPECT_EQ(p.urls.url2, QStringLiteral("http://h/p.png"));
    EXPECT_EQ(p.urls.stepurl, QStringLiteral("http://h/s.xml"));
    EXPECT_EQ(p.urls.maturl, QString());
    EXPECT_EQ(p.urls.paperurl, QStringLiteral("http://h/Paper.xml"));
}

// A JSON number is read as its decimal text where it is a whole number within 64
// bits; any other number (a fraction, or one beyond 64 bits) as its shortest text.
TEST(AnalysisQuest, NumbersBeyondSixtyFourBitsKeepTheirText)
{
    // flag is the raw JSON number put in place of "1", and text is what urls.flag must read.
    // -9223372036854775808 is the smallest 64-bit value and stays decimal, 9223372036854775808 is
    // one past the largest and falls back to the shortest text, and 9.2e18 is whole and in range,
    // so it is written out in full.
    const struct {
        const char* flag;
        const char* text;
    } cases[] = {
        {"1", "1"},
        {"-42", "-42"},
        {"1.5", "1.5"},
        {"9.2e18", "9200000000000000000"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9.22337203685478e+18"},
        {"1e19", "1e+19"},
        {"-1e19", "-1e+19"},
        {"1e300", "1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        TwebServer web;
        // Only the envelope has a flag member, so the replace touches nothing else in the
        // response.
        const QString response = launch(question(QStringLiteral("1")))
                                     .replace(QStringLiteral("\"flag\":\"1\""),
                                              QStringLiteral("\"flag\":") + QLatin1String(c.flag));
        // AnalysisQuest accepts any flag value; judging the flag is left to VerifyValue.
        ASSERT_TRUE(web.AnalysisQuest(response));
        EXPECT_EQ(web.PaperInfo.urls.flag, QLatin1String(c.text));
    }
}

// Starts from a valid set of addresses and breaks one or two per case. Clearing two at once shows
// the order: with paper and picture both empty the paper message wins, with picture and step empty
// the picture message wins. flag is compared as text, so "1.0" is refused, and with an empty msg
// the message ends at the colon. An empty maturl is accepted.
TEST(VerifyValue, ChecksInOrder)
{
    const struct {
        const char* what;
        void (*change)(TPaperUrlInfo&);
        const char* message;
    } cases[] = {
        {"valid", [](TPaperUrlInfo&) {}, nullptr},
        {"no material is valid", [](TPaperUrlInfo& u) { u.maturl.clear(); }, nullptr},
        {"refused",
         [](TPaperUrlInfo& u) {
             u.flag = QStringLiteral("0");
             u.msg = QStringLiteral("题目已下线");
         },
         "下载失败,错误原因:题目已下线"},
        {"flag 1.0 is not 1", [](TPaperUrlInfo& u) { u.flag = QStringLiteral("1.0"); }, "下载失败,错误原因:"},
        {"paper",
         [](TPaperUrlInfo& u) {
             u.paperurl.clear();
             u.url2.clear();
         },
         "试卷地址为空"},
        {"picture",
         [](TPaperUrlInfo& u) {
             u.url2.clear();
             u.stepurl.clear();
         },
         "试卷描述地址为空"},
        {"step", [](TPaperUrlInfo& u) { u.stepurl.clear(); }, "操作步骤表地址为空"},
        {"questid", [](TPaperUrlInfo& u) { u.questid.clear(); }, "试题编号为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts are recorded instead of shown, so each refusal can be checked for its text,
        // style and title.
        ScopedPrompts prompts;
        ScopedMemoryLog log;
        TwebServer web;
        SetRunLogger(log.log);
        log->lines.clear();
        TPaperUrlInfo& u = web.PaperInfo.urls;
        u.flag = QStringLiteral("1");
        u.paperurl = QStringLiteral("http://h/P");
        u.url2 = QStringLiteral("http://h/p");
        u.stepurl = QStringLiteral("http://h/s");
        u.maturl = QStringLiteral("http://h/m");
        u.questid = QStringLiteral("5");
        c.change(u);
        EXPECT_EQ(web.VerifyValue(), c.message == nullptr);
        if (c.message) {
            // A refusal shows exactly one prompt and returns before the exit line is logged.
            ASSERT_EQ(prompts->records.size(), 1);
            EXPECT_EQ(prompts->records[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(prompts->records[0].style, 1);
            EXPECT_EQ(prompts->records[0].title, QStringLiteral("提示信息"));
            EXPECT_EQ(log->lines, QStringList{QStringLiteral("TwebServer.VerifyValue In")});
        } else {
            EXPECT_TRUE(prompts->records.isEmpty());
            EXPECT_EQ(log->lines,
                      (QStringList{QStringLiteral("TwebServer.VerifyValue In"),
                                   QStringLiteral("TwebServer.VerifyValue Out")}));
        }
    }
}

// As the table asserts: an empty value on either side requires a newer client, equal texts do not,
// and otherwise the texts are compared character by character, so "10.0" is not newer than "2.0"
// because '1' sorts before '2', while "1.9" is newer than "1.10".
TEST(VersionCheck, PlainTextComparison)
{
    const struct {
        const char* required;
        const char* local;
        bool newer;
    } cases[] = {
        {"10.0", "2.0", false}, {"1.9", "1.10", true}, {"1.0", "1.0", false},   {"1.0", "", true},
        {"", "9.9", true},      {"2.1", "2.0", true},  {"2.0", "2.0.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewerClientRequired(QString::fromUtf8(c.required), QString::fromUtf8(c.local)), c.newer)
            << c.required << " vs " << c.local;
}

// None of these is an http or https address with a host; Post must fail with status 0, an empty
// body and a non-empty error text.
TEST(HttpTransfer, RefusesOtherSchemesWithoutFetching)
{
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "qrc:/x", "127.0.0.1:80/launch", "http://", ""}) {
        SCOPED_TRACE(url);
        const webhttp::Result r = webhttp::Post(QString::fromUtf8(url), {},
                                                "application/x-www-form-urlencoded");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
    }
    // freshDir gives an empty folder, so a file appearing there could only have been written by
    // GetToFile.
    const QString target = pravik::test::TestEnv::freshDir(QStringLiteral("scheme")) + QStringLiteral("/x");
    EXPECT_FALSE(webhttp::GetToFile(QStringLiteral("file:///etc/hostname"), target).ok);
    EXPECT_FALSE(QFile::exists(target));
}

// A page the site names is opened in the browser only when it is of the school's site;
// without a site set, any web page is opened as before.
TEST(WebOpenUrl, APageOfAnotherSiteIsNotOpenedWhenTheSchoolSetItsSite)
{
    // Rows cover matching on scheme, host and port, an address carrying user info on an allowed
    // host, and an empty list that lets any page through.
    struct Row {
        const char* name;
        QStringList origins;
        QString page;
        bool opened;
    } rows[] = {
        {"the_schools_page",
         {QStringLiteral("https://school.example")},
         QStringLiteral("https://school.example/analysis?id=1"),
         true},
        {"a_further_origin_of_the_school",
         {QStringLiteral("https://school.example"), QStringLiteral("http://exam.school.example:8080")},
         QStringLiteral("http://exam.school.example:8080/a"),
         true},
        {"another_host",
         {QStringLiteral("https://school.example")},
         QStringLiteral("https://evil.example/a"),
         false},
        {"another_scheme",
         {QStringLiteral("https://school.example")},
         QStringLiteral("http://school.example/a"),
         false},
        {"another_port",
         {QStringLiteral("https://school.example")},
         QStringLiteral("https://school.example:8443/a"),
         false},
        {"user_info",
         {QStringLiteral("https://school.example")},
         QStringLiteral("https://x@school.example/a"),
         false},
        {"no_site_set", {}, QStringLiteral("https://anywhere.example/a"), true},
    };
    // The global origin list and the opener hook are swapped for the test and put back after the
    // loop; the hook records the address and returns 42 instead of opening anything.
    const QStringList kept = RunContext().site.AllowedOrigins;
    QStringList opened;
    const TOpenUrlHook previous = SetWebOpenUrl([&](const QString& url) -> qintptr {
        opened << url;
        return 42;
    });
    for (const Row& row : rows) {
        opened.clear();
        RunContext().site.AllowedOrigins = row.origins;
        const qintptr r = WebOpenUrl(row.page);
        // A result above 32 counts as opened, so the hook's 42 passes, and a refused page must
        // return 32 or less without reaching the hook.
        EXPECT_EQ(r > 32, row.opened) << row.name;
        EXPECT_EQ(opened, row.opened ? QStringList{row.page} : QStringList{}) << row.name;
    }
    RunContext().site.AllowedOrigins = kept;
    SetWebOpenUrl(previous);
}
