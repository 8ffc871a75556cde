// Error texts, the error message box, and the error box that moves over the screen.
#include "D3DSaver.h"
#include "gdi/gdi.h"
#include "win32/clock.h"

namespace {

// Turns error codes into texts and shows them either in a modal message box or in a white box
// painted in the saver windows. MoveErrorBox keeps the text in m_szError and the position, size
// and speed of each monitor's box in its MonitorRecord, then invalidates what changed.
// PaintSaverWindow draws from that state and changes none of it. An errorWidth of 0 means that the
// box has not been placed, so MoveErrorBox must run before a box can appear.
struct ErrorString {
    HRESULT code;
    UINT id;
};

const ErrorString kErrorStrings[] = {
    {D3DAPPERR_NODIRECT3D, IDS_ERR_NODIRECT3D},
    {D3DAPPERR_NOWINDOWEDHAL, IDS_ERR_NOWINDOWEDHAL},
    {D3DAPPERR_CREATEDEVICEFAILED, IDS_ERR_CREATEDEVICEFAILED},
    {D3DAPPERR_NOCOMPATIBLEDEVICES, IDS_ERR_NOCOMPATIBLEDEVICES},
    {D3DAPPERR_NOHARDWAREDEVICE, IDS_ERR_NOHARDWAREDEVICE},
    {D3DAPPERR_HALNOTCOMPATIBLE, IDS_ERR_HALNOTCOMPATIBLE},
    {D3DAPPERR_NOHALTHISMODE, IDS_ERR_NOHALTHISMODE},
    {D3DAPPERR_MEDIANOTFOUND, IDS_ERR_MEDIANOTFOUND},
    {D3DAPPERR_RESETFAILED, IDS_ERR_RESETFAILED},
    {E_OUTOFMEMORY, IDS_ERR_OUTOFMEMORY},
    {D3DERR_OUTOFVIDEOMEMORY, IDS_ERR_OUTOFVIDEOMEMORY},
    {D3DAPPERR_NOPREVIEW, IDS_ERR_NOPREVIEW},
};

}  // namespace

// A code without a row, such as the D3DAPPERR_INITDEVICEOBJECTSFAILED that OpenScreenViews raises,
// gets the generic text.
UINT CD3DScreensaver::ErrorStringId(HRESULT code) {
    for (const ErrorString& e : kErrorStrings)
        if (e.code == code) return e.id;
    return IDS_ERR_GENERIC;
}

// The text is loaded in either case; the result tells only whether the code has a text of its own.
// With characters at 0 the buffer is not touched.
bool CD3DScreensaver::GetErrorText(HRESULT code, WCHAR* text, DWORD characters) {
    UINT id = ErrorStringId(code);
    if (characters > 0) {
        // Terminated first, so that a string that fails to load leaves an empty text instead of
        // old buffer contents.
        text[0] = 0;
        LoadStringW(m_hInstance, id, text, static_cast<int>(characters));
    }
    return id != IDS_ERR_GENERIC;
}

void CD3DScreensaver::ShowSaverError(HRESULT code) {
    WCHAR text[512];
    GetErrorText(code, text, 512);
    MessageBoxW(m_hWnd, text, m_strWindowTitle, MB_OK | MB_ICONERROR);
}

// Moves the box by the time since the last call, so its speed does not depend on the call rate.
void CD3DScreensaver::MoveErrorBox() {
    if (m_dwNumScreenViews > 0) CloseScreenViews();
    DWORD now = GetTickCount();
    // The first call measures 0 seconds, so the box is placed before it moves. Later the unsigned
    // difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (!m_bErrorTickStarted) {
        m_dwLastErrorTick = now;
        m_bErrorTickStarted = true;
    }
    float seconds = static_cast<float>(now - m_dwLastErrorTick) / 1000.0f;
    m_dwLastErrorTick = now;
    if (m_szError[0] == 0) GetErrorText(m_hrError, m_szError, 400);

    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        MonitorRecord& mon = m_Monitors[m];
        if (!mon.window) continue;
        RECT bounds;
        if (m_SaverMode == SAVER_PREVIEW) {
            GetClientRect(mon.window, &bounds);
        } else {
            bounds = m_rcRenderTotal;
            // The total is empty when no screen view was opened; the box then moves within its own
            // monitor.
            if (bounds.right <= bounds.left) bounds = mon.screenRect;
        }
        if (mon.errorWidth == 0) {
            // In the preview the box fills the client area and has no speed, so it is painted here
            // once and not moved by later calls.
            if (m_SaverMode == SAVER_PREVIEW) {
                mon.errorX = static_cast<float>(bounds.left);
                mon.errorY = static_cast<float>(bounds.top);
                mon.errorWidth = static_cast<float>(bounds.right - bounds.left);
                mon.errorHeight = static_cast<float>(bounds.bottom - bounds.top);
                mon.errorSpeedX = mon.errorSpeedY = 0;
                InvalidateRect(mon.window, nullptr, FALSE);
                UpdateWindow(mon.window);
                continue;
            }
            // Centred at first, then crossing the width in about 10 seconds and the height in
            // about 20. Bounds of 1920 x 1080 give the position 810, 465 and speeds of 192 and 54
            // pixels a second.
            mon.errorWidth = 300;
            mon.errorHeight = 150;
            mon.errorX = static_cast<float>((bounds.left + bounds.right - 300) / 2);
            mon.errorY = static_cast<float>((bounds.top + bounds.bottom - 150) / 2);
            mon.errorSpeedX = static_cast<float>(bounds.right - bounds.left) / 10.0f;
            mon.errorSpeedY = static_cast<float>(bounds.bottom - bounds.top) / 20.0f;
            InvalidateRect(mon.window, nullptr, FALSE);
        }
        if (m_SaverMode == SAVER_PREVIEW) continue;
        RECT old = {static_cast<LONG>(mon.errorX), static_cast<LONG>(mon.errorY),
                    static_cast<LONG>(mon.errorX + mon.errorWidth), static_cast<LONG>(mon.errorY + mon.errorHeight)};
        float x = mon.errorX + mon.errorSpeedX * seconds;
        float y = mon.errorY + mon.errorSpeedY * seconds;
        // Turns only a box that is heading outwards, so one already past an edge is not turned
        // back again. With the right edge at 1920, errorX 1615, speed 192 and 0.05 s, the trial
        // right side is 1924.6; the speed becomes -192 and the box moves to 1605.4.
        if ((mon.errorSpeedX > 0 && x + mon.errorWidth > bounds.right) || (mon.errorSpeedX < 0 && x < bounds.left))
            mon.errorSpeedX = -mon.errorSpeedX;
        if ((mon.errorSpeedY > 0 && y + mon.errorHeight > bounds.bottom) || (mon.errorSpeedY < 0 && y < bounds.top))
            mon.errorSpeedY = -mon.errorSpeedY;
        mon.errorX += mon.errorSpeedX * seconds;
        mon.errorY += mon.errorSpeedY * seconds;
        RECT now2 = {static_cast<LONG>(mon.errorX), static_cast<LONG>(mon.errorY),
                     static_cast<LONG>(mon.errorX + mon.errorWidth), static_cast<LONG>(mon.errorY + mon.errorHeight)};
        // Fractions of a pixel add up in the float position; a repaint is asked for only when a
        // whole pixel changes.
        if (now2.left != old.left || now2.top != old.top) {
            InvalidateRect(mon.window, &old, FALSE);
            InvalidateRect(mon.window, &now2, FALSE);
            UpdateWindow(mon.window);
        }
    }
}

void CD3DScreensaver::PaintSaverWindow(HWND window, HDC dc) {
    const MonitorRecord* mon = nullptr;
    for (DWORD m = 0; m < m_dwNumMonitors; ++m)
        if (m_Monitors[m].window == window) mon = &m_Monitors[m];
    // A window that belongs to no monitor record is left unpainted.
    if (!mon) return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (mon->errorWidth == 0) return;
    // The box in the window's coordinates (full screen boxes move in screen coordinates).
    RECT box = {static_cast<LONG>(mon->errorX), static_cast<LONG>(mon->errorY),
                static_cast<LONG>(mon->errorX + mon->errorWidth), static_cast<LONG>(mon->errorY + mon->errorHeight)};
    if (m_SaverMode != SAVER_PREVIEW) {
        POINT origin = {0, 0};
        // For a window whose client origin is at 1920, 0 on the screen, a box left of 2700 becomes
        // 780.
        ClientToScreen(window, &origin);
        box.left -= origin.x;
        box.right -= origin.x;
        box.top -= origin.y;
        box.bottom -= origin.y;
    }
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &box, white);
    DeleteObject(white);
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT text = box;
    text.left += 8;
    text.top += 8;
    text.right -= 8;
    text.bottom -= 8;
    RECT measure = text;
    // DT_CALCRECT only measures the wrapped text. A 150 pixel box leaves 134 inside the margins,
    // so a text 40 high starts 47 lower; a text that is too tall keeps the top margin.
    DrawTextW(dc, m_szError, -1, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    int offset = ((text.bottom - text.top) - (measure.bottom - measure.top)) / 2;
    if (offset > 0) text.top += offset;
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, m_szError, -1, &text, DT_CENTER | DT_WORDBREAK);
}
