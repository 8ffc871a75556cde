// The settings menu and its sound, help and screensaver screens through the started program.
#include <cstring>
#include <fstream>
#include <limits>

#include "DIBDialog.h"
#include "DIBListBox.h"
#include "DIBProgress.h"
#include "DIBText.h"
#include "UserFile.h"
#include "options_fixture.h"

namespace {

// Plays the settings menu and its sub-screens with simulated mouse input, then checks three
// things: the game state stack, the visible dialogs and the values in app->m_Settings. A test
// calls StartOptions first, then OpenSettings, then OpenFromSettings, since each step clicks in
// the dialog that the step before it left on screen. Stack heights are compared with base, so the
// menu stands at base + 1 and a sub-screen at base + 2. Profiles are written as files into the
// data folder after the start and before the user list is opened. An ASSERT that fails inside a
// helper leaves only that helper, not the test that called it.
class OptionsTest : public OptionsFixture {
protected:
    // Pushes the settings menu and waits until it is shown.
    void OpenSettings() {
        app->PushGameState(&CAquariumApp::Settings, -1);
        ASSERT_EQ(Settle(), S_OK);
        ASSERT_EQ(TopStateName(), "Settings");
        ASSERT_TRUE(IsVisible(app->m_nDlgSettings));
    }

    // From the settings menu, one of its buttons; waits until the sub-screen is on top.
    void OpenFromSettings(const char* button, const std::string& state) {
        ASSERT_TRUE(ClickControl(app->m_nDlgSettings, button));
        // The name of the top state changes before the fades are over, so the wait for the state
        // is followed by Settle; only then are the visible dialogs and the click targets steady.
        ASSERT_TRUE(RunUntilTop(state));
        ASSERT_EQ(Settle(), S_OK);
    }

    // Drags a slider's thumb to just past its right end (toRight) or its left end, inside the dialog.
    void DragSlider(int32_t dialog, const char* name, bool toRight) {
        CDIBDialog* d = app->m_DialogControl.GetDialog(dialog);
        ASSERT_NE(d, nullptr);
        // The cast gives null both for a missing control and for one that is not a slider, so the
        // next assertion covers both cases.
        auto* slider = dynamic_cast<CDIBSlider*>(d->FindControl(name));
        ASSERT_NE(slider, nullptr);
        int32_t dialogX = 0, dialogY = 0, x = 0, y = 0;
        ASSERT_TRUE(app->m_DialogControl.GetDialogPos(dialog, &dialogX, &dialogY));
        ASSERT_TRUE(ControlCentre(dialog, name, &x, &y));
        // The thumb's left edge is counted from the dialog's edge, so only dialogX is added; 8
        // more pixels put the pointer on the thumb rather than on its border.
        const int32_t thumb = dialogX + slider->GetThumbLeft() + 8;
        MoveMouse(thumb, y);
        // The press gets a frame of its own at the thumb. If the move came in the same frame, the
        // slider could see the press at the far end and never take hold of the thumb.
        PressMouse(0);
        RunFrames(1);
        int32_t left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(app->m_DialogControl.GetControlPos(dialog, name, &left, &top));
        ASSERT_TRUE(app->m_DialogControl.GetControlSize(dialog, name, &width, &height));
        // The target lies 8 pixels beyond the slider, so the thumb reaches its end wherever it was
        // gripped. With dialogX 100, left 40 and width 200, the pointer goes to 348 for the right
        // end or to 132 for the left.
        MoveMouse(toRight ? dialogX + left + width + 8 : dialogX + left - 8, y);
        RunFrames(1);
        // Released only after a frame at the target, so that the slider has followed the pointer
        // before the drag ends.
        ReleaseMouse(0);
        RunFrames(1);
    }

    // A profile with its user record's creation time and play time, and some bytes after it.
    void WriteProfile(const std::string& name, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                      double playSeconds) {
        // Zeroed first, so the fields not set below, such as the seconds of the creation time,
        // have a known value in the file.
        UserFileRecord record = {};
        record.created.wYear = year;
        record.created.wMonth = month;
        record.created.wDay = day;
        record.created.wHour = hour;
        record.created.wMinute = minute;
        record.playSeconds = playSeconds;
        // The record is written as its raw bytes, the layout the program's own struct has. The
        // stream does not create folders, so the data folder must exist before this is called.
        std::ofstream out(DataFolder() + "/" + name + ".usr", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
        const char tail[16] = {};
        out.write(tail, sizeof tail);
    }

    // Converted to UTF-8 so that tests can compare it with plain string literals.
    std::string SaverUserName() const { return win32::Utf16ToUtf8(app->m_Settings.saverUserName); }
    // The count of 14 includes the closing zero, so at most 13 characters are stored and a longer
    // name is cut without an error.
    void SetSaverUserName(const char16_t* name) { lstrcpynW(app->m_Settings.saverUserName, name, 14); }

    // From the screensaver settings, the user list (waits until it is shown).
    void OpenUserList() {
        ASSERT_TRUE(ClickControl(app->m_nDlgScreenSaverSettings, "IDC_CHANGE"));
        ASSERT_EQ(Settle(), S_OK);
    }
};

// The menu needs a tank scene behind it. Without one it must take itself off the stack within its
// first frame, with result 0 and without showing its dialog.
TEST_F(OptionsTest, TheMenuClosesAtOnceWithoutATankScene) {
    StartOptions();
    // Takes back what StartOptions set; it has to happen before the push, because the menu's first
    // frame already decides.
    app->m_bTankShown = false;
    app->PushGameState(&CAquariumApp::Settings, -1);
    ASSERT_EQ(RunFrames(1), S_OK);
    EXPECT_EQ(app->m_nGameStateTop, base);
    EXPECT_EQ(app->m_nGameStateResult, 0);
    EXPECT_FALSE(IsVisible(app->m_nDlgSettings));
}

// Each route runs from the same open menu, so a sub-screen that left a dialog or a state behind
// would also make the routes after it fail.
TEST_F(OptionsTest, EachMenuButtonPushesItsScreenAndTheMenuReturnsAfterIt) {
    StartOptions();
    OpenSettings();
    struct Route {
        const char* button;
        const char* state;
        const char* dialog;  // the sub-screen's dialog
    } routes[] = {
        {"IDC_SOUND", "SoundSettings", "IDD_SOUND_SETTINGS"},
        {"IDC_DISPLAY", "DisplaySimple", "IDD_DISPLAY_SETTINGS_SIMPLE"},
        {"IDC_MANUAL", "HelpMenu", "IDD_HELP"},
        {"IDC_SCREENSAVER", "ScreenSaverSettings", "IDD_SCREENSAVER_SETTINGS"},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.button);
        OpenFromSettings(r.button, r.state);
        // The menu stays on the stack under its sub-screen: base + 1 is the menu, base + 2 the
        // screen. Its dialog is hidden meanwhile, as the list of visible dialogs shows.
        EXPECT_EQ(app->m_nGameStateTop, base + 2);
        // The names are compared sorted, so the order in which the dialogs were shown does not
        // matter. The expected lists must be in alphabetical order for this.
        EXPECT_EQ(SortedVisibleDialogs(), (std::vector<std::string>{"IDD_BACK_BUTTON", r.dialog}));
        RightClick();  // every sub-screen closes with the back button
        ASSERT_TRUE(RunUntilTop("Settings"));
        ASSERT_EQ(Settle(), S_OK);
        EXPECT_EQ(SortedVisibleDialogs(), (std::vector<std::string>{"IDD_BACK_BUTTON", "IDD_SETTINGS"}));
    }
    ASSERT_TRUE(ClickControl(app->m_nDlgSettings, "IDC_CANCEL"));
    // Checked before any further waiting: the state is gone as soon as the click is handled, while
    // the dialogs still need Settle to fade out.
    EXPECT_EQ(app->m_nGameStateTop, base);
    ASSERT_EQ(Settle(), S_OK);
    EXPECT_TRUE(VisibleDialogs().empty());
}

// Two orders compete here, open the sound screen and close the menu. The button must win: the
// stack ends at base + 2, not back at base.
TEST_F(OptionsTest, AMenuButtonAndTheBackButtonInOneFrameOpenTheScreen) {
    StartOptions();
    OpenSettings();
    // The left click on the sound button and a right click reach the same frame.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ControlCentre(app->m_nDlgSettings, "IDC_SOUND", &x, &y));
    MoveMouse(x, y);
    // The left press has its frame first, because a button acts on the release. The release and
    // the whole right click then wait together for the next frame.
    PressMouse(0);
    ASSERT_EQ(RunFrames(1), S_OK);
    ReleaseMouse(0);
    PressMouse(1);
    ReleaseMouse(1);
    ASSERT_EQ(RunFrames(1), S_OK);
    EXPECT_EQ(TopStateName(), "SoundSettings");
    EXPECT_EQ(app->m_nGameStateTop, base + 2);
}

TEST_F(OptionsTest, WithoutAnEffectsPathTheSoundButtonIsOff) {
    StartOptions();
    IDirectMusicAudioPath8* effects = app->m_pEffectsPath;
    // Cleared before the menu opens, so that the menu finds no effects path when it sets up its
    // buttons.
    app->m_pEffectsPath = nullptr;
    OpenSettings();
    EXPECT_FALSE(Enabled(app->m_nDlgSettings, "IDC_SOUND"));
    EXPECT_TRUE(Enabled(app->m_nDlgSettings, "IDC_DISPLAY"));
    // ClickControl reports that the click was made, not that the button acted, so it is true for a
    // disabled button too. The unchanged top state is the real check.
    ASSERT_TRUE(ClickControl(app->m_nDlgSettings, "IDC_SOUND"));
    EXPECT_EQ(TopStateName(), "Settings");
    // The program gets its own pointer back before the fixture shuts it down.
    app->m_pEffectsPath = effects;
}

// The slider holds whole percents and the record holds a float, so each opening converts there and
// back. The conversion must round: 0.29f times 100 is about 28.999999, which would become 28 if
// cut off but is 29 after adding 0.5.
TEST_F(OptionsTest, VolumesReadBackFromTheSlidersStayAcrossReopening) {
    StartOptions();
    OpenSettings();
    // Levels whose hundredfold lies just below a whole number as a float.
    const float levels[][2] = {{0.29f, 0.57f}, {0.7f, 0.01f}, {1.0f, 0.0f}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level[0]);
        app->m_Settings.musicVolume = level[0];
        app->m_Settings.effectsVolume = level[1];
        // Several rounds, because a loss by cutting off would add up with each opening: 29, then
        // 28, then 27.
        for (int round = 0; round < 3; ++round) {
            OpenFromSettings("IDC_SOUND", "SoundSettings");
            EXPECT_EQ(Value(app->m_nDlgSoundSettings, "IDC_MUSIC_SLIDER"),
                      static_cast<int32_t>(level[0] * 100.0 + 0.5));
            // Exact comparison of floats works here because the expected value is worked out as
            // whole percent divided by 100.0 in double and then narrowed once, so 29 gives 0.29f
            // again.
            EXPECT_EQ(app->m_Settings.musicVolume,
                      static_cast<float>(static_cast<int32_t>(level[0] * 100.0 + 0.5) / 100.0));
            EXPECT_EQ(app->m_Settings.effectsVolume,
                      static_cast<float>(static_cast<int32_t>(level[1] * 100.0 + 0.5) / 100.0));
            ASSERT_TRUE(ClickControl(app->m_nDlgSoundSettings, "IDC_CANCEL"));
            ASSERT_TRUE(RunUntilTop("Settings"));
            ASSERT_EQ(Settle(), S_OK);
        }
    }
}

// Follows one level all the way: from the slider to the record in memory, from there to the
// settings file on closing, and back to the slider on reopening.
TEST_F(OptionsTest, TheMusicSliderMovedSetsTheLevelWhichTheFileKeeps) {
    StartOptions();
    app->m_Settings.musicVolume = 0.5f;
    OpenSettings();
    OpenFromSettings("IDC_SOUND", "SoundSettings");
    ASSERT_EQ(Value(app->m_nDlgSoundSettings, "IDC_MUSIC_SLIDER"), 50);
    struct Drag {
        bool toRight;
        int32_t position;
        float level;
    } drags[] = {{true, 100, 1.0f}, {false, 0, 0.0f}};
    for (const Drag& d : drags) {
        DragSlider(app->m_nDlgSoundSettings, "IDC_MUSIC_SLIDER", d.toRight);
        // One more frame after the drag, so that the screen has copied the slider's final position
        // into the record.
        ASSERT_EQ(RunFrames(1), S_OK);
        EXPECT_EQ(Value(app->m_nDlgSoundSettings, "IDC_MUSIC_SLIDER"), d.position);
        EXPECT_EQ(app->m_Settings.musicVolume, d.level);
    }
    // The last drag of the loop left the level at 0. Going right again makes the saved level 1.0,
    // different from the 0.5 at the start, so the file check cannot pass on an old value.
    DragSlider(app->m_nDlgSoundSettings, "IDC_MUSIC_SLIDER", true);
    ASSERT_EQ(RunFrames(1), S_OK);
    ASSERT_TRUE(ClickControl(app->m_nDlgSoundSettings, "IDC_CANCEL"));
    // Closing writes the settings file with the level.
    const std::string file = ReadFile(DataFolder() + "/Settings.dat");
    // The size must match before the copy below, which reads a whole record out of the string's
    // bytes.
    ASSERT_EQ(file.size(), sizeof(SettingsRecord));
    SettingsRecord stored;
    std::memcpy(&stored, file.data(), sizeof stored);
    EXPECT_EQ(stored.musicVolume, 1.0f);
    // Reopened, the slider shows the level again.
    ASSERT_TRUE(RunUntilTop("Settings"));
    ASSERT_EQ(Settle(), S_OK);
    OpenFromSettings("IDC_SOUND", "SoundSettings");
    EXPECT_EQ(Value(app->m_nDlgSoundSettings, "IDC_MUSIC_SLIDER"), 100);
    EXPECT_EQ(app->m_Settings.musicVolume, 1.0f);
}

// Closing the sound screen sets the music name to the title's only while m_bDemoUser is set;
// otherwise the name from before the click stays.
TEST_F(OptionsTest, ClosingTheSoundScreenBringsBackTheTitleMusicOnlyForTheTitleUser) {
    for (bool demoUser : {false, true}) {
        SCOPED_TRACE(demoUser);
        StartOptions();
        ASSERT_FALSE(HasFatalFailure());
        app->m_bDemoUser = demoUser;
        OpenSettings();
        OpenFromSettings("IDC_SOUND", "SoundSettings");
        // A copy of the text, not a pointer to it, since the click may overwrite the name in
        // place.
        const std::u16string before = app->m_szMusicName;
        ASSERT_TRUE(ClickControl(app->m_nDlgSoundSettings, "IDC_CANCEL"));
        EXPECT_EQ(std::u16string(app->m_szMusicName), demoUser ? std::u16string(u"music//title.wav") : before);
        // Each of the two cases needs a freshly started program, so the fixture is taken down and
        // set up again inside the test. The SetUp after the last case gives the framework's own
        // closing TearDown something to take down.
        TearDown();
        boxes.clear();
        SetUp();
    }
}

// Tracks 1 to 3 have their own buttons and every other number tried falls to the fourth. Each case
// ends on track 2, so the record is set anew before the screen opens.
TEST_F(OptionsTest, TheTrackButtonFollowsTheRecordAndAChoiceIsStored) {
    StartOptions();
    OpenSettings();
    struct Case {
        int32_t track;
        const char* selected;
    } cases[] = {{1, "IDC_RADIO1"}, {3, "IDC_RADIO3"}, {0, "IDC_RADIO4"}, {5, "IDC_RADIO4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        app->m_Settings.musicTrack = c.track;
        OpenFromSettings("IDC_SOUND", "SoundSettings");
        for (const char* radio : {"IDC_RADIO1", "IDC_RADIO2", "IDC_RADIO3", "IDC_RADIO4"})
            EXPECT_EQ(Value(app->m_nDlgSoundSettings, radio), std::strcmp(radio, c.selected) == 0 ? 1 : 0) << radio;
        // The track shown becomes the record's: 0 and 5 play as track 4.
        EXPECT_EQ(app->m_Settings.musicTrack, c.track >= 1 && c.track <= 3 ? c.track : 4);
        // A press leaves no track button selected until its release: the track stays meanwhile.
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ControlCentre(app->m_nDlgSoundSettings, "IDC_RADIO2", &x, &y));
        MoveMouse(x, y);
        PressMouse(0);
        ASSERT_EQ(RunFrames(2), S_OK);
        // While the button is held no track button reads as selected. Reading that as the fourth
        // choice would turn track 1 or 3 into 4 here; the cases 0 and 5 could not show it, being 4
        // already.
        EXPECT_EQ(app->m_Settings.musicTrack, c.track >= 1 && c.track <= 3 ? c.track : 4);
        ReleaseMouse(0);
        ASSERT_EQ(RunFrames(2), S_OK);
        // Only the release makes the choice, and the record follows without the screen having to
        // close.
        EXPECT_EQ(app->m_Settings.musicTrack, 2);
        RightClick();
        ASSERT_TRUE(RunUntilTop("Settings"));
        ASSERT_EQ(Settle(), S_OK);
    }
}

// The page history is separate from the state stack: following a link and going back change the
// history count, while HelpMenu stays on top until the cancel button closes it.
TEST_F(OptionsTest, TheManualOpensItsPageFollowsALinkAndGoesBack) {
    StartOptions();
    OpenSettings();
    OpenFromSettings("IDC_MANUAL", "HelpMenu");
    CDIBDialog* dialog = app->m_DialogControl.GetDialog(app->m_nDlgHelp);
    ASSERT_NE(dialog, nullptr);
    auto* view = dynamic_cast<CDIBText*>(dialog->FindControl("IDC_TEXT"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsHML());
    EXPECT_NE(std::u16string(view->GetPage()).find(u"Aquarium help"), std::u16string::npos);
    // The page's pictures come from the help folder.
    CHMLTokenImg* picture = view->GetFirstImage();
    ASSERT_NE(picture, nullptr);
    // A bitmap handle and a width above zero show that the picture was really loaded, not just
    // that the page names one.
    EXPECT_NE(picture->m_hBitmap, nullptr);
    EXPECT_GT(picture->m_nPictureWidth, 0);
    EXPECT_EQ(view->GetHistoryCount(), 0);
    EXPECT_FALSE(Enabled(app->m_nDlgHelp, "IDC_BACK"));

    // Down the contents' column of links until a click follows one.
    int32_t dialogX = 0, dialogY = 0, x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(app->m_DialogControl.GetDialogPos(app->m_nDlgHelp, &dialogX, &dialogY));
    ASSERT_TRUE(app->m_DialogControl.GetControlPos(app->m_nDlgHelp, "IDC_TEXT", &x, &y));
    ASSERT_TRUE(app->m_DialogControl.GetControlSize(app->m_nDlgHelp, "IDC_TEXT", &width, &height));
    // The links' exact places are not known here, so a column 60 pixels inside the text is clicked
    // every 6 pixels. For a height of 300 that is 50 tries, from 4 to 298; the loop stops at the
    // first click that adds to the history.
    for (int32_t dy = 4; dy < height && view->GetHistoryCount() == 0; dy += 6) {
        MoveMouse(dialogX + x + 60, dialogY + y + dy);
        PressMouse(0);
        RunFrames(1);
        ReleaseMouse(0);
        // The page changes after the release, so frames run before the loop looks at the history
        // count again; otherwise one click too many could follow a second link.
        RunFrames(2);
    }
    // Fails if no try met a link, and also if more than one was followed, since the single step
    // back below must reach the first page.
    ASSERT_EQ(view->GetHistoryCount(), 1);
    EXPECT_NE(view->GetFirstShown(), nullptr);
    EXPECT_TRUE(Enabled(app->m_nDlgHelp, "IDC_BACK"));
    EXPECT_EQ(TopStateName(), "HelpMenu");

    // This button goes back within the manual; with the history empty again it switches itself
    // off.
    ASSERT_TRUE(ClickControl(app->m_nDlgHelp, "IDC_BACK"));
    ASSERT_EQ(RunFrames(2), S_OK);
    EXPECT_EQ(view->GetHistoryCount(), 0);
    EXPECT_FALSE(Enabled(app->m_nDlgHelp, "IDC_BACK"));
    EXPECT_EQ(TopStateName(), "HelpMenu");

    ASSERT_TRUE(ClickControl(app->m_nDlgHelp, "IDC_CANCEL"));
    EXPECT_EQ(TopStateName(), "Settings");
}

// The two boxes are separate controls that the screen keeps from both being ticked, and the one
// flag in the record follows them.
TEST_F(OptionsTest, TheTwoCameraBoxesActAsOneChoice) {
    StartOptions();
    OpenSettings();
    app->m_Settings.saverFixedCamera = 0;
    OpenFromSettings("IDC_SCREENSAVER", "ScreenSaverSettings");
    const int32_t d = app->m_nDlgScreenSaverSettings;
    EXPECT_EQ(Value(d, "IDC_CHECK_FIXED"), 0);
    EXPECT_EQ(Value(d, "IDC_CHECK_MOVE"), 1);
    struct Step {
        const char* click;
        int32_t fixedBox, moveBox, flag;
    } steps[] = {
        {"IDC_CHECK_FIXED", 1, 0, 1},
        {"IDC_CHECK_MOVE", 0, 1, 0},
        {"IDC_CHECK_MOVE", 0, 0, 0},  // the ticked box cleared by hand: both clear, the flag kept
        {"IDC_CHECK_FIXED", 1, 0, 1},
    };
    // The steps build on each other and must keep their order: the third clears the box the second
    // ticked, and the fourth starts with both boxes clear.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.click);
        ASSERT_TRUE(ClickControl(d, s.click));
        ASSERT_EQ(RunFrames(1), S_OK);
        EXPECT_EQ(Value(d, "IDC_CHECK_FIXED"), s.fixedBox);
        EXPECT_EQ(Value(d, "IDC_CHECK_MOVE"), s.moveBox);
        EXPECT_EQ(app->m_Settings.saverFixedCamera, s.flag);
    }
}

// Rows count from 1. A stored name found in the list selects its row; a name that is not there,
// such as Zed, selects the last row, here 3.
TEST_F(OptionsTest, TheUserListOpensOnTheStoredUserOrTheLastName) {
    StartOptions();
    WriteProfile("Anna", 2023, 1, 2, 3, 4, 60.0);
    // 7500 seconds are 2 hours (7200) and 300 seconds, shown as 2 h 05 min.
    WriteProfile("Bert", 2024, 5, 6, 7, 8, 7500.0);
    // 14399 seconds, one short of 4 hours: the spare seconds are dropped and not rounded up, so
    // the line says 3 h 59 min.
    WriteProfile("Cleo", 2022, 11, 12, 13, 14, 3 * 3600.0 + 59 * 60.0 + 59.0);
    OpenSettings();
    OpenFromSettings("IDC_SCREENSAVER", "ScreenSaverSettings");
    struct Case {
        const char16_t* stored;
        int32_t row;
        const char* info;
    } cases[] = {
        {u"Bert", 2, "Created 2024-05-06 07:08, played 2 h 05 min"},
        {u"Zed", 3, "Created 2022-11-12 13:14, played 3 h 59 min"},
        {u"bert", 3, "Created 2022-11-12 13:14, played 3 h 59 min"},  // exact comparison
        {u"Anna", 1, "Created 2023-01-02 03:04, played 0 h 01 min"},
    };
    const int32_t list = app->m_nDlgScreenSaverSelect;
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.stored));
        // Set before the list opens, because the row is chosen from the stored name at that time.
        SetSaverUserName(c.stored);
        OpenUserList();
        EXPECT_EQ(Text(list, "IDC_USER_LIST"), "Anna\nBert\nCleo");
        EXPECT_EQ(Value(list, "IDC_USER_LIST"), c.row);
        EXPECT_EQ(Text(list, "IDC_USER_INFO"), c.info);
        EXPECT_EQ(VisibleDialogNames(), (std::vector<std::string>{"IDD_BACK_BUTTON", "IDD_SCREENSAVER_SELECT"}));
        // The back button leaves the stored user as it was.
        RightClick();
        ASSERT_EQ(Settle(), S_OK);
        EXPECT_EQ(SaverUserName(), win32::Utf16ToUtf8(c.stored));
        EXPECT_TRUE(IsVisible(app->m_nDlgScreenSaverSettings));
        EXPECT_EQ(TopStateName(), "ScreenSaverSettings");
    }
}

// A name can be chosen only if it fits the record whole. The 16-character one is listed with its
// information, but its select button is off, so no shortened name that matches no profile gets
// stored.
TEST_F(OptionsTest, TheChosenUserGoesIntoTheSettingsRecord) {
    StartOptions();
    WriteProfile("Anna", 2023, 1, 2, 3, 4, 0.0);
    WriteProfile("Bert", 2024, 5, 6, 7, 8, 0.0);
    WriteProfile("Abcdefghijklmnop", 2024, 5, 6, 7, 8, 0.0);  // longer than the record's 13 characters
    OpenSettings();
    OpenFromSettings("IDC_SCREENSAVER", "ScreenSaverSettings");
    SetSaverUserName(u"Anna");
    OpenUserList();
    const int32_t list = app->m_nDlgScreenSaverSelect;
    ASSERT_EQ(Text(list, "IDC_USER_LIST"), "Abcdefghijklmnop\nAnna\nBert");
    // Row 2, since the long name sorts before Anna.
    EXPECT_EQ(Value(list, "IDC_USER_LIST"), 2);
    EXPECT_TRUE(Enabled(list, "IDC_SELECT"));

    // The information line and the select button follow the selection.
    struct Step {
        int32_t row;
        bool selectable;
    } steps[] = {{1, false}, {3, true}};
    for (const Step& s : steps) {
        // The row is set directly, without the mouse; the frames after it let the screen notice
        // the new selection and update the line and the button.
        ASSERT_TRUE(app->m_DialogControl.SetControlValue(list, "IDC_USER_LIST", s.row));
        ASSERT_EQ(RunFrames(3), S_OK);
        EXPECT_EQ(Enabled(list, "IDC_SELECT"), s.selectable) << s.row;
        // Both rows tried have the same date and play time, while Anna's year is 2023, so the text
        // shows that the line has left the row selected at opening.
        EXPECT_EQ(Text(list, "IDC_USER_INFO"), "Created 2024-05-06 07:08, played 0 h 00 min") << s.row;
    }
    ASSERT_TRUE(ClickControl(list, "IDC_SELECT"));
    // The name is in the record as soon as the click is handled, before the list has faded out.
    EXPECT_EQ(SaverUserName(), "Bert");
    ASSERT_EQ(Settle(), S_OK);
    EXPECT_TRUE(IsVisible(app->m_nDlgScreenSaverSettings));
    EXPECT_FALSE(IsVisible(list));

    // The same name again is stored again; the long name cannot be chosen.
    OpenUserList();
    EXPECT_EQ(Value(list, "IDC_USER_LIST"), 3);
    ASSERT_TRUE(app->m_DialogControl.SetControlValue(list, "IDC_USER_LIST", 1));
    ASSERT_EQ(RunFrames(3), S_OK);
    // The click lands on the disabled button, so the name must stay Bert and the list must stay
    // open.
    ASSERT_TRUE(ClickControl(list, "IDC_SELECT"));
    EXPECT_EQ(SaverUserName(), "Bert");
    EXPECT_TRUE(IsVisible(list));
    RightClick();
    ASSERT_EQ(Settle(), S_OK);
    // Only the record in memory changed: no settings file was written.
    EXPECT_TRUE(ReadFile(DataFolder() + "/Settings.dat").empty());
}

// Odd play times must not spoil the rest of the line. Negative and not-a-number times show as 0,
// and a huge one stops at 2147483647 hours, the largest 32-bit value, with 00 minutes.
TEST_F(OptionsTest, AProfileTooShortOrWithAnOddPlayTimeStillListsAndShowsWhatItCan) {
    StartOptions();
    WriteProfile("Late", 2024, 2, 3, 4, 5, -100.0);
    // Not-a-number compares false with every limit, so it can slip past a plain range check, and
    // turning it into an integer is undefined in C++.
    WriteProfile("Odd", 2024, 2, 3, 4, 5, std::numeric_limits<double>::quiet_NaN());
    WriteProfile("Long", 2024, 2, 3, 4, 5, 1e300);
    {
        // The inner block closes the stream, which puts the ten bytes on disk before the program
        // reads the folder.
        std::ofstream out(DataFolder() + "/Short.usr", std::ios::binary);
        out.write("0123456789", 10);
    }
    OpenSettings();
    OpenFromSettings("IDC_SCREENSAVER", "ScreenSaverSettings");
    OpenUserList();
    const int32_t list = app->m_nDlgScreenSaverSelect;
    ASSERT_EQ(Text(list, "IDC_USER_LIST"), "Late\nLong\nOdd\nShort");
    struct Row {
        int32_t row;
        const char* info;
    } rows[] = {
        {1, "Created 2024-02-03 04:05, played 0 h 00 min"},
        {2, "Created 2024-02-03 04:05, played 2147483647 h 00 min"},
        {3, "Created 2024-02-03 04:05, played 0 h 00 min"},
        {4, ""},  // shorter than a user record: no information, and the user can still be chosen
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(app->m_DialogControl.SetControlValue(list, "IDC_USER_LIST", r.row));
        ASSERT_EQ(RunFrames(3), S_OK);
        EXPECT_EQ(Text(list, "IDC_USER_INFO"), r.info) << r.row;
        EXPECT_TRUE(Enabled(list, "IDC_SELECT")) << r.row;
    }
    // The loop ended on row 4, so this chooses the short file: selecting needs only the name, not
    // a readable record.
    ASSERT_TRUE(ClickControl(list, "IDC_SELECT"));
    EXPECT_EQ(SaverUserName(), "Short");
}

TEST_F(OptionsTest, WithoutProfilesASmallBoxSaysSoAndTheSettingsReturn) {
    StartOptions();
    OpenSettings();
    OpenFromSettings("IDC_SCREENSAVER", "ScreenSaverSettings");
    ASSERT_TRUE(ClickControl(app->m_nDlgScreenSaverSettings, "IDC_CHANGE"));
    ASSERT_TRUE(RunUntilTop("GenericMessageDialog"));
    ASSERT_EQ(Settle(), S_OK);
    // The list is compared whole: the box stands alone, with the screensaver settings and the back
    // button hidden until it is answered.
    EXPECT_EQ(VisibleDialogNames(), std::vector<std::string>{"IDD_MSGBOX_OK_SMALL"});
    EXPECT_EQ(Text(app->m_nDlgMsgBoxOkSmall, "IDC_TITLE"), "Nothing here yet");
    ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxOkSmall, "IDC_01"));
    ASSERT_TRUE(RunUntilTop("ScreenSaverSettings"));
    ASSERT_EQ(Settle(), S_OK);
    EXPECT_EQ(VisibleDialogNames(), (std::vector<std::string>{"IDD_BACK_BUTTON", "IDD_SCREENSAVER_SETTINGS"}));
}

TEST_F(OptionsTest, AProfileThatDoesNotOpenEndsTheScreenWithItsDialogsHidden) {
    StartOptions();
    // The list's row holds 63 characters of this name: no such profile opens.
    const std::string name(70, 'x');
    // The file's name has 70 characters but the name read back from the row has 63, so the path
    // built from it leads to no file although the profile is listed.
    WriteProfile(name, 2024, 1, 1, 0, 0, 0.0);
    OpenSettings();
    OpenFromSettings("IDC_SCREENSAVER", "ScreenSaverSettings");
    ASSERT_TRUE(ClickControl(app->m_nDlgScreenSaverSettings, "IDC_CHANGE"));
    // Nothing is clicked to leave: the failed opening itself takes the screensaver screen off the
    // stack, so only the menu remains above base.
    ASSERT_TRUE(RunUntilTop("Settings"));
    ASSERT_EQ(Settle(), S_OK);
    EXPECT_EQ(app->m_nGameStateTop, base + 1);
    EXPECT_FALSE(IsVisible(app->m_nDlgScreenSaverSelect));
    EXPECT_FALSE(IsVisible(app->m_nDlgScreenSaverSettings));
    // The menu shows itself again; the working folder is the program folder.
    EXPECT_TRUE(IsVisible(app->m_nDlgSettings));
    WCHAR folder[MAX_PATH];
    // The working folder belongs to the whole process. If the failing path left it changed, later
    // relative file names would be looked up in the wrong place.
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(std::u16string(folder), std::u16string(app->m_szExePath));
}

}  // namespace
