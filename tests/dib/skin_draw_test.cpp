// Drawing rect styles: where the nine parts land, how corners are cut, tiling, the one-shot settings and
// the failure reports.
#include <gtest/gtest.h>

#include "JournalCapture.h"
#include "skin_fixture.h"

namespace {

// Style 1 "a": 4-pixel corners and sides (ids 10..18). Style 2 "big": 8-pixel corners, sides 8 thick and
// 1 long, a 3 x 2 centre (ids 20..28). Style 3 "hollow": style 1 without its centre. Style 4 "bare": only
// a centre, so its sides are empty.
const char kIni[] =
    "NumRectStyles=4\r\nRectStyle001=a\r\nRectStyle002=big\r\nRectStyle003=hollow\r\nRectStyle004=bare\r\n"
    "ButtonStyleIdle=2\r\nButtonStyleFocus=1\r\nEditStyle=3\r\nListBoxStyle=4\r\nListBoxStyleSelectionIdle=0\r\n"
    "ScrollBarBack=-1\r\nProgressBar=5\r\n";

class SkinDraw : public ::testing::Test {
protected:
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBSkin skin;

    void SetUp() override { ASSERT_TRUE(LoadFixture(false)); }

    bool LoadFixture(bool tile) {
        std::vector<std::pair<std::string, skins::RgbaImage>> pictures;
        AddStyle(pictures, "a", 10, 4, 4, 2, 2, 2);
        AddStyle(pictures, "big", 20, 8, 8, 1, 3, 2);
        AddStyle(pictures, "hollow", 30, 4, 4, 2, 2, 2);
        pictures.erase(
            std::find_if(pictures.begin(), pictures.end(), [](auto& p) { return p.first == "hollow_x.png"; }));
        pictures.emplace_back("bare_x.png", CodedPicture(40, 2, 2));
        return skin.Load(Wide(WriteSkinArchive(tmp.path(), kIni, pictures)).c_str(), tile, &libs.images, &libs.coffer);
    }

    // The part id drawn at every pixel of the rectangle, as rows of text ("." for untouched pixels).
    static std::string Ids(Surface& s, int x0, int y0, int w, int h, int id0) {
        std::string out;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const uint32_t v = s.At(x, y);
                out += v == 0x11111111u ? '.' : char('0' + (IdOf(v) - id0));
            }
            out += '\n';
        }
        return out;
    }
};

}  // namespace

TEST_F(SkinDraw, NinePartsLandInTheirPlaces) {
    // Part digits: 0 centre, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left,
    // 8 top-left; "." untouched.
    const std::string expected =
        "............\n"
        "8888112222..\n"
        "8888112222..\n"
        "8888112222..\n"
        "8888112222..\n"
        "7777003333..\n"
        "6666554444..\n"
        "6666554444..\n"
        "6666554444..\n"
        "6666554444..\n"
        "............\n";
    for (bool alpha : {false, true}) {
        Surface s(12, 11);
        EXPECT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), 0, 1, 10, 9, alpha, 255));
        EXPECT_EQ(Ids(s, 0, 0, 12, 11, 10), expected) << (alpha ? "AlphaBlend" : "StretchBlt");
        // Corners at their natural size show their whole picture, in place.
        EXPECT_EQ(s.At(0, 1), Coded(18, 0, 0));
        EXPECT_EQ(s.At(3, 4), Coded(18, 3, 3));
        EXPECT_EQ(s.At(6, 6), Coded(14, 0, 0));
        EXPECT_EQ(s.At(9, 9), Coded(14, 3, 3));
        EXPECT_EQ(s.At(9, 1), Coded(12, 3, 0));
    }
}

TEST_F(SkinDraw, UnsetSlotsDrawRectStyleOne) {
    Surface reference(12, 11);
    ASSERT_TRUE(skin.DrawRect(reference.scratch(), DIBSLOT_BUTTON_FOCUS, reference.dc(), 0, 1, 10, 9, true, 255));
    // Missing key, 0, negative, past the style count, and slot numbers outside the table.
    for (int slot : {int(DIBSLOT_DIALOG), int(DIBSLOT_LISTBOX_SELECTION_IDLE), int(DIBSLOT_SCROLLBAR_BACK),
                     int(DIBSLOT_PROGRESS_BAR), -1, 18}) {
        Surface s(12, 11);
        EXPECT_TRUE(skin.DrawRect(s.scratch(), slot, s.dc(), 0, 1, 10, 9, true, 255)) << slot;
        EXPECT_EQ(s.Pixels(), reference.Pixels()) << slot;
    }
}

TEST_F(SkinDraw, RectanglesTwiceTheCornerGetCornersAtFullSize) {
    // 16 x 16 with 8-pixel corners: the four corners and nothing else.
    Surface square(16, 16);
    EXPECT_TRUE(skin.DrawRect(square.scratch(), DIBSLOT_BUTTON_IDLE, square.dc(), 0, 0, 16, 16, true, 255));
    std::string expected;
    for (int y = 0; y < 16; ++y) expected += y < 8 ? "8888888822222222\n" : "6666666644444444\n";
    EXPECT_EQ(Ids(square, 0, 0, 16, 16, 20), expected);
    EXPECT_EQ(square.At(15, 15), Coded(24, 7, 7));
    EXPECT_EQ(square.At(8, 0), Coded(22, 0, 0));

    // Higher than twice the corner: the left and right sides join in, still no top, bottom or centre.
    Surface tall(16, 30);
    EXPECT_TRUE(skin.DrawRect(tall.scratch(), DIBSLOT_BUTTON_IDLE, tall.dc(), 0, 0, 16, 30, true, 255));
    expected.clear();
    for (int y = 0; y < 30; ++y)
        expected += y < 8 ? "8888888822222222\n" : y < 22 ? "7777777733333333\n" : "6666666644444444\n";
    EXPECT_EQ(Ids(tall, 0, 0, 16, 30, 20), expected);
}

TEST_F(SkinDraw, CornersLargerThanHalfAreCutAtTheOuterCorner) {
    // 10 pixels with 8-pixel corners: each corner cut to 5, showing the part at the rectangle's corner.
    Surface s(10, 10);
    EXPECT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_IDLE, s.dc(), 0, 0, 10, 10, true, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool right = x >= 5, bottom = y >= 5;
            const int id = right ? (bottom ? 24 : 22) : (bottom ? 26 : 28);
            EXPECT_EQ(s.At(x, y), Coded(id, right ? x - 5 + 3 : x, bottom ? y - 5 + 3 : y)) << x << "," << y;
        }
    // At least one pixel each way: a 1 x 1 rectangle gets the corner drawn last, the top-left.
    Surface dot(3, 3);
    EXPECT_TRUE(skin.DrawRect(dot.scratch(), DIBSLOT_BUTTON_IDLE, dot.dc(), 1, 1, 1, 1, true, 255));
    EXPECT_EQ(dot.At(1, 1), Coded(28, 0, 0));
    EXPECT_EQ(dot.At(2, 1), 0x11111111u);
}

TEST_F(SkinDraw, SidesKeepTheirThicknessAndOverlapInALowRectangle) {
    // 30 x 10 with 8-pixel top and bottom sides: the top at rows 0 to 7, the bottom (drawn after it) at rows 2
    // to 9; only the corners are cut to half.
    Surface s(30, 10);
    EXPECT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_IDLE, s.dc(), 0, 0, 30, 10, true, 255));
    for (int y = 0; y < 10; ++y) EXPECT_EQ(s.At(15, y), y < 2 ? Coded(21, 0, y) : Coded(25, 0, y - 2)) << y;
    // Nothing is drawn outside the rectangle.
    Surface framed(32, 14);
    EXPECT_TRUE(skin.DrawRect(framed.scratch(), DIBSLOT_BUTTON_IDLE, framed.dc(), 1, 2, 30, 10, true, 255));
    for (int x = 0; x < 32; ++x)
        for (int y : {0, 1, 12, 13}) EXPECT_EQ(framed.At(x, y), 0x11111111u) << x << "," << y;
    for (int y = 0; y < 14; ++y) EXPECT_EQ(framed.At(31, y), 0x11111111u) << y;
}

TEST_F(SkinDraw, EmptyAreasAndNegativeOriginsDrawNothing) {
    const struct {
        int x, y, w, h;
    } cases[] = {{-1, 0, 10, 9}, {0, -1, 10, 9}, {0, 0, 0, 9}, {0, 0, 10, 0}, {0, 0, -4, 9}};
    for (const auto& c : cases) {
        Surface s(12, 11);
        EXPECT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), c.x, c.y, c.w, c.h, true, 255));
        EXPECT_EQ(Ids(s, 0, 0, 12, 11, 10).find_first_not_of(".\n"), std::string::npos) << c.x << "," << c.y;
    }
}

TEST_F(SkinDraw, PartsModeAndRasterOperationLastOneCall) {
    Surface s(12, 11);
    skin.SetPartsMode(DIBPARTS_FRAME);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), 0, 1, 10, 9, false, 255));
    EXPECT_EQ(s.At(4, 5), 0x11111111u) << "no centre";
    EXPECT_EQ(IdOf(s.At(0, 1)), 18);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), 0, 1, 10, 9, false, 255));
    EXPECT_EQ(s.At(4, 5), Coded(10, 0, 1)) << "back to everything (the centre squeezed into one row)";

    s.Fill(0x11111111);
    skin.SetPartsMode(DIBPARTS_CENTER);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), 0, 1, 10, 9, true, 255));
    EXPECT_EQ(Ids(s, 0, 0, 12, 11, 10).find_first_not_of(".0\n"), std::string::npos);
    EXPECT_EQ(IdOf(s.At(5, 5)), 10);

    // PATCOPY fills the centre area with the destination's brush (a plain fill: alpha 0).
    s.Fill(0x11111111);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HGDIOBJ previous = SelectObject(s.dc(), brush);
    skin.SetPartsMode(DIBPARTS_CENTER);
    skin.SetRasterOp(PATCOPY);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), 0, 1, 10, 9, false, 255));
    EXPECT_EQ(s.At(4, 5), 0x00010203u);
    EXPECT_EQ(s.At(5, 5), 0x00010203u);
    EXPECT_EQ(s.At(0, 1), 0x11111111u);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), 0, 1, 10, 9, false, 255));
    EXPECT_EQ(s.At(4, 5), Coded(10, 0, 1)) << "SRCCOPY again";
    EXPECT_EQ(s.At(0, 1), Coded(18, 0, 0));
    SelectObject(s.dc(), previous);
    DeleteObject(brush);
}

TEST_F(SkinDraw, TilingRepeatsPartsAtTheirSizeAndCutsTheLast) {
    // Centre area 7 x 5 of a 3 x 2 picture; top side 1 pixel long; right side 1 pixel long.
    Surface stretched(23, 21);
    ASSERT_TRUE(skin.DrawRect(stretched.scratch(), DIBSLOT_BUTTON_IDLE, stretched.dc(), 0, 0, 23, 21, true, 255));
    EXPECT_EQ(stretched.At(14, 12), Coded(20, 2, 1)) << "stretched: the last pixel comes from the picture's last";

    ASSERT_TRUE(LoadFixture(true));
    Surface s(23, 21);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_IDLE, s.dc(), 0, 0, 23, 21, true, 255));
    for (int y = 8; y < 13; ++y)
        for (int x = 8; x < 15; ++x) EXPECT_EQ(s.At(x, y), Coded(20, (x - 8) % 3, (y - 8) % 2)) << x << "," << y;
    for (int x = 8; x < 15; ++x) EXPECT_EQ(s.At(x, 3), Coded(21, 0, 3)) << x;
    for (int y = 8; y < 13; ++y) EXPECT_EQ(s.At(20, y), Coded(23, 5, 0)) << y;
    EXPECT_EQ(s.At(15, 0), Coded(22, 0, 0));
}

TEST_F(SkinDraw, EmptyCentreAndSidesAreSkippedWithASizeLine) {
    Surface hollow(12, 11);
    EXPECT_TRUE(skin.DrawRect(hollow.scratch(), DIBSLOT_EDIT, hollow.dc(), 0, 1, 10, 9, true, 255));
    EXPECT_EQ(hollow.At(4, 5), 0x11111111u);
    EXPECT_EQ(IdOf(hollow.At(0, 1)), 38);
    EXPECT_NE(journal.Text().find("CDIBSkin:DrawRect():Failed: Center[Size]"), std::string::npos);

    // Only a centre: it covers the whole rectangle, and each empty side reports itself.
    Surface bare(12, 11);
    EXPECT_TRUE(skin.DrawRect(bare.scratch(), DIBSLOT_LISTBOX, bare.dc(), 0, 1, 10, 9, true, 255));
    EXPECT_EQ(Ids(bare, 0, 1, 10, 9, 40).find_first_not_of("0\n"), std::string::npos);
    const std::string text = journal.Text();
    for (const char* side : {"Top", "Right", "Bottom", "Left"})
        EXPECT_NE(text.find(std::string("CDIBSkin:DrawRect():Failed: ") + side + "[Size]"), std::string::npos) << side;
}

TEST_F(SkinDraw, FailedBlitIsReportedOncePerCall) {
    const HDC dead = CreateCompatibleDC(nullptr);
    DeleteDC(dead);
    Surface s(12, 11);
    EXPECT_FALSE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, dead, 0, 1, 10, 9, true, 255));
    EXPECT_FALSE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, dead, 0, 1, 10, 9, false, 255));
    const std::string text = journal.Text();
    auto count = [&text](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("CDIBSkin:DrawSection():Failed: "), 2u);
    EXPECT_EQ(count("CDIBSkin:DrawSection():Failed:  [Section=Ctr] [fn=AlphaBlend] 6='The handle is invalid.'"), 1u);
    EXPECT_EQ(count("CDIBSkin:DrawSection():Failed:  [Section=Ctr] [fn=BitBlt] 6='The handle is invalid.'"), 1u);
    EXPECT_EQ(count("> D DC="), 2u);
    EXPECT_EQ(count("> D (x,y,w,h)=4,5,2,1"), 2u);
    EXPECT_EQ(count("> S DC="), 2u);
    EXPECT_EQ(count("> S (x,y,w,h)=0,0,2,2"), 2u);
}

TEST_F(SkinDraw, ScratchDcGetsItsBitmapBack) {
    Surface s(12, 11);
    const HGDIOBJ before = GetCurrentObject(s.scratch(), OBJ_BITMAP);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_BUTTON_FOCUS, s.dc(), 0, 1, 10, 9, true, 255));
    EXPECT_EQ(GetCurrentObject(s.scratch(), OBJ_BITMAP), before);
}
