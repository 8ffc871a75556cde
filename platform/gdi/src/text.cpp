// Font objects and text output: CreateFont, metrics and extents, TextOut/ExtTextOut, DrawText.
#include "gdi/text.h"

#include <algorithm>
#include <cstring>

#include "font_engine.h"
#include "pixels.h"
#include "text_layout.h"

using namespace gdi;

namespace {

RealizedFont* FontOf(DeviceContext& dc) {
    Font* f = dc.font.object.get();
    if (!f) return nullptr;
    if (!f->realized) f->realized = Realize(f->log);
    if (!f->realized) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return f->realized.get();
}

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

constexpr int kFarRight = 1 << 29;  // text beyond this is neither measured further nor drawn

int Measure(RealizedFont& font, std::u16string_view text) {
    int width = 0;
    for (size_t i = 0; i < text.size() && width < kFarRight;) width += font.Advance(NextCodePoint(text, &i));
    return std::min(width, kFarRight);
}

// Glyphs with their pen starting at x and the baseline at `baseline`; `dx`, when given, holds the advance
// of each code unit's character.
void DrawGlyphs(Canvas& canvas, RealizedFont& font, int x, int baseline, std::u16string_view text, const INT* dx,
                uint32_t color) {
    for (size_t i = 0; i < text.size() && x < kFarRight;) {
        const size_t at = i;
        const GlyphImage& g = font.Glyph(NextCodePoint(text, &i));
        const int gx = x + g.left, gy = baseline - g.top;
        for (int r = 0; r < g.height; ++r) {
            const uint8_t* row = g.coverage.data() + static_cast<size_t>(r) * g.width;
            for (int c = 0; c < g.width; ++c)
                if (row[c]) canvas.Blend(gx + c, gy + r, color, row[c]);
        }
        x += dx ? Coord(dx[at]) : g.advance;
    }
}

void DrawDecorations(Canvas& canvas, RealizedFont& font, int x0, int x1, int baseline, uint32_t raw) {
    if (font.underline)
        canvas.FillRect(RECT{x0, baseline + font.underlineOffset, x1,
                             baseline + font.underlineOffset + font.underlineThickness},
                        raw);
    if (font.strikeOut)
        canvas.FillRect(RECT{x0, baseline + font.strikeOffset, x1, baseline + font.strikeOffset + font.strikeThickness},
                        raw);
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* log) {
    if (!log) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->log = *log;
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(Register(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    log.lfItalic = static_cast<BYTE>(italic != 0);
    log.lfUnderline = static_cast<BYTE>(underline != 0);
    log.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    log.lfCharSet = static_cast<BYTE>(charSet);
    log.lfOutPrecision = static_cast<BYTE>(outPrecision);
    log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    log.lfQuality = static_cast<BYTE>(quality);
    log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    for (int i = 0; faceName && faceName[i] && i < LF_FACESIZE - 1; ++i) log.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&log);
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealizedFont* font = FontOf(*dc);
    if (!font) return FALSE;
    *metrics = font->Metrics();
    return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR buffer) {
    auto dc = LookupDc(hdc);
    if (!dc || !dc->font.object) return 0;
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && dc->font.object->log.lfFaceName[i]; ++i)
        face += dc->font.object->log.lfFaceName[i];
    if (face.empty()) {
        if (RealizedFont* font = FontOf(*dc)) face = font->family.substr(0, LF_FACESIZE - 1);
    }
    if (!buffer) return static_cast<int>(face.size()) + 1;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = std::min(face.size(), static_cast<size_t>(count - 1));
    std::copy_n(face.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n) + 1;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    if (!size || count < 0 || (!text && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealizedFont* font = FontOf(*dc);
    if (!font) return FALSE;
    size->cx = Measure(*font, std::u16string_view(text ? text : u"", static_cast<size_t>(count)));
    size->cy = font->Metrics().tmHeight;
    return TRUE;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    auto dc = LookupDc(hdc);
    if (!dc) return GDI_ERROR;
    const UINT previous = dc->textAlign;
    dc->textAlign = align & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
    return previous;
}

UINT GetTextAlign(HDC hdc) {
    auto dc = LookupDc(hdc);
    return dc ? dc->textAlign : GDI_ERROR;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    auto dc = LookupDc(hdc);
    if (!dc) return FALSE;
    if (!text && count > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealizedFont* font = FontOf(*dc);
    if (!font) return FALSE;
    const std::u16string_view view(text ? text : u"", count);
    int width = 0;
    if (dx) {
        for (size_t i = 0; i < view.size() && width < kFarRight;) {
            const size_t at = i;
            NextCodePoint(view, &i);
            width += Coord(dx[at]);
        }
    } else {
        width = Measure(*font, view);
    }
    const TEXTMETRICW& tm = font->Metrics();
    const bool updateCp = (dc->textAlign & TA_UPDATECP) != 0;
    if (updateCp) {
        x = dc->position.x;
        y = dc->position.y;
    }
    x = Coord(x), y = Coord(y);
    width = Coord(width);
    RECT clipRect = rect ? CoordRect(*rect) : RECT{};
    int left = x;
    switch (dc->textAlign & TA_CENTER) {
        case TA_RIGHT: left = x - width; break;
        case TA_CENTER: left = x - width / 2; break;
        default: break;
    }
    int baseline = y + tm.tmAscent;
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (dc->textAlign & TA_BOTTOM)
        baseline = y - tm.tmDescent;

    if ((options & ETO_OPAQUE) && rect) {
        Canvas fill(*dc);
        if (!fill.Empty()) fill.FillRect(clipRect, fill.Solid(dc->bkColor));
    }
    Canvas canvas(*dc, (options & ETO_CLIPPED) && rect ? &clipRect : nullptr);
    if (!canvas.Empty()) {
        if (dc->bkMode == OPAQUE && !(options & ETO_OPAQUE) && width > 0)
            canvas.FillRect(RECT{left, baseline - tm.tmAscent, left + width, baseline + tm.tmDescent},
                            canvas.Solid(dc->bkColor));
        DrawGlyphs(canvas, *font, left, baseline, view, dx, ResolveColor(*dc, dc->textColor));
        DrawDecorations(canvas, *font, left, left + width, baseline, canvas.Solid(dc->textColor));
    }
    if (updateCp) {
        if ((dc->textAlign & TA_CENTER) == TA_LEFT) dc->position.x = left + width;
        if ((dc->textAlign & TA_CENTER) == TA_RIGHT) dc->position.x = left;
    }
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto dc = LookupDc(hdc);
    if (!dc) return 0;
    if (!rect || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = count < 0 ? Length(text) : static_cast<size_t>(count);
    RealizedFont* font = FontOf(*dc);
    if (!font) return 0;
    // With DT_TABSTOP bits 8-15 hold the tab count, not flags.
    const UINT flags = (format & DT_TABSTOP) ? (format & ~0xFF00u) : format;
    const TEXTMETRICW& tm = font->Metrics();
    TextLayoutMetrics metrics;
    metrics.lineHeight = tm.tmHeight + ((flags & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    metrics.aveCharWidth = tm.tmAveCharWidth;
    metrics.advance = [font](char32_t c) { return font->Advance(c); };
    const RECT area = CoordRect(*rect);
    const LaidText laid = LayoutText(std::u16string_view(text ? text : u"", length), format, area, metrics);
    if (flags & DT_CALCRECT) {
        rect->right = area.left + laid.width;
        rect->bottom = area.top + laid.height;
        return laid.height;
    }

    Canvas canvas(*dc, laid.clip ? &area : nullptr);
    if (canvas.Empty()) return laid.result;
    const uint32_t color = ResolveColor(*dc, dc->textColor);
    const uint32_t colorRaw = canvas.Solid(dc->textColor);
    for (const LaidLine& line : laid.lines) {
        const int baseline = line.y + tm.tmAscent;
        for (const LaidSegment& seg : line.segments) {
            const std::u16string_view piece(laid.text.data() + seg.start, seg.length);
            if (laid.prefixOnly) continue;
            if (dc->bkMode == OPAQUE)
                canvas.FillRect(RECT{seg.x, line.y, seg.x + seg.width, line.y + tm.tmHeight},
                                canvas.Solid(dc->bkColor));
            DrawGlyphs(canvas, *font, seg.x, baseline, piece, nullptr, color);
            DrawDecorations(canvas, *font, seg.x, seg.x + seg.width, baseline, colorRaw);
        }
        for (const LaidUnderline& u : line.underlines)
            canvas.FillRect(RECT{u.x, baseline + font->underlineOffset, u.x + u.width,
                                 baseline + font->underlineOffset + font->underlineThickness},
                            colorRaw);
    }
    return laid.result;
}
