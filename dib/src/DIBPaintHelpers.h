// Drawing helpers that the concrete controls share.
#pragma once

#include "DIBControl.h"

namespace dibpaint {

// Nine tall and deep characters whose height is a line's height.
extern const WCHAR kSampleChars[];

// Makes the control's own font when it has a point size and no font yet (the font and its height are
// stored through the pointers) and selects it; returns the font it replaced, or null when nothing was
// selected.
HGDIOBJ SelectOwnFont(HDC dc, HFONT* font, int32_t pointSize, int32_t weight, const std::u16string& face,
                      int32_t* fontHeight);
// Height of the sample characters in the font selected into dc.
int32_t SampleHeight(HDC dc, UINT extraFlags);
// Draws a skin slot over a rectangle; without alpha the parts mode is set first (-1 leaves it alone).
bool DrawSlot(CDIBSkin* skin, HDC scratch, int32_t slot, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
              bool alpha, int32_t partsModeWithoutAlpha, BYTE constantAlpha = 255);
bool Inside(const CDIBControl& control, int32_t x, int32_t y);

}  // namespace dibpaint
