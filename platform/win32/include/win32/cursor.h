// Cursors and icons: the system cursors, program cursors and icons from RT_GROUP_CURSOR / RT_CURSOR and
// RT_GROUP_ICON / RT_ICON resources (DIB images of 1, 4, 8, 24 and 32 bits with their AND mask, or PNG data
// which is refused), the cursor's position, clipping and show count.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/types.h"

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZE MAKEINTRESOURCEW(32640)
#define IDC_ICON MAKEINTRESOURCEW(32641)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// instance null with an IDC_ id: a system cursor. Otherwise the module's cursor resource: the image
// closest to 32 x 32. The same resource gives the same handle. Null with the last error when missing or
// damaged (ERROR_INVALID_DATA).
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);
// Returns the previous cursor; null hides the cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Adds 1 (show) or -1 and returns the new count; the cursor is drawn while the count is 0 or more.
int ShowCursor(BOOL show);
BOOL GetCursorPos(LPPOINT point);
// Moves the cursor (within the clip rectangle); the window under it is then asked for its cursor again
// (WM_SETCURSOR) and gets WM_MOUSEMOVE.
BOOL SetCursorPos(int x, int y);
// Screen coordinates; null releases the clip.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(LPRECT rect);

namespace win32 {

// The decoded picture of a cursor or icon: width x height pixels, 0xAARRGGBB, top row first.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    std::vector<uint32_t> pixels;
};
// False for a handle that is not a cursor or icon, or for a system cursor (which has no picture here).
bool GetCursorImage(HCURSOR cursor, CursorImage& image);
// Whether a system cursor handle names that IDC_ id (false for program cursors).
bool IsSystemCursor(HCURSOR cursor, LPCWSTR idcName);

// The cursor the user would see now: the current cursor when the show count is 0 or more, else null.
HCURSOR GetVisibleCursor();

// Decoding of one RT_CURSOR (hotspot first) or RT_ICON image; false for damaged or unsupported data.
bool DecodeCursorResource(const BYTE* data, size_t size, bool isCursor, CursorImage& image);

}  // namespace win32
