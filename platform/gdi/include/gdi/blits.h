// Block transfers: BitBlt, StretchBlt and PatBlt with raster operations, AlphaBlend and TransparentBlt.
//
// Alpha rules (32-bit bitmaps): a raster operation works on the whole 32-bit pixel, so SRCCOPY between
// 32-bit bitmaps copies all four bytes; a source of another depth arrives with a fourth byte of 0, and
// operations that read neither source nor destination (PATCOPY, BLACKNESS, WHITENESS, ...) write 0 there
// like every other plain drawing call.
#pragma once

#include "gdi/objects.h"

// Ternary raster operations.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define NOMIRRORBITMAP 0x80000000u
#define CAPTUREBLT 0x40000000u

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

struct BLENDFUNCTION {
    BYTE BlendOp;              // AC_SRC_OVER
    BYTE BlendFlags;           // 0
    BYTE SourceConstantAlpha;  // 0..255
    BYTE AlphaFormat;          // 0, or AC_SRC_ALPHA for premultiplied per-pixel alpha
};
static_assert(sizeof(BLENDFUNCTION) == 4, "BLENDFUNCTION layout");

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);

// Negative widths or heights mirror. Stretch modes: COLORONCOLOR takes the nearest source pixel (source
// pixel floor((2d + 1) * srcSize / (2 * destSize)) for destination pixel d); BLACKONWHITE and
// WHITEONBLACK AND or OR together the source pixels a shrink drops; HALFTONE averages the source area
// under each destination pixel (box filter, alpha included).
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

// Raster operations without a source (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS).
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// Blends the source over the destination, stretched by nearest pixel when the sizes differ. With SCA the
// SourceConstantAlpha, per channel c of blue, green, red and alpha (integer division, rounded):
//   AC_SRC_ALPHA (premultiplied source):  s' = s * SCA / 255,  a' = srcAlpha * SCA / 255,
//                                          dst = s' + dst * (255 - a') / 255
//   constant alpha only:                   dst = s * SCA / 255 + dst * (255 - SCA) / 255
// where each "/ 255" rounds to nearest ((v + 127) / 255). A source without an alpha byte (not 32 bits)
// counts as alpha 0 and cannot be used with AC_SRC_ALPHA. Fails (ERROR_INVALID_PARAMETER) for negative
// sizes, a source rectangle outside the source bitmap, an unknown BlendOp or flags, or overlapping
// rectangles of one bitmap.
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                BLENDFUNCTION blend);

// Copies the source, stretched by nearest pixel, leaving out pixels whose colour (blue, green, red)
// equals `transparent`; copied pixels keep their fourth byte as SRCCOPY would.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent);
