// What the control tests share: a skin whose every slot is one small coded style (2-pixel edges), tick
// pictures 12 pixels wide, a surface with a pinned font, and a dialog host that feeds synthetic input.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "DIBDialog.h"
#include "JournalCapture.h"
#include "skin_fixture.h"

namespace controls {

inline const char kSkinIni[] =
    "NumRectStyles=1\r\nRectStyle001=s\r\nDialogStyle=1\r\nButtonStyleIdle=1\r\nButtonStyleFocus=1\r\n"
    "ButtonStylePressed=1\r\nEditStyle=1\r\nListBoxStyle=1\r\nListBoxStyleSelectionIdle=1\r\n"
    "ListBoxStyleSelectionFocus=1\r\nScrollBarBack=1\r\nScrollBarThumb=1\r\nScrollBarThumbDrag=1\r\n"
    "ProgressBack=1\r\nProgressBar=1\r\nSliderBack=1\r\nSliderThumb=1\r\nSliderThumbFocus=1\r\n"
    "SliderThumbDrag=1\r\nGroupBox=1\r\nTickBox=tick\r\nRadioButton=radio\r\n";

// Edges of the fixture style.
constexpr int kEdge = 2;
constexpr int kTickWidth = 12;

// The journal, both libraries and the fixture skin, loaded once per test.
class SkinnedTest : public ::testing::Test {
protected:
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBSkin skin;

    void SetUp() override {
        std::vector<std::pair<std::string, skins::RgbaImage>> pictures;
        AddStyle(pictures, "s", 10, kEdge, kEdge, 2, 2, 2);
        for (const char* set : {"tick", "radio"})
            for (int i = 0; i < DIB_TICK_COUNT; ++i)
                pictures.emplace_back(std::string(set) + kTickSuffixes[i],
                                      SolidPicture(kTickWidth, 12, 0, 0, 200, 255));
        ASSERT_TRUE(skin.Load(Wide(WriteSkinArchive(tmp.path(), kSkinIni, pictures)).c_str(), false, &libs.images,
                              &libs.coffer));
    }
};

// A surface with a 13-pixel font selected, for painting controls directly.
class FontSurface : public Surface {
public:
    FontSurface(int width, int height) : Surface(width, height, 0x00FFFFFF) {
        m_font = CreateFontW(-13, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, u"Arial");
        m_oldFont = SelectObject(dc(), m_font);
        SetBkMode(dc(), TRANSPARENT);
    }
    ~FontSurface() {
        SelectObject(dc(), m_oldFont);
        DeleteObject(m_font);
    }

private:
    HFONT m_font = nullptr;
    HGDIOBJ m_oldFont = nullptr;
};

// A visible, enabled dialog at the screen origin that owns the controls added to it.
class Host {
public:
    explicit Host(CDIBSkin* skin, int width = 320, int height = 240) {
        dialog.SetSkin(skin);
        dialog.CreateSurface(width, height);
        dialog.SetVisible(true);
        dialog.SetEnabled(true);
    }
    template <class T, class... A>
    T* Add(int x, int y, int w, int h, const char* name, A... args) {
        T* control = new T(&dialog, args...);
        control->SetName(name);
        dialog.AddControl(control);
        control->SetPos(x, y);
        control->SetSize(w, h);
        return control;
    }
    // Synthetic mouse events in screen (here also surface) pixels; each returns the routed code.
    int32_t Press(int x, int y) { return Event(x, y, true, 0, DIBMOUSE_LEFT); }
    int32_t Release(int x, int y) { return Event(x, y, false, 0, DIBMOUSE_LEFT); }
    int32_t Move(int x, int y) { return Event(x, y, false, 0, 0); }
    int32_t Wheel(int x, int y, int delta) { return Event(x, y, false, delta, 0); }
    int32_t Click(int x, int y) {
        Press(x, y);
        return Release(x, y);
    }
    void Type(const char16_t* text) {
        for (const char16_t* p = text; *p; ++p) dialog.OnChar(*p);
    }
    void Key(DIBKEY key) { dialog.OnKey(key); }
    // Messages sent by control name; handled reported through the pointer when given.
    DIBRESULT Send(const char* name, int32_t msg, DIBARG a = -1, DIBARG b = -1, DIBARG c = -1,
                   bool* handled = nullptr) {
        bool taken = false;
        const DIBRESULT result = dialog.Notify(name, msg, &taken, a, b, c);
        if (handled) *handled = taken;
        return result;
    }
    void Paint() {
        dialog.SetNeedsPaint();
        dialog.Paint(false);
    }

    CDIBDialog dialog;

private:
    int32_t Event(int x, int y, bool down, int wheel, uint32_t buttons) {
        int32_t code = -1;
        dialog.OnMouse(x, y, &code, down, 0, 0, wheel, buttons);
        return code;
    }
};

}  // namespace controls
