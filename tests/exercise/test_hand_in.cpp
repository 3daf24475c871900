// The hand-in against a website that closes the connection before answering: each
// attempt is one score post, and each failed attempt is answered with the retry
// question.
#include <gtest/gtest.h>

#include "../question/CaptureLog.h"
#include "../web/DroppingServer.h"
#include "environment/unDMDB.h"
#include "exercise/ExerciseRun.h"
#include "log/RunLog.h"
#include "scoring/pfEngine.h"
#include "support/ScriptedPrompts.h"
#include "web/webServer.h"

using namespace pravik::test;

namespace {

// The hand-in asks nothing of its window.
class NoWindow : public IExerciseHost {
public:
    void ShowQuestionPicture(const QString&) override { }
    void OfferContinue(bool) override { }
    void SetInputEnabled(bool) override { }
    void StartTimers() override { }
};

// A run whose website client posts the score to a site that drops the connection.
class HandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!DM)
            m_dm = std::make_unique<TDM>();
        ASSERT_TRUE(site.listening());
        web.PaperInfo.urls.callback = site.url(QStringLiteral("/score"));
    }

    std::unique_ptr<TDM> m_dm;
    DroppingServer site;
    TwebServer web;
    TExerciseObjects objects;
    NoWindow window;
    TExerciseRun run{objects, window, {}};
};

} // namespace

TEST_F(HandIn, DroppedUploadIsOneFailedAttemptEach)
{
    objects.FwebServer = &web;
    ScopedPrompts prompts;
    prompts->answers = {true, false}; // retry once, then give up
    run.HandPaper();
    objects.FwebServer = nullptr;
    const QString retry = QStringLiteral("上传练习成绩到Tamry网失败，是否重试？");
    ASSERT_EQ(prompts->records.size(), 3) << prompts->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts->records[0].text, retry);
    EXPECT_EQ(prompts->records[0].kind, QStringLiteral("AskPrompt"));
    EXPECT_EQ(prompts->records[1].text, retry);
    EXPECT_TRUE(prompts->records[2].text.startsWith(QStringLiteral("上传练习成绩到Tamry网失败!")));
    EXPECT_EQ(site.requestLines.join(QLatin1Char('|')).toStdString(),
              "POST /score HTTP/1.1|POST /score HTTP/1.1");
    ASSERT_EQ(site.bodies.size(), 2);
    EXPECT_TRUE(site.bodies[0].startsWith(QStringLiteral("scores=")));
    EXPECT_EQ(site.bodies[0], site.bodies[1]);
}

// A post that brings no answer back: the upload logs the post, the transport's failure,
// the empty answer and the upload's failure, and no line for an answer it could not read.
TEST_F(HandIn, UnreadableAnswerIsNotLoggedAsAnAnswer)
{
    const QString url = web.PaperInfo.urls.callback;
    auto log = std::make_shared<MemoryLog>();
    const ILogCtrlPtr runLogger = RunLogger();
    SetRunLogger(log);
    web.WebTamry->Logger = log;
    objects.FwebServer = &web;
    ScopedPrompts prompts;
    prompts->answers = {false}; // no retry
    run.HandPaper();
    objects.FwebServer = nullptr;
    SetRunLogger(runLogger);
    const QStringList& lines = log->lines;
    const qsizetype at = lines.indexOf(QStringLiteral("上传成绩：") + url);
    ASSERT_GE(at, 1) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(lines.size(), at + 5) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[at - 1].startsWith(QStringLiteral("--------------")));
    EXPECT_EQ(log->levels[at + 1], MSG_ERROR); // the transport's message
    EXPECT_EQ(lines[at + 2], QStringLiteral("上传成绩："));
    EXPECT_EQ(log->levels[at + 2], MSG_INFO);
    EXPECT_EQ(lines[at + 3], QStringLiteral("KelTamry_Exercise_Answer_HandPaper_UploadQuestionScore FAIL."));
    EXPECT_EQ(lines[at + 4], QStringLiteral("TwebServer.UploadScore Out"));
}
