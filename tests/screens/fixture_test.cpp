// The shared fixture itself: the program starts in the program folder on the fake clock.
#include "screen_fixture.h"

TEST_F(ScreenFixture, StartsInTheProgramFolderAndRunsFramesOnTheFakeClock) {
    Start();
    EXPECT_TRUE(JournalHas("OneTimeSceneInit"));
    EXPECT_FALSE(JournalHas("Lexis.dll missing - aborting"));
    EXPECT_NE(app->m_hLanguage, nullptr);
    // The back buffer is the client area: the requested size, and the height of the menu the window was
    // made for but does not get.
    EXPECT_EQ(app->m_nBackBufferWidth, 800);
    EXPECT_EQ(app->m_nBackBufferHeight, 600 + app->m_nHeightExcess);
    ASSERT_EQ(RunFrames(1, 0.25f), S_OK);
    EXPECT_EQ(app->m_fFrameDelta, 0.0f);  // the first frame has no time
    ASSERT_EQ(RunFrames(2, 0.25f), S_OK);
    EXPECT_NEAR(app->m_fFrameDelta, 0.25f, 1e-4f);
    EXPECT_TRUE(boxes.empty());
}
