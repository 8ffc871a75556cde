// The simple and detailed display settings screens through the started program, on a scripted adapter:
// the presets, the lists of the detailed screen, the question after a change with its countdown, and a
// device switch that fails.
#include <algorithm>
#include <cstring>
#include <functional>

#include "d3d9/layer.h"
#include "options_fixture.h"

namespace {

// Runs the started program on scripted hardware and checks the display screens by clicking
// controls, running frames and reading back the settings, dialogs, state stack and journal. SetUp
// installs the adapter before a test starts the program, because its modes and sample types decide
// what the lists show. Tests then call StartDisplay, and OpenSimple or OpenDetailed to move on
// from the menu at base + 1. An ASSERT inside these helpers leaves just the helper, so a caller
// that must stop too asks HasFatalFailure. A test that changes the device in several cases
// restarts the program through TearDown and SetUp.
class DisplayTest : public OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        d3d9::AdapterProfile adapter;
        adapter.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
        // Two sizes with two rates each in the 32-bit format. The 16-bit entry repeats 640 by 480
        // at 60 Hz and must add neither a size nor a rate to the lists expected below.
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                         {640, 480, 75, D3DFMT_X8R8G8B8},
                         {800, 600, 60, D3DFMT_X8R8G8B8},
                         {800, 600, 85, D3DFMT_X8R8G8B8},
                         {640, 480, 60, D3DFMT_R5G6B5}};
        d3d9::DeviceProfile device;
        device.multiSampleTypes = {{D3DMULTISAMPLE_NONE, 1},
                                   {D3DMULTISAMPLE_2_SAMPLES, 1},
                                   {D3DMULTISAMPLE_4_SAMPLES, 1}};
        // Two samples go with no depth format.
        for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8})
            device.multiSampleConflicts.push_back({depth, D3DMULTISAMPLE_2_SAMPLES});
        adapter.devices = {device};
        d3d9::SetAdapterProfiles({adapter});
    }

    // The tank shown at full brightness with the settings menu below the display screens.
    void StartDisplay() {
        StartOptions();
        ASSERT_FALSE(HasFatalFailure());
        app->m_fFade = 1.0f;
        app->m_nViewMode = VIEW_TANK;
        // The menu lands at base + 1, the level the stack positions expected in the tests are
        // counted from.
        app->PushGameState(&CAquariumApp::Settings, -1);
        ASSERT_EQ(Settle(), S_OK);
    }

    void OpenSimple() {
        ASSERT_TRUE(ClickControl(app->m_nDlgSettings, "IDC_DISPLAY"));
        ASSERT_TRUE(RunUntilTop("DisplaySimple"));
        ASSERT_EQ(Settle(), S_OK);
    }

    // Takes the way a user takes, through the button of the simple screen, and ends in stage 3,
    // where the dialog is up and its controls can be clicked.
    void OpenDetailed() {
        OpenSimple();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_DETAILED"));
        ASSERT_TRUE(RunUntilTop("DisplaySettings"));
        ASSERT_EQ(Settle(), S_OK);
        ASSERT_EQ(app->m_nDisplaySettingsStage, 3);
    }

    // Tests the condition before each frame, so it runs no frame when the condition already holds,
    // and once more after the last one. A failing frame ends the wait with false. The defaults
    // cover 200 / 30, about 6.7 seconds of frame time, which is less than the ten seconds the
    // question stays up.
    bool RunUntil(const std::function<bool()>& done, int32_t maxFrames = 200, float seconds = 1.0f / 30.0f) {
        for (int32_t i = 0; i < maxFrames && !done(); ++i)
            if (RunFrames(1, seconds) != S_OK) return false;
        return done();
    }

    // Accept, then the frames until the question is up and its first frame (the fade-in) has passed.
    void AcceptAndWaitForQuestion() {
        ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_ACCEPT"));
        ASSERT_TRUE(RunUntil([&] { return app->m_nDisplaySettingsStage == 5; }));
        ASSERT_TRUE(RunUntilTop("DisplaySettings"));  // the fade-in pushed by the question's first frame
        ASSERT_EQ(Settle(), S_OK);
        ASSERT_EQ(app->m_nDisplaySettingsStage, 5);
    }

    // The order ripples, beams, reflections, plant animation is shared with SetSwitches and with
    // the four-number lists in the tests.
    std::vector<uint8_t> Switches() const {
        const SettingsRecord& r = app->m_Settings;
        return {r.ripples, r.beams, r.reflections, r.plantAnimation};
    }
    // Reads four elements without checking the size, so callers must pass exactly the four values
    // that Switches returns.
    void SetSwitches(std::vector<uint8_t> s) {
        app->m_Settings.ripples = s[0];
        app->m_Settings.beams = s[1];
        app->m_Settings.reflections = s[2];
        app->m_Settings.plantAnimation = s[3];
    }
    // One value for each preset button, 1 for the selected one. Three zeros mean that the switches
    // match no preset.
    std::vector<int32_t> Radios(int32_t dialog) {
        return {Value(dialog, "IDC_RADIO1"), Value(dialog, "IDC_RADIO2"), Value(dialog, "IDC_RADIO3")};
    }
};

// The presets are all off for the first button, reflections and plant animation for the second,
// and all on for the third. The mixtures {1, 0, 0, 0} and {0, 1, 1, 1} must leave the three
// buttons unselected.
TEST_F(DisplayTest, TheSimpleScreenSelectsThePresetOfTheSwitches) {
    StartDisplay();
    struct Case {
        std::vector<uint8_t> switches;
        std::vector<int32_t> radios;
    } cases[] = {
        {{0, 0, 1, 1}, {0, 1, 0}}, {{1, 0, 0, 0}, {0, 0, 0}}, {{0, 0, 0, 0}, {1, 0, 0}},
        {{1, 1, 1, 1}, {0, 0, 1}}, {{0, 1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetSwitches(c.switches);
        OpenSimple();
        EXPECT_EQ(Radios(app->m_nDlgDisplaySimple), c.radios);
        // Opening the screen may select a button but must not write a preset back, which would
        // matter most for the mixtures.
        EXPECT_EQ(Switches(), c.switches);
        // The right click leaves the screen, so the next case opens it afresh from the menu and
        // reads its own switches.
        RightClick();
        ASSERT_TRUE(RunUntilTop("Settings"));
        ASSERT_EQ(Settle(), S_OK);
    }
}

TEST_F(DisplayTest, APresetActsAtOnceAndCancelBringsBackTheSwitchesFoundOnEntry) {
    StartDisplay();
    // This mixture equals no preset, so finding it again after Cancel proves a real restore and
    // not another preset being applied.
    SetSwitches({1, 0, 1, 0});
    OpenSimple();
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_RADIO1"));
    // One frame is enough for the switches to change; no Apply is needed.
    ASSERT_EQ(RunFrames(1), S_OK);
    EXPECT_EQ(Switches(), (std::vector<uint8_t>{0, 0, 0, 0}));
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_RADIO3"));
    ASSERT_EQ(RunFrames(1), S_OK);
    EXPECT_EQ(Switches(), (std::vector<uint8_t>{1, 1, 1, 1}));
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_CANCEL"));
    EXPECT_EQ(Switches(), (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_EQ(TopStateName(), "Settings");
    // The presets tried out before Cancel must not have reached the settings file either.
    EXPECT_TRUE(ReadFile(DataFolder() + "/Settings.dat").empty());
}

TEST_F(DisplayTest, ApplyKeepsThePresetInTheSettingsFile) {
    StartDisplay();
    // Starts from the third preset so that the values read back from the file can come only from
    // the click on the second.
    SetSwitches({1, 1, 1, 1});
    OpenSimple();
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_RADIO2"));
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_APPLY"));
    EXPECT_EQ(TopStateName(), "Settings");
    const std::string file = ReadFile(DataFolder() + "/Settings.dat");
    // The file is the bare record, so its size has to match before the bytes are copied into one.
    ASSERT_EQ(file.size(), sizeof(SettingsRecord));
    SettingsRecord stored;
    std::memcpy(&stored, file.data(), sizeof stored);
    EXPECT_EQ(std::vector<uint8_t>({stored.ripples, stored.beams, stored.reflections, stored.plantAnimation}),
              (std::vector<uint8_t>{0, 0, 1, 1}));
}

TEST_F(DisplayTest, TheDetailedScreenReplacesTheSimpleOneAboveTheMenu) {
    StartDisplay();
    OpenDetailed();
    // The simple screen has left the stack: had it stayed below the detailed one, the top would be
    // base + 3.
    EXPECT_EQ(app->m_nGameStateTop, base + 2);
    EXPECT_TRUE(app->m_GameStates[base + 1].handler == &CAquariumApp::Settings);
    EXPECT_EQ(SortedVisibleDialogs(), (std::vector<std::string>{"IDD_BACK_BUTTON", "IDD_DISPLAY_SETTINGS"}));
}

// List rows count from 1. From a window, a stored 640 by 480 at 60 Hz gives row 1 but rate row 2
// (75 Hz), since the last rate is taken. The unlisted 1280 by 1024 falls back to row 2, 800 by
// 600, with 85 Hz. In full screen the stored 60 Hz is kept, which gives rate row 1.
TEST_F(DisplayTest, TheListsFollowTheFullScreenChoiceAndTheStoredMode) {
    StartDisplay();
    struct Case {
        BOOL windowed;  // the chosen settings on entry
        D3DDISPLAYMODE mode;
        int32_t resolutionRow;
        int32_t refreshRow;
    } cases[] = {
        // From a window the stored size is selected whenever it is listed, else the last; the last rate.
        {TRUE, {640, 480, 60, D3DFMT_X8R8G8B8}, 1, 2},
        {TRUE, {1280, 1024, 60, D3DFMT_X8R8G8B8}, 2, 2},
        // In full screen the stored size and rate.
        {FALSE, {640, 480, 60, D3DFMT_X8R8G8B8}, 1, 1},
        {FALSE, {800, 600, 85, D3DFMT_X8R8G8B8}, 2, 2},
    };
    const int32_t d = app->m_nDlgDisplaySettings;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowed) + " " + std::to_string(c.mode.Width));
        app->m_ChosenDeviceSettings.windowed = c.windowed;
        app->m_ChosenDeviceSettings.fullscreenDisplayMode = c.mode;
        OpenDetailed();
        // The windowed half: no sizes or rates; the two-sample type conflicts with every depth format.
        if (c.windowed) {
            EXPECT_EQ(Value(d, "IDC_CHECK_FULL_SCREEN"), 0);
            EXPECT_FALSE(Enabled(d, "IDC_RESOLUTION_LIST"));
            EXPECT_EQ(Text(d, "IDC_RESOLUTION_LIST"), "");
            EXPECT_EQ(Text(d, "IDC_SAMPLES_LIST"), "Level 0\nLevel 4");
            EXPECT_EQ(Value(d, "IDC_SAMPLES_LIST"), 1);
            // Ticking the box brings the windowed cases to the same state as the full screen ones,
            // so the checks after this block serve both.
            ASSERT_TRUE(ClickControl(d, "IDC_CHECK_FULL_SCREEN"));
            ASSERT_EQ(RunFrames(3), S_OK);
        }
        EXPECT_EQ(Value(d, "IDC_CHECK_FULL_SCREEN"), 1);
        EXPECT_TRUE(Enabled(d, "IDC_RESOLUTION_LIST"));
        EXPECT_EQ(Text(d, "IDC_RESOLUTION_LIST"), "640 by 480\n800 by 600");
        EXPECT_EQ(Value(d, "IDC_RESOLUTION_LIST"), c.resolutionRow);
        EXPECT_EQ(Text(d, "IDC_REFRESH_RATE_LIST"), c.resolutionRow == 1 ? "60 Hz\n75 Hz" : "60 Hz\n85 Hz");
        EXPECT_EQ(Value(d, "IDC_REFRESH_RATE_LIST"), c.refreshRow);
        EXPECT_EQ(Text(d, "IDC_SAMPLES_LIST"), "Level 0\nLevel 4");

        // Another size: its rates.
        const int32_t other = 3 - c.resolutionRow;
        // With two rows, 3 minus the row gives the other one: 1 becomes 2 and 2 becomes 1. The
        // rate list must then be refilled for that size.
        ASSERT_TRUE(app->m_DialogControl.SetControlValue(d, "IDC_RESOLUTION_LIST", other));
        ASSERT_EQ(RunFrames(3), S_OK);
        EXPECT_EQ(Text(d, "IDC_REFRESH_RATE_LIST"), other == 1 ? "60 Hz\n75 Hz" : "60 Hz\n85 Hz");

        // Cancel applies nothing that the dialog shows.
        ASSERT_TRUE(ClickControl(d, "IDC_CANCEL"));
        ASSERT_TRUE(RunUntilTop("Settings"));
        ASSERT_EQ(Settle(), S_OK);
        // The box may have been ticked and the size was changed in the dialog, yet the chosen
        // settings still hold what the case put there.
        EXPECT_EQ(app->m_ChosenDeviceSettings.windowed, c.windowed);
        EXPECT_EQ(app->m_ChosenDeviceSettings.fullscreenDisplayMode.Width, c.mode.Width);
    }
}

// Answering yes pops the display screen, and the menu below it too unless the user is a demo user.
// So the top ends at base for the first case and at base + 1 for the second, where the menu stays.
// In the third, the state below is not the menu and also stays, at base + 1.
TEST_F(DisplayTest, KeepingTheNewSettingsEndsTheMenuOnlyInTheAquarium) {
    struct Case {
        bool demoUser;
        bool menuBelow;    // false: the main screen below, after its slow-computer hint
        int32_t topAfter;  // relative to the bottom of the test's stack
    } cases[] = {{false, true, 0}, {true, true, 1}, {false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.demoUser) + std::to_string(c.menuBelow));
        StartDisplay();
        ASSERT_FALSE(HasFatalFailure());
        app->m_bDemoUser = c.demoUser;
        if (!c.menuBelow) {
            // Takes the menu off the stack and hides its dialog, then lets an empty state fill the
            // place at base + 1 in its stead.
            app->ReturnGameState(0);  // the settings menu
            app->m_DialogControl.HideDialog(app->m_nDlgSettings, 0.0f);
            app->PushGameState(&CAquariumApp::EmptyGameState, -1);
            app->PushGameState(&CAquariumApp::DisplaySimple, -1);
            ASSERT_EQ(Settle(), S_OK);
            ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_DETAILED"));
            ASSERT_TRUE(RunUntilTop("DisplaySettings"));
            ASSERT_EQ(Settle(), S_OK);
        } else {
            OpenDetailed();
        }
        const int32_t quality = app->m_Settings.quality;
        // Marks the journal here, because starting the program has already logged device lines
        // that would satisfy the search below.
        const size_t journalBefore = JournalSize();
        ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_CHECK_RIPPLES"));
        ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_RADIO2"));
        AcceptAndWaitForQuestion();
        ASSERT_FALSE(HasFatalFailure());
        // The device was released and opened again, its objects with it.
        EXPECT_NE(app->m_pd3dDevice, nullptr);
        const std::vector<std::string> since = JournalSince(journalBefore);
        for (const char* line : {"DeleteDeviceObjects", "InitDeviceObjects", "RestoreDeviceObjects"})
            EXPECT_NE(std::find(since.begin(), since.end(), line), since.end()) << line;
        EXPECT_EQ(app->m_Settings.quality, 1);
        // The quality from before the change is kept apart from the new one, so that it can be
        // brought back if the question is not answered.
        EXPECT_EQ(app->m_Settings.previousDisplay.quality, quality);
        // The saved switch holds the value from before the click, and a click on the box inverts
        // it: 1 becomes 0 and 0 becomes 1.
        EXPECT_EQ(app->m_Settings.ripples, 1 - app->m_DisplaySettingsSwitches[0]);
        EXPECT_EQ(app->m_nViewMode, VIEW_TANK);
        EXPECT_EQ(VisibleDialogNames(), std::vector<std::string>{"IDD_MSGBOX_YESNO"});
        EXPECT_EQ(Text(app->m_nDlgMsgBoxYesNo, "IDC_TITLE"), "Keep these settings?");
        ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, "IDC_01"));
        EXPECT_EQ(app->m_nGameStateTop, base + c.topAfter);
        EXPECT_EQ(ReadFile(DataFolder() + "/Settings.dat").size(), sizeof(SettingsRecord));
        // Each case needs a fresh program with its own stack and device. The test framework calls
        // TearDown once more at the end, which is why the last case also finishes with SetUp.
        TearDown();
        boxes.clear();
        SetUp();
    }
}

TEST_F(DisplayTest, WithoutAnAnswerThePreviousSettingsReturnAfterTenSecondsOfFrameTime) {
    StartDisplay();
    // With everything on and the highest quality, the clicks below change beams from 1 to 0 and
    // quality from 2 to 0, so a restore is visible in both.
    SetSwitches({1, 1, 1, 1});
    app->m_Settings.quality = 2;
    OpenDetailed();
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_CHECK_BEAMS"));
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_RADIO1"));
    AcceptAndWaitForQuestion();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(app->m_Settings.beams, 0);
    EXPECT_EQ(app->m_Settings.quality, 0);
    // A rebuilt scene's warm-up that no tank frame has taken yet does not hold the countdown up.
    app->m_nWarmUpSeconds = 10;
    ASSERT_EQ(RunFrames(1, 1.0f), S_OK);  // each frame counts the time of the frame before it
    const float left = app->m_fDisplayCountdown;
    ASSERT_GT(left, 8.0f);
    ASSERT_LE(left, 10.0f);
    // Whole-second frames: the question stays while time is left, and goes at the frame that ends it.
    const int32_t frames = static_cast<int32_t>(left);
    // The number of whole seconds left, less one, leaves at least 1 and under 2 seconds. With 9.4
    // left, eight frames bring it to 1.4 and the question must still be up; two more pass zero,
    // which is the limit given to RunUntil below.
    ASSERT_EQ(RunFrames(frames - 1, 1.0f), S_OK);
    EXPECT_EQ(app->m_nDisplaySettingsStage, 5);
    EXPECT_TRUE(IsVisible(app->m_nDlgMsgBoxYesNo));
    ASSERT_TRUE(RunUntil([&] { return app->m_nDisplaySettingsStage != 5; }, 2, 1.0f));

    // Back through a fade-out and the device switch to the dialog, with the previous settings.
    ASSERT_TRUE(RunUntil([&] { return app->m_nDisplaySettingsStage == 3; }));
    EXPECT_EQ(Switches(), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(app->m_Settings.quality, 2);
    EXPECT_EQ(app->m_nViewMode, VIEW_TANK);
    ASSERT_EQ(Settle(), S_OK);
    EXPECT_EQ(SortedVisibleDialogs(), (std::vector<std::string>{"IDD_BACK_BUTTON", "IDD_DISPLAY_SETTINGS"}));
    // The controls must be filled again from the restored settings and not keep the rejected
    // clicks.
    EXPECT_EQ(Value(app->m_nDlgDisplaySettings, "IDC_CHECK_BEAMS"), 1);
    EXPECT_EQ(Value(app->m_nDlgDisplaySettings, "IDC_RADIO3"), 1);
    EXPECT_EQ(TopStateName(), "DisplaySettings");
}

TEST_F(DisplayTest, TheDefaultButtonSwitchesToTheFirstRunsSettingsAndShowsTheDialogAgain) {
    StartDisplay();
    // Switches and quality start away from the expected result, so all on and quality 1 can come
    // only from the button.
    SetSwitches({0, 0, 0, 0});
    app->m_Settings.quality = 0;
    DisplaySettingsBlock& defaults = app->m_Settings.defaultDisplay;
    defaults.windowed = 1;
    defaults.fullScreenWidth = 640;
    defaults.fullScreenHeight = 480;
    // 75 Hz is the second rate of this size, so a switch that just took the first one would show.
    defaults.fullScreenRefreshRate = 75;
    defaults.fullScreenFormat = D3DFMT_X8R8G8B8;
    defaults.fullScreenMultisample = D3DMULTISAMPLE_NONE;
    defaults.windowedMultisample = D3DMULTISAMPLE_NONE;
    defaults.quality = 1;
    OpenDetailed();
    const size_t journalBefore = JournalSize();
    ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_DEFAULT"));
    ASSERT_TRUE(RunUntil([&] { return app->m_nDisplaySettingsStage == 3; }));
    ASSERT_EQ(Settle(), S_OK);
    EXPECT_EQ(Switches(), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(app->m_Settings.quality, 1);
    EXPECT_EQ(app->m_ChosenDeviceSettings.fullscreenDisplayMode.Width, 640u);
    EXPECT_EQ(app->m_ChosenDeviceSettings.fullscreenDisplayMode.RefreshRate, 75u);
    EXPECT_TRUE(app->m_ChosenDeviceSettings.windowed);
    const std::vector<std::string> since = JournalSince(journalBefore);
    // Shows that the device objects were really created again, not just the settings fields
    // overwritten.
    EXPECT_NE(std::find(since.begin(), since.end(), "InitDeviceObjects"), since.end());
    EXPECT_EQ(Value(app->m_nDlgDisplaySettings, "IDC_RADIO2"), 1);
    EXPECT_EQ(Value(app->m_nDlgDisplaySettings, "IDC_CHECK_RIPPLES"), 1);
    EXPECT_TRUE(IsVisible(app->m_nDlgDisplaySettings));
    EXPECT_EQ(app->m_nViewMode, VIEW_TANK);
}

TEST_F(DisplayTest, AFailedSwitchEndsTheScreenOnceAndClosesTheWindowAfterTheFrame) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen);
        StartDisplay();
        ASSERT_FALSE(HasFatalFailure());
        OpenDetailed();
        ASSERT_FALSE(HasFatalFailure());
        if (fullScreen) {
            ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_CHECK_FULL_SCREEN"));
            ASSERT_EQ(RunFrames(3), S_OK);
            // Cleared only after the dialog is open, so that the failure happens in the switch
            // started by Accept.
            app->m_ChosenDeviceSettings.fullscreenDevice = nullptr;  // no device opens
        } else {
            app->m_ChosenDeviceSettings.windowedDevice = nullptr;
        }
        ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySettings, "IDC_ACCEPT"));
        ASSERT_TRUE(RunUntil([&] { return !boxes.empty(); }, 60));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(win32::Utf16ToUtf8(boxes[0].text),
                  "Could not reset the Direct3D device.\n\nThis sample will now exit.");
        // The frame ended without the device; the screen was popped once, the menu is on top.
        EXPECT_EQ(app->m_pd3dDevice, nullptr);
        // The menu is at base + 1; popping the failed screen a second time would have taken it
        // away and left base.
        EXPECT_EQ(app->m_nGameStateTop, base + 1);
        // In the full screen round too, both flags read windowed after the failure, although full
        // screen was asked for.
        EXPECT_TRUE(app->m_bWindowed);
        EXPECT_TRUE(app->m_ChosenDeviceSettings.windowed);
        ASSERT_EQ(RunFrames(2), S_OK);
        // The close waits in the queue and ends the program when it is handled.
        ASSERT_NE(app->m_hWnd, nullptr);
        MSG msg = {};
        // The filter takes just the close message out of the queue, so this check does not depend
        // on what else waits there.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
        DispatchMessageW(&msg);
        EXPECT_EQ(app->m_hWnd, nullptr);
        TearDown();
        boxes.clear();
        SetUp();
    }
}

}  // namespace
