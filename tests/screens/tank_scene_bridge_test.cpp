// The tank-scene bridge on the recording device, with the catalogues of the program folder that the
// build assembles: a user's tank made into a live scene, refreshed and rebuilt, and the fish models
// chosen by variant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "RecordingDevice.h"
#include "TempDir.h"
#include "UserData.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"

namespace {

// Content ids of the program folder: tank 1 (60 cm); fish 1 streak (juvenile model), 2 angel
// (juvenile), 4 comet (juvenile and female); stones 101, ribbon grass 201, hood light 301, filter 311;
// the creature folder's sea anemone 401.
ObjectRecord Object(int32_t id, int32_t category, float x, float z) {
    ObjectRecord o;
    o.catalogueId = id;
    o.category = category;
    o.x = x;
    o.y = 0.0f;
    o.z = z;
    return o;
}

std::unique_ptr<FishRecord> Fish(int32_t species, bool adult, int32_t sex) {
    auto f = std::make_unique<FishRecord>();
    f->speciesId = species;
    f->adult = adult ? 1 : 0;
    f->fresh = 1;
    f->agePercent = adult ? 100 : 10;
    f->level96Percent = 0;
    f->breedingDrivePercent = 0;
    f->engineFishId = 0;
    f->snapshot = {};
    f->snapshot.sex = sex;
    return f;
}

class TankSceneBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dev.device, nullptr);
        setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        // From the program folder, which also holds the language library.
        ASSERT_EQ(chdir(AQUA_PROGRAM_DIR), 0);
        win32::SetLibraryFolderForTesting(AQUA_PROGRAM_DIR);
        app = std::make_unique<CAquariumApp>();
        app->LoadCatalogues();
        app->m_pTankController = std::make_unique<CTankController>();
        tc = app->m_pTankController.get();
        ASSERT_TRUE(tc->Create());
        ASSERT_EQ(tc->InitDeviceObjects(dev.device), S_OK);
        ASSERT_EQ(tc->RestoreDeviceObjects(800, 600), S_OK);
        FILE* bubble = fopen("bubble.b3dx", "rb");
        ASSERT_NE(bubble, nullptr);
        EXPECT_TRUE(tc->LoadModel(0, bubble, MODEL_BUBBLE_SOURCE));
        fclose(bubble);
    }
    void TearDown() override {
        app->ReleaseCurrentUser();
        app.reset();
        ASSERT_EQ(chdir(previous), 0);
    }

    // A user whose current tank is the small tank with floor 2 and background 3, stones, a filter, an
    // object without a definition (its id stale from a file), ribbon grass, a sea anemone, the hood
    // light, an adult male streak, a juvenile female comet and a fish of no known species.
    TankRecord* MakeUser(int32_t tankType = 1) {
        auto* user = new UserRecord;
        auto tank = std::make_unique<TankRecord>();
        tank->id = 1;
        tank->catalogueId = tankType;
        tank->floorNo = 2;
        tank->backgroundNo = 3;
        tank->condition.waterQuality = 90 | 0x100;
        tank->condition.clock = 600;
        tank->condition.lightOn = 1;
        tank->condition.lightColor = 2;
        tank->condition.filterOn = 1;
        tank->condition.bubblesOn = 1;
        tank->objects.push_back(std::make_unique<ObjectRecord>(Object(101, MODEL_BASIC, 20, 15)));
        tank->objects.push_back(std::make_unique<ObjectRecord>(Object(311, MODEL_FILTER, 5, 5)));
        auto undefined = std::make_unique<ObjectRecord>(Object(999, MODEL_BASIC, 30, 10));
        undefined->instanceId = 0;
        tank->objects.push_back(std::move(undefined));
        tank->plants.push_back(std::make_unique<ObjectRecord>(Object(201, MODEL_PLANT, 10, 10)));
        tank->plants.push_back(std::make_unique<ObjectRecord>(Object(401, MODEL_PLANT, 40, 20)));
        tank->mainLights.push_back(std::make_unique<ObjectRecord>(Object(301, MODEL_MAIN_LIGHT, 30, 15)));
        tank->fish.push_back(Fish(1, true, 1));
        tank->fish.push_back(Fish(20004, false, 0));
        tank->fish.push_back(Fish(77, true, 1));
        user->currentTankId = 1;
        user->currentTank = tank.get();
        user->tanks.push_back(std::move(tank));
        app->m_pCurrentUser = user;
        return user->currentTank;
    }
    CatalogueEntry* Species(int32_t id) { return app->FindCatalogueEntry(app->m_FishCatalogue, id); }
    // The small OK box with strings 115 and 113 is on top of the state stack.
    bool ToldOfFishInStorage() {
        WCHAR title[512] = {}, text[512] = {};
        app->LoadLanguageString(115, title);
        app->LoadLanguageString(113, text);
        return app->m_nGameStateTop > 0 &&
               app->m_GameStates[app->m_nGameStateTop].handler == &CAquariumApp::GenericMessageDialog && title[0] &&
               wcscmp(app->m_szMessageTitle, title) == 0 && wcscmp(app->m_szMessageText, text) == 0;
    }
    bool FishModelLoaded(int32_t modelId) const {
        for (int32_t id : tc->m_FishModelIds)
            if (id == modelId) return true;
        return false;
    }

    tanktest::RecordingDevice dev;  // outlives the application and its controller
    TempDir registry, appData;
    char previous[4096] = {};
    std::unique_ptr<CAquariumApp> app;
    CTankController* tc = nullptr;
};

TEST_F(TankSceneBridge, FullBuildPutsTheWholeTankIntoTheScene) {
    TankRecord* tank = MakeUser();
    app->m_bSceneDirty = true;
    app->BuildTankScene(true);

    CTankRenderer& r = *tc->m_pRenderer;
    EXPECT_NE(r.TankModel(), nullptr);
    EXPECT_NE(r.m_pFloorSet, nullptr);
    EXPECT_NE(r.m_pBackgroundSet, nullptr);
    EXPECT_NE(r.m_pBackgroundReflectionSet, nullptr);
    EXPECT_EQ(tc->GetInstanceCount(MODEL_BASIC), 1);
    EXPECT_EQ(tc->GetInstanceCount(MODEL_PLANT), 2);  // the creature folder's anemone among them
    EXPECT_NE(r.m_Scene.m_MainLight.model, nullptr);
    EXPECT_NE(r.m_Scene.m_Filter.model, nullptr);
    EXPECT_EQ(tc->GetInstanceCount(MODEL_FISH), 2);

    // The condition went to engine and renderer.
    const TankConditionBlock* c = tc->GetTankCondition();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->waterQuality, 90 | 0x100);
    EXPECT_EQ(c->lightColor, 2);

    // The object without a definition stays in its list, without an instance.
    ASSERT_EQ(tank->objects.size(), 3u);
    EXPECT_EQ(tank->objects[2]->instanceId, -1);
    EXPECT_GE(tank->objects[0]->instanceId, 0);

    // The unknown fish went to storage; the others carry the model ids their flags chose.
    ASSERT_EQ(tank->fish.size(), 2u);
    EXPECT_EQ(tank->fish[0]->speciesId, 1);
    EXPECT_EQ(tank->fish[1]->speciesId, 20004);
    EXPECT_TRUE(FishModelLoaded(1));
    EXPECT_TRUE(FishModelLoaded(20004));
    for (const auto& f : tank->fish) {
        EXPECT_NE(f->engineFishId, 0);
        EXPECT_EQ(f->fresh, 0);
    }
    ASSERT_EQ(app->m_pCurrentUser->storageFish.size(), 1u);
    EXPECT_EQ(app->m_pCurrentUser->storageFish[0]->speciesId, 77);
    EXPECT_TRUE(ToldOfFishInStorage());

    EXPECT_TRUE(app->m_bTankShown);
    EXPECT_FALSE(app->m_bSceneDirty);
    EXPECT_EQ(app->m_nWarmUpSeconds, 10);
}

TEST_F(TankSceneBridge, RefreshWithoutFishPutsObjectsAndPlantsBackInPlace) {
    TankRecord* tank = MakeUser();
    app->BuildTankScene(true);
    const CBaseTankObject_DX* tankModel = tc->m_pRenderer->TankModel();
    const int32_t fishIds[2] = {tank->fish[0]->engineFishId, tank->fish[1]->engineFishId};

    ObjectRecord& stones = *tank->objects[0];
    ObjectRecord& grass = *tank->plants[0];
    ObjectRecord& light = *tank->mainLights[0];
    stones.opacity = grass.opacity = light.opacity = 0.4f;
    stones.x = 25.0f;
    app->BuildTankScene(false);

    EXPECT_EQ(tc->m_pRenderer->TankModel(), tankModel);  // not rebuilt
    EXPECT_EQ(stones.opacity, 1.0f);
    EXPECT_EQ(grass.opacity, 1.0f);
    EXPECT_EQ(light.opacity, 0.4f);  // the main lights are left as they are
    const ObjectInstance* moved = tc->m_pRenderer->FindBasicInstance(stones.instanceId);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->position.x, 25.0f);
    EXPECT_EQ(tc->GetInstanceCount(MODEL_FISH), 2);
    EXPECT_EQ(tank->fish[0]->engineFishId, fishIds[0]);
    EXPECT_EQ(tank->fish[1]->engineFishId, fishIds[1]);
}

TEST_F(TankSceneBridge, RefreshWithFishAndRebuildKeepOneOfEverything) {
    TankRecord* tank = MakeUser();
    app->BuildTankScene(true);
    app->BuildTankScene(true);  // shown, not dirty: the fish are taken out and put back
    EXPECT_EQ(tc->GetInstanceCount(MODEL_FISH), 2);
    EXPECT_EQ(tank->fish.size(), 2u);
    EXPECT_EQ(app->m_pCurrentUser->storageFish.size(), 1u);

    app->m_bSceneDirty = true;
    app->BuildTankScene(true);
    EXPECT_EQ(tc->GetInstanceCount(MODEL_FISH), 2);
    EXPECT_EQ(tc->GetInstanceCount(MODEL_BASIC), 1);
    EXPECT_EQ(tc->GetInstanceCount(MODEL_PLANT), 2);
    EXPECT_EQ(tank->objects[2]->instanceId, -1);
}

TEST_F(TankSceneBridge, NoMessageWhenEveryFishIsAdded) {
    TankRecord* tank = MakeUser();
    tank->fish.pop_back();
    app->BuildTankScene(true);
    EXPECT_EQ(tank->fish.size(), 2u);
    EXPECT_TRUE(app->m_pCurrentUser->storageFish.empty());
    EXPECT_EQ(app->m_nGameStateTop, 0);
}

TEST_F(TankSceneBridge, WithoutAUserNothingIsBuilt) {
    app->BuildTankScene(true);
    EXPECT_FALSE(app->m_bTankShown);
    EXPECT_EQ(tc->m_pRenderer->TankModel(), nullptr);
}

TEST_F(TankSceneBridge, AnUnknownTankTypeLeavesTheTankOut) {
    MakeUser(99);
    app->BuildTankScene(true);
    EXPECT_EQ(tc->m_pRenderer->TankModel(), nullptr);
    EXPECT_TRUE(app->m_bTankShown);
}

TEST_F(TankSceneBridge, FishModelChosenByVariant) {
    struct Case {
        int32_t species;
        bool female, juvenile;
        int32_t modelId;
    };
    const Case cases[] = {
        {4, false, false, 4},   {4, true, false, 10004}, {4, false, true, 20004},
        {4, true, true, 20004}, {1, true, false, 1},  // no female model: the plain one
        {1, true, true, 20001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.species << " female " << c.female << " juvenile " << c.juvenile);
        CatalogueEntry* e = Species(c.species);
        ASSERT_NE(e, nullptr);
        int32_t id = c.species;
        EXPECT_TRUE(app->LoadFishModel(app->m_FishCatalogue, e, &id, c.female, c.juvenile, false));
        EXPECT_EQ(id, c.modelId);
        EXPECT_TRUE(FishModelLoaded(c.modelId));
    }
}

TEST_F(TankSceneBridge, AFishAddedToTheSceneGoesBackToItsSpeciesAndTakesItsModelId) {
    MakeUser();
    app->BuildTankScene(false);
    struct Case {
        int32_t speciesId;
        bool adult;
        int32_t sex;
        int32_t modelId;
    };
    const Case cases[] = {{20004, true, 1, 4}, {4, true, 0, 10004}, {10001, false, 1, 20001}, {20002, true, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speciesId);
        std::unique_ptr<FishRecord> f = Fish(c.speciesId, c.adult, c.sex);
        ASSERT_TRUE(app->AddFishToScene(f.get()));
        EXPECT_EQ(f->speciesId, c.modelId);
    }
    std::unique_ptr<FishRecord> unknown = Fish(20077, true, 1);
    EXPECT_FALSE(app->AddFishToScene(unknown.get()));
    EXPECT_EQ(unknown->speciesId, 77);
}

TEST_F(TankSceneBridge, AMissingFishFileIsReportedAndLoadsNothing) {
    JournalCapture journal(appData);
    CatalogueEntry gone = *Species(4);
    wcscpy_s(gone.path, u".\\brine fish\\gone.fshx");
    gone.hasFemaleModel = gone.hasJuvenileModel = 0;
    int32_t id = 4;
    EXPECT_FALSE(app->LoadFishModel(app->m_FishCatalogue, &gone, &id, false, false, false));
    EXPECT_FALSE(FishModelLoaded(4));
    EXPECT_TRUE(journal.Contains("Failed to Load Fish File: .\\brine fish\\gone.fshx"));
}

TEST_F(TankSceneBridge, APreviewLoadsOnlyWhenEntryOrVariantDiffer) {
    app->m_rcPreview = {100, 100, 300, 250};
    CatalogueEntry* comet = Species(4);
    auto preview = [&](bool female, bool juvenile) {
        int32_t id = 4;
        return app->LoadFishModel(app->m_FishCatalogue, comet, &id, female, juvenile, true);
    };
    ASSERT_TRUE(preview(true, false));
    EXPECT_NE(tc->m_pRenderer->m_pPreviewModel, nullptr);
    app->m_PreviewEntry = comet;
    EXPECT_FALSE(preview(true, false));  // shown already
    EXPECT_TRUE(preview(false, true));   // another variant
    EXPECT_FALSE(preview(false, true));
    app->m_PreviewEntry = nullptr;  // an emptied preview entry forces the load
    EXPECT_TRUE(preview(false, true));
    EXPECT_FALSE(FishModelLoaded(20004));  // a preview loads no scene model
}

}  // namespace
