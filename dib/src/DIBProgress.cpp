#include "DIBProgress.h"

#include <algorithm>

#include "DIBPaintHelpers.h"

CDIBProgress::CDIBProgress(CDIBDialog* dialog) : CDIBMinMax(dialog) {
    m_bTabStop = false;
    m_nMin = 0;
    m_nMax = 100;
    m_nValue = 50;
}

CDIBProgress::~CDIBProgress() = default;

RECT CDIBProgress::GetBarRect() const {
    RECT bar = {m_nX, m_nY, m_nX, m_nY + m_nHeight};
    if (m_nMin == m_nMax || m_nWidth < 1) return bar;
    const int32_t low = std::min(m_nMin, m_nMax), high = std::max(m_nMin, m_nMax);
    const int32_t value = std::clamp(m_nValue, low, high);
    if (value == m_nMin) return bar;
    const int64_t filled = static_cast<int64_t>(value - m_nMin) * m_nWidth / (m_nMax - m_nMin);
    const int32_t width = static_cast<int32_t>(std::clamp<int64_t>(filled, 0, m_nWidth));
    if (m_nMin < m_nMax) {
        bar.right = m_nX + width;
    } else {
        bar.left = m_nX + m_nWidth - width;
        bar.right = m_nX + m_nWidth;
    }
    return bar;
}

bool CDIBProgress::Paint(HDC surface, HDC scratch, bool alpha) {
    if (!m_bVisible) return true;
    if (PaintFromCache(surface)) return true;
    bool ok = dibpaint::DrawSlot(m_pSkin, scratch, DIBSLOT_PROGRESS_BACK, surface, m_nX, m_nY, m_nWidth, m_nHeight,
                                 alpha, DIBPARTS_FRAME);
    if (m_nMin == m_nMax) return ok;  // an empty range shows the track only, and is drawn again next time
    if (m_nWidth < 1) return false;
    const RECT bar = GetBarRect();
    if (bar.right > bar.left)
        ok = dibpaint::DrawSlot(m_pSkin, scratch, DIBSLOT_PROGRESS_BAR, surface, bar.left, bar.top,
                                bar.right - bar.left, bar.bottom - bar.top, alpha, DIBPARTS_CENTER) &&
             ok;
    StoreCache(surface);
    return ok;
}

CDIBSlider::CDIBSlider(CDIBDialog* dialog) : CDIBMinMax(dialog) {
    m_bTabStop = true;
    m_nMin = 0;
    m_nMax = 100;
    m_nValue = 50;
}

CDIBSlider::~CDIBSlider() = default;

int32_t CDIBSlider::GetThumbLeft() const {
    if (m_nMax == m_nMin) return m_nX;
    return m_nX + static_cast<int32_t>(static_cast<int64_t>(m_nWidth - 16) * (m_nValue - m_nMin) / (m_nMax - m_nMin));
}

void CDIBSlider::DragTo(int32_t x) {
    const int32_t low = m_nX + 8, high = m_nX + m_nWidth - 8;
    if (high <= low) return;  // no span to slide in
    const int32_t centre = std::clamp(m_nX + m_nGrabOffset + 8 + (x - m_nDragAnchorX), low, high);
    const double percent = (centre - low) * 100.0 / (high - low);
    const double t = (m_nMax - m_nMin) * percent / 100.0;
    const int32_t whole = static_cast<int32_t>(t);
    const int32_t value = m_nMin + whole + (t - whole > 0.5 ? 1 : 0);
    if (value != m_nValue) {
        m_nValue = value;
        FireChanged();
    }
    InvalidateCache();
}

void CDIBSlider::StepTo(int32_t value) {
    if (value == m_nValue) return;
    m_nValue = value;
    FireChanged();
}

bool CDIBSlider::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel, uint32_t buttons) {
    if (m_bEnabled && m_bVisible) {
        const bool inside = dibpaint::Inside(*this, x, y);
        const bool left = (buttons & DIBMOUSE_LEFT) != 0;
        if (left && down && inside) {
            const int32_t thumb = GetThumbLeft();
            if (x >= thumb && x <= thumb + 16) {
                m_bDragging = true;
                m_nDragAnchorX = x;
                m_nGrabOffset = thumb - m_nX;
                InvalidateCache();
            }
            return true;
        }
        if (left && !down && inside) {
            if (m_bDragging) InvalidateCache();
            m_bDragging = false;
            return true;
        }
        if (left && !inside) {
            if (m_bDragging) InvalidateCache();
            m_bDragging = false;
        } else if (m_bDragging) {
            DragTo(x);
            return true;
        }
    }
    return CDIBControl::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}

bool CDIBSlider::OnKey(DIBKEY key) {
    if (!m_bEnabled || !m_bVisible || !m_bFocused) return false;
    const BYTE first = DibKeyFirst(key);
    if (first != 0 && first != DIBKEY_EXTENDED_PREFIX) return OnChar(first);
    switch (DibKeySecond(key)) {
        case 'G': StepTo(m_nMin); break;  // Home
        case 'H':
        case 'K': StepTo(std::max(m_nMin, m_nValue - 1)); break;  // Up, Left
        case 'M':
        case 'P': StepTo(std::min(m_nMax, m_nValue + 1)); break;  // Right, Down
        case 'O': StepTo(m_nMax); break;                          // End
        default: return false;
    }
    InvalidateCache();
    return true;
}

bool CDIBSlider::Paint(HDC surface, HDC scratch, bool alpha) {
    if (!m_bVisible) return true;
    if (PaintFromCache(surface)) return true;
    bool ok = dibpaint::DrawSlot(m_pSkin, scratch, DIBSLOT_SLIDER_BACK, surface, m_nX + 8, m_nY + m_nHeight / 2 - 8,
                                 m_nWidth - 16, 16, alpha, DIBPARTS_FRAME);
    const int32_t slot = !m_bEnabled ? DIBSLOT_BUTTON_IDLE : m_bDragging ? 15 : DIBSLOT_SLIDER_THUMB;
    ok = dibpaint::DrawSlot(m_pSkin, scratch, slot, surface, GetThumbLeft(), m_nY, 16, m_nHeight, alpha, -1) && ok;
    StoreCache(surface);
    return ok;
}
