#include "DIBControl.h"

#include <cstring>

#include "DIBDialog.h"
#include "Journal.h"
#include "win32/codepage.h"
#include "win32/text.h"

namespace {

WCHAR g_szSharedName[DIB_NAME_BUFFER_CHARS];

}  // namespace

CDIBControl::CDIBControl(CDIBDialog* dialog)
    : m_pDialog(dialog),
      m_crText(g_DIBDefaultTextColor),
      m_crFocus(g_DIBDefaultFocusColor),
      m_crDisabled(g_DIBDefaultDisabledColor),
      m_crSelected(g_DIBDefaultSelectedColor) {}

CDIBControl::~CDIBControl() {
    FreeText();
    ClearRuns();
    if (m_hFont) DeleteObject(m_hFont);
    if (m_hCache) DeleteObject(m_hCache);
}

DIBRESULT CDIBControl::Notify(int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG) {
    COLORREF* colour = nullptr;
    switch (msg) {
        case EDibMsg_Control_SetTextColor: colour = &m_crText; break;
        case EDibMsg_Control_SetFocusColor: colour = &m_crFocus; break;
        case EDibMsg_Control_SetDisabledColor: colour = &m_crDisabled; break;
        case EDibMsg_Control_SetSelectedColor: colour = &m_crSelected; break;
        case EDibMsg_Control_SetCaption: m_pszCaption = a == -1 ? nullptr : reinterpret_cast<const WCHAR*>(a); break;
        case EDibMsg_Control_SetBackground:
            m_bTransparent = a == -1 ? true : a != 0;
            m_crBackground = b == -1 ? 0x7F7F7F : static_cast<COLORREF>(b);
            break;
        case EDibMsg_Control_SetClickCode:
            m_nClickCode = static_cast<int32_t>(a);
            m_bClickPending = false;
            break;
        case EDibMsg_Control_SetSecondaryCode:
            m_nSecondaryCode = static_cast<int32_t>(a);
            m_bSecondaryPending = false;
            break;
        case EDibMsg_Control_SetNoDraw: m_bNoDraw = a == 1; break;
        default: return DIBRESULT_DONE;
    }
    if (handled) *handled = true;
    if (colour) {
        if (*colour == static_cast<COLORREF>(a)) return DIBRESULT_UNCHANGED;
        *colour = static_cast<COLORREF>(a);
    }
    InvalidateCache();
    return DIBRESULT_DONE;
}

bool CDIBControl::SetFloat(float) { return false; }
bool CDIBControl::IsReady() { return true; }
bool CDIBControl::IsRadioButton() { return false; }

bool CDIBControl::SetValue(int32_t value) {
    if (value != m_nValue) InvalidateCache();
    m_nValue = value;
    return true;
}

int32_t CDIBControl::GetValue() { return m_nValue; }
bool CDIBControl::SetMax(int32_t) { return false; }
int32_t CDIBControl::GetMax() { return m_nMax; }
bool CDIBControl::SetMin(int32_t) { return false; }
int32_t CDIBControl::GetMin() { return m_nMin; }
bool CDIBControl::SetRange(int32_t, int32_t, int32_t) { return false; }
void CDIBControl::GetRange(int32_t*, int32_t*, int32_t*) {}

bool CDIBControl::CopyText(WCHAR* buffer, int32_t length) {
    if (buffer && length >= 1) buffer[0] = 0;
    return false;
}

bool CDIBControl::SetExtra(int32_t) { return false; }

bool CDIBControl::OnMouse(int32_t x, int32_t y, bool down, BYTE, BYTE, int32_t, uint32_t buttons) {
    if (!m_bEnabled || !m_bVisible || !m_bTabStop) return false;
    if (x < m_nX || x > m_nX + m_nWidth || y < m_nY || y > m_nY + m_nHeight) return false;
    if (m_bFocusOnFirstClick && !m_bFocused) {
        m_bSecondaryPending = true;
        return true;
    }
    return down && (buttons & DIBMOUSE_LEFT) != 0;
}

bool CDIBControl::OnChar(WCHAR) { return false; }
bool CDIBControl::OnKey(DIBKEY) { return false; }
void CDIBControl::SetDialogFont(int32_t, int32_t, bool, const WCHAR*) {}

void CDIBControl::SetSkin(CDIBSkin* skin) {
    m_pSkin = skin;
    InvalidateCache();
}

void CDIBControl::SetVisible(bool visible) {
    if (visible == m_bVisible) return;
    if (!visible) {
        // The area it covered must reach the screen again.
        if (m_pDialog && m_bDrawn) m_pDialog->AddPendingRect(RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight});
        m_rcChanged = RECT{0, 0, 0, 0};
        m_bDrawn = false;
    }
    m_bVisible = visible;
    InvalidateCache();
}

void CDIBControl::FreeText() {
    delete[] m_pszText;
    m_pszText = nullptr;
    m_strSourceText.clear();
}

bool CDIBControl::SetText(const WCHAR* text) {
    if (!text) return false;
    if (m_pszText && m_strSourceText == text) return false;
    FreeText();
    ClearRuns();
    m_bPlainText = true;
    InvalidateCache();
    const size_t length = wcslen(text);
    if (length == 0) return true;
    m_strSourceText = text;
    if (!m_bNoRichText && _wcsnicmp(text, u"<!!>", 4) == 0) {
        m_bPlainText = false;
        ParseRichText(text + 4);
        m_strSourceText = text;  // ParseRichText replaced the buffer
        return true;
    }
    m_pszText = new WCHAR[length + 1];
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        WCHAR ch = text[i];
        if (ch == u'\\') {
            if (i + 1 >= length) break;
            const WCHAR next = text[++i];
            ch = next == u'n' ? WCHAR(10) : next == u'r' ? WCHAR(13) : next == u't' ? WCHAR(9) : next;
        }
        m_pszText[out++] = ch;
    }
    m_pszText[out] = 0;
    return true;
}

const WCHAR* CDIBControl::GetText() { return m_pszText ? m_pszText : u""; }

bool CDIBControl::SetHighlightRange(int32_t, int32_t) { return true; }

void CDIBControl::SetPos(int32_t x, int32_t y) {
    if (x == m_nX && y == m_nY) return;
    const RECT old{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
    m_nX = x;
    m_nY = y;
    // The cache is kept and a paint from it reports nothing: both places join the dialog's dirty area.
    if (m_pDialog && m_bDrawn) {
        m_pDialog->AddPendingRect(old);
        m_pDialog->AddPendingRect(RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight});
    }
}

void CDIBControl::SetSize(int32_t width, int32_t height) {
    const RECT old{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
    const bool changed = width != m_nWidth || height != m_nHeight;
    m_nWidth = width;
    m_nHeight = height;
    if (changed && m_pDialog && m_bDrawn) {
        m_pDialog->AddPendingRect(old);
        m_pDialog->AddPendingRect(RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight});
    }
    InvalidateCache();
}

void CDIBControl::GetDluPos(int32_t* x, int32_t* y) const {
    if (x) *x = m_nDluX;
    if (y) *y = m_nDluY;
}

void CDIBControl::GetDluSize(int32_t* width, int32_t* height) const {
    if (width) *width = m_nDluWidth;
    if (height) *height = m_nDluHeight;
}

void CDIBControl::SetEnabled(bool enabled) {
    if (enabled == m_bEnabled) return;
    m_bEnabled = enabled;
    InvalidateCache();
}

bool CDIBControl::SetFocused(bool focused) {
    const bool previous = m_bFocused;
    if (previous != focused) {
        m_bFocused = focused;
        InvalidateCache();
    }
    return previous;
}

int32_t CDIBControl::TakePendingCode() {
    int32_t code = -1;
    if (m_bClickPending)
        code = m_nClickCode;
    else if (m_bSecondaryPending)
        code = m_nSecondaryCode;
    m_bClickPending = false;
    m_bSecondaryPending = false;
    return code;
}

void CDIBControl::SetName(const char* name) { m_strName = name ? name : ""; }

void CDIBControl::SetName(const WCHAR* name) {
    const std::string ansi = win32::WideToAnsi(name ? name : u"");
    // Cut at a character boundary so that no lead byte is left without its second byte.
    size_t keep = 0;
    for (size_t i = 0; i < ansi.size();) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size() ? 2 : 1;
        if (i + step > DIB_NAME_MAX_BYTES) break;
        i += step;
        keep = i;
    }
    m_strName = ansi.substr(0, keep);
}

const WCHAR* CDIBControl::GetNameW() const {
    g_szSharedName[0] = 0;
    const int n = MultiByteToWideChar(CP_ACP, 0, m_strName.c_str(), -1, g_szSharedName, DIB_NAME_BUFFER_CHARS);
    if (n <= 0) g_szSharedName[0] = 0;
    g_szSharedName[DIB_NAME_BUFFER_CHARS - 1] = 0;
    return g_szSharedName;
}

void CDIBControl::LogName() const { g_Journal.Writef(JL_ERROR, u"Ctrl=%hs", m_strName.c_str()); }

bool CDIBControl::SetFont(const WCHAR* face, int32_t pointSize, int32_t weight) {
    if (m_hFont) DeleteObject(m_hFont);
    m_hFont = nullptr;
    m_nFontHeight = 0;
    m_strFontFace = face ? face : u"";
    m_nFontPointSize = pointSize;
    m_nFontWeight = weight;
    InvalidateCache();
    return true;
}

UINT CDIBControl::GetDrawTextFlags() const {
    switch (m_nAlignment) {
        case 1: return DT_CENTER;
        case 2: return DT_RIGHT;
        default: return DT_LEFT;
    }
}

void CDIBControl::ApplyBackground(HDC dc, COLORREF* previousColour, int* previousMode) {
    COLORREF colour;
    int mode;
    if (m_bTransparent) {
        colour = SetBkColor(dc, 0);
        mode = SetBkMode(dc, TRANSPARENT);
    } else {
        colour = SetBkColor(dc, m_crBackground);
        mode = SetBkMode(dc, OPAQUE);
    }
    if (previousColour) *previousColour = colour;
    if (previousMode) *previousMode = mode;
}

void CDIBControl::RestoreBackground(HDC dc, COLORREF colour, int mode) {
    SetBkColor(dc, colour);
    SetBkMode(dc, mode);
}

bool CDIBControl::PaintFromCache(HDC surface) {
    if (!m_hCache) return false;
    HDC source = CreateCompatibleDC(surface);
    if (!source) return false;
    HGDIOBJ old = SelectObject(source, m_hCache);
    const BOOL ok = BitBlt(surface, m_nX, m_nY, m_nWidth, m_nHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    if (!ok) return false;
    m_rcChanged = RECT{0, 0, 0, 0};
    m_bDrawn = true;
    return true;
}

void CDIBControl::StoreCache(HDC surface) {
    m_rcChanged = RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
    m_bDrawn = true;
    if (m_nWidth <= 0 || m_nHeight <= 0) return;
    if (!m_hCache) {
        m_hCache = gdi::CreateTopDownDib(surface, m_nWidth, m_nHeight, nullptr);
        if (!m_hCache) return;
    }
    HDC target = CreateCompatibleDC(surface);
    if (!target) return;
    HGDIOBJ old = SelectObject(target, m_hCache);
    const BOOL ok = BitBlt(target, 0, 0, m_nWidth, m_nHeight, surface, m_nX, m_nY, SRCCOPY);
    SelectObject(target, old);
    DeleteDC(target);
    if (!ok) InvalidateCache();
}

void CDIBControl::InvalidateCache() {
    if (m_hCache) DeleteObject(m_hCache);
    m_hCache = nullptr;
}

DIBChangeCallback CDIBControl::SetChangeCallback(DIBChangeCallback callback) {
    DIBChangeCallback previous = m_pfnChanged;
    m_pfnChanged = callback;
    return previous;
}

void CDIBControl::FireChanged() {
    if (m_pfnChanged) m_pfnChanged(m_strName.c_str());
    InvalidateCache();
}

float CDIBControl::PercentOfValue(int32_t value) const {
    if (m_nMax == m_nMin) return 0.0f;
    return static_cast<float>((static_cast<double>(value) - m_nMin) * 100.0 / (static_cast<double>(m_nMax) - m_nMin));
}

int32_t CDIBControl::ValueOfPercent(float percent) const {
    return m_nMin + static_cast<int32_t>(static_cast<double>(percent) * (static_cast<double>(m_nMax) - m_nMin) / 100.0);
}

void CDIBControl::ClearRuns() {
    for (RichTextRun& run : m_Runs) delete run.image;
    m_Runs.clear();
}

bool CDIBMinMax::SetMax(int32_t value) {
    if (value != m_nMax) InvalidateCache();
    m_nMax = value;
    return true;
}

bool CDIBMinMax::SetMin(int32_t value) {
    if (value != m_nMin) InvalidateCache();
    m_nMin = value;
    return true;
}

bool CDIBMinMax::SetRange(int32_t min, int32_t max, int32_t value) {
    if (min == m_nMin && max == m_nMax && value == m_nValue) return false;
    m_nMin = min;
    m_nMax = max;
    m_nValue = value;
    InvalidateCache();
    return true;
}

void CDIBMinMax::GetRange(int32_t* min, int32_t* max, int32_t* value) {
    if (min) *min = GetMin();
    if (max) *max = GetMax();
    if (value) *value = GetValue();
}
