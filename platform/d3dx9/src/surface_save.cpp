#include "d3dx9/surface_save.h"

#include <cstring>
#include <vector>

#include "win32/debug.h"
#include "win32/files.h"
#include "win32/utf.h"

namespace {

// 0xAARRGGBB of one pixel; false for a format without a BMP form.
bool ReadPixel(D3DFORMAT f, const uint8_t* p, uint32_t& argb) {
    auto expand = [](uint32_t v, unsigned bits) { return (v * 255u + ((1u << bits) - 1u) / 2u) / ((1u << bits) - 1u); };
    uint16_t w = 0;
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            std::memcpy(&argb, p, 4);
            if (f == D3DFMT_X8R8G8B8) argb |= 0xFF000000u;
            return true;
        case D3DFMT_R8G8B8: argb = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]; return true;
        case D3DFMT_R5G6B5:
            std::memcpy(&w, p, 2);
            argb = 0xFF000000u | (expand(w >> 11, 5) << 16) | (expand((w >> 5) & 63, 6) << 8) | expand(w & 31, 5);
            return true;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            std::memcpy(&w, p, 2);
            argb = ((f == D3DFMT_X1R5G5B5 || (w & 0x8000)) ? 0xFF000000u : 0u) | (expand((w >> 10) & 31, 5) << 16) |
                   (expand((w >> 5) & 31, 5) << 8) | expand(w & 31, 5);
            return true;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            std::memcpy(&w, p, 2);
            argb = ((f == D3DFMT_X4R4G4B4 ? 0xFFu : expand(w >> 12, 4)) << 24) | (expand((w >> 8) & 15, 4) << 16) |
                   (expand((w >> 4) & 15, 4) << 8) | expand(w & 15, 4);
            return true;
        default: return false;
    }
}

unsigned BytesOf(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 4;
        case D3DFMT_R8G8B8: return 3;
        default: return 2;
    }
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

HRESULT D3DXSaveSurfaceToFileW(LPCWSTR path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY*, const RECT* rect) {
    if (!path || !surface) return D3DERR_INVALIDCALL;
    if (format != D3DXIFF_BMP && format != D3DXIFF_DIB) {
        win32::ReportFromLayer(win32::LayerReportLevel::Warning,
                               u"D3DX layer: not supported: saving surfaces in formats other than BMP");
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc;
    if (FAILED(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    RECT area = {0, 0, LONG(desc.Width), LONG(desc.Height)};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > LONG(desc.Width) || rect->bottom > LONG(desc.Height))
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    uint32_t probe;
    const uint8_t zero[4] = {};
    if (!ReadPixel(desc.Format, zero, probe)) return D3DERR_INVALIDCALL;
    const bool alpha = desc.Format == D3DFMT_A8R8G8B8;
    const uint32_t width = uint32_t(area.right - area.left), height = uint32_t(area.bottom - area.top);
    const uint32_t bpp = alpha ? 4 : 3;
    const uint32_t rowBytes = (width * bpp + 3u) & ~3u;
    const uint64_t pixelBytes = uint64_t(rowBytes) * height;
    if (pixelBytes > 0x7FFFFFFFu - 54u) return D3DERR_INVALIDCALL;
    std::vector<uint8_t> file(54 + size_t(pixelBytes), 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, width);
    Put32(file, 22, height);  // positive: rows bottom-up
    Put16(file, 26, 1);
    Put16(file, 28, uint16_t(bpp * 8));
    Put32(file, 34, uint32_t(pixelBytes));

    D3DLOCKED_RECT locked;
    HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    const unsigned inBytes = BytesOf(desc.Format);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(locked.pBits) + size_t(area.top + LONG(y)) * locked.Pitch +
                             size_t(area.left) * inBytes;
        uint8_t* dst = &file[54 + size_t(height - 1 - y) * rowBytes];
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t argb = 0;
            ReadPixel(desc.Format, src + x * inBytes, argb);
            dst[x * bpp + 0] = uint8_t(argb);
            dst[x * bpp + 1] = uint8_t(argb >> 8);
            dst[x * bpp + 2] = uint8_t(argb >> 16);
            if (alpha) dst[x * bpp + 3] = uint8_t(argb >> 24);
        }
    }
    surface->UnlockRect();
    return win32::SaveFileAtomically(path, file.data(), file.size()) ? D3D_OK : E_FAIL;
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY* palette, const RECT* rect) {
    if (!path) return D3DERR_INVALIDCALL;
    std::u16string wide = win32::Utf8ToUtf16(path);
    return D3DXSaveSurfaceToFileW(wide.c_str(), format, surface, palette, rect);
}
