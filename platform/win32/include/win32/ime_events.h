// The composition that the desktop's text editing reports (SDL text-editing events), for the input-method
// layer. The window gets WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION (GCS_COMPSTR | GCS_COMPATTR |
// GCS_CURSORPOS while composing, GCS_RESULTSTR when text is committed) and WM_IME_ENDCOMPOSITION; with
// default handling a committed result arrives as WM_IME_CHAR and then WM_CHAR.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#ifndef GCS_COMPSTR
#define GCS_COMPREADSTR 0x0001
#define GCS_COMPREADATTR 0x0002
#define GCS_COMPREADCLAUSE 0x0004
#define GCS_COMPSTR 0x0008
#define GCS_COMPATTR 0x0010
#define GCS_COMPCLAUSE 0x0020
#define GCS_CURSORPOS 0x0080
#define GCS_DELTASTART 0x0100
#define GCS_RESULTREADSTR 0x0200
#define GCS_RESULTREADCLAUSE 0x0400
#define GCS_RESULTSTR 0x0800
#define GCS_RESULTCLAUSE 0x1000
#endif
#ifndef ATTR_INPUT
#define ATTR_INPUT 0x00
#define ATTR_TARGET_CONVERTED 0x01
#define ATTR_CONVERTED 0x02
#define ATTR_TARGET_NOTCONVERTED 0x03
#define ATTR_INPUT_ERROR 0x04
#endif

namespace win32 {

struct ImeComposition {
    bool composing = false;
    std::u16string text;           // the composition string
    std::vector<BYTE> attributes;  // one ATTR_ value per character (ATTR_TARGET_NOTCONVERTED on the selected part)
    int cursor = 0;                // in characters
    std::u16string result;         // the last committed text
};
// The composition of the window that has the keyboard focus.
const ImeComposition& GetImeComposition();
// Ends a composition without a result: the window gets an empty WM_IME_COMPOSITION and
// WM_IME_ENDCOMPOSITION, and the desktop's input method is reset. Nothing happens when none is open.
void CancelImeComposition();
// Where the desktop's input method shows its own windows (client pixels of the focused window).
void SetImeRect(const RECT& rect);

}  // namespace win32
