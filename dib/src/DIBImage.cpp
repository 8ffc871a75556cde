#include "DIBImage.h"

#include <algorithm>

#include "DIBPaintHelpers.h"
#include "Journal.h"

namespace {

const WCHAR kNotifyPrefix[] = u"Error: CDIBImage::Notify";

const WCHAR* MessageName(int32_t msg) {
    switch (msg) {
        case EDibMsg_Image_BmpTransparentOnValue: return u"EDibMsg_Image_BmpTransparentOnValue";
        case EDibMsg_Image_LoadImageBmpResource: return u"EDibMsg_Image_LoadImageBmpResource";
        case EDibMsg_Image_LoadImagePngFromFile: return u"EDibMsg_Image_LoadImagePngFromFile";
        case EDibMsg_Image_SetImagePng: return u"EDibMsg_Image_SetImagePng";
        default: return u"";
    }
}

}  // namespace

CDIBImage::CDIBImage(CDIBDialog* dialog, bool noPressFeedback)
    : CDIBControl(dialog), m_bNoPressFeedback(noPressFeedback) {}

CDIBImage::~CDIBImage() = default;

int32_t CDIBImage::GetValue() {
    if (!m_bClicked) return 0;
    m_bClicked = false;
    return 1;
}

bool CDIBImage::LoadBitmapResource(HMODULE module, int32_t resourceId) {
    if (resourceId == m_nLastResourceId) return true;
    m_nLastResourceId = resourceId;
    if (!LoadFromResource(module, resourceId)) return false;
    InvalidateCache();
    return true;
}

bool CDIBImage::LoadFile(const WCHAR* path, CPNGFileManager* imageManager) {
    InvalidateCache();
    return LoadFromFile(path, imageManager);
}

bool CDIBImage::SetGrid(DIBARG b) {
    int32_t columns = 1, rows = 1;
    if (b != -1) {
        columns = std::max<int32_t>(1, static_cast<int32_t>((b >> 8) & 0xFF));
        rows = std::max<int32_t>(1, static_cast<int32_t>(b & 0xFF));
    }
    const bool changed = columns != m_nColumns || rows != m_nRows || m_nColumn != 1 || m_nRow != 1;
    m_nColumns = columns;
    m_nRows = rows;
    m_nColumn = 1;
    m_nRow = 1;
    // Another grid or frame shows other pixels, also when the picture was not loaded again.
    if (changed) InvalidateCache();
    return changed;
}

bool CDIBImage::Refuse(int32_t msg, const WCHAR* what) {
    g_Journal.Writef(JL_ERROR, what, kNotifyPrefix, MessageName(msg));
    return false;
}

DIBRESULT CDIBImage::Notify(int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG c) {
    switch (msg) {
        case EDibMsg_Image_BmpTransparentOnValue:
            if (a < -1 || a > 0xFFFFFF) {
                g_Journal.Writef(JL_ERROR, u"%s(%s) Bad Parameter '%d'", kNotifyPrefix, MessageName(msg),
                                 static_cast<int32_t>(a));
                return DIBRESULT_DONE;
            }
            m_crTransparent = static_cast<COLORREF>(a);
            InvalidateCache();
            break;
        case EDibMsg_Image_LoadImageBmpResource: {
            if (a == -1 || a == 0) {
                Refuse(msg, u"%s(%s) Missing Parameter");
                return DIBRESULT_DONE;
            }
            const int32_t* pair = reinterpret_cast<const int32_t*>(a);
            const int32_t module = pair[0], id = pair[1];
            if (module == 0 && id == 0) {
                if (m_nKind == DIBIMAGE_BMP) Release();
                m_nLastResourceId = 0;
                InvalidateCache();
                break;
            }
            if (module == 0) {
                Refuse(msg, u"%s(%s) Bad HINST");
                return DIBRESULT_DONE;
            }
            // Resource ids are 16-bit: a larger one would name a different resource.
            if (id < 1 || id > 65535) {
                g_Journal.Writef(JL_ERROR, u"%s(%s) Bad resource id value %d", kNotifyPrefix, MessageName(msg), id);
                return DIBRESULT_DONE;
            }
            if (id != m_nLastResourceId) {
                m_nLastResourceId = id;
                if (LoadFromResource(reinterpret_cast<HMODULE>(static_cast<intptr_t>(module)), id)) InvalidateCache();
            }
            SetGrid(b);
            break;
        }
        case EDibMsg_Image_LoadImagePngFromFile: {
            const WCHAR* path = reinterpret_cast<const WCHAR*>(a);
            if (a == -1 || !path) {
                Refuse(msg, u"%s(%s) Missing Parameter");
                return DIBRESULT_DONE;
            }
            CPNGFileManager* manager = c == -1 ? nullptr : reinterpret_cast<CPNGFileManager*>(c);
            Release();
            m_nLastResourceId = 0;
            InvalidateCache();
            if (!LoadFromFile(path, manager)) {
                g_Journal.Writef(JL_ERROR, u"%s(%s) File not found '%s'", kNotifyPrefix, MessageName(msg), path);
                return DIBRESULT_DONE;
            }
            SetGrid(b);
            break;
        }
        case EDibMsg_Image_SetImagePng: {
            if (a == -1 || a == 0) {
                Refuse(msg, u"%s(%s) Missing Parameter");
                return DIBRESULT_DONE;
            }
            Release();
            m_nLastResourceId = 0;
            m_hBitmap = reinterpret_cast<HBITMAP>(a);
            m_bBorrowed = true;
            m_nKind = DIBIMAGE_PNG;
            m_bPerPixelAlpha = ReadBitmapSize() >= 32;
            SetGrid(b);
            InvalidateCache();
            break;
        }
        case EDibMsg_Image_SetEmptyFrame:
            m_bEmptyFrame = a != 0;
            InvalidateCache();
            break;
        case EDibMsg_Image_SetFrame:
            *handled = true;
            if (a == m_nColumn && b == m_nRow) return DIBRESULT_UNCHANGED;
            if (a >= 1 && a <= m_nColumns) m_nColumn = static_cast<int32_t>(a);
            if (b >= 1 && b <= m_nRows) m_nRow = static_cast<int32_t>(b);
            InvalidateCache();
            return DIBRESULT_DONE;
        case EDibMsg_Image_SizeToFrame: SetSize(GetPictureWidth() / m_nColumns, GetPictureHeight() / m_nRows); break;
        case EDibMsg_Image_SetAlpha:
            m_bPerPixelAlpha = a != 0;
            InvalidateCache();
            break;
        default: return CDIBControl::Notify(msg, handled, a, b, c);
    }
    *handled = true;
    return DIBRESULT_DONE;
}

bool CDIBImage::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel, uint32_t buttons) {
    if (m_bEnabled && m_bVisible && (buttons & DIBMOUSE_LEFT)) {
        const bool inside = dibpaint::Inside(*this, x, y);
        if (down && inside) {
            m_bPressed = true;
            m_nPressX = x - m_nX;
            m_nPressY = y - m_nY;
            InvalidateCache();
            return true;
        }
        if (!down && m_bPressed) {
            m_bPressed = false;
            InvalidateCache();
            if (inside) {
                m_bClicked = true;
                FireChanged();
            }
            return true;
        }
    }
    return CDIBControl::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}

bool CDIBImage::OnChar(WCHAR ch) {
    if (ch != 13 || !m_bFocused || !m_bEnabled || !m_bVisible) return false;
    m_bClicked = true;
    return true;
}

bool CDIBImage::Paint(HDC surface, HDC, bool alpha) {
    if (!m_bVisible) return true;
    if (PaintFromCache(surface)) return true;
    RECT dest = {m_nX, m_nY, m_nX + CDIBControl::m_nWidth, m_nY + CDIBControl::m_nHeight};
    m_nConstantAlpha = m_bEnabled ? 255 : 127;
    if (m_bPressed && !m_bNoPressFeedback) {
        m_nConstantAlpha = 190;
        const int32_t grow = (CDIBControl::m_nWidth < 5 || CDIBControl::m_nHeight < 5) ? 2 : -2;
        dest = {dest.left - grow, dest.top - grow, dest.right + grow, dest.bottom + grow};
    }
    const int32_t destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
    const WCHAR* name = GetNameW();
    bool ok = true;
    if (m_hBitmap) {
        if (destWidth < 1 || destWidth > 9999 || destHeight < 1 || destHeight > 9999) {
            g_Journal.Writef(JL_ERROR, u"Error: Image '%s': Bad size W=%d, H=%d", name, destWidth, destHeight);
            return false;
        }
        BITMAP info{};
        if (GetObject(m_hBitmap, sizeof info, &info) == 0) {
            g_Journal.Writef(JL_ERROR, u"Error: Image '%s': GetObject() failed !", name);
            return false;
        }
        const int32_t bitmapHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
        if (info.bmWidth != GetPictureWidth() || bitmapHeight != GetPictureHeight())
            g_Journal.Writef(JL_ERROR, u"Error: Image '%s': Sizes (BM) differ (H:%d,%d W:%d,%d)", name, bitmapHeight,
                             GetPictureHeight(), info.bmWidth, GetPictureWidth());
        const HDC dc = CreateCompatibleDC(surface);
        if (!dc) {
            g_Journal.Writef(JL_ERROR, u"Error: Image '%s': CreateCompatibleDC() failed !", name);
            return false;
        }
        const HGDIOBJ previousBitmap = SelectObject(dc, m_hBitmap);
        HPALETTE previousPalette = nullptr;
        if (m_hPalette) {
            previousPalette = SelectPalette(surface, m_hPalette, FALSE);
            RealizePalette(surface);
        }
        const int32_t frameWidth = GetPictureWidth() / m_nColumns, frameHeight = GetPictureHeight() / m_nRows;
        const int32_t srcX = (m_nColumn - 1) * frameWidth, srcY = (m_nRow - 1) * frameHeight;
        if (m_bPerPixelAlpha) {
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, m_nConstantAlpha, AC_SRC_ALPHA};
            ok = AlphaBlend(surface, dest.left, dest.top, destWidth, destHeight, dc, srcX, srcY, frameWidth,
                            frameHeight, blend) != FALSE;
        } else if (!alpha || m_crTransparent == (COLORREF)-1) {
            const int previousMode = SetStretchBltMode(surface, HALFTONE);
            ok = StretchBlt(surface, dest.left, dest.top, destWidth, destHeight, dc, srcX, srcY, frameWidth,
                            frameHeight, SRCCOPY) != FALSE;
            SetStretchBltMode(surface, previousMode);
        } else {
            ok = TransparentBlt(surface, dest.left, dest.top, destWidth, destHeight, dc, srcX, srcY, frameWidth,
                                frameHeight, m_crTransparent) != FALSE;
        }
        if (m_hPalette) SelectPalette(surface, previousPalette, FALSE);
        if (previousBitmap) SelectObject(dc, previousBitmap);
        DeleteDC(dc);
    } else if (m_bEmptyFrame) {
        DrawFrame(surface, m_crText, dest.left, dest.top, dest.right, dest.bottom);
    }
    StoreCache(surface);
    return ok;
}
