// Drawing skinned rectangles, sections and ticks.
#include <algorithm>

#include "DIBSkin.h"
#include "DIBToolkitSettings.h"
#include "Journal.h"
#include "win32/system.h"

namespace {

const WCHAR kDrawRectFailed[] = u"CDIBSkin:DrawRect():Failed: ";
const WCHAR kDrawSectionFailed[] = u"CDIBSkin:DrawSection():Failed: ";

int32_t Width(const PNGImageRecord& p) { return static_cast<int32_t>(p.width); }
int32_t Height(const PNGImageRecord& p) { return static_cast<int32_t>(p.height); }
bool IsEmpty(const PNGImageRecord& p) { return !p.bitmap || p.width < 1 || p.height < 1; }

// A part's size across a rectangle side of length extent: cut to half of it (at least 1) when larger.
int32_t CutToHalf(int32_t size, int32_t extent) { return size > extent / 2 ? std::max(1, extent / 2) : size; }

std::u16string SystemMessageText(DWORD code) {
    WCHAR text[512];
    if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                        nullptr))
        return std::u16string();
    std::u16string message(text);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r')) message.pop_back();
    return message;
}

}  // namespace

bool CDIBSkin::DrawSection(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t srcX,
                           int32_t srcY, int32_t srcWidth, int32_t srcHeight, bool useAlpha, BLENDFUNCTION blend,
                           const WCHAR* section) {
    if (x < 0 || y < 0 || width < 0 || height < 0) return true;
    if (width == 0 || height == 0) return true;  // an empty area: nothing to draw
    BOOL drawn;
    if (!useAlpha) {
        SetStretchBltMode(dest, COLORONCOLOR);
        SetStretchBltMode(src, COLORONCOLOR);
        drawn = StretchBlt(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, m_dwRasterOp);
    } else {
        drawn = AlphaBlend(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, blend);
    }
    if (drawn) return true;
    if (!m_bFailureLogged) {
        m_bFailureLogged = true;
        const DWORD code = GetLastError();
        g_Journal.Writef(JL_ERROR, u"%s [Section=%s] [fn=%s] %lu='%s'", kDrawSectionFailed, section,
                         useAlpha ? u"AlphaBlend" : u"BitBlt", code, SystemMessageText(code));
        g_Journal.Writef(JL_ERROR, u"> D DC=%p", static_cast<void*>(dest));
        g_Journal.Writef(JL_ERROR, u"> D (x,y,w,h)=%d,%d,%d,%d", x, y, width, height);
        g_Journal.Writef(JL_ERROR, u"> S DC=%p", static_cast<void*>(src));
        g_Journal.Writef(JL_ERROR, u"> S (x,y,w,h)=%d,%d,%d,%d", srcX, srcY, srcWidth, srcHeight);
    }
    return false;
}

bool CDIBSkin::DrawPart(HDC scratch, HDC dest, const PNGImageRecord& picture, RECT area, int32_t srcX, int32_t srcY,
                        int32_t srcWidth, int32_t srcHeight, bool tileX, bool tileY, bool useAlpha, BLENDFUNCTION blend,
                        const WCHAR* label) {
    if (area.right <= area.left || area.bottom <= area.top) return true;
    if (!SelectObject(scratch, picture.bitmap)) return false;
    if (!m_bTile) {
        return DrawSection(dest, area.left, area.top, area.right - area.left, area.bottom - area.top, scratch, srcX,
                           srcY, srcWidth, srcHeight, useAlpha, blend, label);
    }
    // Tiles at the picture's size from the top-left corner; the last ones cut to what is left.
    bool result = true;
    const int32_t stepY = tileY ? srcHeight : area.bottom - area.top;
    const int32_t stepX = tileX ? srcWidth : area.right - area.left;
    for (int32_t ty = area.top; ty < area.bottom; ty += stepY) {
        const int32_t h = std::min(stepY, area.bottom - ty);
        for (int32_t tx = area.left; tx < area.right; tx += stepX) {
            const int32_t w = std::min(stepX, area.right - tx);
            if (!DrawSection(dest, tx, ty, w, h, scratch, srcX, srcY, tileX ? w : srcWidth, tileY ? h : srcHeight,
                             useAlpha, blend, label))
                result = false;
        }
    }
    return result;
}

bool CDIBSkin::DrawCorner(HDC scratch, HDC dest, const PNGImageRecord& picture, int32_t x, int32_t y, int32_t width,
                          int32_t height, bool right, bool bottom, bool useAlpha, BLENDFUNCTION blend,
                          const WCHAR* label) {
    if (IsEmpty(picture)) return true;
    // A corner larger than half the rectangle shows the part of its picture at the rectangle's corner.
    const int32_t w = CutToHalf(Width(picture), width);
    const int32_t h = CutToHalf(Height(picture), height);
    const RECT area{right ? x + width - w : x, bottom ? y + height - h : y, 0, 0};
    const RECT full{area.left, area.top, area.left + w, area.top + h};
    return DrawPart(scratch, dest, picture, full, right ? Width(picture) - w : 0, bottom ? Height(picture) - h : 0, w,
                    h, false, false, useAlpha, blend, label);
}

bool CDIBSkin::DrawRect(HDC scratch, int32_t slot, HDC dest, int32_t x, int32_t y, int32_t width, int32_t height,
                        bool useAlpha, BYTE constantAlpha) {
    m_bFailureLogged = false;
    bool result = true;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    const DIBRectStyle* style = StyleForSlot(slot);
    if (!style) {  // nothing loaded
        ResetOneShots();
        return false;
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0) {  // as every section of it would be
        ResetOneShots();
        return true;
    }
    const PNGImageRecord* p = style->parts;
    const HGDIOBJ previous = GetCurrentObject(scratch, OBJ_BITMAP);
    const int32_t cornerW = Width(p[DIBPART_TOP_LEFT]);
    const int32_t cornerH = Height(p[DIBPART_TOP_LEFT]);
    const bool across = width > 2 * cornerW;  // room for the top and bottom edges
    const bool down = height > 2 * cornerH;   // room for the left and right edges

    if (m_nPartsMode != DIBPARTS_FRAME && (across || down)) {
        const PNGImageRecord& centre = p[DIBPART_CENTER];
        if (IsEmpty(centre)) {
            g_Journal.Writef(JL_ERROR, u"%sCenter[Size]", kDrawRectFailed);
        } else {
            const RECT area{x + Width(p[DIBPART_LEFT]), y + Height(p[DIBPART_TOP]), x + width - Width(p[DIBPART_RIGHT]),
                            y + height - Height(p[DIBPART_BOTTOM])};
            result &= DrawPart(scratch, dest, centre, area, 0, 0, Width(centre), Height(centre), true, true, useAlpha,
                               blend, u"Ctr");
        }
    }

    if (m_nPartsMode != DIBPARTS_CENTER) {
        // Edges keep their full thickness at their sides of the rectangle (top and bottom, or left and right,
        // may overlap); only what would fall outside the rectangle is cut, keeping the outer side.
        if (across) {
            const PNGImageRecord& top = p[DIBPART_TOP];
            if (IsEmpty(top)) {
                g_Journal.Writef(JL_ERROR, u"%sTop[Size]", kDrawRectFailed);
            } else {
                const int32_t h = std::min(Height(top), height);
                const RECT area{x + cornerW, y, x + width - Width(p[DIBPART_TOP_RIGHT]), y + h};
                result &= DrawPart(scratch, dest, top, area, 0, 0, Width(top), h, true, false, useAlpha, blend, u"T");
            }
        }
        result &= DrawCorner(scratch, dest, p[DIBPART_TOP_RIGHT], x, y, width, height, true, false, useAlpha, blend,
                             u"TR");
        if (down) {
            const PNGImageRecord& right = p[DIBPART_RIGHT];
            if (IsEmpty(right)) {
                g_Journal.Writef(JL_ERROR, u"%sRight[Size]", kDrawRectFailed);
            } else {
                const int32_t w = std::min(Width(right), width);
                const int32_t step = Height(right);
                const RECT area{x + width - w, y + Height(p[DIBPART_TOP_RIGHT]), x + width,
                                y + height - Height(p[DIBPART_BOTTOM_RIGHT])};
                result &= DrawPart(scratch, dest, right, area, Width(right) - w, 0, w, step, false, true, useAlpha,
                                   blend, u"R");
            }
        }
        result &= DrawCorner(scratch, dest, p[DIBPART_BOTTOM_RIGHT], x, y, width, height, true, true, useAlpha, blend,
                             u"BR");
        if (across) {
            const PNGImageRecord& bottom = p[DIBPART_BOTTOM];
            if (IsEmpty(bottom)) {
                g_Journal.Writef(JL_ERROR, u"%sBottom[Size]", kDrawRectFailed);
            } else {
                const int32_t h = std::min(Height(bottom), height);
                const RECT area{x + Width(p[DIBPART_BOTTOM_LEFT]), y + height - h,
                                x + width - Width(p[DIBPART_BOTTOM_RIGHT]), y + height};
                result &= DrawPart(scratch, dest, bottom, area, 0, Height(bottom) - h, Width(bottom), h, true, false,
                                   useAlpha, blend, u"B");
            }
        }
        result &= DrawCorner(scratch, dest, p[DIBPART_BOTTOM_LEFT], x, y, width, height, false, true, useAlpha, blend,
                             u"BL");
        if (down) {
            const PNGImageRecord& left = p[DIBPART_LEFT];
            if (IsEmpty(left)) {
                g_Journal.Writef(JL_ERROR, u"%sLeft[Size]", kDrawRectFailed);
            } else {
                const int32_t w = std::min(Width(left), width);
                const int32_t step = Height(left);
                const RECT area{x, y + cornerH, x + w, y + height - Height(p[DIBPART_BOTTOM_LEFT])};
                result &= DrawPart(scratch, dest, left, area, 0, 0, w, step, false, true, useAlpha, blend, u"L");
            }
        }
        result &= DrawCorner(scratch, dest, p[DIBPART_TOP_LEFT], x, y, width, height, false, false, useAlpha, blend,
                             u"TL");
    }

    if (previous) SelectObject(scratch, previous);
    ResetOneShots();
    return result;
}

int32_t CDIBSkin::DrawTick(bool radio, bool pressed, bool checked, bool focused, HDC dest, int32_t x, int32_t y,
                           int32_t width, int32_t height, bool useAlpha, BYTE constantAlpha) {
    const PNGImageRecord& picture = GetTick(radio, TickIndex(pressed, checked, focused));
    const int32_t w = Width(picture);
    if (!IsEmpty(picture)) {
        const int32_t h = Height(picture);
        const int32_t top = y + (height - h) / 2;
        if (!useAlpha && g_nDIBDrawMode >= 2) {
            DrawVectorTick(radio, pressed, checked, focused, dest, x, top, picture, constantAlpha);
        } else if (HDC source = CreateCompatibleDC(dest)) {
            const HGDIOBJ previous = SelectObject(source, picture.bitmap);
            if (previous) {
                if (useAlpha) {
                    const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
                    AlphaBlend(dest, x, top, w, h, source, 0, 0, w, h, blend);
                } else {
                    StretchBlt(dest, x, top, w, h, source, 0, 0, w, h, SRCPAINT);
                }
                SelectObject(source, previous);
            }
            DeleteDC(source);
        }
    }
    ResetOneShots();
    return w;
}

void CDIBSkin::DrawVectorTick(bool radio, bool pressed, bool checked, bool focused, HDC dest, int32_t x, int32_t top,
                              const PNGImageRecord& picture, BYTE constantAlpha) {
    const COLORREF colour = (constantAlpha == 80 || pressed) ? g_DIBColorTable[9]
                            : focused                        ? g_DIBColorTable[8]
                                                             : g_DIBColorTable[7];
    const HPEN pen = CreatePen(PS_SOLID, 2, colour);
    if (!pen) return;
    const HGDIOBJ previousPen = SelectObject(dest, pen);
    const HGDIOBJ previousBrush = SelectObject(dest, GetStockObject(NULL_BRUSH));
    const int32_t w = Width(picture);
    const int32_t h = Height(picture);
    if (radio) {
        const int32_t d = h & ~1;
        Ellipse(dest, x + 1, top, x + 1 + d, top + d);
        if (checked) Ellipse(dest, x + 1 + 4, top + 4, x + 1 + d - 4, top + d - 4);
    } else {
        Rectangle(dest, x + 1, top + 1, x + 1 + w - 2, top + 1 + h - 2);
        if (checked) Rectangle(dest, x + 1 + 4, top + 1 + 4, x + 1 + w - 2 - 4, top + 1 + h - 2 - 4);
    }
    if (previousBrush) SelectObject(dest, previousBrush);
    if (previousPen) SelectObject(dest, previousPen);
    DeleteObject(pen);
}
