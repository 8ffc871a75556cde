// The list box and its linked scroll bar, driven through a dialog with synthetic keys, clicks, wheel
// notches and drags.
#include <gtest/gtest.h>

#include <string>

#include "DIBListBox.h"
#include "DIBScrollBar.h"
#include "controls_fixture.h"

using controls::Host;
using controls::kEdge;

namespace {

std::u16string Item(CDIBListBox& list, int index) {
    WCHAR buffer[64];
    if (!list.GetItemText(index, buffer, 64)) return u"<none>";
    return buffer;
}

std::u16string Numbered(int count) {
    std::u16string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += u"\n";
        text += u"item" + win32::Utf8ToUtf16(std::to_string(i));
    }
    return text;
}

int g_calls = 0, g_lastSelection = 0;
void OnSelection(int32_t first, int32_t selection) {
    ++g_calls;
    g_lastSelection = first == 1 ? selection : -100;
}

class ControlsListBox : public controls::SkinnedTest {
protected:
    void SetUp() override {
        controls::SkinnedTest::SetUp();
        host = std::make_unique<Host>(&skin);
        list = host->Add<CDIBListBox>(10, 10, 120, 100, "LIST");
        bar = host->Add<CDIBScrollBar>(130, 10, 24, 100, "LIST_VS");
        list->SetScrollBar(bar);
        g_calls = 0;
        g_lastSelection = 0;
    }

    // Makes the list exactly `rows` rows high once the paint has measured its row height.
    void FitRows(int rows) {
        host->Paint();
        ASSERT_GT(list->GetRowHeight(), 0);
        const int height = 2 * kEdge + rows * list->GetRowHeight();
        list->SetSize(120, height);
        bar->SetSize(24, height);
        host->Paint();
        ASSERT_EQ(list->GetVisibleRows(), rows);
    }
    int RowY(int row) const { return list->GetY() + kEdge + row * list->GetRowHeight() + list->GetRowHeight() / 2; }

    std::unique_ptr<Host> host;
    CDIBListBox* list = nullptr;
    CDIBScrollBar* bar = nullptr;
};

}  // namespace

TEST_F(ControlsListBox, ItemsAreTheLinesOfTheText) {
    struct Case {
        const char16_t* text;
        int count;
        std::u16string items[3];
    } cases[] = {
        {u"a\nb\n", 3, {u"a", u"b", u""}},
        {u"one", 1, {u"one", u"<none>", u"<none>"}},
        {u"x\\ny", 2, {u"x", u"y", u"<none>"}},             // the escape is a line break
        {u"<!!>tag\nz", 2, {u"<!!>tag", u"z", u"<none>"}},  // kept as typed: items read their own tags
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(list->SetText(c.text));
        EXPECT_EQ(list->GetCount(), c.count) << win32::Utf16ToUtf8(c.text);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Item(*list, i + 1), c.items[i]) << win32::Utf16ToUtf8(c.text) << i;
    }
    // Cut to the buffer; bad indices and buffers are refused, a valid buffer emptied first.
    list->SetText(u"abcdef");
    WCHAR small[4] = u"zzz";
    ASSERT_TRUE(list->GetItemText(1, small, 4));
    EXPECT_EQ(std::u16string(small), u"abc");
    EXPECT_FALSE(list->GetItemText(2, small, 4));
    EXPECT_EQ(small[0], 0);
    EXPECT_FALSE(list->GetItemText(0, small, 4));
    EXPECT_FALSE(list->GetItemText(1, nullptr, 4));
    EXPECT_FALSE(list->GetItemText(1, small, 0));
    EXPECT_TRUE(list->SetText(u""));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetValue(), 0);
}

TEST_F(ControlsListBox, ItemMessages) {
    bool handled = false;
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetTextLength, -1, -1, -1, &handled), -1);
    EXPECT_TRUE(handled);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_AddItem, reinterpret_cast<DIBARG>(u"first")), 1);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_AddItem, reinterpret_cast<DIBARG>(u"second")), 2);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_AddItem, reinterpret_cast<DIBARG>(u"third")), 3);
    host->Send("LIST", EDibMsg_ListBox_AddItem, -1, -1, -1, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetTextLength), 18);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetCount), 3);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_FindItem, reinterpret_cast<DIBARG>(u"second")), 1);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_FindItem, reinterpret_cast<DIBARG>(u"secon")), -1);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_FindItem, reinterpret_cast<DIBARG>(u"third")), 2);

    // Data slots: set, read, read-and-clear; refused indices.
    for (int i = 0; i < 3; ++i) host->Send("LIST", EDibMsg_ListBox_SetItemData, i, 100 + i, -1, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 1, 0), 101);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 1, 1), 101);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 1, 0), 0);
    host->Send("LIST", EDibMsg_ListBox_SetItemData, 1, 201);
    for (DIBARG bad : {DIBARG(3), DIBARG(-1), DIBARG(-5), DIBARG(1000)}) {
        host->Send("LIST", EDibMsg_ListBox_SetItemData, bad, 5, -1, &handled);
        EXPECT_FALSE(handled) << bad;
        host->Send("LIST", EDibMsg_ListBox_GetItemData, bad, 0, -1, &handled);
        EXPECT_FALSE(handled) << bad;
    }
    host->Send("LIST", EDibMsg_ListBox_SetItemData, 0, -1, -1, &handled);
    EXPECT_FALSE(handled);

    // Deleting the first item moves the data down; deleting the last takes its line break with it.
    host->Send("LIST", EDibMsg_ListBox_DeleteItem, 0);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(Item(*list, 1), u"second");
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 0, 0), 201);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 1, 0), 102);
    host->Send("LIST", EDibMsg_ListBox_DeleteItem, 1);
    EXPECT_EQ(std::u16string(list->GetText()), u"second");
    host->Send("LIST", EDibMsg_ListBox_DeleteItem, 0);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetTextLength), -1);

    // Items added by message are replaced by a new text, an empty one too.
    host->Send("LIST", EDibMsg_ListBox_AddItem, reinterpret_cast<DIBARG>(u"x"));
    EXPECT_FALSE(list->SetText(u"x"));
    EXPECT_TRUE(list->SetText(u""));
    EXPECT_EQ(list->GetCount(), 0);

    // A new text clears the data; 47 and the button's click code are nobody's.
    list->SetText(u"a\nb");
    host->Send("LIST", EDibMsg_ListBox_SetItemData, 0, 9);
    list->SetText(u"c\nd");
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 0, 0), 0);
    for (int msg : {47, int(EDibMsg_Button_SetClickCode)}) {
        host->Send("LIST", msg, 1, 1, 1, &handled);
        EXPECT_FALSE(handled) << msg;
    }
}

TEST_F(ControlsListBox, DataMovesStayWithinTheSlots) {
    list->SetText(Numbered(1005).c_str());
    ASSERT_EQ(list->GetCount(), 1005);
    bool handled = true;
    host->Send("LIST", EDibMsg_ListBox_SetItemData, 1000, 7, -1, &handled);
    EXPECT_FALSE(handled);
    host->Send("LIST", EDibMsg_ListBox_SetItemData, 999, 42);
    host->Send("LIST", EDibMsg_ListBox_SetItemData, 1, 11);
    host->Send("LIST", EDibMsg_ListBox_DeleteItem, 0);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 0, 0), 11);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 998, 0), 42);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_GetItemData, 999, 0), 0);
    host->Send("LIST", EDibMsg_ListBox_DeleteItem, 1002);  // beyond the slots: only the text changes
    EXPECT_EQ(list->GetCount(), 1003);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_AddItem, reinterpret_cast<DIBARG>(u"more")), 1004);
}

TEST_F(ControlsListBox, KeysMoveTheSelectionOfAFocusedList) {
    list->SetText(Numbered(5).c_str());
    host->Send("LIST", EDibMsg_ListBox_SetSelectionCallback, reinterpret_cast<DIBARG>(&OnSelection));
    host->Key(DIBKEY_DOWN);
    EXPECT_EQ(list->GetValue(), 1);  // not focused
    host->dialog.FocusControl(list);
    struct Step {
        DIBKEY key;
        int selection;
    } steps[] = {{DIBKEY_DOWN, 2}, {DIBKEY_RIGHT, 3}, {DIBKEY_END, 5}, {DIBKEY_DOWN, 5},
                 {DIBKEY_UP, 4},   {DIBKEY_HOME, 1},  {DIBKEY_LEFT, 1}};
    for (const Step& s : steps) {
        host->Key(s.key);
        EXPECT_EQ(list->GetValue(), s.selection);
        EXPECT_EQ(g_lastSelection, s.selection);
    }
    EXPECT_EQ(g_calls, 7);
    EXPECT_FALSE(list->OnKey(DIBKEY_DELETE));

    // Enter raises the activated flag, read once.
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_TakeActivated), 0);
    EXPECT_TRUE(host->dialog.OnChar(13));
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_TakeActivated), 1);
    EXPECT_EQ(host->Send("LIST", EDibMsg_ListBox_TakeActivated), 0);
}

TEST_F(ControlsListBox, ScrollBarFollowsAndScrollsTheList) {
    list->SetText(Numbered(10).c_str());
    FitRows(5);
    int32_t min = 0, max = 0, value = 0;
    bar->GetRange(&min, &max, &value);
    EXPECT_EQ(min, 11);
    EXPECT_EQ(max, 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(bar->GetPageSize(), 4);

    // The wheel keeps the top item between 1 and 7, and the list shows what the bar says.
    const int x = list->GetX() + 20;
    for (int i = 0; i < 20; ++i) host->Wheel(x, RowY(1), -120);
    EXPECT_EQ(bar->GetValue(), 7);
    host->Paint();
    EXPECT_EQ(list->GetTopItem(), 7);
    for (int i = 0; i < 4; ++i) host->Wheel(x, RowY(1), 120);
    host->Paint();
    EXPECT_EQ(list->GetTopItem(), 3);

    // A press picks the item under the point.
    host->Press(x, RowY(2));
    EXPECT_EQ(list->GetValue(), 5);
    host->Release(x, RowY(2));
    for (int i = 0; i < 20; ++i) host->Wheel(x, RowY(1), 120);
    EXPECT_EQ(bar->GetValue(), 1);

    // Dragging the thumb to the bottom and back.
    RECT thumb;
    ASSERT_TRUE(bar->GetThumbRect(&thumb));
    const int bx = bar->GetX() + 5;
    host->Press(bx, thumb.top + 2);
    EXPECT_TRUE(bar->IsDragging());
    host->Move(bx, bar->GetY() + bar->GetHeight());
    EXPECT_EQ(bar->GetValue(), 7);
    host->Move(bx, bar->GetY());
    EXPECT_EQ(bar->GetValue(), 1);
    host->Release(bx, bar->GetY());
    EXPECT_FALSE(bar->IsDragging());
    host->Move(bx, bar->GetY() + bar->GetHeight());
    EXPECT_EQ(bar->GetValue(), 1);

    // A press below the thumb grabs its bottom edge there at once.
    host->Press(bx, bar->GetY() + bar->GetHeight() - 1);
    EXPECT_GT(bar->GetValue(), 1);
    host->Release(bx, bar->GetY() + bar->GetHeight() - 1);
    host->Paint();
    EXPECT_EQ(list->GetTopItem(), bar->GetValue());
}

TEST_F(ControlsListBox, FewItemsGiveAnEmptyBarAndSelectionIsKeptInRange) {
    list->SetText(u"a\nb");
    FitRows(5);
    int32_t min = 0, max = 0, value = 0;
    bar->GetRange(&min, &max, &value);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 1);
    RECT thumb;
    EXPECT_FALSE(bar->GetThumbRect(&thumb));
    EXPECT_TRUE(list->SetValue(9));
    EXPECT_EQ(list->GetValue(), 2);
    EXPECT_TRUE(list->SetValue(-3));
    EXPECT_EQ(list->GetValue(), 1);
    // Selecting past the last item by clicking below it picks the last.
    host->Press(list->GetX() + 20, RowY(4));
    EXPECT_EQ(list->GetValue(), 2);
}

TEST_F(ControlsListBox, ADraggedThumbKeepsItsGrabOffsetLessTheTopEdgeOfItsStyle) {
    CDIBScrollBar* b = host->Add<CDIBScrollBar>(200, 10, 20, 116, "BAR");
    b->SetRange(10, 0, 0);
    b->SetPageSize(2);
    RECT thumb;
    ASSERT_TRUE(b->GetThumbRect(&thumb));
    ASSERT_EQ(thumb.top, 10);
    ASSERT_EQ(thumb.bottom, 46);  // track 100: the page of 2 spans 20, plus the extra 16
    host->Press(205, 20);         // 10 below the thumb's top
    // The thumb's top at 60 - 10 - 2 = 48 of a travel of 80 from 10: 47.5 %, value 8 x 0.475 = 3.8.
    host->Move(205, 60);
    EXPECT_EQ(b->GetValue(), 3);
    host->Move(205, 30);  // top 18: 10 %, value 0.8
    EXPECT_EQ(b->GetValue(), 0);
    host->Release(205, 30);
}

TEST_F(ControlsListBox, ThumbThatFillsTheBarDoesNotDrag) {
    CDIBScrollBar* tiny = host->Add<CDIBScrollBar>(200, 10, 20, 16, "TINY");
    tiny->SetRange(11, 1, 1);
    tiny->SetPageSize(4);
    host->Press(205, 12);
    host->Move(205, 40);
    EXPECT_EQ(tiny->GetValue(), 1);
}

TEST_F(ControlsListBox, PaintDrawsColourTaggedItemsInTheirColour) {
    list->SetText(u"<!!><!!RGB:Red>WWWW\nWWWW");
    host->Send("LIST", EDibMsg_Control_SetTextColor, 0x00FF00);
    host->Send("LIST", EDibMsg_Control_SetSelectedColor, 0x00FF00);
    host->Paint();
    // Pixels of pure-ish red only in the first row, none of the tag's characters drawn as text there.
    auto countRed = [&](int row) {
        int red = 0;
        const BYTE* pixels = host->dialog.GetPixels();
        for (int y = list->GetY() + kEdge + row * list->GetRowHeight();
             y < list->GetY() + kEdge + (row + 1) * list->GetRowHeight(); ++y)
            for (int x = list->GetX(); x < list->GetX() + list->GetWidth(); ++x) {
                const BYTE* p = pixels + (size_t(y) * host->dialog.GetSurfaceWidth() + x) * 4;
                if (p[2] > 200 && p[1] < 60 && p[0] < 60) ++red;
            }
        return red;
    };
    EXPECT_GT(countRed(0), 10);
    EXPECT_EQ(countRed(1), 0);
}
