// CDIBSkin: the nine-part rect styles, the check-box and radio-button pictures and the slot table of one
// skin archive, and the drawing of skinned rectangles and ticks.
#pragma once

#include "CofferManager.h"
#include "PNGFileManager.h"
#include "gdi/gdi.h"
#include "win32/win32.h"

// Style slots: the kinds of surface the controls ask the skin for.
enum EDIBStyleSlot {
    DIBSLOT_DIALOG = 0,
    DIBSLOT_BUTTON_IDLE = 1,
    DIBSLOT_BUTTON_FOCUS = 2,
    DIBSLOT_BUTTON_PRESSED = 3,
    DIBSLOT_EDIT = 4,
    DIBSLOT_LISTBOX = 5,
    DIBSLOT_LISTBOX_SELECTION_IDLE = 6,
    DIBSLOT_LISTBOX_SELECTION_FOCUS = 7,
    DIBSLOT_SCROLLBAR_BACK = 8,
    DIBSLOT_SCROLLBAR_THUMB = 9,
    DIBSLOT_SCROLLBAR_THUMB_DRAG = 10,
    DIBSLOT_PROGRESS_BACK = 11,
    DIBSLOT_PROGRESS_BAR = 12,
    DIBSLOT_SLIDER_BACK = 13,
    DIBSLOT_SLIDER_THUMB = 14,
    DIBSLOT_SLIDER_THUMB_FOCUS = 15,
    DIBSLOT_SLIDER_THUMB_DRAG = 16,
    DIBSLOT_GROUPBOX = 17,
    DIBSLOT_COUNT = 18,
};

// The nine parts of a rect style, in archive order.
enum EDIBRectPart {
    DIBPART_CENTER = 0,
    DIBPART_TOP = 1,
    DIBPART_TOP_RIGHT = 2,
    DIBPART_RIGHT = 3,
    DIBPART_BOTTOM_RIGHT = 4,
    DIBPART_BOTTOM = 5,
    DIBPART_BOTTOM_LEFT = 6,
    DIBPART_LEFT = 7,
    DIBPART_TOP_LEFT = 8,
    DIBPART_COUNT = 9,
};

// Parts mode: what the next DrawRect draws.
enum EDIBPartsMode {
    DIBPARTS_ALL = 0,
    DIBPARTS_FRAME = 1,   // corners and sides, no centre
    DIBPARTS_CENTER = 2,  // the centre only
};

#define DIB_TICK_COUNT 6

struct DIBRectStyle {
    PNGImageRecord parts[DIBPART_COUNT];
};

class CDIBSkin {
public:
    CDIBSkin() = default;
    virtual ~CDIBSkin();
    CDIBSkin(const CDIBSkin&) = delete;
    CDIBSkin& operator=(const CDIBSkin&) = delete;

    // Reads skin.ini and every picture it names from the archive. Null managers: the skin binds its own
    // on the folder "dlls" for the duration of the load. A picture that does not load stays empty, and an
    // entry that failed is not tried again. The first picture that would take the skin's pictures past
    // 4096 * 4096 pixels in all, and every picture after it, stay empty.
    bool Load(const WCHAR* archivePath, bool tile, CPNGFileManager* imageManager, CCofferManager* archiveManager);

    // Draws the slot's rect style into (x, y, width, height) of dest, every part selected into scratch
    // first. False when a blit failed (reported once a call).
    bool DrawRect(HDC scratch, int32_t slot, HDC dest, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool useAlpha, BYTE constantAlpha);
    // One blit: StretchBlt with the current raster operation, or AlphaBlend with blend.
    bool DrawSection(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t srcX, int32_t srcY,
                     int32_t srcWidth, int32_t srcHeight, bool useAlpha, BLENDFUNCTION blend, const WCHAR* section);
    // Draws the tick picture of the state at x, centred in height; returns the picture's width.
    int32_t DrawTick(bool radio, bool pressed, bool checked, bool focused, HDC dest, int32_t x, int32_t y,
                     int32_t width, int32_t height, bool useAlpha, BYTE constantAlpha);
    int32_t DrawCheckBoxTick(bool pressed, bool checked, bool focused, HDC dest, int32_t x, int32_t y, int32_t width,
                             int32_t height, bool useAlpha, BYTE constantAlpha) {
        return DrawTick(false, pressed, checked, focused, dest, x, y, width, height, useAlpha, constantAlpha);
    }
    int32_t DrawRadioButtonTick(bool pressed, bool checked, bool focused, HDC dest, int32_t x, int32_t y, int32_t width,
                                int32_t height, bool useAlpha, BYTE constantAlpha) {
        return DrawTick(true, pressed, checked, focused, dest, x, y, width, height, useAlpha, constantAlpha);
    }

    // One-shot settings for the next DrawRect or DrawTick.
    void SetPartsMode(int32_t mode) { m_nPartsMode = mode; }
    void SetRasterOp(DWORD rop) { m_dwRasterOp = rop; }
    void SetAlphaMode(int32_t mode) { m_nAlphaMode = mode; }
    int32_t GetAlphaMode() const { return m_nAlphaMode; }

    // Width of the left edge and height of the top edge of the slot's rect style; 0 for an unset slot.
    int32_t GetLeftEdgeWidth(int32_t slot) const;
    int32_t GetTopEdgeHeight(int32_t slot) const;

    int32_t GetRectStyleCount() const { return m_nRectStyleCount; }
    // Rect style index (0-based) of a slot, -1 when the skin leaves it unset.
    int32_t GetSlotStyle(int32_t slot) const;
    const DIBRectStyle* GetRectStyle(int32_t index) const;
    // Tick picture 0..5 of the check-box or radio-button set.
    const PNGImageRecord& GetTick(bool radio, int32_t index) const {
        return radio ? m_Radio[index] : m_CheckBox[index];
    }
    static int32_t TickIndex(bool pressed, bool checked, bool focused);

private:
    struct PictureBudget;
    void Clear();
    bool LoadText(const WCHAR* archivePath, CCofferManager* archiveManager, char** text);
    void LoadPicture(CPNGFileManager* imageManager, CCofferManager* archiveManager, const WCHAR* archivePath,
                     const char* entryName, PNGImageRecord* picture, bool logMissing, PictureBudget* budget);
    const DIBRectStyle* StyleForSlot(int32_t slot) const;
    bool DrawPart(HDC scratch, HDC dest, const PNGImageRecord& picture, RECT area, int32_t srcX, int32_t srcY,
                  int32_t srcWidth, int32_t srcHeight, bool tileX, bool tileY, bool useAlpha, BLENDFUNCTION blend,
                  const WCHAR* label);
    bool DrawCorner(HDC scratch, HDC dest, const PNGImageRecord& picture, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool right, bool bottom, bool useAlpha, BLENDFUNCTION blend, const WCHAR* label);
    void DrawVectorTick(bool radio, bool pressed, bool checked, bool focused, HDC dest, int32_t x, int32_t top,
                        const PNGImageRecord& picture, BYTE constantAlpha);
    void ResetOneShots();

    int32_t m_nAlphaMode = 0;
    int32_t m_nRectStyleCount = 0;
    DIBRectStyle* m_pRectStyles = nullptr;
    PNGImageRecord m_CheckBox[DIB_TICK_COUNT] = {};
    PNGImageRecord m_Radio[DIB_TICK_COUNT] = {};
    bool m_bTile = true;
    int32_t* m_pSlotTable = nullptr;
    int32_t m_nPartsMode = DIBPARTS_ALL;
    DWORD m_dwRasterOp = SRCCOPY;
    bool m_bFailureLogged = false;
};
