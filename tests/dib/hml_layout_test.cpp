// Layout of HML pages in the text view: lines, paragraphs, tabs, wrapping, pictures, links and topics,
// the jump history, the back link and the scroll bar of a dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include "DIBDialog.h"
#include "DIBScrollBar.h"
#include "hml_fixture.h"

namespace {

const WCHAR kFace[] = u"Arial";
const int kPoints = 10;  // the body font is 13 points, the heading 16

// Metrics of one layout font, made as the view makes it.
struct FontMetrics {
    int height = 0, descent = 0, tabStep = 0;
    FontMetrics(HDC dc, int points, int weight) {
        HFONT font = CreateFontW(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, 0, 0, 0,
                                 DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, kFace);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        height = tm.tmHeight;
        descent = tm.tmDescent;
        RECT rc{};
        DrawTextW(dc, u"\t", 1, &rc, DT_EXPANDTABS | DT_CALCRECT);
        tabStep = (rc.right - rc.left) / 2;
        SelectObject(dc, old);
        DeleteObject(font);
    }
};

int WidthOf(HDC dc, const WCHAR* text, int weight = FW_NORMAL) {
    HFONT font = CreateFontW(-MulDiv(kPoints + 3, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, 0, 0, 0,
                             DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, kFace);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rc{};
    DrawTextW(dc, text, -1, &rc, DT_EXPANDTABS | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteObject(font);
    return rc.right - rc.left;
}

// A text view on its own (no dialog, so no scroll bar) painted on a white surface.
class HMLPageView : public ::testing::Test {
protected:
    Surface surface{240, 160, 0x00FFFFFF};
    FontMetrics body{surface.dc(), kPoints + 3, FW_NORMAL};
    FontMetrics heading{surface.dc(), kPoints + 6, FW_NORMAL};
    CDIBText view{nullptr};

    void Show(const std::u16string& page, int width = 200, int height = 120) { ShowIn(view, page, width, height); }
    void ShowIn(CDIBText& v, const std::u16string& page, int width = 200, int height = 120) {
        v.SetPos(10, 20);
        v.SetSize(width, height);
        ASSERT_TRUE(v.SetText(page.c_str()));
        PaintView(v);
    }
    void Paint() { PaintView(view); }
    void PaintView(CDIBText& v) {
        v.SetDialogFont(kPoints, FW_NORMAL, false, kFace);
        v.InvalidateCache();
        ASSERT_TRUE(v.Paint(surface.dc(), surface.scratch(), false));
    }
    // y of the last word laid out, from the measured total height.
    int LastY() const { return LastY(view); }
    int LastY(const CDIBText& v) const { return v.GetTotalHeight() - 2 * body.height; }
    void Click(int x, int y) {
        EXPECT_TRUE(view.OnMouse(10 + x, 20 + y, true, 0, 0, 0, DIBMOUSE_LEFT));
        EXPECT_TRUE(view.OnMouse(10 + x, 20 + y, false, 0, 0, 0, DIBMOUSE_LEFT));
        Paint();
    }
    // Rows of the surface that hold ink (anything but white) between x0 and x1.
    std::vector<int> InkRows(int x0, int x1) {
        std::vector<int> rows;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if ((surface.At(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
};

}  // namespace

TEST_F(HMLPageView, BreaksAndParagraphsStepLines) {
    // The line step is one line of the body font (half of what a lone line feed measures).
    const int step = body.height;
    const struct {
        std::u16string page;
        int lastY;
    } cases[] = {
        {u"<HTML>a", 0},
        {u"<HTML>a<BR>b", step},
        {u"<HTML>a<BR><BR>b", 2 * step},
        // Paragraph marks count two steps, but never more than two at a time.
        {u"<HTML>a<P>b", 2 * step},
        {u"<HTML>a<P></P>b", 2 * step},
        {u"<HTML>a</P><BR>b", 3 * step},
        // Breaks before the first word are dropped.
        {u"<HTML><P><BR><BR>a", 0},
        // A heading steps by the heading line, then two body steps after it.
        {u"<HTML><H1>T<BR>x</H1>y", heading.height + 2 * step},
        // Blanks and spaces never start a line.
        {u"<HTML>a<BR> <B> </B>b", step},
    };
    for (const auto& c : cases) {
        CDIBText fresh(nullptr);
        ShowIn(fresh, c.page);
        EXPECT_EQ(LastY(fresh), c.lastY) << Narrow(c.page.c_str());
    }
}

TEST_F(HMLPageView, WordsWrapAtTheRightLimit) {
    const int wordWidth = WidthOf(surface.dc(), u"word");
    const int blank = WidthOf(surface.dc(), u" ");
    // Without a bar the limit is the width less a quarter of the default bar width (36).
    const int width = 3 * wordWidth + 2 * blank + 9;
    Show(u"<HTML>word word word word word word word", width);
    EXPECT_EQ(LastY(), 2 * body.height);
    // One pixel less and only two words fit a line.
    CDIBText narrow(nullptr);
    ShowIn(narrow, u"<HTML>word word word word word word word", width - 1);
    EXPECT_EQ(LastY(narrow), 3 * body.height);
}

TEST_F(HMLPageView, TabsMoveToTheNextTabStep) {
    // A tab at the start of a line moves one tab step in.
    Show(u"<HTML>a<BR><tab>b<BR>" + std::u16string(3, u'x') + u"<tab>c");
    const int lineTwo = 20 + body.height, lineThree = 20 + 2 * body.height;
    for (int y : InkRows(10, 10 + body.tabStep))
        EXPECT_FALSE(y >= lineTwo && y < lineThree) << "ink left of the tab on line two at " << y;
    const std::vector<int> b = InkRows(10 + body.tabStep, 10 + body.tabStep + 4);
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [&](int y) { return y >= lineTwo && y < lineThree; }));
    // After text the tab goes to the next multiple of the step.
    const int xxx = WidthOf(surface.dc(), u"xxx");
    const int stop = (xxx + body.tabStep - 1) / body.tabStep * body.tabStep;
    const std::vector<int> gap = InkRows(10 + xxx + 1, 10 + stop);
    for (int y : gap) EXPECT_FALSE(y >= lineThree && y < lineThree + body.height) << "ink before the tab stop";
    const std::vector<int> c = InkRows(10 + stop, 10 + stop + 4);
    EXPECT_TRUE(std::any_of(c.begin(), c.end(), [&](int y) { return y >= lineThree && y < lineThree + body.height; }));
}

TEST_F(HMLPageView, PicturesStartALineAndAreStretched) {
    HelpFolder folder;
    // A picture after a word starts a new line; a paragraph right after it adds one step instead of two.
    Show(u"<HTML>a<IMG SRC=\"fish.png\" WIDTH=\"20\" HEIGHT=\"10\"><P>b");
    const int pictureTop = body.height + body.descent;
    EXPECT_EQ(LastY(), pictureTop + 10 + body.descent + body.height);
    // Drawn at 20 x 10 from the 4 x 2 picture: each source pixel covers 5 x 5.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(surface.At(10 + x, 20 + pictureTop + y), Coded(7, x / 5, y / 5)) << x << "," << y;
    EXPECT_EQ(surface.At(10 + 20, 20 + pictureTop) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(surface.At(10, 20 + pictureTop + 10) & 0xFFFFFF, 0xFFFFFFu);

    // A bad size takes no room and draws nothing.
    CDIBText bad(nullptr);
    ShowIn(bad, u"<HTML>a<IMG SRC=\"fish.png\" WIDTH=\"10000\">b");
    EXPECT_EQ(LastY(bad), body.height + 2 * body.descent);
    EXPECT_FALSE(bad.GetFirstImage()->m_bPlaced);
}

TEST_F(HMLPageView, ScrolledPictureShowsItsLowerPart) {
    HelpFolder folder;
    // 4 x 8 picture drawn 20 x 80; scrolled by one step only its lower part is inside the view.
    Show(u"<HTML><IMG SRC=\"tall.png\" WIDTH=\"20\" HEIGHT=\"80\">", 200, 60);
    view.SetFocused(true);
    ASSERT_TRUE(view.OnKey(DIBKEY_DOWN));
    EXPECT_EQ(view.GetScrollOffset(), 40);
    surface.Fill(0x00FFFFFF);
    Paint();
    const int top = body.descent - 40;  // picture top relative to the view
    const int cut = -top;
    // The first visible row shows the source row at the cut's share of the picture.
    const int firstSourceRow = cut * 8 / 80;
    EXPECT_EQ(IdOf(surface.At(10, 20)), 9);
    EXPECT_EQ((surface.At(10, 20) >> 8) & 0xFF, uint32_t(8 * firstSourceRow + 3));
    const int lastRow = top + 80 - 1;
    EXPECT_EQ((surface.At(10, 20 + lastRow) >> 8) & 0xFF, uint32_t(8 * 7 + 3));
    // Nothing above the view or below the picture.
    EXPECT_EQ(surface.At(10, 19) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(surface.At(10, 20 + lastRow + 1) & 0xFFFFFF, 0xFFFFFFu);
    // Up returns to the top.
    ASSERT_TRUE(view.OnKey(DIBKEY_UP));
    EXPECT_EQ(view.GetScrollOffset(), 0);
}

TEST_F(HMLPageView, WordsBelowTheViewAreNotDrawn) {
    Show(u"<HTML>a<BR>b<BR>c<BR>d", 200, body.height * 2 + body.height / 2);
    const std::vector<int> rows = InkRows(10, 210);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), 20 + 2 * body.height) << "the third line reaches below the view";
}

namespace {

// Two topics that link to each other with a link word at each topic's top-left.
const char16_t kTwoTopics[] =
    u"<HTML><A NAME=\"one\"></A><A HREF=\"#two\">next</A> first topic<BR>line<BR>"
    u"<A HREF=\"#missing\">lost</A> <A>plain</A>"
    u"<hr><!-- *****Topic Break**** -->"
    u"<A NAME=\"two\"></A><A HREF=\"#one\">prev</A> second topic <A HREF=\"#one\">back</A>";

}  // namespace

TEST_F(HMLPageView, ClickOnALinkShowsTheAnchorsTopic) {
    Show(kTwoTopics);
    const PslCPtrList* tokens = view.GetTokens();
    EXPECT_EQ(view.GetFirstShown(), nullptr);

    Click(2, 2);  // "next"
    EXPECT_EQ(view.GetHistoryCount(), 1);
    ASSERT_NE(view.GetFirstShown(), nullptr);
    const auto* shown = static_cast<const CHMLTokenA*>(tokens->GetAt(view.GetFirstShown()));
    ASSERT_EQ(shown->m_nType, HMLTOKEN_ANCHOR_NAME);
    EXPECT_EQ(Narrow(shown->m_pszFirst), "two");
    EXPECT_EQ(view.GetScrollOffset(), 0);
    // The shown topic ends at its topic break: one line.
    EXPECT_EQ(LastY(), 0);

    // Back to where the jump came from.
    bool handled = false;
    view.Notify(EDibMsg_Text_HistoryBack, &handled, 0, 0, 0);
    EXPECT_TRUE(handled);
    Paint();
    EXPECT_EQ(view.GetHistoryCount(), 0);
    EXPECT_EQ(view.GetFirstShown(), nullptr);
    EXPECT_EQ(LastY(), 2 * body.height);
}

TEST_F(HMLPageView, ClicksThatLeadNowhere) {
    Show(kTwoTopics);
    // A link word without a link target is used up and changes nothing.
    const int plainX = WidthOf(surface.dc(), u"lost ") + 2;
    Click(plainX, 2 * body.height + 2);
    EXPECT_EQ(view.GetHistoryCount(), 0);
    EXPECT_EQ(view.GetFirstShown(), nullptr);
    // A missing anchor shows the first topic and records nothing.
    Click(2, 2 * body.height + 2);
    EXPECT_EQ(view.GetHistoryCount(), 0);
    EXPECT_EQ(view.GetFirstShown(), nullptr);
    // A click beside the words.
    Click(150, 2);
    EXPECT_EQ(view.GetHistoryCount(), 0);
    // A plain text takes no clicks.
    view.SetText(u"plain");
    EXPECT_FALSE(view.OnMouse(12, 22, true, 0, 0, 0, DIBMOUSE_LEFT));
}

TEST_F(HMLPageView, HistoryKeepsTheLastTwentyNineJumps) {
    Show(kTwoTopics);
    const CAifNode* afterFirstJump = nullptr;
    for (int i = 0; i < 30; ++i) {
        Click(2, 2);
        if (i == 0) afterFirstJump = view.GetFirstShown();
    }
    EXPECT_EQ(view.GetHistoryCount(), 29);
    for (int i = 0; i < 29; ++i) {
        view.Notify(EDibMsg_Text_HistoryBack, nullptr, 0, 0, 0);
        Paint();
    }
    EXPECT_EQ(view.GetHistoryCount(), 0);
    EXPECT_EQ(view.GetFirstShown(), afterFirstJump);
    // No history left: message 73 makes no request.
    view.Notify(EDibMsg_Text_HistoryBack, nullptr, 0, 0, 0);
    EXPECT_TRUE(view.HasCache());

    // Home after one more jump shows the oldest kept view.
    Click(2, 2);
    EXPECT_EQ(view.GetHistoryCount(), 1);
    view.Notify(EDibMsg_Text_Home, nullptr, 0, 0, 0);
    EXPECT_EQ(view.GetHistoryCount(), 0);
    EXPECT_EQ(view.GetFirstShown(), afterFirstJump);
}

TEST_F(HMLPageView, FollowBackLinkUsesTheWordBack) {
    Show(kTwoTopics);
    Click(2, 2);
    ASSERT_EQ(view.GetHistoryCount(), 1);
    view.Notify(EDibMsg_Text_FollowBackLink, nullptr, 0, 0, 0);
    Paint();
    // "back" links to "one", the first topic's anchor.
    EXPECT_EQ(view.GetHistoryCount(), 2);
    const auto* shown = static_cast<const CHMLTokenA*>(view.GetTokens()->GetAt(view.GetFirstShown()));
    EXPECT_EQ(Narrow(shown->m_pszFirst), "one");

    // A page without a back link: nothing changes.
    CDIBText other(nullptr);
    ShowIn(other, u"<HTML><A HREF=\"#x\">forward</A><A NAME=\"x\"></A>");
    other.Notify(EDibMsg_Text_FollowBackLink, nullptr, 0, 0, 0);
    PaintView(other);
    EXPECT_EQ(other.GetHistoryCount(), 0);
    EXPECT_EQ(other.GetFirstShown(), nullptr);
}

TEST_F(HMLPageView, MessagesOfTheView) {
    bool handled = false;
    EXPECT_EQ(view.Notify(EDibMsg_Text_SetWordBreak, &handled, -1, 0, 0), -1);
    EXPECT_FALSE(handled);
    view.Notify(EDibMsg_Text_SetWordBreak, &handled, 1, 0, 0);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(view.GetWordBreak());
    handled = false;
    view.Notify(69, &handled, 0, 0, 0);
    EXPECT_FALSE(handled);
    // Link clicks are read once.
    Show(u"<HTML>x");
    EXPECT_TRUE(view.OnMouse(12, 22, true, 0, 0, 0, DIBMOUSE_LEFT));
    EXPECT_TRUE(view.OnMouse(12, 22, false, 0, 0, 0, DIBMOUSE_LEFT));
    EXPECT_EQ(view.Notify(EDibMsg_Text_TakeLinkClicked, &handled, 0, 0, 0), 1);
    EXPECT_EQ(view.Notify(EDibMsg_Text_TakeLinkClicked, &handled, 0, 0, 0), 0);
    // A press released outside is dropped.
    EXPECT_TRUE(view.OnMouse(12, 22, true, 0, 0, 0, DIBMOUSE_LEFT));
    EXPECT_TRUE(view.OnMouse(0, 0, false, 0, 0, 0, DIBMOUSE_LEFT));
    EXPECT_EQ(view.Notify(EDibMsg_Text_TakeLinkClicked, &handled, 0, 0, 0), 0);
    // A reload page clears itself on Home.
    view.SetText(u"<HTML><RELOAD>y");
    view.Notify(EDibMsg_Text_Home, nullptr, 0, 0, 0);
    EXPECT_FALSE(view.IsHML());
    EXPECT_EQ(view.GetValue(), 0);
    view.SetValue(42);
    EXPECT_EQ(view.GetValue(), 42);
    EXPECT_FALSE(view.SetFloat(1.0f));
}

// A dialog with the help screen's controls and the view's scroll bar.
class HMLHelpDialog : public ::testing::Test {
protected:
    Surface surface{300, 200, 0x00FFFFFF};
    CDIBDialog dialog;
    CDIBText* view = new CDIBText(&dialog);

    HMLHelpDialog() {
        view->SetName("IDC_TEXT");
        view->SetPos(10, 10);
        view->SetSize(200, 100);
        dialog.AddControl(view);
        for (const char* name : {"IDC_BACK", "IDC_UP"}) {
            auto* control = new CDIBText(&dialog);
            control->SetName(name);
            dialog.AddControl(control);
        }
    }
    void Paint() {
        view->SetDialogFont(kPoints, FW_NORMAL, false, kFace);
        view->InvalidateCache();
        ASSERT_TRUE(view->Paint(surface.dc(), surface.scratch(), false));
    }
    bool Enabled(const char* name) {
        bool enabled = false;
        EXPECT_TRUE(dialog.IsControlEnabled(name, &enabled));
        return enabled;
    }
    CDIBScrollBar* Bar() { return view->GetScrollBar(); }
};

TEST_F(HMLHelpDialog, LongTopicShowsTheScrollBar) {
    std::u16string page = u"<HTML>";
    for (int i = 0; i < 20; ++i) page += u"line<BR>";
    page += u"end";
    ASSERT_TRUE(view->SetText(page.c_str()));
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(dialog.FindControl("IDC_TEXT_VS"), Bar());
    EXPECT_EQ(Bar()->GetX(), 10 + 200 - 24);
    EXPECT_EQ(Bar()->GetWidth(), 24);
    EXPECT_EQ(Bar()->GetHeight(), 100);
    Paint();
    EXPECT_TRUE(view->IsScrollBarShown());
    EXPECT_TRUE(Bar()->IsVisible());
    FontMetrics body(surface.dc(), kPoints + 3, FW_NORMAL);
    EXPECT_EQ(view->GetTotalHeight(), 20 * body.height + 2 * body.height);
    EXPECT_EQ(view->GetShownHeight(), 100);
    int32_t min = 0, max = 0, value = -1;
    Bar()->GetRange(&min, &max, &value);
    EXPECT_EQ(min, view->GetTotalHeight() / 40 - 1);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Bar()->GetPageSize(), 100 / 40 - 1);

    // The wheel over the text moves the bar; the next paint scrolls by whole steps.
    EXPECT_TRUE(view->OnMouse(50, 50, false, 0, 0, -120, 0));
    EXPECT_EQ(Bar()->GetValue(), 1);
    view->Paint(surface.dc(), surface.scratch(), false);
    EXPECT_EQ(view->GetScrollOffset(), 40);

    // A short page hides the bar again.
    view->SetText(u"<HTML>short");
    Paint();
    EXPECT_FALSE(view->IsScrollBarShown());
    EXPECT_FALSE(Bar()->IsVisible());
    EXPECT_EQ(view->GetScrollOffset(), 0);
}

TEST_F(HMLHelpDialog, BackAndUpFollowTheHistoryAndTheBackLink) {
    view->SetText(kTwoTopics);
    Paint();
    EXPECT_FALSE(Enabled("IDC_BACK"));
    EXPECT_FALSE(Enabled("IDC_UP"));
    EXPECT_TRUE(view->OnMouse(12, 12, true, 0, 0, 0, DIBMOUSE_LEFT));
    EXPECT_TRUE(view->OnMouse(12, 12, false, 0, 0, 0, DIBMOUSE_LEFT));
    Paint();
    EXPECT_EQ(view->GetHistoryCount(), 1);
    EXPECT_TRUE(Enabled("IDC_BACK"));
    EXPECT_TRUE(Enabled("IDC_UP"));  // the second topic has a link labelled back
    view->Notify(EDibMsg_Text_HistoryBack, nullptr, 0, 0, 0);
    Paint();
    EXPECT_FALSE(Enabled("IDC_BACK"));
    EXPECT_FALSE(Enabled("IDC_UP"));
    // A new page disables the back button at once.
    dialog.EnableControl("IDC_BACK", true);
    view->SetText(u"<HTML>new");
    EXPECT_FALSE(Enabled("IDC_BACK"));
}

TEST_F(HMLHelpDialog, EveryLinkClickThroughTheDialogJumps) {
    dialog.CreateSurface(300, 200);
    dialog.SetVisible(true);
    dialog.SetEnabled(true);
    view->SetDialogFont(kPoints, FW_NORMAL, false, kFace);
    view->SetText(kTwoTopics);
    dialog.SetNeedsPaint();
    dialog.Paint(false);
    // Three clicks in a row on the link under the pointer, with no move between them.
    for (int jumps = 1; jumps <= 3; ++jumps) {
        int32_t code = 0;
        dialog.OnMouse(12, 12, &code, true, 0, 0, 0, DIBMOUSE_LEFT);
        dialog.OnMouse(12, 12, &code, false, 0, 0, 0, DIBMOUSE_LEFT);
        dialog.Paint(false);
        EXPECT_EQ(view->GetHistoryCount(), jumps);
    }
}

TEST_F(HMLPageView, PlainTextLinesAndFrames) {
    auto paintPlain = [&](CDIBText& v) {
        surface.Fill(0x00FFFFFF);
        v.SetPos(10, 20);
        v.SetSize(100, 40);
        v.InvalidateCache();
        ASSERT_TRUE(v.Paint(surface.dc(), surface.scratch(), false));
    };
    const uint32_t kRed = 0x0000FF;  // COLORREF red, stored as 0x00RRGGBB pixels below
    {
        // A vertical line through the middle in the text colour, the text itself not drawn.
        CDIBText v(nullptr);
        v.Notify(EDibMsg_Control_SetTextColor, nullptr, kRed, 0, 0);
        v.SetText(u"text");
        v.Notify(EDibMsg_Text_SetLineStyle, nullptr, 1, 0, 0);
        paintPlain(v);
        EXPECT_EQ(surface.At(60, 20) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(surface.At(60, 59) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(surface.At(60, 60) & 0xFFFFFF, 0xFFFFFFu);  // LineTo leaves its last pixel
        EXPECT_EQ(InkRows(10, 59).size(), 0u);
    }
    {
        CDIBText v(nullptr);
        v.SetText(u"text");
        v.Notify(EDibMsg_Text_SetLineStyle, nullptr, 2, 0, 0);
        paintPlain(v);
        EXPECT_EQ(InkRows(10, 110), std::vector<int>{40});
    }
    {
        // A one-pixel frame round the control, and a thick frame of 3 pixels in the same colour.
        CDIBText v(nullptr);
        v.Notify(EDibMsg_Text_SetFrameColor, nullptr, kRed, 0, 0);
        paintPlain(v);
        EXPECT_EQ(surface.At(10, 20) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(surface.At(109, 59) & 0xFFFFFF, 0xFF0000u);
        v.Notify(EDibMsg_Text_SetThickFrame, nullptr, 1, 3, 0);
        paintPlain(v);
        EXPECT_EQ(surface.At(12, 40) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(surface.At(14, 40) & 0xFFFFFF, 0xFFFFFFu);
        // An out-of-range width counts as 1.
        v.Notify(EDibMsg_Text_SetThickFrame, nullptr, 1, 9, 0);
        paintPlain(v);
        EXPECT_EQ(surface.At(12, 40) & 0xFFFFFF, 0xFFFFFFu);
    }
    {
        // Word break shows at the next full paint.
        CDIBText v(nullptr);
        v.SetText(u"many words that do not fit one line");
        paintPlain(v);
        const size_t oneLine = InkRows(10, 110).size();
        v.Notify(EDibMsg_Text_SetWordBreak, nullptr, 1, 0, 0);
        EXPECT_TRUE(v.HasCache());
        paintPlain(v);
        EXPECT_GT(InkRows(10, 110).size(), oneLine);
    }
}

TEST_F(HMLPageView, KeysScrollByWholeSteps) {
    std::u16string page = u"<HTML>";
    for (int i = 0; i < 30; ++i) page += u"line<BR>";
    Show(page, 200, 100);
    view.SetFocused(true);
    ASSERT_GT(view.GetTotalHeight(), 200);
    EXPECT_TRUE(view.OnKey(DIBKEY_DOWN));
    EXPECT_TRUE(view.OnKey(DIBKEY_DOWN));
    EXPECT_EQ(view.GetScrollOffset(), 80);
    EXPECT_TRUE(view.OnKey(DIBKEY_UP));
    EXPECT_EQ(view.GetScrollOffset(), 40);
    EXPECT_TRUE(view.OnKey(DIBKEY_END));
    EXPECT_EQ(view.GetScrollOffset(), view.GetTotalHeight() - 100 + 1);
    EXPECT_TRUE(view.OnKey(DIBKEY_HOME));
    EXPECT_EQ(view.GetScrollOffset(), 0);
    EXPECT_FALSE(view.OnKey(DIBKEY_LEFT));
    view.SetFocused(false);
    EXPECT_FALSE(view.OnKey(DIBKEY_DOWN));

    // A topic shorter than the view: End stays at the top, Down does nothing.
    CDIBText shortView(nullptr);
    ShowIn(shortView, u"<HTML>one line", 200, 100);
    shortView.SetFocused(true);
    EXPECT_TRUE(shortView.OnKey(DIBKEY_END));
    EXPECT_EQ(shortView.GetScrollOffset(), 0);
    EXPECT_TRUE(shortView.OnKey(DIBKEY_DOWN));
    EXPECT_EQ(shortView.GetScrollOffset(), 0);
}
