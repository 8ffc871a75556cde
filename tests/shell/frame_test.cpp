// The application frame and its input on a recording device, with a fake clock: frame time, the mouse
// and key state of the screens, dialog compositing, view modes, the quit, the resizing frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AquariumApp.h"
#include "ControlTimer.h"
#include "JournalCapture.h"
#include "d3d9/layer.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

// Taken from the fixtures and addressed by its full path, so it does not depend on the program
// folder that SetUp builds.
const fs::path kScript = fs::path(AQUA_FIXTURES) / "dib" / "dialogs.rc";

// What the dialogs need at start: the image and archive libraries, the skins and the dialog script.
const char* const kProgramFiles[] = {"dlls/CofferU.dll", "dlls/PictavoU.dll", "main.skin", "skin2.skin",
                                     "transparent.skin", "altbutton.skin",    "RcU.rc"};

// The application with one screen of the test's own on top of the stack: it sets the frame's one-frame
// permissions and the cursor as the test asks.
class ProbeApp : public CAquariumApp {
public:
    // Runs as a screen inside the frame. It raises flags but does not lower them, so a permission
    // that disappears again was cleared by the frame.
    void Probe(bool, bool) {
        ++runs;
        // Read before the lines below set the flags; afterwards the screen would see its own
        // permissions instead of those left from the last frame.
        permissionsAtEntry = m_bFreeCameraThisFrame || m_bMuteMusicThisFrame || m_bTankPickThisFrame;
        if (freeCamera) m_bFreeCameraThisFrame = true;
        if (muteMusic) m_bMuteMusicThisFrame = true;
        if (tankPick) m_bTankPickThisFrame = true;
        // With no cursor chosen the call is left out altogether, which lets a test see what the
        // frame falls back to.
        if (cursor) SetAppCursor(cursor);
    }
    int runs = 0;
    bool freeCamera = false, muteMusic = false, tankPick = false;
    bool permissionsAtEntry = false;
    HCURSOR cursor = nullptr;
};

class FrameTest : public ::testing::Test {
protected:
    // The order matters: clock, framework state, registry folder, device backend and adapter
    // profiles must be set before the application is constructed and makes its window and device.
    void SetUp() override {
        SYSTEMTIME local = {};
        local.wYear = 2026;
        local.wMonth = 5;
        local.wDay = 4;
        local.wHour = 10;
        // The fake clock counts microseconds, so it starts at five seconds. Time then moves under
        // the control of the tests.
        win32::SetFakeClock(5'000'000, local);
        // This state outlives a single application object; without the two resets a test would
        // start with what the previous one left.
        CD3DApplication::ResetFrameworkState();
        ResetControlTimerState();
        setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
        d3d9::SetBackend(d3d9::Backend::Recording);
        d3d9::AdapterProfile adapter;
        adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
        d3d9::SetAdapterProfiles({adapter});
        // Message boxes are answered at once, so that a test cannot hang on one.
        win32::SetMessageBoxHook([](const win32::MessageBoxRecord&) { return IDOK; });
        win32::SetKnownFolderOverride(CSIDL_MYPICTURES, pictures.str());
        // Remembered because the current directory belongs to the process; TearDown puts it back
        // for the next test.
        GetCurrentDirectoryW(MAX_PATH, previousDirectory);
        fs::create_directories(program.path() / "dlls");
        for (const char* file : kProgramFiles) fs::copy_file(fs::path(AQUA_PROGRAM_DIR) / file, program.path() / file);

        app = std::make_unique<ProbeApp>();
        g_pAquariumApp = app.get();
        g_hInstance = GetModuleHandleW(nullptr);
        ASSERT_TRUE(app->SetupExePath());
        std::u16string folder = win32::Utf8ToUtf16(program.str());
        // SetupExePath has just stored the folder of the test program. It is replaced by the
        // temporary folder with the copied files, and the current directory follows, before the
        // window and device are made.
        lstrcpyW(app->m_szExePath, folder.c_str());
        ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
        ASSERT_EQ(app->CreateWindowAndDevice(GetModuleHandleW(nullptr)), S_OK);
        ASSERT_NE(app->m_pd3dDevice, nullptr);
        // The cast turns a member of the derived class into a handler of the base class. Calling
        // it is valid because the application object really is a ProbeApp.
        app->PushGameState(static_cast<GameStateHandler>(&ProbeApp::Probe), 0);
    }
    // The window is closed while the application still exists to handle the message. Hook, adapter
    // profiles, backend and clock are restored after the application is gone, since closing still
    // uses them.
    void TearDown() override {
        if (app && app->m_hWnd) SendMessageW(app->m_hWnd, WM_CLOSE, 0, 0);
        app.reset();
        SetCurrentDirectoryW(previousDirectory);
        win32::SetMessageBoxHook(nullptr);
        d3d9::ClearAdapterProfiles();
        d3d9::SetBackend(d3d9::Backend::OpenGL);
        win32::ClearFakeClock();
    }

    // One frame through the framework after the clock moved by the given milliseconds and the waiting
    // messages were dispatched, as the message loop does.
    HRESULT Frame(int64_t milliseconds = 20) {
        // The clock moves first, so the message handlers and the frame that follows see the same
        // new time.
        win32::AdvanceFakeClock(milliseconds * 1000);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return app->RenderOneFrame();
    }
    // Moves the time without dispatching messages or drawing, for pauses within one frame.
    void Wait(int64_t milliseconds) { win32::AdvanceFakeClock(milliseconds * 1000); }
    // SendMessageW returns after the handler has run, so its effect can be checked on the next
    // line without a frame.
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(app->m_hWnd, msg, w, l); }
    d3d9::Recording* Recording() { return d3d9::GetRecording(app->m_pd3dDevice); }

    // A dialog of the fixture script, shown at once at x.
    int32_t ShowDialog(int32_t x) {
        CDIBDialogControl& dialogs = app->m_DialogControl;
        const int32_t id = dialogs.CreateDialogFromScript(win32::Utf8ToUtf16(kScript.string()).c_str(), "IDD_SMALL",
                                                          &app->m_MainSkin, false, false);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_GT(id, 0);
        dialogs.SetDialogPos(id, x, 0);
        // A fade time of zero makes the dialog visible at once, so the next frame already
        // composites it.
        dialogs.ShowDialog(id, 0.0f);
        return id;
    }

    // Members are destroyed in reverse order, so the application goes before the journal and the
    // journal before the folders.
    TempDir registry, appData, pictures, program;
    JournalCapture journal{appData};
    WCHAR previousDirectory[MAX_PATH] = {};
    std::unique_ptr<ProbeApp> app;
};

}  // namespace

// The first frame has no earlier one to measure from, so its 700 ms do not count. After that the
// delta is the clock's step in seconds: 250 ms give 0.25.
TEST_F(FrameTest, TheFirstFrameHasNoTimeAndLaterFramesTheClocksStep) {
    ASSERT_EQ(Frame(700), S_OK);
    EXPECT_EQ(app->m_fFrameDelta, 0.0f);
    ASSERT_EQ(Frame(250), S_OK);
    EXPECT_NEAR(app->m_fFrameDelta, 0.25f, 1e-4f);
    ASSERT_EQ(Frame(40), S_OK);
    EXPECT_NEAR(app->m_fFrameDelta, 0.04f, 1e-4f);
}

TEST_F(FrameTest, TheEndWaitsOneSecondForTheSoundHoweverLongTheMachineHasRun) {
    // A counter at 2^27 seconds (four years and a quarter), where a float holds only every 16th second.
    SYSTEMTIME local = {};
    local.wYear = 2026;
    local.wMonth = 5;
    local.wDay = 4;
    win32::SetFakeClock((int64_t{1} << 27) * 1'000'000, local);
    // The millisecond counter is 32 bits wide and has wrapped many times at this clock value.
    // Unsigned subtraction still gives the right difference, even across a wrap.
    const DWORD before = timeGetTime();
    Send(WM_CLOSE);
    const DWORD waited = timeGetTime() - before;
    // The upper bound matters as much as the lower one: with a resolution of 16 seconds a wait
    // computed in float would end at once or last far too long.
    EXPECT_GE(waited, 1000u);
    EXPECT_LT(waited, 1100u);
}

// The time between press and release decides: 95 ms is still a click, 110 ms is not. Pressed,
// released and clicked are marks for one frame, while held follows the button.
TEST_F(FrameTest, AQuickReleaseIsAClickForExactlyOneFrame) {
    struct Case {
        int64_t heldMs;
        bool clicked;
    } cases[] = {{0, true}, {60, true}, {95, true}, {110, false}, {400, false}};
    Frame();
    for (const Case& c : cases) {
        // Long enough that the press is not taken together with the one of the previous row.
        Wait(1000);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
        EXPECT_EQ(app->m_Mouse.held[0], 1);
        EXPECT_EQ(app->m_Mouse.pressed[0], 1);
        Wait(c.heldMs);
        // Released one pixel away from the press: the small movement does not spoil the click, and
        // the recorded position is that of the release.
        Send(WM_LBUTTONUP, 0, MAKELPARAM(31, 41));
        EXPECT_EQ(app->m_Mouse.clicked[0], c.clicked ? 1 : 0) << c.heldMs << " ms";
        EXPECT_EQ(app->m_Mouse.released[0], 1);
        EXPECT_EQ(app->m_Mouse.held[0], 0);
        EXPECT_EQ(app->m_Mouse.x, 31);
        EXPECT_EQ(app->m_Mouse.y, 41);
        Frame();
        const MouseState& m = app->m_Mouse;
        EXPECT_EQ(m.clicked[0] | m.pressed[0] | m.released[0] | m.doubleClicked[0], 0) << c.heldMs << " ms";
        // The end of the frame also copies the position into lastX and lastY, from which the next
        // frame can tell a movement.
        EXPECT_EQ(m.lastX, 31);
        EXPECT_EQ(m.lastY, 41);
    }
}

// The gap is measured from press to press: 280 ms still counts as a double click, 320 ms does not.
TEST_F(FrameTest, ASecondPressSoonAfterTheFirstIsADoubleClick) {
    struct Case {
        int64_t gapMs;
        bool doubleClicked;
    } cases[] = {{150, true}, {280, true}, {320, false}, {900, false}};
    Frame();
    for (const Case& c : cases) {
        // Two seconds separate the rows, so the first press of a row cannot pair with the last one
        // of the row before.
        Wait(2000);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(app->m_Mouse.doubleClicked[0], 0);
        Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Frame(10);
        // The frame above has used 10 ms of the gap, so the second press comes exactly gapMs after
        // the first.
        Wait(c.gapMs - 10);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(app->m_Mouse.doubleClicked[0], c.doubleClicked ? 1 : 0) << c.gapMs << " ms";
        Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Frame();
        EXPECT_EQ(app->m_Mouse.doubleClicked[0], 0);
    }
}

// These buttons have the held, pressed and released marks but make no click, although here the
// release follows at once, which would be a click for the left button.
TEST_F(FrameTest, RightAndMiddleButtonsAreOnlyRecorded) {
    Frame();
    struct Case {
        UINT down, up;
        int button;
        const char* downLine;
    } cases[] = {{WM_RBUTTONDOWN, WM_RBUTTONUP, 1, "**RIGHT DOWN"}, {WM_MBUTTONDOWN, WM_MBUTTONUP, 2, nullptr}};
    for (const Case& c : cases) {
        // A value the program would not reach by counting up from zero, so the zero below proves
        // that the press restarted the rest time.
        app->m_fCursorRest = -3.0f;
        Send(c.down, 0, MAKELPARAM(70, 80));
        EXPECT_EQ(app->m_fCursorRest, 0.0f);
        EXPECT_EQ(app->m_Mouse.held[c.button], 1);
        EXPECT_EQ(app->m_Mouse.pressed[c.button], 1);
        Send(c.up, 0, MAKELPARAM(71, 81));
        EXPECT_EQ(app->m_Mouse.held[c.button], 0);
        EXPECT_EQ(app->m_Mouse.released[c.button], 1);
        EXPECT_EQ(app->m_Mouse.clicked[c.button], 0);
        EXPECT_EQ(app->m_Mouse.x, 71);
        Frame();
        EXPECT_EQ(app->m_Mouse.pressed[c.button] | app->m_Mouse.released[c.button], 0);
    }
    std::vector<std::string> texts = journal.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "**RIGHT DOWN"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "**RIGHT UP"), texts.end());
}

TEST_F(FrameTest, MouseMovesKeepSignedPositionsAndTheWheelItsSignedDelta) {
    // The message carries 16-bit halves: -12 travels as 0xFFF4 and must be sign-extended again, or
    // x would become 65524.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-12), 300));
    EXPECT_EQ(app->m_Mouse.x, -12);
    EXPECT_EQ(app->m_Mouse.y, 300);
    struct Case {
        int16_t delta;
    } cases[] = {{120}, {-120}, {-360}, {240}};
    for (const Case& c : cases) {
        // The delta is the signed high word of the parameter. Each message replaces the stored
        // value and does not add to it: after 120 and then -120 the record holds -120, not 0.
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), MAKELPARAM(500, 500));
        EXPECT_EQ(app->m_Mouse.wheelDelta, c.delta);
        // The wheel's own position (screen coordinates) does not move the recorded cursor.
        EXPECT_EQ(app->m_Mouse.x, -12);
    }
    // The screens consume the delta; the frame leaves it alone.
    Frame();
    EXPECT_EQ(app->m_Mouse.wheelDelta, 240);
}

// Codes up to 0xFF have a flag, and larger ones must change nothing on press or release.
// VK_PROCESSKEY additionally acts as the space bar while the tank pick permission is set.
TEST_F(FrameTest, KeyCodesOutsideTheTableAreIgnoredBothWays) {
    struct Case {
        WPARAM key;
        bool tankPick;
        int index;  // the flag that the key sets, -1 none
    } cases[] = {{VK_LEFT, false, VK_LEFT},
                 {'A', false, 'A'},
                 {0xFF, false, 0xFF},
                 {256, false, -1},
                 {263, false, -1},
                 {266, false, -1},
                 {271, false, -1},
                 {0x1234, false, -1},
                 {VK_PROCESSKEY, true, VK_SPACE},
                 {VK_PROCESSKEY, false, VK_PROCESSKEY}};
    for (const Case& c : cases) {
        // The cursor handles follow the key table: a write past its end would change them.
        app->m_hCurrentCursor = app->m_hDefaultCursor;
        const HCURSOR current = app->m_hCurrentCursor, fish = app->m_hFishCursor, standard = app->m_hDefaultCursor;
        std::memset(app->m_KeyState, 0, sizeof app->m_KeyState);
        // Set by hand because no frame runs between here and the messages, so nothing clears it
        // before the key goes down and up.
        app->m_bTankPickThisFrame = c.tankPick;
        Send(WM_KEYDOWN, c.key, 0);
        if (c.index >= 0) {
            EXPECT_EQ(app->m_KeyState[c.index], 1) << c.key;
        }
        int set = 0;
        for (uint8_t flag : app->m_KeyState) set += flag;
        // Counting the flags catches stray writes inside the table. For VK_PROCESSKEY with the
        // permission two are expected, its own and that of VK_SPACE; for an ignored code none.
        EXPECT_EQ(set, c.key == VK_PROCESSKEY && c.tankPick ? 2 : c.index >= 0 ? 1 : 0) << c.key;
        EXPECT_EQ(app->m_hCurrentCursor, current) << c.key;
        EXPECT_EQ(app->m_hFishCursor, fish) << c.key;
        EXPECT_EQ(app->m_hDefaultCursor, standard) << c.key;
        // The release must clear both flags in the VK_PROCESSKEY case; a space bar left set would
        // look held from then on.
        Send(WM_KEYUP, c.key, 0);
        for (uint8_t flag : app->m_KeyState) EXPECT_EQ(flag, 0) << c.key;
        EXPECT_EQ(app->m_hCurrentCursor, current) << c.key;
        EXPECT_EQ(app->m_hFishCursor, fish) << c.key;
        EXPECT_EQ(app->m_hDefaultCursor, standard) << c.key;
    }
    app->m_bTankPickThisFrame = false;
}

// Shift moves the arrow keys from the plain flags to the shift flags and suppresses Insert, while
// Home works the same with and without it. In the fourth row four keys are held with Shift, but
// just three flags result.
TEST_F(FrameTest, HeldKeysBecomeTheCameraFlagsWithAndWithoutShift) {
    struct Case {
        std::vector<WPARAM> keys;
        CameraInput expected;
    };
    // Starts from a cleared record and sets the named flags, so a row states the flags it expects
    // and leaves the rest at zero.
    auto with = [](auto set) {
        CameraInput c;
        set(c);
        return c;
    };
    const Case cases[] = {
        {{VK_UP}, with([](CameraInput& c) { c.up = 1; })},
        {{VK_SHIFT, VK_UP}, with([](CameraInput& c) { c.shiftUp = 1; })},
        {{VK_LEFT, VK_DELETE}, with([](CameraInput& c) { c.left = c.del = 1; })},
        {{VK_SHIFT, VK_LEFT, VK_RIGHT, VK_DOWN, VK_INSERT},
         with([](CameraInput& c) { c.shiftLeft = c.shiftRight = c.shiftDown = 1; })},
        {{VK_SHIFT, VK_HOME}, with([](CameraInput& c) { c.home = 1; })},
        {{VK_HOME, VK_INSERT}, with([](CameraInput& c) { c.home = c.insert = 1; })},
    };
    for (const Case& c : cases) {
        std::memset(app->m_KeyState, 0, sizeof app->m_KeyState);
        for (WPARAM key : c.keys) Send(WM_KEYDOWN, key, 0);
        // Called directly, without drawing: this step translates the key table into the camera
        // flags.
        ASSERT_EQ(app->AdvanceFrame(), S_OK);
        const CameraInput& k = app->m_CameraInput;
        const CameraInput& e = c.expected;
        // Compared as lists in one fixed order, so a failure shows the whole set of flags at once
        // and an extra flag counts as an error too.
        EXPECT_EQ(std::vector<int32_t>({k.shiftLeft, k.shiftRight, k.shiftUp, k.shiftDown, k.insert, k.del, k.down,
                                        k.up, k.right, k.left, k.home}),
                  std::vector<int32_t>({e.shiftLeft, e.shiftRight, e.shiftUp, e.shiftDown, e.insert, e.del, e.down,
                                        e.up, e.right, e.left, e.home}))
            << "keys " << c.keys.size() << " first " << c.keys.front();
    }
}

TEST_F(FrameTest, AtMostTenDialogsAreCompositedOldestFirst) {
    std::vector<int32_t> ids;
    // One dialog more than there are bitmaps. Each lies 10 pixels further right, so the positions
    // below also identify the dialogs.
    for (int i = 0; i < 11; ++i) ids.push_back(ShowDialog(10 * i));
    Frame();
    for (int i = 0; i < kDialogBitmapCount; ++i) {
        const CBmpItem* item = app->m_BitmapControl.Find(app->m_nDialogBitmapIds[i]);
        ASSERT_NE(item, nullptr);
        // The bitmap records which dialog it shows. Bitmap 0 belongs to the oldest, and the
        // eleventh dialog gets none.
        EXPECT_EQ(item->owner, static_cast<uint32_t>(ids[i])) << "bitmap " << i;
        EXPECT_EQ(item->visible, 1) << "bitmap " << i;
        EXPECT_EQ(item->x, 10 * i);
        EXPECT_EQ(item->alpha, 255);
        EXPECT_EQ(item->imageWidth, app->m_DialogControl.GetDialog(ids[i])->GetSurfaceWidth());
    }
    // The youngest (front) dialog finds no bitmap.
    ASSERT_EQ(app->m_DialogControl.GetActiveDialog()->id, ids.back());

    // A dialog that goes away frees its bitmap at the next frame; the others move up.
    app->m_DialogControl.HideDialog(ids[0], 0.0f);
    Frame();
    Frame();
    for (int i = 0; i < kDialogBitmapCount; ++i)
        EXPECT_EQ(app->m_BitmapControl.Find(app->m_nDialogBitmapIds[i])->owner, static_cast<uint32_t>(ids[i + 1]));
}

TEST_F(FrameTest, ADialogIsUploadedWholeOnceAndThenOnlyWhereItChanged) {
    const int32_t id = ShowDialog(0);
    d3d9::Recording* recording = Recording();
    // Drops the calls made so far, so the counts below cover a single frame.
    recording->Clear();
    Frame();
    EXPECT_GT(recording->Count("UpdateTexture"), 0u);
    recording->Clear();
    Frame();
    // Nothing changed: no pixels travel, the dialog is still drawn.
    EXPECT_EQ(recording->Count("UpdateTexture"), 0u);
    // The absence of uploads alone could also mean that the dialog was skipped; the draw call
    // rules that out.
    EXPECT_GT(recording->Count("DrawPrimitive"), 0u);
    EXPECT_EQ(app->m_BitmapControl.Find(app->m_nDialogBitmapIds[0])->owner, static_cast<uint32_t>(id));
}

// The scene is begun and ended in every view, also when nothing is drawn in it. The mode 40, which
// none of the named views in the table covers, behaves like an ordinary view with dialogs.
TEST_F(FrameTest, TheBlankAndScreenshotViewsDrawNoDialogs) {
    struct Case {
        int32_t mode;
        bool drawn;
    } cases[] = {{VIEW_MENU, true}, {VIEW_SCREENSHOT, false}, {VIEW_BLANK, false}, {VIEW_SHOP, true}, {40, true}};
    ShowDialog(0);
    d3d9::Recording* recording = Recording();
    for (const Case& c : cases) {
        app->m_nViewMode = c.mode;
        recording->Clear();
        Frame();
        EXPECT_EQ(recording->Count("DrawPrimitive") > 0, c.drawn) << "view mode " << c.mode;
        EXPECT_EQ(recording->Count("BeginScene"), 1u);
        EXPECT_EQ(recording->Count("EndScene"), 1u);
    }
}

// Both conditions are needed: a quit with a fade of 0.01 goes on, and a fade of zero without a
// quit does as well. At zero or below, the quit makes the frame return -1.
TEST_F(FrameTest, AQuitEndsTheProgramOnlyOnceTheFadeIsOver) {
    struct Case {
        bool quit;
        float fade;
        HRESULT result;
    } cases[] = {{false, 0.0f, S_OK}, {true, 0.6f, S_OK}, {true, 0.01f, S_OK}, {true, 0.0f, -1}, {true, -0.2f, -1}};
    for (const Case& c : cases) {
        app->m_bQuitRequested = c.quit;
        app->m_fFade = c.fade;
        // Calls the drawing step directly, so the failing rows do not reach the framework and the
        // window stays open for the rows after them.
        EXPECT_EQ(app->DrawFrame(), c.result) << c.quit << " " << c.fade;
    }
    // Through the framework the failing frame closes the window.
    app->m_bQuitRequested = true;
    app->m_fFade = 0.0f;
    EXPECT_EQ(Frame(), -1);
}

TEST_F(FrameTest, WhileTheFrameIsDraggedNothingIsDrawnAndAPressLastsOneFrame) {
    Frame();
    d3d9::Recording* recording = Recording();
    // Larger than the minimum of 800 by 600, so the size limit leaves it alone and the message
    // just marks the drag.
    RECT r = {0, 0, 900, 700};
    Send(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&r));
    ASSERT_TRUE(app->m_bResizing);
    // The press keeps the resizing state alive for one more frame. That frame clears the press, so
    // the next one finds none and ends the drag.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 8));

    recording->Clear();
    EXPECT_EQ(Frame(), S_OK);
    EXPECT_EQ(recording->Count("BeginScene"), 0u);
    EXPECT_TRUE(app->m_bResizing);
    // The input reset still ran.
    EXPECT_EQ(app->m_Mouse.pressed[0], 0);
    // The move made during the drag is carried over, so drawing resumes without a jump from the
    // old position.
    EXPECT_EQ(app->m_Mouse.lastX, 9);
    EXPECT_EQ(app->m_Mouse.lastY, 8);
    EXPECT_EQ(app->m_Mouse.held[0], 1);

    // No press since: the drag is over and the frame draws again.
    recording->Clear();
    EXPECT_EQ(Frame(), S_OK);
    EXPECT_FALSE(app->m_bResizing);
    EXPECT_EQ(recording->Count("BeginScene"), 1u);
}

TEST_F(FrameTest, ALostDeviceEndsTheWaitForTheCard) {
    Frame();
    // Without the query there would be no wait for the card, and the test would pass without
    // trying anything.
    ASSERT_NE(app->m_pEventQuery, nullptr);
    d3d9::LoseDevice(app->m_pd3dDevice);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    // Returns (it would spin for ever on a wait for "done"), and the input reset ran.
    EXPECT_EQ(app->DrawFrame(), S_OK);
    EXPECT_EQ(app->m_Mouse.pressed[0], 0);
    // Ends the loss before the fixture closes the window, which uses the same device.
    d3d9::EndDeviceLoss(app->m_pd3dDevice);
}

// A window and full screen treat a missing cursor differently: in a window none is set and the
// class arrow appears, in full screen the default cursor takes its place.
TEST_F(FrameTest, ACursorResourceIsTheWindowsCursorAndAHiddenCursorNone) {
    Frame();
    // In a window no cursor leaves the class arrow: the framework answers.
    app->SetAppCursor(nullptr);
    EXPECT_EQ(app->m_hCurrentCursor, nullptr);
    app->SetAppCursor(app->m_hFishCursor);
    EXPECT_EQ(app->m_hCurrentCursor, app->m_hFishCursor);
    // TRUE tells the system that the cursor has been set, which keeps it from putting the class
    // arrow back.
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(app->m_hWnd), HTCLIENT), TRUE);
    EXPECT_EQ(GetCursor(), app->m_hFishCursor);
    app->m_bCursorVisible = false;
    // Hiding is handled in this message as well. The chosen cursor remains in m_hCurrentCursor and
    // just is not shown.
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(app->m_hWnd), HTCLIENT), TRUE);
    EXPECT_EQ(GetCursor(), nullptr);
    app->m_bCursorVisible = true;
    // Full screen has no class arrow: no cursor means the default one.
    app->m_bWindowed = false;
    app->SetAppCursor(nullptr);
    EXPECT_EQ(app->m_hCurrentCursor, app->m_hDefaultCursor);
    // Restored because the fixture still closes this window, which never really was in full
    // screen.
    app->m_bWindowed = true;
}

namespace {

// An audio path that records the volumes it is given.
struct VolumePath : IDirectMusicAudioPath8 {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are fixed because the object lives on the stack of a test: references taken or
    // given back must not delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Activate(BOOL) override { return S_OK; }
    // Keeps every call in order, so a test can check how often a volume was set as well as its
    // value.
    HRESULT SetVolume(LONG volume, DWORD duration) override {
        volumes.push_back(volume);
        durations.push_back(duration);
        return S_OK;
    }
    std::vector<LONG> volumes;
    std::vector<DWORD> durations;
};

}  // namespace

// The rows separate views whose music follows the fade, such as VIEW_TANK and VIEW_TITLE, from
// those at full volume, such as VIEW_MENU and VIEW_SHOP. VIEW_BLANK is silent even at a full fade,
// and an open shop keeps the tank view's music at full volume. A fade of 0.5 gives -1424, the
// attenuation cut to a whole number.
TEST_F(FrameTest, MusicAndAmbienceVolumesFollowTheViewAndTheFade) {
    struct Case {
        int32_t mode;
        bool inShop;
        float fade;
        LONG music;
    } cases[] = {
        {VIEW_MENU, false, 0.5f, 0},
        {VIEW_BLANK, false, 1.0f, -9600},
        {VIEW_TANK, false, 0.5f, -1424},
        {VIEW_TANK, true, 0.5f, 0},
        {VIEW_TITLE, false, 0.25f, -2828},
        {VIEW_SHOP, false, 0.25f, 0},
        {VIEW_SCREENSHOT, false, 0.0f, -9600},
        {VIEW_MENU_SILENT, false, 0.0f, 0},
        {25, false, 0.0f, 0},
    };
    VolumePath music, ambience;
    // The application's own paths are kept and put back at the end, because the replacements die
    // with this test while the application is closed later.
    IDirectMusicAudioPath8* const ownMusic = app->m_pMusicPath;
    IDirectMusicAudioPath8* const ownAmbience = app->m_pAmbiencePath;
    app->m_pMusicPath = &music;
    app->m_pAmbiencePath = &ambience;
    // At full settings the result depends on the view and the fade alone.
    app->m_Settings.musicVolume = 1.0f;
    app->m_Settings.effectsVolume = 1.0f;
    for (const Case& c : cases) {
        app->m_nViewMode = c.mode;
        app->m_bInShop = c.inShop;
        app->m_fFade = c.fade;
        music.volumes.clear();
        ambience.volumes.clear();
        Frame();
        ASSERT_EQ(music.volumes.size(), 1u) << "view mode " << c.mode;
        EXPECT_EQ(music.volumes[0], c.music) << "view mode " << c.mode << " fade " << c.fade;
        // A duration of zero means that the volume takes effect at once; the gradual change comes
        // from the frames themselves.
        EXPECT_EQ(music.durations.back(), 0u);
        // No tank is shown: no bubbles to hear.
        ASSERT_EQ(ambience.volumes.size(), 1u);
        EXPECT_EQ(ambience.volumes[0], -9600);
    }
    app->m_pMusicPath = ownMusic;
    app->m_pAmbiencePath = ownAmbience;
}

// Drawing needs a suitable view and m_bTankShown. The render mode is 1 in the two placing views, 2
// in the light view and 0 in the other tank views listed. The age of 3 days, 7 hours and 45
// minutes is handed on as 3 and 7, without rounding up; the demo user gets 0 and 12 instead.
TEST_F(FrameTest, TheTankIsDrawnInItsViewsForACurrentUserWithItsAgeAndTheFrameTime) {
    CTankRenderer* renderer = app->m_pTankController->m_pRenderer.get();
    ASSERT_NE(renderer, nullptr);
    auto* user = new UserRecord;
    auto tank = std::make_unique<TankRecord>();
    tank->ageDays = 3;
    tank->ageHours = 7;
    tank->ageMinutes = 45;
    // The plain pointer is taken before the unique_ptr is moved into the list. Moving transfers
    // the ownership but leaves the record where it is, so the pointer stays valid.
    user->currentTank = tank.get();
    user->tanks.push_back(std::move(tank));
    app->m_pCurrentUser = user;
    app->m_bDemoUser = true;  // not saved at the close
    app->m_bTankShown = true;
    Frame();

    struct Case {
        int32_t mode;
        bool demo, shown, drawn;
        int32_t renderMode, days, hours;
    } cases[] = {
        {VIEW_TANK, false, true, true, 0, 3, 7},           {VIEW_TANK, true, true, true, 0, 0, 12},
        {VIEW_TITLE, false, true, true, 0, 3, 7},          {VIEW_PLACE, false, true, true, 1, 3, 7},
        {VIEW_PLACE_SELECTED, false, true, true, 1, 3, 7}, {VIEW_PLACE_LIGHT, false, true, true, 2, 3, 7},
        {VIEW_TRANSFER, false, true, true, 0, 3, 7},       {VIEW_SCREENSHOT, false, true, true, 0, 3, 7},
        {VIEW_MENU, false, true, false, 0, 0, 0},          {VIEW_SHOP, false, true, false, 0, 0, 0},
        {VIEW_IDLE, false, true, false, 0, 0, 0},          {VIEW_TANK, false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        app->m_nViewMode = c.mode;
        app->m_bDemoUser = c.demo;
        app->m_bTankShown = c.shown;
        app->m_fFade = 0.75f;
        // Requests as a screen would leave them. Their state after the frame shows whether the
        // tank took them or they are still waiting.
        app->m_FrameInput.dropFood = 1;
        app->m_FrameInput.tapGlass = 1;
        app->m_FrameInput.targetFishId = 7;
        app->m_FrameInput.tankDays = app->m_FrameInput.tankHours = 0;
        // The renderer's total time advances only when the tank is drawn, which makes it the
        // witness for the drawn column.
        const float total = renderer->m_fTotalTime;
        const double played = user->playSeconds;
        Frame(50);
        const std::string what = "view mode " + std::to_string(c.mode) + (c.demo ? " title user" : "");
        EXPECT_EQ(renderer->m_fTotalTime > total, c.drawn) << what;
        EXPECT_NEAR(user->playSeconds - played, c.drawn ? 0.05 : 0.0, 1e-4) << what;
        // The one-frame requests are cleared only by a drawn tank frame.
        EXPECT_EQ(app->m_FrameInput.dropFood, c.drawn ? 0 : 1) << what;
        EXPECT_EQ(app->m_FrameInput.tapGlass, c.drawn ? 0 : 1) << what;
        EXPECT_EQ(app->m_FrameInput.targetFishId, c.drawn ? -1 : 7) << what;
        // In the rows that draw nothing, the renderer and the options still hold values of an
        // earlier frame, so they are not compared.
        if (!c.drawn) continue;
        EXPECT_NEAR(renderer->m_fFrameTime, 0.05f, 1e-4f) << what;
        EXPECT_EQ(app->m_FrameOptions.renderMode, c.renderMode) << what;
        EXPECT_EQ(app->m_FrameInput.tankDays, c.days) << what;
        EXPECT_EQ(app->m_FrameInput.tankHours, c.hours) << what;
        // The fade is passed on as the brightness of the tank.
        EXPECT_EQ(renderer->m_fBrightness, 0.75f) << what;
        EXPECT_EQ(app->m_FrameOptions.keepLongFrames, 0);
    }
}

// The pending seconds are added to the next tank frame, 10 + 0.02 = 10.02, and are then used up.
// keepLongFrames is set for that one frame and is 0 again in the following one.
TEST_F(FrameTest, WarmUpSecondsJoinOneTankFrameAndKeepItLong) {
    CTankRenderer* renderer = app->m_pTankController->m_pRenderer.get();
    app->m_pCurrentUser = new UserRecord;
    app->m_bDemoUser = true;
    app->m_bTankShown = true;
    app->m_nViewMode = VIEW_TANK;
    // The first frame carries no time. It is spent here so that the next one has its plain 20 ms.
    Frame();
    app->m_nWarmUpSeconds = 10;
    Frame(20);
    EXPECT_NEAR(renderer->m_fFrameTime, 10.02f, 1e-3f);
    EXPECT_EQ(app->m_FrameOptions.keepLongFrames, 1);
    EXPECT_EQ(app->m_nWarmUpSeconds, 0);
    // The play time counts the frame, not the warm-up.
    EXPECT_NEAR(app->m_pCurrentUser->playSeconds, 0.02, 1e-4);
    Frame(20);
    EXPECT_NEAR(renderer->m_fFrameTime, 0.02f, 1e-4f);
    EXPECT_EQ(app->m_FrameOptions.keepLongFrames, 0);
}

TEST_F(FrameTest, TheTitleViewPansFromEndToEndOfAWideTank) {
    CTankRenderer* renderer = app->m_pTankController->m_pRenderer.get();
    FILE* file = fopen((fs::path(AQUA_PROGRAM_DIR) / "tanks" / "tank_120.tnkx").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The model is loaded from the open file, and panning needs it: the checks below require a
    // tank wider than the view, with the camera at neither end.
    ASSERT_TRUE(app->m_pTankController->LoadModel(0, file, MODEL_TANK));
    fclose(file);
    app->m_pCurrentUser = new UserRecord;
    app->m_bDemoUser = true;
    app->m_bTankShown = true;
    app->m_nViewMode = VIEW_TITLE;
    ASSERT_TRUE(app->CanAutoPan());
    ASSERT_FALSE(app->IsAtLeftPanLimit());
    ASSERT_FALSE(app->IsAtRightPanLimit());
    Frame();

    // Leftwards first; the direction turns at each end of the tank and the view never leaves it by more
    // than one frame's step.
    const float minX = renderer->TankModel()->m_vBoundsMin.x, maxX = renderer->TankModel()->m_vBoundsMax.x;
    // Collects the changes of direction. As direction starts at 0, the first movement counts as a
    // turn too, hence three entries for a way left, right and left again.
    std::vector<int> turns;
    float previous = renderer->m_vCamera.x;
    int direction = 0;
    // Stops at the third turn. The limit of 4000 frames, 800 seconds of tank time, keeps a camera
    // that does not turn from looping for ever.
    for (int i = 0; i < 4000 && turns.size() < 3; ++i) {
        Frame(200);
        const float x = renderer->m_vCamera.x;
        // Half of the width that is visible at the camera's distance, so x - half and x + half are
        // the edges of the picture.
        const float half = renderer->m_fTanX * renderer->m_vCamera.z;
        EXPECT_GT(x - half, minX - 0.25f);
        EXPECT_LT(x + half, maxX + 0.25f);
        const int now = x < previous ? -1 : x > previous ? 1 : 0;
        // The camera must move in each frame, also where it turns; standing still would mean it is
        // stuck at an end.
        ASSERT_NE(now, 0) << "frame " << i;
        if (now != direction) turns.push_back(now);
        direction = now;
        previous = x;
        EXPECT_EQ(app->m_CameraRequest.tilt, 0.0f);
    }
    EXPECT_EQ(turns, (std::vector<int>{-1, 1, -1}));
}

TEST_F(FrameTest, TheScreenRunsOnceAFrameWithTheOneFramePermissionsCleared) {
    Frame();
    const int runs = app->runs;
    // Set from outside, as if left over from an earlier frame. The probe itself asks for none
    // here, so a flag it finds on entry was not cleared in time.
    app->m_bFreeCameraThisFrame = app->m_bMuteMusicThisFrame = app->m_bTankPickThisFrame = true;
    Frame();
    EXPECT_EQ(app->runs, runs + 1);
    EXPECT_FALSE(app->permissionsAtEntry);
}

// The speed is 50 units a second, so half a second gives 25. Without Shift the arrows tilt and
// turn, with Shift they move the camera sideways and up or down; Delete and Insert change the
// distance. The last rows show that the permission is not enough in the title, menu and shop
// views.
TEST_F(FrameTest, HeldCameraKeysMoveTheCameraByFiftyASecondWhereTheScreenAllowsIt) {
    struct Case {
        std::vector<WPARAM> keys;
        int32_t mode;
        bool freeCamera;
        float tilt, turn, moveX, moveY, moveZ;
    } cases[] = {
        {{VK_UP}, VIEW_TANK, true, 25, 0, 0, 0, 0},
        {{VK_DOWN}, VIEW_PLACE, true, -25, 0, 0, 0, 0},
        {{VK_LEFT}, VIEW_TANK, true, 0, 25, 0, 0, 0},
        {{VK_RIGHT}, VIEW_SCREENSHOT, true, 0, -25, 0, 0, 0},
        {{VK_SHIFT, VK_RIGHT}, VIEW_TANK, true, 0, 0, -25, 0, 0},
        {{VK_SHIFT, VK_LEFT}, VIEW_TANK, true, 0, 0, 25, 0, 0},
        {{VK_SHIFT, VK_UP}, VIEW_TANK, true, 0, 0, 0, -25, 0},
        {{VK_SHIFT, VK_DOWN}, VIEW_REFERENCE, true, 0, 0, 0, 25, 0},
        {{VK_DELETE}, VIEW_TANK, true, 0, 0, 0, 0, 25},
        {{VK_INSERT}, VIEW_TANK, true, 0, 0, 0, 0, -25},
        {{VK_UP, VK_LEFT}, VIEW_TRANSFER, true, 25, 25, 0, 0, 0},
        {{VK_UP}, VIEW_TANK, false, 0, 0, 0, 0, 0},
        {{VK_UP}, VIEW_TITLE, true, 0, 0, 0, 0, 0},
        {{VK_UP}, VIEW_MENU, true, 0, 0, 0, 0, 0},
        {{VK_UP}, VIEW_SHOP, true, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        app->m_nViewMode = c.mode;
        app->freeCamera = c.freeCamera;
        for (WPARAM key : c.keys) Send(WM_KEYDOWN, key, 0);
        // A frame before the measurement begins: it lets the screen give its permission in the new
        // view and takes the timeless first frame out of the sum.
        Frame();
        // Half a second in five frames; the request holds one frame's part each time.
        float tilt = 0, turn = 0, moveX = 0, moveY = 0, moveZ = 0;
        for (int i = 0; i < 5; ++i) {
            // The request is set anew in each frame and not added up, so the test sums the parts
            // itself: 5 * 0.1 s * 50 = 25.
            Frame(100);
            const CameraRequest& r = app->m_CameraRequest;
            tilt += r.tilt;
            turn += r.turn;
            moveX += r.moveX;
            moveY += r.moveY;
            moveZ += r.moveZ;
        }
        const std::string what = "mode " + std::to_string(c.mode) + " key " + std::to_string(c.keys.back());
        EXPECT_NEAR(tilt, c.tilt, 1e-3f) << what;
        EXPECT_NEAR(turn, c.turn, 1e-3f) << what;
        EXPECT_NEAR(moveX, c.moveX, 1e-3f) << what;
        EXPECT_NEAR(moveY, c.moveY, 1e-3f) << what;
        EXPECT_NEAR(moveZ, c.moveZ, 1e-3f) << what;
        // Releases the keys so that none is still held in the next row.
        for (WPARAM key : c.keys) Send(WM_KEYUP, key, 0);
        // Released keys: the next frame moves nothing.
        Frame(100);
        EXPECT_EQ(app->m_CameraRequest.tilt, 0.0f) << what;
        EXPECT_EQ(app->m_CameraRequest.moveX, 0.0f) << what;
    }
}

// Home is a state rather than an amount: it stays 1 while the key is down and does not depend on
// the length of the frame.
TEST_F(FrameTest, TheHomeKeyIsHeldInTheRequestOnlyWhileItIsDown) {
    app->m_nViewMode = VIEW_TANK;
    app->freeCamera = true;
    Frame();
    Send(WM_KEYDOWN, VK_HOME, 0);
    Frame();
    EXPECT_EQ(app->m_CameraRequest.home, 1);
    Send(WM_KEYUP, VK_HOME, 0);
    Frame();
    EXPECT_EQ(app->m_CameraRequest.home, 0);
}

// Three things have to come together: full screen, a free camera and more than half a second
// without movement. The second and third rows each lack one of the first two.
TEST_F(FrameTest, TheCursorHidesAfterHalfASecondAtRestOnlyInFullScreenWhereTheCameraIsFree) {
    struct Case {
        bool windowed, freeCamera, hides;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        app->m_bWindowed = c.windowed;
        app->freeCamera = c.freeCamera;
        app->m_nViewMode = VIEW_TANK;
        // The point differs from row to row, and also from where the row before left the cursor,
        // so setting it counts as a movement and restarts the rest time.
        POINT p = {100 + (c.windowed ? 1 : 0), 120 + (c.freeCamera ? 1 : 0)};
        ClientToScreen(app->m_hWnd, &p);
        SetCursorPos(p.x, p.y);
        Frame(100);
        EXPECT_TRUE(app->m_bCursorVisible);
        // Exactly 0.5 s at rest, which is not yet enough. The three frames after it bring the
        // total to 0.8 s.
        for (int i = 0; i < 5; ++i) Frame(100);
        EXPECT_TRUE(app->m_bCursorVisible) << "after half a second";
        for (int i = 0; i < 3; ++i) Frame(100);
        EXPECT_EQ(app->m_bCursorVisible, !c.hides) << c.windowed << c.freeCamera;
        if (c.hides) {
            EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(app->m_hWnd), HTCLIENT), TRUE);
            EXPECT_EQ(GetCursor(), nullptr);
        }
        // A move shows it again at the next frame.
        SetCursorPos(p.x + 5, p.y);
        Frame(100);
        EXPECT_TRUE(app->m_bCursorVisible);
    }
    app->m_bWindowed = true;
}

// The choice lasts for one frame: a screen that wants to keep its cursor must set it each time.
// Otherwise the frame falls back to none in a window and to the default cursor in full screen.
TEST_F(FrameTest, TheScreensCursorLastsWhileTheScreenSetsIt) {
    Frame();
    app->cursor = app->m_hFishCursor;
    Frame();
    EXPECT_EQ(app->m_hCurrentCursor, app->m_hFishCursor);
    app->cursor = nullptr;
    Frame();
    EXPECT_EQ(app->m_hCurrentCursor, nullptr);
    app->m_bWindowed = false;
    Frame();
    EXPECT_EQ(app->m_hCurrentCursor, app->m_hDefaultCursor);
    app->m_bWindowed = true;
}

// The permission is cleared with each frame, so the music returns by itself in the next one: first
// -9600, then 0.
TEST_F(FrameTest, TheScreenMayMuteTheMusicForAFrame) {
    VolumePath music;
    IDirectMusicAudioPath8* const own = app->m_pMusicPath;
    app->m_pMusicPath = &music;
    app->m_Settings.musicVolume = 1.0f;
    app->muteMusic = true;
    Frame();
    app->muteMusic = false;
    Frame();
    // The application's path goes back before the check, since the replacement is a local of this
    // test.
    app->m_pMusicPath = own;
    EXPECT_EQ(music.volumes, (std::vector<LONG>{-9600, 0}));
}

TEST_F(FrameTest, TheInputMethodKeyIsTheSpaceBarWhereTheScreenPicksInTheTank) {
    app->tankPick = true;
    // The screen gives its permission while the frame runs, and it stays set until the next frame
    // begins. Keys arriving in between are judged by it.
    Frame();
    Send(WM_KEYDOWN, VK_PROCESSKEY, 0);
    EXPECT_EQ(app->m_KeyState[VK_SPACE], 1);
    Send(WM_KEYUP, VK_PROCESSKEY, 0);
    EXPECT_EQ(app->m_KeyState[VK_SPACE], 0);
    app->tankPick = false;
    // This frame clears the permission and the screen no longer renews it, so the same key leaves
    // the space bar alone.
    Frame();
    Send(WM_KEYDOWN, VK_PROCESSKEY, 0);
    EXPECT_EQ(app->m_KeyState[VK_SPACE], 0);
}

// Two sources at an effects volume of 0.75 give 0.4125, which is -1816. In the tank view the fade
// scales it as well, down to -3212 at 0.5, while VIEW_IDLE ignores the fade. A missing tank, a
// hidden one or bubbles switched off give silence.
TEST_F(FrameTest, TheAmbienceSoundsTheBubbleSourcesOfAShownTankWithItsBubblesOn) {
    CTankRenderer* renderer = app->m_pTankController->m_pRenderer.get();
    ASSERT_TRUE(renderer->AddBubbleInstance(BubbleInstance{}));
    ASSERT_TRUE(renderer->AddBubbleInstance(BubbleInstance{}));
    auto* user = new UserRecord;
    auto tank = std::make_unique<TankRecord>();
    // Kept because the unique_ptr is moved into the list, while the rows still switch the bubbles
    // of this record and take it away as the current tank.
    TankRecord* current = tank.get();
    user->tanks.push_back(std::move(tank));
    app->m_pCurrentUser = user;
    app->m_bDemoUser = true;
    app->m_Settings.effectsVolume = 0.75f;
    VolumePath ambience;
    IDirectMusicAudioPath8* const own = app->m_pAmbiencePath;
    app->m_pAmbiencePath = &ambience;

    struct Case {
        int32_t mode;
        bool shown, currentTank, bubblesOn;
        float fade;
        LONG volume;
    } cases[] = {
        {VIEW_TANK, true, true, true, 1.0f, -1816},  {VIEW_TANK, true, true, true, 0.5f, -3212},
        {VIEW_TANK, true, true, false, 1.0f, -9600}, {VIEW_TANK, true, false, true, 1.0f, -9600},
        {VIEW_TANK, false, true, true, 1.0f, -9600}, {VIEW_MENU, true, true, true, 1.0f, -9600},
        {VIEW_SHOP, true, true, true, 1.0f, -9600},  {VIEW_IDLE, true, true, true, 0.5f, -1816},
        {VIEW_BLANK, true, true, true, 1.0f, -9600},
    };
    for (const Case& c : cases) {
        app->m_nViewMode = c.mode;
        app->m_bTankShown = c.shown;
        // The record stays in the user's list and is just not the current one, so that row tests
        // the selection rather than a user without tanks.
        user->currentTank = c.currentTank ? current : nullptr;
        current->condition.bubblesOn = c.bubblesOn;
        app->m_fFade = c.fade;
        ambience.volumes.clear();
        Frame();
        ASSERT_EQ(ambience.volumes.size(), 1u);
        EXPECT_EQ(ambience.volumes[0], c.volume) << "view mode " << c.mode << " shown " << c.shown << " tank "
                                                 << c.currentTank << " bubbles " << c.bubblesOn;
    }
    app->m_pAmbiencePath = own;
}

TEST_F(FrameTest, ThePreviewObjectIsDrawnInTheViewsThatShowIt) {
    FILE* file = fopen((fs::path(AQUA_PROGRAM_DIR) / "brine fish" / "guppy.fshx").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const RECT rect = {500, 100, 700, 300};
    // The preview is loaded once with its place on the screen; after that the view mode alone
    // decides whether it is drawn.
    ASSERT_TRUE(app->m_pTankController->LoadPreviewModel(file, MODEL_FISH, &rect));
    fclose(file);
    struct Case {
        int32_t mode;
        bool preview;
    } cases[] = {{VIEW_PLACE_SELECTED, true}, {VIEW_SHOP, true},        {VIEW_TRANSFER, true},
                 {VIEW_REFERENCE, true},      {VIEW_MENU, false},       {VIEW_TANK, false},
                 {VIEW_PLACE, false},         {VIEW_SCREENSHOT, false}, {VIEW_BLANK, false}};
    d3d9::Recording* recording = Recording();
    for (const Case& c : cases) {
        app->m_nViewMode = c.mode;
        // The recording is emptied for each row, so the number of clears belongs to one frame: one
        // for the frame itself and a second where the preview is drawn.
        recording->Clear();
        Frame();
        // The preview clears the depth buffer before it draws; the frame's own clear comes first.
        EXPECT_EQ(recording->Count("Clear("), c.preview ? 2u : 1u) << "view mode " << c.mode;
    }
}
