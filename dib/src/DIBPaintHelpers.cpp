#include "DIBPaintHelpers.h"

namespace dibpaint {

const WCHAR kSampleChars[] = u"|Lg_\u00CC@\u00A6\u00D1\u00C7";

HGDIOBJ SelectOwnFont(HDC dc, HFONT* font, int32_t pointSize, int32_t weight, const std::u16string& face,
                      int32_t* fontHeight) {
    if (pointSize != 0 && !*font) {
        *fontHeight = -MulDiv(pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
        *font = CreateFontW(*fontHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face.c_str());
    }
    if (pointSize == 0 || !*font) return nullptr;
    return SelectObject(dc, *font);
}

int32_t SampleHeight(HDC dc, UINT extraFlags) {
    RECT rc = {0, 0, 0, 0};
    DrawTextW(dc, kSampleChars, -1, &rc, DT_CALCRECT | extraFlags);
    return rc.bottom - rc.top;
}

bool DrawSlot(CDIBSkin* skin, HDC scratch, int32_t slot, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
              bool alpha, int32_t partsModeWithoutAlpha, BYTE constantAlpha) {
    if (!skin) return true;
    if (!alpha && partsModeWithoutAlpha >= 0) skin->SetPartsMode(partsModeWithoutAlpha);
    return skin->DrawRect(scratch, slot, dc, x, y, width, height, alpha, constantAlpha);
}

bool Inside(const CDIBControl& control, int32_t x, int32_t y) {
    return x >= control.GetX() && x <= control.GetX() + control.GetWidth() && y >= control.GetY() &&
           y <= control.GetY() + control.GetHeight();
}

}  // namespace dibpaint
