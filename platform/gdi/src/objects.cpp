// Selecting, deleting and describing objects; pens, brushes, palettes and clip regions.
#include <algorithm>
#include <cstring>

#include "gdi_objects.h"
#include "pixels.h"

using namespace gdi;

namespace {

template <class T>
void Replace(Selection<T>& slot, HGDIOBJ handle, std::shared_ptr<T> object, HGDIOBJ* previous) {
    *previous = slot.handle;
    slot.handle = handle;
    slot.object = std::move(object);
}

int ClipResult(const DeviceContext& dc) {
    if (!dc.hasClip) return SIMPLEREGION;
    return IsEmpty(dc.clip) ? NULLREGION : SIMPLEREGION;
}

int FillBitmapInfo(const Bitmap& b, int size, void* buffer) {
    const bool full = b.dib && size >= static_cast<int>(sizeof(DIBSECTION));
    if (!buffer) return b.dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DIBSECTION ds{};
    ds.dsBm.bmType = 0;
    ds.dsBm.bmWidth = b.width;
    ds.dsBm.bmHeight = b.height;
    ds.dsBm.bmWidthBytes = b.stride;
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bpp);
    ds.dsBm.bmBits = b.dib ? b.bits : nullptr;
    if (!full) {
        std::memcpy(buffer, &ds.dsBm, sizeof(BITMAP));
        return sizeof(BITMAP);
    }
    ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    ds.dsBmih.biWidth = b.width;
    ds.dsBmih.biHeight = b.topDown ? -b.height : b.height;
    ds.dsBmih.biPlanes = 1;
    ds.dsBmih.biBitCount = static_cast<WORD>(b.bpp);
    ds.dsBmih.biCompression = b.compression;
    ds.dsBmih.biSizeImage = static_cast<DWORD>(b.stride) * b.height;
    ds.dsBmih.biClrUsed = static_cast<DWORD>(b.colors.size());
    std::copy(b.masks, b.masks + 3, ds.dsBitfields);
    std::memcpy(buffer, &ds, sizeof(DIBSECTION));
    return sizeof(DIBSECTION);
}

template <class T>
int CopyRecord(const T& record, int size, void* buffer) {
    if (!buffer) return sizeof(T);
    if (size < static_cast<int>(sizeof(T))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(buffer, &record, sizeof(T));
    return sizeof(T);
}

}  // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    auto dc = LookupDc(hdc);
    if (!dc) return nullptr;
    std::shared_ptr<Object> o = Lookup(object);
    if (!o) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
        case Kind::Bitmap: {
            auto b = std::static_pointer_cast<Bitmap>(o);
            if (!b->stock && b->selectedIn && b->selectedIn != dc.get()) {
                SetLastError(ERROR_INVALID_PARAMETER);  // a bitmap lives in one DC at a time
                return nullptr;
            }
            if (dc->bitmap.object && dc->bitmap.object->selectedIn == dc.get()) dc->bitmap.object->selectedIn = nullptr;
            if (!b->stock) b->selectedIn = dc.get();
            Replace(dc->bitmap, object, b, &previous);
            return previous;
        }
        case Kind::Pen: Replace(dc->pen, object, std::static_pointer_cast<Pen>(o), &previous); return previous;
        case Kind::Brush: Replace(dc->brush, object, std::static_pointer_cast<Brush>(o), &previous); return previous;
        case Kind::Font: Replace(dc->font, object, std::static_pointer_cast<Font>(o), &previous); return previous;
        case Kind::Region:
            return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
        default:
            SetLastError(ERROR_INVALID_PARAMETER);  // DCs cannot be selected; palettes go through SelectPalette
            return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    std::shared_ptr<Object> o = Lookup(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->kind == Kind::Dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->kind == Kind::Bitmap && static_cast<Bitmap&>(*o).selectedIn) {
        SetLastError(ERROR_INVALID_PARAMETER);  // still selected into a DC
        return FALSE;
    }
    // A pen, brush or font still selected lives on in its DC until it is replaced there.
    return Unregister(object) ? TRUE : FALSE;
}

int GetObjectW(HANDLE object, int size, LPVOID buffer) {
    std::shared_ptr<Object> o = Lookup(object);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Bitmap: return FillBitmapInfo(static_cast<Bitmap&>(*o), size, buffer);
        case Kind::Pen: return CopyRecord(static_cast<Pen&>(*o).log, size, buffer);
        case Kind::Brush: return CopyRecord(static_cast<Brush&>(*o).log, size, buffer);
        case Kind::Font: {
            const LOGFONTW& log = static_cast<Font&>(*o).log;
            if (!buffer) return sizeof(LOGFONTW);
            const int n = std::min<int>(std::max(size, 0), sizeof(LOGFONTW));
            std::memcpy(buffer, &log, static_cast<size_t>(n));
            return n;
        }
        case Kind::Palette: {
            const WORD count = static_cast<WORD>(static_cast<Palette&>(*o).entries.size());
            return CopyRecord(count, size, buffer);
        }
        default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    std::shared_ptr<Object> o = Lookup(object);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Dc: return OBJ_MEMDC;
        case Kind::Bitmap: return OBJ_BITMAP;
        case Kind::Pen: return OBJ_PEN;
        case Kind::Brush: return OBJ_BRUSH;
        case Kind::Font: return OBJ_FONT;
        case Kind::Palette: return OBJ_PAL;
        case Kind::Region: return OBJ_REGION;
    }
    return 0;
}

HGDIOBJ GetStockObject(int index) {
    HGDIOBJ h = StockObject(index);
    if (!h) SetLastError(ERROR_INVALID_PARAMETER);
    return h;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto dc = LookupDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN: return dc->pen.handle;
        case OBJ_BRUSH: return dc->brush.handle;
        case OBJ_FONT: return dc->font.handle;
        case OBJ_PAL: return dc->palette.handle;
        case OBJ_BITMAP: return dc->bitmap.handle;
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL GdiFlush() { return TRUE; }

HPEN CreatePen(int style, int width, COLORREF color) {
    const int kind = style & 0x0F;
    if (kind > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Pen>();
    p->log.lopnStyle = static_cast<UINT>(kind);
    p->log.lopnWidth = {std::max(width, 0), 0};
    p->log.lopnColor = color;
    return static_cast<HPEN>(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<Brush>();
    b->log.lbStyle = BS_SOLID;
    b->log.lbColor = color;
    return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);  // hatched and pattern brushes are not supported
        return nullptr;
    }
    auto b = std::make_shared<Brush>();
    b->log = *brush;
    b->log.lbHatch = 0;
    return static_cast<HBRUSH>(Register(b));
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Palette>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(Register(p));
}

HPALETTE CreateHalftonePalette(HDC hdc) {
    if (hdc && !LookupDc(hdc)) return nullptr;
    std::vector<PALETTEENTRY> defaults(20);
    if (auto d = LookupPalette(StockObject(DEFAULT_PALETTE))) defaults = d->entries;
    auto p = std::make_shared<Palette>();
    p->entries.assign(defaults.begin(), defaults.begin() + 10);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p->entries.push_back(
                    {static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
    for (int i = 1; i <= 20; ++i) {
        const BYTE v = static_cast<BYTE>(i * 255 / 21);
        p->entries.push_back({v, v, v, 0});
    }
    p->entries.insert(p->entries.end(), defaults.begin() + 10, defaults.end());
    return static_cast<HPALETTE>(Register(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    auto dc = LookupDc(hdc);
    if (!dc) return nullptr;
    auto p = LookupPalette(palette);
    if (!p) return nullptr;
    HGDIOBJ previous = nullptr;
    Replace(dc->palette, static_cast<HGDIOBJ>(palette), p, &previous);
    return static_cast<HPALETTE>(previous);
}

UINT RealizePalette(HDC hdc) {
    if (!LookupDc(hdc)) return GDI_ERROR;
    return 0;  // no palette device: nothing to map
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    auto p = LookupPalette(palette);
    if (!p) return 0;
    const UINT total = static_cast<UINT>(p->entries.size());
    if (!entries) return total;
    if (start >= total) return 0;
    const UINT n = std::min(count, total - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_shared<Region>();
    r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (IsEmpty(r->rect)) r->rect = RECT{0, 0, 0, 0};
    return static_cast<HRGN>(Register(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int SelectClipRgn(HDC hdc, HRGN region) {
    auto dc = LookupDc(hdc);
    if (!dc) return RGN_ERROR;
    if (!region) {
        dc->hasClip = false;
        return SIMPLEREGION;
    }
    auto r = LookupRegion(region);
    if (!r) return RGN_ERROR;
    dc->hasClip = true;
    dc->clip = r->rect;  // the DC keeps a copy; the region may be deleted
    return ClipResult(*dc);
}

int GetClipBox(HDC hdc, LPRECT rect) {
    auto dc = LookupDc(hdc);
    if (!dc || !rect) return RGN_ERROR;
    Canvas canvas(*dc);
    *rect = canvas.Clip();
    return IsEmpty(*rect) ? NULLREGION : SIMPLEREGION;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const uint64_t magnitude = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
    const uint64_t divisor = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t q = (magnitude + divisor / 2) / divisor;
    if (q > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return -1;
    return negative ? static_cast<int>(-static_cast<int64_t>(q)) : static_cast<int>(q);
}
