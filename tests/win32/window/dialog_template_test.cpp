// The template parser on the fixture's DIALOGEX and DIALOG resources, and on damaged copies of them.
#include <gtest/gtest.h>

#include <vector>

#include "win32/modules.h"
#include "win32/resources.h"
#include "win32/text.h"
#include "win32/user.h"

namespace {

std::vector<BYTE> Bytes(int id) {
    auto b = win32::FindResourceBytes(nullptr, RT_DIALOG, MAKEINTRESOURCEW(id));
    EXPECT_TRUE(b.has_value());
    return b ? std::vector<BYTE>(b->begin(), b->end()) : std::vector<BYTE>{};
}

TEST(DialogTemplate, ExtendedTemplateIsReadWhole) {
    auto t = win32::ParseDialogTemplate(Bytes(144));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->extended);
    EXPECT_EQ(t->title, u"Cascade");
    EXPECT_EQ(t->typeface, u"MS Shell Dlg");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->cx, 289);
    EXPECT_TRUE(t->style & DS_CENTER);
    ASSERT_EQ(t->items.size(), 12u);
    const auto& adapter = t->items[2];
    EXPECT_EQ(adapter.id, 1002);
    EXPECT_TRUE(adapter.windowClass.isOrdinal);
    EXPECT_EQ(adapter.windowClass.ordinal, 0x85);
    EXPECT_EQ(adapter.style & 3, DWORD(CBS_DROPDOWNLIST));
    EXPECT_EQ(t->items[0].id, -1);
    EXPECT_EQ(t->items[0].title.name, u"Adapter and device");
    const auto& radio = t->items[5];
    EXPECT_EQ(lstrcmpiW(radio.windowClass.name.c_str(), u"Button"), 0);  // the compiler may change its case
    EXPECT_EQ(radio.style & BS_TYPEMASK, DWORD(BS_AUTORADIOBUTTON));
    EXPECT_TRUE(radio.style & WS_GROUP);
    EXPECT_EQ(t->items[11].title.name, u"Cancel");
}

TEST(DialogTemplate, OldTemplateIsReadWhole) {
    auto t = win32::ParseDialogTemplate(Bytes(145));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->extended);
    EXPECT_EQ(t->x, 10);
    EXPECT_EQ(t->pointSize, 9);
    ASSERT_EQ(t->items.size(), 2u);
    EXPECT_EQ(t->items[0].id, 300);
    EXPECT_EQ(t->items[0].windowClass.ordinal, 0x81);
    EXPECT_EQ(t->items[1].title.name, u"Go");
}

// Every cut of a template before its last item's end is refused (a cut inside the final padding of the
// last item may still hold everything).
TEST(DialogTemplate, EveryTruncationIsRefused) {
    for (int id : {144, 145}) {
        std::vector<BYTE> full = Bytes(id);
        auto whole = win32::ParseDialogTemplate(full);
        ASSERT_TRUE(whole);
        for (size_t n = 0; n + 2 < full.size(); ++n) {
            std::vector<BYTE> cut(full.begin(), full.begin() + n);
            auto t = win32::ParseDialogTemplate(cut);
            if (t) {
                EXPECT_EQ(t->items.size(), whole->items.size()) << n;
                EXPECT_GE(n, full.size() - 4) << n;
            }
        }
    }
}

TEST(DialogTemplate, DamagedCountsAndStringsAreRefused) {
    std::vector<BYTE> t = Bytes(144);
    // The item count sits after version, signature, help id, ex style and style (16 bytes).
    std::vector<BYTE> more = t;
    more[16] = 0xFF;
    more[17] = 0x00;
    EXPECT_FALSE(win32::ParseDialogTemplate(more));
    // A title without its terminator: overwrite every word after the header with 'A'.
    std::vector<BYTE> noEnd(t.begin(), t.begin() + 30);
    for (size_t i = 30; i < 80; i += 2) noEnd.push_back('A'), noEnd.push_back(0);
    EXPECT_FALSE(win32::ParseDialogTemplate(noEnd));
    EXPECT_FALSE(win32::ParseDialogTemplate(std::vector<BYTE>{}));
    EXPECT_FALSE(win32::ParseDialogTemplate(std::vector<BYTE>(7, 0)));
}

TEST(CursorResource, DamagedImagesAreRefused) {
    auto group = win32::FindResourceBytes(nullptr, RT_CURSOR, MAKEINTRESOURCEW(1));
    ASSERT_TRUE(group);
    std::vector<BYTE> image(group->begin(), group->end());
    win32::CursorImage out;
    ASSERT_TRUE(win32::DecodeCursorResource(image.data(), image.size(), true, out));
    for (size_t n = 0; n < image.size(); n += 7)
        EXPECT_FALSE(win32::DecodeCursorResource(image.data(), n, true, out)) << n;
    std::vector<BYTE> bits = image;
    bits[4 + 14] = 3;  // 3 bits per pixel
    EXPECT_FALSE(win32::DecodeCursorResource(bits.data(), bits.size(), true, out));
    std::vector<BYTE> huge = image;
    huge[4 + 5] = 0x7F;  // width far beyond 256
    EXPECT_FALSE(win32::DecodeCursorResource(huge.data(), huge.size(), true, out));
}

}  // namespace
