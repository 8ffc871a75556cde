// Buttons (latched clicks, glyphs, countdowns), check boxes and radio buttons, the progress bar and the
// slider, driven through a dialog with synthetic input.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DIBButton.h"
#include "DIBCheckBox.h"
#include "DIBImage.h"
#include "DIBProgress.h"
#include "DIBGroupBox.h"
#include "controls_fixture.h"

using controls::Host;

namespace {

class ControlsButtons : public controls::SkinnedTest {
protected:
    void SetUp() override {
        controls::SkinnedTest::SetUp();
        host = std::make_unique<Host>(&skin);
    }
    std::unique_ptr<Host> host;
};

// Pixels of the surface whose colour is close to pure red, per row of a rectangle.
std::vector<int> RedPerRow(CDIBDialog& d, int x0, int y0, int w, int h) {
    std::vector<int> rows;
    for (int y = y0; y < y0 + h; ++y) {
        int count = 0;
        for (int x = x0; x < x0 + w; ++x) {
            const BYTE* p = d.GetPixels() + (size_t(y) * d.GetSurfaceWidth() + x) * 4;
            if (p[2] > 200 && p[1] < 60 && p[0] < 60) ++count;
        }
        rows.push_back(count);
    }
    return rows;
}

}  // namespace

TEST_F(ControlsButtons, ButtonClickIsLatchedAndReadOnce) {
    CDIBButton* button = host->Add<CDIBButton>(10, 10, 80, 24, "OK");
    host->Send("OK", EDibMsg_Control_SetClickCode, 7);
    EXPECT_EQ(button->GetValue(), 0);
    host->Press(20, 20);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(host->Release(90, 34), 7);  // the corner is inside
    EXPECT_EQ(button->GetValue(), 1);
    EXPECT_EQ(button->GetValue(), 0);

    // Released outside: no click.
    host->Press(20, 20);
    host->Release(200, 200);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->GetValue(), 0);

    // Message 28 clicks and clears; Enter clicks a focused button.
    bool handled = true;
    host->Send("OK", EDibMsg_Button_Press, -1, -1, -1, &handled);
    EXPECT_FALSE(handled);
    host->Send("OK", EDibMsg_Button_Press, 1);
    host->Send("OK", EDibMsg_Button_Press, 0);
    EXPECT_EQ(button->GetValue(), 0);
    host->dialog.FocusControl(button);
    EXPECT_TRUE(host->dialog.OnChar(13));
    EXPECT_EQ(button->GetValue(), 1);
    button->SetEnabled(false);
    host->Click(20, 20);
    EXPECT_EQ(button->GetValue(), 0);
}

TEST_F(ControlsButtons, HoverOnlyFocusesAButton) {
    CDIBButton* button = host->Add<CDIBButton>(10, 10, 80, 24, "OK");
    host->Add<CDIBButton>(10, 50, 80, 24, "OTHER");
    host->dialog.FocusControl(host->dialog.FindControl("OTHER"));
    host->Send("OK", EDibMsg_Control_SetSecondaryCode, 3);
    EXPECT_EQ(host->Move(30, 20), 3);
    EXPECT_TRUE(button->IsFocused());
    EXPECT_EQ(button->GetValue(), 0);
}

TEST_F(ControlsButtons, ButtonMessages) {
    CDIBButton* button = host->Add<CDIBButton>(10, 10, 80, 24, "B");
    bool handled = false;
    for (int glyph = 0; glyph <= 13; ++glyph) {
        host->Send("B", EDibMsg_Button_SetGlyph, glyph, -1, -1, &handled);
        EXPECT_EQ(handled, glyph >= 1 && glyph <= 12) << glyph;
    }
    EXPECT_EQ(button->GetGlyph(), 12);
    host->Send("B", EDibMsg_Button_SetPlainGlyph);
    EXPECT_EQ(button->GetGlyph(), 13);
    EXPECT_TRUE(button->IsPlain());
    struct Countdown {
        DIBARG a, b;
        bool handled;
    } countdowns[] = {{601, 0, false}, {0, 1, false}, {600, 1, true}, {1, 0, true}, {9999, 2, true}, {5, 3, false}};
    for (const Countdown& c : countdowns) {
        host->Send("B", EDibMsg_Button_Countdown, c.a, c.b, -1, &handled);
        EXPECT_EQ(handled, c.handled) << c.a << "," << c.b;
    }
    host->Send("B", EDibMsg_Button_SetClickCode, 9);
    host->Send("B", EDibMsg_Button_Press, 1);
    EXPECT_EQ(button->TakePendingCode(), 9);
    EXPECT_EQ(button->GetCountdownMode(), -1);  // a click stops the countdown
}

TEST_F(ControlsButtons, CountdownShowsMinutesThenSecondsAndClicksOnce) {
    wcscpy_s(g_DIBCountdownFormats[0], u"%s %dd");
    wcscpy_s(g_DIBCountdownFormats[1], u"%s %dh");
    wcscpy_s(g_DIBCountdownFormats[2], u"%s %dm");
    wcscpy_s(g_DIBCountdownFormats[3], u"%s %ds");
    CDIBButton* button = host->Add<CDIBButton>(10, 10, 80, 24, "B");
    button->SetText(u"Go");
    host->Send("B", EDibMsg_Button_Countdown, 90, 0);
    struct Tick {
        int now;
        const char16_t* shown;
        int clicked;
    } ticks[] = {{1000, u"Go 1m", 0}, {1030, u"Go 1m", 0}, {1031, u"Go 59s", 0},
                 {1089, u"Go 1s", 0}, {1090, u"Go", 1},    {1091, u"Go", 0}};
    for (const Tick& t : ticks) {
        host->Send("B", EDibMsg_Button_Countdown, t.now, -1);
        EXPECT_EQ(std::u16string(button->GetShownText()), std::u16string(t.shown)) << t.now;
        EXPECT_EQ(button->GetValue(), t.clicked) << t.now;
    }
    // Counting up shows hours; a hidden button only stops.
    host->Send("B", EDibMsg_Button_Countdown, 0, 2);
    host->Send("B", EDibMsg_Button_Countdown, 100, -1);
    host->Send("B", EDibMsg_Button_Countdown, 100 + 7300, -1);
    EXPECT_EQ(std::u16string(button->GetShownText()), u"Go 2h");
    host->Send("B", EDibMsg_Button_Countdown, -1, -1);
    EXPECT_EQ(button->GetCountdownMode(), -1);
    host->Send("B", EDibMsg_Button_Countdown, 2, 1);
    button->SetVisible(false);
    host->Send("B", EDibMsg_Button_Countdown, 10, -1);
    host->Send("B", EDibMsg_Button_Countdown, 12, -1);
    EXPECT_EQ(button->GetCountdownMode(), -1);
    EXPECT_EQ(button->GetValue(), 0);
}

TEST_F(ControlsButtons, GlyphsNeedRoomAndPointTheirWay) {
    CDIBButton* up = host->Add<CDIBButton>(10, 10, 40, 30, "UP");
    CDIBButton* down = host->Add<CDIBButton>(60, 10, 40, 30, "DOWN");
    CDIBButton* small = host->Add<CDIBButton>(110, 10, 40, 7, "SMALL");
    for (const char* name : {"UP", "DOWN", "SMALL"}) host->Send(name, EDibMsg_Control_SetTextColor, 0x0000FF);
    host->Send("UP", EDibMsg_Button_SetGlyph, DIBGLYPH_UP);
    host->Send("DOWN", EDibMsg_Button_SetGlyph, DIBGLYPH_DOWN);
    host->Send("SMALL", EDibMsg_Button_SetGlyph, DIBGLYPH_UP);
    small->SetText(u"-");
    host->Paint();
    auto widths = [](const std::vector<int>& rows) {
        std::vector<int> drawn;
        for (int n : rows)
            if (n) drawn.push_back(n);
        return drawn;
    };
    const std::vector<int> upRows = widths(RedPerRow(host->dialog, up->GetX(), up->GetY(), 40, 30));
    const std::vector<int> downRows = widths(RedPerRow(host->dialog, down->GetX(), down->GetY(), 40, 30));
    ASSERT_GE(upRows.size(), 4u);
    EXPECT_EQ(upRows.front(), 2);
    EXPECT_GT(upRows.back(), upRows.front());
    EXPECT_EQ(std::vector<int>(downRows.rbegin(), downRows.rend()), upRows);
    // The 7-pixel button shows its text (a red dash), not a triangle.
    const std::vector<int> smallRows = widths(RedPerRow(host->dialog, small->GetX(), small->GetY(), 40, 7));
    ASSERT_FALSE(smallRows.empty());
    EXPECT_LE(smallRows.size(), 2u);
}

TEST_F(ControlsButtons, CheckBoxAndRadioButtonClicks) {
    CDIBCheckBox* box = host->Add<CDIBCheckBox>(10, 10, 100, 16, "CHECK");
    CDIBRadioButton* radio = host->Add<CDIBRadioButton>(10, 40, 100, 16, "RADIO");
    host->Click(20, 15);
    EXPECT_TRUE(box->IsChecked());
    host->Click(20, 15);
    EXPECT_FALSE(box->IsChecked());
    // Pressed inside, released outside: the check box stays, the radio button is checked.
    host->Press(20, 15);
    host->Release(300, 200);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_FALSE(box->IsPressed());
    host->Press(20, 45);
    host->Release(300, 200);
    EXPECT_TRUE(radio->IsChecked());
    host->Click(20, 45);
    EXPECT_TRUE(radio->IsChecked());  // a radio button never unchecks itself

    // Space and Enter on the focused control.
    host->dialog.FocusControl(box);
    host->Type(u" ");
    EXPECT_EQ(box->GetValue(), 1);
    host->Type(u"\r");
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_FALSE(box->SetValue(0));
    EXPECT_TRUE(box->SetValue(5));
    EXPECT_EQ(box->GetValue(), 1);
}

TEST_F(ControlsButtons, RadioGroupIsTheRunOfAdjacentRadioButtons) {
    CDIBRadioButton* r1 = host->Add<CDIBRadioButton>(10, 10, 100, 16, "R1");
    CDIBRadioButton* r2 = host->Add<CDIBRadioButton>(10, 30, 100, 16, "R2");
    CDIBRadioButton* r3 = host->Add<CDIBRadioButton>(10, 50, 100, 16, "R3");
    host->Add<CDIBCheckBox>(10, 70, 100, 16, "SPLIT");
    CDIBRadioButton* r4 = host->Add<CDIBRadioButton>(10, 90, 100, 16, "R4");
    r1->SetValue(1);
    r4->SetValue(1);
    host->Click(20, 35);
    EXPECT_FALSE(r1->IsChecked());
    EXPECT_TRUE(r2->IsChecked());
    EXPECT_FALSE(r3->IsChecked());
    EXPECT_TRUE(r4->IsChecked());
    host->dialog.FocusControl(r3);
    host->Type(u" ");
    EXPECT_FALSE(r2->IsChecked());
    EXPECT_TRUE(r3->IsChecked());
}

TEST_F(ControlsButtons, ProgressBarFill) {
    struct Case {
        int min, max, value, left, right;
    } cases[] = {
        {0, 100, 50, 10, 110}, {0, 100, 0, 10, 10}, {0, 100, 250, 10, 210},
        {100, 0, 25, 60, 210}, {0, 3, 1, 10, 76},   {-50, 50, 0, 10, 110},
    };
    for (const Case& c : cases) {
        Host h(&skin);
        CDIBProgress* bar = h.Add<CDIBProgress>(10, 10, 200, 12, "P");
        bar->SetRange(c.min, c.max, c.value);
        const RECT r = bar->GetBarRect();
        EXPECT_EQ(r.left, c.left) << c.min << " " << c.max << " " << c.value;
        EXPECT_EQ(r.right, c.right) << c.min << " " << c.max << " " << c.value;
    }
    // An empty range draws the track and keeps no cache, so the next change shows at once.
    CDIBProgress* empty = host->Add<CDIBProgress>(10, 40, 200, 12, "E");
    EXPECT_EQ(empty->GetValue(), 50);
    EXPECT_EQ(empty->GetMax(), 100);
    empty->SetRange(5, 5, 5);
    EXPECT_FALSE(empty->SetRange(5, 5, 5));
    host->Paint();
    EXPECT_FALSE(empty->HasCache());
}

TEST_F(ControlsButtons, AGroupBoxIsDrawnWithAndWithoutAlphaAndItsCentreOnlyWithAlpha) {
    for (bool alpha : {false, true}) {
        Surface surface(60, 40, 0x00FFFFFF);
        Host h(&skin);
        CDIBGroupBox* box = h.Add<CDIBGroupBox>(0, 0, 60, 40, "G");
        ASSERT_TRUE(box->Paint(surface.dc(), surface.scratch(), alpha));
        EXPECT_NE(surface.At(0, 0), 0x00FFFFFFu) << "corner, alpha " << alpha;
        EXPECT_NE(surface.At(30, 0), 0x00FFFFFFu) << "top edge, alpha " << alpha;
        EXPECT_EQ(surface.At(30, 20) != 0x00FFFFFFu, alpha) << "centre, alpha " << alpha;
    }
}

TEST_F(ControlsButtons, SliderDragRoundsAndKeysStep) {
    CDIBSlider* slider = host->Add<CDIBSlider>(10, 10, 116, 20, "S");
    slider->SetRange(0, 3, 0);
    // The thumb is at the left; its centre travels from x 18 to x 118, so the middle is x 68.
    host->Press(12, 20);
    EXPECT_TRUE(slider->IsDragging());
    struct Step {
        int x, value;
    } steps[] = {{12 + 50, 1}, {12 + 51, 2}, {12 + 100, 3}, {500, 3}, {12, 0}, {12 + 34, 1}};
    for (const Step& s : steps) {
        host->Move(s.x, 20);
        EXPECT_EQ(slider->GetValue(), s.value) << s.x;
    }
    host->Release(12 + 34, 20);
    EXPECT_FALSE(slider->IsDragging());
    host->Move(12 + 100, 20);
    EXPECT_EQ(slider->GetValue(), 1);

    host->dialog.FocusControl(slider);
    struct KeyStep {
        DIBKEY key;
        int value;
    } keys[] = {{DIBKEY_END, 3},  {DIBKEY_RIGHT, 3}, {DIBKEY_LEFT, 2},
                {DIBKEY_HOME, 0}, {DIBKEY_UP, 0},    {DIBKEY_DOWN, 1}};
    for (const KeyStep& k : keys) {
        host->Key(k.key);
        EXPECT_EQ(slider->GetValue(), k.value);
    }
}

TEST_F(ControlsButtons, SliderWithoutSpanDoesNotDrag) {
    CDIBSlider* slider = host->Add<CDIBSlider>(10, 10, 16, 20, "S");
    host->Press(15, 20);
    host->Move(60, 20);
    EXPECT_EQ(slider->GetValue(), 50);
    CDIBSlider* flat = host->Add<CDIBSlider>(10, 40, 100, 20, "F");
    flat->SetRange(4, 4, 4);
    EXPECT_EQ(flat->GetThumbLeft(), 10);
    host->Paint();
}

TEST_F(ControlsButtons, AChangeRepaintsOnlyTheChangedControl) {
    CDIBButton* button = host->Add<CDIBButton>(10, 10, 80, 24, "B");
    CDIBCheckBox* box = host->Add<CDIBCheckBox>(10, 40, 100, 16, "C");
    CDIBProgress* progress = host->Add<CDIBProgress>(10, 60, 200, 12, "P");
    CDIBSlider* slider = host->Add<CDIBSlider>(10, 80, 116, 20, "S");
    CDIBImage* image = host->Add<CDIBImage>(10, 110, 30, 30, "I", false);
    struct Step {
        const char* what;
        std::function<void()> change;
        CDIBControl* control;
    } steps[] = {
        {"press", [&] { host->Press(20, 20); }, button},
        {"release", [&] { host->Release(20, 20); }, button},
        {"check", [&] { box->SetValue(1); }, box},
        {"progress", [&] { progress->SetRange(0, 100, 70); }, progress},
        {"slider", [&] { slider->SetRange(0, 100, 10); }, slider},
        {"image", [&] { host->Send("I", EDibMsg_Image_SetEmptyFrame, 0); }, image},
        {"colour", [&] { host->Send("C", EDibMsg_Control_SetTextColor, 0x123456); }, box},
    };
    host->Paint();
    host->Paint();
    const RECT none = host->dialog.GetDirtyRect();
    EXPECT_EQ(none.right - none.left, 0);
    for (const Step& s : steps) {
        s.change();
        host->Paint();
        const RECT dirty = host->dialog.GetDirtyRect();
        const CDIBControl* c = s.control;
        EXPECT_EQ(dirty.left, c->GetX()) << s.what;
        EXPECT_EQ(dirty.top, c->GetY()) << s.what;
        EXPECT_EQ(dirty.right, c->GetX() + c->GetWidth()) << s.what;
        EXPECT_EQ(dirty.bottom, c->GetY() + c->GetHeight()) << s.what;
    }
    // The same colour again changes nothing.
    EXPECT_EQ(host->Send("C", EDibMsg_Control_SetTextColor, 0x123456), DIBRESULT_UNCHANGED);
    host->Paint();
    EXPECT_EQ(host->dialog.GetDirtyRect().right, 0);
}
