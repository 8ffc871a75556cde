// D3DXSaveSurfaceToFile for BMP files. A8R8G8B8 surfaces are written as 32-bit BMP (blue, green, red,
// alpha per pixel), every other colour format of the layer as 24-bit BMP; both with the 14-byte file
// header and the 40-byte information header, pixels directly after them, rows bottom-up and padded to
// 4 bytes. The file is written to a temporary file beside it and renamed, so a failed save keeps the
// previous file.
#pragma once

#include "d3d9/d3d9.h"

struct PALETTEENTRY;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

// pSrcRect: the part to save (null: the whole surface). Only D3DXIFF_BMP and D3DXIFF_DIB are written;
// other formats give D3DERR_INVALIDCALL and a layer warning. D3DERR_INVALIDCALL for a null path or
// surface, a rectangle outside the surface or a format without a BMP form; the lock's failure when the
// surface cannot be read; E_FAIL when the file cannot be written.
HRESULT D3DXSaveSurfaceToFileW(LPCWSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, IDirect3DSurface9* pSrcSurface,
                               const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect);
HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, IDirect3DSurface9* pSrcSurface,
                               const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect);
#define D3DXSaveSurfaceToFile D3DXSaveSurfaceToFileW
