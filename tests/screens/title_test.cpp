// The title and user screens driven through the started program: the title menu and its idle timer, the
// quit button, a new user from each template, replacing an existing user, selecting and deleting users.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ProfileFiles.h"
#include "screen_fixture.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

// Drives the started program through its title and user screens with simulated clicks, typing and
// frames, then compares the state stack, dialogs, journal and files with what is expected. A test
// calls Start first, since the folder paths come from the program, and puts its profiles in place
// before ReachTitleMenu runs the frames that bring up the menu. TitleScreens holds the shared
// steps; UserList adds a fixed set of profiles, and NewUser and FailedLoad repeat one test over
// several cases. Templates come from the program folder, while users are written to the data and
// photo folders.
constexpr float kFrame = 1.0f / 30.0f;

// The program keeps its paths with backslashes, which a POSIX file system takes as ordinary
// characters of a name. They become slashes so that joining and parent_path work.
fs::path ToFs(const WCHAR* path) {
    std::string text = win32::Utf16ToUtf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// A null text becomes "(null)", so a comparison fails with a readable value instead of building a
// string from a null pointer.
std::string Narrow(const WCHAR* text) { return text ? win32::Utf16ToUtf8(text) : std::string("(null)"); }

// Makes the parent folders first, so a test can write "Anna/Anna_bkup.usr" without creating
// "Anna". An existing file is replaced, and an empty vector leaves a file of zero bytes.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file; callers that
// index into the result check its size first.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class TitleScreens : public ScreenFixture {
protected:
    // These three read the program's path fields at each call, so a test that changes m_szExePath
    // changes ProgramFolder with it.
    fs::path DataFolder() const { return ToFs(app->m_szGamePath); }
    fs::path PhotoFolder() const { return ToFs(app->m_szPhotoPath); }
    fs::path ProgramFolder() const { return ToFs(app->m_szExePath); }

    // A profile in the data folder: a copy of a template profile of the program folder, with its
    // creation time and play seconds set.
    void CopyProfile(const char* name, const char* templateName, const SYSTEMTIME& created = {},
                     double playSeconds = 0.0) {
        std::vector<uint8_t> bytes = ReadBytes(ProgramFolder() / (std::string(templateName) + ".usr"));
        // Keeps both patches inside the buffer: the 16-byte time ends at offset 100 and the 8-byte
        // play time at 128. All other bytes stay as the template has them.
        ASSERT_GE(bytes.size(), 156u) << templateName;
        std::memcpy(bytes.data() + 84, &created, sizeof created);
        std::memcpy(bytes.data() + 120, &playSeconds, sizeof playSeconds);
        WriteBytes(DataFolder() / (std::string(name) + ".usr"), bytes);
    }

    // A profile without any tank, written by the user file's own writer.
    void WriteTanklessProfile(const WCHAR* name) {
        UserRecord user;
        // The limit of 14 counts the terminator, so at most 13 characters of the name are kept.
        lstrcpynW(user.name, name, 14);
        user.currentTankId = -1;
        WCHAR previous[MAX_PATH] = {};
        // SaveUser takes no folder, so the working directory is moved to the data folder for the
        // call and put back afterwards.
        GetCurrentDirectoryW(MAX_PATH, previous);
        ASSERT_TRUE(SetCurrentDirectoryW(app->m_szGamePath));
        // EXPECT and not ASSERT: a failed save must still reach the line that restores the working
        // directory.
        EXPECT_TRUE(user.SaveUser(false));
        SetCurrentDirectoryW(previous);
    }

    // Tests the condition before each frame, so one that already holds costs no frame, and once
    // more after the last. The default limit of 900 frames at a thirtieth of a second is 30
    // seconds of program time.
    bool RunUntil(const std::function<bool()>& done, int32_t limit = 900, float seconds = kFrame) {
        for (int32_t i = 0; i < limit; ++i) {
            if (done()) return true;
            // Any result other than S_OK means that no further frames should be run, so the
            // condition gets one last look instead of the loop going on to its limit.
            if (RunFrames(1, seconds) != S_OK) return done();
        }
        return done();
    }

    // The title menu shown, its fade-in done, StartGame waiting for a button.
    void ReachTitleMenu() {
        // Stage 5 alone is not enough, as the fade may still be running or another state may lie
        // on top. A failed ASSERT in a helper like this one returns from the helper only; the
        // calling test goes on with the failure recorded.
        ASSERT_TRUE(RunUntil([&] {
            return TopStateName() == "StartGame" && app->m_nStartGameStage == 5 && app->m_fFade >= 1.0f;
        })) << TopStateName()
            << " stage " << app->m_nStartGameStage;
    }

    // The names of the states on the stack, bottom first.
    std::vector<std::string> Stack() const {
        // Entry 0 is left out, and a top of 0 means an empty stack. With a top of 2 the result
        // holds the names of entries 1 and 2.
        std::vector<std::string> names;
        for (int32_t i = 1; i <= app->m_nGameStateTop; ++i)
            names.push_back(Narrow(app->GetGameStateName(app->m_GameStates[i].handler)));
        return names;
    }

    bool Enabled(int32_t dialog, const char* control) {
        // The answer is false both for a disabled control and for a failed lookup, so false by
        // itself does not show that the control exists. ControlShown works the same way.
        bool enabled = false;
        return app->m_DialogControl.IsControlEnabled(dialog, control, &enabled) && enabled;
    }
    bool ControlShown(int32_t dialog, const char* control) {
        bool visible = false;
        return app->m_DialogControl.IsControlVisible(dialog, control, &visible) && visible;
    }
    std::string Text(int32_t dialog, const char* control) {
        return Narrow(app->m_DialogControl.GetControlText(dialog, control));
    }

    // Clicks a control once the fades of the dialogs shown and hidden before have run out.
    bool Click(int32_t dialog, const char* control) {
        // Forty frames are about 1.3 seconds, longer than the one-second dialog fades. They are
        // run on top of any RunUntil limit, and they count towards the title's idle time.
        RunFrames(40);
        return ClickControl(dialog, control);
    }

    // Clicks a title button's plain picture.
    void ClickTitleButton(int n) {
        // A title button is a set of pictures: suffix 1 is the plain one, 2 the highlight and 3
        // the pressed one. The numbers 1 to 5 stand for create, select, delete, settings and quit.
        const std::string name = "IDC_BUTTON_" + std::to_string(n) + "_1";
        ASSERT_TRUE(Click(app->m_nDlgTitleMenu, name.c_str()));
    }

    void TypeName(const char16_t* name) {
        // The field is clicked before the characters are sent. Nothing is cleared here, so
        // characters typed later add to the name.
        ASSERT_TRUE(Click(app->m_nDlgCreateProfile, "IDC_EDIT1"));
        for (const char16_t* p = name; *p; ++p) TypeChar(*p);
        RunFrames(1);
    }

    // Title button 1, the name typed and accepted.
    void EnterName(const char16_t* name) {
        ClickTitleButton(1);
        // The click on the title button does not show the name entry at once; stage 1 of
        // CreateUser is the point from which it takes typing.
        ASSERT_TRUE(RunUntil([&] { return TopStateName() == "CreateUser" && app->m_nCreateUserStage == 1; }));
        TypeName(name);
        ASSERT_TRUE(Click(app->m_nDlgCreateProfile, "IDC_ACCEPT"));
    }

    bool LinesInOrder(const std::vector<std::string>& wanted, size_t from = 0) const {
        // Looks for the wanted lines as a subsequence: A, X, B satisfies {A, B}, but B, A does
        // not. The step past each match makes a line wanted twice need two entries in the journal.
        // Passing an earlier JournalSize as the start leaves out lines written before it.
        const std::vector<std::string> lines = JournalSince(from);
        auto at = lines.begin();
        for (const std::string& line : wanted) {
            at = std::find(at, lines.end(), line);
            if (at == lines.end()) return false;
            ++at;
        }
        return true;
    }
};

TEST_F(TitleScreens, TheTitleShowsTheLogoThenTheMenuOverTheTitleUsersTank) {
    Start();
    ReachTitleMenu();
    EXPECT_TRUE(
        LinesInOrder({"(StartGame) First Time", "(StartGame) sStage Change: 1", "(StartGame) sStage Change: 2",
                      "(StartGame) sStage Change: 3", "(StartGame) sStage Change: 4", "(StartGame) sStage Change: 5"}));
    ASSERT_NE(app->m_pCurrentUser, nullptr);
    EXPECT_EQ(Narrow(app->m_pCurrentUser->name), "start");
    EXPECT_TRUE(app->m_bDemoUser);
    EXPECT_TRUE(app->m_bTankShown);
    EXPECT_EQ(app->m_nViewMode, VIEW_TITLE);
    EXPECT_EQ(Narrow(app->m_szMusicName), "music//title.wav");
    EXPECT_FALSE(app->m_TankCatalogue.empty());
    EXPECT_FALSE(app->m_FishCatalogue.empty());
    EXPECT_FALSE(app->m_bFirstRun);
    EXPECT_TRUE(IsVisible(app->m_nDlgTitleMenu));
    RunFrames(40);  // the logo's fade-out
    EXPECT_FALSE(IsVisible(app->m_nDlgImage));
    // No profile yet: select and delete are off, create, settings and quit on.
    for (int n = 1; n <= 5; ++n) {
        const std::string plain = "IDC_BUTTON_" + std::to_string(n) + "_1";
        EXPECT_TRUE(ControlShown(app->m_nDlgTitleMenu, plain.c_str())) << n;
        // One equality for all five buttons, so it fails both when 2 or 3 is enabled and when one
        // of the others is not.
        EXPECT_EQ(Enabled(app->m_nDlgTitleMenu, plain.c_str()), n != 2 && n != 3) << n;
    }
    // The catalogues are scanned once: later rebuilds of the title do not add entries.
    const size_t tanks = app->m_TankCatalogue.size();
    ClickTitleButton(4);  // the settings menu, closed with its cancel button
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "Settings" && app->m_nSettingsStage == 1; }));
    EXPECT_TRUE(IsVisible(app->m_nDlgSettings));
    ASSERT_TRUE(Click(app->m_nDlgSettings, "IDC_CANCEL"));
    ReachTitleMenu();
    EXPECT_EQ(app->m_TankCatalogue.size(), tanks);
}

TEST_F(TitleScreens, AProfileInTheDataFolderEnablesSelectAndDelete) {
    Start();
    // Written between Start, which provides the data folder's path, and the frames that build the
    // menu, so the menu finds the profile when it sets its buttons.
    CopyProfile("Anna", "copy_small");
    ReachTitleMenu();
    for (int n = 2; n <= 3; ++n)
        EXPECT_TRUE(Enabled(app->m_nDlgTitleMenu, ("IDC_BUTTON_" + std::to_string(n) + "_1").c_str())) << n;
}

TEST_F(TitleScreens, ButtonsHighlightUnderTheCursor) {
    Start();
    ReachTitleMenu();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ControlCentre(app->m_nDlgTitleMenu, "IDC_BUTTON_4_1", &x, &y));
    MoveMouse(x, y);
    RunFrames(1);
    for (int n = 1; n <= 5; ++n) {
        const std::string hover = "IDC_BUTTON_" + std::to_string(n) + "_2";
        const std::string pressed = "IDC_BUTTON_" + std::to_string(n) + "_3";
        // Exactly one highlight may show, that of button 4. The pressed pictures stay hidden
        // because no mouse button is down.
        EXPECT_EQ(ControlShown(app->m_nDlgTitleMenu, hover.c_str()), n == 4) << n;
        EXPECT_FALSE(ControlShown(app->m_nDlgTitleMenu, pressed.c_str())) << n;
    }
    // Over a disabled button (select, without profiles) nothing lights up.
    ASSERT_TRUE(ControlCentre(app->m_nDlgTitleMenu, "IDC_BUTTON_2_1", &x, &y));
    MoveMouse(x, y);
    RunFrames(1);
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(ControlShown(app->m_nDlgTitleMenu, ("IDC_BUTTON_" + std::to_string(n) + "_2").c_str())) << n;
}

TEST_F(TitleScreens, TenSecondsWithoutMouseMovementStartTheAttractModeAndItsReturnFadesTheMenuIn) {
    Start();
    ReachTitleMenu();
    // A mouse that moves every few seconds keeps the menu.
    for (int i = 0; i < 6; ++i) {
        // The position differs on each pass, as setting the same point again would be no movement.
        // Six passes of 3 seconds make 18 seconds, well past the ten-second limit, without a pause
        // that reaches it.
        MoveMouse(10 + i, 10);
        RunFrames(90);  // 3 seconds
    }
    EXPECT_EQ(app->m_nStartGameStage, 5);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame"}));

    // Taken here so that the stage changes of the first way to the menu are not counted below.
    const size_t from = JournalSize();
    // The last movement was 3 seconds ago, so about 7 remain; 400 frames give some 13 seconds and
    // so leave room.
    ASSERT_TRUE(RunUntil([&] { return app->m_nStartGameStage != 5; }, 400));
    // Pushed in that very run; it runs from the next frame on.
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "AutoChaseMode"}));
    // Still set, because the pushed state has not run a frame yet.
    EXPECT_TRUE(app->m_GameStates[app->m_nGameStateTop].firstTime);
    EXPECT_EQ(app->m_nStartGameStage, 1);
    const std::vector<std::string> since = JournalSince(from);
    EXPECT_EQ(std::count(since.begin(), since.end(), "(StartGame) sStage Change: 1"), 1);

    // The chase camera runs until the user moves the mouse and clicks.
    RunFrames(90);
    EXPECT_EQ(TopStateName(), "AutoChaseMode");
    MoveMouse(40, 40);
    PressMouse(0);
    // One frame runs while the button is down, so the press can be noticed before the release.
    RunFrames(1);
    ReleaseMouse(0);
    ReachTitleMenu();
    EXPECT_TRUE(
        LinesInOrder({"(StartGame) sStage Change: 4", "(StartGame) sStage Change: 5", "(FadeIn) First Time"}, from));
    EXPECT_TRUE(IsVisible(app->m_nDlgTitleMenu));
    EXPECT_TRUE(app->m_bDemoUser);
}

TEST_F(TitleScreens, QuitEndsTheProgramOnceTheFadeHasRunOut) {
    Start();
    ReachTitleMenu();
    ClickTitleButton(5);
    // The request is set by the click itself, but the program runs on while FadeOut is on top of
    // the stack.
    EXPECT_TRUE(app->m_bQuitRequested);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "FadeOut"}));
    EXPECT_GT(app->m_fFade, 0.0f);
    // The fade takes one second: the frames go on until it has reached 0.
    int32_t frames = 0;
    HRESULT hr = S_OK;
    // The bound of 100 frames ends the loop even if the program never stops; the checks on the
    // frame count then fail.
    while (hr == S_OK && frames < 100) {
        hr = RunFrames(1);
        ++frames;
    }
    EXPECT_NE(hr, S_OK);
    EXPECT_LE(app->m_fFade, 0.0f);
    // One second is 30 frames, and the range allows five either way, since the click may already
    // have used part of the fade.
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 35);
}

// Title button 1 through to the new user's first screens, for every start kind and size.
struct NewUserCase {
    // The startButton is clicked in the sample-or-empty dialog and sizeButton in the size dialog.
    // The templateName is the profile, without its extension, that the new user must match.
    const char* startButton;
    const char* sizeButton;
    const char* templateName;
};

class NewUser : public TitleScreens, public ::testing::WithParamInterface<NewUserCase> {};

TEST_P(NewUser, IsMadeFromItsTemplateSavedAndTakenIntoTheAquarium) {
    const NewUserCase& c = GetParam();
    Start();
    ReachTitleMenu();
    const size_t from = JournalSize();
    EnterName(u"Anna");
    // The stage numbers do not follow the order of the screens: name entry is 1, the
    // sample-or-empty choice 31, then the size choice 3, and 4 and 5 finish the job.
    EXPECT_EQ(app->m_nCreateUserStage, 31);
    EXPECT_TRUE(IsVisible(app->m_nDlgTankEmpty));
    ASSERT_TRUE(Click(app->m_nDlgTankEmpty, c.startButton));
    EXPECT_EQ(app->m_nCreateUserStage, 3);
    EXPECT_TRUE(IsVisible(app->m_nDlgTankSize));

    RunFrames(40);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ControlCentre(app->m_nDlgTankSize, c.sizeButton, &x, &y));
    MoveMouse(x, y);
    // The mouse is worked directly here instead of through Click, so exactly one frame runs
    // between press and release and the small limit below counts from a known point.
    PressMouse(0);
    RunFrames(1);
    ReleaseMouse(0);
    // The click is taken in this frame (stage 4), the user made and the aquarium's states pushed in the next.
    ASSERT_TRUE(RunUntil([&] { return TopStateName() != "CreateUser"; }, 5));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "RunAquarium", "PlaceObject", "FadeOut"}));
    EXPECT_TRUE(LinesInOrder({"(CreateUser) First Time", "(CreateUser) sStage Change: 1",
                              "(CreateUser) sStage Change: 31", "(CreateUser) sStage Change: 3",
                              "(CreateUser) sStage Change: 4", "(CreateUser) sStage Change: 5"},
                             from));

    ASSERT_NE(app->m_pCurrentUser, nullptr);
    EXPECT_FALSE(app->m_bDemoUser);
    EXPECT_TRUE(app->m_bSceneDirty);
    EXPECT_FALSE(app->m_bPlaceNewObject);
    const UserRecord& user = *app->m_pCurrentUser;
    EXPECT_EQ(Narrow(user.name), "Anna");
    EXPECT_EQ(user.created.wYear, 2024);  // the fake clock's day
    EXPECT_EQ(user.created.wMonth, 5);
    EXPECT_EQ(user.created.wDay, 14);
    // The calendar starts at the creation time and runs with the aquarium's frames since.
    const auto ms = [](const SYSTEMTIME& t) {
        // Milliseconds since midnight: 01:02:03.004 gives 3723004. The day is left out, so the
        // difference is meaningful only because the dates are compared first.
        return ((int64_t(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
    };
    EXPECT_EQ(std::memcmp(&user.clock, &user.created, 3 * sizeof(WORD)), 0);  // year, month, day of week
    EXPECT_EQ(user.clock.wDay, user.created.wDay);
    EXPECT_GE(ms(user.clock), ms(user.created));
    // The calendar may not run ahead of the play time; the extra millisecond allows for the
    // fraction cut off by the conversion. At 0.0667 seconds played the limit is 67 ms.
    EXPECT_LE(ms(user.clock) - ms(user.created), int64_t(user.playSeconds * 1000.0) + 1);
    // At a thirtieth of a second per frame this leaves room for two frames.
    EXPECT_LT(user.playSeconds, 0.1);  // the frames since count already
    EXPECT_EQ(user.firstVisitDone, 0);
    EXPECT_EQ(user.slowHintShown, 0);
    EXPECT_EQ(Narrow(app->m_Settings.lastUserName), "Anna");

    // Tokens and tanks come from the chosen template.
    UserRecord expected;
    // LoadUser looks in the working directory: the program folder for the template here, the data
    // folder for the saved profile further down. Comparing with the template file itself keeps its
    // contents out of this test.
    ASSERT_TRUE(SetCurrentDirectoryW(app->m_szExePath));
    ASSERT_TRUE(expected.LoadUser(win32::Utf8ToUtf16(c.templateName).c_str()));
    EXPECT_EQ(user.tokens, expected.tokens);
    ASSERT_EQ(user.tanks.size(), expected.tanks.size());
    for (size_t i = 0; i < user.tanks.size(); ++i) {
        EXPECT_EQ(user.tanks[i]->catalogueId, expected.tanks[i]->catalogueId) << i;
        EXPECT_EQ(user.tanks[i]->fish.size(), expected.tanks[i]->fish.size()) << i;
    }

    // Saved: the profile, the settings with the name, the user's folders.
    UserRecord saved;
    ASSERT_TRUE(SetCurrentDirectoryW(app->m_szGamePath));
    ASSERT_TRUE(saved.LoadUser(u"Anna"));
    EXPECT_EQ(Narrow(saved.name), "Anna");
    // The profile was written before the aquarium's first frame, so it holds no play time even
    // though the live user has already gained some.
    EXPECT_EQ(saved.playSeconds, 0.0);
    EXPECT_EQ(std::memcmp(&saved.created, &user.created, sizeof saved.created), 0);
    EXPECT_EQ(saved.tanks.size(), expected.tanks.size());
    const std::vector<uint8_t> settings = ReadBytes(DataFolder() / "Settings.dat");
    ASSERT_EQ(settings.size(), 168u);
    // The settings begin with the name as zero-terminated UTF-16, so the string ends at the first
    // zero unit and ignores the bytes after it. The size is asserted first, so an unreadable file
    // stops the test before this read.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(settings.data())), u"Anna");
    EXPECT_TRUE(fs::is_directory(DataFolder() / "Anna"));
    EXPECT_TRUE(fs::is_directory(PhotoFolder() / "Anna"));
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, NewUser,
                         ::testing::Values(NewUserCase{"IDC_SAMPLE", "IDC_SMALL", "copy_small"},
                                           NewUserCase{"IDC_SAMPLE", "IDC_MEDIUM", "copy_medium"},
                                           NewUserCase{"IDC_SAMPLE", "IDC_LARGE", "copy_large"},
                                           NewUserCase{"IDC_EMPTY", "IDC_SMALL", "copy_small_empty"},
                                           NewUserCase{"IDC_EMPTY", "IDC_MEDIUM", "copy_medium_empty"},
                                           NewUserCase{"IDC_EMPTY", "IDC_LARGE", "copy_large_empty"}));

TEST_F(TitleScreens, ANameOfAnExistingUserAsksAndYesReplacesItsProfileAndPhotosButNotItsBackup) {
    Start();
    CopyProfile("Anna", "copy_medium");
    WriteBytes(DataFolder() / "Anna" / "Anna_bkup.usr", ReadBytes(DataFolder() / "Anna.usr"));
    for (const char* photo : {"thumb_0000.bmp", "screenshot_0000.bmp", "thumb_0001.bmp", "screenshot_0001.bmp"})
        WriteBytes(PhotoFolder() / "Anna" / photo, {1, 2, 3});
    WriteBytes(PhotoFolder() / "Anna" / "keep.txt", {1});
    ReachTitleMenu();

    EnterName(u"Anna");
    EXPECT_EQ(app->m_nCreateUserStage, 2);
    EXPECT_EQ(TopStateName(), "GenericMessageDialog");
    // Which box was chosen is known as soon as the message state is pushed, before the box itself
    // is visible; that is why the test waits before clicking.
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxYesNo);
    // No: back to the name, nothing deleted.
    ASSERT_TRUE(RunUntil([&] { return IsVisible(app->m_nDlgMsgBoxYesNo); }, 30));
    EXPECT_FALSE(IsVisible(app->m_nDlgIme));
    // In the yes/no box IDC_02 is No and IDC_01 is Yes.
    ASSERT_TRUE(Click(app->m_nDlgMsgBoxYesNo, "IDC_02"));
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "CreateUser" && app->m_nCreateUserStage == 1; }, 30));
    EXPECT_TRUE(IsVisible(app->m_nDlgCreateProfile));
    EXPECT_TRUE(fs::exists(DataFolder() / "Anna.usr"));

    // Yes: the photos and the main profile go, the backup and other files stay.
    ASSERT_TRUE(Click(app->m_nDlgCreateProfile, "IDC_ACCEPT"));
    // The name typed earlier is still in the field, so accepting it again raises the same question
    // without new typing.
    EXPECT_EQ(app->m_nCreateUserStage, 2);
    ASSERT_TRUE(RunUntil([&] { return IsVisible(app->m_nDlgMsgBoxYesNo); }, 30));
    ASSERT_TRUE(Click(app->m_nDlgMsgBoxYesNo, "IDC_01"));
    // Stage 31 follows the deletion, so from here on the files can be checked.
    ASSERT_TRUE(RunUntil([&] { return app->m_nCreateUserStage == 31; }, 30));
    EXPECT_TRUE(IsVisible(app->m_nDlgTankEmpty));
    EXPECT_FALSE(fs::exists(DataFolder() / "Anna.usr"));
    EXPECT_TRUE(fs::exists(DataFolder() / "Anna" / "Anna_bkup.usr"));
    // Lists the whole folder instead of testing single names: this shows both that the four
    // pictures are gone and that keep.txt has kept the folder in being.
    std::vector<std::string> photos;
    for (const auto& entry : fs::directory_iterator(PhotoFolder() / "Anna"))
        photos.push_back(entry.path().filename().string());
    EXPECT_EQ(photos, (std::vector<std::string>{"keep.txt"}));

    // The new Anna is made from the empty small template.
    ASSERT_TRUE(Click(app->m_nDlgTankEmpty, "IDC_EMPTY"));
    ASSERT_TRUE(Click(app->m_nDlgTankSize, "IDC_SMALL"));
    ASSERT_TRUE(RunUntil([&] { return TopStateName() != "CreateUser"; }, 5));
    UserRecord saved, expected;
    ASSERT_TRUE(SetCurrentDirectoryW(app->m_szGamePath));
    ASSERT_TRUE(saved.LoadUser(u"Anna"));
    ASSERT_TRUE(SetCurrentDirectoryW(app->m_szExePath));
    ASSERT_TRUE(expected.LoadUser(u"copy_small_empty"));
    ASSERT_EQ(saved.tanks.size(), expected.tanks.size());
    EXPECT_EQ(saved.tokens, expected.tokens);
}

TEST_F(TitleScreens, TheBackButtonsOfTheStartAndSizeChoicesStepBack) {
    Start();
    ReachTitleMenu();
    EnterName(u"Anna");
    ASSERT_TRUE(Click(app->m_nDlgTankEmpty, "IDC_EMPTY"));
    ASSERT_EQ(app->m_nCreateUserStage, 3);
    ASSERT_TRUE(Click(app->m_nDlgTankSize, "IDC_EXIT"));
    EXPECT_EQ(app->m_nCreateUserStage, 31);
    ASSERT_TRUE(Click(app->m_nDlgTankEmpty, "IDC_EXIT"));
    EXPECT_EQ(app->m_nCreateUserStage, 1);
    // A dialog that is still fading out would count as visible, so the fades have to finish before
    // the names are compared. The IDD_IME dialog belongs to the name entry.
    RunFrames(40);
    EXPECT_EQ(VisibleDialogNames(), (std::vector<std::string>{"IDD_CREATE_PROFILE", "IDD_IME"}));
    // The title user is still current and nothing was written.
    ASSERT_NE(app->m_pCurrentUser, nullptr);
    EXPECT_TRUE(app->m_bDemoUser);
    EXPECT_FALSE(fs::exists(DataFolder() / "Anna.usr"));
}

TEST_F(TitleScreens, AnyProfileFileThatOpensCountsAsAnExistingUser) {
    Start();
    WriteBytes(DataFolder() / "Anna.usr", {});  // empty: it does not load, but it is there
    ReachTitleMenu();
    EnterName(u"Anna");
    EXPECT_EQ(app->m_nCreateUserStage, 2);
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxYesNo);
}

TEST_F(TitleScreens, TheNameEntryTakesNoEmptyOrDotOnlyNameAndCancelReturnsToTheTitle) {
    Start();
    ReachTitleMenu();
    ClickTitleButton(1);
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "CreateUser" && app->m_nCreateUserStage == 1; }));
    // The state of the accept button is refreshed while frames run, so one is needed before it is
    // read.
    RunFrames(1);
    EXPECT_TRUE(Enabled(app->m_nDlgCreateProfile, "IDC_CANCEL"));
    EXPECT_FALSE(Enabled(app->m_nDlgCreateProfile, "IDC_ACCEPT"));
    TypeName(u"..");
    EXPECT_FALSE(Enabled(app->m_nDlgCreateProfile, "IDC_ACCEPT"));
    // The result is ignored on purpose, since the button is disabled; what counts is that the
    // stage does not move on.
    Click(app->m_nDlgCreateProfile, "IDC_ACCEPT");
    EXPECT_EQ(app->m_nCreateUserStage, 1);
    // Appended to the two dots, this makes the name "..x", which is no longer dots alone and
    // enables the button.
    TypeChar(u'x');
    RunFrames(1);
    EXPECT_TRUE(Enabled(app->m_nDlgCreateProfile, "IDC_ACCEPT"));

    ASSERT_TRUE(Click(app->m_nDlgCreateProfile, "IDC_CANCEL"));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame"}));
    ReachTitleMenu();
    EXPECT_TRUE(app->m_bDemoUser);
    // Collects any profile in the data folder, whatever its name, so a file written under an
    // unexpected name would show up too.
    std::vector<std::string> profiles;
    for (const auto& entry : fs::directory_iterator(DataFolder()))
        if (entry.path().extension() == ".usr") profiles.push_back(entry.path().filename().string());
    EXPECT_TRUE(profiles.empty());
}

TEST_F(TitleScreens, ATemplateThatDoesNotLoadKeepsTheSizeChoiceWithAMessage) {
    Start();
    ReachTitleMenu();
    EnterName(u"Anna");
    ASSERT_TRUE(Click(app->m_nDlgTankEmpty, "IDC_SAMPLE"));
    ASSERT_EQ(app->m_nCreateUserStage, 3);

    // A program folder without the templates.
    TempDir bare;
    WCHAR programFolder[MAX_PATH];
    lstrcpyW(programFolder, app->m_szExePath);
    // Only the click on the size runs with the empty folder. The path is put back straight
    // afterwards, as the retry at the end of the test needs the real templates.
    lstrcpyW(app->m_szExePath, win32::Utf8ToUtf16(bare.str()).c_str());
    ASSERT_TRUE(Click(app->m_nDlgTankSize, "IDC_LARGE"));
    lstrcpyW(app->m_szExePath, programFolder);

    EXPECT_EQ(app->m_nCreateUserStage, 3);
    EXPECT_EQ(TopStateName(), "GenericMessageDialog");
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxOkSmall);
    WCHAR title[512] = {};
    // The expected title is read from the language library, so the check does not depend on the
    // wording.
    app->LoadLanguageString(130, title);
    EXPECT_EQ(Text(app->m_nDlgMsgBoxOkSmall, "IDC_TITLE"), Narrow(title));
    // The title user stays current.
    ASSERT_NE(app->m_pCurrentUser, nullptr);
    EXPECT_EQ(Narrow(app->m_pCurrentUser->name), "start");
    EXPECT_TRUE(app->m_bDemoUser);

    ASSERT_TRUE(RunUntil([&] { return IsVisible(app->m_nDlgMsgBoxOkSmall); }, 30));
    ASSERT_TRUE(Click(app->m_nDlgMsgBoxOkSmall, "IDC_01"));
    // Closing the message uncovers CreateUser at the stage it was left in, so the size can be
    // chosen again without entering the name a second time.
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "CreateUser"; }, 30));
    EXPECT_EQ(app->m_nCreateUserStage, 3);
    EXPECT_TRUE(IsVisible(app->m_nDlgTankSize));
    // With the templates back, the same choice goes on.
    ASSERT_TRUE(Click(app->m_nDlgTankSize, "IDC_LARGE"));
    ASSERT_TRUE(RunUntil([&] { return TopStateName() != "CreateUser"; }, 5));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "RunAquarium", "PlaceObject", "FadeOut"}));
    EXPECT_TRUE(fs::exists(DataFolder() / "Anna.usr"));
}

// The user list: three profiles (and one whose name is too long for a user record).
class UserList : public TitleScreens {
protected:
    void SetUpProfiles() {
        // The fields of SYSTEMTIME run year, month, day of week, day, hour, minute: this is Friday
        // 24 November 2023, 18:07. The play time of 7384 seconds is 2 hours, 3 minutes and 4
        // seconds.
        CopyProfile("Anna", "copy_small", SYSTEMTIME{2023, 11, 5, 24, 18, 7, 9, 0}, 7384.0);
        CopyProfile("Bert", "copy_medium", SYSTEMTIME{2022, 1, 0, 2, 3, 4, 5, 0}, 59.0);
        WriteTanklessProfile(u"Carl");
        // Eighteen characters, more than the 13 that WriteTanklessProfile can put into a record's
        // name.
        CopyProfile("Much_too_long_name", "copy_small");
        ReachTitleMenu();
    }
    void OpenList(int button) {
        // Button 2 opens the list for selecting and button 3 for deleting. Both lead to the same
        // SelectUser state, which is ready for input at stage 3.
        ClickTitleButton(button);
        ASSERT_TRUE(RunUntil([&] { return TopStateName() == "SelectUser" && app->m_nSelectUserStage == 3; }, 30));
    }
    void Select(int32_t index) {
        // Sets the list's value directly instead of clicking a row. Indices start at 1, so Anna,
        // Bert and Carl are 1, 2 and 3. The checks below demand that the list stays open, so this
        // helper does not suit a profile that fails to open.
        app->m_DialogControl.SetControlValue(app->m_nDlgUserList, "IDC_USER_LIST", index);
        RunFrames(2);
        ASSERT_EQ(app->m_nSelectUserStage, 3);
        ASSERT_EQ(app->m_nSelectedUserIndex, index);
    }
    std::string InfoLine(int year, int month, int day, int hour, int minute, int hours, int minutes) {
        WCHAR format[512] = {}, line[512] = {};
        // Uses the program's own format string, so the expected line follows the installed
        // language. The last two numbers are the hours and minutes played.
        app->LoadLanguageString(19, format);
        win32::FormatW(line, 512, format, year, month, day, hour, minute, hours, minutes);
        return Narrow(line);
    }
};

TEST_F(UserList, OpensOnTheLastUserAndTheInformationLineFollowsTheSelection) {
    Start();
    lstrcpyW(app->m_Settings.lastUserName, u"Bert");
    SetUpProfiles();
    OpenList(2);
    EXPECT_EQ(Text(app->m_nDlgUserList, "IDC_USER_LIST"), "Anna\nBert\nCarl");
    EXPECT_EQ(app->m_nSelectedUserIndex, 2);
    EXPECT_EQ(Narrow(app->m_szSelectedUserName), "Bert");
    // The 59 seconds played do not make a full minute, so both play-time numbers are 0.
    EXPECT_EQ(Text(app->m_nDlgUserList, "IDC_USER_INFO"), InfoLine(2022, 1, 2, 3, 4, 0, 0));
    EXPECT_TRUE(ControlShown(app->m_nDlgUserList, "IDC_ACCEPT"));
    EXPECT_FALSE(ControlShown(app->m_nDlgUserList, "IDC_DELETE"));
    EXPECT_TRUE(IsVisible(app->m_nDlgUserList));
    EXPECT_TRUE(IsVisible(app->m_nDlgBackButton));
    Select(1);
    EXPECT_EQ(Narrow(app->m_szSelectedUserName), "Anna");
    // The 7384 seconds appear as 2 hours and 3 minutes; the remaining 4 seconds are dropped.
    EXPECT_EQ(Text(app->m_nDlgUserList, "IDC_USER_INFO"), InfoLine(2023, 11, 24, 18, 7, 2, 3));
}

TEST_F(UserList, AReadOnlyProfileIsListedAndRead) {
    Start();
    lstrcpyW(app->m_Settings.lastUserName, u"Anna");
    SetUpProfiles();
    // Done after the profiles are written, since the copy itself needs write access. Reading stays
    // allowed for everyone.
    fs::permissions(DataFolder() / "Anna.usr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    OpenList(2);
    EXPECT_EQ(Narrow(app->m_szSelectedUserName), "Anna");
    EXPECT_EQ(Text(app->m_nDlgUserList, "IDC_USER_INFO"), InfoLine(2023, 11, 24, 18, 7, 2, 3));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "SelectUser"}));
}

TEST_F(UserList, WithoutAMatchForTheLastUserItOpensOnTheLastName) {
    Start();
    lstrcpyW(app->m_Settings.lastUserName, u"bert");  // compared exactly
    SetUpProfiles();
    OpenList(2);
    EXPECT_EQ(app->m_nSelectedUserIndex, 3);
    EXPECT_EQ(Narrow(app->m_szSelectedUserName), "Carl");
}

TEST_F(UserList, SelectingAUserLoadsItSavesItsBackupAndOpensTheAquarium) {
    Start();
    SetUpProfiles();
    OpenList(2);
    Select(2);
    ASSERT_TRUE(Click(app->m_nDlgUserList, "IDC_ACCEPT"));
    // SelectUser has left the stack: the aquarium takes its place directly above the title.
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "RunAquarium", "FadeOut"}));
    ASSERT_NE(app->m_pCurrentUser, nullptr);
    EXPECT_EQ(Narrow(app->m_pCurrentUser->name), "Bert");
    EXPECT_EQ(Narrow(app->m_Settings.lastUserName), "Bert");
    EXPECT_TRUE(app->m_bSceneDirty);
    // The backup goes into the folder named after the user, apart from the main profile in the
    // data folder.
    EXPECT_TRUE(fs::exists(DataFolder() / "Bert" / "Bert_bkup.usr"));
    EXPECT_TRUE(fs::is_directory(PhotoFolder() / "Bert"));
    // The title user is not saved on the way.
    EXPECT_FALSE(fs::exists(DataFolder() / "start.usr"));
}

TEST_F(UserList, AUserWithoutATankGetsTheShopEntranceAboveTheAquarium) {
    Start();
    SetUpProfiles();
    OpenList(2);
    // Index 3 is Carl, the profile written without a tank.
    Select(3);
    ASSERT_TRUE(Click(app->m_nDlgUserList, "IDC_ACCEPT"));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "RunAquarium", "ShopEntrance", "FadeOut"}));
    ASSERT_NE(app->m_pCurrentUser, nullptr);
    EXPECT_EQ(Narrow(app->m_pCurrentUser->name), "Carl");
}

TEST_F(UserList, CancelReturnsToTheTitle) {
    Start();
    SetUpProfiles();
    OpenList(2);
    ASSERT_TRUE(Click(app->m_nDlgUserList, "IDC_CANCEL"));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame"}));
    ReachTitleMenu();
    RunFrames(35);  // the 1-second fades
    EXPECT_FALSE(IsVisible(app->m_nDlgUserList));
    EXPECT_FALSE(IsVisible(app->m_nDlgBackButton));
    EXPECT_TRUE(app->m_bDemoUser);
}

TEST_F(UserList, TheRightButtonAnywhereIsTheBackButton) {
    Start();
    SetUpProfiles();
    OpenList(3);
    // Button 1 is the right mouse button. The cursor is not moved first, as the position must not
    // matter.
    PressMouse(1);
    RunFrames(1);
    ReleaseMouse(1);
    RunFrames(1);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame"}));
    ReachTitleMenu();
    RunFrames(35);
    EXPECT_FALSE(IsVisible(app->m_nDlgUserList));
    // The list was opened for deleting, so going back must leave the profiles alone.
    EXPECT_TRUE(fs::exists(DataFolder() / "Anna.usr"));
}

TEST_F(UserList, DeletingAUserRemovesItsFilesAndFoldersAndDeletingTheLastOneClosesTheList) {
    Start();
    SetUpProfiles();
    // Gives all three users a backup and photos, so that the deletion of Bert can be told apart
    // from the others' files.
    for (const char* name : {"Anna", "Bert", "Carl"}) {
        WriteBytes(DataFolder() / name / (std::string(name) + "_bkup.usr"), {1});
        WriteBytes(PhotoFolder() / name / "thumb_0000.bmp", {1});
        WriteBytes(PhotoFolder() / name / "screenshot_0000.bmp", {1});
    }
    OpenList(3);
    EXPECT_FALSE(ControlShown(app->m_nDlgUserList, "IDC_ACCEPT"));
    EXPECT_TRUE(ControlShown(app->m_nDlgUserList, "IDC_DELETE"));
    Select(2);

    const size_t from = JournalSize();
    ASSERT_TRUE(Click(app->m_nDlgUserList, "IDC_DELETE"));
    EXPECT_EQ(app->m_nSelectUserStage, 4);
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxYesNo);
    EXPECT_NE(Text(app->m_nDlgMsgBoxYesNo, "IDC_TEXT").find("Bert"), std::string::npos);
    // No keeps everything.
    ASSERT_TRUE(RunUntil([&] { return IsVisible(app->m_nDlgMsgBoxYesNo); }, 30));
    EXPECT_FALSE(IsVisible(app->m_nDlgUserList));  // hidden at once
    EXPECT_FALSE(IsVisible(app->m_nDlgBackButton));
    ASSERT_TRUE(Click(app->m_nDlgMsgBoxYesNo, "IDC_02"));
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "SelectUser" && app->m_nSelectUserStage == 3; }, 30));
    EXPECT_TRUE(IsVisible(app->m_nDlgUserList));
    EXPECT_TRUE(fs::exists(DataFolder() / "Bert.usr"));

    // The selection has survived the No answer, so the button asks about Bert again without a new
    // Select.
    ASSERT_TRUE(Click(app->m_nDlgUserList, "IDC_DELETE"));
    ASSERT_TRUE(RunUntil([&] { return IsVisible(app->m_nDlgMsgBoxYesNo); }, 30));
    ASSERT_TRUE(Click(app->m_nDlgMsgBoxYesNo, "IDC_01"));
    // Stage 3 comes back only after the list has passed through 1 and 2 again, so by now it
    // reflects the files that are left.
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "SelectUser" && app->m_nSelectUserStage == 3; }, 30));
    EXPECT_FALSE(fs::exists(DataFolder() / "Bert.usr"));
    EXPECT_FALSE(fs::exists(DataFolder() / "Bert"));
    EXPECT_FALSE(fs::exists(PhotoFolder() / "Bert"));
    EXPECT_TRUE(fs::exists(DataFolder() / "Anna.usr"));
    EXPECT_TRUE(fs::exists(PhotoFolder() / "Anna" / "thumb_0000.bmp"));
    EXPECT_EQ(Text(app->m_nDlgUserList, "IDC_USER_LIST"), "Anna\nCarl");
    EXPECT_TRUE(LinesInOrder({"(SelectUser) sStage Change: 4", "(SelectUser) sStage Change: 1",
                              "(SelectUser) sStage Change: 2", "(SelectUser) sStage Change: 3"},
                             from));

    // A photo folder holding something else stays, without the photos.
    WriteBytes(PhotoFolder() / "Anna" / "notes.txt", {1});
    // Anna and Carl remain. Index 1 is right both times: once Anna is gone, Carl moves up to the
    // first place.
    for (int32_t left = 2; left >= 1; --left) {
        Select(1);
        ASSERT_TRUE(Click(app->m_nDlgUserList, "IDC_DELETE"));
        ASSERT_TRUE(RunUntil([&] { return IsVisible(app->m_nDlgMsgBoxYesNo); }, 30));
        ASSERT_TRUE(Click(app->m_nDlgMsgBoxYesNo, "IDC_01"));
        // After the last deletion the list closes and stage 3 does not return, so this wait is for
        // the first pass only.
        if (left > 1) {
            ASSERT_TRUE(RunUntil([&] { return app->m_nSelectUserStage == 3 && TopStateName() == "SelectUser"; }, 30));
        }
    }
    // The last one gone, the list pops at once and the title has no select or delete.
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "StartGame"; }, 30));
    RunFrames(35);
    EXPECT_FALSE(fs::exists(DataFolder() / "Anna.usr"));
    EXPECT_FALSE(fs::exists(DataFolder() / "Carl.usr"));
    EXPECT_FALSE(fs::exists(PhotoFolder() / "Anna" / "thumb_0000.bmp"));
    EXPECT_TRUE(fs::exists(PhotoFolder() / "Anna" / "notes.txt"));
    EXPECT_TRUE(fs::exists(DataFolder() / "Much_too_long_name.usr"));  // never listed, never deleted
    ReachTitleMenu();
    RunFrames(40);
    EXPECT_FALSE(IsVisible(app->m_nDlgUserList));
    EXPECT_FALSE(IsVisible(app->m_nDlgBackButton));
    // The long-named profile is still in the data folder but does not count as a user, so select
    // and delete are off again.
    EXPECT_FALSE(Enabled(app->m_nDlgTitleMenu, "IDC_BUTTON_2_1"));
    EXPECT_FALSE(Enabled(app->m_nDlgTitleMenu, "IDC_BUTTON_3_1"));
}

TEST_F(UserList, AProfileThatNoLongerOpensClosesTheListAndItsBackButton) {
    Start();
    SetUpProfiles();
    OpenList(2);
    ASSERT_TRUE(IsVisible(app->m_nDlgUserList));
    // Removed after the list was filled, so the name is still shown and the missing file is
    // noticed only when the entry is selected.
    fs::remove(DataFolder() / "Anna.usr");
    // The value is set here and not through Select, whose checks expect the list to stay at stage
    // 3.
    app->m_DialogControl.SetControlValue(app->m_nDlgUserList, "IDC_USER_LIST", 1);
    RunFrames(2);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame"}));
    RunFrames(40);  // the 1-second fades
    EXPECT_FALSE(IsVisible(app->m_nDlgUserList));
    EXPECT_FALSE(IsVisible(app->m_nDlgBackButton));
}

// A profile that opens but does not load (cut short after its tank count).
struct FailedLoadCase {
    // Passed to SelectUser when it is pushed. Mode 0 expects the list to stay open after the
    // failed load, mode 2 to fall back to the title.
    int32_t mode;
    bool backToTitle;
};

class FailedLoad : public UserList, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(FailedLoad, LeavesNoUserAndFromTheMainScreenReturnsToTheTitle) {
    const FailedLoadCase& c = GetParam();
    Start();
    SetUpProfiles();
    std::vector<uint8_t> bytes = ReadBytes(DataFolder() / "Anna.usr");
    // At 160 bytes the creation time at 84 and the play time at 120 are still there, so the entry
    // can be listed and selected, and the failure comes only with the full load.
    bytes.resize(160);
    WriteBytes(DataFolder() / "Anna.usr", bytes);
    // A stand-in for the main screen below the list in mode 2, above the title as it is after a user was
    // made or chosen.
    if (c.mode == 2) {
        // From stage 1 StartGame goes through its stages again once it is back on top, which
        // brings the title user back.
        app->m_nStartGameStage = 1;
        app->PushGameState(&CAquariumApp::EmptyGameState, -1);
    }
    // Pushed directly instead of through a title button, so that the test can choose the mode.
    app->PushGameState(&CAquariumApp::SelectUser, c.mode);
    ASSERT_TRUE(RunUntil([&] { return app->m_nSelectUserStage == 3; }, 10));
    Select(1);
    ASSERT_TRUE(Click(app->m_nDlgUserList, "IDC_ACCEPT"));
    // Holds in both modes: the user that was current before is gone by the time the load has
    // failed.
    EXPECT_EQ(app->m_pCurrentUser, nullptr);
    if (c.backToTitle) {
        EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame"}));
        ReachTitleMenu();
        ASSERT_NE(app->m_pCurrentUser, nullptr);
        EXPECT_EQ(Narrow(app->m_pCurrentUser->name), "start");
        EXPECT_FALSE(IsVisible(app->m_nDlgUserList));
    } else {
        // The list stays open at its input stage, so another user can be picked although none is
        // current.
        EXPECT_EQ(Stack(), (std::vector<std::string>{"StartGame", "SelectUser"}));
        EXPECT_EQ(app->m_nSelectUserStage, 3);
        EXPECT_TRUE(IsVisible(app->m_nDlgUserList));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FailedLoad, ::testing::Values(FailedLoadCase{0, false}, FailedLoadCase{2, true}));
