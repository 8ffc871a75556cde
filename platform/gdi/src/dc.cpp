// Memory device contexts and their state.
#include <atomic>

#include "gdi_objects.h"

using namespace gdi;

namespace {

std::atomic<int> g_displayWidth{1920};
std::atomic<int> g_displayHeight{1080};

template <class T, Kind K>
void SelectStock(Selection<T>& slot, int index) {
    slot.handle = StockObject(index);
    slot.object = LookupAs<T, K>(slot.handle);
}

}  // namespace

namespace gdi {
void SetDisplayMetrics(int width, int height) {
    if (width > 0) g_displayWidth = width;
    if (height > 0) g_displayHeight = height;
}
int DisplayWidth() { return g_displayWidth; }
int DisplayHeight() { return g_displayHeight; }
}  // namespace gdi

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !LookupDc(hdc)) return nullptr;
    auto dc = std::make_shared<DeviceContext>();
    dc->bitmap.handle = DefaultBitmap();
    dc->bitmap.object = LookupBitmap(dc->bitmap.handle);
    SelectStock<Pen, Kind::Pen>(dc->pen, BLACK_PEN);
    SelectStock<Brush, Kind::Brush>(dc->brush, WHITE_BRUSH);
    SelectStock<Font, Kind::Font>(dc->font, SYSTEM_FONT);
    SelectStock<Palette, Kind::Palette>(dc->palette, DEFAULT_PALETTE);
    return static_cast<HDC>(Register(dc));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    // Let go of the bitmap at once, whoever still holds the DC object.
    if (dc->bitmap.object && dc->bitmap.object->selectedIn == dc.get()) dc->bitmap.object->selectedIn = nullptr;
    dc->bitmap = {};
    return Unregister(hdc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!LookupDc(hdc)) return 0;
    switch (index) {
        case DRIVERVERSION: return 0x4000;
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZSIZE: return DisplayWidth() * 254 / 960;  // millimetres at 96 pixels per inch
        case VERTSIZE: return DisplayHeight() * 254 / 960;
        case HORZRES: return DisplayWidth();
        case VERTRES: return DisplayHeight();
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case ASPECTX:
        case ASPECTY: return 36;
        case ASPECTXY: return 51;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case SIZEPALETTE:
        case NUMRESERVED: return 0;
        case COLORRES: return 24;
        case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
        case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
        default: return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto dc = LookupDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    auto dc = LookupDc(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto dc = LookupDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->bkColor;
    dc->bkColor = color;
    return previous;
}

COLORREF GetBkColor(HDC hdc) {
    auto dc = LookupDc(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    auto dc = LookupDc(hdc);
    if (!dc) return 0;
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    auto dc = LookupDc(hdc);
    return dc ? dc->bkMode : 0;
}

int SetMapMode(HDC hdc, int mode) {
    if (!LookupDc(hdc)) return 0;
    if (mode != MM_TEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return MM_TEXT;
}

int GetMapMode(HDC hdc) { return LookupDc(hdc) ? MM_TEXT : 0; }

int SetStretchBltMode(HDC hdc, int mode) {
    auto dc = LookupDc(hdc);
    if (!dc) return 0;
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC hdc) {
    auto dc = LookupDc(hdc);
    return dc ? dc->stretchMode : 0;
}
