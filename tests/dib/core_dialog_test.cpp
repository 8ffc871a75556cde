// Dialogs: keys, mouse routing with hit tests, display scaling, dragging and outside clicks, focus and
// Tab order, radio groups, the dialog messages, name-addressed operations, dialog units and painting.
#include <gtest/gtest.h>

#include "JournalCapture.h"
#include "core_fixture.h"
#include "skin_fixture.h"

using core::AddProbe;
using core::PixelOf;
using core::ProbeControl;
using core::ProbeRadio;
using core::ReadyDialog;
using core::RectText;

namespace {

int32_t Mouse(CDIBDialog& dialog, int32_t x, int32_t y, bool down, uint32_t buttons, bool* over = nullptr) {
    int32_t code = 99;
    const bool inside = dialog.OnMouse(x, y, &code, down, 0, 0, 0, buttons);
    if (over) *over = inside;
    return code;
}

}  // namespace

TEST(CoreDialogKeys, VirtualKeysTranslateToTwoByteCodes) {
    struct Case {
        uint32_t vk;
        bool translated;
        BYTE first, second;
    };
    const Case cases[] = {
        {8, true, 14, 0xAA},    {9, true, 9, 0xAA},      {35, true, 0xE0, 'O'},   {36, true, 0xE0, 'G'},
        {37, true, 0xE0, 'K'},  {38, true, 0xE0, 'H'},   {39, true, 0xE0, 'M'},   {40, true, 0xE0, 'P'},
        {46, true, 0xE0, 'S'},  {112, true, 0xE0, 0x3B}, {121, true, 0xE0, 0x44}, {122, true, 0xE0, 'W'},
        {123, true, 0xE0, 'X'}, {13, false, 0xAA, 0xAA}, {65, false, 0xAA, 0xAA}, {124, false, 0xAA, 0xAA},
    };
    CDIBDialog dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        BYTE bytes[2] = {0xAA, 0xAA};  // Backspace and Tab write the first byte only
        EXPECT_EQ(dialog.TranslateKey(c.vk, bytes), c.translated);
        EXPECT_EQ(bytes[0], c.first);
        EXPECT_EQ(bytes[1], c.second);
        EXPECT_EQ(dialog.GetLastKey(), int32_t(c.vk));
    }
    EXPECT_EQ(DibKeyFunction(1), MakeDibKey(0xE0, 0x3B));
    EXPECT_EQ(DibKeyFunction(12), MakeDibKey(0xE0, 0x58));
    bool handled = false;
    EXPECT_EQ(dialog.Notify(nullptr, EDibMsg_Dialog_TakeLastKey, &handled, -1, -1, -1), 124);
    EXPECT_EQ(dialog.Notify(nullptr, EDibMsg_Dialog_TakeLastKey, &handled, -1, -1, -1), -1);
}

TEST(CoreDialogMouse, EdgesScalingAndTheReportedCode) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 200, 100, 50, 40);
    ProbeControl* middle = AddProbe(dialog, "IDC_MID", 90, 40, 20, 20);
    bool handled;
    middle->Notify(EDibMsg_Control_SetSecondaryCode, &handled, 5, -1, -1);

    bool over = false;
    Mouse(dialog, 250, 140, false, 0, &over);  // right and bottom edges are inside
    EXPECT_TRUE(over);
    Mouse(dialog, 251, 140, false, 0, &over);
    EXPECT_FALSE(over);
    EXPECT_FALSE(dialog.IsHover());

    // Shown at half size, the middle of what is shown reaches the middle of the surface.
    dialog.SetDisplaySize(100, 50);
    middle->events.clear();
    EXPECT_EQ(Mouse(dialog, 100, 65, true, DIBMOUSE_LEFT, &over), 5);
    EXPECT_TRUE(over);
    EXPECT_TRUE(dialog.IsHover());
    ASSERT_EQ(middle->events.size(), 1u);
    EXPECT_EQ(middle->events[0].x, 100);
    EXPECT_EQ(middle->events[0].y, 50);
    EXPECT_TRUE(middle->IsFocused());
    Mouse(dialog, 151, 65, true, DIBMOUSE_LEFT, &over);
    EXPECT_FALSE(over);
}

TEST(CoreDialogMouse, InvisibleAndDisabledDialogs) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 100, 100);
    ProbeControl* probe = AddProbe(dialog, "IDC_P", 0, 0, 100, 100);
    probe->takeChars = true;
    bool over = true;
    dialog.SetVisible(false);
    Mouse(dialog, 10, 10, true, DIBMOUSE_LEFT, &over);
    EXPECT_FALSE(over);
    EXPECT_FALSE(dialog.OnChar(u'a'));

    // Visible but disabled: events are swallowed and reach no control.
    dialog.SetVisible(true);
    dialog.SetEnabled(false);
    Mouse(dialog, 500, 500, true, DIBMOUSE_LEFT, &over);
    EXPECT_TRUE(over);
    EXPECT_TRUE(dialog.OnChar(u'a'));
    EXPECT_TRUE(probe->events.empty());
    EXPECT_TRUE(probe->chars.empty());
    dialog.OnKey(DIBKEY_LEFT);
    EXPECT_TRUE(probe->keys.empty());
}

TEST(CoreDialogMouse, ReleaseOutsideReachesControlsAndMarksAnOutsideClick) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 100, 50);
    ProbeControl* probe = AddProbe(dialog, "IDC_P", 10, 10, 20, 20);
    dialog.Paint(false);  // nothing needs painting now
    ASSERT_FALSE(dialog.NeedsPaint());

    Mouse(dialog, 300, 300, true, DIBMOUSE_LEFT);  // a press outside reaches nobody
    EXPECT_TRUE(probe->events.empty());
    EXPECT_FALSE(dialog.TakeOutsideClick());

    Mouse(dialog, 300, 300, false, DIBMOUSE_LEFT);
    ASSERT_EQ(probe->events.size(), 1u);
    EXPECT_EQ(probe->events[0].x, 300);
    EXPECT_TRUE(dialog.TakeOutsideClick());
    EXPECT_FALSE(dialog.TakeOutsideClick());

    // While something waits to be painted a release outside is no outside click.
    dialog.SetNeedsPaint();
    Mouse(dialog, 300, 300, false, DIBMOUSE_LEFT);
    EXPECT_FALSE(dialog.TakeOutsideClick());
    dialog.Paint(false);
    dialog.SetDetectOutsideClicks(false);
    Mouse(dialog, 300, 300, false, DIBMOUSE_LEFT);
    EXPECT_FALSE(dialog.TakeOutsideClick());
}

TEST(CoreDialogMouse, DraggingFollowsTheMouseFromTheBackground) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 100, 80, 10, 10);
    AddProbe(dialog, "IDC_P", 0, 0, 20, 20);
    bool handled;
    EXPECT_EQ(dialog.Notify(nullptr, EDibMsg_Dialog_SetDraggable, &handled, 0, -1, -1), DIBRESULT_DONE);
    EXPECT_TRUE(dialog.IsDraggable());

    Mouse(dialog, 60, 60, true, DIBMOUSE_LEFT);  // background
    EXPECT_TRUE(dialog.IsDragging());
    Mouse(dialog, 70, 65, false, 0);
    EXPECT_EQ(dialog.GetScreenX(), 20);
    EXPECT_EQ(dialog.GetScreenY(), 15);
    EXPECT_TRUE(dialog.TakeMoved());
    EXPECT_FALSE(dialog.TakeMoved());
    Mouse(dialog, 70, 65, false, DIBMOUSE_LEFT);
    EXPECT_FALSE(dialog.IsDragging());
    Mouse(dialog, 90, 90, false, 0);
    EXPECT_EQ(dialog.GetScreenX(), 20);

    // A press taken by a control starts no drag; a right press neither.
    Mouse(dialog, 25, 20, true, DIBMOUSE_LEFT);
    EXPECT_FALSE(dialog.IsDragging());
    Mouse(dialog, 80, 80, true, DIBMOUSE_RIGHT);
    EXPECT_FALSE(dialog.IsDragging());
}

TEST(CoreDialogFocus, TabOrderWrapsAndSkipsDisabledControls) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 200, 50);
    ProbeControl* a = AddProbe(dialog, "A", 0, 0, 10, 10);
    ProbeControl* b = AddProbe(dialog, "B", 20, 0, 10, 10);
    ProbeControl* c = AddProbe(dialog, "C", 40, 0, 10, 10);
    ProbeControl* d = AddProbe(dialog, "D", 60, 0, 10, 10);
    b->SetEnabled(false);
    d->SetTabStop(false);

    EXPECT_TRUE(dialog.OnChar(9));  // nothing focused: the first tab stop
    EXPECT_TRUE(a->IsFocused());
    dialog.OnChar(9);
    EXPECT_TRUE(c->IsFocused());
    EXPECT_FALSE(a->IsFocused());
    dialog.OnChar(9);  // past the last tab stop to the first
    EXPECT_TRUE(a->IsFocused());
    dialog.FocusPrevious();
    EXPECT_TRUE(c->IsFocused());

    // A control that takes characters keeps Tab from moving the focus.
    c->takeChars = true;
    EXPECT_TRUE(dialog.OnChar(9));
    EXPECT_TRUE(c->IsFocused());
    c->takeChars = false;
    EXPECT_FALSE(dialog.OnChar(u'x'));

    // Without enabled tab stops nothing keeps the focus.
    a->SetEnabled(false);
    c->SetEnabled(false);
    dialog.OnChar(9);
    for (CDIBControl* control : dialog.GetControls()) EXPECT_FALSE(control->IsFocused()) << control->GetName();
}

TEST(CoreDialogFocus, RadioGroupsAreRunsOfAdjacentRadioButtons) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 200, 50);
    ProbeControl* r1 = AddProbe<ProbeRadio>(dialog, "R1", 0, 0, 10, 10);
    ProbeControl* r2 = AddProbe<ProbeRadio>(dialog, "R2", 20, 0, 10, 10);
    ProbeControl* r3 = AddProbe<ProbeRadio>(dialog, "R3", 40, 0, 10, 10);
    ProbeControl* wall = AddProbe(dialog, "WALL", 60, 0, 10, 10);
    ProbeControl* r4 = AddProbe<ProbeRadio>(dialog, "R4", 80, 0, 10, 10);
    for (ProbeControl* r : {r2, r3, wall, r4}) r->SetValue(1);

    EXPECT_TRUE(dialog.SetControlValue("R1", 1));
    EXPECT_EQ(r1->GetValue(), 1);
    EXPECT_EQ(r2->GetValue(), 0);
    EXPECT_EQ(r3->GetValue(), 0);
    EXPECT_EQ(wall->GetValue(), 1);
    EXPECT_EQ(r4->GetValue(), 1);

    EXPECT_TRUE(dialog.SetControlValue("R3", 1));
    EXPECT_EQ(r1->GetValue(), 0);  // the first control of the dialog is in the group too
    EXPECT_EQ(r3->GetValue(), 1);

    // A click on a radio button runs the same step.
    r2->SetFocused(true);
    r2->SetValue(1);
    Mouse(dialog, 25, 5, true, DIBMOUSE_LEFT);
    EXPECT_EQ(r3->GetValue(), 0);
    EXPECT_EQ(r2->GetValue(), 1);
}

TEST(CoreDialogMessages, DialogMessagesCheckTheirArgument) {
    struct Case {
        int32_t msg;
        DIBARG a;
        bool handled;
        DIBRESULT result;
    };
    const Case cases[] = {
        {EDibMsg_Dialog_SetAlphaMode, 1, true, -1},   {EDibMsg_Dialog_SetAlphaMode, 2, false, -1},
        {EDibMsg_Dialog_SetDrawMode, 3, true, -1},    {EDibMsg_Dialog_SetDrawMode, 4, false, -1},
        {EDibMsg_Dialog_SetDrawMode, -1, false, -1},  {EDibMsg_Dialog_TakeFlag, -1, true, 0},
        {EDibMsg_Dialog_RaiseFlag, 0, false, -1},     {EDibMsg_Dialog_RaiseFlag, -1, true, -1},
        {EDibMsg_Dialog_TakeFlag, 0, false, -1},      {EDibMsg_Dialog_TakeFlag, -1, true, 1},
        {EDibMsg_Dialog_TakeFlag, -1, true, 0},       {EDibMsg_Dialog_GetDraggable, -1, true, 0},
        {EDibMsg_Dialog_SetDraggable, -1, false, -1}, {EDibMsg_Dialog_SetDraggable, 0, true, -1},
        {EDibMsg_Dialog_GetDraggable, -1, true, 1},   {EDibMsg_Dialog_SetOpacity, 100, true, -1},
        {EDibMsg_Dialog_SetOpacity, 101, false, -1},  {EDibMsg_Dialog_SetOpacity, -2, false, -1},
        {EDibMsg_Control_SetTextColor, 5, false, -1},  // needs a control name
    };
    CDIBDialog dialog;
    ReadyDialog(dialog, 50, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.msg << " a=" << c.a);
        bool handled = !c.handled;
        EXPECT_EQ(dialog.Notify(nullptr, c.msg, &handled, c.a, -1, -1), c.result);
        EXPECT_EQ(handled, c.handled);
    }
    EXPECT_TRUE(dialog.GetAlphaMode());
    EXPECT_EQ(dialog.GetDrawMode(), 3);
    EXPECT_EQ(dialog.GetOpacity(), 100);

    // With a name the control answers; the dialog messages are not taken.
    ProbeControl* probe = AddProbe(dialog, "IDC_P", 0, 0, 10, 10);
    dialog.Paint(false);
    bool handled = true;
    EXPECT_EQ(dialog.Notify("IDC_P", EDibMsg_Dialog_SetDrawMode, &handled, 1, -1, -1), -1);
    EXPECT_FALSE(handled);
    EXPECT_EQ(dialog.Notify("IDC_P", EDibMsg_Control_SetTextColor, &handled, 0x55, -1, -1), -1);
    EXPECT_TRUE(handled);
    EXPECT_EQ(probe->GetTextColor(), 0x55u);
    EXPECT_TRUE(dialog.NeedsPaint());
    dialog.Paint(false);
    EXPECT_EQ(dialog.Notify("IDC_P", EDibMsg_Control_SetTextColor, &handled, 0x55, -1, -1), -2);
    EXPECT_FALSE(dialog.NeedsPaint());  // unchanged: nothing to paint
    EXPECT_EQ(dialog.Notify("IDC_NONE", EDibMsg_Control_SetTextColor, &handled, 0x55, -1, -1), -1);
    EXPECT_FALSE(handled);

    // Showing or enabling clears the event flag and the last key.
    dialog.Notify(nullptr, EDibMsg_Dialog_RaiseFlag, &handled, -1, -1, -1);
    BYTE bytes[2];
    dialog.TranslateKey(37, bytes);
    dialog.SetEnabled(true);
    EXPECT_EQ(dialog.Notify(nullptr, EDibMsg_Dialog_TakeFlag, &handled, -1, -1, -1), 0);
    EXPECT_EQ(dialog.Notify(nullptr, EDibMsg_Dialog_TakeLastKey, &handled, -1, -1, -1), -1);
}

TEST(CoreDialogControls, NameAddressedOperations) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 200, 50);
    ProbeControl* a = AddProbe(dialog, "A", 0, 0, 10, 10);
    ProbeControl* b = AddProbe(dialog, "B", 20, 0, 10, 10);
    a->SetFocused(true);

    // Missing controls.
    bool flag = true;
    int32_t x = 7, y = 7;
    EXPECT_FALSE(dialog.SetControlText("X", u"t"));
    EXPECT_EQ(dialog.GetControlText("X"), nullptr);
    EXPECT_EQ(dialog.GetControlValue("X", true), -1);
    EXPECT_EQ(dialog.GetControlValue("X", false), 0);
    EXPECT_FALSE(dialog.SetControlValue("X", 1));
    EXPECT_FALSE(dialog.IsControlEnabled("X", &flag));
    EXPECT_FALSE(dialog.GetControlPos("X", &x, &y));
    EXPECT_EQ(x, 7);
    EXPECT_FALSE(dialog.ShowControl("X", false));

    // Text, values, positions.
    EXPECT_TRUE(dialog.SetControlText("B", u"hello"));
    EXPECT_EQ(std::u16string(dialog.GetControlText("B")), u"hello");
    EXPECT_TRUE(dialog.SetControlValue("B", 4));
    EXPECT_EQ(dialog.GetControlValue("B", true), 4);
    EXPECT_TRUE(dialog.SetControlPos("B", 30, 5));
    EXPECT_TRUE(dialog.GetControlPos("B", &x, &y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 5);
    EXPECT_FALSE(dialog.SetControlFloat("B", 1.5f));
    EXPECT_FALSE(dialog.SetControlRange("B", 0, 1, 0));

    // Hiding a focused control disables it and moves the focus on; showing leaves it disabled.
    EXPECT_TRUE(dialog.ShowControl("A", false));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(a->IsFocused());
    EXPECT_TRUE(b->IsFocused());
    EXPECT_TRUE(dialog.ShowControl("A", true));
    EXPECT_TRUE(dialog.IsControlVisible("A", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(dialog.IsControlEnabled("A", &flag));
    EXPECT_FALSE(flag);

    // Disabling the focused control moves the focus; focusing by name takes it from the others.
    EXPECT_TRUE(dialog.EnableControl("A", true));
    EXPECT_TRUE(dialog.EnableControl("B", false));
    EXPECT_TRUE(a->IsFocused());
    EXPECT_TRUE(dialog.EnableControl("B", true));
    EXPECT_TRUE(dialog.SetControlFocus("B", true));
    EXPECT_TRUE(dialog.IsControlFocused("B"));
    EXPECT_FALSE(dialog.IsControlFocused("A"));
}

TEST(CoreDialogUnits, ASurfaceLargerThanAnyScreenIsRefusedWithAJournalLine) {
    TempDir tmp;
    JournalCapture journal{tmp};
    CDIBDialog dialog;
    ASSERT_TRUE(dialog.CreateSurface(320, 200));
    // A script whose numbers ask for 20000 pixels: refused, the surface stays as it was.
    EXPECT_FALSE(dialog.CreateSurface(20000, 200));
    EXPECT_FALSE(dialog.CreateSurface(320, 1 << 30));
    EXPECT_EQ(dialog.GetSurfaceWidth(), 320);
    g_Journal.Flush();
    EXPECT_TRUE(journal.Contains("DibWnd: surface of 20000 x 200 refused: larger than any screen")) << journal.Text();
    EXPECT_TRUE(dialog.CreateSurface(16384, 16));
}

TEST(CoreDialogUnits, SizesFollowThePointSize) {
    TempDir tmp;
    JournalCapture journal{tmp};
    CDIBDialog dialog;
    dialog.SetFontFace(u"Arial");
    dialog.AdjustDialogSize(200, 100);
    // The first dialog font of the program reports the display and the cell (only this test makes one).
    g_Journal.Flush();
    EXPECT_TRUE(journal.Contains("DibDlg: Dlg font[")) << journal.Text();
    EXPECT_TRUE(journal.Contains("] 10pt (scaled 10pt)"));
    EXPECT_TRUE(journal.Contains("DibDlg: Forced -> Char W(Ave)=5 [Adj=9] Char H=16"));
    EXPECT_TRUE(journal.Contains("DibDlg: LOGPIXELSX/Y="));
    EXPECT_EQ(dialog.GetCellWidth(), 9);
    EXPECT_EQ(dialog.GetCellHeight(), 16);
    EXPECT_EQ(dialog.GetSurfaceWidth(), 450);
    EXPECT_EQ(dialog.GetSurfaceHeight(), 200);
    EXPECT_EQ(dialog.DluToPixelX(10), 23);  // MulDiv rounds
    EXPECT_EQ(dialog.PixelToDluX(23), 10);
    EXPECT_EQ(dialog.PixelToDluY(31), 15);

    ProbeControl* probe = AddProbe(dialog, "P", 0, 0, 1, 1);
    probe->SetDluPos(10, 20);
    probe->SetDluSize(40, 12);
    dialog.SetFontSize(20);
    EXPECT_EQ(dialog.GetCellWidth(), 18);
    EXPECT_EQ(dialog.GetCellHeight(), 32);
    EXPECT_EQ(dialog.GetSurfaceWidth(), 900);
    EXPECT_EQ(probe->GetX(), 45);
    EXPECT_EQ(probe->GetY(), 80);
    EXPECT_EQ(probe->GetWidth(), 180);
    EXPECT_EQ(probe->GetHeight(), 48);
    EXPECT_EQ(probe->GetCharWidth(), 18);
}

TEST(CoreDialogPaint, DirtyRectangleCoversWhatChanged) {
    CDIBDialog dialog;
    ReadyDialog(dialog, 100, 80);
    ProbeControl* a = AddProbe(dialog, "A", 10, 10, 10, 10);
    ProbeControl* b = AddProbe(dialog, "B", 50, 40, 20, 10);

    dialog.Paint(false);
    EXPECT_EQ(RectText(dialog.GetDirtyRect()), "10,10,70,50");
    EXPECT_FALSE(dialog.NeedsPaint());
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(dialog.GetPixels());
    EXPECT_EQ(pixels[15 * 100 + 15] & 0xFFFFFF, PixelOf(0x0000FF));
    EXPECT_EQ(pixels[5 * 100 + 5], 0x00FFFFFFu);  // no skin: the cleared surface

    // Only B changes.
    b->SetFill(0x00FF00);
    dialog.SetNeedsPaint();
    dialog.Paint(false);
    EXPECT_EQ(RectText(dialog.GetDirtyRect()), "50,40,70,50");
    EXPECT_EQ(a->fullPaints, 1);
    EXPECT_EQ(pixels[15 * 100 + 15] & 0xFFFFFF, PixelOf(0x0000FF));  // A from its cache

    // A hidden control's old place is reported; a moved one reports both places.
    dialog.ShowControl("A", false);
    dialog.Paint(false);
    EXPECT_EQ(RectText(dialog.GetDirtyRect()), "10,10,20,20");
    EXPECT_EQ(pixels[15 * 100 + 15], 0x00FFFFFFu);
    dialog.SetControlPos("B", 0, 60);
    dialog.Paint(false);
    EXPECT_EQ(RectText(dialog.GetDirtyRect()), "0,40,70,70");

    // A refresh repaints everything and reports the whole surface.
    dialog.Refresh();
    dialog.Paint(false);
    EXPECT_EQ(RectText(dialog.GetDirtyRect()), "0,0,100,80");
    EXPECT_EQ(b->fullPaints, 3);
}

TEST(CoreDialogPaint, BackgroundFollowsTheDrawMode) {
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBSkin skin;
    std::vector<std::pair<std::string, skins::RgbaImage>> pictures;
    AddStyle(pictures, "d", 10, 2, 2, 2, 2, 2);
    ASSERT_TRUE(skin.Load(
        Wide(WriteSkinArchive(tmp.path(), "NumRectStyles=1\r\nRectStyle001=d\r\nDialogStyle=1\r\n", pictures)).c_str(),
        false, &libs.images, &libs.coffer));
    CDIBDialog dialog;
    dialog.SetSkin(&skin);
    ReadyDialog(dialog, 40, 30);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(dialog.GetPixels());

    dialog.Paint(false);  // mode 1: the skin's centre picture
    EXPECT_EQ(IdOf(pixels[15 * 40 + 20]), 10 + DIBPART_CENTER);
    EXPECT_EQ(IdOf(pixels[0]), 10 + DIBPART_TOP_LEFT);

    const COLORREF saved[3] = {g_DIBColorTable[0], g_DIBColorTable[1], g_DIBColorTable[2]};
    g_DIBColorTable[1] = 0x203040;
    g_DIBColorTable[2] = 0x506070;
    bool handled;
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        dialog.Notify(nullptr, EDibMsg_Dialog_SetDrawMode, &handled, mode, -1, -1);
        dialog.Paint(false);
        EXPECT_EQ(pixels[15 * 40 + 20] & 0xFFFFFF, PixelOf(mode == 2 ? 0x203040 : 0x506070));
        EXPECT_EQ(IdOf(pixels[0]), 10 + DIBPART_TOP_LEFT);  // the skin's edges stay
    }
    for (int i = 0; i < 3; ++i) g_DIBColorTable[i] = saved[i];
}

TEST(CoreDialogPaint, FailedControlPaintIsJournalledAndThePaintGoesOn) {
    TempDir tmp;
    JournalCapture journal{tmp};
    CDIBDialog dialog;
    dialog.SetName("IDD_BROKEN");
    ReadyDialog(dialog, 60, 20);
    AddProbe(dialog, "BAD", 0, 0, 10, 10)->failPaint = true;
    ProbeControl* good = AddProbe(dialog, "GOOD", 20, 0, 10, 10);
    dialog.Paint(false);
    EXPECT_EQ(good->fullPaints, 1);
    EXPECT_EQ(RectText(dialog.GetDirtyRect()), "20,0,30,10");
    g_Journal.Flush();
    EXPECT_TRUE(journal.Contains("Dlg=IDD_BROKEN"));
}
