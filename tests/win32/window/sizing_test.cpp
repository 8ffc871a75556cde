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
        {0, 0, 30, 0, WMSZ_RIGHT},    {-30, 0, 30, 0, WMSZ_LEFT},     {0, 0, 0, 25, WMSZ_BOTTOM},
        {0, -25, 0, 25, WMSZ_TOP},    {-10, -10, 10, 10, WMSZ_TOPLEFT}, {0, -10, 10, 10, WMSZ_TOPRIGHT},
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
    EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [&](const MSG& m) { return m.message == WM_NULL && m.hwnd == w; }));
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

}  // namespace
