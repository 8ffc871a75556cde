#include "DIBButton.h"

#include <algorithm>

#include "DIBPaintHelpers.h"
#include "win32/format.h"

namespace {

// A horizontal run of pixels from x0 up to (not including) x1.
void Row(HDC dc, int32_t x0, int32_t x1, int32_t y) {
    if (x1 <= x0) return;
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, x1, y);
}

void Column(HDC dc, int32_t x, int32_t y0, int32_t y1) {
    if (y1 <= y0) return;
    MoveToEx(dc, x, y0, nullptr);
    LineTo(dc, x, y1);
}

}  // namespace

CDIBButton::CDIBButton(CDIBDialog* dialog) : CDIBControl(dialog) {
    m_nAlignment = 1;
    m_bTabStop = true;
}

CDIBButton::~CDIBButton() = default;

int32_t CDIBButton::GetValue() {
    if (!m_bClicked) return 0;
    m_bClicked = false;
    return 1;
}

void CDIBButton::Click() {
    m_bClicked = true;
    m_bClickPending = true;
    FireChanged();
    if (m_nCountdownMode != DIBCOUNTDOWN_NONE) {
        m_nCountdownMode = DIBCOUNTDOWN_NONE;
        InvalidateCache();
    }
}

bool CDIBButton::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel, uint32_t buttons) {
    if (m_bEnabled && m_bVisible && (buttons & DIBMOUSE_LEFT)) {
        const bool inside = dibpaint::Inside(*this, x, y);
        if (down && inside) {
            if (!m_bPressed) InvalidateCache();
            m_bPressed = true;
            return true;
        }
        if (!down && m_bPressed) {
            m_bPressed = false;
            InvalidateCache();
            if (inside) Click();
            return true;
        }
    }
    return CDIBControl::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}

bool CDIBButton::OnChar(WCHAR ch) {
    if (ch != 13 || !m_bFocused || !m_bEnabled || !m_bVisible) return false;
    Click();
    return true;
}

void CDIBButton::Tick(int32_t now) {
    if (now == -1) {
        m_nCountdownMode = DIBCOUNTDOWN_NONE;
        InvalidateCache();
        return;
    }
    if (m_nCountdownMode == DIBCOUNTDOWN_NONE) return;
    const bool down = m_nCountdownMode != DIBCOUNTDOWN_UP;
    int32_t shown;
    if (m_nCountdownStart == 0) {
        m_nCountdownStart = now;
        shown = down ? m_nCountdownLimit : 0;
    } else {
        shown = down ? m_nCountdownLimit - (now - m_nCountdownStart) : now - m_nCountdownStart;
    }
    if (shown != m_nShownSeconds) InvalidateCache();
    m_nShownSeconds = shown;
    if (down && m_nCountdownLimit >= 1 && shown <= 0) {
        if (m_bVisible && m_bEnabled) {
            Click();
        } else {
            m_nCountdownMode = DIBCOUNTDOWN_NONE;
            InvalidateCache();
        }
    }
}

DIBRESULT CDIBButton::Notify(int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG c) {
    switch (msg) {
        case EDibMsg_Button_SetClickCode:
            m_nClickCode = static_cast<int32_t>(a);
            m_bClickPending = false;
            break;
        case EDibMsg_Button_SetGlyph:
            if (a < DIBGLYPH_TEXT || a > DIBGLYPH_PAUSE) return DIBRESULT_DONE;
            m_nGlyph = static_cast<int32_t>(a);
            InvalidateCache();
            break;
        case EDibMsg_Button_SetPlainGlyph:
            m_bPlain = true;
            m_nGlyph = DIBGLYPH_CROSS;
            InvalidateCache();
            break;
        case EDibMsg_Button_Press:
            if (a == -1) return DIBRESULT_DONE;
            if (a != 0)
                Click();
            else
                m_bClicked = false;
            break;
        case EDibMsg_Button_Countdown:
            if (b == DIBCOUNTDOWN_SHOWN || b == DIBCOUNTDOWN_HIDDEN || b == DIBCOUNTDOWN_UP) {
                if (b != DIBCOUNTDOWN_UP && (a < 1 || a > 600)) return DIBRESULT_DONE;
                m_nCountdownLimit = b == DIBCOUNTDOWN_UP ? 0 : static_cast<int32_t>(a);
                m_nCountdownMode = static_cast<int32_t>(b);
                m_nCountdownStart = 0;
                m_nShownSeconds = 0;
                InvalidateCache();
            } else if (b == -1) {
                Tick(static_cast<int32_t>(a));
            } else {
                return DIBRESULT_DONE;
            }
            break;
        default: return CDIBControl::Notify(msg, handled, a, b, c);
    }
    *handled = true;
    return DIBRESULT_DONE;
}

const WCHAR* CDIBButton::GetShownText() {
    const WCHAR* text = GetText();
    const bool showing = (m_nCountdownMode == DIBCOUNTDOWN_SHOWN && m_nCountdownLimit >= 1) ||
                         m_nCountdownMode == DIBCOUNTDOWN_UP;
    if (!showing || m_nShownSeconds <= 0 || lstrlenW(text) >= 108) return text;
    int32_t format = 3, number = m_nShownSeconds;
    if (m_nShownSeconds >= 86400) {
        format = 0;
        number = m_nShownSeconds / 86400;
    } else if (m_nShownSeconds >= 3600) {
        format = 1;
        number = m_nShownSeconds / 3600;
    } else if (m_nShownSeconds >= 60) {
        format = 2;
        number = m_nShownSeconds / 60;
    }
    win32::FormatW(m_szShown, sizeof m_szShown / sizeof m_szShown[0], g_DIBCountdownFormats[format], text, number);
    return m_szShown;
}

void CDIBButton::DrawGlyph(HDC dc, COLORREF colour, int32_t side) {
    const HPEN pen = CreatePen(PS_SOLID, 1, colour);
    if (!pen) return;
    const HGDIOBJ previousPen = SelectObject(dc, pen);
    POINT previous{};
    GetCurrentPositionEx(dc, &previous);
    const int32_t left = m_nX + (m_nWidth - side) / 2, top = m_nY + (m_nHeight - side) / 2;
    const int32_t right = left + side, bottom = top + side;
    const int32_t cx = left + side / 2, cy = top + side / 2;
    const int32_t half = side / 2;
    switch (m_nGlyph) {
        case DIBGLYPH_UP:
        case DIBGLYPH_DOWN:
            for (int32_t r = 0; r < side; ++r) {
                const int32_t spread = std::min(1 + r / 2, half);
                Row(dc, cx - spread, cx + spread, m_nGlyph == DIBGLYPH_UP ? top + r : bottom - 1 - r);
            }
            break;
        case DIBGLYPH_LEFT:
        case DIBGLYPH_RIGHT:
        case DIBGLYPH_FIRST:
        case DIBGLYPH_LAST: {
            const bool pointsLeft = m_nGlyph == DIBGLYPH_LEFT || m_nGlyph == DIBGLYPH_FIRST;
            for (int32_t c = 0; c < side; ++c) {
                const int32_t spread = std::min(1 + c / 2, half);
                Column(dc, pointsLeft ? left + c : right - 1 - c, cy - spread, cy + spread);
            }
            if (m_nGlyph == DIBGLYPH_FIRST) {
                Column(dc, left, top, bottom + 1);
                Column(dc, left + 1, top, bottom + 1);
            } else if (m_nGlyph == DIBGLYPH_LAST) {
                Column(dc, right - 1, top, bottom + 1);
                Column(dc, right - 2, top, bottom + 1);
            }
            break;
        }
        case DIBGLYPH_DOUBLE_UP:
        case DIBGLYPH_DOUBLE_DOWN:
            for (int32_t part = 0; part < 2; ++part)
                for (int32_t r = 0; r < half; ++r) {
                    const int32_t spread = std::min(1 + r, half);
                    const int32_t y = m_nGlyph == DIBGLYPH_DOUBLE_UP ? top + part * half + r
                                                                     : bottom - 1 - part * half - r;
                    Row(dc, cx - spread, cx + spread, y);
                }
            break;
        case DIBGLYPH_DOUBLE_LEFT:
        case DIBGLYPH_DOUBLE_RIGHT:
            for (int32_t part = 0; part < 2; ++part)
                for (int32_t c = 0; c < half; ++c) {
                    const int32_t spread = std::min(1 + c, half);
                    const int32_t x = m_nGlyph == DIBGLYPH_DOUBLE_LEFT ? left + part * half + c
                                                                       : right - 1 - part * half - c;
                    Column(dc, x, cy - spread, cy + spread);
                }
            break;
        case DIBGLYPH_PAUSE: {
            const int32_t gap = side / 6;
            for (int32_t i = 0; i < 4; ++i) {
                Column(dc, cx - gap - 4 + i, top, bottom);
                Column(dc, cx + gap + i, top, bottom);
            }
            break;
        }
        case DIBGLYPH_CROSS:
            MoveToEx(dc, left + 1, top + 1, nullptr);
            LineTo(dc, right, bottom - 1);
            MoveToEx(dc, left + 1, bottom - 2, nullptr);
            LineTo(dc, right, top);
            break;
        default: break;
    }
    MoveToEx(dc, previous.x, previous.y, nullptr);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
}

bool CDIBButton::Paint(HDC surface, HDC scratch, bool alpha) {
    if (!m_bVisible || m_bNoDraw) return true;
    if (PaintFromCache(surface)) return true;
    const HGDIOBJ previousFont = dibpaint::SelectOwnFont(surface, &m_hFont, m_nFontPointSize, m_nFontWeight,
                                                         m_strFontFace, &m_nFontHeight);
    bool ok = true;
    if (m_pSkin) {
        if (!alpha) {
            const int32_t entry = !m_bEnabled ? 6 : m_bPressed ? 3 : m_bFocused ? 4 : 5;
            const HBRUSH brush = CreateSolidBrush(g_DIBColorTable[entry]);
            const HGDIOBJ previousBrush = brush ? SelectObject(surface, brush) : nullptr;
            m_pSkin->SetPartsMode(DIBPARTS_CENTER);
            m_pSkin->SetRasterOp(PATCOPY);
            ok = m_pSkin->DrawRect(scratch, DIBSLOT_BUTTON_PRESSED, surface, m_nX, m_nY, m_nWidth, m_nHeight, false,
                                   255);
            if (previousBrush) SelectObject(surface, previousBrush);
            if (brush) DeleteObject(brush);
            m_pSkin->SetPartsMode(DIBPARTS_FRAME);
        }
        if (m_bPlain) m_pSkin->SetPartsMode(DIBPARTS_CENTER);
        const int32_t slot = !m_bEnabled  ? DIBSLOT_BUTTON_IDLE
                             : m_bPressed ? DIBSLOT_BUTTON_PRESSED
                             : m_bFocused ? DIBSLOT_BUTTON_FOCUS
                                          : DIBSLOT_BUTTON_IDLE;
        ok = m_pSkin->DrawRect(scratch, slot, surface, m_nX, m_nY, m_nWidth, m_nHeight, alpha, m_bEnabled ? 255 : 80) &&
             ok;
    }
    const COLORREF colour = m_bFocused ? m_crFocus : !m_bEnabled ? m_crDisabled : m_crText;
    const COLORREF previousColour = SetTextColor(surface, colour);
    if (m_nGlyph != DIBGLYPH_TEXT && m_nWidth > 7 && m_nHeight > 7) {
        const int32_t side = std::min({dibpaint::SampleHeight(surface, DT_SINGLELINE), m_nWidth, m_nHeight});
        DrawGlyph(surface, colour, side);
    } else {
        const WCHAR* text = GetShownText();
        if (text && text[0]) {
            RECT rc = {m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
            if (m_nAlignment == 0) {
                rc.left += 4;
                rc.right -= 4;
            } else if (m_nAlignment == 2) {
                rc.right -= 4;
            }
            COLORREF bkColour;
            int bkMode;
            ApplyBackground(surface, &bkColour, &bkMode);
            DrawTextW(surface, text, -1, &rc, GetDrawTextFlags() | DT_SINGLELINE | DT_VCENTER);
            RestoreBackground(surface, bkColour, bkMode);
        }
    }
    SetTextColor(surface, previousColour);
    if (previousFont) SelectObject(surface, previousFont);
    StoreCache(surface);
    return ok;
}
