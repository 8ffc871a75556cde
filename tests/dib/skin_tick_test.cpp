// Check-box and radio-button pictures: which picture a state draws, where, and how without alpha.
#include <gtest/gtest.h>

#include <algorithm>

#include "DIBToolkitSettings.h"
#include "JournalCapture.h"
#include "skin_fixture.h"

namespace {

class SkinTick : public ::testing::Test {
protected:
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBSkin skin;

    void SetUp() override {
        std::vector<std::pair<std::string, skins::RgbaImage>> pictures;
        AddStyle(pictures, "a", 10, 4, 4, 2, 2, 2);
        for (int i = 0; i < DIB_TICK_COUNT; ++i) {
            pictures.emplace_back(std::string("tick") + kTickSuffixes[i], CodedPicture(30 + i, 6, 8));
            if (i != 5) pictures.emplace_back(std::string("dot") + kTickSuffixes[i], CodedPicture(40 + i, 8, 10));
        }
        ASSERT_TRUE(skin.Load(Wide(WriteSkinArchive(tmp.path(),
                                                    "NumRectStyles=1\r\nRectStyle001=a\r\n"
                                                    "TickBox=tick\r\nRadioButton=dot\r\n",
                                                    pictures))
                                  .c_str(),
                              false, &libs.images, &libs.coffer));
    }
    void TearDown() override {
        g_nDIBDrawMode = 1;
        for (COLORREF& c : g_DIBColorTable) c = 0;
    }
};

}  // namespace

TEST_F(SkinTick, StateChoosesThePictureDrawnCentredInHeight) {
    const struct {
        bool pressed, checked, focused;
        int index;
    } states[] = {
        {false, true, false, 0}, {false, false, false, 1}, {false, true, true, 2}, {false, false, true, 3},
        {true, true, false, 4},  {true, false, false, 5},  {true, true, true, 4},  {true, false, true, 5},
    };
    for (const auto& st : states) {
        EXPECT_EQ(CDIBSkin::TickIndex(st.pressed, st.checked, st.focused), st.index);
        Surface s(12, 24);
        // Check box: 6 x 8 at x 2, centred in a height of 20 from y 1: top 1 + (20 - 8) / 2 = 7.
        EXPECT_EQ(skin.DrawTick(false, st.pressed, st.checked, st.focused, s.dc(), 2, 1, 99, 20, true, 255), 6);
        EXPECT_EQ(s.At(2, 7), Coded(30 + st.index, 0, 0)) << st.index;
        EXPECT_EQ(s.At(7, 14), Coded(30 + st.index, 5, 7)) << st.index;
        EXPECT_EQ(s.At(2, 6), 0x11111111u);
        EXPECT_EQ(s.At(8, 7), 0x11111111u);
    }
    // The radio set through its entry point; its missing picture draws nothing and is 0 wide.
    Surface s(12, 24);
    EXPECT_EQ(skin.DrawRadioButtonTick(false, true, true, s.dc(), 0, 0, 0, 10, true, 255), 8);
    EXPECT_EQ(s.At(0, 0), Coded(42, 0, 0));
    s.Fill(0x11111111);
    EXPECT_EQ(skin.DrawRadioButtonTick(true, false, false, s.dc(), 0, 0, 0, 10, true, 255), 0);
    const std::vector<uint32_t> after = s.Pixels();
    EXPECT_EQ(std::count(after.begin(), after.end(), 0x11111111u), 12 * 24);
    EXPECT_EQ(skin.DrawCheckBoxTick(false, false, false, s.dc(), 0, 0, 0, 8, true, 255), 6);
    EXPECT_EQ(s.At(0, 0), Coded(31, 0, 0));
}

TEST_F(SkinTick, ConstantAlphaFadesThePicture) {
    Surface s(8, 8, 0xFF000000);
    skin.DrawTick(false, false, true, false, s.dc(), 0, 0, 0, 8, true, 80);
    // An opaque picture at 80 / 255 over opaque black: each channel scaled, rounded.
    const uint32_t v = s.At(0, 0), source = Coded(30, 0, 0);
    EXPECT_EQ((v >> 16) & 0xFF, (((source >> 16) & 0xFF) * 80 + 127) / 255);
    EXPECT_EQ(v & 0xFF, ((source & 0xFF) * 80 + 127) / 255);
}

TEST_F(SkinTick, WithoutAlphaThePictureIsOredIn) {
    Surface s(8, 8, 0x40404040);
    EXPECT_EQ(skin.DrawTick(false, false, true, false, s.dc(), 0, 0, 0, 8, false, 255), 6);
    EXPECT_EQ(s.At(1, 2), Coded(30, 1, 2) | 0x40404040u);
    EXPECT_EQ(s.At(6, 0), 0x40404040u);
}

TEST_F(SkinTick, PlainDrawModesDrawVectorTicksInTheTablesColours) {
    g_nDIBDrawMode = 2;
    g_DIBColorTable[7] = RGB(7, 0, 0);
    g_DIBColorTable[8] = RGB(8, 0, 0);
    g_DIBColorTable[9] = RGB(9, 0, 0);
    const struct {
        bool pressed, focused;
        BYTE alpha;
        COLORREF pen;
    } cases[] = {
        {false, false, 255, RGB(7, 0, 0)},
        {false, true, 255, RGB(8, 0, 0)},
        {true, true, 255, RGB(9, 0, 0)},
        {false, true, 80, RGB(9, 0, 0)},
    };
    for (const auto& c : cases) {
        for (bool radio : {false, true}) {
            Surface s(16, 16, 0xFFFFFFFF);
            const int width = skin.DrawTick(radio, c.pressed, true, c.focused, s.dc(), 2, 2, 0, 10, false, c.alpha);
            EXPECT_EQ(width, radio ? 8 : 6);
            int pen = 0, other = 0;
            for (uint32_t v : s.Pixels()) {
                if (v == 0xFFFFFFFFu) continue;
                // A plain drawing call writes 0 into the fourth byte; the pen is anti-aliased nowhere.
                (v == ((c.pen & 0xFFu) << 16) ? pen : other)++;
            }
            EXPECT_GT(pen, 8) << radio << c.pressed << c.focused;
            EXPECT_EQ(other, 0) << radio << c.pressed << c.focused;
        }
    }
    // Checked adds an inner outline; the picture itself is never copied.
    Surface on(16, 16, 0xFFFFFFFF), off(16, 16, 0xFFFFFFFF);
    skin.DrawTick(false, false, true, false, on.dc(), 0, 0, 0, 12, false, 255);
    skin.DrawTick(false, false, false, false, off.dc(), 0, 0, 0, 12, false, 255);
    auto inked = [](Surface& s) {
        int n = 0;
        for (uint32_t v : s.Pixels()) n += v != 0xFFFFFFFFu;
        return n;
    };
    EXPECT_GT(inked(on), inked(off));
}

TEST_F(SkinTick, TickEndsPendingOneShotSettings) {
    skin.SetPartsMode(DIBPARTS_CENTER);
    Surface s(12, 11);
    skin.DrawTick(false, false, true, false, s.dc(), 0, 0, 0, 8, true, 255);
    s.Fill(0x11111111);
    ASSERT_TRUE(skin.DrawRect(s.scratch(), DIBSLOT_DIALOG, s.dc(), 0, 1, 10, 9, true, 255));
    EXPECT_EQ(IdOf(s.At(0, 1)), 18) << "the frame is drawn again";
}
