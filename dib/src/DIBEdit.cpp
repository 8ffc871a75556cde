#include "DIBEdit.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "DIBPaintHelpers.h"
#include "win32/format.h"

namespace {

const WCHAR kFileNameRefused[] = u"?[]/\\=+<>:;\",*!#$%^&|@";

// The float that message 43 hands out, shared by all edits.
float g_fEditFloat = 0.0f;

// Decimal digits as a 64-bit number, saturating instead of overflowing.
int64_t ReadDecimal(const WCHAR* text) {
    int64_t value = 0;
    for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p) {
        const int digit = *p - u'0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::numeric_limits<int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

// A non-negative number in decimal.
void WriteDecimal(WCHAR* out, int64_t value) {
    WCHAR digits[24];
    int count = 0;
    do {
        digits[count++] = WCHAR(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 23);
    for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    out[count] = 0;
}

}  // namespace

CDIBEdit::CDIBEdit(CDIBDialog* dialog) : CDIBControl(dialog) {
    m_nAlignment = 0;
    m_bNoRichText = true;  // the edit shows what is typed, tags included
}

CDIBEdit::~CDIBEdit() = default;

int32_t CDIBEdit::GetLength() const { return lstrlenW(m_szText); }

bool CDIBEdit::SetText(const WCHAR* text) {
    if (!text) return false;
    if (wcscmp(text, m_szText) == 0) return true;
    if (lstrlenW(text) >= DIB_EDIT_MAX_LENGTH) return false;
    // The base resolves the escapes; the edit keeps the result in its own buffer.
    CDIBControl::SetText(text);
    lstrcpynW(m_szText, CDIBControl::GetText(), DIB_EDIT_BUFFER_CHARS);
    m_nCaret = GetLength();
    m_nScrollOffset = 0;
    InvalidateCache();
    FireChanged();
    return true;
}

const WCHAR* CDIBEdit::GetText() {
    if (!m_bFileNameSafe) return m_szText;
    int32_t length = GetLength();
    while (length > 0 && (m_szText[length - 1] == u'.' || m_szText[length - 1] == u' ')) --length;
    std::memcpy(m_szSafeText, m_szText, sizeof(WCHAR) * length);
    m_szSafeText[length] = 0;
    return m_szSafeText;
}

bool CDIBEdit::SetValue(int32_t value) {
    WCHAR text[16];
    win32::FormatW(text, 16, u"%d", value);
    return SetText(text);
}

int32_t CDIBEdit::GetValue() {
    m_nValue = _wtoi(m_szText);
    return m_nValue;
}

bool CDIBEdit::SetHighlightRange(int32_t first, int32_t last) {
    if (first == m_nHighlightFirst && last == m_nHighlightLast) return true;
    m_nHighlightFirst = first;
    m_nHighlightLast = last;
    FireChanged();
    return true;
}

void CDIBEdit::RunValidator() {
    if (m_pfnValidator) m_bInvalid = !m_pfnValidator(m_szText);
}

void CDIBEdit::MoveCaretBack() {
    if (m_nCaret > 0) --m_nCaret;
    if (m_nCaret < m_nScrollOffset) m_nScrollOffset = std::max(0, m_nScrollOffset - 3);
}

bool CDIBEdit::InsertChar(WCHAR ch) {
    const int32_t length = GetLength();
    if (length >= m_nMaxLength) return false;
    if (m_nCaret > length) m_nCaret = length;
    if (m_bFileNameSafe) {
        if (wcschr(kFileNameRefused, ch)) return false;
        if (ch == u' ' && m_nCaret == 0) return false;
    }
    WCHAR next[DIB_EDIT_BUFFER_CHARS];
    std::memcpy(next, m_szText, sizeof(WCHAR) * m_nCaret);
    next[m_nCaret] = ch;
    std::memcpy(next + m_nCaret + 1, m_szText + m_nCaret, sizeof(WCHAR) * (length - m_nCaret + 1));
    if (m_pfnValidator) m_bInvalid = !m_pfnValidator(next);
    if (m_bNumeric) {
        if (ch < u'0' || ch > u'9') return false;
        int64_t number = ReadDecimal(next);
        const int64_t typed = number;
        if (m_bOddOnly) number |= 1;
        if (m_nMinValue != -1 && number < m_nMinValue) number = m_nMinValue;
        if (m_nMaxValue != -1 && number > m_nMaxValue) number = m_nMaxValue;
        if (number != typed) {
            WriteDecimal(m_szText, number);
            m_nCaret = GetLength();
            return true;
        }
    }
    std::memcpy(m_szText, next, sizeof(WCHAR) * (length + 2));
    ++m_nCaret;
    return true;
}

bool CDIBEdit::Backspace() {
    if (m_nCaret > GetLength()) m_nCaret = GetLength();
    if (m_nCaret == 0) return true;
    if (m_bFileNameSafe && m_nCaret == 1 && m_szText[1] == u' ') return false;
    std::memmove(m_szText + m_nCaret - 1, m_szText + m_nCaret, sizeof(WCHAR) * (GetLength() - m_nCaret + 1));
    MoveCaretBack();
    RunValidator();
    return true;
}

bool CDIBEdit::OnChar(WCHAR ch) {
    if (!m_bEnabled || !m_bVisible || m_bReadOnly) return false;
    bool taken = false;
    if (ch >= 32)
        taken = InsertChar(ch);
    else if (ch == 8)
        taken = Backspace();
    else if (ch == 13) {
        m_bEnterPressed = true;
        taken = m_bFocused;
    }
    if (taken) FireChanged();
    return taken;
}

bool CDIBEdit::OnKey(DIBKEY key) {
    if (!m_bEnabled || !m_bVisible || !m_bFocused) return false;
    const BYTE first = DibKeyFirst(key);
    if (first != 0 && first != DIBKEY_EXTENDED_PREFIX) return OnChar(first);
    const int32_t length = GetLength();
    switch (DibKeySecond(key)) {
        case 'G':  // Home
            m_nCaret = 0;
            m_nScrollOffset = 0;
            break;
        case 'K':  // Left
            MoveCaretBack();
            break;
        case 'M':  // Right
            if (m_nCaret < length) ++m_nCaret;
            break;
        case 'O':  // End
            m_nCaret = length;
            break;
        case 'S':  // Delete: a read-only text stays as it is, and a file-name-safe one gets no leading space
            if (m_bReadOnly) return false;
            if (m_bFileNameSafe && m_nCaret == 0 && length > 1 && m_szText[1] == u' ') return false;
            if (m_nCaret < length)
                std::memmove(m_szText + m_nCaret, m_szText + m_nCaret + 1, sizeof(WCHAR) * (length - m_nCaret));
            break;
        default: return false;
    }
    FireChanged();
    return true;
}

bool CDIBEdit::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel, uint32_t buttons) {
    if (m_bEnabled && m_bVisible && down && (buttons & DIBMOUSE_LEFT) && dibpaint::Inside(*this, x, y)) {
        m_bClickPending = true;
        m_nClickX = x - m_nX;
        InvalidateCache();
        return true;
    }
    return CDIBControl::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}

int32_t CDIBEdit::ShownWidth(HDC dc, const WCHAR* shown, int32_t start, int32_t count) const {
    if (count <= 0) return 0;
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, shown + start, count, &size);
    return size.cx;
}

bool CDIBEdit::Paint(HDC surface, HDC scratch, bool alpha) {
    if (!m_bVisible) return true;
    if (PaintFromCache(surface)) return true;
    const HGDIOBJ previousFont = dibpaint::SelectOwnFont(surface, &m_hFont, m_nFontPointSize, m_nFontWeight,
                                                         m_strFontFace, &m_nFontHeight);
    const RECT inner = {m_nX + 4, m_nY + 4, m_nX + m_nWidth - 4, m_nY + m_nHeight - 4};
    const int32_t innerHeight = inner.bottom - inner.top;
    bool ok;
    if (!m_bEnabled)
        ok = dibpaint::DrawSlot(m_pSkin, scratch, DIBSLOT_BUTTON_IDLE, surface, m_nX, m_nY, m_nWidth, m_nHeight, alpha,
                                DIBPARTS_FRAME, 80);
    else
        ok = dibpaint::DrawSlot(m_pSkin, scratch, m_bFocused ? DIBSLOT_BUTTON_FOCUS : DIBSLOT_EDIT, surface, m_nX, m_nY,
                                m_nWidth, m_nHeight, alpha, DIBPARTS_FRAME);
    const int32_t length = GetLength();
    const HPEN caretPen = CreatePen(PS_SOLID, 1, m_crSelected);
    const HGDIOBJ previousPen = caretPen ? SelectObject(surface, caretPen) : nullptr;
    if (length == 0) {
        m_nCaret = 0;
        m_nScrollOffset = 0;
        if (m_bFocused) {
            MoveToEx(surface, inner.left + 2, inner.top + innerHeight / 8, nullptr);
            LineTo(surface, inner.left + 2, inner.top + innerHeight - innerHeight / 8);
        }
    } else {
        COLORREF colour = m_crText;
        if (m_bInvalid)
            colour = m_crSelected;
        else if (m_bFocused)
            colour = m_crFocus;
        else if (!m_bEnabled)
            colour = m_crDisabled;
        const COLORREF previousColour = SetTextColor(surface, colour);
        COLORREF bkColour;
        int bkMode;
        ApplyBackground(surface, &bkColour, &bkMode);
        WCHAR shown[DIB_EDIT_BUFFER_CHARS];
        for (int32_t i = 0; i <= length; ++i) shown[i] = (m_bPassword && i < length) ? u'*' : m_szText[i];
        if (m_nCaret > length) m_nCaret = length;
        if (m_nScrollOffset > m_nCaret) m_nScrollOffset = m_nCaret;
        const int32_t room = (inner.right - inner.left) - m_nCharWidth;
        for (;;) {
            if (m_bClickPending) {
                int32_t best = m_nScrollOffset, bestDistance = m_nClickX - 4 >= 0 ? m_nClickX - 4 : 4 - m_nClickX;
                for (int32_t boundary = m_nScrollOffset + 1; boundary <= length; ++boundary) {
                    const int32_t w = ShownWidth(surface, shown, m_nScrollOffset, boundary - m_nScrollOffset);
                    const int32_t distance = std::abs(m_nClickX - 4 - w);
                    if (distance < bestDistance) {
                        best = boundary;
                        bestDistance = distance;
                    }
                }
                m_nCaret = best;
            }
            if (ShownWidth(surface, shown, m_nScrollOffset, m_nCaret - m_nScrollOffset) <= room) break;
            m_nScrollOffset += 3;
            if (m_nScrollOffset >= length) {
                m_nScrollOffset = length;
                break;
            }
        }
        const int32_t caretX = inner.left + ShownWidth(surface, shown, m_nScrollOffset, m_nCaret - m_nScrollOffset);
        if (m_bFocused) {
            MoveToEx(surface, caretX, inner.top + innerHeight / 8, nullptr);
            LineTo(surface, caretX, inner.top + innerHeight - innerHeight / 8);
        }
        const WCHAR* visible = shown + m_nScrollOffset;
        const int32_t visibleLength = length - m_nScrollOffset;
        RECT highlight = {0, 0, 0, 0};
        bool highlighted = false;
        if (m_nHighlightFirst >= 0) {
            const int32_t last = m_nHighlightLast < 0 ? visibleLength + m_nHighlightLast : m_nHighlightLast;
            if (last < visibleLength && m_nHighlightFirst <= last) {
                RECT measure = {0, 0, 0, 0};
                DrawTextW(surface, visible, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
                const int32_t textHeight = measure.bottom - measure.top;
                highlight.left = inner.left + ShownWidth(surface, visible, 0, m_nHighlightFirst) - 1;
                highlight.right = inner.left + ShownWidth(surface, visible, 0, last + 1) + 1;
                highlight.top = inner.top + (innerHeight - textHeight) / 2 - 1;
                highlight.bottom = highlight.top + textHeight + 2;
                FillRect(surface, &highlight, static_cast<HBRUSH>(GetStockObject(m_nHighlightBrush)));
                highlighted = true;
            }
        }
        RECT textRect = inner;
        DrawTextW(surface, visible, visibleLength, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (highlighted && m_bInvertHighlight) InvertRect(surface, &highlight);
        RestoreBackground(surface, bkColour, bkMode);
        SetTextColor(surface, previousColour);
    }
    if (previousPen) SelectObject(surface, previousPen);
    if (caretPen) DeleteObject(caretPen);
    m_bClickPending = false;
    if (previousFont) SelectObject(surface, previousFont);
    StoreCache(surface);
    return ok;
}

DIBRESULT CDIBEdit::Notify(int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG c) {
    switch (msg) {
        case EDibMsg_Edit_SetMaxLength:
            if (a < 1 || a > DIB_EDIT_MAX_LENGTH - 1) return DIBRESULT_DONE;
            m_nMaxLength = static_cast<int32_t>(a);
            break;
        case EDibMsg_Edit_SetNumeric:
            if (a == -1) return DIBRESULT_DONE;
            m_bNumeric = a != 0;
            break;
        case EDibMsg_Edit_SetMinValue: m_nMinValue = static_cast<int32_t>(a); break;
        case EDibMsg_Edit_SetMaxValue: m_nMaxValue = static_cast<int32_t>(a); break;
        case EDibMsg_Edit_SetOddOnly: m_bOddOnly = true; break;
        case EDibMsg_Edit_SetReadOnly: m_bReadOnly = true; break;
        case EDibMsg_Edit_SetValidator:
            m_pfnValidator = (a == 0 || a == -1) ? nullptr : reinterpret_cast<DIBEditValidator>(a);
            break;
        case EDibMsg_Edit_SetInvalid:
            m_bInvalid = a != 0;
            InvalidateCache();
            break;
        case EDibMsg_Edit_SetFileNameSafe: m_bFileNameSafe = a != 0; break;
        case EDibMsg_Edit_SetPassword:
            m_bPassword = a != 0;
            InvalidateCache();
            break;
        case EDibMsg_Edit_TakeEnter: {
            const bool enter = m_bEnterPressed;
            m_bEnterPressed = false;
            *handled = true;
            return enter ? 1 : 0;
        }
        case EDibMsg_Edit_SetFloatFormat: {
            const WCHAR* format = reinterpret_cast<const WCHAR*>(a);
            if (a == -1 || !format || lstrlenW(format) > DIB_EDIT_FLOAT_FORMAT_CHARS - 1) return DIBRESULT_DONE;
            lstrcpynW(m_szFloatFormat, format, DIB_EDIT_FLOAT_FORMAT_CHARS);
            break;
        }
        case EDibMsg_Edit_SetFloat: {
            const float* value = reinterpret_cast<const float*>(a);
            if (a == -1 || !value) return DIBRESULT_DONE;
            WCHAR text[DIB_EDIT_BUFFER_CHARS];
            win32::FormatW(text, DIB_EDIT_MAX_LENGTH, m_szFloatFormat, static_cast<double>(*value));
            SetText(text);
            break;
        }
        case EDibMsg_Edit_GetFloat:
            if (a != -1) return DIBRESULT_DONE;
            g_fEditFloat = static_cast<float>(_wtof(m_szText));
            *handled = true;
            return reinterpret_cast<DIBRESULT>(&g_fEditFloat);
        case EDibMsg_Edit_GetLength: *handled = true; return GetLength();
        default: return CDIBControl::Notify(msg, handled, a, b, c);
    }
    *handled = true;
    return DIBRESULT_DONE;
}
