// A user's drag of the window frame: the size-move bracket, the dragged edge inferred from the sides that
// moved, and the handler's rectangle applied to the desktop window.
#include "recorder.h"
#include "sdl_events.h"
#include "win32/clock.h"

namespace {

class SizingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        win32::SetFakeClock(5'000'000, SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0});
        w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 408, 327);
        ASSERT_NE(win32::GetSdlWindow(w), nullptr);
        SDL_GetWindowPosition(win32::GetSdlWindow(w), &cx, &cy);
        Drain();
        Log().clear();
    }
    void TearDown() override {
        win32::ClearFakeClock();
        WindowTest::TearDown();
    }
    HWND w = nullptr;
    int cx = 0, cy = 0;  // client origin of the desktop window
};

TEST_F(SizingTest, TheDraggedEdgeIsInferredFromTheSidesThatMoved) {
    struct Case {
        int dx, dy, dw, dh;  // client origin and size changes
        WPARAM edge;
    } cases[] = {
        {0, 0, 30, 0, WMSZ_RIGHT},         {-30, 0, 30, 0, WMSZ_LEFT},         {0, 0, 0, 25, WMSZ_BOTTOM},
        {0, -25, 0, 25, WMSZ_TOP},         {-10, -10, 10, 10, WMSZ_TOPLEFT},   {0, -10, 10, 10, WMSZ_TOPRIGHT},
        {-10, 0, 10, 10, WMSZ_BOTTOMLEFT}, {0, 0, -20, -20, WMSZ_BOTTOMRIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        Log().clear();
        RECT before;
        GetClientRect(w, &before);
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        cx = origin.x;
        cy = origin.y;
        if (c.dx || c.dy) PushWindowEvent(w, SDL_WINDOWEVENT_MOVED, cx + c.dx, cy + c.dy);
        PushWindowEvent(w, SDL_WINDOWEVENT_RESIZED, before.right + c.dw, before.bottom + c.dh);
        Drain();
        std::vector<Recorded> sizing;
        for (auto& r : Log())
            if (r.message == WM_SIZING) sizing.push_back(r);
        ASSERT_EQ(sizing.size(), 1u);
        EXPECT_EQ(sizing[0].wParam, c.edge);
        RECT after;
        GetClientRect(w, &after);
        EXPECT_EQ(after.right, before.right + c.dw);
        EXPECT_EQ(after.bottom, before.bottom + c.dh);
        win32::AdvanceFakeClock(1'000'000);
        Drain();
    }
}

TEST_F(SizingTest, TheBracketClosesAfterTheDragAndTheHandlerRectangleIsApplied) {
    // The handler keeps the whole window at least 500 x 400, as the program's limit does.
    Handler() = [](HWND, UINT m, WPARAM edge, LPARAM l, LRESULT* r) {
        if (m != WM_SIZING) return false;
        RECT& rc = *reinterpret_cast<RECT*>(l);
        if (edge == WMSZ_RIGHT || edge == WMSZ_BOTTOMRIGHT || edge == WMSZ_TOPRIGHT)
            if (rc.right - rc.left < 500) rc.right = rc.left + 500;
        if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMRIGHT || edge == WMSZ_BOTTOMLEFT)
            if (rc.bottom - rc.top < 400) rc.bottom = rc.top + 400;
        *r = TRUE;
        return true;
    };
    PushWindowEvent(w, SDL_WINDOWEVENT_RESIZED, 300, 200);
    Drain();
    RECT window;
    GetWindowRect(w, &window);
    EXPECT_EQ(window.right - window.left, 500);
    EXPECT_EQ(window.bottom - window.top, 400);
    int sw, sh;
    SDL_GetWindowSize(win32::GetSdlWindow(w), &sw, &sh);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(sw, client.right);  // the desktop window follows the handler
    EXPECT_EQ(sh, client.bottom);
    // A second step of the same drag stays inside the bracket.
    win32::AdvanceFakeClock(100'000);
    PushWindowEvent(w, SDL_WINDOWEVENT_RESIZED, 600, 500);
    Drain();
    EXPECT_EQ(Messages({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}), (std::vector<UINT>{WM_ENTERSIZEMOVE}));
    win32::AdvanceFakeClock(300'000);
    // The end of the drag wakes a loop that waits for messages.
    const std::vector<MSG> taken = Drain();
    EXPECT_TRUE(
        std::any_of(taken.begin(), taken.end(), [&](const MSG& m) { return m.message == WM_NULL && m.hwnd == w; }));
    EXPECT_EQ(Messages({WM_ENTERSIZEMOVE, WM_SIZING, WM_EXITSIZEMOVE}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_SIZING, WM_SIZING, WM_EXITSIZEMOVE}));
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 600);
}

TEST_F(SizingTest, MovingAloneIsAMoveAndTheWindowManagerStatesAreReported) {
    PushWindowEvent(w, SDL_WINDOWEVENT_MOVED, cx + 40, cy + 5);
    Drain();
    EXPECT_EQ(Messages({WM_ENTERSIZEMOVE, WM_SIZING, WM_MOVING, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVE}));
    win32::AdvanceFakeClock(1'000'000);
    Drain();
    Log().clear();
    PushWindowEvent(w, SDL_WINDOWEVENT_MINIMIZED);
    Drain();
    EXPECT_TRUE(IsIconic(w));
    PushWindowEvent(w, SDL_WINDOWEVENT_RESTORED);
    Drain();
    EXPECT_FALSE(IsIconic(w));
    std::vector<WPARAM> kinds;
    for (auto& r : Log())
        if (r.message == WM_SIZE) kinds.push_back(r.wParam);
    EXPECT_EQ(kinds, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED}));
    EXPECT_EQ(Messages({WM_ENTERSIZEMOVE}).size(), 0u);
}

TEST_F(SizingTest, TheMinimumTrackingSizeReachesTheDesktopWindow) {
    Handler() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{300, 250};
        return false;
    };
    HWND v = MakeWindow(WS_OVERLAPPEDWINDOW);
    int mw, mh;
    SDL_GetWindowMinimumSize(win32::GetSdlWindow(v), &mw, &mh);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(mw, 300 - (frame.right - frame.left));
    EXPECT_EQ(mh, 250 - (frame.bottom - frame.top));
}

// The limit that a procedure keeps while an edge is dragged, as the program's does: the whole window at least
// 500 x 400.
bool KeepAtLeast500x400(HWND, UINT m, WPARAM edge, LPARAM l, LRESULT* r) {
    if (m != WM_SIZING) return false;
    RECT& rc = *reinterpret_cast<RECT*>(l);
    if (edge == WMSZ_RIGHT || edge == WMSZ_BOTTOMRIGHT || edge == WMSZ_TOPRIGHT)
        if (rc.right - rc.left < 500) rc.right = rc.left + 500;
    if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMRIGHT || edge == WMSZ_BOTTOMLEFT)
        if (rc.bottom - rc.top < 400) rc.bottom = rc.top + 400;
    *r = TRUE;
    return true;
}

SIZE DesktopMinimum(HWND w) {
    int mw = 0, mh = 0;
    SDL_GetWindowMinimumSize(win32::GetSdlWindow(w), &mw, &mh);
    return SIZE{mw, mh};
}

SIZE DesktopSize(HWND w) {
    int sw = 0, sh = 0;
    SDL_GetWindowSize(win32::GetSdlWindow(w), &sw, &sh);
    return SIZE{sw, sh};
}

TEST_F(SizingTest, TheDraggingLimitOfTheProcedureIsTheDesktopMinimumUpToTheWindowsOwnSize) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    struct Case {
        const char* name;
        DWORD style;
        bool limited;       // the procedure keeps 500 x 400
        int width, height;  // the whole window asked for
        SIZE minimum;       // on the desktop window
        bool asksTheLimit;  // a sizing message reaches the procedure at creation
    } cases[] = {
        {"larger than the limit", WS_OVERLAPPEDWINDOW, true, 640, 480, {500 - fw, 400 - fh}, true},
        {"smaller than the limit: its own size", WS_OVERLAPPEDWINDOW, true, 420, 330, {420 - fw, 330 - fh}, true},
        {"narrower only", WS_OVERLAPPEDWINDOW, true, 450, 480, {450 - fw, 400 - fh}, true},
        {"no limit: the minimum track size",
         WS_OVERLAPPEDWINDOW,
         false,
         640,
         480,
         {std::max(1, GetSystemMetrics(SM_CXMINTRACK) - fw), std::max(1, GetSystemMetrics(SM_CYMINTRACK) - fh)},
         true},
        {"no sizing frame: never dragged", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, true, 640, 480, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handler() = c.limited ? KeepAtLeast500x400 : nullptr;
        Log().clear();
        HWND v = MakeWindow(c.style | WS_VISIBLE, 50, 40, c.width, c.height);
        ASSERT_NE(win32::GetSdlWindow(v), nullptr);
        EXPECT_EQ(!Messages({WM_SIZING}).empty(), c.asksTheLimit);
        RECT client;
        GetClientRect(v, &client);
        SIZE shown = DesktopSize(v);
        EXPECT_EQ(shown.cx, client.right);  // the window keeps the size it asked for
        EXPECT_EQ(shown.cy, client.bottom);
        if (c.style & WS_THICKFRAME) {
            SIZE minimum = DesktopMinimum(v);
            EXPECT_EQ(minimum.cx, c.minimum.cx);
            EXPECT_EQ(minimum.cy, c.minimum.cy);
        }
        DestroyWindow(v);
        Drain();
    }
}

TEST_F(SizingTest, TheDesktopMinimumFollowsTheWindowUpToTheLimitAndDownWithTheProgram) {
    Handler() = KeepAtLeast500x400;
    HWND v = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 420, 330);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    Drain();
    // The user drags it larger than the limit: from now on a drag stops at the limit.
    PushWindowEvent(v, SDL_WINDOWEVENT_RESIZED, 700, 500);
    Drain();
    SIZE minimum = DesktopMinimum(v);
    EXPECT_EQ(minimum.cx, 500 - fw);
    EXPECT_EQ(minimum.cy, 400 - fh);
    win32::AdvanceFakeClock(1'000'000);
    Drain();
    // The program makes it smaller than the limit: the desktop window gets that size.
    ASSERT_TRUE(SetWindowPos(v, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER));
    SIZE shown = DesktopSize(v);
    EXPECT_EQ(shown.cx, 300 - fw);
    EXPECT_EQ(shown.cy, 250 - fh);
    minimum = DesktopMinimum(v);
    EXPECT_EQ(minimum.cx, 300 - fw);
    EXPECT_EQ(minimum.cy, 250 - fh);
    // And larger again: the minimum rises with it to the limit, no further.
    ASSERT_TRUE(SetWindowPos(v, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER));
    shown = DesktopSize(v);
    EXPECT_EQ(shown.cx, 800 - fw);
    EXPECT_EQ(shown.cy, 600 - fh);
    minimum = DesktopMinimum(v);
    EXPECT_EQ(minimum.cx, 500 - fw);
    EXPECT_EQ(minimum.cy, 400 - fh);
}

TEST_F(SizingTest, AWindowThatGainsASizingFrameIsAskedForItsLimit) {
    // As the framework's window comes back from full screen: a popup first, then an overlapped window.
    Handler() = KeepAtLeast500x400;
    HWND v = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 800, 600);
    Drain();
    Log().clear();
    SetWindowLongW(v, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(Messages({WM_SIZING}).size(), 1u);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SIZE minimum = DesktopMinimum(v);
    EXPECT_EQ(minimum.cx, 500 - (frame.right - frame.left));
    EXPECT_EQ(minimum.cy, 400 - (frame.bottom - frame.top));
    // A change that keeps the frame asks nothing.
    Log().clear();
    SetWindowLongW(v, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
    EXPECT_TRUE(Messages({WM_SIZING}).empty());
}

}  // namespace
