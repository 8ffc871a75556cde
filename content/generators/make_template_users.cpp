// make_template_users <program folder>: writes the template user profiles ("start.usr", "copy_small.usr",
// "copy_medium.usr", "copy_large.usr" and the three "_empty" starts) into the program folder through the
// user file's own writer. The ids, sizes and names come from the content files already in the folder, read
// at the header offsets the catalogues read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "UserFile.h"
#include "win32/files.h"

namespace fs = std::filesystem;

namespace {

// Reads model headers from the content folders, sorts them into lists by use, and assembles seven
// user profiles from those lists. Main picks three tanks by width, MakeUser fills a profile with a
// tank, its light and optional stock, and Save serialises it. Choices come from sorted lists,
// index arithmetic and fixed times, so the same content gives the same profiles. Tanks, lights and
// species are passed as pointers or references into the loaded lists, which must stay unchanged
// until the last profile is built.
struct Model {
    std::string file;  // name within its folder
    int32_t kind = 0, id = 0, price = 0, equipmentType = 0, equipmentValue = 0;
    std::u16string name;
    float lo[3] = {}, hi[3] = {};  // tank: bounding box; plant and basic: footprint box
    float water = 0;               // tank: water level
    float fishSize = 0;            // fish: standard size x model scale
};

// Only a file that cannot be opened gives nullopt; an empty one gives an empty vector, which Scan
// drops by its size check.
std::optional<std::vector<uint8_t>> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A field that would run past the end reads as zero instead of overrunning the buffer. memcpy also
// allows offsets that are not aligned for T.
template <class T>
T At(const std::vector<uint8_t>& b, size_t offset) {
    T v{};
    if (offset + sizeof(T) <= b.size()) memcpy(&v, b.data() + offset, sizeof(T));
    return v;
}

// With the error_code overload a missing folder yields an empty list rather than an exception;
// main then decides whether the lists suffice.
std::vector<Model> Scan(const fs::path& folder, const std::string& extension) {
    std::vector<Model> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string file = e.path().filename().string();
        if (e.path().extension() != extension) continue;
        auto bytes = Read(e.path());
        // 6152 is the end of the last box field read below (6140 plus three floats), so every
        // header field up to there is present.
        if (!bytes || bytes->size() < 6152) continue;
        const auto& b = *bytes;
        Model m;
        m.file = file;
        m.kind = At<int32_t>(b, 0);
        m.id = At<int32_t>(b, 4);
        // The name ends at the first zero or after 64 characters, so a full field needs no
        // terminator.
        for (size_t i = 0; i < 64; ++i) {
            char16_t c = At<char16_t>(b, 8 + 2 * i);
            if (!c) break;
            m.name += c;
        }
        m.price = At<int32_t>(b, 1160);
        m.equipmentType = At<int32_t>(b, 6108);
        m.equipmentValue = At<int32_t>(b, 6112);
        // Tanks keep their box at other offsets than the remaining kinds, and only they have a
        // water level.
        if (m.kind == 2) {
            m.water = At<float>(b, 6064);
            for (int k = 0; k < 3; ++k) {
                m.lo[k] = At<float>(b, 6128 + 4 * k);
                m.hi[k] = At<float>(b, 6140 + 4 * k);
            }
        } else {
            for (int k = 0; k < 3; ++k) {
                m.lo[k] = At<float>(b, 6072 + 4 * k);
                m.hi[k] = At<float>(b, 6084 + 4 * k);
            }
        }
        // The stored integer counts 1/16384 units: 32768 with a model scale of 1.5 gives 3. This
        // field lies beyond the size checked above, so a shorter file gets size 0.
        if (m.kind == 0) m.fishSize = At<int32_t>(b, 8376 + 236) / 16384.0f * At<float>(b, 1200);
        out.push_back(std::move(m));
    }
    // Directory order is unspecified; sorting by name keeps the later picks repeatable.
    std::sort(out.begin(), out.end(), [](const Model& a, const Model& b) { return a.file < b.file; });
    return out;
}

// Clears the whole field, then copies at most cells - 1 characters so that a terminator remains.
// With 14 cells, "copy_medium_empty" becomes "copy_medium_e".
void SetName(char16_t* dst, size_t cells, const std::u16string& s) {
    memset(dst, 0, cells * sizeof(char16_t));
    memcpy(dst, s.data(), std::min(s.size(), cells - 1) * sizeof(char16_t));
}

struct Content {
    std::vector<Model> tanks, fish, plants, decorations, lights, filters, feeders;
};

Content LoadContent(const fs::path& root) {
    Content c;
    c.tanks = Scan(root / "tanks", ".tnkx");
    // Width order is what lets main take the small, medium and large tanks by position.
    std::sort(c.tanks.begin(), c.tanks.end(),
              [](const Model& a, const Model& b) { return a.hi[0] - a.lo[0] < b.hi[0] - b.lo[0]; });
    for (Model& m : Scan(root / "brine fish", ".fshx")) {
        // The juvenile and female models ("_j", "_f") are variants of a species.
        const std::string& f = m.file;
        // The seventh character from the end is the underscore when one letter precedes ".fshx":
        // in "carp_j.fshx" it is index 4.
        if (f.size() >= 7 && f[f.size() - 7] == '_') continue;
        if (m.kind == 0) c.fish.push_back(m);
    }
    for (Model& m : Scan(root / "basic", ".plnx"))
        if (m.kind == 3) c.plants.push_back(m);
    for (Model& m : Scan(root / "basic", ".b3dx"))
        if (m.kind == 1 && m.equipmentType == 0) c.decorations.push_back(m);
    for (Model& m : Scan(root / "equipment", ".b3dx")) {
        if (m.equipmentType == 6) c.lights.push_back(m);
        if (m.equipmentType == 1) c.filters.push_back(m);
        if (m.equipmentType == 2) c.feeders.push_back(m);
        if (m.equipmentType == 3) c.decorations.push_back(m);  // an air stone stands on the floor
    }
    return c;
}

// The main light made for a tank: "light_<tag>" for "tank_<tag>", else the first one.
const Model* LightFor(const Content& c, const Model& tank) {
    // "tank_60l.tnkx" gives "60l". Without an underscore, find returns npos and the unsigned sums
    // wrap, so the tag is the whole stem.
    const std::string tag = tank.file.substr(tank.file.find('_') + 1, tank.file.rfind('.') - tank.file.find('_') - 1);
    for (const Model& m : c.lights)
        if (m.file == "light_" + tag + ".b3dx") return &m;
    return c.lights.empty() ? nullptr : &c.lights.front();
}

// Leaves the position alone, since stored items need none; callers that put an item in the tank
// set it afterwards. Only categories 9 and 10 start switched on, and only equipment type 2 takes a
// timer.
std::unique_ptr<ObjectRecord> Item(const Model& m, int32_t category) {
    auto r = std::make_unique<ObjectRecord>();
    r->catalogueId = m.id;
    r->category = category;
    r->switchedOn = category == 9 || category == 10 ? 1 : 0;
    r->timerMinutes = m.equipmentType == 2 ? m.equipmentValue : 0;
    SetName(r->name, 64, m.name);
    return r;
}

// An item on the tank floor at fractions (u, w) of the width and depth, its footprint kept inside the box.
std::unique_ptr<ObjectRecord> Placed(const Model& m, int32_t category, const Model& tank, float u, float w) {
    auto r = Item(m, category);
    // The limits are where the model's origin may lie. A tank from -30 to 30 and a footprint from
    // -5 to 5 allow -25 to 25, so fraction 0.1 gives -20. A model wider than the tank gets the
    // middle.
    auto place = [&](int k, float f) {
        float lo = tank.lo[k] - m.lo[k], hi = tank.hi[k] - m.hi[k];
        if (hi < lo) lo = hi = (tank.lo[k] + tank.hi[k]) / 2;
        return lo + (hi - lo) * f;
    };
    r->x = place(0, u);
    r->y = tank.lo[1];
    r->z = place(2, w);
    return r;
}

// Centred over the tank, 10 units above the water. Category 8 leaves the item's own switch off;
// MakeUser sets the tank's lightOn separately.
std::unique_ptr<ObjectRecord> MainLight(const Model& m, const Model& tank) {
    auto r = Item(m, 8);
    r->x = (tank.lo[0] + tank.hi[0]) / 2;
    r->y = tank.water + 10.0f;
    r->z = (tank.lo[2] + tank.hi[2]) / 2;
    return r;
}

// Twice the fish's size must not exceed the width, the water level or the depth; an exact match
// still fits.
bool Fits(const Model& fish, const Model& tank) {
    const float s = fish.fishSize * 2;
    return s <= tank.hi[0] - tank.lo[0] && s <= tank.water && s <= tank.hi[2] - tank.lo[2];
}

const char16_t* const kFishNames[] = {u"Skipper", u"Bubbles", u"Coral", u"Finn",  u"Pearl",
                                      u"Dash",    u"Marlin",  u"Luna",  u"Sunny", u"Pip"};

// These are wished-for numbers: models repeat in turn when there are too few, and a group without
// any model is left out.
struct Stocking {
    int fish, plants, decorations, storagePlants, storageDecorations, storageFish;
    bool filter;
};

// A null stock gives the empty start: the tank, its light and the tokens, but no fish, plants or
// objects.
std::unique_ptr<UserRecord> MakeUser(const std::string& stem, const Content& c, const Model& tankModel,
                                     const Stocking* stock) {
    auto user = std::make_unique<UserRecord>();
    SetName(user->name, 14, std::u16string(stem.begin(), stem.end()));
    user->tokens = 3000;
    // The fields follow the SYSTEMTIME order, with the weekday before the day of the month.
    user->created = {2027, 1, 5, 1, 9, 0, 0, 0};
    user->clock = user->created;
    user->clock.wDayOfWeek = 0;
    auto tank = std::make_unique<TankRecord>();
    tank->id = 1;
    tank->catalogueId = tankModel.id;
    SetName(tank->name, 64, tankModel.name);
    tank->bought = user->clock;
    tank->backgroundNo = 1;
    tank->floorNo = 1;
    tank->condition.waterQuality = 100;
    tank->condition.lightOn = 1;
    tank->condition.bubblesOn = 1;
    if (const Model* light = LightFor(c, tankModel)) tank->mainLights.push_back(MainLight(*light, tankModel));
    if (stock) {
        std::vector<const Model*> species;
        for (const Model& f : c.fish)
            if (Fits(f, tankModel)) species.push_back(&f);
        for (int i = 0; i < stock->fish && !species.empty(); ++i) {
            auto fish = std::make_unique<FishRecord>();
            fish->speciesId = species[i % species.size()]->id;
            fish->fresh = 1;
            // Spreads the ages over 40 to 100 percent: 40, 57, 74, 91, 47 and so on.
            fish->agePercent = 40 + (i * 17) % 61;
            SetName(fish->name, 14, kFishNames[i % std::size(kFishNames)]);
            tank->fish.push_back(std::move(fish));
        }
        for (int i = 0; i < stock->storageFish && !species.empty(); ++i) {
            auto fish = std::make_unique<FishRecord>();
            // Storage starts one species further on, and its names continue after the tank's: with
            // six fish in the tank the first stored one is Marlin.
            fish->speciesId = species[(i + 1) % species.size()]->id;
            fish->fresh = 1;
            fish->agePercent = 50;
            SetName(fish->name, 14, kFishNames[(stock->fish + i) % std::size(kFishNames)]);
            user->storageFish.push_back(std::move(fish));
        }
        // Fractions of width and depth for Placed. Models and spots cycle separately, so an eighth
        // plant would reuse the first spot.
        const float spots[][2] = {{0.1f, 0.85f}, {0.9f, 0.8f},   {0.35f, 0.9f}, {0.7f, 0.6f},
                                  {0.2f, 0.4f},  {0.55f, 0.85f}, {0.85f, 0.3f}};
        for (int i = 0; i < stock->plants && !c.plants.empty(); ++i)
            tank->plants.push_back(
                Placed(c.plants[i % c.plants.size()], 3, tankModel, spots[i % 7][0], spots[i % 7][1]));
        const float rocks[][2] = {{0.3f, 0.55f}, {0.75f, 0.35f}, {0.55f, 0.65f}, {0.15f, 0.2f}};
        for (int i = 0; i < stock->decorations && !c.decorations.empty(); ++i)
            tank->objects.push_back(
                Placed(c.decorations[i % c.decorations.size()], 1, tankModel, rocks[i % 4][0], rocks[i % 4][1]));
        // The filter sits at the origin instead of a floor spot, and filterOn is set only when one
        // was really added.
        if (stock->filter && !c.filters.empty()) {
            tank->objects.push_back(Item(c.filters.front(), 9));
            tank->objects.back()->x = tank->objects.back()->y = tank->objects.back()->z = 0;
            tank->condition.filterOn = 1;
        }
        // Continues the cycle where the tank's plants stopped: after 4 plants from 3 models,
        // storage begins with model 1.
        for (int i = 0; i < stock->storagePlants && !c.plants.empty(); ++i)
            user->storagePlants.push_back(Item(c.plants[(i + stock->plants) % c.plants.size()], 3));
        for (int i = 0; i < stock->storageDecorations && !c.decorations.empty(); ++i)
            user->storageObjects.push_back(Item(c.decorations[(i + stock->decorations) % c.decorations.size()], 1));
    }
    user->currentTankId = tank->id;
    // The raw pointer must be taken before the move empties tank. Moving the unique_ptr leaves the
    // record at its address, so currentTank stays valid while user owns it.
    user->currentTank = tank.get();
    user->tanks.push_back(std::move(tank));
    return user;
}

bool Save(const fs::path& root, const std::string& stem, const UserRecord& user) {
    std::vector<uint8_t> bytes;
    // The profile is serialised in memory first, so a failure here leaves an existing file
    // untouched.
    if (!WriteUserFileBytes(user, bytes)) return false;
    const std::string path = (root / (stem + ".usr")).string();
    const std::u16string wide(path.begin(), path.end());
    return win32::SaveFileAtomically(wide.c_str(), bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_template_users <program folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const Content c = LoadContent(root);
    // Filters are not required, as MakeUser simply leaves the filter out; a tank is, because
    // front() and back() below need one.
    if (c.tanks.empty() || c.fish.empty() || c.plants.empty() || c.decorations.empty() || c.lights.empty()) {
        fprintf(stderr, "make_template_users: the tank content is missing in %s\n", root.string().c_str());
        return 1;
    }
    // Small, medium and large by width; with two tank sizes the medium start is the larger one.
    const Model& small = c.tanks.front();
    // Of three tanks this is the middle one; with a single tank all three sizes are the same
    // model.
    const Model& medium = c.tanks[c.tanks.size() / 2];
    const Model& large = c.tanks.back();
    // In order: fish, plants, decorations, then stored plants, decorations and fish, then the
    // filter.
    const Stocking title{10, 7, 4, 0, 0, 0, true};
    const Stocking sample{6, 4, 2, 2, 2, 1, true};
    const struct {
        const char* stem;
        const Model* tank;
        const Stocking* stock;
    } users[] = {{"start", &large, &title},
                 {"copy_small", &small, &sample},
                 {"copy_medium", &medium, &sample},
                 {"copy_large", &large, &sample},
                 {"copy_small_empty", &small, nullptr},
                 {"copy_medium_empty", &medium, nullptr},
                 {"copy_large_empty", &large, nullptr}};
    for (const auto& u : users) {
        if (!Save(root, u.stem, *MakeUser(u.stem, c, *u.tank, u.stock))) {
            fprintf(stderr, "make_template_users: cannot write %s.usr\n", u.stem);
            return 1;
        }
    }
    printf("make_template_users: %zu profiles\n", std::size(users));
    return 0;
}
