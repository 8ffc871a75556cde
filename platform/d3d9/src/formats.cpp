#include "formats.h"

#include <cstring>

namespace d3d9impl {

unsigned BytesPerPixel(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2R10G10B10: return 4;
        case D3DFMT_R8G8B8: return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: return 2;
        default: return 0;
    }
}

bool IsDisplayFormat(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A2R10G10B10;
}

bool IsDepthFormat(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_D16_LOCKABLE:
        case D3DFMT_D32:
        case D3DFMT_D15S1:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4:
        case D3DFMT_D16: return true;
        default: return false;
    }
}

D3DFORMAT DisplayFamily(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return D3DFMT_X8R8G8B8;
        case D3DFMT_A1R5G5B5:
        case D3DFMT_X1R5G5B5: return D3DFMT_X1R5G5B5;
        case D3DFMT_R5G6B5: return D3DFMT_R5G6B5;
        case D3DFMT_A2R10G10B10: return D3DFMT_A2R10G10B10;
        default: return D3DFMT_UNKNOWN;
    }
}

unsigned RowPitch(D3DFORMAT f, unsigned width) { return (BytesPerPixel(f) * width + 3u) & ~3u; }

namespace {

uint32_t Pack(uint32_t v8, unsigned bits) { return (v8 * ((1u << bits) - 1u) + 127u) / 255u; }

}  // namespace

void FromArgb(D3DFORMAT f, uint32_t argb, uint8_t* p) {
    uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint16_t w = 0;
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: std::memcpy(p, &argb, 4); return;
        case D3DFMT_R8G8B8:
            p[0] = uint8_t(b);
            p[1] = uint8_t(g);
            p[2] = uint8_t(r);
            return;
        case D3DFMT_A2R10G10B10: {
            uint32_t v = (Pack(a, 2) << 30) | (((r << 2) | (r >> 6)) << 20) | (((g << 2) | (g >> 6)) << 10) |
                         ((b << 2) | (b >> 6));
            std::memcpy(p, &v, 4);
            return;
        }
        case D3DFMT_R5G6B5: w = uint16_t((Pack(r, 5) << 11) | (Pack(g, 6) << 5) | Pack(b, 5)); break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            w = uint16_t(((a >= 128 ? 1u : 0u) << 15) | (Pack(r, 5) << 10) | (Pack(g, 5) << 5) | Pack(b, 5));
            break;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            w = uint16_t((Pack(a, 4) << 12) | (Pack(r, 4) << 8) | (Pack(g, 4) << 4) | Pack(b, 4));
            break;
        default: return;
    }
    std::memcpy(p, &w, 2);
}

const char* FormatName(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_UNKNOWN: return "D3DFMT_UNKNOWN";
        case D3DFMT_R8G8B8: return "D3DFMT_R8G8B8";
        case D3DFMT_A8R8G8B8: return "D3DFMT_A8R8G8B8";
        case D3DFMT_X8R8G8B8: return "D3DFMT_X8R8G8B8";
        case D3DFMT_R5G6B5: return "D3DFMT_R5G6B5";
        case D3DFMT_X1R5G5B5: return "D3DFMT_X1R5G5B5";
        case D3DFMT_A1R5G5B5: return "D3DFMT_A1R5G5B5";
        case D3DFMT_A4R4G4B4: return "D3DFMT_A4R4G4B4";
        case D3DFMT_X4R4G4B4: return "D3DFMT_X4R4G4B4";
        case D3DFMT_A2R10G10B10: return "D3DFMT_A2R10G10B10";
        case D3DFMT_A8: return "D3DFMT_A8";
        case D3DFMT_L8: return "D3DFMT_L8";
        case D3DFMT_D16: return "D3DFMT_D16";
        case D3DFMT_D24S8: return "D3DFMT_D24S8";
        case D3DFMT_D24X8: return "D3DFMT_D24X8";
        case D3DFMT_D32: return "D3DFMT_D32";
        case D3DFMT_D15S1: return "D3DFMT_D15S1";
        case D3DFMT_D24X4S4: return "D3DFMT_D24X4S4";
        default: return "D3DFMT (other)";
    }
}

}  // namespace d3d9impl
