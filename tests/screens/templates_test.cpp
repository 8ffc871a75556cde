// The template user profiles of the program folder: each loads, has one current tank, and refers only to
// content that is in the folder, placed inside its tank.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "UserFile.h"

namespace fs = std::filesystem;

namespace {

// Checks the template profiles against the content files they refer to, whose headers are read
// straight from their bytes at fixed offsets. SetUpTestSuite fills five maps, keyed by content id,
// before the test runs. The test then loads each profile from the program folder and looks up its
// tank's catalogue id; the box found there is the measure for the tank's size class, the fish and
// the placed items. A header field that a file is too short to hold reads as zero.
struct Header {
    std::string file;
    int32_t kind, id, equipmentType;
    float lo[3], hi[3], water, fishSize;
};

// Copies the bytes instead of casting a pointer, so the offset need not be aligned. A value that
// does not fit whole in the buffer comes back as zero: a 4-byte read at 6108 needs at least 6112
// bytes.
template <class T>
T At(const std::vector<uint8_t>& b, size_t at) {
    T v{};
    if (at + sizeof(T) <= b.size()) memcpy(&v, b.data() + at, sizeof(T));
    return v;
}

// Model headers of a content folder by id, read at the catalogue's offsets.
std::map<int32_t, Header> Models(const fs::path& folder, const std::string& extension) {
    std::map<int32_t, Header> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string file = e.path().filename().string();
        if (e.path().extension() != extension) continue;
        // Leaves out fish files whose stem ends in an underscore and one character. In
        // "comet_f.fshx", 12 characters long, index 5 is the underscore, so the file is skipped.
        if (extension == ".fshx" && file.size() >= 7 && file[file.size() - 7] == '_') continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Header h{};
        h.file = file;
        h.kind = At<int32_t>(b, 0);
        h.id = At<int32_t>(b, 4);
        h.equipmentType = At<int32_t>(b, 6108);
        // The bounding box lies further back in files of kind 2. Its low corner is three floats
        // and the high corner follows 12 bytes on: for the other kinds, 6072 to 6083 and 6084 to
        // 6095.
        const size_t box = h.kind == 2 ? 6128 : 6072;
        for (int k = 0; k < 3; ++k) {
            h.lo[k] = At<float>(b, box + 4 * k);
            h.hi[k] = At<float>(b, box + 12 + 4 * k);
        }
        h.water = At<float>(b, 6064);
        // The integer is scaled by 1/16384 before it multiplies the float: a stored 8192 with a
        // float of 10 gives 5. This is read for all kinds of file but used only from the fish map.
        h.fishSize = At<int32_t>(b, 8376 + 236) / 16384.0f * At<float>(b, 1200);
        out[h.id] = h;
    }
    return out;
}

class TemplateUsers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path root = AQUA_PROGRAM_DIR;
        tanks = Models(root / "tanks", ".tnkx");
        fish = Models(root / "brine fish", ".fshx");
        plants = Models(root / "basic", ".plnx");
        basic = Models(root / "basic", ".b3dx");
        equipment = Models(root / "equipment", ".b3dx");
    }
    // Static, because googletest makes a new fixture object for each test while these maps are
    // filled once for the suite.
    static std::map<int32_t, Header> tanks, fish, plants, basic, equipment;
    // LoadUser is given a bare stem, so the profiles are found through the working directory. That
    // directory belongs to the whole process, hence the restore in TearDown.
    void SetUp() override {
        m_Old = fs::current_path();
        fs::current_path(AQUA_PROGRAM_DIR);
    }
    void TearDown() override { fs::current_path(m_Old); }
    fs::path m_Old;
};
std::map<int32_t, Header> TemplateUsers::tanks, TemplateUsers::fish, TemplateUsers::plants, TemplateUsers::basic,
    TemplateUsers::equipment;

float Width(const Header& h) { return h.hi[0] - h.lo[0]; }

}  // namespace

TEST_F(TemplateUsers, EachLoadsWithOneCurrentTankOfTheContent) {
    ASSERT_GE(tanks.size(), 2u);
    float smallest = 1e9f, largest = 0;
    for (const auto& [id, h] : tanks) {
        smallest = std::min(smallest, Width(h));
        largest = std::max(largest, Width(h));
    }
    const struct {
        const char16_t* stem;
        bool stocked;
        int size;  // 0 small, 1 medium, 2 large
    } cases[] = {{u"start", true, 2},
                 {u"copy_small", true, 0},
                 {u"copy_medium", true, 1},
                 {u"copy_large", true, 2},
                 {u"copy_small_empty", false, 0},
                 {u"copy_medium_empty", false, 1},
                 {u"copy_large_empty", false, 2}};
    // Ties together the profiles of one size: "start" records its tank type under 2, and both
    // large copies must then use the same type.
    std::map<int, int32_t> tankBySize;
    for (const auto& c : cases) {
        const std::u16string stem(c.stem);
        SCOPED_TRACE(std::string(stem.begin(), stem.end()));
        UserRecord u;
        ASSERT_TRUE(u.LoadUser(c.stem));
        EXPECT_EQ(u.tokens, 3000);
        ASSERT_EQ(u.tanks.size(), 1u);
        const TankRecord& t = *u.tanks[0];
        EXPECT_EQ(t.id, u.currentTankId);
        EXPECT_EQ(u.currentTank, &t);
        ASSERT_TRUE(tanks.count(t.catalogueId));
        const Header& box = tanks.at(t.catalogueId);
        if (c.size == 0) {
            EXPECT_EQ(Width(box), smallest);
        }
        if (c.size == 2) {
            EXPECT_EQ(Width(box), largest);
        }
        // A width strictly between the extremes can exist only with three or more tank types.
        if (c.size == 1 && tanks.size() >= 3) {
            EXPECT_TRUE(Width(box) > smallest && Width(box) < largest);
        }
        if (tankBySize.count(c.size)) {
            EXPECT_EQ(tankBySize[c.size], t.catalogueId);
        }
        tankBySize[c.size] = t.catalogueId;
        EXPECT_EQ(t.backgroundNo, 1);
        EXPECT_EQ(t.floorNo, 1);
        EXPECT_EQ(t.condition.waterQuality, 100);
        EXPECT_EQ(t.condition.lightOn, 1);
        ASSERT_EQ(t.mainLights.size(), 1u);
        ASSERT_TRUE(equipment.count(t.mainLights[0]->catalogueId));
        EXPECT_EQ(equipment.at(t.mainLights[0]->catalogueId).equipmentType, 6);
        EXPECT_EQ(t.mainLights[0]->category, 8);
        // The hood made for the tank: "light_<size>" for "tank_<size>".
        const std::string tag = box.file.substr(5, box.file.size() - 10);
        // The tag drops the five characters of "tank_" and the five of ".tnkx": "tank_60.tnkx"
        // gives "60", so the light must be "light_60.b3dx".
        EXPECT_EQ(equipment.at(t.mainLights[0]->catalogueId).file, "light_" + tag + ".b3dx");
        EXPECT_EQ(!t.fish.empty(), c.stocked);
        EXPECT_EQ(!t.plants.empty(), c.stocked);
        EXPECT_EQ(!t.objects.empty(), c.stocked);
        // An equality, so it also demands empty plant and object storage for "start" and for the
        // unstocked profiles.
        EXPECT_EQ(!u.storagePlants.empty() || !u.storageObjects.empty(), c.stocked && stem != u"start");
        for (const auto& f : t.fish) {
            ASSERT_TRUE(fish.count(f->speciesId)) << f->speciesId;
            EXPECT_EQ(f->fresh, 1);
            EXPECT_TRUE(f->agePercent > 0 && f->agePercent <= 100);
            EXPECT_NE(f->name[0], 0);
            const float s = fish.at(f->speciesId).fishSize * 2;  // the shop's fit rule
            // Twice the fish's size must fit the width, the water value and the depth: a size of
            // 12 needs at least 24 in all three.
            EXPECT_TRUE(s <= Width(box) && s <= box.water && s <= box.hi[2] - box.lo[2]);
        }
        for (const auto& f : u.storageFish) EXPECT_TRUE(fish.count(f->speciesId));
        auto inside = [&](const ObjectRecord& o) {
            EXPECT_EQ(o.scale, 1.0f);
            EXPECT_EQ(o.opacity, 1.0f);
            EXPECT_TRUE(o.x >= box.lo[0] && o.x <= box.hi[0] && o.z >= box.lo[2] && o.z <= box.hi[2]) << o.catalogueId;
            EXPECT_TRUE(o.y >= box.lo[1] && o.y <= box.hi[1]) << o.catalogueId;
        };
        for (const auto& p : t.plants) {
            ASSERT_TRUE(plants.count(p->catalogueId)) << p->catalogueId;
            EXPECT_EQ(p->category, 3);
            inside(*p);
        }
        for (const auto& o : t.objects) {
            const bool isBasic = basic.count(o->catalogueId) > 0;
            ASSERT_TRUE(isBasic || equipment.count(o->catalogueId)) << o->catalogueId;
            // An id found among the basic models counts as type 0 and so expects category 1.
            // Equipment of type 1 expects 9, type 2 expects 10, and other types 1 again.
            const int32_t type = isBasic ? 0 : equipment.at(o->catalogueId).equipmentType;
            EXPECT_EQ(o->category, type == 1 ? 9 : type == 2 ? 10 : 1) << o->catalogueId;
            if (o->category == MODEL_BASIC) inside(*o);
        }
        for (const auto& p : u.storagePlants) EXPECT_TRUE(plants.count(p->catalogueId));
        for (const auto& o : u.storageObjects) {
            EXPECT_TRUE(basic.count(o->catalogueId) || equipment.count(o->catalogueId));
            EXPECT_EQ(o->x, -1.0f);  // not placed
        }
    }
}
