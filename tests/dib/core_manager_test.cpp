// The dialog manager: ids, fades, ages and the front dialog, rendering for the frame, input routing with
// modal dialogs, and the toolkit-wide messages.
#include <gtest/gtest.h>

#include <cstring>

#include "DIBDialogControl.h"
#include "JournalCapture.h"
#include "core_fixture.h"
#include "skin_fixture.h"

using core::AddProbe;
using core::ProbeControl;

namespace {

const std::filesystem::path kScript = std::filesystem::path(AQUA_FIXTURES) / "dib" / "dialogs.rc";

class CoreManager : public ::testing::Test {
protected:
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBSkin skin;
    CDIBDialogControl manager;

    void SetUp() override {
        std::vector<std::pair<std::string, skins::RgbaImage>> pictures;
        AddStyle(pictures, "s", 10, 2, 2, 2, 2, 2);
        ASSERT_TRUE(skin.Load(Wide(WriteSkinArchive(tmp.path(),
                                                    "NumRectStyles=1\r\nRectStyle001=s\r\nDialogStyle=1\r\n", pictures))
                                  .c_str(),
                              false, &libs.images, &libs.coffer));
    }

    // A dialog of the fixture script (IDD_SMALL: 140 x 45 pixels) with a probe over all of it, placed at x.
    int32_t Make(int32_t x, bool modal = false, ProbeControl** probe = nullptr) {
        const int32_t id = manager.CreateDialogFromScript(Wide(kScript).c_str(), "IDD_SMALL", &skin, modal, false);
        EXPECT_GT(id, 0);
        CDIBDialog* dialog = manager.GetDialog(id);
        dialog->DeleteControls();
        ProbeControl* p = AddProbe(*dialog, "IDC_P", 0, 0, dialog->GetSurfaceWidth(), dialog->GetSurfaceHeight());
        p->SetFocusOnFirstClick(false);
        p->SetFocused(true);
        manager.SetDialogPos(id, x, 0);
        if (probe) *probe = p;
        return id;
    }
    std::vector<int32_t> FrontToBack() {
        std::vector<int32_t> ids;
        for (DialogEntry* e = manager.GetOldestDialog(); e; e = manager.GetNextYoungerDialog(e))
            ids.insert(ids.begin(), e->id);
        return ids;
    }
};

}  // namespace

TEST_F(CoreManager, IdsCountUpAndFailuresUseNone) {
    EXPECT_EQ(manager.CreateDialogFromScript(Wide(kScript).c_str(), "IDD_SMALL", &skin, false, false), 1);
    EXPECT_EQ(manager.CreateDialogFromScript(Wide(kScript).c_str(), "IDD_NONE", &skin, false, false), -1);
    EXPECT_EQ(manager.CreateDialogFromScript(Wide(kScript).c_str(), "IDD_SMALL", nullptr, false, false), -1);
    EXPECT_EQ(manager.CreateDialogFromScript(Wide(kScript).c_str(), "A", &skin, true, false), 2);
    EXPECT_EQ(manager.GetDialogCount(), 2);
    EXPECT_EQ(manager.GetEntries().size(), 2u);
    EXPECT_EQ(manager.GetDialog(-1), nullptr);
    EXPECT_EQ(manager.GetDialog(0), nullptr);
    EXPECT_EQ(manager.GetDialog(3), nullptr);
    ASSERT_NE(manager.GetDialog(2), nullptr);
    EXPECT_STREQ(manager.GetDialog(2)->GetName(), "A");
    DialogEntry* entry = manager.GetDialogEntry(2);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->modal);
    EXPECT_EQ(entry->age, -1);
    EXPECT_EQ(manager.GetDialog(2)->GetOwnerData(), entry);
    EXPECT_FALSE(manager.GetDialog(2)->IsVisible());
    EXPECT_FALSE(manager.GetDialog(2)->IsEnabled());
    EXPECT_FALSE(manager.ShowDialog(7, 0.0f));
    EXPECT_FALSE(manager.HideDialog(7, 0.0f));
    EXPECT_EQ(manager.GetControlValue(7, "IDC_GO", false), -1);
    EXPECT_EQ(manager.GetControlText(7, "IDC_GO"), nullptr);
    EXPECT_EQ(manager.SendDibMessage(7, "IDC_GO", EDibMsg_Control_SetTextColor, 1, -1, -1), -1);
    EXPECT_EQ(std::u16string(manager.GetControlText(1, "IDC_GO")), u"Go");
}

TEST_F(CoreManager, FadesOfZeroSeconds) {
    const int32_t id = Make(0);
    DialogEntry* entry = manager.GetDialogEntry(id);
    ASSERT_TRUE(manager.ShowDialog(id, 0.0f));
    EXPECT_TRUE(manager.IsDialogVisible(id));
    EXPECT_TRUE(manager.IsDialogEnabled(id));
    EXPECT_FALSE(entry->fade.running);
    bool hidden = true;
    EXPECT_EQ(manager.UpdateFade(entry, 5.0f, &hidden), 255);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(manager.GetActiveDialog(), entry);

    // A hide of 0 seconds ends at the second frame after it.
    ASSERT_TRUE(manager.HideDialog(id, 0.0f));
    EXPECT_FALSE(manager.IsDialogEnabled(id));
    EXPECT_EQ(manager.UpdateFade(entry, 6.0f, &hidden), 0);
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(manager.IsDialogVisible(id));
    EXPECT_EQ(manager.UpdateFade(entry, 6.016f, &hidden), 0);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(manager.IsDialogVisible(id));
    EXPECT_EQ(entry->age, -1);
    EXPECT_EQ(manager.GetActiveDialog(), nullptr);
    EXPECT_TRUE(manager.HideDialog(id, 0.0f));  // hiding a hidden dialog changes nothing
    EXPECT_FALSE(entry->fade.running);
}

TEST_F(CoreManager, LongShowFadeTakesInputAfterOneSecond) {
    const int32_t id = Make(0);
    DialogEntry* entry = manager.GetDialogEntry(id);
    manager.ShowDialog(id, 10.0f);
    EXPECT_FLOAT_EQ(entry->fade.duration, 4.0f);
    struct Step {
        float now;
        int32_t alpha;
        bool enabled;
    };
    const Step steps[] = {{100.0f, 0, false},  {100.5f, 31, false}, {101.5f, 95, false},
                          {102.1f, 133, true}, {103.9f, 248, true}, {104.0f, 255, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(manager.UpdateFade(entry, s.now, nullptr), s.alpha);
        EXPECT_EQ(manager.IsDialogEnabled(id), s.enabled);
    }
    EXPECT_FALSE(entry->fade.running);

    // Showing a shown dialog keeps its alpha and order; during a hide it fades back from where it is.
    EXPECT_TRUE(manager.ShowDialog(id, 0.5f));
    EXPECT_EQ(entry->fade.alpha, 255);
    EXPECT_FALSE(entry->fade.running);
    manager.HideDialog(id, 1.0f);
    manager.UpdateFade(entry, 200.0f, nullptr);
    EXPECT_EQ(manager.UpdateFade(entry, 200.5f, nullptr), 127);
    manager.ShowDialog(id, 1.0f);
    EXPECT_EQ(entry->fade.direction, DIALOGFADE_SHOW);
    EXPECT_EQ(entry->fade.startAlpha, 127);
    manager.UpdateFade(entry, 300.0f, nullptr);
    EXPECT_EQ(manager.UpdateFade(entry, 300.5f, nullptr), 191);
}

TEST_F(CoreManager, AgesOrderTheDialogsFrontToBack) {
    const int32_t a = Make(0), b = Make(200), c = Make(400);
    for (int32_t id : {a, b, c}) manager.ShowDialog(id, 0.0f);
    EXPECT_EQ(FrontToBack(), (std::vector<int32_t>{c, b, a}));
    EXPECT_EQ(manager.GetActiveDialog()->id, c);

    manager.ActivateDialog(a);
    EXPECT_EQ(FrontToBack(), (std::vector<int32_t>{a, c, b}));

    DialogEntry* eb = manager.GetDialogEntry(b);
    manager.HideDialog(b, 0.1f);
    manager.UpdateFade(eb, 1.0f, nullptr);
    bool hidden = false;
    manager.UpdateFade(eb, 1.2f, &hidden);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(FrontToBack(), (std::vector<int32_t>{a, c}));
    EXPECT_EQ(manager.GetDialogEntry(c)->age, 2);
    EXPECT_EQ(manager.GetDialogEntry(a)->age, 1);
}

TEST_F(CoreManager, ModalFrontKeepsPressesButNotReleases) {
    ProbeControl *under = nullptr, *box = nullptr;
    const int32_t back = Make(0, false, &under);
    const int32_t modal = Make(500, true, &box);
    manager.ShowDialog(back, 0.0f);
    manager.ShowDialog(modal, 0.0f);
    ASSERT_EQ(manager.GetActiveDialog()->id, modal);

    int32_t code = 0;
    EXPECT_FALSE(manager.OnMouseDown(20, 20, 0, &code));  // over the back dialog only
    EXPECT_TRUE(under->events.empty());
    EXPECT_TRUE(manager.OnMouseUp(20, 20, 0, &code));
    ASSERT_EQ(under->events.size(), 1u);
    EXPECT_FALSE(under->events[0].down);
    EXPECT_TRUE(manager.OnMouseDown(510, 20, 0, &code));
    EXPECT_FALSE(box->events.empty());

    // Characters: a modal front dialog that does not take one passes it to nobody.
    EXPECT_FALSE(manager.OnChar(u'x'));
    EXPECT_TRUE(under->chars.empty());
    box->takeChars = true;
    EXPECT_TRUE(manager.OnChar(u'y'));

    // The modal message box goes; the dialog under it takes input again.
    manager.ActivateDialog(back);
    const int32_t message = Make(800, true);
    manager.SetDialogModal(back, true);
    manager.ShowDialog(message, 0.0f);
    EXPECT_FALSE(manager.IsDialogEnabled(back));
    manager.HideDialog(modal, 0.0f);
    manager.HideDialog(message, 0.0f);
    for (int32_t id : {modal, message}) {
        manager.UpdateFade(manager.GetDialogEntry(id), 1.0f, nullptr);
        manager.UpdateFade(manager.GetDialogEntry(id), 1.1f, nullptr);
    }
    EXPECT_EQ(manager.GetActiveDialog()->id, back);
    EXPECT_TRUE(manager.IsDialogEnabled(back));
}

TEST_F(CoreManager, MovesAndKeysReachTheFrontDialog) {
    ProbeControl *left = nullptr, *right = nullptr;
    const int32_t a = Make(0, false, &left);
    const int32_t b = Make(300, false, &right);
    manager.ShowDialog(a, 0.0f);
    manager.ShowDialog(b, 0.0f);

    int32_t code = 0;
    EXPECT_FALSE(manager.OnMouseMove(310, 10, &code));  // over the front dialog
    EXPECT_EQ(right->events.size(), 1u);
    EXPECT_TRUE(manager.OnMouseMove(10, 10, &code));  // found behind it
    EXPECT_EQ(left->events.size(), 1u);
    EXPECT_FALSE(manager.OnMouseWheel(1000, 10, 120, &code));
    EXPECT_TRUE(manager.OnMouseDown(10, 10, 0, &code));  // non-modal front: the others are asked
    EXPECT_EQ(code, -1);

    right->takeKeys = true;
    manager.OnKeyDown(37);
    ASSERT_EQ(right->keys.size(), 1u);
    EXPECT_EQ(right->keys[0], DIBKEY_LEFT);
    manager.OnKeyDown(65);  // no two-byte code
    EXPECT_EQ(right->keys.size(), 1u);
    EXPECT_TRUE(left->keys.empty());
    bool handled;
    EXPECT_EQ(manager.GetDialog(b)->Notify(nullptr, EDibMsg_Dialog_TakeLastKey, &handled, -1, -1, -1), 65);
}

TEST_F(CoreManager, RenderReportsFullThenDirtyThenNothing) {
    const int32_t a = Make(5);
    manager.ShowDialog(a, 0.0f);
    DialogEntry* entry = manager.GetDialogEntry(a);
    DialogSurfaceInfo info{};
    bool moved = true;
    EXPECT_TRUE(manager.RenderDialog(entry, false, &info, false, &moved));
    EXPECT_FALSE(moved);
    EXPECT_EQ(info.x, 5);
    EXPECT_EQ(info.surfaceWidth, 140);
    EXPECT_EQ(info.surfaceHeight, 45);
    EXPECT_EQ(info.pixels, manager.GetDialog(a)->GetPixels());
    EXPECT_EQ(info.changedRight, 140);
    EXPECT_EQ(info.changedBottom, 45);

    EXPECT_FALSE(manager.RenderDialog(entry, false, &info, false, nullptr));
    EXPECT_EQ(info.changedRight, 0);

    manager.SetControlText(a, "IDC_P", u"changed");  // the probe's look changed: a full paint of it
    EXPECT_TRUE(manager.RenderDialog(entry, false, &info, false, nullptr));
    EXPECT_EQ(info.changedRight, 140);
    EXPECT_TRUE(manager.RenderDialog(entry, false, &info, true, nullptr));  // forced, from the caches
    EXPECT_EQ(info.changedRight, 0);

    manager.SetDialogDisplaySize(a, 90, 30);
    manager.CentreDialog(-1, 800, 600);
    int32_t x, y;
    manager.GetDialogPos(a, &x, &y);
    EXPECT_EQ(x, 355);
    EXPECT_EQ(y, 285);
}

TEST_F(CoreManager, ToolkitWideMessages) {
    ProbeControl *p1 = nullptr, *p2 = nullptr;
    Make(0, false, &p1);
    Make(300, false, &p2);
    const COLORREF savedText = g_DIBDefaultTextColor;
    EXPECT_EQ(manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetTextColor, 0x0A0B0C, -1, -1), -1);
    EXPECT_EQ(p1->GetTextColor(), 0x0A0B0Cu);
    EXPECT_EQ(p2->GetTextColor(), 0x0A0B0Cu);
    EXPECT_EQ(g_DIBDefaultTextColor, 0x0A0B0Cu);
    EXPECT_EQ(ProbeControl(nullptr).GetTextColor(), 0x0A0B0Cu);  // new controls take the default
    g_DIBDefaultTextColor = savedText;

    manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetClickCode, 33, -1, -1);
    int32_t code = 0;
    manager.ShowDialog(1, 0.0f);
    manager.OnMouseDown(10, 10, 0, &code);
    EXPECT_EQ(code, 33);

    // Countdown formats: kinds 0-3, at most 31 characters, bad arguments refused.
    const std::u16string longFormat(40, u'd');
    EXPECT_EQ(manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetCountdownFormat, 2,
                                     reinterpret_cast<DIBARG>(u"%d min"), -1),
              -1);
    EXPECT_EQ(std::u16string(g_DIBCountdownFormats[2]), u"%d min");
    manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetCountdownFormat, 0,
                           reinterpret_cast<DIBARG>(longFormat.c_str()), -1);
    EXPECT_EQ(std::u16string(g_DIBCountdownFormats[0]), longFormat.substr(0, 31));
    manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetCountdownFormat, 4, reinterpret_cast<DIBARG>(u"x"), -1);
    manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetCountdownFormat, 1, -1, -1);
    EXPECT_EQ(std::u16string(g_DIBCountdownFormats[1]), u"");

    // The colour table: ten colours; -1 refused.
    COLORREF saved[10];
    std::memcpy(saved, g_DIBColorTable, sizeof saved);
    COLORREF table[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetColorTable, reinterpret_cast<DIBARG>(table), -1, -1);
    EXPECT_EQ(g_DIBColorTable[9], 9u);
    manager.SendDibMessage(0, nullptr, EDibMsg_Global_SetColorTable, -1, -1, -1);
    EXPECT_EQ(g_DIBColorTable[9], 9u);
    std::memcpy(g_DIBColorTable, saved, sizeof saved);

    // Dialog messages need the id; unhandled ones answer -1.
    EXPECT_EQ(manager.SendDibMessage(1, nullptr, EDibMsg_Dialog_SetDraggable, 0, -1, -1), -1);
    EXPECT_EQ(manager.SendDibMessage(1, nullptr, EDibMsg_Dialog_GetDraggable, -1, -1, -1), 1);
    EXPECT_EQ(manager.SendDibMessage(2, nullptr, EDibMsg_Dialog_GetDraggable, -1, -1, -1), 0);
    EXPECT_EQ(manager.SendDibMessage(1, "IDC_P", EDibMsg_Edit_SetMaxLength, 5, -1, -1), -1);
}

TEST_F(CoreManager, IconDialogShowsOnePictureCentred) {
    const int32_t id = manager.CreateIconDialog(&skin, false);
    ASSERT_GT(id, 0);
    CDIBDialog* dialog = manager.GetDialog(id);
    EXPECT_STREQ(dialog->GetName(), "<icon>");
    EXPECT_TRUE(dialog->IsIconMode());
    EXPECT_EQ(dialog->GetSurfaceWidth(), 288);  // 128 dialog units at 9 x 16 pixels a cell
    EXPECT_EQ(dialog->GetSurfaceHeight(), 256);
    EXPECT_FALSE(manager.SetDialogIcon(id, Wide(tmp.path() / "missing.bmp").c_str()));
    ASSERT_TRUE(
        manager.SetDialogIcon(id, Wide(std::filesystem::path(AQUA_FIXTURES) / "dib" / "rgb24_3x2.bmp").c_str()));
    manager.ShowDialog(id, 0.0f);
    DialogSurfaceInfo info{};
    manager.RenderDialog(manager.GetDialogEntry(id), false, &info, false, nullptr);  // the first is whole
    manager.InvalidateDialog(id);
    ASSERT_TRUE(manager.RenderDialog(manager.GetDialogEntry(id), false, &info, false, nullptr));
    EXPECT_EQ(info.changedLeft, 143);
    EXPECT_EQ(info.changedTop, 127);
    EXPECT_EQ(info.changedRight, 146);
    EXPECT_EQ(info.changedBottom, 129);

    // A surface that cannot be made leaves the old one.
    EXPECT_FALSE(manager.ResizeDialogSurface(id, 0, 10));
    EXPECT_EQ(dialog->GetSurfaceWidth(), 288);
    EXPECT_TRUE(manager.ResizeDialogSurface(id, 20, 10));
    int32_t w = 0, h = 0;
    EXPECT_TRUE(manager.GetDialogSize(id, &w, &h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
}
