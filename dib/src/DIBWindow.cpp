#include "DIBDialog.h"
#include "Journal.h"

CDIBWindow::~CDIBWindow() {
    EndPaint();
    DeleteSurface();
}

void CDIBWindow::DeleteSurface() {
    if (m_hSurface) DeleteObject(m_hSurface);
    m_hSurface = nullptr;
    m_pPixels = nullptr;
}

bool CDIBWindow::TranslateKey(uint32_t virtualKey, BYTE* twoBytes) {
    if (!twoBytes) return false;
    BYTE first = DIBKEY_EXTENDED_PREFIX;
    BYTE second = 0;
    switch (virtualKey) {
        case 8: twoBytes[0] = 14; return true;
        case 9: twoBytes[0] = 9; return true;
        case 35: second = 'O'; break;
        case 36: second = 'G'; break;
        case 37: second = 'K'; break;
        case 38: second = 'H'; break;
        case 39: second = 'M'; break;
        case 40: second = 'P'; break;
        case 46: second = 'S'; break;
        case 122: second = 0x57; break;
        case 123: second = 0x58; break;
        default:
            if (virtualKey >= 112 && virtualKey <= 121) {
                second = static_cast<BYTE>(0x3B + (virtualKey - 112));
                break;
            }
            return false;
    }
    twoBytes[0] = first;
    twoBytes[1] = second;
    return true;
}

bool CDIBWindow::CreateSurface(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    // Far larger than any screen: a damaged dialog script, not a surface to allocate.
    constexpr int32_t kLargestSide = 16384;
    // Nor larger than four of the desktop: a surface that size cannot be shown.
    const int64_t desktop = int64_t(GetSystemMetrics(SM_CXVIRTUALSCREEN)) * GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const bool tooLarge = desktop > 0 && int64_t(width) * height > 4 * desktop;
    if (width > kLargestSide || height > kLargestSide || tooLarge) {
        g_Journal.Writef(JL_ERROR, u"DibWnd: surface of %d x %d refused: larger than any screen", width, height);
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    void* bits = nullptr;
    HBITMAP bitmap = gdi::CreateTopDownDib(dc, width, height, &bits);
    DeleteDC(dc);
    if (!bitmap) return false;
    EndPaint();
    DeleteSurface();
    m_hSurface = bitmap;
    m_pPixels = static_cast<BYTE*>(bits);
    m_nSurfaceWidth = width;
    m_nSurfaceHeight = height;
    return true;
}

void CDIBWindow::CentreOn(int32_t x, int32_t y) {
    int32_t w = m_nSurfaceWidth, h = m_nSurfaceHeight;
    if (m_nDisplayWidth != 0 || m_nDisplayHeight != 0) {
        w = m_nDisplayWidth;
        h = m_nDisplayHeight;
    }
    m_nScreenX = x - w / 2;
    m_nScreenY = y - h / 2;
}

bool CDIBWindow::BeginPaint() {
    if (m_hPaintDC) return true;
    if (!m_hSurface) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    SetMapMode(dc, MM_TEXT);
    HGDIOBJ old = SelectObject(dc, m_hSurface);
    if (!old) {
        DeleteDC(dc);
        return false;
    }
    m_hPaintDC = dc;
    m_hOldBitmap = old;
    return true;
}

void CDIBWindow::EndPaint() {
    if (!m_hPaintDC) return;
    SelectObject(m_hPaintDC, m_hOldBitmap);
    DeleteDC(m_hPaintDC);
    m_hPaintDC = nullptr;
    m_hOldBitmap = nullptr;
}

void CDIBWindow::ClearSurface() {
    if (!m_pPixels) return;
    GdiFlush();
    uint32_t* pixel = reinterpret_cast<uint32_t*>(m_pPixels);
    const size_t count = static_cast<size_t>(m_nSurfaceWidth) * static_cast<size_t>(m_nSurfaceHeight);
    for (size_t i = 0; i < count; ++i) pixel[i] = 0x00FFFFFF;
}
