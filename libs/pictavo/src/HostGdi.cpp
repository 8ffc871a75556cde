#include "HostGdi.h"

#include "gdi/bitmaps.h"

// Weak: the library loads into a program without them, and then refuses every image.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
    __attribute__((weak));
BOOL DeleteObject(HGDIOBJ object) __attribute__((weak));

namespace pictavo {

bool HostGdiAvailable() { return &CreateDIBSection != nullptr && &DeleteObject != nullptr; }

HBITMAP CreateTopDownDib(uint32_t width, uint32_t height, uint8_t** bits) {
    // The host's CreateDIBSection itself: the library links no GDI layer of its own.
    const BITMAPINFO info = gdi::TopDownDibInfo(static_cast<LONG>(width), static_cast<LONG>(height));
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap && !pixels) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    *bits = bitmap ? static_cast<uint8_t*>(pixels) : nullptr;
    return bitmap;
}

void DeleteBitmap(HBITMAP bitmap) { DeleteObject(bitmap); }

}  // namespace pictavo
