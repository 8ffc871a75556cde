#include "DIBScrollBar.h"

#include <algorithm>
#include <cstdlib>

#include "DIBPaintHelpers.h"
#include "Journal.h"

CDIBScrollBar::CDIBScrollBar(CDIBDialog* dialog) : CDIBMinMax(dialog) { m_bTabStop = false; }

CDIBScrollBar::~CDIBScrollBar() = default;

void CDIBScrollBar::SetPageSize(int32_t page) {
    if (!m_bVertical) return;
    m_nPageSize = std::min(page, std::abs(m_nMax - m_nMin));
}

void CDIBScrollBar::WheelStep(int32_t delta) {
    int32_t value = m_nValue + (delta < 0 ? 1 : -1);
    if (value < m_nMax) value = m_nMax;
    if (value > m_nMin - m_nPageSize) value = m_nMin - m_nPageSize;
    m_nValue = value;
    InvalidateCache();
}

int32_t CDIBScrollBar::TrackPos(double value) const {
    const int32_t track = m_nHeight - m_nThumbExtra;
    if (m_nMax == m_nMin) return m_nY;
    return m_nY + static_cast<int32_t>(track * (m_nMax - value) / static_cast<double>(m_nMax - m_nMin));
}

bool CDIBScrollBar::GetThumbRect(RECT* thumb) const {
    if (!m_bVertical) {
        g_Journal.Writef(JL_CRITICAL, u"Horizontal scroll bars code not written and tested yet - ops!");
        return false;
    }
    if (m_nMin == m_nMax) return false;
    const int32_t other = m_nMin >= m_nMax ? m_nValue + m_nPageSize : m_nValue - m_nPageSize;
    thumb->left = m_nX;
    thumb->right = m_nX + m_nWidth;
    thumb->top = TrackPos(m_nValue);
    thumb->bottom = TrackPos(other) + m_nThumbExtra;
    return true;
}

void CDIBScrollBar::DragTo(int32_t y) {
    RECT thumb;
    if (!GetThumbRect(&thumb)) return;
    const int32_t thumbHeight = thumb.bottom - thumb.top;
    const int32_t travel = m_nHeight - thumbHeight;
    if (travel <= 0) return;  // the thumb fills the bar: nothing to drag
    // The thumb's top follows the pointer with the grab offset kept, less the dragged thumb's top edge.
    const int32_t edge = m_pSkin ? m_pSkin->GetTopEdgeHeight(DIBSLOT_SCROLLBAR_THUMB_DRAG) : 0;
    const int32_t top = std::clamp(y - m_nDragOffset - edge, m_nY, m_nY + travel);
    const double percent = (top - m_nY) * 100.0 / travel;
    const int32_t lower = std::min(m_nMin, m_nMax);
    const int32_t range = std::abs(m_nMax - m_nMin);
    const int32_t value = lower + static_cast<int32_t>((range - m_nPageSize) * percent / 100.0);
    if (value != m_nValue) {
        m_nValue = value;
        InvalidateCache();
    }
}

bool CDIBScrollBar::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel,
                            uint32_t buttons) {
    if (!m_bEnabled || !m_bVisible || !m_bVertical) return false;
    const bool inside = dibpaint::Inside(*this, x, y);
    const bool left = (buttons & DIBMOUSE_LEFT) != 0;
    if (left && down && inside) {
        RECT thumb;
        if (GetThumbRect(&thumb)) {
            const int32_t thumbHeight = thumb.bottom - thumb.top;
            m_bDragging = true;
            m_nDragAnchorY = y;
            InvalidateCache();
            if (y >= thumb.top && y < thumb.bottom) {
                m_nDragOffset = y - thumb.top;
            } else {
                // Above the thumb its top edge is grabbed, below it its bottom edge: the thumb jumps there.
                m_nDragOffset = y < thumb.top ? 0 : thumbHeight;
                DragTo(y);
            }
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
        return false;
    }
    if (m_bDragging && !left && wheel == 0) {
        DragTo(y);
        return true;
    }
    if (wheel != 0 && inside) {
        WheelStep(wheel);
        return true;
    }
    return CDIBControl::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}

bool CDIBScrollBar::OnKey(DIBKEY) { return false; }

bool CDIBScrollBar::Paint(HDC surface, HDC scratch, bool alpha) {
    if (!m_bVertical || !m_bVisible) return true;
    if (PaintFromCache(surface)) return true;
    bool ok = dibpaint::DrawSlot(m_pSkin, scratch, DIBSLOT_SCROLLBAR_BACK, surface, m_nX, m_nY, m_nWidth, m_nHeight,
                                 alpha, DIBPARTS_FRAME);
    RECT thumb;
    if (m_nMin != m_nMax && GetThumbRect(&thumb)) {
        const int32_t slot = m_bDragging ? DIBSLOT_SCROLLBAR_THUMB_DRAG : DIBSLOT_SCROLLBAR_THUMB;
        const int32_t minimum = m_pSkin ? 2 * m_pSkin->GetTopEdgeHeight(slot) + 2 : 2;
        if (thumb.bottom - thumb.top < minimum) thumb.bottom = thumb.top + minimum;
        thumb.top = std::max<int32_t>(thumb.top, m_nY);
        thumb.bottom = std::min<int32_t>(thumb.bottom, m_nY + m_nHeight);
        if (thumb.bottom > thumb.top)
            ok = dibpaint::DrawSlot(m_pSkin, scratch, slot, surface, thumb.left, thumb.top, thumb.right - thumb.left,
                                    thumb.bottom - thumb.top, alpha, DIBPARTS_CENTER) &&
                 ok;
    }
    StoreCache(surface);
    return ok;
}
