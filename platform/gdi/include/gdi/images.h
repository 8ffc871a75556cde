// Bitmaps from BMP files and from bitmap resources (1, 4, 8, 16, 24 and 32 bits; BI_RGB, and
// BI_BITFIELDS for 16 and 32; the 12-byte and 40- to 124-byte info headers). Compressed (RLE) bitmaps
// are refused with ERROR_BAD_FORMAT, as are damaged files.
#pragma once

#include "gdi/bitmaps.h"
#include "win32/resources.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// IMAGE_BITMAP only. With LR_LOADFROMFILE `name` is a path (mapped by win32::ToPosixPath); otherwise a
// bitmap resource of `instance`. LR_CREATEDIBSECTION keeps the file's depth and colour table in a DIB
// section (rows in the file's order); without it the result is a 32-bit device bitmap. A width or
// height of 0 keeps the image's own size, other values stretch it (nearest pixel). LR_MONOCHROME,
// LR_LOADTRANSPARENT, LR_LOADMAP3DCOLORS and LR_VGACOLOR are not supported (ERROR_INVALID_PARAMETER).
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
#define LoadImage LoadImageW

// A bitmap resource as a 32-bit device bitmap.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
#define LoadBitmap LoadBitmapW
