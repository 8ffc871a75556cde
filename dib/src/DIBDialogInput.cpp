// CDIBDialog input: mouse with dragging and outside clicks, characters with Tab, keys.
#include "DIBDialog.h"

bool CDIBDialog::OnMouse(int32_t x, int32_t y, int32_t* code, bool down, BYTE extra1, BYTE extra2, int32_t wheel,
                         uint32_t buttons) {
    if (code) *code = -1;
    if (!m_bVisible) return false;
    if (!m_bEnabled) return true;

    const bool scaled = m_nDisplayWidth > 0 && m_nDisplayHeight > 0;
    const int32_t shownWidth = scaled ? m_nDisplayWidth : m_nSurfaceWidth;
    const int32_t shownHeight = scaled ? m_nDisplayHeight : m_nSurfaceHeight;
    const bool inside = x >= m_nScreenX && x <= m_nScreenX + shownWidth && y >= m_nScreenY &&
                        y <= m_nScreenY + shownHeight;
    // Screen position for dragging; surface scale for the controls.
    const int32_t screenX = x, screenY = y;
    if (inside && scaled) {
        x = m_nScreenX + static_cast<int32_t>(static_cast<int64_t>(x - m_nScreenX) * m_nSurfaceWidth / m_nDisplayWidth);
        y = m_nScreenY +
            static_cast<int32_t>(static_cast<int64_t>(y - m_nScreenY) * m_nSurfaceHeight / m_nDisplayHeight);
    }

    const bool release = buttons != 0 && !down;
    bool dragStart = down && (buttons & DIBMOUSE_LEFT) != 0;
    if (m_bDragging && buttons == 0) {
        m_nScreenX += screenX - m_nLastMouseX;
        m_nScreenY += screenY - m_nLastMouseY;
        m_bMoved = true;
    }
    m_nLastMouseX = screenX;
    m_nLastMouseY = screenY;
    if (release) {
        m_bDragging = false;
        dragStart = false;
    }

    CDIBControl* firstTaker = nullptr;
    size_t firstIndex = 0;
    if (inside || release) {
        for (size_t i = 0; i < m_Controls.size(); ++i) {
            CDIBControl* control = m_Controls[i];
            if (!control->OnMouse(x - m_nScreenX, y - m_nScreenY, down, extra1, extra2, wheel, buttons)) continue;
            const int32_t pending = control->TakePendingCode();
            if (code) *code = pending;
            if (!firstTaker) {
                firstTaker = control;
                firstIndex = i;
            }
        }
        if (firstTaker) {
            m_bNeedsPaint = true;
            if (down) {
                dragStart = false;
                if (firstTaker->IsRadioButton()) UncheckRadioGroup(firstIndex);
            }
        }
    }
    if (dragStart && m_bDraggable) m_bDragging = true;
    if (firstTaker) {
        for (CDIBControl* control : m_Controls)
            if (control != firstTaker) control->SetFocused(false);
        // The taker's picture is made again for the event it took, also when it already had the focus (a
        // second click on a help link in the same place).
        firstTaker->SetFocused(true);
        firstTaker->InvalidateCache();
    }
    if (!inside) {
        m_bHover = false;
        if (!m_bNeedsPaint && m_bDetectOutsideClicks && release) m_bOutsideClick = true;
    } else {
        m_bHover = true;
    }
    return inside;
}

bool CDIBDialog::OnChar(WCHAR ch) {
    if (!m_bVisible) return false;
    if (!m_bEnabled) return true;
    for (size_t i = 0; i < m_Controls.size(); ++i) {
        if (!m_Controls[i]->OnChar(ch)) continue;
        m_bNeedsPaint = true;
        if (m_Controls[i]->IsRadioButton()) UncheckRadioGroup(i);
        return true;
    }
    if (ch == 9) {
        FocusNext();
        m_bNeedsPaint = true;
        return true;
    }
    return false;
}

void CDIBDialog::OnKey(DIBKEY key) {
    if (!m_bEnabled) return;
    for (CDIBControl* control : m_Controls) {
        if (control->OnKey(key)) {
            m_bNeedsPaint = true;
            return;
        }
    }
}
