// On a real display (an X server such as Xvfb named by DISPLAY): a desktop window with an OpenGL-capable
// SDL window, and a dialog shown with GTK widgets. Skipped without one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "win32/sdl_window.h"
#include "win32/modules.h"
#include "win32/resources.h"
#include "win32/user.h"

namespace {

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d && win32::HasDisplay();
}

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

TEST(Display, WindowIsARealDesktopWindowWithItsClientSize) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    win32::ResetWindowSystem();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"DisplayTest";
    ASSERT_TRUE(RegisterClassExW(&wc));
    RECT r{0, 0, 320, 200};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND w = CreateWindowExW(0, u"DisplayTest", u"Display test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SDL_Window* sdl = win32::GetSdlWindow(w);
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    int cw, ch;
    SDL_GetWindowSize(sdl, &cw, &ch);
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 200);
    MSG m;
    for (int i = 0; i < 20; ++i)
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    DestroyWindow(w);
    win32::ResetWindowSystem();
}

TEST(Display, DialogIsShownWithWidgetsAndAnswersTheCloseBox) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    win32::ResetWindowSystem();
    // Without a driver the GTK front end shows the dialog; a timer closes it as the user would.
    auto proc = [](HWND dlg, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            SendDlgItemMessageW(dlg, 1002, CB_ADDSTRING, 0, (LPARAM)u"Adapter");
            SendDlgItemMessageW(dlg, 1002, CB_SETCURSEL, 0, 0);
            SetTimer(dlg, 1, 300, nullptr);
            return TRUE;
        }
        if (m == WM_TIMER) {
            win32::UserCloseDialog(dlg);
            return TRUE;
        }
        if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
            EndDialog(dlg, 2);
            return TRUE;
        }
        return FALSE;
    };
    EXPECT_EQ(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(144), nullptr, proc, 0), 2);
    win32::ResetWindowSystem();
}

}  // namespace
