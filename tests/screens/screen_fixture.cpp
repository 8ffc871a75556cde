/*
 * Runs the application inside a test process with its surroundings replaced: registry, clock,
 * Direct3D backend, adapter modes, message boxes and the pictures folder. SetUp installs these
 * replacements, Start then creates the application and its window, and TearDown closes the window
 * before it puts the backend, clock, adapters, message boxes and working folder back. Time passes
 * for the application as RunFrames moves the fake clock, one step before a frame. Mouse and key
 * helpers go through Send to the window, with the pointer position and held buttons remembered
 * between calls. The lookups at the end read dialogs, journal and state stack, and those that use
 * the application need Start to have run.
 */
#include "screen_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "ControlTimer.h"
#include "d3d9/layer.h"
#include "win32/clock.h"
#include "win32/utf.h"

// The entries are pointers to members, not ids, so DialogName reads the ids the application holds
// at the moment of the call.
const ScreenDialogName kScreenDialogNames[36] = {
    {"IDD_CREATE_PROFILE", &CAquariumApp::m_nDlgCreateProfile},
    {"IDD_SHOP_ENTRANCE", &CAquariumApp::m_nDlgShopEntrance},
    {"IDD_SHOP_MENU", &CAquariumApp::m_nDlgShopMenu},
    {"IDD_MSGBOX_OK_LARGE", &CAquariumApp::m_nDlgMsgBoxOkLarge},
    {"IDD_MSGBOX_OK_SMALL", &CAquariumApp::m_nDlgMsgBoxOkSmall},
    {"IDD_MSGBOX_YESNO", &CAquariumApp::m_nDlgMsgBoxYesNo},
    {"IDD_LOADING_SMALL", &CAquariumApp::m_nDlgLoadingSmall},
    {"IDD_TOKENS", &CAquariumApp::m_nDlgTokens},
    {"IDD_SIDE_MENU", &CAquariumApp::m_nDlgSideMenu},
    {"IDD_SIDE_MOVE_TO", &CAquariumApp::m_nDlgSideMoveTo},
    {"IDD_TRANSFER", &CAquariumApp::m_nDlgTransfer},
    {"IDD_ALBUM", &CAquariumApp::m_nDlgAlbum},
    {"IDD_PHOTO", &CAquariumApp::m_nDlgPhoto},
    {"IDD_IMAGE_DIALOG", &CAquariumApp::m_nDlgImage},
    {"IDD_PLACEMENT", &CAquariumApp::m_nDlgPlacement},
    {"IDD_MESSAGE_BAR", &CAquariumApp::m_nDlgMessageBar},
    {"IDD_USER_LIST", &CAquariumApp::m_nDlgUserList},
    {"IDD_SETTINGS", &CAquariumApp::m_nDlgSettings},
    {"IDD_SOUND_SETTINGS", &CAquariumApp::m_nDlgSoundSettings},
    {"IDD_DISPLAY_SETTINGS", &CAquariumApp::m_nDlgDisplaySettings},
    {"IDD_DISPLAY_SETTINGS_SIMPLE", &CAquariumApp::m_nDlgDisplaySimple},
    {"IDD_SWITCHES", &CAquariumApp::m_nDlgSwitches},
    {"IDD_BACK_BUTTON", &CAquariumApp::m_nDlgBackButton},
    {"IDD_MENU_BUTTON", &CAquariumApp::m_nDlgMenuButton},
    {"IDD_MENU_BUTTON_SLOW", &CAquariumApp::m_nDlgSlowButton},
    {"IDD_TITLE_MENU", &CAquariumApp::m_nDlgTitleMenu},
    {"IDD_FISH_PURCHASE", &CAquariumApp::m_nDlgFishPurchase},
    {"IDD_TANK_PURCHASE", &CAquariumApp::m_nDlgTankPurchase},
    {"IDD_REFERENCE_BOOK", &CAquariumApp::m_nDlgReferenceBook},
    {"IDD_HELP", &CAquariumApp::m_nDlgHelp},
    {"IDD_HELP_SMALL", &CAquariumApp::m_nDlgHelpSmall},
    {"IDD_IME", &CAquariumApp::m_nDlgIme},
    {"IDD_TANK_SIZE", &CAquariumApp::m_nDlgTankSize},
    {"IDD_TANK_EMPTY", &CAquariumApp::m_nDlgTankEmpty},
    {"IDD_SCREENSAVER_SETTINGS", &CAquariumApp::m_nDlgScreenSaverSettings},
    {"IDD_SCREENSAVER_SELECT", &CAquariumApp::m_nDlgScreenSaverSelect},
};

namespace {

// Writes under the program's key of the current user. When the key cannot be created or opened,
// the function returns without a word and the value is not written.
void SetRegistryDword(const WCHAR* name, DWORD value) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

}  // namespace

void ScreenFixture::SetUp() {
    // What the test's own environment does not set.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // A last argument of 0 keeps a value the environment already has, so a developer can pick
    // another driver from outside. The registry folder below uses 1, because a value left by an
    // earlier test would point to that test's folder.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("FONTCONFIG_FILE", AQUA_TEST_FONTS, 0);
    setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
    // The test program is not in the program folder, where the language library lies.
    win32::SetLibraryFolderForTesting(AQUA_PROGRAM_DIR);
    // These calls need no application object: the state they reset belongs to the process, and
    // several tests can share one process.
    CD3DApplication::ResetFrameworkState();
    ResetControlTimerState();
    SYSTEMTIME noon = {};
    noon.wYear = 2024;
    noon.wMonth = 5;
    noon.wDay = 14;
    noon.wHour = 12;
    // The start is fixed at noon on 14 May 2024, so dates and frame times do not depend on when
    // the test runs.
    win32::SetFakeClock(1'000'000, noon);
    d3d9::SetBackend(d3d9::Backend::Recording);
    d3d9::AdapterProfile adapter;
    adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                     {800, 600, 60, D3DFMT_X8R8G8B8},
                     {1024, 768, 60, D3DFMT_X8R8G8B8}};
    d3d9::SetAdapterProfiles({adapter});
    // The hook keeps a pointer to this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    win32::SetMessageBoxHook([this](const win32::MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDOK;
    });
    win32::SetKnownFolderOverride(CSIDL_MYPICTURES, pictures.str());
    // Start changes the working folder, which belongs to the whole process. TearDown returns to
    // the one saved here.
    GetCurrentDirectoryW(MAX_PATH, m_previousDirectory);
}

// WM_CLOSE is sent while the application object still exists, since closing may call into it. The
// backend and the clock are switched back after the object is gone, so its destruction still runs
// against the recording device. A test that did not call Start has no application, and both steps
// cope with that.
void ScreenFixture::TearDown() {
    if (app && app->m_hWnd) SendMessageW(app->m_hWnd, WM_CLOSE, 0, 0);
    app.reset();
    SetCurrentDirectoryW(m_previousDirectory);
    win32::SetMessageBoxHook(nullptr);
    d3d9::ClearAdapterProfiles();
    d3d9::SetBackend(d3d9::Backend::OpenGL);
    win32::ClearFakeClock();
}

void ScreenFixture::Start(int32_t width, int32_t height) {
    // The requested size must be in the registry before the application creates its window.
    SetRegistryDword(u"Width", static_cast<DWORD>(width));
    SetRegistryDword(u"Height", static_cast<DWORD>(height));
    const std::u16string folder = win32::Utf8ToUtf16(AQUA_PROGRAM_DIR);
    // The constructor loads the language library from the working folder.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    app = std::make_unique<CAquariumApp>();
    g_pAquariumApp = app.get();
    g_hInstance = GetModuleHandleW(nullptr);
    ASSERT_TRUE(app->SetupExePath());
    // The test executable lies outside the program folder, so the path found by SetupExePath is
    // overwritten with the folder that holds the content.
    lstrcpyW(app->m_szExePath, folder.c_str());
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    ASSERT_EQ(app->CreateWindowAndDevice(GetModuleHandleW(nullptr)), S_OK);
    ASSERT_NE(app->m_pd3dDevice, nullptr);
}

HRESULT ScreenFixture::RunFrames(int32_t count, float seconds) {
    for (int32_t i = 0; i < count; ++i) {
        // Seconds become whole microseconds, rounded to the nearest: 1/30 of a second is a step of
        // 33333.
        win32::AdvanceFakeClock(static_cast<int64_t>(seconds * 1e6f + 0.5f));
        // The screens' tests read no draws; kept for hundreds of frames they would take gigabytes.
        if (d3d9::Recording* recording = d3d9::GetRecording(app->m_pd3dDevice)) recording->Clear();
        const HRESULT hr = app->RenderOneFrame();
        if (hr != S_OK) return hr;
    }
    return S_OK;
}

// Input sent before Start, or without a window, is dropped silently.
void ScreenFixture::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (app && app->m_hWnd) SendMessageW(app->m_hWnd, msg, wParam, lParam);
}

// The position is stored because later button and wheel messages repeat it.
void ScreenFixture::MoveMouse(int32_t x, int32_t y) {
    m_mouseX = x;
    m_mouseY = y;
    Send(WM_MOUSEMOVE, m_buttons, MAKELPARAM(x, y));
}

namespace {
const UINT kDownMessages[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUpMessages[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const WPARAM kButtonFlags[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
}  // namespace

void ScreenFixture::PressMouse(int32_t button) {
    if (button < 0 || button > 2) return;
    // The flag is set before sending, so a press message lists its own button as held.
    // ReleaseMouse clears it first, so a release message lists only the buttons still down.
    m_buttons |= kButtonFlags[button];
    Send(kDownMessages[button], m_buttons, MAKELPARAM(m_mouseX, m_mouseY));
}

void ScreenFixture::ReleaseMouse(int32_t button) {
    if (button < 0 || button > 2) return;
    m_buttons &= ~kButtonFlags[button];
    Send(kUpMessages[button], m_buttons, MAKELPARAM(m_mouseX, m_mouseY));
}

void ScreenFixture::Wheel(int32_t delta) {
    // The high word carries the signed delta and the low word the held buttons. For -120 the mask
    // gives 0xFF88 and the shift 0xFF880000; going through uint32_t keeps the sign out of a 64-bit
    // WPARAM's upper half.
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(delta & 0xFFFF) << 16) | m_buttons,
         MAKELPARAM(m_mouseX, m_mouseY));
}

void ScreenFixture::PressKey(UINT virtualKey) { Send(WM_KEYDOWN, virtualKey, 1); }
void ScreenFixture::ReleaseKey(UINT virtualKey) { Send(WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u)); }
void ScreenFixture::TypeChar(WCHAR ch) { Send(WM_CHAR, ch, 1); }

// Half sizes are integer divisions, so a control 101 wide has its centre at 50. On failure x and y
// keep their old values. Whether the control is visible is not checked.
bool ScreenFixture::ControlCentre(int32_t dialogId, const char* controlName, int32_t* x, int32_t* y) {
    int32_t dx = 0, dy = 0, cx = 0, cy = 0, cw = 0, ch = 0;
    CDIBDialogControl& dialogs = app->m_DialogControl;
    if (!dialogs.GetDialogPos(dialogId, &dx, &dy)) return false;
    if (!dialogs.GetControlPos(dialogId, controlName, &cx, &cy)) return false;
    if (!dialogs.GetControlSize(dialogId, controlName, &cw, &ch)) return false;
    *x = dx + cx + cw / 2;
    *y = dy + cy + ch / 2;
    return true;
}

bool ScreenFixture::ClickControl(int32_t dialogId, const char* controlName, float seconds) {
    int32_t x = 0, y = 0;
    if (!ControlCentre(dialogId, controlName, &x, &y)) return false;
    MoveMouse(x, y);
    PressMouse(0);
    // A frame between press and release lets the dialogs see the button held before it goes up.
    // True from this function means that the input was sent, not that the control reacted.
    RunFrames(1, seconds);
    ReleaseMouse(0);
    RunFrames(1, seconds);
    return true;
}

bool ScreenFixture::JournalHas(const std::string& text) const {
    const std::vector<std::string> texts = journal.Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<std::string> ScreenFixture::JournalSince(size_t from) const {
    std::vector<std::string> texts = journal.Texts();
    // A position at or past the end gives an empty list, which also keeps the iterator below in
    // range.
    if (from >= texts.size()) return {};
    return std::vector<std::string>(texts.begin() + static_cast<long>(from), texts.end());
}

std::vector<int32_t> ScreenFixture::VisibleDialogs() {
    std::vector<int32_t> ids;
    for (const auto& entry : app->m_DialogControl.GetEntries())
        if (entry && app->m_DialogControl.IsDialogVisible(entry->id)) ids.push_back(entry->id);
    return ids;
}

std::string ScreenFixture::DialogName(int32_t dialogId) const {
    // Ids below 1 are turned away before the search, so a member that holds 0 or -1 cannot match.
    if (dialogId < 1) return "";
    for (const ScreenDialogName& d : kScreenDialogNames)
        if ((*app).*(d.id) == dialogId) return d.name;
    return "";
}

std::vector<std::string> ScreenFixture::VisibleDialogNames() {
    std::vector<std::string> names;
    for (int32_t id : VisibleDialogs()) {
        std::string name = DialogName(id);
        names.push_back(name.empty() ? "#" + std::to_string(id) : name);
    }
    return names;
}

std::string ScreenFixture::TopStateName() const {
    const GameStateEntry& top = app->m_GameStates[app->m_nGameStateTop];
    return win32::Utf16ToUtf8(app->GetGameStateName(top.handler));
}
