// CDIBControl: the base of every toolkit control. A control has no window: it is a rectangle on its
// dialog's surface, painted with GDI and skin pictures, fed with input by its dialog and configured with
// numbered messages. CDIBMinMax adds a value range (scroll bar, progress bar, slider).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DIBImageBase.h"
#include "DIBMessages.h"
#include "DIBSkin.h"
#include "DIBToolkitSettings.h"
#include "gdi/gdi.h"
#include "win32/win32.h"

class CDIBDialog;

// One piece of a rich text: a text run in one colour, a line break, or a picture.
struct RichTextRun {
    int32_t reserved = 0;
    int32_t imageId = 0;             // non-zero for an image run: the bitmap resource id
    int32_t imageModule = 0;         // module handle of the image's resource
    CDIBImageBase* image = nullptr;  // owned
    COLORREF colour = 0;
    const WCHAR* text = nullptr;  // into the control's text buffer; u"\n" for a line break
    int32_t width = 0;            // measured at paint time
    int32_t height = 0;
};

// Size of the shared buffer that GetNameW fills, in characters.
#define DIB_NAME_BUFFER_CHARS 130
// Longest name in bytes taken from a wide string.
#define DIB_NAME_MAX_BYTES 127

class CDIBControl {
public:
    explicit CDIBControl(CDIBDialog* dialog);
    CDIBControl(const CDIBControl&) = delete;
    CDIBControl& operator=(const CDIBControl&) = delete;

    // Virtual operations, in slot order.
    virtual ~CDIBControl();
    // Messages 16-23 and 25 of every control; any other number returns -1 with handled left false.
    virtual DIBRESULT Notify(int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG c);
    virtual bool SetFloat(float value);
    virtual bool IsReady();
    virtual bool IsRadioButton();
    virtual bool SetValue(int32_t value);
    virtual int32_t GetValue();
    virtual bool SetMax(int32_t value);
    virtual int32_t GetMax();
    virtual bool SetMin(int32_t value);
    virtual int32_t GetMin();
    virtual bool SetRange(int32_t min, int32_t max, int32_t value);
    virtual void GetRange(int32_t* min, int32_t* max, int32_t* value);
    virtual bool CopyText(WCHAR* buffer, int32_t length);
    virtual bool SetExtra(int32_t value);
    // x, y in surface pixels; down true for a press; buttons the mask (DIBMOUSE_*); the two bytes are
    // passed on unread.
    virtual bool OnMouse(int32_t x, int32_t y, bool down, BYTE extra1, BYTE extra2, int32_t wheel, uint32_t buttons);
    virtual bool OnChar(WCHAR ch);
    virtual bool OnKey(DIBKEY key);
    virtual void SetDialogFont(int32_t pointSize, int32_t weight, bool italic, const WCHAR* face);
    // Every concrete class paints itself, following the render-cache protocol (PaintFromCache first,
    // StoreCache after a full draw).
    virtual bool Paint(HDC surface, HDC scratch, bool alpha) = 0;
    virtual void SetSkin(CDIBSkin* skin);
    virtual void SetVisible(bool visible);
    // False for a null text or one equal to the current text.
    virtual bool SetText(const WCHAR* text);
    // The text, or "" when there is none; owned by the control.
    virtual const WCHAR* GetText();
    virtual bool SetHighlightRange(int32_t first, int32_t last);

    // Position and size in surface pixels.
    void SetPos(int32_t x, int32_t y);  // keeps the render cache
    void SetSize(int32_t width, int32_t height);
    int32_t GetX() const { return m_nX; }
    int32_t GetY() const { return m_nY; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    // The rectangle as written in the resource script, in dialog units.
    void SetDluPos(int32_t x, int32_t y) {
        m_nDluX = x;
        m_nDluY = y;
    }
    void SetDluSize(int32_t width, int32_t height) {
        m_nDluWidth = width;
        m_nDluHeight = height;
    }
    void GetDluPos(int32_t* x, int32_t* y) const;
    void GetDluSize(int32_t* width, int32_t* height) const;
    void SetCharWidth(int32_t width) { m_nCharWidth = width; }
    int32_t GetCharWidth() const { return m_nCharWidth; }

    // Flags.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    bool IsVisible() const { return m_bVisible; }
    void SetTabStop(bool tabStop) { m_bTabStop = tabStop; }
    bool IsTabStop() const { return m_bTabStop; }
    bool IsFocused() const { return m_bFocused; }
    // Returns the previous value.
    bool SetFocused(bool focused);
    void SetFocusOnFirstClick(bool on) { m_bFocusOnFirstClick = on; }
    bool GetFocusOnFirstClick() const { return m_bFocusOnFirstClick; }

    // The click code when a click is pending, else the secondary code when a secondary is pending, else
    // -1; both pending flags are cleared.
    int32_t TakePendingCode();

    // Names.
    void SetName(const char* name);
    void SetName(const WCHAR* name);  // ANSI code page, at most DIB_NAME_MAX_BYTES
    const char* GetName() const { return m_strName.c_str(); }
    // The name in a buffer shared by all controls, valid until the next call.
    const WCHAR* GetNameW() const;
    void LogName() const;  // "Ctrl=%s" at level 6

    // Deletes the current font and stores face, size and weight; the font is made again at the next paint.
    bool SetFont(const WCHAR* face, int32_t pointSize, int32_t weight);

    void SetAlignment(int32_t alignment) { m_nAlignment = alignment; }
    int32_t GetAlignment() const { return m_nAlignment; }
    UINT GetDrawTextFlags() const;

    void SetNoRichText(bool on) { m_bNoRichText = on; }
    bool IsPlainText() const { return m_bPlainText; }

    // Colours.
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetFocusColor() const { return m_crFocus; }
    COLORREF GetDisabledColor() const { return m_crDisabled; }
    COLORREF GetSelectedColor() const { return m_crSelected; }
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    bool IsTransparent() const { return m_bTransparent; }
    const WCHAR* GetCaption() const { return m_pszCaption; }
    bool GetNoDraw() const { return m_bNoDraw; }

    // Transparent: background colour 0 and TRANSPARENT mode; else the background colour and OPAQUE.
    void ApplyBackground(HDC dc, COLORREF* previousColour, int* previousMode);
    void RestoreBackground(HDC dc, COLORREF colour, int mode);

    // Render cache.
    bool PaintFromCache(HDC surface);
    void StoreCache(HDC surface);
    void InvalidateCache();
    bool HasCache() const { return m_hCache != nullptr; }
    const RECT& GetChangedRect() const { return m_rcChanged; }

    // Change callback: returns the previous one.
    DIBChangeCallback SetChangeCallback(DIBChangeCallback callback);
    void FireChanged();

    // Rich text: the body after "<!!>" into the run list; one tag at text[*pos] == '<' (the position
    // advances to the tag's last character; colour -1 when the tag gives none); painting the runs.
    void ParseRichText(const WCHAR* body);
    bool ParseRichTag(const WCHAR* text, int32_t* pos, COLORREF* colour, int32_t* imageId, int32_t* imageModule);
    void PaintRichText(HDC dc, int32_t alignment);
    const std::vector<RichTextRun>& GetRuns() const { return m_Runs; }

    CDIBDialog* GetDialog() const { return m_pDialog; }
    CDIBSkin* GetSkin() const { return m_pSkin; }

protected:
    // Range conversions for the min-max controls; callers keep max != min.
    float PercentOfValue(int32_t value) const;
    int32_t ValueOfPercent(float percent) const;
    void ClearRuns();
    void FreeText();

    CDIBDialog* m_pDialog;
    int32_t m_nAlignment = 0;  // 0 left, 1 centred, 2 right
    bool m_bNoRichText = false;
    COLORREF m_crBackground = 0x7F7F7F;
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nWidth = 50;
    int32_t m_nHeight = 14;
    bool m_bVisible = true;
    bool m_bEnabled = true;
    bool m_bTabStop = true;
    std::string m_strName = "NO_ID";
    bool m_bFocused = false;
    bool m_bFocusOnFirstClick = true;
    bool m_bSecondaryPending = false;
    int32_t m_nSecondaryCode = -1;
    bool m_bClickPending = false;
    int32_t m_nClickCode = -1;
    bool m_bNoDraw = false;
    COLORREF m_crText;
    COLORREF m_crFocus;
    COLORREF m_crDisabled;
    COLORREF m_crSelected;
    bool m_bTransparent = true;
    HFONT m_hFont = nullptr;       // owned
    int32_t m_nFontPointSize = 0;  // 0: the dialog's font
    int32_t m_nFontHeight = 0;
    std::u16string m_strFontFace;
    int32_t m_nFontWeight = 0;
    int32_t m_nDluX = 0;
    int32_t m_nDluY = 0;
    int32_t m_nDluWidth = 0;
    int32_t m_nDluHeight = 0;
    int32_t m_nCharWidth = 0;
    WCHAR* m_pszText = nullptr;           // owned (new[]); for rich text the runs' pieces, NUL-separated
    std::u16string m_strSourceText;       // the text as last set, before escapes and tags were read
    const WCHAR* m_pszCaption = nullptr;  // not owned
    int32_t m_nValue = 0;
    int32_t m_nMax = 0;
    int32_t m_nMin = 0;
    DIBChangeCallback m_pfnChanged = nullptr;
    CDIBSkin* m_pSkin = nullptr;  // not owned
    HBITMAP m_hCache = nullptr;   // owned
    RECT m_rcChanged = {0, 0, 0, 0};
    bool m_bDrawn = false;  // the control's pixels are on the surface (painted, not hidden since)
    bool m_bPlainText = true;
    std::vector<RichTextRun> m_Runs;
};

// A control with a value range.
class CDIBMinMax : public CDIBControl {
public:
    explicit CDIBMinMax(CDIBDialog* dialog) : CDIBControl(dialog) {}

    bool SetMax(int32_t value) override;
    int32_t GetMax() override { return m_nMax; }
    bool SetMin(int32_t value) override;
    int32_t GetMin() override { return m_nMin; }
    // False when min, max and value are all unchanged; min may be larger than max.
    bool SetRange(int32_t min, int32_t max, int32_t value) override;
    void GetRange(int32_t* min, int32_t* max, int32_t* value) override;
};
