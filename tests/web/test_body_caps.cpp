// What the website can make the client hold: an answer kept in memory stops at its
// bound (also when it arrives packed), a download at its own, and the launch answer
// over the bound ends the run with its prompt before anything else is fetched.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "DroppingServer.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "web/HttpTransfer.h"
#include "web/uWebTamryApi.h"
#include "web/webServer.h"

using namespace pravik::test;

namespace {

// A whole HTTP answer with the body, optionally sent packed as "deflate".
QByteArray answerWith(const QByteArray& body, bool deflated = false)
{
    // qCompress writes the length in 4 bytes, then the zlib stream that "deflate" means.
    const QByteArray wire = deflated ? qCompress(body, 9).mid(4) : body;
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(wire.size()) + "\r\nConnection: close\r\n";
    if (deflated)
        head += "Content-Encoding: deflate\r\n";
    return head + "\r\n" + wire;
}

struct BodyCase {
    const char* name;
    qint64 bytes; // of the body as the client decodes it
    bool deflated;
    bool kept;
};

const BodyCase kBodies[] = {
    {"answer_at_the_bound", webhttp::kMaxBodyBytes, false, true},
    {"answer_one_byte_over_the_bound", webhttp::kMaxBodyBytes + 1, false, false},
    {"answer_ten_times_the_bound", 10 * webhttp::kMaxBodyBytes, false, false},
    {"packed_answer_that_unpacks_over_the_bound", 8 * webhttp::kMaxBodyBytes, true, false},
    {"packed_answer_within_the_bound", webhttp::kMaxBodyBytes / 2, true, true},
};

class BodyCap : public ::testing::TestWithParam<BodyCase> { };

TEST_P(BodyCap, AnAnswerHeldInMemoryKeepsToItsBound)
{
    const BodyCase& c = GetParam();
    DroppingServer site;
    ASSERT_TRUE(site.listening());
    site.answer = answerWith(QByteArray(c.bytes, '{'), c.deflated);

    const webhttp::Result r = webhttp::Post(site.url(QStringLiteral("/launch/word")), {},
                                            "application/x-www-form-urlencoded");
    EXPECT_EQ(r.ok, c.kept) << r.error.toStdString();
    EXPECT_EQ(r.tooLarge, !c.kept);
    EXPECT_EQ(r.body.size(), c.kept ? c.bytes : 0) << "nothing of a refused answer is kept";
    EXPECT_EQ(site.requestLines.size(), 1);

    TWebTamry web;
    EXPECT_EQ(web.PostForm(site.url(QStringLiteral("/launch/word"))).isEmpty(), !c.kept);
    EXPECT_EQ(web.LastAnswerTooLarge, !c.kept);
    EXPECT_EQ(web.PostScores(QStringLiteral("{}"), site.url(QStringLiteral("/callback"))).isEmpty(), !c.kept);
    EXPECT_EQ(web.LastAnswerTooLarge, !c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, BodyCap, ::testing::ValuesIn(kBodies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadCap, AFileOverItsBoundIsRefusedAndLeavesNothing)
{
    const QString dir = TestEnv::freshDir(QStringLiteral("download-cap"));
    const struct {
        const char* name;
        qint64 bytes;
        qint64 bound;
        bool kept;
    } cases[] = {
        {"file_at_its_bound", 4096, 4096, true},
        {"file_one_byte_over_its_bound", 4097, 4096, false},
        {"file_over_the_default_bound", 4097, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bound == 0)
            webhttp::SetMaxDownloadBytes(4096);
        DroppingServer site;
        ASSERT_TRUE(site.listening());
        site.answer = answerWith(QByteArray(c.bytes, 'x'));
        const QString file = dir + QStringLiteral("/Paper.xml");
        QFile::remove(file);
        const webhttp::Result r = webhttp::GetToFile(site.url(QStringLiteral("/Paper.xml")), file, c.bound);
        webhttp::SetMaxDownloadBytes(0);
        EXPECT_EQ(r.ok, c.kept) << r.error.toStdString();
        EXPECT_EQ(r.tooLarge, !c.kept);
        EXPECT_EQ(QFileInfo(file).size(), c.kept ? c.bytes : 0);
        EXPECT_EQ(QFile::exists(file), c.kept);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), c.kept ? 1 : 0)
            << "no partial file beside it";
    }
}

// The launch answer over the bound: the run ends with its prompt, and nothing of the
// question is fetched.
TEST(DownloadCap, AnOverCapLaunchAnswerEndsTheRunWithItsPrompt)
{
    DroppingServer site;
    ASSERT_TRUE(site.listening());
    site.answer = answerWith(QByteArray(webhttp::kMaxBodyBytes + 1, ' '));
    QStringList reports;
    const TReportAndExitHook previous = SetWebReportAndExit(
        [&reports](const QString& text, bool showBox, bool, bool quit) {
            reports << text + (showBox ? QStringLiteral(" box") : QString())
                    + (quit ? QStringLiteral(" quit") : QString());
        });
    LaunchData = site.url(QStringLiteral("/launch/word"));
    {
        TwebServer web;
        EXPECT_FALSE(web.Download());
    }
    SetWebReportAndExit(previous);
    LaunchData.clear();
    EXPECT_EQ(reports, QStringList{kLaunchAnswerTooLargePrompt + QStringLiteral(" box quit")});
    EXPECT_EQ(site.requestLines, QStringList{QStringLiteral("POST /launch/word HTTP/1.1")});
}

} // namespace
