// The controller's model loading and unloading, the surface and image sets, and the tank state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ControllerFixture.h"
#include "JournalCapture.h"
#include "TempDir.h"

using namespace tanktest;

namespace {

int32_t LoadedCount(const int32_t (&map)[CTankController::kModelSlots]) {
    return static_cast<int32_t>(std::count_if(std::begin(map), std::end(map), [](int32_t id) { return id != -1; }));
}

using ControllerModels = ControllerFixture;

TEST_F(ControllerModels, ConstructionStartsEmpty) {
    CTankController fresh;
    EXPECT_EQ(fresh.m_pEngine, nullptr);
    EXPECT_EQ(fresh.m_pRenderer, nullptr);
    EXPECT_EQ(fresh.m_fTickAccumulator, 0.0f);
    EXPECT_EQ(fresh.m_nFishDivisor, 1);
    EXPECT_EQ(fresh.m_nImageDivisor, 1);
    EXPECT_EQ(fresh.m_nModelDivisor, 1);
    EXPECT_EQ(fresh.m_nLastError, TCE_NONE);
    EXPECT_EQ(LoadedCount(fresh.m_FishModelIds) + LoadedCount(fresh.m_BasicModelIds) +
                  LoadedCount(fresh.m_PlantModelIds),
              0);
    // The device operations need the renderer.
    EXPECT_EQ(fresh.RestoreDeviceObjects(800, 600), E_FAIL);
    EXPECT_EQ(fresh.InvalidateDeviceObjects(), E_FAIL);
    EXPECT_EQ(fresh.GetTankCondition(), nullptr);
    EXPECT_EQ(fresh.GetInstanceCount(MODEL_FISH), 0);
    // The reader's state is the controller's.
    fresh.m_nFishDivisor = 4;
    EXPECT_EQ(fresh.m_Reader.m_nFishDivisor, 4);
}

TEST_F(ControllerModels, LoadingNeedsTheDevice) {
    CTankController noDevice;
    ASSERT_TRUE(noDevice.Create());
    MemoryFile file(*ContentBytes("basic/stones.b3dx"));
    EXPECT_FALSE(noDevice.LoadModel(101, file.f, MODEL_BASIC));
    EXPECT_EQ(LoadedCount(noDevice.m_BasicModelIds), 0);
    const RECT rect{0, 0, 100, 100};
    EXPECT_FALSE(noDevice.LoadPreviewModel(file.f, MODEL_BASIC, &rect));
}

TEST_F(ControllerModels, AnIdAlreadyLoadedIsNotReadAgain) {
    ASSERT_TRUE(Load("basic/stones.b3dx", 101, MODEL_BASIC));
    EXPECT_EQ(c.m_BasicModelIds[0], 101);
    // A file that could not be read at all: the id is found first.
    MemoryFile empty({});
    EXPECT_TRUE(c.LoadModel(101, empty.f, MODEL_BASIC));
    EXPECT_EQ(ftell(empty.f), 0);
    EXPECT_EQ(LoadedCount(c.m_BasicModelIds), 1);
    // A second id takes the next slot.
    ASSERT_TRUE(Load("basic/castle.b3dx", 103, MODEL_BASIC));
    EXPECT_EQ(c.m_BasicModelIds[1], 103);
    EXPECT_NE(c.m_pRenderer->GetModel(MODEL_BASIC, 1), nullptr);
}

TEST_F(ControllerModels, AFileOfTheWrongKindLeavesTheSlotEmpty) {
    EXPECT_FALSE(Load("basic/stones.b3dx", 7, MODEL_FISH));
    EXPECT_EQ(c.m_nLastError, TCE_WRONG_KIND);
    EXPECT_EQ(LoadedCount(c.m_FishModelIds), 0);
    EXPECT_EQ(c.m_pRenderer->GetModel(MODEL_FISH, 0), nullptr);
    // The error stays after a success.
    ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    EXPECT_EQ(c.m_nLastError, TCE_WRONG_KIND);
    EXPECT_EQ(c.m_FishModelIds[0], 3);
}

TEST_F(ControllerModels, AShortFileFailsWithoutLeavingAModel) {
    std::vector<uint8_t> half = *ContentBytes("basic/castle.b3dx");
    half.resize(3000);  // inside the header
    MemoryFile file(half);
    EXPECT_FALSE(c.LoadModel(103, file.f, MODEL_BASIC));
    EXPECT_EQ(c.m_nLastError, TCE_READ_FAILED);
    EXPECT_EQ(LoadedCount(c.m_BasicModelIds), 0);
    EXPECT_EQ(c.m_pRenderer->GetModel(MODEL_BASIC, 0), nullptr);
}

TEST_F(ControllerModels, AFishModelRegistersItsSpeciesUnderItsKindId) {
    ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    ASSERT_TRUE(Load("brine fish/guppy_j.fshx", 20003, MODEL_FISH));
    EXPECT_EQ(tankunits::FishKindId(20003), 14);
    EXPECT_EQ(S().speciesCount, 2);
    EXPECT_EQ(S().species[0].kindId, 12);
    EXPECT_EQ(S().species[1].kindId, 14);
    EXPECT_EQ(S().lastSpeciesIndex, 1);
    const auto* fish = static_cast<const CFishObject_DX*>(c.m_pRenderer->GetModel(MODEL_FISH, 1));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(S().species[1].block[sim::SV_MATURITY_DAYS], (*fish->m_pSpecies)[sim::SV_MATURITY_DAYS]);
    EXPECT_EQ(memcmp(&c.m_SpeciesScratch, fish->m_pSpecies.get(), sizeof(sim::SpeciesBlock)), 0);
}

TEST_F(ControllerModels, AFishWhoseSpeciesValueIsOutOfRangeIsRefusedWithALine) {
    ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    const auto* loaded = static_cast<const CFishObject_DX*>(c.m_pRenderer->GetModel(MODEL_FISH, 0));
    ASSERT_NE(loaded, nullptr);
    const sim::SpeciesBlock species = *loaded->m_pSpecies;
    const std::vector<uint8_t>& bytes = *ContentBytes("brine fish/guppy.fshx");
    const auto* first = reinterpret_cast<const uint8_t*>(&species);
    const auto at = std::search(bytes.begin(), bytes.end(), first, first + sizeof species);
    ASSERT_NE(at, bytes.end());
    struct Case {
        int32_t index, value;
        bool loads;
    };
    const Case cases[] = {
        {sim::SV_HEAD_LENGTH, 65536, true},
        {sim::SV_HEAD_LENGTH, 65537, false},
        {sim::SV_TAIL_LENGTH, -65536, true},
        {sim::SV_TAIL_LENGTH, -65537, false},
        {sim::SV_BODY_SIZE, -1, false},
        {sim::SV_DRAG_DIVISOR, 17, false},
        {sim::SV_MATURITY_DAYS, INT32_MAX, false},
        {sim::SV_STANDARD_SIZE, 16384, true},
        {sim::SV_STANDARD_SIZE, 16385, false},
    };
    int32_t id = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "value " << k.index << " = " << k.value);
        std::vector<uint8_t> changed = bytes;
        std::memcpy(&changed[(at - bytes.begin()) + 4 * k.index], &k.value, 4);
        MemoryFile file(changed);
        TempDir dir;
        JournalCapture journal(dir);
        const int32_t speciesBefore = S().speciesCount;
        EXPECT_EQ(c.LoadModel(++id, file.f, MODEL_FISH), k.loads);
        EXPECT_EQ(S().speciesCount, speciesBefore + (k.loads ? 1 : 0));
        if (!k.loads) {
            EXPECT_EQ(c.m_nLastError, TCE_READ_FAILED);
            EXPECT_EQ(std::count(std::begin(c.m_FishModelIds), std::end(c.m_FishModelIds), id), 0);
            EXPECT_TRUE(journal.Contains("Fish model " + std::to_string(id) + " refused: species value " +
                                         std::to_string(k.index) + " out of range"));
        }
    }
}

TEST_F(ControllerModels, EveryShippedFishModelIsWithinTheSpeciesLimits) {
    int32_t id = 0, fish = 0;
    for (const content::ContentFile& f : content::BuildTankContent()) {
        if (f.path.size() < 5 || f.path.compare(f.path.size() - 5, 5, ".fshx") != 0) continue;
        ++fish;
        EXPECT_TRUE(Load(f.path, ++id, MODEL_FISH)) << f.path;
    }
    EXPECT_GT(fish, 0);
}

TEST_F(ControllerModels, ATankStartsANewGameWithItsBoxAndMarkers) {
    ASSERT_TRUE(Load("tanks/tank_120.tnkx", 2, MODEL_TANK));
    ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    ASSERT_NE(AddFish(3), 0);
    EXPECT_EQ(c.GetInstanceCount(MODEL_FISH), 1);

    LoadTank();
    const CTankObject_DX* t = c.m_pRenderer->TankModel();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(S().fishCount, 0);  // a new game
    EXPECT_EQ(c.GetInstanceCount(MODEL_FISH), 0);
    EXPECT_EQ(S().wallMargin, 0);
    EXPECT_EQ(S().box[0], tankunits::ToEngine(t->m_vInnerMax.x));
    EXPECT_EQ(S().box[1], tankunits::ToEngine(t->m_vBoundsMax.y));
    EXPECT_EQ(S().box[2], tankunits::ToEngine(t->m_vInnerMax.z));
    EXPECT_EQ(S().box[0], 600000);
    ASSERT_NE(t->m_pMarkers, nullptr);
    ASSERT_EQ(S().pointCount, static_cast<int32_t>(t->m_pMarkers->points.size()));
    ASSERT_GT(S().pointCount, 0);
    EXPECT_EQ(S().point[0].x, tankunits::ToEngine(t->m_pMarkers->points[0].x));
    EXPECT_EQ(S().point[0].flags, t->m_pMarkers->points[0].flags);
    EXPECT_EQ(S().sphereCount, static_cast<int32_t>(t->m_pMarkers->spheres.size()));
    // The tank geometry was computed for it.
    EXPECT_GT(c.m_pRenderer->m_vWholeTank.z, 0.0f);
}

TEST_F(ControllerModels, TheFixedModelsLoadBeforeAnyTank) {
    EXPECT_TRUE(Load("caustholder.b3dx", 0, MODEL_CAUSTICS_HOLDER));
    EXPECT_TRUE(Load("bubble.b3dx", 0, MODEL_BUBBLE_SOURCE));
    EXPECT_TRUE(Load("beam.b3dx", 0, MODEL_LIGHT_BEAM));
    EXPECT_TRUE(Load("food.b3dx", 0, MODEL_FOOD));
    EXPECT_NE(c.m_pRenderer->m_pBeam, nullptr);
    EXPECT_EQ(c.m_pRenderer->TankModel(), nullptr);
    // A failed load into a single-model slot leaves it empty.
    MemoryFile empty({});
    EXPECT_FALSE(c.LoadModel(0, empty.f, MODEL_FOOD));
    EXPECT_EQ(c.m_pRenderer->m_pFood, nullptr);
}

TEST_F(ControllerModels, TheBubbleModelBuildsTheStream) {
    ASSERT_TRUE(Load("bubble.b3dx", 0, MODEL_BUBBLE_SOURCE));
    ASSERT_NE(c.m_pRenderer->m_pBubbleStream, nullptr);
    EXPECT_EQ(c.m_pRenderer->m_pBubbleStream->m_nBubbleCount, 200);
}

TEST_F(ControllerModels, UnloadingAFishModel) {
    LoadTank();
    ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    FishRecord record;
    const int32_t id = AddFish(3, &record);
    ASSERT_NE(id, 0);

    // In use by a scene instance: kept.
    EXPECT_FALSE(c.UnloadModel(3, MODEL_FISH));
    EXPECT_EQ(c.m_nLastError, TCE_MODEL_IN_USE);
    EXPECT_EQ(c.m_FishModelIds[0], 3);
    EXPECT_NE(c.m_pRenderer->GetModel(MODEL_FISH, 0), nullptr);

    // Not loaded: nothing is deleted.
    c.m_nLastError = TCE_NONE;
    EXPECT_FALSE(c.UnloadModel(4, MODEL_FISH));
    EXPECT_EQ(c.m_nLastError, TCE_NONE);
    EXPECT_NE(c.m_pRenderer->GetModel(MODEL_FISH, 0), nullptr);

    // Without an instance but with a living fish of its kind the engine refuses.
    FishInstance* instance = c.m_pRenderer->FindFishInstance(id);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(c.m_pRenderer->RemoveFishInstance(id, instance->record));
    EXPECT_FALSE(c.UnloadModel(3, MODEL_FISH));
    EXPECT_EQ(c.m_nLastError, TCE_REFUSED);
    EXPECT_EQ(c.m_FishModelIds[0], 3);

    ASSERT_TRUE(c.RemoveFish(id, &record));
    EXPECT_TRUE(c.UnloadModel(3, MODEL_FISH));
    EXPECT_EQ(c.m_FishModelIds[0], -1);
    EXPECT_EQ(c.m_pRenderer->GetModel(MODEL_FISH, 0), nullptr);
    EXPECT_EQ(S().species[0].kindId, -1);
    // The freed slot and species row are taken again.
    ASSERT_TRUE(Load("brine fish/comet.fshx", 4, MODEL_FISH));
    EXPECT_EQ(c.m_FishModelIds[0], 4);
    EXPECT_EQ(S().species[0].kindId, 16);
}

TEST_F(ControllerModels, UnloadingDecorationsPlantsAndSingleModels) {
    LoadTank();
    ASSERT_TRUE(Load("basic/stones.b3dx", 101, MODEL_BASIC));
    ASSERT_TRUE(Load("basic/ribbongrass.plnx", 201, MODEL_PLANT));
    ObjectRecord stones = Object(101, MODEL_BASIC, 10, 0, 10);
    int32_t stonesId = -1;
    ASSERT_TRUE(c.AddObject(&stones, &stonesId));
    EXPECT_FALSE(c.UnloadModel(101, MODEL_BASIC));
    EXPECT_EQ(c.m_nLastError, TCE_MODEL_IN_USE);
    EXPECT_TRUE(c.UnloadModel(201, MODEL_PLANT));
    EXPECT_EQ(c.m_PlantModelIds[0], -1);
    ASSERT_TRUE(c.RemoveObject(stonesId, MODEL_BASIC, &stones));
    EXPECT_TRUE(c.UnloadModel(101, MODEL_BASIC));
    EXPECT_EQ(c.m_pRenderer->GetModel(MODEL_BASIC, 0), nullptr);

    // A single-model category deletes its model and answers false.
    ASSERT_TRUE(Load("food.b3dx", 0, MODEL_FOOD));
    EXPECT_FALSE(c.UnloadModel(0, MODEL_FOOD));
    EXPECT_EQ(c.m_pRenderer->m_pFood, nullptr);
    EXPECT_FALSE(c.UnloadModel(0, MODEL_NONE));
}

TEST_F(ControllerModels, SurfaceAndImageSetsGoToTheTank) {
    LoadTank();
    {
        MemoryFile f(*ContentBytes("surface.flrx"));
        ASSERT_TRUE(c.LoadSurface(f.f));
    }
    CTankObject_DX* t = c.m_pRenderer->TankModel();
    ASSERT_NE(c.m_pRenderer->m_pSurface, nullptr);
    EXPECT_EQ(t->m_pSurface, c.m_pRenderer->m_pSurface.get());
    EXPECT_NE(c.m_pRenderer->m_pSurface->m_pTextures[0], nullptr);
    {
        MemoryFile f(*ContentBytes("floors/floor_01.bckx"));
        ASSERT_TRUE(c.LoadBackdrop(f.f, 0, false));
    }
    EXPECT_EQ(t->m_pFloor, c.m_pRenderer->m_pFloorSet.get());
    ASSERT_NE(t->m_pFloor, nullptr);
    EXPECT_GT(t->m_pFloor->m_nCount, 0);

    // A preview set is read at 1/8 of its size and leaves the scene's sets alone.
    {
        MemoryFile f(*ContentBytes("floors/floor_01.bckx"));
        ASSERT_TRUE(c.LoadBackdrop(f.f, 0, true));
    }
    EXPECT_EQ(c.m_nImageDivisor, 1);
    ASSERT_NE(c.m_pRenderer->m_pPreviewFloorSet, nullptr);
    EXPECT_EQ(t->m_pFloor, c.m_pRenderer->m_pFloorSet.get());
    D3DSURFACE_DESC full{}, small{};
    c.m_pRenderer->m_pFloorSet->m_pTextures[0]->GetLevelDesc(0, &full);
    c.m_pRenderer->m_pPreviewFloorSet->m_pTextures[0]->GetLevelDesc(0, &small);
    EXPECT_EQ(small.Width, full.Width / 8);

    // A failed read keeps the old set and reports error 2.
    MemoryFile empty({});
    EXPECT_FALSE(c.LoadBackdrop(empty.f, 1, false));
    EXPECT_EQ(c.m_nLastError, TCE_NO_MEMORY);
    EXPECT_EQ(c.m_pRenderer->m_pBackgroundSet, nullptr);
    EXPECT_FALSE(c.LoadSurface(empty.f));
    EXPECT_EQ(t->m_pSurface, c.m_pRenderer->m_pSurface.get());
}

TEST_F(ControllerModels, APreviewModelFillsTheRectangleAtFullSize) {
    c.m_nFishDivisor = 4;
    const RECT rect{500, 100, 700, 250};
    MemoryFile f(*ContentBytes("brine fish/comet.fshx"));
    ASSERT_TRUE(c.LoadPreviewModel(f.f, MODEL_FISH, &rect));
    EXPECT_EQ(c.m_nFishDivisor, 4);  // restored
    CTankRenderer& r = *c.m_pRenderer;
    ASSERT_NE(r.m_pPreviewModel, nullptr);
    ASSERT_NE(r.m_pPreviewBuffers, nullptr);
    EXPECT_EQ(r.m_pPreviewBuffers->m_nWorkGroup, -1);
    EXPECT_EQ(r.m_nPreviewLeft, 500);
    EXPECT_EQ(r.m_nPreviewBottom, 250);
    const CBaseTankObject_DX& m = *r.m_pPreviewModel;
    // Standard size 16384: s = 1 unless the model is so small that it is drawn ten times larger.
    const float h = m.m_vBoundsMax.y - m.m_vBoundsMin.y, w = m.m_vBoundsMax.z - m.m_vBoundsMin.z;
    float d = std::max(h / (0.9f * r.m_fTanY * 150 / 300), w / (0.9f * r.m_fTanX * 200 / 400));
    float s = 1.0f;
    if (d < 24) {
        d *= 10;
        s = 10;
    }
    EXPECT_FLOAT_EQ(m.m_vPosition.z, d);
    EXPECT_FLOAT_EQ(m.m_fScale, s);
    EXPECT_FLOAT_EQ(m.m_vPosition.x, -(m.m_vBoundsMin.z + m.m_vBoundsMax.z) / 2 * s);
    // Full-size textures although the fish divisor is 4.
    D3DSURFACE_DESC desc{};
    ASSERT_NE(m.m_pTextures[0], nullptr);
    m.m_pTextures[0]->GetLevelDesc(0, &desc);
    EXPECT_GE(desc.Width, 16u);
    // Categories above 3 have no preview.
    EXPECT_FALSE(c.LoadPreviewModel(f.f, MODEL_FILTER, &rect));
    EXPECT_EQ(c.m_nLastError, TCE_NO_MEMORY);
}

TEST_F(ControllerModels, APreviewTankShowsThePreviewImageSets) {
    auto loadSet = [&](const char* path, int32_t part) {
        MemoryFile f(*ContentBytes(path));
        return c.LoadBackdrop(f.f, part, true);
    };
    ASSERT_TRUE(loadSet("floors/floor_01.bckx", 0));
    const RECT rect{0, 0, 400, 300};
    {
        MemoryFile f(*ContentBytes("tanks/tank_60.tnkx"));
        ASSERT_TRUE(c.LoadPreviewModel(f.f, MODEL_TANK, &rect));
    }
    CTankRenderer& r = *c.m_pRenderer;
    auto* preview = static_cast<CTankObject_DX*>(r.m_pPreviewModel.get());
    EXPECT_EQ(preview->m_pFloor, r.m_pPreviewFloorSet.get());
    EXPECT_EQ(preview->m_pBackground, nullptr);
    // Sets read later go to the preview tank; the old set is not left behind in it.
    ASSERT_TRUE(loadSet("floors/floor_02.bckx", 0));
    ASSERT_TRUE(loadSet("backgrounds/background_01.bckx", 1));
    EXPECT_EQ(preview->m_pFloor, r.m_pPreviewFloorSet.get());
    EXPECT_EQ(preview->m_pBackground, r.m_pPreviewBackgroundSet.get());
    EXPECT_EQ(r.TankModel(), nullptr);
}

TEST_F(ControllerModels, EnvironmentAndConditionRoundTrip) {
    TankEnvironment e;
    e.envValue0 = 0.0f;
    e.envValue1 = 0.8f;
    e.envValue2 = 1.0f;
    e.envValue3 = 1.4f;
    e.waterQualityPercent = 100;
    e.clock = 4321;
    e.treated = 1;
    e.lightOn = 1;
    e.lightColor = 2;
    e.filterOn = 1;
    e.timersOn = 0;
    e.bubblesOn = 1;
    e.lifeStepMinutes = 10;
    S().filterEffect = 5000;
    c.ApplyTankEnvironment(&e);
    EXPECT_EQ(S().waterQuality, 30000);
    EXPECT_EQ(S().clock, 4321);
    EXPECT_EQ(S().treated, 1);
    EXPECT_EQ(S().lifeStepMinutes, 10);
    EXPECT_EQ(S().filterEffect, 0);
    EXPECT_EQ(c.m_pRenderer->m_fEnvValues[3], 1.4f);
    EXPECT_EQ(c.m_pRenderer->m_bLightOn, 1);
    EXPECT_EQ(c.m_pRenderer->m_nLightColour, 2);

    TankConditionBlock* b = c.GetTankCondition();
    ASSERT_EQ(b, &c.m_Condition);
    EXPECT_EQ(b->waterQuality, 0x164);
    EXPECT_EQ(b->clock, 4321);
    EXPECT_EQ(b->lightOn, 1);
    EXPECT_EQ(b->lightColor, 2);
    EXPECT_EQ(b->filterOn, 1);
    EXPECT_EQ(b->timersOn, 0);
    EXPECT_EQ(b->bubblesOn, 1);

    struct Case {
        int32_t percent, treated, level, reported;
    };
    for (const Case& k : {Case{100, 0, 30000, 100}, Case{33, 0, 9900, 33}, Case{1, 1, 300, 0x101}, Case{0, 0, 0, 0},
                          Case{255, 0, 30000, 100}}) {
        e.waterQualityPercent = k.percent;
        e.treated = k.treated;
        c.ApplyTankEnvironment(&e);
        EXPECT_EQ(S().waterQuality, k.level) << k.percent;
        EXPECT_EQ(c.GetTankCondition()->waterQuality, k.reported) << k.percent;
    }
    // Levels between whole percents are rounded down.
    S().waterQuality = 29999;
    S().treated = 0;
    EXPECT_EQ(c.GetTankCondition()->waterQuality, 99);
}

TEST_F(ControllerModels, DestroyEndsEngineAndRenderer) {
    ASSERT_TRUE(Load("basic/stones.b3dx", 101, MODEL_BASIC));
    c.Destroy();
    EXPECT_EQ(c.m_pEngine, nullptr);
    EXPECT_EQ(c.m_pRenderer, nullptr);
    EXPECT_EQ(LoadedCount(c.m_BasicModelIds), 0);
    MemoryFile f(*ContentBytes("basic/stones.b3dx"));
    EXPECT_FALSE(c.LoadModel(101, f.f, MODEL_BASIC));
    // A new engine and renderer after Create and the device.
    ASSERT_TRUE(c.Create());
    c.InitDeviceObjects(dev.device);
    EXPECT_TRUE(c.LoadModel(101, f.f, MODEL_BASIC));
}

TEST_F(ControllerModels, ResetSceneEmptiesModelsAndEngine) {
    LoadTank();
    LoadShared();
    ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    ASSERT_NE(AddFish(3), 0);
    c.ResetScene();
    EXPECT_EQ(LoadedCount(c.m_FishModelIds), 0);
    EXPECT_EQ(c.m_pRenderer->TankModel(), nullptr);
    EXPECT_EQ(c.GetInstanceCount(MODEL_FISH), 0);
    EXPECT_EQ(S().fishCount, 0);
    EXPECT_EQ(S().speciesCount, 0);
    // The shared models stay.
    EXPECT_NE(c.m_pRenderer->m_pBubble, nullptr);
    EXPECT_NE(c.m_pRenderer->m_pFood, nullptr);
}

}  // namespace
