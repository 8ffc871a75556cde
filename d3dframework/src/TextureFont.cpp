#include "TextureFont.h"

#include <algorithm>
#include <cmath>

#include "FrameworkUtil.h"
#include "gdi/gdi.h"

#pragma push_macro("DrawText")
#undef DrawText

namespace {

constexpr float kDepth = 0.9f;

template <class T>
void ReleaseObject(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// The glyph rectangles of characters 32 to 126 drawn with GDI into a top-down 32-bit DIB of the texture
// size; the texture gets alpha from the bitmap's grey levels.
class GlyphBitmap {
public:
    GlyphBitmap(DWORD width, DWORD height) : m_width(width), m_height(height) {
        m_dc = CreateCompatibleDC(nullptr);
        if (m_dc != nullptr) {
            void* bits = nullptr;
            m_bitmap = gdi::CreateTopDownDib(m_dc, LONG(width), LONG(height), &bits);
            m_bits = static_cast<const DWORD*>(bits);
        }
        if (m_bitmap != nullptr) m_oldBitmap = SelectObject(m_dc, m_bitmap);
    }
    ~GlyphBitmap() {
        if (m_dc != nullptr) {
            if (m_oldFont != nullptr) SelectObject(m_dc, m_oldFont);
            if (m_oldBitmap != nullptr) SelectObject(m_dc, m_oldBitmap);
        }
        if (m_font != nullptr) DeleteObject(m_font);
        if (m_bitmap != nullptr) DeleteObject(m_bitmap);
        if (m_dc != nullptr) DeleteDC(m_dc);
    }
    GlyphBitmap(const GlyphBitmap&) = delete;
    GlyphBitmap& operator=(const GlyphBitmap&) = delete;

    bool Ready() const { return m_bits != nullptr; }
    HDC Dc() const { return m_dc; }
    bool SelectFont(HFONT font) {
        if (font == nullptr) return false;
        m_font = font;
        m_oldFont = SelectObject(m_dc, font);
        return true;
    }
    DWORD Pixel(DWORD x, DWORD y) const { return m_bits[size_t(y) * m_width + x]; }
    DWORD Width() const { return m_width; }
    DWORD Height() const { return m_height; }

private:
    DWORD m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    const DWORD* m_bits = nullptr;
};

}  // namespace

CTextureFont::CTextureFont(const WCHAR* faceName, DWORD height, DWORD flags)
    : m_dwFontHeight(height), m_dwFontFlags(flags) {
    m_strFontName[0] = 0;
    if (faceName != nullptr) WideCopy(m_strFontName, faceName, 80);
}

CTextureFont::~CTextureFont() {
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
}

HRESULT CTextureFont::InitDeviceObjects(IDirect3DDevice9* device) {
    if (device == nullptr) return E_INVALIDARG;
    ReleaseObject(m_pTexture);
    m_pd3dDevice = device;

    m_fTextScale = 1.0f;
    if (m_dwFontHeight > 60)
        m_dwTexWidth = m_dwTexHeight = 2048;
    else if (m_dwFontHeight > 30)
        m_dwTexWidth = m_dwTexHeight = 1024;
    else if (m_dwFontHeight > 15)
        m_dwTexWidth = m_dwTexHeight = 512;
    else
        m_dwTexWidth = m_dwTexHeight = 256;

    D3DCAPS9 caps = {};
    m_pd3dDevice->GetDeviceCaps(&caps);
    if (caps.MaxTextureWidth > 0 && m_dwTexWidth > caps.MaxTextureWidth) {
        m_fTextScale = float(caps.MaxTextureWidth) / float(m_dwTexWidth);
        m_dwTexWidth = m_dwTexHeight = caps.MaxTextureWidth;
    }

    HRESULT hr = m_pd3dDevice->CreateTexture(m_dwTexWidth, m_dwTexHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                             &m_pTexture, nullptr);
    if (FAILED(hr)) return hr;

    GlyphBitmap bitmap(m_dwTexWidth, m_dwTexHeight);
    if (!bitmap.Ready()) return E_FAIL;
    HDC dc = bitmap.Dc();
    SetMapMode(dc, MM_TEXT);
    const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    const int fontHeight = -int(float(m_dwFontHeight) * float(pixelsPerInch) * m_fTextScale / 72.0f);
    HFONT font = CreateFontW(fontHeight, 0, 0, 0, (m_dwFontFlags & TEXTUREFONT_BOLD) ? FW_BOLD : FW_NORMAL,
                             (m_dwFontFlags & TEXTUREFONT_ITALIC) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                             m_strFontName);
    if (!bitmap.SelectFont(font)) return E_FAIL;

    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP);

    SIZE size = {};
    GetTextExtentPoint32W(dc, u"x", 1, &size);
    m_dwSpacing = DWORD(std::ceil(float(size.cy) * 0.3f));

    const float texWidth = float(m_dwTexWidth);
    const float texHeight = float(m_dwTexHeight);
    const LONG spacing = LONG(m_dwSpacing);
    LONG x = 0;
    LONG y = 0;
    for (WCHAR c = kFirstChar; c <= kLastChar; ++c) {
        GetTextExtentPoint32W(dc, &c, 1, &size);
        if (x + size.cx + spacing > LONG(m_dwTexWidth)) {
            x = 0;
            y += size.cy + 1;
        }
        TextOutW(dc, x + spacing, y, &c, 1);
        float* coords = m_fTexCoords[c - kFirstChar];
        coords[0] = float(x - spacing) / texWidth;
        coords[1] = float(y) / texHeight;
        coords[2] = float(x + size.cx + spacing) / texWidth;
        coords[3] = float(y + size.cy) / texHeight;
        x += size.cx + 2 * spacing;
    }
    GdiFlush();

    D3DLOCKED_RECT locked = {};
    hr = m_pTexture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* row = static_cast<BYTE*>(locked.pBits);
    for (DWORD py = 0; py < m_dwTexHeight; ++py, row += locked.Pitch) {
        WORD* texel = reinterpret_cast<WORD*>(row);
        for (DWORD px = 0; px < m_dwTexWidth; ++px) {
            const BYTE alpha = BYTE((bitmap.Pixel(px, py) & 0xff) >> 4);
            texel[px] = alpha > 0 ? WORD((alpha << 12) | 0x0fff) : WORD(0);
        }
    }
    m_pTexture->UnlockRect(0);
    return S_OK;
}

HRESULT CTextureFont::RestoreDeviceObjects() {
    if (m_pd3dDevice == nullptr) return E_FAIL;
    InvalidateDeviceObjects();

    HRESULT hr = m_pd3dDevice->CreateVertexBuffer(kVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                  D3DPOOL_DEFAULT, &m_pVB, nullptr);
    if (FAILED(hr)) return hr;

    IDirect3DDevice9* d = m_pd3dDevice;
    for (int which = 0; which < 2; ++which) {
        d->BeginStateBlock();
        // Fixed-function drawing; the saved block gives the caller its vertex shader back.
        d->SetVertexShader(nullptr);
        d->SetTexture(0, m_pTexture);
        d->SetRenderState(D3DRS_ZENABLE, (m_dwFontFlags & TEXTUREFONT_ZENABLE) ? D3DZB_TRUE : D3DZB_FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAREF, 0x08);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        d->SetRenderState(D3DRS_CLIPPING, TRUE);
        d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
        d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        d->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                      D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        hr = d->EndStateBlock(which == 0 ? &m_pStateBlockSaved : &m_pStateBlockDrawText);
        if (FAILED(hr)) {
            InvalidateDeviceObjects();
            return hr;
        }
    }
    return S_OK;
}

HRESULT CTextureFont::InvalidateDeviceObjects() {
    ReleaseObject(m_pVB);
    ReleaseObject(m_pStateBlockSaved);
    ReleaseObject(m_pStateBlockDrawText);
    return S_OK;
}

HRESULT CTextureFont::DeleteDeviceObjects() {
    ReleaseObject(m_pTexture);
    m_pd3dDevice = nullptr;
    return S_OK;
}

float CTextureFont::GlyphWidth(WCHAR c) const {
    const float* coords = GlyphCoords(c);
    return (coords[2] - coords[0]) * float(m_dwTexWidth) / m_fTextScale;
}

float CTextureFont::LineHeight() const {
    const float* coords = GlyphCoords(kFirstChar);
    return (coords[3] - coords[1]) * float(m_dwTexHeight) / m_fTextScale;
}

void CTextureFont::MeasureText(const WCHAR* text, float* width, float* height) const {
    float lineWidth = 0.0f;
    float widest = 0.0f;
    float lines = 1.0f;
    for (const WCHAR* p = text; *p != 0; ++p) {
        const WCHAR c = *p;
        if (c == u'\n') {
            widest = std::max(widest, lineWidth);
            lineWidth = 0.0f;
            lines += 1.0f;
        } else if (c >= kFirstChar && c <= kLastChar) {
            lineWidth += GlyphWidth(c) - 2.0f * float(m_dwSpacing);
        }
    }
    *width = std::max(widest, lineWidth);
    *height = lines * LineHeight();
}

HRESULT CTextureFont::DrawText(float x, float y, D3DCOLOR colour, const WCHAR* text, DWORD flags) {
    if (m_pd3dDevice == nullptr) return E_FAIL;
    if (m_pVB == nullptr || m_pStateBlockSaved == nullptr || m_pStateBlockDrawText == nullptr) return E_FAIL;
    if (text == nullptr) return E_INVALIDARG;

    IDirect3DDevice9* d = m_pd3dDevice;
    m_pStateBlockSaved->Capture();
    m_pStateBlockDrawText->Apply();
    d->SetFVF(kVertexFvf);
    d->SetStreamSource(0, m_pVB, 0, sizeof(Vertex));

    if (flags & TEXTUREFONT_FILTERED) {
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }

    if (flags & (TEXTUREFONT_CENTERED_X | TEXTUREFONT_CENTERED_Y)) {
        D3DVIEWPORT9 viewport = {};
        d->GetViewport(&viewport);
        float width = 0.0f, height = 0.0f;
        MeasureText(text, &width, &height);
        if (flags & TEXTUREFONT_CENTERED_X) x = float(viewport.X) + (float(viewport.Width) - width) / 2.0f;
        if (flags & TEXTUREFONT_CENTERED_Y) y = float(viewport.Y) + (float(viewport.Height) - height) / 2.0f;
    }

    const float startX = x;
    const float spacing2 = 2.0f * float(m_dwSpacing);
    const float lineHeight = LineHeight();

    Vertex* vertices = nullptr;
    HRESULT hr = m_pVB->Lock(0, 0, reinterpret_cast<void**>(&vertices), D3DLOCK_DISCARD);
    if (FAILED(hr)) {
        m_pStateBlockSaved->Apply();
        return hr;
    }
    UINT quads = 0;
    for (const WCHAR* p = text; *p != 0; ++p) {
        const WCHAR c = *p;
        if (c == u'\n') {
            x = startX;
            y += lineHeight;
            continue;
        }
        if (c < kFirstChar || c > kLastChar) continue;

        const float* t = GlyphCoords(c);
        const float w = (t[2] - t[0]) * float(m_dwTexWidth) / m_fTextScale;
        const float h = (t[3] - t[1]) * float(m_dwTexHeight) / m_fTextScale;
        if (c != u' ') {
            const float left = x - 0.5f, top = y - 0.5f, right = x + w - 0.5f, bottom = y + h - 0.5f;
            Vertex* v = vertices + quads * 6;
            v[0] = {left, bottom, kDepth, 1.0f, colour, t[0], t[3]};
            v[1] = {left, top, kDepth, 1.0f, colour, t[0], t[1]};
            v[2] = {right, bottom, kDepth, 1.0f, colour, t[2], t[3]};
            v[3] = {right, top, kDepth, 1.0f, colour, t[2], t[1]};
            v[4] = {right, bottom, kDepth, 1.0f, colour, t[2], t[3]};
            v[5] = {left, top, kDepth, 1.0f, colour, t[0], t[1]};
            if (++quads == kMaxBatchChars) {
                m_pVB->Unlock();
                d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, quads * 2);
                quads = 0;
                vertices = nullptr;
                hr = m_pVB->Lock(0, 0, reinterpret_cast<void**>(&vertices), D3DLOCK_DISCARD);
                if (FAILED(hr)) {
                    m_pStateBlockSaved->Apply();
                    return hr;
                }
            }
        }
        x += w - spacing2;
    }
    m_pVB->Unlock();
    if (quads > 0) d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, quads * 2);

    m_pStateBlockSaved->Apply();
    return S_OK;
}

#pragma pop_macro("DrawText")
