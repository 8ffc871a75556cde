#include "DIBListBox.h"

#include <algorithm>
#include <cstring>

#include "DIBPaintHelpers.h"

namespace {

const WCHAR kColourItemPrefix[] = u"<!!><!!RGB:";
const int32_t kColourItemPrefixLength = 11;

}  // namespace

CDIBListBox::CDIBListBox(CDIBDialog* dialog) : CDIBControl(dialog) {
    m_bNoRichText = true;
    m_bTabStop = true;
}

CDIBListBox::~CDIBListBox() = default;

void CDIBListBox::SetScrollBar(CDIBScrollBar* bar) {
    m_pVScrollBar = bar;
    UpdateScrollBar();
}

void CDIBListBox::ReplaceText(const std::u16string& text) {
    FreeText();
    if (!text.empty()) {
        m_pszText = new WCHAR[text.size() + 1];
        std::memcpy(m_pszText, text.c_str(), sizeof(WCHAR) * (text.size() + 1));
        m_strSourceText = text;  // a later SetText of the same lines is no change, of other lines is one
    }
    CountItems();
}

void CDIBListBox::CountItems() {
    m_nCount = 0;
    if (!m_pszText) return;
    m_nCount = 1;
    for (const WCHAR* p = m_pszText; *p; ++p)
        if (*p == u'\n') ++m_nCount;
}

int32_t CDIBListBox::ItemStart(int32_t index) const {
    if (!m_pszText || index < 0 || index >= m_nCount) return -1;
    int32_t pos = 0;
    for (int32_t i = 0; i < index; ++i) {
        while (m_pszText[pos] && m_pszText[pos] != u'\n') ++pos;
        if (!m_pszText[pos]) return -1;
        ++pos;
    }
    return pos;
}

int32_t CDIBListBox::ItemLength(int32_t start) const {
    int32_t length = 0;
    while (m_pszText[start + length] && m_pszText[start + length] != u'\n') ++length;
    return length;
}

bool CDIBListBox::SetText(const WCHAR* text) {
    if (!CDIBControl::SetText(text)) return false;
    std::fill(std::begin(m_ItemData), std::end(m_ItemData), 0);
    CountItems();
    KeepSelectionInView();
    UpdateScrollBar();
    return true;
}

void CDIBListBox::KeepSelectionInView() {
    const int32_t rows = m_nVisibleRows;
    if (m_nSelection > m_nCount) {
        m_nSelection = m_nCount;
        m_nTopItem = m_nSelection - rows + 1;
    }
    if (m_nSelection < 1 && m_nCount > 0) m_nSelection = 1;
    if (m_nTopItem > m_nCount - rows + 1) m_nTopItem = m_nCount - rows + 1;
    if (m_nSelection < m_nTopItem) m_nTopItem = m_nSelection;
    if (m_nSelection >= m_nTopItem + rows - 1) m_nTopItem = m_nSelection - rows + 1;
    if (m_nTopItem < 1) m_nTopItem = 1;
    m_nValue = m_nSelection;
}

void CDIBListBox::UpdateScrollBar() {
    if (!m_pVScrollBar) return;
    if (m_nCount <= m_nVisibleRows)
        m_pVScrollBar->SetRange(1, 1, 1);
    else
        m_pVScrollBar->SetRange(m_nCount + 1, 1, m_nTopItem);
    m_pVScrollBar->SetPageSize(m_nVisibleRows - 1);
}

bool CDIBListBox::SetValue(int32_t value) {
    const int32_t selection = m_nCount == 0 ? 0 : std::clamp(value, 1, m_nCount);
    if (selection != m_nSelection) InvalidateCache();
    m_nSelection = selection;
    KeepSelectionInView();
    UpdateScrollBar();
    return true;
}

int32_t CDIBListBox::GetValue() { return m_nSelection; }

void CDIBListBox::Select(int32_t selection, bool byUser) {
    m_nSelection = selection;
    m_nValue = selection;
    InvalidateCache();
    if (byUser && m_pfnSelection) m_pfnSelection(1, m_nSelection);
}

bool CDIBListBox::GetItemText(int32_t index, WCHAR* buffer, int32_t length) {
    if (!buffer || length < 1) return false;
    buffer[0] = 0;
    if (index < 1 || index > m_nCount) return false;
    const int32_t start = ItemStart(index - 1);
    if (start < 0) return false;
    const int32_t count = std::min(ItemLength(start), length - 1);
    std::memcpy(buffer, m_pszText + start, sizeof(WCHAR) * count);
    buffer[count] = 0;
    return true;
}

void CDIBListBox::SetSkin(CDIBSkin* skin) {
    CDIBControl::SetSkin(skin);
    if (m_pVScrollBar) m_pVScrollBar->SetSkin(skin);
    if (m_pHScrollBar) m_pHScrollBar->SetSkin(skin);
}

void CDIBListBox::SetVisible(bool visible) {
    CDIBControl::SetVisible(visible);
    if (m_pVScrollBar) m_pVScrollBar->SetVisible(visible);
    if (m_pHScrollBar) m_pHScrollBar->SetVisible(visible);
}

void CDIBListBox::Measure(HDC dc) {
    const int32_t frame = m_pSkin ? m_pSkin->GetTopEdgeHeight(DIBSLOT_LISTBOX) : 0;
    const int32_t selectionEdge = m_pSkin ? m_pSkin->GetTopEdgeHeight(DIBSLOT_LISTBOX_SELECTION_IDLE) : 0;
    m_nRowHeight = dibpaint::SampleHeight(dc, DT_SINGLELINE) + 2 * selectionEdge;
    // A list lower than one row still shows one (cut) row.
    m_nVisibleRows = m_nRowHeight > 0 ? std::max(1, (m_nHeight - 2 * frame) / m_nRowHeight) : 1;
    m_bMeasured = true;
}

bool CDIBListBox::OnChar(WCHAR ch) {
    if (!m_bEnabled || !m_bVisible || !m_bFocused) return false;
    if (ch != 13) return false;
    m_bActivated = true;
    FireChanged();
    return true;
}

bool CDIBListBox::OnKey(DIBKEY key) {
    if (!m_bEnabled || !m_bVisible || !m_bFocused) return false;
    const BYTE first = DibKeyFirst(key);
    if (first != 0 && first != DIBKEY_EXTENDED_PREFIX) return OnChar(first);
    int32_t selection = m_nSelection;
    switch (DibKeySecond(key)) {
        case 'G': selection = 1; break;  // Home
        case 'H':
        case 'K': selection = std::max(1, selection - 1); break;  // Up, Left
        case 'M':
        case 'P': selection = std::min(m_nCount, selection + 1); break;  // Right, Down
        case 'O': selection = m_nCount; break;                           // End
        default: return false;
    }
    if (m_nCount == 0) selection = 0;
    Select(selection, true);
    KeepSelectionInView();
    UpdateScrollBar();
    FireChanged();
    return true;
}

bool CDIBListBox::OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel, uint32_t buttons) {
    if (!m_bEnabled || !m_bVisible || !dibpaint::Inside(*this, x, y)) return false;
    const bool left = (buttons & DIBMOUSE_LEFT) != 0;
    if (wheel != 0 && !left) {
        if (m_pVScrollBar) m_pVScrollBar->WheelStep(wheel);
        return true;
    }
    if (down && left) {
        if (m_nRowHeight > 0) {
            if (m_pVScrollBar && m_pVScrollBar->GetValue() >= 1) m_nTopItem = m_pVScrollBar->GetValue();
            const int32_t frame = m_pSkin ? m_pSkin->GetTopEdgeHeight(DIBSLOT_LISTBOX) : 0;
            const int32_t selection = std::min((y - m_nY - frame) / m_nRowHeight + m_nTopItem, m_nCount);
            Select(selection, true);
        }
        return true;
    }
    return CDIBControl::OnMouse(x, y, down, extra1, extra2, wheel, buttons);
}

bool CDIBListBox::Paint(HDC surface, HDC scratch, bool alpha) {
    const HGDIOBJ previousFont = dibpaint::SelectOwnFont(surface, &m_hFont, m_nFontPointSize, m_nFontWeight,
                                                         m_strFontFace, &m_nFontHeight);
    Measure(surface);
    if (m_pVScrollBar && m_pVScrollBar->GetValue() != m_nTopItem) InvalidateCache();
    bool ok = true;
    if (m_bVisible && !PaintFromCache(surface)) {
        ok = dibpaint::DrawSlot(m_pSkin, scratch, DIBSLOT_LISTBOX, surface, m_nX, m_nY, m_nWidth, m_nHeight, alpha,
                                DIBPARTS_FRAME);
        const COLORREF previousColour = ::GetTextColor(surface);
        if (m_pszText) {
            if (m_pVScrollBar && m_pVScrollBar->GetValue() >= 1) m_nTopItem = m_pVScrollBar->GetValue();
            const int32_t e = m_pSkin ? m_pSkin->GetLeftEdgeWidth(DIBSLOT_LISTBOX) : 0;
            const int32_t frameBottom = m_nY + m_nHeight - (m_pSkin ? m_pSkin->GetTopEdgeHeight(DIBSLOT_LISTBOX) : 0);
            RECT row = {m_nX + e, m_nY + e, m_nX + m_nWidth - 2 * e + 2, m_nY + e + m_nRowHeight};
            COLORREF bkColour;
            int bkMode;
            ApplyBackground(surface, &bkColour, &bkMode);
            int32_t start = 0, drawn = 0;
            for (int32_t item = 1; item <= m_nCount && drawn < m_nVisibleRows; ++item) {
                const int32_t length = ItemLength(start);
                const int32_t next = start + length + (m_pszText[start + length] ? 1 : 0);
                if (item < m_nTopItem) {
                    start = next;
                    continue;
                }
                RECT cut = row;
                if (cut.bottom > frameBottom) cut.bottom = frameBottom;
                COLORREF colour = m_crText;
                if (item == m_nSelection) {
                    ok = dibpaint::DrawSlot(m_pSkin, scratch,
                                            m_bFocused ? DIBSLOT_LISTBOX_SELECTION_FOCUS
                                                       : DIBSLOT_LISTBOX_SELECTION_IDLE,
                                            surface, cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top,
                                            alpha, DIBPARTS_FRAME) &&
                         ok;
                    colour = m_crSelected;
                }
                const WCHAR* text = m_pszText + start;
                int32_t shown = length;
                if (length >= kColourItemPrefixLength &&
                    _wcsnicmp(text, kColourItemPrefix, kColourItemPrefixLength) == 0) {
                    std::u16string item16(text, length);
                    int32_t pos = 4;
                    COLORREF tagColour = (COLORREF)-1;
                    int32_t imageId = 0, imageModule = 0;
                    if (ParseRichTag(item16.c_str(), &pos, &tagColour, &imageId, &imageModule) &&
                        tagColour != (COLORREF)-1) {
                        colour = tagColour;
                        text += pos + 1;
                        shown = length - (pos + 1);
                    }
                }
                SetTextColor(surface, colour);
                RECT textRect = {cut.left + e, cut.top - 2, cut.right - (2 * e - 2), cut.bottom};
                DrawTextW(surface, text, shown, &textRect, DT_SINGLELINE | DT_VCENTER);
                row.top += m_nRowHeight;
                row.bottom += m_nRowHeight;
                ++drawn;
                start = next;
            }
            RestoreBackground(surface, bkColour, bkMode);
        }
        UpdateScrollBar();
        StoreCache(surface);
        SetTextColor(surface, previousColour);
    }
    if (previousFont) SelectObject(surface, previousFont);
    return ok;
}

DIBRESULT CDIBListBox::Notify(int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG c) {
    switch (msg) {
        case EDibMsg_ListBox_SetSelectionCallback:
            m_pfnSelection = (a == 0 || a == -1) ? nullptr : reinterpret_cast<DIBSelectionCallback>(a);
            *handled = true;
            return DIBRESULT_DONE;
        case EDibMsg_ListBox_TakeActivated: {
            const bool activated = m_bActivated;
            m_bActivated = false;
            *handled = true;
            return activated ? 1 : 0;
        }
        case 47: return DIBRESULT_DONE;
        case EDibMsg_ListBox_GetCount: *handled = true; return m_nCount;
        case EDibMsg_ListBox_GetTextLength: *handled = true; return m_pszText ? lstrlenW(m_pszText) : -1;
        case EDibMsg_ListBox_DeleteItem: {
            if (a == -1) return DIBRESULT_DONE;
            *handled = true;
            if (a < 0 || a >= m_nCount) return DIBRESULT_DONE;
            const int32_t index = static_cast<int32_t>(a);
            const int32_t start = ItemStart(index);
            const int32_t length = ItemLength(start);
            std::u16string text(m_pszText);
            if (index == m_nCount - 1 && index > 0)
                text.erase(start - 1, length + 1);  // the last item and the line break before it
            else
                text.erase(start, length + (m_pszText[start + length] ? 1 : 0));
            ReplaceText(text);
            if (index < DIB_LISTBOX_DATA_SLOTS) {
                std::memmove(&m_ItemData[index], &m_ItemData[index + 1],
                             sizeof(int32_t) * (DIB_LISTBOX_DATA_SLOTS - 1 - index));
                m_ItemData[DIB_LISTBOX_DATA_SLOTS - 1] = 0;
            }
            KeepSelectionInView();
            UpdateScrollBar();
            InvalidateCache();
            return DIBRESULT_DONE;
        }
        case EDibMsg_ListBox_AddItem: {
            const WCHAR* item = reinterpret_cast<const WCHAR*>(a);
            if (a == -1 || !item) return DIBRESULT_DONE;
            *handled = true;
            std::u16string text = m_pszText ? std::u16string(m_pszText) + u"\n" + item : std::u16string(item);
            ReplaceText(text);
            if (m_nCount >= 1 && m_nCount <= DIB_LISTBOX_DATA_SLOTS) m_ItemData[m_nCount - 1] = 0;
            KeepSelectionInView();
            UpdateScrollBar();
            InvalidateCache();
            return m_nCount;
        }
        case EDibMsg_ListBox_FindItem: {
            const WCHAR* item = reinterpret_cast<const WCHAR*>(a);
            if (a == -1 || !item) return DIBRESULT_DONE;
            *handled = true;
            if (!m_pszText) return -1;
            const int32_t wanted = lstrlenW(item);
            int32_t start = 0;
            for (int32_t index = 0; index < m_nCount; ++index) {
                const int32_t length = ItemLength(start);
                if (length == wanted && std::memcmp(m_pszText + start, item, sizeof(WCHAR) * length) == 0) return index;
                start += length + 1;
            }
            return -1;
        }
        case EDibMsg_ListBox_SetItemData:
        case EDibMsg_ListBox_GetItemData: {
            if (a == -1 || b == -1 || a < 0 || a >= m_nCount || a >= DIB_LISTBOX_DATA_SLOTS) return DIBRESULT_DONE;
            *handled = true;
            if (msg == EDibMsg_ListBox_SetItemData) {
                m_ItemData[a] = static_cast<int32_t>(b);
                return DIBRESULT_DONE;
            }
            const int32_t data = m_ItemData[a];
            if (b != 0) m_ItemData[a] = 0;
            return data;
        }
        default: return CDIBControl::Notify(msg, handled, a, b, c);
    }
}
