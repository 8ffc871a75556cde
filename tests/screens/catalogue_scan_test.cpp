// The catalogue scans over small folders written here: what each entry takes from its file, and the
// files that are passed over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "AquariumApp.h"
#include "CatalogueFiles.h"
#include "TempDir.h"
#include "UserData.h"

namespace fs = std::filesystem;
using namespace cattest;

namespace {

// Runs the application's catalogue loaders and lookups over folders of small generated model files
// and checks the resulting lists entry by entry. A test writes its files under a temporary program
// folder, has the application scan them by backslash paths relative to the current directory, and
// compares the entry paths in list order before it reads fields by index. SetUp therefore makes
// that folder current for the length of the test, and TearDown goes back to the old one. The last
// test changes to the assembled program folder instead and checks the content it holds.
class CatalogueScan : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable is set before the application object is constructed, so that code run by
        // the constructor already sees this test's folder.
        setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
        // The old directory has to be stored before the chdir below, since TearDown returns to it.
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        app = std::make_unique<CAquariumApp>();
        ASSERT_EQ(chdir(program.str().c_str()), 0);
    }
    void TearDown() override {
        // The application object goes first, while its program folder is still the current
        // directory.
        app.reset();
        ASSERT_EQ(chdir(previous), 0);
    }
    // Takes a host path with forward slashes, while the entries spell the same file with
    // backslashes: basic/pump.b3dx here is .\basic\pump.b3dx there.
    fs::path P(const std::string& relative) const { return program.path() / relative; }
    // Keeps the list order, so a comparison with its result checks the sorting of the entries as
    // well as which files were taken.
    static std::vector<std::string> Paths(const CatalogueList& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(Utf8(e->path));
        return out;
    }

    TempDir registry, program;
    char previous[4096] = {};
    // Created for each test, so no entries carry over from one test to the next.
    std::unique_ptr<CAquariumApp> app;
};

// Four of the files become entries, and they come out in name order, not in the order of writing.
// The others each stand for a reason to be passed over, so a check lost from the loader shows up
// as an extra path.
TEST_F(CatalogueScan, ModelFolderTakesHeaderFieldsAndPassesOverWhatIsNotAModel) {
    // After the price come low x, low z, high x, height and high z, as the sizes checked below
    // show: x is 5 - (-3) = 8, the height stays 4, and z is 6 - (-2) = 8.
    Write(P("basic/stones.b3dx"), Basic(1, 101, u"Stones", 50, -3, -2, 5, 4, 6, 0, 0));
    // Kind 3 is accepted here under .plnx, while wrongkind.b3dx below carries the same kind under
    // .b3dx and is refused.
    Write(P("basic/weed.plnx"), Basic(3, 201, u"Weed", 40, -1, -1.5f, 1, 9, 1.5f));
    // The last two numbers come back as equipment type 1 and equipment value 60.
    Write(P("basic/pump.b3dx"), Basic(1, 311, u"Pump", 90, 0, 0, 2, 3, 2, 1, 60));
    // The content is a valid model, so the leading dot of the name is what keeps it out.
    Write(P("basic/.hidden.b3dx"), Basic(1, 901, u"Hidden", 1, 0, 0, 1, 1, 1));
    // A folder may carry a model's extension, so the name alone must not make an entry.
    fs::create_directories(P("basic/folder.b3dx"));
    Write(P("basic/short.b3dx"), std::vector<uint8_t>(6119, 0));
    Write(P("basic/wrongkind.b3dx"), Basic(3, 902, u"Plant in a basic file", 1, 0, 0, 1, 1, 1));
    Write(P("basic/abc"), std::vector<uint8_t>(7000, 0));
    // Opening a pipe for reading blocks until a writer appears, so a scan that opened this one
    // would hang instead of failing.
    ASSERT_EQ(mkfifo(P("basic/pipe.b3dx").c_str(), 0600), 0);
    // ".\basic\" and 55 characters make a path of 63, the longest that a catalogue path holds.
    Write(P("basic/" + std::string(50, 'm') + ".b3dx"), Basic(1, 903, u"Longest", 1, 0, 0, 1, 1, 1));
    // One character more than the file above: 8 + 51 + 5 = 64, which no longer fits, so the file
    // is left out and its path is not cut.
    Write(P("basic/" + std::string(51, 'n') + ".b3dx"), Basic(1, 904, u"Too long", 1, 0, 0, 1, 1, 1));

    app->LoadCatalogue(app->m_ObjectCatalogue, u".\\basic\\", u"*");

    ASSERT_EQ(Paths(app->m_ObjectCatalogue),
              (std::vector<std::string>{".\\basic\\" + std::string(50, 'm') + ".b3dx", ".\\basic\\pump.b3dx",
                                        ".\\basic\\stones.b3dx", ".\\basic\\weed.plnx"}));
    // Drops the entry with the long name, so that the indexes below start at the pump.
    app->m_ObjectCatalogue.erase(app->m_ObjectCatalogue.begin());
    const CatalogueEntry& pump = *app->m_ObjectCatalogue[0];
    EXPECT_EQ(pump.id, 311);
    EXPECT_EQ(pump.price, 90);
    EXPECT_EQ(pump.kind, 1);
    EXPECT_EQ(pump.equipmentType, 1);
    EXPECT_EQ(pump.equipmentValue, 60);
    const CatalogueEntry& stones = *app->m_ObjectCatalogue[1];
    EXPECT_EQ(Utf8(stones.name), "Stones");
    EXPECT_FLOAT_EQ(stones.sizeX, 8.0f);
    EXPECT_FLOAT_EQ(stones.sizeY, 4.0f);
    EXPECT_FLOAT_EQ(stones.sizeZ, 8.0f);
    const CatalogueEntry& weed = *app->m_ObjectCatalogue[2];
    EXPECT_EQ(weed.kind, 3);
    EXPECT_EQ(weed.id, 201);
    EXPECT_FLOAT_EQ(weed.sizeY, 9.0f);
    EXPECT_FLOAT_EQ(weed.sizeZ, 3.0f);
    EXPECT_EQ(weed.hasFemaleModel, 0);
}

TEST_F(CatalogueScan, LongDisplayNamesAreCutTo63Characters) {
    // The file holds 200 letters and the entry keeps the first 63. An overlong name shortens only
    // the name and does not cost the entry, unlike an overlong path.
    Write(P("basic/rock.b3dx"), Basic(1, 5, std::u16string(200, u'r'), 1, 0, 0, 1, 1, 1));
    app->LoadCatalogue(app->m_ObjectCatalogue, u".\\basic\\", u"*");
    ASSERT_EQ(app->m_ObjectCatalogue.size(), 1u);
    EXPECT_EQ(Utf8(app->m_ObjectCatalogue[0]->name), std::string(63, 'r'));
}

// The box gives the two horizontal sizes as differences: for the odd tank x is 50 - (-10) = 60 and
// z is 45 - 5 = 40. The last number, 20, is the water level and becomes the height as it stands.
TEST_F(CatalogueScan, TankSizesComeFromItsBoxAndWaterLevel) {
    Write(P("tanks/small.tnkx"), Tank(1, u"Small", 500, 0, 0, 60, 30, 32));
    Write(P("tanks/odd.tnkx"), Tank(2, u"Odd", 700, -10, 5, 50, 45, 20));
    app->LoadCatalogue(app->m_TankCatalogue, u".\\tanks\\", u"*.tnkx");
    ASSERT_EQ(Paths(app->m_TankCatalogue), (std::vector<std::string>{".\\tanks\\odd.tnkx", ".\\tanks\\small.tnkx"}));
    const CatalogueEntry& odd = *app->m_TankCatalogue[0];
    EXPECT_EQ(odd.kind, 2);
    EXPECT_FLOAT_EQ(odd.sizeX, 60.0f);
    EXPECT_FLOAT_EQ(odd.sizeY, 20.0f);
    EXPECT_FLOAT_EQ(odd.sizeZ, 40.0f);
}

// A file whose name adds _j or _f to that of a species file makes no entry of its own; it sets the
// juvenile or female flag of that species' entry. The flag needs a usable file, so the folder and
// the short file leave the goby with neither.
TEST_F(CatalogueScan, FishVariantsBecomeFlagsOfTheirSpecies) {
    Write(P("brine fish/clown.fshx"), Fish(7, u"Clown", 300, 2.0f, 16384, 12));
    Write(P("brine fish/clown_j.fshx"), Fish(7, u"Clown young", 300, 1.0f, 16384, 0));
    Write(P("brine fish/clown_f.fshx"), Fish(7, u"Clown female", 300, 1.0f, 16384, 0));
    Write(P("brine fish/tetra.fshx"), Fish(8, u"Tetra", 90, 1.0f, 8192, 0));
    Write(P("brine fish/tetra_f.fshx"), Fish(8, u"Tetra female", 90, 1.0f, 8192, 0));
    Write(P("brine fish/goby.fshx"), Fish(9, u"Goby", 60, 1.0f, 16384, 0));
    fs::create_directories(P("brine fish/goby_j.fshx"));               // a folder, not a model
    Write(P("brine fish/goby_f.fshx"), std::vector<uint8_t>(100, 0));  // too short to be one
    // The content is valid here, and only the one-letter name keeps the file out.
    Write(P("brine fish/a.fshx"), Fish(10, u"Too short a name", 1, 1.0f, 16384, 0));

    app->LoadCatalogue(app->m_FishCatalogue, u".\\brine fish\\", u"*.fshx");

    ASSERT_EQ(Paths(app->m_FishCatalogue),
              (std::vector<std::string>{".\\brine fish\\clown.fshx", ".\\brine fish\\goby.fshx",
                                        ".\\brine fish\\tetra.fshx"}));
    struct Case {
        int32_t id;
        uint8_t juvenile, female;
        float size;
        int32_t followDays;
    };
    // The rows follow the path order clown, goby, tetra, hence the ids 7, 9, 8. One size serves
    // all three axes: 2.0 with 16384 gives 2.0, and 1.0 with 8192 gives 0.5.
    const Case cases[] = {{7, 1, 1, 2.0f, 12}, {9, 0, 0, 1.0f, 0}, {8, 0, 1, 0.5f, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const CatalogueEntry& e = *app->m_FishCatalogue[i];
        SCOPED_TRACE(Utf8(e.path));
        EXPECT_EQ(e.id, cases[i].id);
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(e.hasJuvenileModel, cases[i].juvenile);
        EXPECT_EQ(e.hasFemaleModel, cases[i].female);
        EXPECT_FLOAT_EQ(e.sizeX, cases[i].size);
        EXPECT_FLOAT_EQ(e.sizeY, cases[i].size);
        EXPECT_FLOAT_EQ(e.sizeZ, cases[i].size);
        EXPECT_EQ(e.followParentDays, cases[i].followDays);
    }
}

TEST_F(CatalogueScan, BackgroundsCountHalfTheirFilesForTheReflectionCompanions) {
    for (int i : {1, 2}) {
        const std::string n = "backgrounds/background_0" + std::to_string(i);
        Write(P(n + ".bckx"), ImageSet(i == 1 ? u"Reeds" : u"Rocks"));
        Write(P(n + "_r.bckx"), ImageSet(u"Reflection"));
    }
    // A fifth file without a companion makes no third set: five files count as two.
    Write(P("backgrounds/background_03.bckx"), ImageSet(u"Alone"));
    // Floors have no companion files, so three files count as three sets and are not halved.
    for (int i : {1, 2, 3}) Write(P("floors/floor_0" + std::to_string(i) + ".bckx"), ImageSet(u"Sand"));

    // The pattern is filled with numbers from 1, padded to two digits; the wider *.bckx also
    // matches the _r companions, which is why the backgrounds have to halve their count.
    app->LoadNumberedCatalogue(app->m_BackgroundCatalogue, u".\\backgrounds\\", u"background_%02d.bckx", u"*.bckx");
    app->LoadNumberedCatalogue(app->m_FloorCatalogue, u".\\floors\\", u"floor_%02d.bckx", u"*.bckx");

    ASSERT_EQ(Paths(app->m_BackgroundCatalogue),
              (std::vector<std::string>{".\\backgrounds\\background_01.bckx", ".\\backgrounds\\background_02.bckx"}));
    EXPECT_EQ(Utf8(app->m_BackgroundCatalogue[0]->name), "Reeds");
    EXPECT_EQ(Utf8(app->m_BackgroundCatalogue[1]->name), "Rocks");
    EXPECT_EQ(app->m_BackgroundCatalogue[0]->kind, 11);
    EXPECT_EQ(app->m_BackgroundCatalogue[0]->id, 0);
    EXPECT_EQ(app->m_FloorCatalogue.size(), 3u);
    // The numbers are one-based: floor 3 is the entry at index 2. The pointers are compared, so
    // the lookup must return the list's own entry and not an equal one.
    EXPECT_EQ(app->FindFloorOrBackground(true, 3), app->m_FloorCatalogue[2].get());
    EXPECT_EQ(app->FindFloorOrBackground(false, 1), app->m_BackgroundCatalogue[0].get());
    // Zero, a negative number and one past the three floors all give null.
    for (int32_t n : {0, -1, 4}) EXPECT_EQ(app->FindFloorOrBackground(true, n), nullptr) << n;
    EXPECT_EQ(app->FindFloorOrBackground(false, 3), nullptr);
}

// The highest number, 5, is above the file count of 4, so the count cannot serve as the last
// number to try: floor_05 would then be lost behind the gap at 03.
TEST_F(CatalogueScan, NumberedSetsPassOverGapsAndUnreadableSets) {
    Write(P("floors/floor_01.bckx"), ImageSet(u"One"));
    Write(P("floors/floor_02.bckx"), std::vector<uint8_t>(4419, 0));  // a head one byte short
    Write(P("floors/floor_04.bckx"), ImageSet(u"Four"));
    fs::create_directories(P("floors/floor_03.bckx"));
    Write(P("floors/floor_05.bckx"), ImageSet(u"Five"));

    app->LoadNumberedCatalogue(app->m_FloorCatalogue, u".\\floors\\", u"floor_%02d.bckx", u"*.bckx");

    // Four files (the folder does not count); three of them are readable sets.
    EXPECT_EQ(Paths(app->m_FloorCatalogue),
              (std::vector<std::string>{".\\floors\\floor_01.bckx", ".\\floors\\floor_04.bckx",
                                        ".\\floors\\floor_05.bckx"}));
}

TEST_F(CatalogueScan, MissingFoldersLeaveTheCataloguesEmpty) {
    // The program folder is still empty, so none of the scanned folders exists; each scan must end
    // with an empty list.
    app->LoadCatalogues();
    for (const CatalogueList* list : {&app->m_TankCatalogue, &app->m_FishCatalogue, &app->m_CreatureCatalogue,
                                      &app->m_ObjectCatalogue, &app->m_FloorCatalogue, &app->m_BackgroundCatalogue})
        EXPECT_TRUE(list->empty());
}

// The fish measures 2 on every axis and so needs 4. A tank of exactly 4 passes, while 3.99 in the
// water level or in the width is enough to refuse it.
TEST_F(CatalogueScan, FishFitsATankWhenEveryTankSizeIsAtLeastTwiceTheFish) {
    Write(P("tanks/exact.tnkx"), Tank(1, u"Exact", 1, 0, 0, 4, 4, 4));
    Write(P("tanks/low.tnkx"), Tank(2, u"Low", 1, 0, 0, 4, 4, 3.99f));
    Write(P("tanks/narrow.tnkx"), Tank(3, u"Narrow", 1, 0, 0, 3.99f, 4, 4));
    Write(P("brine fish/big.fshx"), Fish(7, u"Big", 1, 2.0f, 16384, 0));
    Write(P("basic/tall.plnx"), Basic(3, 201, u"Tall", 1, 0, 0, 4, 4, 4));
    app->LoadCatalogue(app->m_TankCatalogue, u".\\tanks\\", u"*.tnkx");
    app->LoadCatalogue(app->m_FishCatalogue, u".\\brine fish\\", u"*.fshx");
    app->LoadCatalogue(app->m_ObjectCatalogue, u".\\basic\\", u"*");
    ASSERT_EQ(app->m_FishCatalogue.size(), 1u);
    ASSERT_EQ(app->m_ObjectCatalogue.size(), 1u);
    const CatalogueEntry* fish = app->m_FishCatalogue[0].get();
    const CatalogueEntry* plant = app->m_ObjectCatalogue[0].get();

    struct Case {
        int32_t tankId;
        const CatalogueEntry* item;
        bool fits;
    };
    // The plant measures 4 and fits the tank of 4, which it would not if its size were doubled
    // like that of the fish. An unknown tank type refuses both.
    const Case cases[] = {
        {1, fish, true},   {2, fish, false}, {3, fish, false}, {1, plant, true},  // not doubled
        {9, fish, false},  // a tank type that is not in the catalogue
        {9, plant, false},
    };
    for (const Case& c : cases) {
        TankRecord tank;
        tank.catalogueId = c.tankId;
        EXPECT_EQ(app->FishFitsTank(&tank, c.item), c.fits) << c.tankId << " " << Utf8(c.item->name);
    }
    // Without a tank the answer is no, and the null pointer must not be read.
    EXPECT_FALSE(app->FishFitsTank(nullptr, fish));
}

TEST_F(CatalogueScan, LookupsBySpeciesAndDefinition) {
    Write(P("brine fish/clown.fshx"), Fish(7, u"Clown", 300, 1.0f, 16384, 0));
    Write(P("basic/stone.b3dx"), Basic(1, 101, u"Stone", 1, 0, 0, 1, 1, 1));
    Write(P("equipment/lamp.b3dx"), Basic(1, 301, u"Lamp", 1, 0, 0, 1, 1, 1, 6, 0));
    Write(P("marine creature/star.b3dx"), Basic(1, 401, u"Star", 1, 0, 0, 1, 1, 1));
    Write(P("marine creature/lamp.b3dx"), Basic(1, 302, u"Creature lamp", 1, 0, 0, 1, 1, 1));
    app->LoadCatalogues();
    ASSERT_EQ(app->m_ObjectCatalogue.size(), 2u);
    ASSERT_EQ(app->m_CreatureCatalogue.size(), 2u);

    // The species ids 10007 and 20007 must find the same entry as 7, so the lookup has to drop the
    // added ten thousands.
    for (int32_t species : {7, 10007, 20007}) {
        FishRecord f;
        f.speciesId = species;
        EXPECT_EQ(app->FindFishSpecies(&f), app->m_FishCatalogue[0].get()) << species;
    }
    FishRecord other;
    other.speciesId = 8;
    EXPECT_EQ(app->FindFishSpecies(&other), nullptr);

    struct Case {
        int32_t id, category;
        const char* path;  // null: none
    };
    // The category decides which lists are searched. Id 302 exists among the creatures and still
    // gives none for category 8, and id 101 exists among the objects and gives none for category
    // 2.
    const Case cases[] = {
        {101, 1, ".\\basic\\stone.b3dx"},
        {401, 1, ".\\marine creature\\star.b3dx"},  // after the object catalogue, the creatures
        {401, 3, ".\\marine creature\\star.b3dx"},
        {301, 8, ".\\equipment\\lamp.b3dx"},
        {302, 8, nullptr},  // main lights, filters and autofeeders only from the object catalogue
        {101, 2, nullptr},  // a tank has no object definition
        {555, 1, nullptr},
    };
    for (const Case& c : cases) {
        ObjectRecord o;
        o.catalogueId = c.id;
        o.category = c.category;
        const CatalogueEntry* e = app->FindObjectDefinition(&o);
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.category);
        // Null on either side becomes the text none, so a wrong result prints as a path and a
        // missing entry is not dereferenced.
        EXPECT_EQ(e ? Utf8(e->path) : std::string("none"), c.path ? c.path : "none");
    }
}

// The program folder that the build assembles.
TEST_F(CatalogueScan, TheDefaultContentFillsEveryCatalogue) {
    // Replaces the temporary folder that SetUp made current; TearDown still returns to the
    // directory stored at the start.
    ASSERT_EQ(chdir(AQUA_PROGRAM_DIR), 0);
    app->LoadCatalogues();

    ASSERT_EQ(app->m_TankCatalogue.size(), 3u);
    std::set<float> widths;
    for (const auto& t : app->m_TankCatalogue) widths.insert(t->sizeX);
    // Three tanks with three distinct widths: each width belongs to exactly one tank.
    EXPECT_EQ(widths, (std::set<float>{60.0f, 90.0f, 120.0f}));
    EXPECT_GE(app->m_FishCatalogue.size(), 4u);
    EXPECT_GE(app->m_CreatureCatalogue.size(), 1u);
    EXPECT_GE(app->m_FloorCatalogue.size(), 4u);
    EXPECT_GE(app->m_BackgroundCatalogue.size(), 4u);
    for (const CatalogueList* list : {&app->m_FloorCatalogue, &app->m_BackgroundCatalogue})
        for (const auto& e : *list) EXPECT_NE(e->name[0], 0) << Utf8(e->path);

    std::set<int32_t> objectIds;
    size_t objects = 0;
    for (const CatalogueList* list :
         {&app->m_TankCatalogue, &app->m_FishCatalogue, &app->m_CreatureCatalogue, &app->m_ObjectCatalogue}) {
        for (const auto& e : *list) {
            SCOPED_TRACE(Utf8(e->path));
            EXPECT_GT(e->price, 0);
            EXPECT_NE(e->name[0], 0);
            EXPECT_GT(e->sizeX, 0.0f);
            if (list == &app->m_CreatureCatalogue || list == &app->m_ObjectCatalogue) {
                // Creatures and objects go into one set because FindObjectDefinition can search
                // both lists for one id, the objects first; a shared id could hide the creature
                // behind the object.
                objectIds.insert(e->id);
                ++objects;
            }
        }
    }
    // A set drops duplicates, so it is smaller than the count as soon as two entries share an id.
    EXPECT_EQ(objectIds.size(), objects) << "catalogue ids shared by two objects";
    // Every fish of the folder has its juvenile model.
    for (const auto& f : app->m_FishCatalogue) EXPECT_EQ(f->hasJuvenileModel, 1) << Utf8(f->path);
}

}  // namespace
