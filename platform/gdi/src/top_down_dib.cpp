#include "gdi/bitmaps.h"

namespace gdi {

HBITMAP CreateTopDownDib(HDC dc, LONG width, LONG height, void** bits) {
    void* pixels = nullptr;
    const BITMAPINFO info = TopDownDibInfo(width, height);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap && !pixels) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    if (bits) *bits = bitmap ? pixels : nullptr;
    return bitmap;
}

}  // namespace gdi
