// CDIBWindow: a 32-bit top-down off-screen surface with a screen position; CDIBDialog: a skinned dialog
// painted on it, with its controls, dialog-unit layout, focus, input routing and name-addressed
// control operations. Dialogs are built from a resource script (CDIBDialog::Init).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DIBControl.h"
#include "DIBImageBase.h"
#include "DIBMessages.h"
#include "DIBSkin.h"
#include "gdi/gdi.h"
#include "win32/win32.h"

class CDIBWindow {
public:
    CDIBWindow() = default;
    CDIBWindow(const CDIBWindow&) = delete;
    CDIBWindow& operator=(const CDIBWindow&) = delete;
    virtual ~CDIBWindow();
    // Virtual key to the two-byte key code (twoBytes[0], twoBytes[1]); false for keys without one. Only
    // the first byte is written for Backspace and Tab.
    virtual bool TranslateKey(uint32_t virtualKey, BYTE* twoBytes);

    // A new top-down 32-bit surface of that size; false (the old surface kept) when it cannot be made.
    bool CreateSurface(int32_t width, int32_t height);
    void SetDisplaySize(int32_t width, int32_t height) {
        m_nDisplayWidth = width;
        m_nDisplayHeight = height;
    }
    void SetPosition(int32_t x, int32_t y) {
        m_nScreenX = x;
        m_nScreenY = y;
    }
    int32_t GetScreenX() const { return m_nScreenX; }
    int32_t GetScreenY() const { return m_nScreenY; }
    int32_t GetSurfaceWidth() const { return m_nSurfaceWidth; }
    int32_t GetSurfaceHeight() const { return m_nSurfaceHeight; }
    int32_t GetDisplayWidth() const { return m_nDisplayWidth; }
    int32_t GetDisplayHeight() const { return m_nDisplayHeight; }
    // Blue, green, red and an unused byte per pixel, top row first.
    BYTE* GetPixels() const { return m_pPixels; }
    HBITMAP GetSurfaceBitmap() const { return m_hSurface; }
    // The top-left corner becomes (x - w / 2, y - h / 2), w and h the display size when set.
    void CentreOn(int32_t x, int32_t y);

    // A memory DC with the surface selected, alive until EndPaint; false when it cannot be made.
    bool BeginPaint();
    void EndPaint();
    HDC GetPaintDC() const { return m_hPaintDC; }
    // Every pixel becomes 0x00FFFFFF.
    void ClearSurface();

    // Resource-script readers, one character at a time from an open file, in 8-bit and UTF-16LE forms.
    // A mismatch restarts the comparison with the pattern's first character at the next character.
    bool SeekPatternA(FILE* file, const char* pattern);
    bool SeekPatternW(FILE* file, const WCHAR* pattern);
    // Skips non-digits, reads digits; the first non-digit is consumed and kept as the last delimiter.
    bool ReadNumberA(FILE* file, int32_t* value);
    bool ReadNumberW(FILE* file, int32_t* value);
    // Up to the closing quote; a backslash and its character are both copied; "" becomes \".
    bool ReadQuotedStringA(FILE* file, char* buffer, int32_t size);
    bool ReadQuotedStringW(FILE* file, WCHAR* buffer, int32_t size);
    // Skips tab, line feed, carriage return, space and comma, then copies up to the next one.
    bool ReadWordA(FILE* file, char* buffer, int32_t size);
    bool ReadWordW(FILE* file, WCHAR* buffer, int32_t size);
    // The rest of the line and of each following line that begins with more than four spaces; the
    // reading position is put back.
    bool ReadStatementRestA(FILE* file, char* buffer, int32_t size);
    bool ReadStatementRestW(FILE* file, WCHAR* buffer, int32_t size);
    bool LastDelimiterIsA(char ch) const { return m_chLastDelimiterA == ch; }
    bool LastDelimiterIsW(WCHAR ch) const { return m_chLastDelimiterW == ch; }

protected:
    void DeleteSurface();

    int32_t m_nScreenX = 0;
    int32_t m_nScreenY = 0;
    int32_t m_nSurfaceWidth = 0;
    int32_t m_nSurfaceHeight = 0;
    int32_t m_nDisplayWidth = 0;  // 0: the surface size
    int32_t m_nDisplayHeight = 0;
    HBITMAP m_hSurface = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    HDC m_hPaintDC = nullptr;
    BYTE* m_pPixels = nullptr;
    char m_chLastDelimiterA = 0;
    WCHAR m_chLastDelimiterW = 0;
};

class CDIBDialog : public CDIBWindow {
public:
    CDIBDialog();
    ~CDIBDialog() override;
    // Stores the virtual key as the last key, then translates as the base.
    bool TranslateKey(uint32_t virtualKey, BYTE* twoBytes) override;

    // Builds the dialog from the named template of a resource script (8-bit or UTF-16LE).
    bool Init(const WCHAR* scriptPath, const char* dialogName, CDIBSkin* skin, bool large);

    void SetSkin(CDIBSkin* skin) { m_pSkin = skin; }
    CDIBSkin* GetSkin() const { return m_pSkin; }
    void SetName(const char* name);
    const char* GetName() const { return m_szName; }
    void SetOwnerData(void* data) { m_pOwnerData = data; }
    void* GetOwnerData() const { return m_pOwnerData; }
    bool IsLarge() const { return m_bLarge; }

    // Attaches (character width, skin) and appends; the dialog owns the control from then on.
    void AddControl(CDIBControl* control);
    void AttachControl(CDIBControl* control);
    void DeleteControls();
    CDIBControl* FindControl(const char* name);
    const std::vector<CDIBControl*>& GetControls() const { return m_Controls; }

    // Dialog units.
    void AdjustDialogSize(int32_t dluWidth, int32_t dluHeight);
    void SetFontSize(int32_t pointSize);
    int32_t GetFontSize() const { return m_nPointSize; }
    void SetFontFace(const WCHAR* face);
    const WCHAR* GetFontFace() const { return m_strFontFace.c_str(); }
    int32_t GetCellWidth() const { return m_nCellWidth; }
    int32_t GetCellHeight() const { return m_nCellHeight; }
    int32_t DluToPixelX(int32_t dlu) const;
    int32_t DluToPixelY(int32_t dlu) const;
    int32_t PixelToDluX(int32_t px) const;
    int32_t PixelToDluY(int32_t px) const;
    // The control's pixel rectangle from its dialog-unit rectangle.
    void LayoutControl(CDIBControl* control) const;

    void Paint(bool alpha);
    void PaintIcon(HDC dc, bool alpha);

    // Input. x, y in screen pixels; the result tells whether the point was over the dialog.
    bool OnMouse(int32_t x, int32_t y, int32_t* code, bool down, BYTE extra1, BYTE extra2, int32_t wheel,
                 uint32_t buttons);
    void OnKey(DIBKEY key);
    bool OnChar(WCHAR ch);

    // Focus.
    void FocusControl(CDIBControl* control);
    void FocusNext();
    void FocusPrevious();
    void UncheckRadioGroup(size_t position);

    // Without a name: the dialog messages 8-15; with one: the control's Notify.
    DIBRESULT Notify(const char* controlName, int32_t msg, bool* handled, DIBARG a, DIBARG b, DIBARG c);
    void Broadcast(int32_t msg, DIBARG a, DIBARG b, DIBARG c);
    // Needs paint and full repaint; every render cache dropped.
    void Refresh();
    void SetChangeCallback(DIBChangeCallback callback);
    void SetFocusOnFirstClick(bool on);
    bool TakeOutsideClick();

    // Icon dialogs.
    void SetIconMode(bool on) { m_bIconMode = on; }
    bool IsIconMode() const { return m_bIconMode; }
    bool SetIconImage(const WCHAR* path);

    // State the dialog manager reads and sets. Making the dialog visible or enabled (or not) clears the
    // event flag and the last key.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_bVisible; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    void SetNeedsPaint() { m_bNeedsPaint = true; }
    bool NeedsPaint() const { return m_bNeedsPaint; }
    bool IsHover() const { return m_bHover; }
    const RECT& GetDirtyRect() const { return m_rcDirty; }
    bool TakeMoved();
    bool IsDraggable() const { return m_bDraggable; }
    bool IsDragging() const { return m_bDragging; }
    void SetDetectOutsideClicks(bool on) { m_bDetectOutsideClicks = on; }
    int32_t GetDrawMode() const { return m_nDrawMode; }
    bool GetAlphaMode() const { return m_bAlphaMode; }
    int32_t GetOpacity() const { return m_nOpacity; }
    int32_t GetLastKey() const { return m_nLastKey; }

    // Name-addressed control operations; a missing control gives false, 0 or null.
    bool SetControlText(const char* name, const WCHAR* text);
    const WCHAR* GetControlText(const char* name);
    int32_t GetControlValue(const char* name, bool missingAsMinusOne);
    bool SetControlValue(const char* name, int32_t value);
    bool SetControlFloat(const char* name, float value);
    bool SetControlRange(const char* name, int32_t min, int32_t max, int32_t value);
    bool GetControlRange(const char* name, int32_t* min, int32_t* max, int32_t* value);
    bool SetControlFocus(const char* name, bool focused);
    bool IsControlFocused(const char* name);
    bool EnableControl(const char* name, bool enabled);
    bool ShowControl(const char* name, bool show);
    bool IsControlEnabled(const char* name, bool* enabled);
    bool IsControlVisible(const char* name, bool* visible);
    bool SetControlPos(const char* name, int32_t x, int32_t y);
    bool GetControlPos(const char* name, int32_t* x, int32_t* y);
    bool SetControlSize(const char* name, int32_t width, int32_t height);
    bool GetControlSize(const char* name, int32_t* width, int32_t* height);
    bool SetControlSkin(const char* name, CDIBSkin* skin);
    bool SetControlFont(const char* name, const WCHAR* face, int32_t pointSize, int32_t weight);
    bool SetControlHighlight(const char* name, int32_t first, int32_t last);

    // Joins an area of the surface (the old place of a hidden, moved or resized control) into the
    // dirty rectangle of the next paint.
    void AddPendingRect(const RECT& rect);

private:
    size_t IndexOf(const CDIBControl* control) const;

    char m_szName[64] = {};
    void* m_pOwnerData = nullptr;
    std::vector<CDIBControl*> m_Controls;  // owned; creation, Tab and hit-test order
    std::u16string m_strFontFace = u"MS Shell Dlg";
    int32_t m_nPointSize = 10;
    int32_t m_nCellWidth = 9;
    int32_t m_nCellHeight = 16;
    int32_t m_nDluWidth = 0;
    int32_t m_nDluHeight = 0;
    bool m_bLarge = false;
    bool m_bAlphaMode = false;
    CDIBSkin* m_pSkin = nullptr;  // not owned
    int32_t m_nDrawMode = 0;      // 0: the toolkit draw mode
    bool m_bEventFlag = false;
    int32_t m_nLastKey = -1;
    bool m_bHover = false;
    bool m_bNeedsPaint = true;
    bool m_bFullRepaint = false;
    bool m_bVisible = false;
    bool m_bEnabled = false;
    bool m_bOutsideClick = false;
    bool m_bDetectOutsideClicks = true;
    RECT m_rcDirty = {0, 0, 0, 0};
    bool m_bDragging = false;
    int32_t m_nLastMouseX = -1;
    int32_t m_nLastMouseY = -1;
    bool m_bMoved = false;
    bool m_bDraggable = false;
    int32_t m_nOpacity = -1;
    bool m_bOpacityFlag = true;
    bool m_bIconMode = false;
    CDIBImageBase* m_pIconImage = nullptr;  // owned
    size_t m_nRememberedIndex = SIZE_MAX;
    int32_t m_nFontHeight = 0;
    HFONT m_hPaintFont = nullptr;     // owned
    RECT m_rcPending = {0, 0, 0, 0};  // old areas of hidden, moved or resized controls
};
