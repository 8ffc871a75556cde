// The control base: messages of every control, hit test and codes, text with escapes and rich text,
// the render cache, ranges and names.
#include <gtest/gtest.h>

#include <cstring>

#include "JournalCapture.h"
#include "core_fixture.h"
#include "skin_fixture.h"

using core::PixelOf;
using core::ProbeControl;
using core::ProbeRange;

namespace {

// Paints the control once so that it has a render cache.
void PaintOnce(ProbeControl& control, Surface& surface) {
    ASSERT_TRUE(control.Paint(surface.dc(), surface.scratch(), false));
    ASSERT_TRUE(control.HasCache());
}

}  // namespace

TEST(CoreControlMessages, ColourSettersReportUnchangedAndKeepTheCache) {
    struct Case {
        int32_t msg;
        COLORREF (CDIBControl::*get)() const;
    };
    const Case cases[] = {{EDibMsg_Control_SetTextColor, &CDIBControl::GetTextColor},
                          {EDibMsg_Control_SetFocusColor, &CDIBControl::GetFocusColor},
                          {EDibMsg_Control_SetDisabledColor, &CDIBControl::GetDisabledColor},
                          {EDibMsg_Control_SetSelectedColor, &CDIBControl::GetSelectedColor}};
    Surface surface(40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        ProbeControl control(nullptr);
        PaintOnce(control, surface);
        bool handled = false;
        EXPECT_EQ(control.Notify(c.msg, &handled, 0x123456, -1, -1), DIBRESULT_DONE);
        EXPECT_TRUE(handled);
        EXPECT_EQ((control.*c.get)(), 0x123456u);
        EXPECT_FALSE(control.HasCache());

        PaintOnce(control, surface);
        handled = false;
        EXPECT_EQ(control.Notify(c.msg, &handled, 0x123456, -1, -1), DIBRESULT_UNCHANGED);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(control.HasCache());
    }
}

TEST(CoreControlMessages, BackgroundCaptionCodesAndNoDraw) {
    ProbeControl control(nullptr);
    bool handled = false;

    EXPECT_EQ(control.Notify(EDibMsg_Control_SetBackground, &handled, 0, 0x112233, -1), DIBRESULT_DONE);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(control.IsTransparent());
    EXPECT_EQ(control.GetBackgroundColor(), 0x112233u);
    control.Notify(EDibMsg_Control_SetBackground, &handled, -1, -1, -1);
    EXPECT_TRUE(control.IsTransparent());
    EXPECT_EQ(control.GetBackgroundColor(), 0x7F7F7Fu);

    const WCHAR caption[] = u"Caption";
    control.Notify(EDibMsg_Control_SetCaption, &handled, reinterpret_cast<DIBARG>(caption), -1, -1);
    EXPECT_EQ(control.GetCaption(), caption);
    control.Notify(EDibMsg_Control_SetCaption, &handled, -1, -1, -1);
    EXPECT_EQ(control.GetCaption(), nullptr);

    control.Notify(EDibMsg_Control_SetNoDraw, &handled, 1, -1, -1);
    EXPECT_TRUE(control.GetNoDraw());
    control.Notify(EDibMsg_Control_SetNoDraw, &handled, 2, -1, -1);
    EXPECT_FALSE(control.GetNoDraw());

    // A click taken before a new click code is set is forgotten.
    control.SetFocused(true);
    control.OnMouse(5, 5, true, 0, 0, 0, DIBMOUSE_LEFT);
    control.Notify(EDibMsg_Control_SetClickCode, &handled, 42, -1, -1);
    EXPECT_EQ(control.TakePendingCode(), -1);
    control.OnMouse(5, 5, true, 0, 0, 0, DIBMOUSE_LEFT);
    EXPECT_EQ(control.TakePendingCode(), 42);

    for (int32_t msg : {int32_t(EDibMsg_Button_SetClickCode), 26, 47, 69, 73, 99}) {
        SCOPED_TRACE(msg);
        handled = false;
        EXPECT_EQ(control.Notify(msg, &handled, 1, 1, 1), DIBRESULT_DONE);
        EXPECT_FALSE(handled);
    }
}

TEST(CoreControlMouse, HitTestEdgesAndStates) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool down;
        uint32_t buttons;
        bool focused, enabled, visible, tabStop;
        bool taken;
    };
    // The control covers (10, 20) to (60, 34) with both edges included.
    const Case cases[] = {
        {"left top corner", 10, 20, true, DIBMOUSE_LEFT, true, true, true, true, true},
        {"right bottom edge", 60, 34, true, DIBMOUSE_LEFT, true, true, true, true, true},
        {"past the right edge", 61, 25, true, DIBMOUSE_LEFT, true, true, true, true, false},
        {"below the bottom edge", 30, 35, true, DIBMOUSE_LEFT, true, true, true, true, false},
        {"right button", 30, 25, true, DIBMOUSE_RIGHT, true, true, true, true, false},
        {"release", 30, 25, false, DIBMOUSE_LEFT, true, true, true, true, false},
        {"move over unfocused", 30, 25, false, 0, false, true, true, true, true},
        {"disabled", 30, 25, true, DIBMOUSE_LEFT, true, false, true, true, false},
        {"invisible", 30, 25, true, DIBMOUSE_LEFT, true, true, false, true, false},
        {"no tab stop", 30, 25, true, DIBMOUSE_LEFT, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeControl control(nullptr);
        control.SetPos(10, 20);
        control.SetSize(50, 14);
        control.SetFocused(c.focused);
        control.SetEnabled(c.enabled);
        control.SetVisible(c.visible);
        control.SetTabStop(c.tabStop);
        EXPECT_EQ(control.CDIBControl::OnMouse(c.x, c.y, c.down, 0, 0, 0, c.buttons), c.taken);
    }
}

TEST(CoreControlMouse, FirstClickOnUnfocusedControlGivesOnlyTheSecondaryCode) {
    ProbeControl control(nullptr);
    bool handled;
    control.Notify(EDibMsg_Control_SetClickCode, &handled, 7, -1, -1);
    control.Notify(EDibMsg_Control_SetSecondaryCode, &handled, 8, -1, -1);
    EXPECT_TRUE(control.OnMouse(5, 5, true, 0, 0, 0, DIBMOUSE_LEFT));
    EXPECT_EQ(control.TakePendingCode(), 8);
    EXPECT_EQ(control.TakePendingCode(), -1);  // read once

    control.SetFocused(true);
    EXPECT_TRUE(control.OnMouse(5, 5, true, 0, 0, 0, DIBMOUSE_LEFT));
    EXPECT_EQ(control.TakePendingCode(), 7);

    // Without focus on first click the first press is an ordinary press.
    ProbeControl direct(nullptr);
    direct.SetFocusOnFirstClick(false);
    EXPECT_FALSE(direct.OnMouse(5, 5, false, 0, 0, 0, 0));
    EXPECT_TRUE(direct.OnMouse(5, 5, true, 0, 0, 0, DIBMOUSE_LEFT));
}

TEST(CoreControlText, PlainTextEscapesAndChanges) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"one\\ntwo", u"one\ntwo"}, {u"a\\rb\\tc", u"a\rb\tc"}, {u"back\\\\slash", u"back\\slash"},
        {u"q\\\"x", u"q\"x"},        {u"end\\", u"end"},         {u"<!!", u"<!!"},
    };
    for (const Case& c : cases) {
        ProbeControl control(nullptr);
        EXPECT_TRUE(control.SetText(c.in));
        EXPECT_EQ(std::u16string(control.GetText()), c.out) << win32::Utf16ToUtf8(c.in);
        EXPECT_TRUE(control.IsPlainText());
    }

    ProbeControl control(nullptr);
    Surface surface(60, 20);
    EXPECT_FALSE(control.SetText(nullptr));
    EXPECT_TRUE(control.SetText(u"same"));
    PaintOnce(control, surface);
    EXPECT_FALSE(control.SetText(u"same"));
    EXPECT_TRUE(control.HasCache());
    EXPECT_TRUE(control.SetText(u""));
    EXPECT_FALSE(control.HasCache());
    EXPECT_EQ(std::u16string(control.GetText()), u"");
}

TEST(CoreControlText, RichTextRunsAndColours) {
    ProbeControl control(nullptr);
    bool handled;
    control.Notify(EDibMsg_Control_SetTextColor, &handled, 0x010203, -1, -1);
    ASSERT_TRUE(control.SetText(u"<!!>first <!!RGB:Red>second <!!/RGB>third"));
    EXPECT_FALSE(control.IsPlainText());
    const auto& runs = control.GetRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(std::u16string(runs[0].text), u"first ");
    EXPECT_EQ(runs[0].colour, 0x010203u);
    EXPECT_EQ(std::u16string(runs[1].text), u"second ");
    EXPECT_EQ(runs[1].colour, 0x0000FEu);
    EXPECT_EQ(std::u16string(runs[2].text), u"third");
    EXPECT_EQ(runs[2].colour, 0x010203u);

    // Unknown colour names are text; names match in any case; "<!!>" in front of a tag reads as the tag.
    ASSERT_TRUE(control.SetText(u"<!!>a<!!RGB:Plaid>b<!!rgb:midblue>c<!!><!!RGB:Brown>d"));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(std::u16string(runs[0].text), u"a<!!RGB:Plaid>b");
    EXPECT_EQ(std::u16string(runs[1].text), u"c");
    EXPECT_EQ(runs[1].colour, 0x7F0000u);
    EXPECT_EQ(std::u16string(runs[2].text), u"d");
    EXPECT_EQ(runs[2].colour, 0x0050A0u);

    // Line breaks from a line feed and from a backslash n; other escapes stay as typed.
    ASSERT_TRUE(control.SetText(u"<!!>up\ndown\\nlast\\q\\"));
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(std::u16string(runs[0].text), u"up");
    EXPECT_EQ(std::u16string(runs[1].text), u"\n");
    EXPECT_EQ(std::u16string(runs[2].text), u"down");
    EXPECT_EQ(std::u16string(runs[3].text), u"\n");
    EXPECT_EQ(std::u16string(runs[4].text), u"last\\q\\");

    // A disabled control starts in its disabled colour.
    control.SetEnabled(false);
    ASSERT_TRUE(control.SetText(u"<!!>grey"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].colour, control.GetDisabledColor());

    // With rich text off the tags are plain characters.
    ProbeControl list(nullptr);
    list.SetNoRichText(true);
    ASSERT_TRUE(list.SetText(u"<!!>x<!!RGB:Red>y"));
    EXPECT_TRUE(list.IsPlainText());
    EXPECT_EQ(std::u16string(list.GetText()), u"<!!>x<!!RGB:Red>y");
}

TEST(CoreControlText, TagParserReportsTheTagEnd) {
    struct Case {
        const char16_t* text;
        bool tag;
        int32_t end;  // position of the tag's last character
        COLORREF colour;
        int32_t imageId, module;
    };
    const Case cases[] = {
        {u"<!!/RGB>rest", true, 7, 0x445566, 0, 0},
        {u"<!!RGB:Yellow>x", true, 13, 0x00FEFE, 0, 0},
        {u"<!!><!!RGB:Gray25>", true, 17, 0x3F3F3F, 0, 0},
        {u"<!!IMG:12:301>", true, 13, COLORREF(-1), 301, 12},
        {u"<!!IMG:0:65537>", true, 14, COLORREF(-1), 1, 0},  // the id is taken as 16 bits
        {u"<!!IMG:5:0>", false, 0, COLORREF(-1), 0, 0},
        {u"<!!IMG:5>", false, 0, COLORREF(-1), 0, 0},
        {u"<!!IMG::7>", false, 0, COLORREF(-1), 0, 0},
        {u"<!!RGB:Red", false, 0, COLORREF(-1), 0, 0},
        {u"<b>", false, 0, COLORREF(-1), 0, 0},
    };
    ProbeControl control(nullptr);
    bool handled;
    control.Notify(EDibMsg_Control_SetTextColor, &handled, 0x445566, -1, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.text));
        int32_t pos = 0;
        COLORREF colour = 1;
        int32_t id = 9, module = 9;
        EXPECT_EQ(control.ParseRichTag(c.text, &pos, &colour, &id, &module), c.tag);
        EXPECT_EQ(pos, c.end);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(id, c.imageId);
        EXPECT_EQ(module, c.module);
    }
}

TEST(CoreControlText, RichTextPaintsRunsInOrderAndColour) {
    Surface surface(200, 60, 0x00FFFFFF);
    HFONT font = CreateFontW(-13, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY,
                             VARIABLE_PITCH, u"Arial");
    HGDIOBJ oldFont = SelectObject(surface.dc(), font);
    ProbeControl control(nullptr);
    control.SetPos(0, 0);
    control.SetSize(200, 60);
    ASSERT_TRUE(control.SetText(u"<!!>WWW<!!RGB:Red>WWW<!!/RGB>\\n<!!RGB:Blue>WWW"));
    control.PaintRichText(surface.dc(), 0);
    SelectObject(surface.dc(), oldFont);
    DeleteObject(font);

    // Extent of each colour's pixels.
    struct Box {
        int left = 1000, right = -1, top = 1000, bottom = -1;
    };
    auto box = [&](COLORREF c) {
        Box b;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if ((surface.At(x, y) & 0xFFFFFF) == PixelOf(c)) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    };
    const Box black = box(0x000000), red = box(0x0000FE), blue = box(0xFE0000);
    ASSERT_GE(black.right, 0);
    ASSERT_GE(red.right, 0);
    ASSERT_GE(blue.right, 0);
    EXPECT_GT(red.left, black.right);  // the second run follows the first on its line
    EXPECT_GT(blue.top, red.bottom);   // the third run is on the next line
    EXPECT_LT(blue.left, red.left);    // which starts at the left again
    EXPECT_EQ(surface.At(199, 59), 0x00FFFFFFu);
}

TEST(CoreControlCache, FullPaintThenCopiesFromTheCache) {
    Surface surface(100, 60, 0);
    ProbeControl control(nullptr, 0x00FF00);
    control.SetPos(10, 5);
    control.SetSize(20, 10);
    ASSERT_TRUE(control.Paint(surface.dc(), surface.scratch(), false));
    EXPECT_EQ(control.fullPaints, 1);
    EXPECT_EQ(core::RectText(control.GetChangedRect()), "10,5,30,15");

    // The next paint copies the cache and reports nothing changed; a move keeps the cache.
    surface.Fill(0);
    control.SetPos(50, 40);
    ASSERT_TRUE(control.Paint(surface.dc(), surface.scratch(), false));
    EXPECT_EQ(control.fullPaints, 1);
    EXPECT_EQ(core::RectText(control.GetChangedRect()), "0,0,0,0");
    EXPECT_EQ(surface.At(50, 40) & 0xFFFFFF, PixelOf(0x00FF00));
    EXPECT_EQ(surface.At(69, 49) & 0xFFFFFF, PixelOf(0x00FF00));
    EXPECT_EQ(surface.At(70, 49) & 0xFFFFFF, 0u);

    // Changes of look drop it.
    for (auto change : {+[](ProbeControl& c) { c.SetSize(21, 10); }, +[](ProbeControl& c) { c.SetEnabled(false); },
                        +[](ProbeControl& c) { c.SetFocused(true); }, +[](ProbeControl& c) { c.SetValue(3); },
                        +[](ProbeControl& c) { c.SetSkin(nullptr); }, +[](ProbeControl& c) { c.FireChanged(); }}) {
        ASSERT_TRUE(control.Paint(surface.dc(), surface.scratch(), false));
        ASSERT_TRUE(control.HasCache());
        change(control);
        EXPECT_FALSE(control.HasCache());
    }
}

TEST(CoreControlRange, MinMaxSlotsAndConversions) {
    ProbeRange range(nullptr);
    EXPECT_TRUE(range.SetRange(1, 1, 1));
    EXPECT_FALSE(range.SetRange(1, 1, 1));
    EXPECT_TRUE(range.SetRange(10, 0, 5));  // min may be above max
    int32_t min = 0, max = 0, value = 0;
    range.GetRange(&min, &max, &value);
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(range.SetMax(50));
    EXPECT_TRUE(range.SetMin(-50));
    EXPECT_EQ(range.GetMax(), 50);
    EXPECT_EQ(range.GetMin(), -50);

    // The plain control has no range.
    ProbeControl control(nullptr);
    EXPECT_FALSE(control.SetMax(3));
    EXPECT_FALSE(control.SetRange(0, 10, 5));

    // Percent conversions, with a span of zero guarded.
    struct Probe : ProbeRange {
        using ProbeRange::PercentOfValue;
        using ProbeRange::ProbeRange;
        using ProbeRange::ValueOfPercent;
    };
    Probe p(nullptr);
    p.SetRange(20, 120, 0);
    EXPECT_FLOAT_EQ(p.PercentOfValue(45), 25.0f);
    EXPECT_EQ(p.ValueOfPercent(33.9f), 53);
    p.SetRange(7, 7, 7);
    EXPECT_FLOAT_EQ(p.PercentOfValue(7), 0.0f);
}

TEST(CoreControlNames, WideNamesAreCutAndTheNameIsJournalled) {
    TempDir tmp;
    JournalCapture journal{tmp};
    ProbeControl control(nullptr);
    EXPECT_STREQ(control.GetName(), "NO_ID");
    const std::u16string longName(200, u'N');
    control.SetName(longName.c_str());
    EXPECT_EQ(std::strlen(control.GetName()), size_t(DIB_NAME_MAX_BYTES));
    control.SetName(u"IDC_OK");
    EXPECT_EQ(std::u16string(control.GetNameW()), u"IDC_OK");
    control.LogName();
    g_Journal.Flush();
    EXPECT_TRUE(journal.Contains("Ctrl=IDC_OK"));

    static std::string changed;
    control.SetChangeCallback([](const char* name) { changed = name; });
    control.FireChanged();
    EXPECT_EQ(changed, "IDC_OK");
    EXPECT_EQ(control.GetDrawTextFlags(), UINT(DT_LEFT));
    control.SetAlignment(1);
    EXPECT_EQ(control.GetDrawTextFlags(), UINT(DT_CENTER));
    control.SetAlignment(2);
    EXPECT_EQ(control.GetDrawTextFlags(), UINT(DT_RIGHT));
    control.SetAlignment(7);
    EXPECT_EQ(control.GetDrawTextFlags(), UINT(DT_LEFT));
}
