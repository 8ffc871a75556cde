// The photo screen and the album on the started program: one photo over three frames with its trace,
// the album's limit, numbering and failures; the album's pages, slots, refusals of bad thumbnails,
// the picture view, leafing, deleting and closing; FitPhoto.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "BitmapFile.h"
#include "PhotoFiles.h"
#include "tank_screen_fixture.h"

namespace fs = std::filesystem;

namespace {

// Paths from the program arrive as UTF-16 with backslashes. On a POSIX host a backslash is an
// ordinary character in a name, so the slashes must be swapped before std::filesystem can split
// the path or find the file.
fs::path ToFs(const WCHAR* path) {
    std::string text = win32::Utf16ToUtf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Pads to the four digits used in photo file names: 7 gives "0007", 13 gives "0013". Longer
// numbers are not cut, and sixteen bytes hold the longest int32_t with its sign and terminator.
std::string Number(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", static_cast<int>(n));
    return text;
}

// A pixel callback for BitmapFile::Make32 that ignores the coordinates. One flat colour is enough
// because the tests compare the sizes and names of pictures, not their contents.
uint32_t Grey(int32_t, int32_t) { return 0xFF808080u; }

// The tests drive the program's own state machine and judge it by the files in the photo folder,
// the state on top and the dialogs. Tests that loop over cases call TearDown and SetUp by hand, so
// each round gets a new program; StartUser must then run again before Photos() or the album is
// used.
class PhotoScreens : public TankScreenFixture {
protected:
    // The program with a user of our own, its photo folder made and its tank shown.
    void StartUser(int32_t photoCounter = 1) {
        StartProgram();
        // The counter is the number the next photo takes, so a test that passes 100 expects its
        // first photo in the files numbered 0100.
        MakeUser(0)->photoCounter = photoCounter;
        app->CreatePhotoUserDirectory();
        // Everything below works inside this folder, including the removal of its entries, so an
        // empty path must stop here. A fatal assertion leaves only StartUser; the calling test
        // itself runs on, with the failure recorded.
        ASSERT_NE(app->m_szPhotoUserPath[0], 0);
        // Cases that start the program again start from an empty photo folder.
        for (const auto& entry : fs::directory_iterator(Photos())) fs::remove_all(entry.path());
        app->BuildTankScene(true);
        ASSERT_TRUE(app->m_bTankShown);
        RunFrames(2);
    }
    // The path is read from the program at each call, so the result follows m_szPhotoUserPath when
    // a test changes it.
    fs::path Photos() const { return ToFs(app->m_szPhotoUserPath); }

    // A thumbnail of tw x th and its picture of pw x ph (no picture when pw is 0).
    void WritePhoto(const std::string& number, int32_t tw = 40, int32_t th = 30, int32_t pw = 160, int32_t ph = 120) {
        // Thumbnail and picture belong together only through the shared number in their names.
        // Writing them straight to disk leaves the user's photoCounter alone, so a test can fill
        // the folder and still choose the number of the next photo.
        BitmapFile::Write(Photos() / ("thumb_" + number + ".bmp"), BitmapFile::Make32(tw, th, Grey));
        if (pw > 0) BitmapFile::Write(Photos() / ("screenshot_" + number + ".bmp"), BitmapFile::Make32(pw, ph, Grey));
    }
    // Numbers start at 1: a count of 13 writes 0001 to 0013, which is twelve thumbnails for page 1
    // of the album and one for page 2.
    void WritePhotos(int32_t count) {
        for (int32_t i = 1; i <= count; ++i) WritePhoto(Number(i));
    }

    // Runs ScreenShot to its end; false when it did not pop within ten frames.
    bool TakePhoto() {
        // The photo runs as a state of its own, one stage per frame, so ten frames leave ample
        // room for its three stages.
        app->PushGameState(&CAquariumApp::ScreenShot, -1);
        for (int32_t i = 0; i < 10; ++i) {
            RunFrames(1);
            // True means only that another state is on top. That may be a message box such as the
            // first photo's hint or the refusal of a full album, so callers still have to check
            // the files and the counter.
            if (TopStateName() != "ScreenShot") return true;
        }
        return false;
    }

    // Album pushed and run until it shows its page (stage 3) and the fades are done.
    void OpenAlbum() {
        // Needs at least one usable thumbnail in the folder: with none, a message box is on top
        // instead of the album and the assertions below fail.
        app->PushGameState(&CAquariumApp::Album, -1);
        RunFrames(4);
        ASSERT_EQ(TopStateName(), "Album");
        ASSERT_EQ(app->m_nAlbumStage, 3);
        RunFrames(20);
    }
    // Slots count from 0 while the controls count from 1: slot 0 is IDC_IMAGE_01 and slot 11 is
    // IDC_IMAGE_12.
    std::string Slot(int32_t slot) const {
        char name[16];
        std::snprintf(name, sizeof name, "IDC_IMAGE_%02d", static_cast<int>(slot + 1));
        return name;
    }
    // A query that fails reads as not visible. An expectation of false therefore also passes for a
    // control name the dialog does not have, so take the names from Slot or check them once with
    // true.
    bool Visible(int32_t dialog, const std::string& control) {
        bool visible = false;
        return app->m_DialogControl.IsControlVisible(dialog, control.c_str(), &visible) && visible;
    }
    bool Enabled(int32_t dialog, const char* control) {
        bool enabled = false;
        return app->m_DialogControl.IsControlEnabled(dialog, control, &enabled) && enabled;
    }
    std::string PageLine() {
        return win32::Utf16ToUtf8(app->m_DialogControl.GetControlText(app->m_nDlgAlbum, "IDC_PAGE_INFO"));
    }
    // Clicks a control and lets the fades finish.
    void Click(int32_t dialog, const std::string& control) {
        // The click must land on the control, otherwise the test would go on to judge a screen
        // that never got its input. The control's name is added to the message because many tests
        // click several in a row.
        ASSERT_TRUE(ClickControl(dialog, control.c_str())) << control;
        RunFrames(20);
    }
    // A full key stroke: the key is down for one frame so that the program sees it, and three
    // frames after the release give a change of picture or page time to finish.
    void Key(UINT key) {
        PressKey(key);
        RunFrames(1);
        ReleaseKey(key);
        RunFrames(3);
    }
    size_t Count(const std::string& text) const { return JournalCount(text); }
};

// Both texts are compared with whole journal lines by std::count, so they must match the program's
// output to the last slash.
constexpr char kFrameStart[] = "Start Of Frame Render //////////////////////////////////";
constexpr char kFrameEnd[] = "End Of Frame Render ////////////////////////////////////";

// Steps through the photo one frame at a time, because what matters is the stage in which things
// happen: tracing in the first frame, files in the second, the return to the tank and the hint in
// the third.
TEST_F(PhotoScreens, APhotoTakesThreeFramesWithoutDialogsAndTracesOneFrame) {
    StartUser();
    // The journal already holds the frames run by StartUser. Remembering its size here lets
    // JournalSince return only the lines of the photo's first frame.
    const size_t before = JournalSize();
    app->PushGameState(&CAquariumApp::ScreenShot, -1);

    RunFrames(1);  // stage 0: the shutter, the traced frame without dialogs
    EXPECT_EQ(app->m_nViewMode, VIEW_SCREENSHOT);
    EXPECT_EQ(app->m_nScreenShotStage, 1);
    // Nothing is on disk after the first stage; the picture is written by the next one.
    EXPECT_FALSE(fs::exists(Photos() / "screenshot_0001.bmp"));
    std::vector<std::string> lines = JournalSince(before);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kFrameStart), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kFrameEnd), 1);

    const size_t saved = JournalSize();
    RunFrames(1);  // stage 1: saved
    lines = JournalSince(saved);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kFrameStart), 0) << "only one frame is traced";
    EXPECT_EQ(app->m_nViewMode, VIEW_SCREENSHOT);
    // The picture is first saved under a temporary name with the same number. The lines are
    // searched for as whole entries, and further down the temporary file must be gone again.
    for (const char* text : {"SaveScreenshot", "Saving Screenshot: temp_0001.bmp"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;

    const BitmapFile photo = BitmapFile::Read(Photos() / "screenshot_0001.bmp");
    const BitmapFile thumb = BitmapFile::Read(Photos() / "thumb_0001.bmp");
    ASSERT_TRUE(photo.ok);
    ASSERT_TRUE(thumb.ok);
    // In a window, the client area.
    EXPECT_EQ(photo.width, int32_t(app->m_d3dsdBackBuffer.Width));
    EXPECT_EQ(photo.height, int32_t(app->m_d3dsdBackBuffer.Height));
    EXPECT_EQ(photo.bitCount, 24);
    int32_t step = 0, tw = 0, th = 0;
    // The expected thumbnail size comes from ThumbnailSize applied to the photo's real size, so
    // the test does not depend on how large the window's back buffer is.
    ThumbnailSize(photo.width, photo.height, &step, &tw, &th);
    EXPECT_EQ(thumb.width, tw);
    EXPECT_EQ(thumb.height, th);
    EXPECT_EQ(thumb.bitCount, 32);
    EXPECT_FALSE(fs::exists(Photos() / "temp_0001.bmp"));
    EXPECT_EQ(User()->photoCounter, 2);

    RunFrames(1);  // stage 2: back to the tank, the first photo's hint
    EXPECT_EQ(app->m_nViewMode, VIEW_TANK);
    EXPECT_EQ(TopStateName(), "GenericMessageDialog");
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxOkLarge);
    EXPECT_EQ(win32::Utf16ToUtf8(app->m_szMessageTitle), "Your first photo!");
    // The current directory belongs to the whole process. Taking a photo must leave it at the
    // program folder, or later relative paths would be looked up elsewhere.
    WCHAR folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(ToFs(folder), ToFs(app->m_szExePath));

    // The second photo shows no hint.
    app->m_nMessageDialog = -1;
    // Pops the hint directly instead of clicking its button, so no fade has to be waited for. The
    // counter stands at 2 now, which makes the next files 0002.
    app->ReturnGameState(0);
    ASSERT_TRUE(TakePhoto());
    EXPECT_TRUE(fs::exists(Photos() / "thumb_0002.bmp"));
    EXPECT_EQ(User()->photoCounter, 3);
    EXPECT_NE(TopStateName(), "GenericMessageDialog");
}

TEST_F(PhotoScreens, TheSpaceBarOnTheMainScreenTakesAPhotoAndTheScreenRunsOn) {
    StartUser();
    User()->firstVisitDone = 1;
    app->PushGameState(&CAquariumApp::RunAquarium, -1);
    ASSERT_TRUE(RunUntilTop("RunAquarium"));
    // The main screen must have reached stage 2 before the key goes down; the same stage is
    // checked again at the end.
    RunFrames(40);
    ASSERT_EQ(app->m_nRunAquariumStage, 2);
    PressKey(VK_SPACE);
    RunFrames(1);
    ReleaseKey(VK_SPACE);
    // Together with the frame of the key press this makes five frames, enough for the three stages
    // of the photo and for the hint to be pushed.
    RunFrames(4);
    EXPECT_TRUE(fs::exists(Photos() / "screenshot_0001.bmp"));
    EXPECT_TRUE(fs::exists(Photos() / "thumb_0001.bmp"));
    EXPECT_EQ(User()->photoCounter, 2);
    EXPECT_EQ(TopStateName(), "GenericMessageDialog");  // the first photo's hint
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxOkLarge, "IDC_01"));
    RunFrames(20);
    EXPECT_EQ(TopStateName(), "RunAquarium");
    // The same stage as before the photo shows that the main screen went on where it was and did
    // not start over.
    EXPECT_EQ(app->m_nRunAquariumStage, 2);
    EXPECT_EQ(app->m_nViewMode, VIEW_TANK);
}

TEST_F(PhotoScreens, TheSixtiethPhotoIsTakenTheSixtyFirstRefused) {
    struct Case {
        int32_t existing;
        bool longName;  // one more thumbnail whose name fits no slot
        // With 59 photos the sixtieth is taken. The second case has 60 thumbnails on disk, but one
        // has a name too long for a slot and is not counted, so the photo is still taken. With 60
        // countable thumbnails it is refused.
        bool taken;
    } cases[] = {{59, false, true}, {59, true, true}, {60, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        // Counter 100 keeps the new files clear of the existing 0001 to 0060, so thumb_0100.bmp
        // can exist only if the photo was really taken.
        StartUser(100);
        WritePhotos(c.existing);
        if (c.longName) WritePhoto("0001_with_a_long_long_name");
        ASSERT_TRUE(TakePhoto());
        EXPECT_EQ(fs::exists(Photos() / "thumb_0100.bmp"), c.taken);
        EXPECT_EQ(User()->photoCounter, c.taken ? 101 : 100);
        EXPECT_EQ(app->m_nViewMode, VIEW_TANK);
        if (!c.taken) {
            EXPECT_EQ(TopStateName(), "GenericMessageDialog");
            EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxOkSmall);
            EXPECT_EQ(win32::Utf16ToUtf8(app->m_szMessageTitle), "Album is full");
        }
        TearDown();
        // The round ends with SetUp so that the next round, or the TearDown that GoogleTest runs
        // after the test, finds a fixture that is set up.
        SetUp();
    }
}

TEST_F(PhotoScreens, PhotoNumbersRunFromOneTo9999) {
    struct Case {
        int32_t counter;
        const char* file;
        // Inside the range the number is used as it is and the next one follows, with 9999
        // wrapping to 1. Anything outside 1 to 9999 counts as 1: a counter of -7 writes 0001 and
        // leaves 2.
        int32_t next;
    } cases[] = {{1, "0001", 2},  {9998, "9998", 9999}, {9999, "9999", 1},  {0, "0001", 2},
                 {-7, "0001", 2}, {10000, "0001", 2},   {123456, "0001", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        StartUser(c.counter);
        // Calls the saving step directly, without the ScreenShot state around it, so neither
        // stages nor message boxes have to be run in the seven rounds.
        EXPECT_EQ(app->SaveScreenshot(), S_OK);
        EXPECT_TRUE(fs::exists(Photos() / (std::string("screenshot_") + c.file + ".bmp")));
        EXPECT_TRUE(fs::exists(Photos() / (std::string("thumb_") + c.file + ".bmp")));
        EXPECT_EQ(User()->photoCounter, c.next);
        // The counter is saved with the user.
        const BitmapFile profile = BitmapFile::Read(ToFs(app->m_szGamePath) / "Tester.usr");
        // BitmapFile serves only as a reader of raw bytes here, since the profile is no bitmap.
        // The counter is the four bytes from offset 32, so at least 36 bytes must be there before
        // U32 may read them.
        ASSERT_GE(profile.bytes.size(), 36u);
        EXPECT_EQ(int32_t(BitmapFile::U32(profile.bytes, 32)), c.next);
        TearDown();
        SetUp();
    }
}

TEST_F(PhotoScreens, AFailedSaveKeepsThePreviousFilesTheCounterAndNoTemporaryFile) {
    StartUser(5);
    // A photo 5 from before that cannot be replaced.
    WritePhoto("0005", 40, 30, 16, 12);
    const fs::path old = Photos() / "screenshot_0005.bmp";
    const auto oldSize = fs::file_size(old);
    // Without write permission an ordinary user cannot open the file for writing, which makes the
    // save of the picture fail while the rest of the folder stays writable.
    chmod(old.c_str(), 0444);
    EXPECT_EQ(app->SaveScreenshot(), 1);
    EXPECT_TRUE(JournalHas("_tfopen failed - for 24 bit"));
    EXPECT_EQ(fs::file_size(old), oldSize);
    // The picture is written before the thumbnail. When the picture fails, the thumbnail must keep
    // its old width of 40, so that the pair on disk still belongs together.
    EXPECT_EQ(BitmapFile::Read(Photos() / "thumb_0005.bmp").width, 40) << "the thumbnail is not written";
    EXPECT_FALSE(fs::exists(Photos() / "temp_0005.bmp"));
    EXPECT_EQ(User()->photoCounter, 5);
    // Write permission is given back because the second half of the test needs the picture to be
    // replaceable.
    chmod(old.c_str(), 0644);

    // The thumbnail cannot be written: the photo is, the counter stays, no temporary file is left.
    fs::remove(Photos() / "thumb_0005.bmp");
    // A directory under the thumbnail's name cannot be opened as a file, so only this step of the
    // save fails. The old file has to go first, since a directory cannot be created over it.
    fs::create_directory(Photos() / "thumb_0005.bmp");
    EXPECT_EQ(app->SaveScreenshot(), 1);
    EXPECT_TRUE(JournalHas("_tfopen failed - for thumbnail"));
    // The picture now has the width of the back buffer instead of 16, which shows it was replaced
    // before the thumbnail failed. With the counter still at 5, the next attempt uses the same
    // number again.
    EXPECT_EQ(BitmapFile::Read(old).width, int32_t(app->m_d3dsdBackBuffer.Width));
    EXPECT_FALSE(fs::exists(Photos() / "temp_0005.bmp"));
    EXPECT_EQ(User()->photoCounter, 5);
}

TEST_F(PhotoScreens, APhotoFolderThatCannotBeEnteredTakesNoPhotoAnywhere) {
    StartUser();
    TempDir elsewhere;
    // The parent folder exists but "gone" is never created, so changing into it must fail.
    const std::u16string missing = win32::Utf8ToUtf16((elsewhere.path() / "gone").string());
    lstrcpyW(app->m_szPhotoUserPath, missing.c_str());
    // Makes the empty temporary folder current. A save that carried on after the failed change of
    // directory would drop its files there, where the emptiness check below finds them.
    ASSERT_TRUE(SetCurrentDirectoryW(win32::Utf8ToUtf16(elsewhere.str()).c_str()));
    const int32_t counter = app->m_pCurrentUser->photoCounter;
    EXPECT_EQ(app->SaveScreenshot(), 1);
    EXPECT_TRUE(JournalHas("ChangeToPhotoUserDirectory failed: " + win32::Utf16ToUtf8(missing)));
    // Nothing lands in the folder that happened to be current (the program folder, in the program).
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_EQ(app->m_pCurrentUser->photoCounter, counter);
}

TEST_F(PhotoScreens, InFullScreenThePhotoIsTheWholeBackBuffer) {
    StartUser();
    ASSERT_EQ(app->SwitchWindowedFullScreen(), S_OK);
    ASSERT_FALSE(app->m_bWindowed);
    // Two frames are drawn after the switch, so that the photo is taken from a picture in the new
    // mode.
    RunFrames(2);
    EXPECT_EQ(app->SaveScreenshot(), S_OK);
    const BitmapFile photo = BitmapFile::Read(Photos() / "screenshot_0001.bmp");
    ASSERT_TRUE(photo.ok);
    EXPECT_EQ(photo.width, int32_t(app->m_d3dsdBackBuffer.Width));
    EXPECT_EQ(photo.height, int32_t(app->m_d3dsdBackBuffer.Height));
    EXPECT_EQ(photo.width, int32_t(app->m_d3dpp.BackBufferWidth));
}

TEST_F(PhotoScreens, AlbumOpensOnItsLastPage) {
    struct Case {
        int32_t photos;
        int32_t pages;
        int32_t shown;
        // A page holds twelve thumbnails. 13 photos need 2 pages with 1 left for the last, and 24
        // fill 2 pages exactly without an empty third. The previous button is enabled only where
        // there is more than one page.
        bool prev;
    } cases[] = {{13, 2, 1, true}, {12, 1, 12, false}, {24, 2, 12, true}, {1, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photos);
        StartUser();
        WritePhotos(c.photos);
        OpenAlbum();
        EXPECT_EQ(app->m_nAlbumPage, c.pages);
        EXPECT_EQ(app->m_nAlbumPages, c.pages);
        EXPECT_EQ(app->m_nAlbumShown, c.shown);
        EXPECT_EQ(PageLine(), "Page " + std::to_string(c.pages) + " of " + std::to_string(c.pages));
        EXPECT_EQ(Enabled(app->m_nDlgAlbum, "IDC_PREV"), c.prev);
        EXPECT_FALSE(Enabled(app->m_nDlgAlbum, "IDC_NEXT"));
        EXPECT_TRUE(IsVisible(app->m_nDlgAlbum));
        EXPECT_TRUE(IsVisible(app->m_nDlgBackButton));
        for (int32_t slot = 0; slot < 12; ++slot)
            EXPECT_EQ(Visible(app->m_nDlgAlbum, Slot(slot)), slot < c.shown) << slot;
        // The first thumbnail of the page, 40 x 30, centred on its grid point (-210, -160).
        const int32_t first = (c.pages - 1) * 12 + 1;
        EXPECT_EQ(win32::Utf16ToUtf8(app->m_szAlbumThumbNames[0]), "thumb_" + Number(first) + ".bmp");
        EXPECT_EQ(win32::Utf16ToUtf8(app->m_szAlbumPhotoNames[0]), "screenshot_" + Number(first) + ".bmp");
        int32_t dw = 0, dh = 0, x = 0, y = 0, w = 0, h = 0;
        app->m_DialogControl.GetDialogSize(app->m_nDlgAlbum, &dw, &dh);
        app->m_DialogControl.GetControlPos(app->m_nDlgAlbum, "IDC_IMAGE_01", &x, &y);
        app->m_DialogControl.GetControlSize(app->m_nDlgAlbum, "IDC_IMAGE_01", &w, &h);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        // Grid points are measured from the middle of the dialog, control positions from its
        // corner. Adding half the dialog converts one to the other, and taking off half the
        // thumbnail (20 and 15) centres the picture on the point.
        EXPECT_EQ(x, -210 + dw / 2 - 20);
        EXPECT_EQ(y, -160 + dh / 2 - 15);
        if (c.shown == 12) {
            app->m_DialogControl.GetControlPos(app->m_nDlgAlbum, "IDC_IMAGE_12", &x, &y);
            EXPECT_EQ(x, 210 + dw / 2 - 20);
            EXPECT_EQ(y, 100 + dh / 2 - 15);
        }
        TearDown();
        SetUp();
    }
}

// Seven entries go into the folder. Two are not counted at all, the overlong name and the
// directory. Three are counted but cannot be read as pictures, and their slots stay empty.
TEST_F(PhotoScreens, ThumbnailsThatAreNoPictureOrFitNoSlotAreLeftOut) {
    StartUser();
    WritePhoto("0001");
    BitmapFile::Write(Photos() / "thumb_0002.bmp", BitmapFile::Make32(0, 30, Grey));  // width 0
    { std::ofstream(Photos() / "thumb_0003.bmp") << "not a bitmap at all, but long enough for two headers..."; }
    // In a bitmap a negative height means the rows run from top to bottom. It is a valid picture,
    // so the album must show it 24 high rather than reject it.
    BitmapFile::Write(Photos() / "thumb_0004.bmp", BitmapFile::Make32(40, -24, Grey));  // top-down
    std::vector<uint8_t> cut = BitmapFile::Make32(40, 30, Grey);
    // The two headers of a bitmap take 14 and 40 bytes, so a file cut to 30 bytes ends inside the
    // second one and has no complete size to read.
    cut.resize(30);
    BitmapFile::Write(Photos() / "thumb_0005.bmp", cut);
    WritePhoto("0006_a_name_too_long_to_pair");  // its picture's name needs more than 31 cells
    fs::create_directory(Photos() / "thumb_0007.bmp");
    OpenAlbum();
    EXPECT_EQ(app->m_nAlbumCount, 5);
    EXPECT_EQ(app->m_nAlbumShown, 2);
    EXPECT_TRUE(Visible(app->m_nDlgAlbum, Slot(0)));
    EXPECT_FALSE(Visible(app->m_nDlgAlbum, Slot(1)));
    EXPECT_FALSE(Visible(app->m_nDlgAlbum, Slot(2)));
    // The fourth file stays in the fourth slot. Unreadable thumbnails leave a gap instead of
    // moving the later ones up, so a slot keeps matching its entry in the name lists.
    EXPECT_TRUE(Visible(app->m_nDlgAlbum, Slot(3)));
    EXPECT_FALSE(Visible(app->m_nDlgAlbum, Slot(4)));
    int32_t w = 0, h = 0;
    app->m_DialogControl.GetControlSize(app->m_nDlgAlbum, "IDC_IMAGE_04", &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 24);

    int32_t width = 0, height = 0;
    EXPECT_FALSE(CAquariumApp::ReadBitmapFileSize(u"missing.bmp", &width, &height));
}

TEST_F(PhotoScreens, APictureFillsTheAreaAboveTheDeleteButton) {
    StartUser();
    struct Case {
        // The area is 560 x 400: the 600 x 440 above the button less 20 on each side. For 640 x
        // 480 the smaller ratio is 400 / 480, giving 533 x 399 after truncation. Its middle is put
        // at (300, 220), so x is 300 - 266 = 34 and y is 220 - 199 = 21.
        int32_t w, h, width, height, x, y;
    } cases[] = {{640, 480, 533, 399, 34, 21},   // 400 / 480 as a float is just below 5/6
                 {560, 100, 560, 100, 20, 170},  // exactly the width
                 {100, 800, 50, 400, 275, 20}};
    const int32_t dialogWidth = 600, dialogHeight = 500, deleteX = 270, deleteY = 440;
    // Fixing the dialog's size and the button's position makes the expected numbers independent of
    // the dialog layout the program loads.
    app->m_DialogControl.ResizeDialogSurface(app->m_nDlgPhoto, dialogWidth, dialogHeight);
    app->m_DialogControl.SetControlPos(app->m_nDlgPhoto, "IDC_DELETE", &deleteX, &deleteY);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        app->FitPhoto(c.w, c.h);
        int32_t x = 0, y = 0, w = 0, h = 0;
        app->m_DialogControl.GetControlSize(app->m_nDlgPhoto, "IDC_IMAGE", &w, &h);
        app->m_DialogControl.GetControlPos(app->m_nDlgPhoto, "IDC_IMAGE", &x, &y);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(PhotoScreens, PicturesAreOpenedAndLeafedThroughAcrossPages) {
    StartUser();
    WritePhotos(13);
    OpenAlbum();
    // Thirteen photos open on page 2, so the test first goes back to reach the full page 1.
    Click(app->m_nDlgAlbum, "IDC_PREV");
    RunFrames(3);
    ASSERT_EQ(app->m_nAlbumPage, 1);
    EXPECT_EQ(PageLine(), "Page 1 of 2");
    EXPECT_FALSE(Enabled(app->m_nDlgAlbum, "IDC_PREV"));
    EXPECT_TRUE(Enabled(app->m_nDlgAlbum, "IDC_NEXT"));

    // The twelfth thumbnail of page 1, then the photo's next button: slot 0 of page 2 without the page.
    Click(app->m_nDlgAlbum, Slot(11));
    ASSERT_EQ(app->m_nAlbumStage, 4);
    EXPECT_EQ(app->m_nAlbumSlot, 11);
    EXPECT_TRUE(IsVisible(app->m_nDlgPhoto));
    EXPECT_FALSE(IsVisible(app->m_nDlgAlbum));
    EXPECT_TRUE(Enabled(app->m_nDlgPhoto, "IDC_PREV"));
    // A 160 x 120 picture fitted into the photo dialog keeps its aspect.
    int32_t w = 0, h = 0;
    app->m_DialogControl.GetControlSize(app->m_nDlgPhoto, "IDC_IMAGE", &w, &h);
    // Width and height are whole pixels, so the ratio can miss 4/3 slightly; 533 x 399, for
    // example, gives 1.336.
    EXPECT_NEAR(double(w) / double(h), 4.0 / 3.0, 0.02);

    // Slot 11 is the last of page 1, so the next picture is the first of page 2. The page changes
    // underneath while the album dialog must stay hidden.
    Click(app->m_nDlgPhoto, "IDC_NEXT");
    EXPECT_EQ(app->m_nAlbumStage, 4);
    EXPECT_EQ(app->m_nAlbumPage, 2);
    EXPECT_EQ(app->m_nAlbumSlot, 0);
    EXPECT_FALSE(IsVisible(app->m_nDlgAlbum));
    EXPECT_TRUE(IsVisible(app->m_nDlgPhoto));
    EXPECT_FALSE(Enabled(app->m_nDlgPhoto, "IDC_NEXT")) << "the last picture";

    // The right arrow on the last picture does nothing; the left arrow goes back one picture per press.
    PressKey(VK_RIGHT);
    RunFrames(2);
    EXPECT_EQ(app->m_nAlbumPage, 2);
    EXPECT_EQ(app->m_nAlbumSlot, 0);
    ReleaseKey(VK_RIGHT);
    PressKey(VK_LEFT);
    // The key is held for four frames but moves only one picture, from photo 13 to photo 12 in
    // slot 11 of page 1. The program clears the key's state once it has used it, which the check
    // of m_KeyState below confirms.
    RunFrames(4);
    EXPECT_EQ(app->m_nAlbumPage, 1);
    EXPECT_EQ(app->m_nAlbumSlot, 11);
    EXPECT_EQ(app->m_KeyState[VK_LEFT], 0);
    ReleaseKey(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(app->m_nAlbumSlot, 10);

    // Back to the page.
    ReleaseMouse(1);
    // Leaving the picture is triggered by the release of mouse button 1; no press comes before it
    // in this test.
    RunFrames(20);
    EXPECT_EQ(app->m_nAlbumStage, 3);
    EXPECT_TRUE(IsVisible(app->m_nDlgAlbum));
    EXPECT_FALSE(IsVisible(app->m_nDlgPhoto));
    EXPECT_FALSE(app->m_bAlbumSinglePicture);
}

TEST_F(PhotoScreens, LeavingThePictureWhileLeafingToAnotherPageShowsThatPage) {
    StartUser();
    WritePhotos(13);
    OpenAlbum();
    Click(app->m_nDlgAlbum, Slot(0));  // page 2, slot 0
    ASSERT_EQ(app->m_nAlbumStage, 4);
    PressMouse(1);
    RunFrames(1);
    PressKey(VK_LEFT);
    // Key press and button release fall between the same two frames, so the program gets the step
    // to photo 12 on page 1 and the wish to leave the picture together.
    ReleaseMouse(1);
    RunFrames(3);
    ReleaseKey(VK_LEFT);
    RunFrames(20);
    EXPECT_EQ(app->m_nAlbumStage, 3);
    EXPECT_EQ(app->m_nAlbumPage, 1);
    EXPECT_EQ(PageLine(), "Page 1 of 2");
    // The last slot must name photo 12 and twelve thumbnails must be shown. That proves the whole
    // of page 1 was loaded, not just the one picture, and that nothing of page 2 is left.
    EXPECT_EQ(win32::Utf16ToUtf8(app->m_szAlbumThumbNames[11]), "thumb_0012.bmp");
    EXPECT_EQ(app->m_nAlbumShown, 12);
    EXPECT_TRUE(IsVisible(app->m_nDlgAlbum));
    EXPECT_FALSE(IsVisible(app->m_nDlgPhoto));
}

TEST_F(PhotoScreens, BackAndThumbnailInOneFrameCloseTheAlbum) {
    StartUser();
    WritePhotos(3);
    OpenAlbum();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ControlCentre(app->m_nDlgAlbum, "IDC_IMAGE_02", &x, &y));
    MoveMouse(x, y);
    // Button 0 would open the thumbnail under the cursor and button 1 goes back. With both in one
    // frame going back wins, so the photo dialog must not appear.
    PressMouse(0);
    PressMouse(1);
    RunFrames(1);
    ReleaseMouse(0);
    ReleaseMouse(1);
    RunFrames(3);
    EXPECT_NE(TopStateName(), "Album");
    EXPECT_FALSE(IsVisible(app->m_nDlgPhoto));
    // The state leaves first and its dialogs fade out afterwards, so their visibility can be
    // judged only after these frames.
    RunFrames(20);
    EXPECT_FALSE(IsVisible(app->m_nDlgAlbum));
    EXPECT_FALSE(IsVisible(app->m_nDlgBackButton));
    WCHAR folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(ToFs(folder), ToFs(app->m_szExePath));
}

TEST_F(PhotoScreens, DeletingAsksAndRemovesBothFiles) {
    StartUser();
    WritePhotos(13);
    OpenAlbum();
    // The last picture of page 2: once deleted, page 1 of 1 is shown.
    Click(app->m_nDlgAlbum, Slot(0));
    ASSERT_EQ(app->m_nAlbumStage, 4);
    // The photo dialog is hidden while the question is open and has to return when the answer is
    // no.
    Click(app->m_nDlgPhoto, "IDC_DELETE");
    ASSERT_EQ(TopStateName(), "GenericMessageDialog");
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxYesNo);
    EXPECT_FALSE(IsVisible(app->m_nDlgPhoto));

    // No keeps the picture.
    Click(app->m_nDlgMsgBoxYesNo, "IDC_02");
    RunFrames(3);
    EXPECT_EQ(app->m_nAlbumStage, 4);
    EXPECT_TRUE(IsVisible(app->m_nDlgPhoto));
    EXPECT_TRUE(fs::exists(Photos() / "thumb_0013.bmp"));

    Click(app->m_nDlgPhoto, "IDC_DELETE");
    Click(app->m_nDlgMsgBoxYesNo, "IDC_01");
    // With 12 photos left there is only one page, so page 2, which was on display, no longer
    // exists and the album has to fall back to page 1.
    RunFrames(5);
    EXPECT_FALSE(fs::exists(Photos() / "thumb_0013.bmp"));
    EXPECT_FALSE(fs::exists(Photos() / "screenshot_0013.bmp"));
    EXPECT_TRUE(fs::exists(Photos() / "thumb_0012.bmp"));
    EXPECT_EQ(app->m_nAlbumStage, 3);
    EXPECT_EQ(app->m_nAlbumPage, 1);
    EXPECT_EQ(app->m_nAlbumPages, 1);
    EXPECT_EQ(app->m_nAlbumShown, 12);
    EXPECT_EQ(PageLine(), "Page 1 of 1");
    EXPECT_TRUE(IsVisible(app->m_nDlgAlbum));
}

TEST_F(PhotoScreens, DeletingTheOnlyPictureClosesTheAlbum) {
    StartUser();
    WritePhotos(1);
    OpenAlbum();
    Click(app->m_nDlgAlbum, Slot(0));
    Click(app->m_nDlgPhoto, "IDC_DELETE");
    Click(app->m_nDlgMsgBoxYesNo, "IDC_01");
    // With the folder empty there is no page to return to; the album closes itself, and its two
    // dialogs need these frames to fade.
    RunFrames(20);
    EXPECT_TRUE(fs::is_empty(Photos()));
    EXPECT_NE(TopStateName(), "Album");
    EXPECT_FALSE(IsVisible(app->m_nDlgAlbum));
    EXPECT_FALSE(IsVisible(app->m_nDlgBackButton));
}

TEST_F(PhotoScreens, AnEmptyAlbumSaysSoAndAThumbnailWithoutPictureStaysOnThePage) {
    StartUser();
    app->PushGameState(&CAquariumApp::Album, -1);
    RunFrames(2);
    EXPECT_EQ(TopStateName(), "GenericMessageDialog");
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxOkSmall);
    EXPECT_EQ(win32::Utf16ToUtf8(app->m_szMessageTitle), "Nothing here yet");
    // Pops the message without a click; after two more frames the album can be pushed afresh by
    // OpenAlbum.
    app->ReturnGameState(0);
    RunFrames(2);

    // A picture width of 0 makes WritePhoto leave out the screenshot file. The thumbnail is shown
    // as usual, but clicking it must keep the album in stage 3.
    WritePhoto("0001", 40, 30, 0, 0);
    OpenAlbum();
    Click(app->m_nDlgAlbum, Slot(0));
    EXPECT_EQ(app->m_nAlbumStage, 3);
    EXPECT_FALSE(IsVisible(app->m_nDlgPhoto));
    EXPECT_TRUE(IsVisible(app->m_nDlgAlbum));
}

TEST_F(PhotoScreens, PhotosRemovedBehindTheAlbumsBackCloseItAtTheNextPageLoad) {
    StartUser();
    WritePhotos(13);
    OpenAlbum();
    // The album already holds its page in memory and still offers the previous button. Only the
    // page load started by that click reads the folder again and finds nothing.
    for (const auto& entry : fs::directory_iterator(Photos())) fs::remove(entry.path());
    Click(app->m_nDlgAlbum, "IDC_PREV");
    EXPECT_NE(TopStateName(), "Album");
    EXPECT_FALSE(IsVisible(app->m_nDlgAlbum));
    WCHAR folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(ToFs(folder), ToFs(app->m_szExePath));
}

}  // namespace
