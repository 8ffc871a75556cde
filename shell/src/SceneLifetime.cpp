// One-time scene set-up, final clean-up and the window-size limit while dragging.
#include "AquariumApp.h"
#include "ControlTimer.h"
#include "Journal.h"

namespace {

constexpr LONG kMinWindowWidth = 800;
constexpr LONG kMinWindowHeight = 600;

// A corner belongs to two of these groups, so dragging one can correct both height and width.
bool MovesTop(WPARAM edge) { return edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT; }
bool MovesBottom(WPARAM edge) { return edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT; }
bool MovesLeft(WPARAM edge) { return edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT; }
bool MovesRight(WPARAM edge) { return edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT; }

}  // namespace

HRESULT CAquariumApp::OneTimeSceneInit() {
    g_Journal.Write(JL_TRACE, u"OneTimeSceneInit");
    LoadSettings();
    // SendMessageW returns only after the window procedure has handled the message, so the window
    // gets its paint before the slower steps below.
    if (m_hWnd) SendMessageW(m_hWnd, WM_PAINT, 0, 0);
    if (!m_hLanguage) g_Journal.Write(JL_CRITICAL, u"Lexis.dll missing - aborting");
    InitAudio(m_hWnd);
    if (!InitDialogs()) return -1;
    PushGameState(&CAquariumApp::StartGame, -1);
    m_hDefaultCursor = LoadCursorW(g_hInstance, MAKEINTRESOURCEW(IDC_DEFAULT_CURSOR));
    m_hCarryCursor = LoadCursorW(g_hInstance, MAKEINTRESOURCEW(IDC_CARRY_CURSOR));
    m_hPointCursor = LoadCursorW(g_hInstance, MAKEINTRESOURCEW(IDC_POINT_CURSOR));
    m_hFishCursor = LoadCursorW(g_hInstance, MAKEINTRESOURCEW(IDC_FISH_CURSOR));
    m_hGlassCursor = LoadCursorW(g_hInstance, MAKEINTRESOURCEW(IDC_GLASS_CURSOR));
    return S_OK;
}

HRESULT CAquariumApp::FinalCleanup() {
    g_Journal.Write(JL_TRACE, u"FinalCleanup");
    if (m_pCurrentUser) {
        // The user must be saved before the release. A demo user is released without being saved.
        if (!m_bDemoUser) SaveCurrentUser(false);
        ReleaseCurrentUser();
    }

    // Sound is stopped first and released only after the wait below. The unsigned difference
    // survives a wrap of the clock: from 0xFFFFFF00 to 0x000002E8 is 1000 ms.
    StopAllAudio();
    // The last second of sound, on the millisecond clock: the counter's seconds in a float lose whole
    // seconds once the machine has run for months.
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 1000) Sleep(10);
    ReleaseAudio();

    WriteSettings();
    return 0;
}

// Corrects the proposed rectangle by moving the dragged edge, so the opposite one stays put:
// dragging the left edge to 500 with the right at 1100 puts left back to 300. A side that is too
// small but not being dragged is left alone. The resizing flag is set even without a rectangle.
HRESULT CAquariumApp::LimitWindowSize(WPARAM edge, RECT* rect) {
    m_bResizing = true;
    if (!rect) return S_OK;
    if (rect->bottom - rect->top < kMinWindowHeight) {
        if (MovesTop(edge)) rect->top = rect->bottom - kMinWindowHeight;
        if (MovesBottom(edge)) rect->bottom = rect->top + kMinWindowHeight;
    }
    if (rect->right - rect->left < kMinWindowWidth) {
        if (MovesLeft(edge)) rect->left = rect->right - kMinWindowWidth;
        if (MovesRight(edge)) rect->right = rect->left + kMinWindowWidth;
    }
    return S_OK;
}
