// The objects behind GDI handles, and the checked handle table that names them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/bitmaps.h"
#include "gdi/blits.h"
#include "gdi/text.h"

namespace gdi {

class RealizedFont;

enum class Kind : uint8_t { Dc = 1, Bitmap, Pen, Brush, Font, Palette, Region };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;  // never deleted
};

struct DeviceContext;

// Pixel memory of any supported depth. A device bitmap (dib false) is 1 bit (monochrome: 0 black,
// 1 white, mapped to the text and background colours when it meets colour) or 32 bits.
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;  // rows, always positive
    int bpp = 0;
    bool topDown = false;
    bool dib = false;
    int stride = 0;  // bytes per row
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0};   // red, green, blue for 16 and 32 bits
    bool plain32 = false;         // 32 bits in blue, green, red, alpha byte order
    std::vector<RGBQUAD> colors;  // colour table of a DIB of 8 bits or fewer
    std::unique_ptr<uint8_t[]> storage;
    uint8_t* bits = nullptr;
    DeviceContext* selectedIn = nullptr;  // the memory DC holding it, if any

    uint8_t* Row(int y) const { return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
    bool MonoDevice() const { return !dib && bpp == 1; }
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    LOGPEN log{};
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    LOGBRUSH log{};
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    RECT rect{};  // normalised; empty means a null region
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW log{};
    std::shared_ptr<RealizedFont> realized;  // made at first use
};

template <class T>
struct Selection {
    HGDIOBJ handle = nullptr;
    std::shared_ptr<T> object;
};

struct DeviceContext : Object {
    DeviceContext() : Object(Kind::Dc) {}
    ~DeviceContext() override;
    Selection<Bitmap> bitmap;
    Selection<Pen> pen;
    Selection<Brush> brush;
    Selection<Font> font;
    Selection<Palette> palette;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    POINT position{0, 0};
    bool hasClip = false;
    RECT clip{};
};

// Handles: bit 23 always set, the slot in bits 0-22 and a generation in bits 24-30, so that a handle
// whose object was deleted stays refused after its slot is used again.
HGDIOBJ Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(HGDIOBJ handle);  // null (ERROR_INVALID_HANDLE) for unknown handles
bool Unregister(HGDIOBJ handle);
size_t LiveObjectCount();  // not counting stock objects

template <class T, Kind K>
std::shared_ptr<T> LookupAs(HGDIOBJ handle) {
    std::shared_ptr<Object> o = Lookup(handle);
    if (!o || o->kind != K) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<DeviceContext> LookupDc(HDC h) { return LookupAs<DeviceContext, Kind::Dc>(h); }
inline std::shared_ptr<Bitmap> LookupBitmap(HGDIOBJ h) { return LookupAs<Bitmap, Kind::Bitmap>(h); }
inline std::shared_ptr<Pen> LookupPen(HGDIOBJ h) { return LookupAs<Pen, Kind::Pen>(h); }
inline std::shared_ptr<Brush> LookupBrush(HGDIOBJ h) { return LookupAs<Brush, Kind::Brush>(h); }
inline std::shared_ptr<Font> LookupFont(HGDIOBJ h) { return LookupAs<Font, Kind::Font>(h); }
inline std::shared_ptr<Palette> LookupPalette(HGDIOBJ h) { return LookupAs<Palette, Kind::Palette>(h); }
inline std::shared_ptr<Region> LookupRegion(HGDIOBJ h) { return LookupAs<Region, Kind::Region>(h); }

// The stock objects, made on first use; also the initial selections of a new DC.
HGDIOBJ StockObject(int index);
HGDIOBJ DefaultBitmap();  // the 1 x 1 monochrome bitmap of a new memory DC

// A bitmap with zeroed pixels and rows padded to 4 bytes (DIB) or 2 bytes (device bitmap); null when
// the size is unreasonable or memory runs out.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool dib, bool topDown);

// Screen size for GetDeviceCaps.
int DisplayWidth();
int DisplayHeight();

}  // namespace gdi
