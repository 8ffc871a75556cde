// A font drawn from a glyph texture: GDI renders the printable ASCII characters once into a texture, and
// text becomes textured screen-space quads.
#pragma once

#include "d3d9/d3d9.h"

// Creation flags.
#define TEXTUREFONT_BOLD 0x0001
#define TEXTUREFONT_ITALIC 0x0002
#define TEXTUREFONT_ZENABLE 0x0004
// Draw flags.
#define TEXTUREFONT_CENTERED_X 0x0001
#define TEXTUREFONT_CENTERED_Y 0x0002
#define TEXTUREFONT_FILTERED 0x0008

// The drawing layer's DrawText macro must not rename the member.
#pragma push_macro("DrawText")
#undef DrawText

class CTextureFont {
public:
    static constexpr WCHAR kFirstChar = 32;
    static constexpr WCHAR kLastChar = 126;
    static constexpr UINT kGlyphCount = kLastChar - kFirstChar + 1;
    static constexpr UINT kMaxBatchChars = 50;
    static constexpr UINT kVertexCount = kMaxBatchChars * 6;
    // The vertex buffer's size: 32 bytes for each of the 300 vertices, though a vertex takes 28.
    static constexpr UINT kVertexBufferBytes = 9600;

    // Screen-space vertex: position with reciprocal w, diffuse colour, one texture coordinate.
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float tu, tv;
    };
    static constexpr DWORD kVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // faceName: at most 79 characters are kept; height in points; flags TEXTUREFONT_BOLD/ITALIC/ZENABLE.
    CTextureFont(const WCHAR* faceName, DWORD height, DWORD flags = 0);
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    HRESULT InitDeviceObjects(IDirect3DDevice9* device);
    HRESULT RestoreDeviceObjects();
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects();

    // Text at (x, y) in pixels; "\n" starts a new line. Flags TEXTUREFONT_CENTERED_X/Y/FILTERED.
    HRESULT DrawText(float x, float y, D3DCOLOR colour, const WCHAR* text, DWORD flags = 0);
    HRESULT DrawTextW(float x, float y, D3DCOLOR colour, const WCHAR* text, DWORD flags = 0) {
        return DrawText(x, y, colour, text, flags);
    }

    DWORD TextureWidth() const { return m_dwTexWidth; }
    DWORD TextureHeight() const { return m_dwTexHeight; }
    float TextScale() const { return m_fTextScale; }
    IDirect3DVertexBuffer9* VertexBuffer() const { return m_pVB; }
    DWORD Spacing() const { return m_dwSpacing; }
    // Left, top, right, bottom texture coordinates of character c (32 to 126).
    const float* GlyphCoords(WCHAR c) const { return m_fTexCoords[c - kFirstChar]; }
    IDirect3DTexture9* Texture() const { return m_pTexture; }

private:
    // Width of the widest line and height of all lines, in pixels.
    void MeasureText(const WCHAR* text, float* width, float* height) const;
    float GlyphWidth(WCHAR c) const;
    float LineHeight() const;

    WCHAR m_strFontName[80];
    DWORD m_dwFontHeight;
    DWORD m_dwFontFlags;

    IDirect3DDevice9* m_pd3dDevice = nullptr;
    IDirect3DTexture9* m_pTexture = nullptr;
    IDirect3DVertexBuffer9* m_pVB = nullptr;
    DWORD m_dwTexWidth = 0;
    DWORD m_dwTexHeight = 0;
    float m_fTextScale = 1.0f;
    float m_fTexCoords[kGlyphCount][4] = {};
    DWORD m_dwSpacing = 0;

    IDirect3DStateBlock9* m_pStateBlockSaved = nullptr;
    IDirect3DStateBlock9* m_pStateBlockDrawText = nullptr;
};

#pragma pop_macro("DrawText")
