#include "DIBGroupBox.h"

#include "DIBPaintHelpers.h"

CDIBGroupBox::CDIBGroupBox(CDIBDialog* dialog) : CDIBControl(dialog) { m_bTabStop = false; }

CDIBGroupBox::~CDIBGroupBox() = default;

bool CDIBGroupBox::Paint(HDC surface, HDC scratch, bool alpha) {
    if (!m_bVisible) return true;
    if (PaintFromCache(surface)) return true;
    // The whole style with alpha; without alpha its frame only, over what the dialog painted.
    const bool ok = dibpaint::DrawSlot(m_pSkin, scratch, DIBSLOT_GROUPBOX, surface, m_nX, m_nY, m_nWidth, m_nHeight,
                                       false, alpha ? DIBPARTS_ALL : DIBPARTS_FRAME);
    StoreCache(surface);
    return ok;
}
