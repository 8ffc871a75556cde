// Every picture the screens load from "art//": present in the program folder, a PNG that the program's
// image loader reads, at the size its dialog shows it, with visible and varied pixels, colours stored
// multiplied by alpha (the image controls blend them as premultiplied), and the states of each button
// clearly told apart.
#include <gtest/gtest.h>

#include <fstream>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "gdi/bitmaps.h"
#include "pictavo/Pictavo.h"
#include "win32/utf.h"

namespace {

enum class Fill { Opaque, SeeThrough, Any };

struct ArtCase {
    std::string name;  // as the screens write it after "art//"
    int width, height;
    Fill fill;
};

std::string Format(const char* pattern, const std::string& s, int a, int b) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, s.c_str(), a, b);
    return buffer;
}

std::string Numbered(const char* pattern, int a, int b = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// The table of the screens' art: side-menu icons 1..9 (the ninth lower), the three move-to icons, each
// in three states; the back, menu-open and slow-computer buttons in two; the title picture and its five
// buttons in three states; the shop entrance and its six buttons in two; the full-screen pictures of
// the image dialog; the reference book; the help pictures at the size of the help dialogs' image.
std::vector<ArtCase> ArtTable() {
    std::vector<ArtCase> t;
    const char* side[9] = {"ico_camera", "ico_observe1", "ico_observe2", "ico_tank",  "ico_scoop",
                           "ico_switch", "ico_moveto",   "ico_setting",  "ico_finish"};
    for (int icon = 1; icon <= 9; ++icon)
        for (int state = 1; state <= 3; ++state)
            t.push_back({Format("%s_%d_%d.png", side[icon - 1], 0, state), 160, icon < 9 ? 160 : 100, Fill::Any});
    for (int icon = 1; icon <= 3; ++icon)
        for (int state = 1; state <= 3; ++state)
            t.push_back({Format("%s_%d_%d.png", "ico_moveto", icon, state), 160, 160, Fill::Any});
    t.push_back({"ico_back_0_1.png", 160, 100, Fill::Any});
    t.push_back({"ico_back_0_2.png", 160, 100, Fill::Any});
    for (const char* button : {"ico_icoopn", "ico_slow"})
        for (int state = 1; state <= 2; ++state)
            t.push_back({Format("%s_%d.png", button, state, 0), 160, 160, Fill::Any});
    t.push_back({"title_image.png", 640, 480, Fill::SeeThrough});
    for (int button = 1; button <= 5; ++button)
        for (int state = 1; state <= 3; ++state)
            t.push_back({Numbered("title_btn_%d_%d.png", button, state), 160, 70, Fill::Any});
    t.push_back({"nereoshop_bg.png", 640, 480, Fill::Any});
    const struct {
        const char* name;
        int w, h;
    } shop[] = {{"nereoshop_catagory1", 152, 137}, {"nereoshop_catagory2", 217, 245}, {"nereoshop_catagory4", 174, 245},
                {"nereoshop_catagory5", 253, 119}, {"nereoshop_catagory6", 228, 119}, {"nereoshop_exit", 123, 69}};
    for (const auto& b : shop)
        for (int state = 1; state <= 2; ++state)
            t.push_back({Format("%s_%d.png", b.name, state, 0), b.w, b.h, Fill::Any});
    for (const char* full : {"main.png", "tank.png", "brine water.png", "arrangement.png", "basic.png", "tool.png",
                             "exchange water.png", "add medicine.png"})
        t.push_back({full, 800, 600, Fill::Opaque});
    t.push_back({"reference_bg.png", 1583, 1123, Fill::Opaque});
    t.push_back({"reference_breedmark.png", 120, 120, Fill::SeeThrough});
    t.push_back({"reference_breedmark_n.png", 120, 120, Fill::SeeThrough});
    for (int n = 1; n <= 7; ++n) t.push_back({Numbered("help_opn_%02d.png", n), 373, 270, Fill::Opaque});
    return t;
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
};

class ArtPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_library = new LoadedLibrary("PictavoU.dll"); }
    static void TearDownTestSuite() {
        delete s_library;
        s_library = nullptr;
    }

    // Loads "art//name" from the program folder as the screens do; empty on failure, with the reason.
    static Pixels Load(const std::string& name, std::string& error) {
        Pixels out;
        const auto load = s_library->Get<PFN_fnPixolLoad>("fnPixolLoad");
        const std::u16string path = win32::Utf8ToUtf16(std::string(AQUA_PROGRAM_DIR) + "/art//" + name);
        PNGImageRecord record{};
        WCHAR text[PICTAVO_ERROR_TEXT_LENGTH] = {};
        if (load(path.c_str(), &record, 0, text) != TRUE) {
            error = win32::Utf16ToUtf8(text);
            return out;
        }
        out.width = int(record.width);
        out.height = int(record.height);
        out.bgra.assign(record.bits, record.bits + size_t(record.width) * record.height * 4);
        DeleteObject(record.bitmap);
        return out;
    }

    static LoadedLibrary* s_library;
};

LoadedLibrary* ArtPictures::s_library = nullptr;

TEST_F(ArtPictures, EveryPictureLoadsAtItsSizeWithVisibleVariedPixels) {
    const std::vector<ArtCase> table = ArtTable();
    ASSERT_EQ(table.size(), 89u);
    for (const ArtCase& art : table) {
        SCOPED_TRACE(art.name);
        std::string error;
        const Pixels p = Load(art.name, error);
        ASSERT_FALSE(p.bgra.empty()) << "does not load: " << error;
        EXPECT_EQ(p.width, art.width);
        EXPECT_EQ(p.height, art.height);
        const size_t count = size_t(p.width) * p.height;
        size_t visible = 0, opaque = 0, clear = 0, overflow = 0;
        std::set<uint32_t> colours;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* px = &p.bgra[i * 4];
            if (px[3] > 0) ++visible;
            if (px[3] == 255) ++opaque;
            if (px[3] < 128) ++clear;
            if (px[0] > px[3] || px[1] > px[3] || px[2] > px[3]) ++overflow;
            if (px[3] > 0 && colours.size() < 1000)
                colours.insert(uint32_t(px[0] >> 3) | uint32_t(px[1] >> 3) << 5 | uint32_t(px[2] >> 3) << 10);
        }
        EXPECT_GE(visible, count / 5) << "mostly blank";
        EXPECT_GE(colours.size(), 40u) << "too few colours: flat or blank";
        EXPECT_EQ(overflow, 0u) << "colours above alpha: not stored multiplied by alpha";
        if (art.fill == Fill::Opaque) {
            EXPECT_EQ(opaque, count) << "a full picture must cover what lies behind it";
        }
        // A picture without a see-through pixel carries no alpha channel, so that it is drawn opaque on every
        // picture control (a disabled display picture blends a picture with alpha at half strength).
        if (opaque == count) {
            std::ifstream in(std::string(AQUA_PROGRAM_DIR) + "/art/" + art.name, std::ios::binary);
            char head[26] = {};
            in.read(head, sizeof head);
            EXPECT_EQ(int(head[25]), 2) << "colour type: RGB";
        }
        if (art.fill == Fill::SeeThrough) {
            EXPECT_GE(clear, count / 5) << "must let the scene behind show";
        }
    }
}

// The mean difference of two pictures of one size, over all four channels.
double MeanDifference(const Pixels& a, const Pixels& b) {
    double sum = 0;
    for (size_t i = 0; i < a.bgra.size(); ++i) sum += std::abs(int(a.bgra[i]) - int(b.bgra[i]));
    return sum / double(a.bgra.size());
}

TEST_F(ArtPictures, StatesOfEachButtonAreClearlyDifferent) {
    struct Group {
        std::vector<std::string> states;
    };
    std::vector<Group> groups;
    const char* side[9] = {"ico_camera", "ico_observe1", "ico_observe2", "ico_tank",  "ico_scoop",
                           "ico_switch", "ico_moveto",   "ico_setting",  "ico_finish"};
    for (const char* icon : side)
        groups.push_back({{Format("%s_%d_%d.png", icon, 0, 1), Format("%s_%d_%d.png", icon, 0, 2),
                           Format("%s_%d_%d.png", icon, 0, 3)}});
    for (int icon = 1; icon <= 3; ++icon)
        groups.push_back({{Format("%s_%d_%d.png", "ico_moveto", icon, 1), Format("%s_%d_%d.png", "ico_moveto", icon, 2),
                           Format("%s_%d_%d.png", "ico_moveto", icon, 3)}});
    for (int button = 1; button <= 5; ++button)
        groups.push_back({{Numbered("title_btn_%d_%d.png", button, 1), Numbered("title_btn_%d_%d.png", button, 2),
                           Numbered("title_btn_%d_%d.png", button, 3)}});
    groups.push_back({{"ico_back_0_1.png", "ico_back_0_2.png"}});
    groups.push_back({{"ico_icoopn_1.png", "ico_icoopn_2.png"}});
    groups.push_back({{"ico_slow_1.png", "ico_slow_2.png"}});
    for (const char* shop : {"nereoshop_catagory1", "nereoshop_catagory2", "nereoshop_catagory4", "nereoshop_catagory5",
                             "nereoshop_catagory6", "nereoshop_exit"})
        groups.push_back({{std::string(shop) + "_1.png", std::string(shop) + "_2.png"}});

    for (const Group& group : groups) {
        std::vector<Pixels> pictures;
        for (const std::string& name : group.states) {
            std::string error;
            pictures.push_back(Load(name, error));
            ASSERT_FALSE(pictures.back().bgra.empty()) << name << ": " << error;
        }
        for (size_t i = 0; i < pictures.size(); ++i)
            for (size_t j = i + 1; j < pictures.size(); ++j) {
                SCOPED_TRACE(group.states[i] + " against " + group.states[j]);
                ASSERT_EQ(pictures[i].width, pictures[j].width);
                ASSERT_EQ(pictures[i].height, pictures[j].height);
                EXPECT_GT(MeanDifference(pictures[i], pictures[j]), 12.0) << "states too alike to tell apart";
            }
    }
}

// Buttons of one menu differ from one another: no icon is a copy of its neighbour.
TEST_F(ArtPictures, ButtonsOfOneMenuAreNotCopies) {
    const std::vector<std::vector<std::string>> menus = {
        {"ico_camera_0_1.png", "ico_observe1_0_1.png", "ico_observe2_0_1.png", "ico_tank_0_1.png", "ico_scoop_0_1.png",
         "ico_switch_0_1.png", "ico_moveto_0_1.png", "ico_setting_0_1.png", "ico_moveto_1_1.png", "ico_moveto_2_1.png",
         "ico_moveto_3_1.png", "ico_icoopn_1.png", "ico_slow_1.png"},
        {"title_btn_1_1.png", "title_btn_2_1.png", "title_btn_3_1.png", "title_btn_4_1.png", "title_btn_5_1.png"},
        {"tank.png", "brine water.png", "arrangement.png", "basic.png", "tool.png", "main.png", "exchange water.png",
         "add medicine.png"},
        {"help_opn_01.png", "help_opn_02.png", "help_opn_03.png", "help_opn_04.png", "help_opn_05.png",
         "help_opn_06.png", "help_opn_07.png"}};
    for (const auto& menu : menus) {
        std::vector<Pixels> pictures;
        for (const std::string& name : menu) {
            std::string error;
            pictures.push_back(Load(name, error));
            ASSERT_FALSE(pictures.back().bgra.empty()) << name << ": " << error;
        }
        for (size_t i = 0; i < pictures.size(); ++i)
            for (size_t j = i + 1; j < pictures.size(); ++j)
                EXPECT_GT(MeanDifference(pictures[i], pictures[j]), 1.0) << menu[i] << " and " << menu[j] << " alike";
    }
}

}  // namespace

namespace {

// The shop entrance's places overlap: tanks (218..370) and fish (353..570) share 17 columns, as do sea
// life (36..210) and the exit (193..316) below y 384. The pictures leave the shared strips clear, so
// that neither button paints over its neighbour.
TEST_F(ArtPictures, ShopButtonsLeaveTheStripsTheyShareClear) {
    const struct {
        const char* name;
        int x0, y0, x1, y1;  // the shared strip in the picture's own pixels
    } strips[] = {{"nereoshop_catagory2_1.png", 0, 0, 17, 137},
                  {"nereoshop_catagory2_2.png", 0, 0, 17, 137},
                  {"nereoshop_catagory4_1.png", 157, 176, 174, 245},
                  {"nereoshop_catagory4_2.png", 157, 176, 174, 245},
                  {"nereoshop_exit_1.png", 0, 0, 17, 69},
                  {"nereoshop_exit_2.png", 0, 0, 17, 69}};
    for (const auto& strip : strips) {
        std::string error;
        const Pixels p = Load(strip.name, error);
        ASSERT_FALSE(p.bgra.empty()) << strip.name << ": " << error;
        int painted = 0;
        for (int y = strip.y0; y < strip.y1; ++y)
            for (int x = strip.x0; x < strip.x1; ++x)
                if (p.bgra[(size_t(y) * p.width + x) * 4 + 3] > 24) ++painted;
        EXPECT_EQ(painted, 0) << strip.name << " paints over its neighbour's place";
    }
}

}  // namespace
