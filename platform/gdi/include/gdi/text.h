// Fonts and text: CreateFont, text metrics and extents, TextOut/ExtTextOut and DrawText.
//
// Fonts come from fontconfig and FreeType. Face names map to installed fonts: "Arial" to Liberation Sans,
// "MS Sans Serif", "Tahoma", "MS Shell Dlg" and "System" to Liberation Sans or DejaVu Sans, the Japanese
// faces ("MS UI Gothic", "MS Gothic", "MS PGothic", "Meiryo" and their Japanese names) to Noto Sans CJK
// JP; a character the chosen face lacks is taken from the CJK font, else from any font fontconfig finds
// with it. Heights: negative = character (em) height in pixels, positive = cell height, 0 = a cell of 16;
// there are 96 logical pixels per inch. Glyphs are drawn anti-aliased (grey coverage blended with the
// text colour) unless the quality is NONANTIALIASED_QUALITY; touched pixels get a fourth byte of 0.
// Escapement and orientation are not supported (text is always horizontal).
#pragma once

#include "gdi/objects.h"

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable-pitch font).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW layout");

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60, "TEXTMETRICW layout");

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName);
HFONT CreateFontIndirectW(const LOGFONTW* font);
#define CreateFont CreateFontW
#define CreateFontIndirect CreateFontIndirectW

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
// The face name of the selected font (the name asked for, or the installed family when none was);
// returns the characters copied with the terminator, or the size needed when buffer is null.
int GetTextFaceW(HDC hdc, int count, LPWSTR buffer);
// Width = the sum of the characters' advances (no kerning), height = tmHeight. count -1 is not allowed.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);
#define GetTextMetrics GetTextMetricsW
#define GetTextFace GetTextFaceW
#define GetTextExtentPoint32 GetTextExtentPoint32W

UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

// Text at (x, y) by the DC's alignment, colour and background mode (OPAQUE fills the text's cell with
// the background colour). ExtTextOut: ETO_OPAQUE fills rect with the background colour, ETO_CLIPPED
// clips to it; dx, when given, holds each character's advance.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW

// Formatted text in a rectangle, with Windows' rules:
// - "&" hides itself and underlines the next character, "&&" shows one "&" (not with DT_NOPREFIX;
//   DT_HIDEPREFIX hides the underline, DT_PREFIXONLY draws only the underlines);
// - lines end at CR LF, LF or CR unless DT_SINGLELINE; with DT_WORDBREAK a line also breaks before a word
//   that would pass the right edge (a word wider than the rectangle stays whole), the blanks at a break
//   are dropped, and CJK text may break between characters;
// - DT_EXPANDTABS moves a tab to the next multiple of 8 average character widths from the left edge
//   (DT_TABSTOP takes the count from bits 8-15 of the format);
// - DT_CENTER and DT_RIGHT place each line; DT_VCENTER and DT_BOTTOM apply only with DT_SINGLELINE;
// - lines are tmHeight apart (plus tmExternalLeading with DT_EXTERNALLEADING); drawing is clipped to the
//   rectangle unless DT_NOCLIP;
// - DT_CALCRECT draws nothing and sets right to left + the widest line and bottom to top + the height;
// - count -1 reads up to the terminator.
// Returns the height of the text, or with DT_VCENTER/DT_BOTTOM the offset from the top of the rectangle to
// the bottom of the text; 0 on failure or for empty text.
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
#define DrawText DrawTextW
