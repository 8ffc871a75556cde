// Cursors: the show count, the current cursor, system and program cursors and icons, position and clip.
#include "recorder.h"

namespace {

using CursorTest = WindowTest;

TEST_F(CursorTest, ShowCountDecidesVisibility) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(GetCursor(), arrow);  // the arrow until the program sets a cursor
    EXPECT_EQ(win32::GetVisibleCursor(), arrow);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(win32::GetVisibleCursor(), nullptr);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(win32::GetVisibleCursor(), nullptr);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(win32::GetVisibleCursor(), arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(win32::GetVisibleCursor(), nullptr);
    EXPECT_EQ(SetCursor(arrow), nullptr);
}

TEST_F(CursorTest, SystemAndProgramCursorsAndIcons) {
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(win32::IsSystemCursor(LoadCursorW(nullptr, IDC_WAIT), IDC_WAIT));
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32600)), nullptr);

    HCURSOR square = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(148));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(148)), square);
    win32::CursorImage image;
    ASSERT_TRUE(win32::GetCursorImage(square, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotspotX, 5);
    EXPECT_EQ(image.hotspotY, 6);
    EXPECT_EQ(image.pixels[5 * 32 + 5], 0xFFFFFFFFu);  // inside the white square
    EXPECT_EQ(image.pixels[0] >> 24, 0u);              // transparent outside
    EXPECT_EQ(image.pixels[12 * 32 + 12] >> 24, 0u);

    HICON halves = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    ASSERT_NE(halves, nullptr);
    ASSERT_TRUE(win32::GetCursorImage(halves, image));
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.pixels[0] >> 24, 0u);               // top row masked
    EXPECT_EQ(image.pixels[16 * 5 + 2], 0xFFFF0000u);   // left half red
    EXPECT_EQ(image.pixels[16 * 5 + 12], 0xFF0000FFu);  // right half blue
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(149)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(CursorTest, PositionStaysInsideTheClipAndAsksTheWindowAgain) {
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    Drain();
    Log().clear();
    RECT clip{10, 10, 110, 60};
    ClipCursor(&clip);
    SetCursorPos(500, 5);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 109);
    EXPECT_EQ(p.y, 10);
    Drain();
    EXPECT_EQ(Messages({WM_SETCURSOR, WM_MOUSEMOVE}), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
    RECT got;
    GetClipCursor(&got);
    EXPECT_EQ(got.right, 110);
    ClipCursor(nullptr);
    SetCursorPos(300, 200);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 300);
    (void)w;
}

}  // namespace
