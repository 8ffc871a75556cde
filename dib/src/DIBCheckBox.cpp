#include "DIBCheckBox.h"

#include "DIBPaintHelpers.h"

CDIBCheckBox::CDIBCheckBox(CDIBDialog* dialog) : CDIBControl(dialog) {
    m_nAlignment = 0;
    m_bTabStop = true;
}

CDIBCheckBox::~CDIBCheckBox() = default;

void CDIBCheckBox::SetChecked(bool checked) {
    if (checked == m_bChecked) return;
    m_bChecked = checked;
    m_nValue = checked ? 1 : 0;
    InvalidateCache();
}

void CDIBCheckBox::SetPressed(bool pressed) {
    if (pressed == m_bPressed) return;
    m_bPressed = pressed;
    InvalidateCache();
}

bool CDIBCheckBox::SetValue(int32_t value) {
    if ((value != 0) == m_bChecked) return false;
    SetChecked(value != 0);
    return true;
}

int32_t CDIBCheckBox::GetValue() { return m_bChecked ? 1 : 0; }

void CDIBCheckBox::Activate() {
    SetChecked(!m_bChecked);
    FireChanged();
}

bool CDIBCheckBox::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel, uint32_t buttons) {
    if (m_bEnabled && m_bVisible && (buttons & DIBMOUSE_LEFT)) {
        const bool inside = dibpaint::Inside(*this, x, y);
        if (down && inside) {
            SetPressed(true);
            return true;
        }
        if (!down && m_bPressed) {
            SetPressed(false);
            if (inside) Activate();
            return true;
        }
    }
    return CDIBControl::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}

bool CDIBCheckBox::OnChar(WCHAR ch) {
    if ((ch != 32 && ch != 13) || !m_bFocused || !m_bEnabled || !m_bVisible) return false;
    Activate();
    return true;
}

bool CDIBCheckBox::Paint(HDC surface, HDC, bool alpha) {
    if (!m_bVisible) return true;
    if (PaintFromCache(surface)) return true;
    int32_t tickWidth = 0;
    if (m_pSkin)
        tickWidth = m_pSkin->DrawTick(IsRadioButton(), m_bPressed, m_bChecked, m_bFocused, surface, m_nX, m_nY,
                                      m_nWidth, m_nHeight, alpha, m_bEnabled ? 255 : 80);
    const WCHAR* text = m_pszCaption ? m_pszCaption : GetText();
    if (text && text[0]) {
        const COLORREF colour = m_bFocused ? m_crFocus : m_bEnabled ? m_crText : m_crDisabled;
        const COLORREF previousColour = SetTextColor(surface, colour);
        COLORREF bkColour;
        int bkMode;
        ApplyBackground(surface, &bkColour, &bkMode);
        RECT rc = {m_nX + m_nCharWidth / 2 + tickWidth, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
        DrawTextW(surface, text, -1, &rc, GetDrawTextFlags() | DT_SINGLELINE | DT_VCENTER);
        RestoreBackground(surface, bkColour, bkMode);
        SetTextColor(surface, previousColour);
    }
    StoreCache(surface);
    return true;
}

CDIBRadioButton::CDIBRadioButton(CDIBDialog* dialog) : CDIBCheckBox(dialog) {}

CDIBRadioButton::~CDIBRadioButton() = default;

void CDIBRadioButton::Activate() {
    SetChecked(true);
    FireChanged();
}

bool CDIBRadioButton::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel,
                              uint32_t buttons) {
    // A release outside after a press inside still checks the button: the dialog already unchecked its
    // neighbours when it took the press.
    if (m_bEnabled && m_bVisible && (buttons & DIBMOUSE_LEFT) && !down && m_bPressed &&
        !dibpaint::Inside(*this, x, y)) {
        SetPressed(false);
        Activate();
        return true;
    }
    return CDIBCheckBox::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}
