// The shared states through whole frames of the started program: the frame time they see is the
// previous frame's, and a message box answers a click made with the window's mouse messages.
#include "screen_fixture.h"

namespace {

class FramesTest : public ScreenFixture {};

TEST_F(FramesTest, AFadeTakesThePreviousFramesTimeEachFrame) {
    Start();
    ASSERT_EQ(RunFrames(2), S_OK);
    struct Case {
        bool fadeIn;
        float start;
        std::vector<float> frameTimes;  // the time each frame is given
        std::vector<float> fades;       // the fade after each frame; the last frame pops
    } cases[] = {
        {false, 1.0f, {0.5f, 0.1f, 0.3f, 0.6f, 0.1f}, {1.0f, 0.5f, 0.4f, 0.1f, 0.0f}},
        {true, 0.0f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {false, 0.0f, {0.25f}, {0.0f}},
    };
    for (const Case& c : cases) {
        const int32_t top = app->m_nGameStateTop;
        app->m_fFade = c.start;
        app->PushGameState(c.fadeIn ? &CAquariumApp::FadeIn : &CAquariumApp::FadeOut, -1);
        for (size_t i = 0; i < c.frameTimes.size(); ++i) {
            ASSERT_EQ(app->m_nGameStateTop, top + 1) << c.fadeIn << " frame " << i;
            ASSERT_EQ(RunFrames(1, c.frameTimes[i]), S_OK);
            EXPECT_NEAR(app->m_fFade, c.fades[i], 1e-5f) << c.fadeIn << " frame " << i;
        }
        EXPECT_EQ(app->m_nGameStateTop, top) << c.fadeIn;
    }
}

TEST_F(FramesTest, AMessageBoxAnswersAClickOfItsSecondButton) {
    Start();
    app->ReturnGameState(0);  // the title and its dialogs are not under test here
    ASSERT_EQ(RunFrames(2), S_OK);
    const int32_t top = app->m_nGameStateTop;
    app->ShowMessageBox(u"Title", u"Text", 2, 0);
    ASSERT_EQ(RunFrames(20), S_OK);  // shown, faded in
    EXPECT_EQ(VisibleDialogNames(), std::vector<std::string>{"IDD_MSGBOX_YESNO"});
    ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, "IDC_02"));
    ASSERT_EQ(RunFrames(20), S_OK);
    EXPECT_EQ(app->m_nMessageResult, 2);
    EXPECT_EQ(app->m_nGameStateTop, top);
    EXPECT_TRUE(VisibleDialogs().empty());
    EXPECT_TRUE(JournalHas("(GenericMessageDialog) ReturnGameState(0): Stack Pos=" + std::to_string(top + 1)));
    EXPECT_TRUE(JournalHas("(GenericMessageDialog) sStage Change: 2"));
}

TEST_F(FramesTest, TheHelpPictureClosesWithItsButton) {
    Start();
    app->ReturnGameState(0);  // the title and its dialogs are not under test here
    ASSERT_EQ(RunFrames(2), S_OK);
    const int32_t top = app->m_nGameStateTop;
    app->PushGameState(&CAquariumApp::HelpMessageDialog, -1);
    ASSERT_EQ(RunFrames(20), S_OK);
    EXPECT_EQ(VisibleDialogNames(), std::vector<std::string>{"IDD_HELP_SMALL"});
    EXPECT_EQ(app->m_nGameStateTop, top + 1);
    ASSERT_TRUE(ClickControl(app->m_nDlgHelpSmall, "IDC_EXIT"));
    ASSERT_NE(app->m_pSoundEffects[SFX_CANCEL], nullptr);
    EXPECT_TRUE(app->m_pSoundEffects[SFX_CANCEL]->IsPlaying());
    EXPECT_EQ(app->m_nGameStateTop, top);
    ASSERT_EQ(RunFrames(20), S_OK);
    EXPECT_TRUE(VisibleDialogs().empty());
    EXPECT_TRUE(JournalHas("(HelpMessageDialog) First Time"));
}

}  // namespace
