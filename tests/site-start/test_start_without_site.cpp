// The client started without an exercise on a PC where no school site is known (no
// site file, no WebUrl in Config.ini): the student is told to ask the administrator,
// and no page of a made-up site is opened.
#include <gtest/gtest.h>

#include "app/ufrmTool.h"
#include "environment/Config.h"
#include "environment/unDMDB.h"
#include "platform/WinSiteSettings.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using pravik::test::TestEnv;

TEST(StartWithoutSite, AsksForTheAdministratorAndOpensNothing)
{
    // The installed Config.ini: the site keys empty.
    pravik::test::WriteHostFile(
        TestEnv::programDir() + "/Config.ini",
        "[LOCAL]\r\nStuExamData=D:\\StuExamData\r\nWebUrl=\r\nURL_USER_LOGIN=\r\nDownload=\r\n");
    ASSERT_TRUE(win::ReadSiteSettings().isEmpty());
    LaunchData.clear();
    pravik::test::ScopedPrompts prompts;
    TDM dm;
    TfrmTool tool;
    EXPECT_FALSE(tool.StartExercise());
    EXPECT_EQ(prompts->texts(), QStringList{kNoSitePrompt});
    EXPECT_EQ(prompts->records.value(0).title, kPromptTitle);
    EXPECT_TRUE(TestEnv::shellOpens().isEmpty()) << TestEnv::shellOpens().join('\n').toStdString();
    EXPECT_TRUE(ApplicationQuitting());
}
