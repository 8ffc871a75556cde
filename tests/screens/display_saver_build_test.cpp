// The simple display screen compiled as the screensaver build compiles it (this test's own copy of it):
// the detailed settings, which that build does not carry, are out of reach; the presets still act.
#include "options_fixture.h"

namespace {

class DisplaySaverBuildTest : public OptionsFixture {};

TEST_F(DisplaySaverBuildTest, TheDetailsButtonLeadsNowhereAndThePresetsStillAct) {
    StartOptions();
    app->m_Settings.ripples = app->m_Settings.beams = app->m_Settings.reflections = app->m_Settings.plantAnimation = 1;
    app->PushGameState(&CAquariumApp::DisplaySimple, -1);
    ASSERT_EQ(Settle(), S_OK);
    ASSERT_TRUE(IsVisible(app->m_nDlgDisplaySimple));
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_DETAILED"));
    ASSERT_EQ(RunFrames(5), S_OK);
    EXPECT_EQ(TopStateName(), "DisplaySimple");
    EXPECT_EQ(app->m_nGameStateTop, base + 1);
    EXPECT_FALSE(JournalHas("(DisplaySettings) First Time"));
    EXPECT_TRUE(IsVisible(app->m_nDlgDisplaySimple));

    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_RADIO1"));
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_APPLY"));
    EXPECT_EQ(app->m_nGameStateTop, base);
    EXPECT_EQ(app->m_Settings.ripples + app->m_Settings.beams + app->m_Settings.reflections +
                  app->m_Settings.plantAnimation,
              0);
}

}  // namespace
