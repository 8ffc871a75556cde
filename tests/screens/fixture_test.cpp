// The shared fixture itself: the program starts in the program folder on the fake clock.
#include "screen_fixture.h"

TEST_F(ScreenFixture, StartsInTheProgramFolderAndRunsFramesOnTheFakeClock) {
    Start();
    EXPECT_TRUE(JournalHas("OneTimeSceneInit"));
    EXPECT_FALSE(JournalHas("Lexis.dll missing - aborting"));
    EXPECT_NE(app->m_hLanguage, nullptr);
    ASSERT_EQ(RunFrames(1, 0.25f), S_OK);
    EXPECT_EQ(app->m_fFrameDelta, 0.0f);  // the first frame has no time
    ASSERT_EQ(RunFrames(2, 0.25f), S_OK);
    EXPECT_NEAR(app->m_fFrameDelta, 0.25f, 1e-4f);
    EXPECT_TRUE(boxes.empty());
}
