// CDIBDialog: controls, dialog units, painting, focus, dialog messages and name-addressed operations.
#include "DIBDialog.h"

#include <cstring>

#include "Journal.h"
#include "win32/text.h"

namespace {

// One pen and brush for every dialog's paint, made with the first dialog and deleted with the last.
HPEN g_hDialogPen = nullptr;
HBRUSH g_hDialogBrush = nullptr;
int32_t g_nDialogCount = 0;

// Until a dialog font has been made once, its diagnostics go to the journal.
bool g_bDialogFontReported = false;

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void Grow(RECT& into, const RECT& r, bool* first) {
    if (IsEmpty(r)) return;
    if (*first) {
        into = r;
        *first = false;
        return;
    }
    if (r.left < into.left) into.left = r.left;
    if (r.top < into.top) into.top = r.top;
    if (r.right > into.right) into.right = r.right;
    if (r.bottom > into.bottom) into.bottom = r.bottom;
}

}  // namespace

CDIBDialog::CDIBDialog() {
    if (g_nDialogCount++ == 0) {
        g_hDialogPen = CreatePen(PS_SOLID, 1, 0xC8C8C8);
        g_hDialogBrush = CreateSolidBrush(0x00FF00);
    }
}

CDIBDialog::~CDIBDialog() {
    EndPaint();
    DeleteControls();
    delete m_pIconImage;
    m_pIconImage = nullptr;
    if (m_hPaintFont) DeleteObject(m_hPaintFont);
    m_hPaintFont = nullptr;
    if (--g_nDialogCount == 0) {
        if (g_hDialogPen) DeleteObject(g_hDialogPen);
        if (g_hDialogBrush) DeleteObject(g_hDialogBrush);
        g_hDialogPen = nullptr;
        g_hDialogBrush = nullptr;
    }
}

bool CDIBDialog::TranslateKey(uint32_t virtualKey, BYTE* twoBytes) {
    m_nLastKey = static_cast<int32_t>(virtualKey);
    return CDIBWindow::TranslateKey(virtualKey, twoBytes);
}

void CDIBDialog::SetName(const char* name) {
    if (name && strlen(name) < 63) {
        strcpy(m_szName, name);
    }
}

void CDIBDialog::AttachControl(CDIBControl* control) {
    if (!control) return;
    control->SetCharWidth(m_nCellWidth);
    control->SetSkin(m_pSkin);
}

void CDIBDialog::AddControl(CDIBControl* control) {
    if (!control) return;
    AttachControl(control);
    m_Controls.push_back(control);
}

void CDIBDialog::DeleteControls() {
    // A control may look at its dialog's list while it goes (a list box and its bar): take it out first.
    std::vector<CDIBControl*> controls;
    controls.swap(m_Controls);
    for (CDIBControl* control : controls) delete control;
    m_nRememberedIndex = SIZE_MAX;
}

CDIBControl* CDIBDialog::FindControl(const char* name) {
    if (!name) return nullptr;
    for (size_t i = 0; i < m_Controls.size(); ++i) {
        if (strcmp(m_Controls[i]->GetName(), name) == 0) {
            m_nRememberedIndex = i;
            return m_Controls[i];
        }
    }
    return nullptr;
}

size_t CDIBDialog::IndexOf(const CDIBControl* control) const {
    for (size_t i = 0; i < m_Controls.size(); ++i)
        if (m_Controls[i] == control) return i;
    return SIZE_MAX;
}

void CDIBDialog::SetFontFace(const WCHAR* face) { m_strFontFace = face ? face : u""; }

int32_t CDIBDialog::DluToPixelX(int32_t dlu) const { return MulDiv(dlu, m_nCellWidth, 4); }
int32_t CDIBDialog::DluToPixelY(int32_t dlu) const { return MulDiv(dlu, m_nCellHeight, 8); }
int32_t CDIBDialog::PixelToDluX(int32_t px) const { return m_nCellWidth ? px * 4 / m_nCellWidth : 0; }
int32_t CDIBDialog::PixelToDluY(int32_t px) const { return m_nCellHeight ? px * 8 / m_nCellHeight : 0; }

void CDIBDialog::LayoutControl(CDIBControl* control) const {
    int32_t x, y, w, h;
    control->GetDluPos(&x, &y);
    control->GetDluSize(&w, &h);
    control->SetPos(DluToPixelX(x), DluToPixelY(y));
    control->SetSize(DluToPixelX(w), DluToPixelY(h));
}

void CDIBDialog::AdjustDialogSize(int32_t dluWidth, int32_t dluHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    const int logPixelsY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    HFONT font = CreateFontW(-MulDiv(m_nPointSize, logPixelsY, 72), 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                             0, 0, VARIABLE_PITCH, m_strFontFace.c_str());
    if (!font) {
        g_Journal.Writef(JL_ERROR, u"DibDlg: AdjustDialogSize() Font create failled!");
    } else {
        m_nCellWidth = m_nPointSize * 9 / 10;
        m_nCellHeight = m_nPointSize * 16 / 10;
        if (!g_bDialogFontReported && dc) {
            g_bDialogFontReported = true;
            WCHAR face[LF_FACESIZE] = {};
            GetTextFaceW(dc, LF_FACESIZE, face);
            g_Journal.Writef(JL_INFO, u"DibDlg: Native font[%s]", face);
            g_Journal.Writef(JL_INFO, u"DibDlg: LOGPIXELSX/Y=%d/%d, HORZRES/VERTRES=%d/%d",
                             GetDeviceCaps(dc, LOGPIXELSX), logPixelsY, GetDeviceCaps(dc, HORZRES),
                             GetDeviceCaps(dc, VERTRES));
            HGDIOBJ old = SelectObject(dc, font);
            WCHAR fontFace[LF_FACESIZE] = {};
            GetTextFaceW(dc, LF_FACESIZE, fontFace);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            g_Journal.Writef(JL_INFO, u"DibDlg: Dlg font[%s] %dpt (scaled %dpt)", fontFace, m_nPointSize, m_nPointSize);
            g_Journal.Writef(JL_INFO, u"DibDlg: Forced -> Char W(Ave)=%d [Adj=%d] Char H=%d", m_nCellWidth * 65 / 100,
                             m_nCellWidth, m_nCellHeight);
            g_Journal.Writef(JL_INFO, u"DibDlg: Font's -> Char W(Ave)=%d [Adj=%d] Char H=%d",
                             static_cast<int32_t>(metrics.tmAveCharWidth),
                             static_cast<int32_t>(metrics.tmAveCharWidth * 100 / 65),
                             static_cast<int32_t>(metrics.tmHeight));
        }
        DeleteObject(font);
    }
    if (dc) DeleteDC(dc);
    m_nDluWidth = dluWidth;
    m_nDluHeight = dluHeight;
    CreateSurface(MulDiv(dluWidth, m_nCellWidth, 4), MulDiv(dluHeight, m_nCellHeight, 8));
}

void CDIBDialog::SetFontSize(int32_t pointSize) {
    m_nPointSize = pointSize;
    AdjustDialogSize(m_nDluWidth, m_nDluHeight);
    for (CDIBControl* control : m_Controls) {
        control->SetCharWidth(m_nCellWidth);
        LayoutControl(control);
    }
    // The surface is new: all of it has to be painted and shown.
    Refresh();
}

void CDIBDialog::AddPendingRect(const RECT& rect) {
    bool first = IsEmpty(m_rcPending);
    Grow(m_rcPending, rect, &first);
}

void CDIBDialog::Paint(bool alpha) {
    if (!m_bNeedsPaint) return;
    m_bNeedsPaint = false;
    if (!BeginPaint()) return;
    HDC dc = GetPaintDC();
    if (m_pSkin) m_pSkin->SetAlphaMode(m_bAlphaMode ? 1 : 0);

    const int logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
    const int32_t height = -MulDiv(m_nPointSize, logPixelsY, 72);
    if (!m_hPaintFont || height != m_nFontHeight) {
        if (m_hPaintFont) DeleteObject(m_hPaintFont);
        m_hPaintFont = CreateFontW(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY,
                                   VARIABLE_PITCH, m_strFontFace.c_str());
        m_nFontHeight = m_hPaintFont ? height : 0;
    }
    if (!m_hPaintFont) {
        // Without a font nothing is drawn and the surface stays as it was.
        EndPaint();
        return;
    }

    HGDIOBJ oldPen = SelectObject(dc, g_hDialogPen);
    HGDIOBJ oldBrush = SelectObject(dc, g_hDialogBrush);
    Rectangle(dc, 0, 0, m_nSurfaceWidth, m_nSurfaceHeight);

    HGDIOBJ oldFont = SelectObject(dc, m_hPaintFont);
    const COLORREF oldText = SetTextColor(dc, 0);
    const COLORREF oldBack = SetBkColor(dc, 0);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    ClearSurface();

    HDC scratch = CreateCompatibleDC(dc);
    if (m_pSkin && scratch) {
        int32_t mode = m_nDrawMode != 0 ? m_nDrawMode : g_nDIBDrawMode;
        if (mode < 1 || mode > 3) mode = 1;
        auto draw = [&](bool useAlpha) {
            if (!m_pSkin->DrawRect(scratch, DIBSLOT_DIALOG, dc, 0, 0, m_nSurfaceWidth, m_nSurfaceHeight, useAlpha, 255))
                g_Journal.Writef(JL_ERROR, u"Dlg=%hs", m_szName);
        };
        if (alpha) {
            // Each pass adds opacity: higher modes give a more opaque background.
            for (int32_t i = 0; i < mode; ++i) draw(true);
        } else if (mode == 1) {
            draw(false);
        } else {
            HBRUSH fill = CreateSolidBrush(g_DIBColorTable[mode == 2 ? 1 : 2]);
            HGDIOBJ previous = fill ? SelectObject(dc, fill) : nullptr;
            m_pSkin->SetPartsMode(DIBPARTS_CENTER);
            m_pSkin->SetRasterOp(PATCOPY);
            draw(false);
            m_pSkin->SetPartsMode(DIBPARTS_FRAME);
            draw(false);
            if (previous) SelectObject(dc, previous);
            if (fill) DeleteObject(fill);
        }
    }

    bool first = true;
    if (m_bFullRepaint) {
        m_rcDirty = RECT{0, 0, m_nSurfaceWidth, m_nSurfaceHeight};
    } else {
        m_rcDirty = RECT{0, 0, 0, 0};
    }
    if (m_bIconMode) {
        PaintIcon(dc, alpha);
        if (!m_bFullRepaint) first = IsEmpty(m_rcDirty);
    }
    for (CDIBControl* control : m_Controls) {
        control->SetDialogFont(m_nPointSize, 0, false, m_strFontFace.c_str());
        if (!control->Paint(dc, scratch, alpha)) g_Journal.Writef(JL_ERROR, u"Dlg=%hs", m_szName);
        if (!m_bFullRepaint) Grow(m_rcDirty, control->GetChangedRect(), &first);
    }
    if (!m_bFullRepaint) Grow(m_rcDirty, m_rcPending, &first);
    m_rcPending = RECT{0, 0, 0, 0};
    // Nothing outside the surface is reported.
    if (m_rcDirty.left < 0) m_rcDirty.left = 0;
    if (m_rcDirty.top < 0) m_rcDirty.top = 0;
    if (m_rcDirty.right > m_nSurfaceWidth) m_rcDirty.right = m_nSurfaceWidth;
    if (m_rcDirty.bottom > m_nSurfaceHeight) m_rcDirty.bottom = m_nSurfaceHeight;
    if (IsEmpty(m_rcDirty)) m_rcDirty = RECT{0, 0, 0, 0};

    if (scratch) DeleteDC(scratch);
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
    SetTextAlign(dc, oldAlign);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    EndPaint();
    m_bFullRepaint = false;
}

void CDIBDialog::PaintIcon(HDC dc, bool alpha) {
    if (!m_bIconMode || !m_pIconImage || !m_pIconImage->GetBitmap()) return;
    HDC source = CreateCompatibleDC(dc);
    if (!source) {
        g_Journal.Writef(JL_ERROR, u"Error: %s: Image '%hs': CreateCompatibleDC() failed !", u"PaintIcon()", m_szName);
        return;
    }
    const int32_t w = m_pIconImage->GetWidth(), h = m_pIconImage->GetHeight();
    const int32_t left = m_nSurfaceWidth / 2 - w / 2;
    const int32_t top = m_nSurfaceHeight / 2 - h / 2;
    HGDIOBJ old = SelectObject(source, m_pIconImage->GetBitmap());
    if (m_pIconImage->GetPerPixelAlpha()) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, m_pIconImage->GetConstantAlpha(), AC_SRC_ALPHA};
        AlphaBlend(dc, left, top, w, h, source, 0, 0, w, h, blend);
    } else if (alpha) {
        TransparentBlt(dc, left, top, w, h, source, 0, 0, w, h, 0);
    } else {
        const int previous = SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, left, top, w, h, source, 0, 0, w, h, SRCCOPY);
        SetStretchBltMode(dc, previous);
    }
    SelectObject(source, old);
    DeleteDC(source);
    m_rcDirty = RECT{left, top, left + w, top + h};
}

bool CDIBDialog::SetIconImage(const WCHAR* path) {
    if (!m_bIconMode) return false;
    delete m_pIconImage;
    m_pIconImage = new CDIBImageBase;
    if (!m_pIconImage->LoadFromFile(path, nullptr)) {
        delete m_pIconImage;
        m_pIconImage = nullptr;
        return false;
    }
    m_bNeedsPaint = true;
    return true;
}

void CDIBDialog::FocusControl(CDIBControl* control) {
    for (CDIBControl* other : m_Controls)
        if (other != control) other->SetFocused(false);
    if (control && control->IsEnabled() && !control->IsFocused()) control->SetFocused(true);
}

void CDIBDialog::FocusNext() {
    const size_t count = m_Controls.size();
    if (count == 0) return;
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        if (m_Controls[i]->IsFocused()) {
            m_Controls[i]->SetFocused(false);
            start = i + 1 < count ? i + 1 : 0;
            break;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        CDIBControl* candidate = m_Controls[(start + k) % count];
        if (candidate->IsTabStop() && candidate->IsEnabled()) {
            FocusControl(candidate);
            return;
        }
    }
}

void CDIBDialog::FocusPrevious() {
    const size_t count = m_Controls.size();
    if (count == 0) return;
    size_t start = count - 1;
    for (size_t i = 0; i < count; ++i) {
        if (m_Controls[i]->IsFocused()) {
            m_Controls[i]->SetFocused(false);
            start = i > 0 ? i - 1 : count - 1;
            break;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        CDIBControl* candidate = m_Controls[(start + count - k) % count];
        if (candidate->IsTabStop() && candidate->IsEnabled()) {
            FocusControl(candidate);
            return;
        }
    }
}

void CDIBDialog::UncheckRadioGroup(size_t position) {
    if (position >= m_Controls.size()) return;
    for (size_t i = position; i-- > 0;) {
        if (!m_Controls[i]->IsRadioButton()) break;
        m_Controls[i]->SetValue(0);
    }
    for (size_t i = position + 1; i < m_Controls.size(); ++i) {
        if (!m_Controls[i]->IsRadioButton()) break;
        m_Controls[i]->SetValue(0);
    }
}

DIBRESULT CDIBDialog::Notify(const char* controlName, int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG c) {
    bool local = false;
    if (!handled) handled = &local;
    *handled = false;
    if (controlName) {
        CDIBControl* control = FindControl(controlName);
        if (!control) return DIBRESULT_DONE;
        const DIBRESULT result = control->Notify(msg, handled, a, b, c);
        if (*handled && result != DIBRESULT_UNCHANGED) m_bNeedsPaint = true;
        return result;
    }
    switch (msg) {
        case EDibMsg_Dialog_SetAlphaMode:
            if (a != 0 && a != 1) return DIBRESULT_DONE;
            m_bAlphaMode = a != 0;
            Refresh();
            break;
        case EDibMsg_Dialog_SetDrawMode:
            if (a < 0 || a > 3) return DIBRESULT_DONE;
            m_nDrawMode = static_cast<int32_t>(a);
            Refresh();
            break;
        case EDibMsg_Dialog_RaiseFlag:
            if (a != -1) return DIBRESULT_DONE;
            m_bEventFlag = true;
            break;
        case EDibMsg_Dialog_TakeFlag: {
            if (a != -1) return DIBRESULT_DONE;
            *handled = true;
            const bool flag = m_bEventFlag;
            m_bEventFlag = false;
            return flag ? 1 : 0;
        }
        case EDibMsg_Dialog_TakeLastKey: {
            if (a != -1) return DIBRESULT_DONE;
            *handled = true;
            const int32_t key = m_nLastKey;
            m_nLastKey = -1;
            return key;
        }
        case EDibMsg_Dialog_SetDraggable:
            if (a == -1) return DIBRESULT_DONE;
            m_bDraggable = true;
            break;
        case EDibMsg_Dialog_GetDraggable:
            if (a != -1) return DIBRESULT_DONE;
            *handled = true;
            return m_bDraggable ? 1 : 0;
        case EDibMsg_Dialog_SetOpacity:
            if (a < -1 || a > 100) return DIBRESULT_DONE;
            m_nOpacity = static_cast<int32_t>(a);
            m_bOpacityFlag = a != 1;
            Refresh();
            break;
        default: return DIBRESULT_DONE;
    }
    *handled = true;
    return DIBRESULT_DONE;
}

void CDIBDialog::Broadcast(int32_t msg, DIBARG a, DIBARG b, DIBARG c) {
    for (CDIBControl* control : m_Controls) {
        bool handled = false;
        control->Notify(msg, &handled, a, b, c);
        if (handled) m_bNeedsPaint = true;
    }
}

void CDIBDialog::Refresh() {
    m_bNeedsPaint = true;
    m_bFullRepaint = true;
    for (CDIBControl* control : m_Controls) control->InvalidateCache();
}

void CDIBDialog::SetChangeCallback(DIBChangeCallback callback) {
    for (CDIBControl* control : m_Controls) control->SetChangeCallback(callback);
}

void CDIBDialog::SetFocusOnFirstClick(bool on) {
    for (CDIBControl* control : m_Controls) control->SetFocusOnFirstClick(on);
}

bool CDIBDialog::TakeOutsideClick() {
    const bool flag = m_bOutsideClick;
    m_bOutsideClick = false;
    return flag;
}

void CDIBDialog::SetVisible(bool visible) {
    m_bVisible = visible;
    m_bEventFlag = false;
    m_nLastKey = -1;
}

void CDIBDialog::SetEnabled(bool enabled) {
    m_bEnabled = enabled;
    m_bEventFlag = false;
    m_nLastKey = -1;
}

bool CDIBDialog::TakeMoved() {
    const bool moved = m_bMoved;
    m_bMoved = false;
    return moved;
}
