// Fish and objects entering, moving in and leaving the engine and the scene at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ControllerFixture.h"

using namespace tanktest;
using tankunits::ToEngine;

namespace {

class ControllerScene : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        LoadTank();
        LoadShared();
        ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    }
    int32_t TankSpheres() const { return static_cast<int32_t>(c.m_pRenderer->TankModel()->m_pMarkers->spheres.size()); }
    const tank::CModelMarkers& Markers(int32_t category, int32_t slot) {
        return *c.m_pRenderer->GetModel(category, slot)->m_pMarkers;
    }
    const sim::BubbleSource* Source(int32_t id) {
        for (int32_t i = 0; i < S().bubbleSourceCount; ++i)
            if (S().bubbleSource[i].id == id) return &S().bubbleSource[i];
        return nullptr;
    }
};

TEST_F(ControllerScene, AddingAFishPlacesItInEngineAndScene) {
    FishRecord r;
    r.speciesId = 3;
    r.fresh = 1;
    r.dead = r.ill = r.illChanged = r.becameAdult = 1;
    r.snapshot = {};
    r.snapshot.size = 12345;
    int32_t id = 0;
    ASSERT_TRUE(c.AddFish(true, 100, 777, &r, &id));
    ASSERT_NE(id, 0);
    EXPECT_EQ(r.engineFishId, id);
    EXPECT_EQ(r.fresh, 0);
    EXPECT_EQ(r.dead + r.ill + r.illChanged + r.becameAdult, 0);
    EXPECT_EQ(r.snapshot.size, -1);  // the species' standard size
    EXPECT_EQ(r.adult, 1);           // 100 % of the maturity age
    const int32_t row = c.m_pEngine->FindFish(id);
    ASSERT_GE(row, 0);
    const sim::FishState& f = S().fish[row];
    EXPECT_EQ(f.startClock, 777);
    EXPECT_EQ(f.kindId, 12);
    EXPECT_GE(f.position[0], 0);
    EXPECT_LT(f.position[0], S().box[0]);
    EXPECT_LT(f.position[1], S().box[1] * 9 / 10);
    FishInstance* instance = c.m_pRenderer->FindFishInstance(id);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->slot, 0);
    FishRecord head;
    memcpy(static_cast<void*>(&head), instance->record, kFishRecordHeadSize);
    EXPECT_EQ(head.engineFishId, id);
    EXPECT_EQ(head.speciesId, 3);

    // A young fish is not adult.
    FishRecord young;
    young.speciesId = 3;
    young.snapshot = {};
    ASSERT_TRUE(c.AddFish(true, 50, 0, &young, &id));
    EXPECT_EQ(young.adult, 0);
}

TEST_F(ControllerScene, ThePlacementDrawsTheHeightAfterTheUnusedDraw) {
    CStarlingRandom copy = c.m_pEngine->Random();
    const int32_t x = copy.Random(S().box[0]);
    const int32_t z = copy.Random(S().box[2]);
    const int32_t heading = (copy.Random(256) + 64) * 16;
    const int32_t pitch = (copy.Random(50) + 39) * 16;
    copy.Random(20);
    const int32_t y = copy.Random(S().box[1]) * 9 / 10;
    const int32_t id = AddFish(3);
    ASSERT_NE(id, 0);
    const sim::FishState& f = S().fish[c.m_pEngine->FindFish(id)];
    // The first try of an empty tank is taken.
    EXPECT_EQ(f.position[0], x);
    EXPECT_EQ(f.position[1], y);
    EXPECT_EQ(f.position[2], z);
    EXPECT_EQ(f.heading, heading & 4095);
    EXPECT_EQ(f.pitch, std::min(pitch, 2047));
    EXPECT_EQ(f.roll, 0);
}

TEST_F(ControllerScene, AddingAFishFails) {
    FishRecord r;
    r.snapshot = {};
    int32_t id = 5;
    EXPECT_FALSE(c.AddFish(true, 100, 0, nullptr, &id));
    EXPECT_FALSE(c.AddFish(true, 100, 0, &r, nullptr));

    r.speciesId = 4;  // not loaded
    EXPECT_FALSE(c.AddFish(true, 100, 0, &r, &id));
    EXPECT_EQ(c.m_nLastError, TCE_MODEL_NOT_LOADED);

    // A full engine refuses before any random draw.
    for (int32_t i = 0; i < sim::kMaxFish; ++i) ASSERT_NE(AddFish(3), 0) << i;
    const int32_t state = c.m_pEngine->Random().State();
    r.speciesId = 3;
    EXPECT_FALSE(c.AddFish(true, 100, 0, &r, &id));
    EXPECT_EQ(c.m_nLastError, TCE_LIMIT_REACHED);
    EXPECT_EQ(c.m_pEngine->Random().State(), state);
}

TEST_F(ControllerScene, AFishThatFindsNoPlaceIsRefused) {
    // Walls so wide that no x lies between them.
    S().wallMargin = S().box[0];
    FishRecord r;
    r.speciesId = 3;
    r.snapshot = {};
    int32_t id = 5;
    EXPECT_FALSE(c.AddFish(true, 100, 0, &r, &id));
    EXPECT_EQ(c.m_nLastError, TCE_REFUSED);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(S().fishCount, 0);
}

TEST_F(ControllerScene, AFishWithoutASceneInstanceLeavesTheEngineAgain) {
    // The scene's fish table is full while the engine has room.
    FishRecord stand;
    stand.speciesId = 3;
    for (int32_t i = 0; i < CSceneInstances::kMaxFish; ++i)
        ASSERT_TRUE(c.m_pRenderer->AddFishInstance(0, 1000 + i, &stand));
    FishRecord r;
    r.speciesId = 3;
    r.fresh = 1;
    r.snapshot = {};
    int32_t id = 0;
    EXPECT_FALSE(c.AddFish(true, 100, 0, &r, &id));
    EXPECT_EQ(S().fishCount, 0);
    EXPECT_EQ(r.fresh, 1);
}

TEST_F(ControllerScene, ABottomDwellerIsPlacedInTheLowestEighth) {
    auto* fish = static_cast<CFishObject_DX*>(c.m_pRenderer->GetModel(MODEL_FISH, 0));
    (*fish->m_pSpecies)[sim::SV_BOTTOM_DWELLER] = 2;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t id = AddFish(3);
        ASSERT_NE(id, 0);
        EXPECT_LT(S().fish[c.m_pEngine->FindFish(id)].position[1], S().box[1] / 8);
    }
}

TEST_F(ControllerScene, ReadingAndRemovingAFish) {
    FishRecord r;
    const int32_t id = AddFish(3, &r);
    ASSERT_NE(id, 0);
    S().fish[0].health = 12345;
    FishRecord read;
    EXPECT_FALSE(c.ReadFish(id + 1, &read));
    EXPECT_FALSE(c.ReadFish(id, nullptr));
    ASSERT_TRUE(c.ReadFish(id, &read));
    EXPECT_EQ(read.snapshot.health, 12345);
    EXPECT_EQ(read.snapshot.id, id);
    EXPECT_EQ(read.engineFishId, id);
    EXPECT_EQ(read.speciesId, 3);

    FishRecord gone;
    EXPECT_FALSE(c.RemoveFish(id + 1, &gone));
    ASSERT_TRUE(c.RemoveFish(id, &gone));
    EXPECT_EQ(gone.snapshot.health, 12345);
    EXPECT_EQ(gone.engineFishId, id);
    EXPECT_EQ(S().fishCount, 0);
    EXPECT_EQ(c.GetInstanceCount(MODEL_FISH), 0);
    EXPECT_FALSE(c.ReadFish(id, &read));
}

TEST_F(ControllerScene, ADecorationBringsItsObstaclesAndInterestPoints) {
    ASSERT_TRUE(Load("basic/stones.b3dx", 101, MODEL_BASIC));
    const int32_t spheres = S().sphereCount, points = S().pointCount;
    ObjectRecord r = Object(101, MODEL_BASIC, 20, 0, 10, 2.0f);
    int32_t id = -1;
    ASSERT_TRUE(c.AddObject(&r, &id));
    EXPECT_EQ(id, 10000);
    EXPECT_EQ(r.instanceId, 10000);
    const tank::CModelMarkers& m = Markers(MODEL_BASIC, 0);
    ASSERT_EQ(S().sphereCount, spheres + static_cast<int32_t>(m.spheres.size()));
    ASSERT_EQ(S().pointCount, points + static_cast<int32_t>(m.points.size()));
    const sim::ObstacleSphere& s = S().sphere[spheres];
    EXPECT_EQ(s.x, ToEngine(m.spheres[0].x * 2 + 20));
    EXPECT_EQ(s.y, ToEngine(m.spheres[0].y * 2));
    EXPECT_EQ(s.z, ToEngine(m.spheres[0].z * 2 + 10));
    EXPECT_EQ(s.radius, ToEngine(m.spheres[0].radius * 2));
    EXPECT_EQ(S().point[points].flags, m.points[0].flags);
    EXPECT_EQ(c.GetBasicModelOfInstance(id), c.m_pRenderer->GetModel(MODEL_BASIC, 0));
    ObjectRecord back;
    ASSERT_TRUE(c.GetObjectRecord(id, MODEL_BASIC, &back));
    EXPECT_EQ(back.x, 20.0f);
    EXPECT_EQ(back.instanceId, id);
}

TEST_F(ControllerScene, ObjectErrors) {
    int32_t id = -1;
    struct Case {
        int32_t catalogueId, category, error;
    };
    for (const Case& k : {Case{101, MODEL_BASIC, TCE_MODEL_NOT_LOADED}, Case{201, MODEL_PLANT, TCE_MODEL_NOT_LOADED},
                          Case{1, MODEL_TANK, TCE_MODEL_NOT_LOADED}, Case{0, MODEL_FOOD, TCE_REFUSED},
                          Case{3, MODEL_FISH, TCE_REFUSED}}) {
        ObjectRecord r = Object(k.catalogueId, k.category, 1, 0, 1);
        c.m_nLastError = TCE_NONE;
        EXPECT_FALSE(c.AddObject(&r, &id)) << k.category;
        EXPECT_EQ(c.m_nLastError, k.error) << k.category;
    }
    ObjectRecord out;
    EXPECT_FALSE(c.RemoveObject(12345, MODEL_BASIC, &out));
    EXPECT_EQ(c.m_nLastError, TCE_REMOVE_FAILED);
    EXPECT_FALSE(c.RemoveObject(12345, MODEL_FISH, &out));
    EXPECT_EQ(c.m_nLastError, TCE_REFUSED);
    EXPECT_FALSE(c.RemoveObject(0, MODEL_FILTER, &out));  // no filter in the tank
    EXPECT_EQ(c.m_nLastError, TCE_REMOVE_FAILED);
    ObjectRecord r = Object(101, MODEL_TANK, 1, 0, 1);
    EXPECT_FALSE(c.MoveObject(0, &r));
    EXPECT_EQ(c.m_nLastError, TCE_REFUSED);
    r.category = MODEL_BASIC;
    c.m_nLastError = TCE_NONE;
    EXPECT_FALSE(c.MoveObject(12345, &r));
    EXPECT_EQ(c.m_nLastError, TCE_NONE);
    EXPECT_FALSE(c.GetObjectRecord(0, MODEL_TANK, &out));
    EXPECT_EQ(c.m_nLastError, TCE_REFUSED);
}

TEST_F(ControllerScene, APlantIsAnEnginePlantAndAnInstanceOfTheSameId) {
    ASSERT_TRUE(Load("basic/ribbongrass.plnx", 201, MODEL_PLANT));
    ObjectRecord r = Object(201, MODEL_PLANT, 12, 3, 8, 1.5f);
    int32_t id = -1;
    ASSERT_TRUE(c.AddObject(&r, &id));
    ASSERT_EQ(S().plantCount, 1);
    const sim::PlantState& p = S().plant[0];
    EXPECT_EQ(p.id, id);
    EXPECT_EQ(p.position[0], 120000);
    EXPECT_EQ(p.position[1], 0);
    EXPECT_EQ(p.position[2], 80000);
    EXPECT_EQ(p.size, 15000);
    const auto* model = static_cast<const CPlantObject_DX*>(c.m_pRenderer->GetModel(MODEL_PLANT, 0));
    EXPECT_EQ(p.segmentCount, model->m_pPlantBlock->entryCount);
    EXPECT_EQ(r.instanceId, id);
    ASSERT_NE(c.m_pRenderer->FindPlantInstance(id), nullptr);

    // With 50 engine plants: error 6 and no instance.
    while (S().plantCount < sim::kMaxPlants) c.m_pEngine->AddPlant(0, 0, 0, 10000, 2, 0, 5, 4, 1, 0, 0);
    ObjectRecord more = Object(201, MODEL_PLANT, 5, 0, 5);
    EXPECT_FALSE(c.AddObject(&more, &id));
    EXPECT_EQ(c.m_nLastError, TCE_LIMIT_REACHED);
    EXPECT_EQ(c.GetInstanceCount(MODEL_PLANT), 1);

    ObjectRecord out;
    ASSERT_TRUE(c.RemoveObject(r.instanceId, MODEL_PLANT, &out));
    EXPECT_EQ(out.x, 12.0f);
    EXPECT_EQ(c.GetInstanceCount(MODEL_PLANT), 0);
    EXPECT_EQ(S().plantCount, sim::kMaxPlants - 1);
}

TEST_F(ControllerScene, ABubbleSourceMovesAndLeavesInBoth) {
    ObjectRecord r = Object(0, MODEL_BUBBLE_SOURCE, 10, 1, 5, 0.5f);
    r.switchedOn = 3;
    int32_t id = 0;
    ASSERT_TRUE(c.AddObject(&r, &id));
    const sim::BubbleSource* s = Source(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position[0], 100000);
    EXPECT_EQ(s->size, 8192);
    EXPECT_EQ(s->rate, 3);
    ASSERT_NE(c.m_pRenderer->FindBubbleInstance(id), nullptr);
    r.x = 30;
    ASSERT_TRUE(c.MoveObject(id, &r));
    EXPECT_EQ(Source(id)->position[0], 300000);
    EXPECT_EQ(c.m_pRenderer->FindBubbleInstance(id)->position.x, 30.0f);
    ObjectRecord out;
    ASSERT_TRUE(c.RemoveObject(id, MODEL_BUBBLE_SOURCE, &out));
    EXPECT_EQ(out.x, 30.0f);
    EXPECT_EQ(Source(id), nullptr);
    EXPECT_EQ(c.GetInstanceCount(MODEL_BUBBLE_SOURCE), 0);
    EXPECT_FALSE(c.RemoveObject(id, MODEL_BUBBLE_SOURCE, &out));
    EXPECT_EQ(c.m_nLastError, TCE_REMOVE_FAILED);
}

TEST_F(ControllerScene, AnAirStoneBubblesFromItsEmitters) {
    ASSERT_TRUE(Load("equipment/airstone.b3dx", 331, MODEL_BASIC));
    ObjectRecord r = Object(331, MODEL_BASIC, 10, 0, 5, 2.0f);
    int32_t id = -1;
    ASSERT_TRUE(c.AddObject(&r, &id));
    const tank::BubbleEmitterRecord& e = Markers(MODEL_BASIC, 0).emitters.at(0);
    ObjectEquipment* eq = ObjectEquipment::Of(c.m_pRenderer->FindBasicInstance(id));
    ASSERT_NE(eq, nullptr);
    ASSERT_EQ(eq->sourceCount, 1);
    const int32_t sourceId = eq->SourceIds()[0];
    const sim::BubbleSource* s = Source(sourceId);
    ASSERT_NE(s, nullptr);
    // Emitter offsets are not scaled.
    EXPECT_EQ(s->position[0], ToEngine(e.x + 10));
    EXPECT_EQ(s->position[1], ToEngine(e.y));
    EXPECT_EQ(s->size, static_cast<int32_t>(e.size * 16384));
    EXPECT_EQ(s->rate, e.rate);
    BubbleInstance* bubble = c.m_pRenderer->FindBubbleInstance(sourceId);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->position.y, e.y);
    EXPECT_EQ(bubble->scale, e.size);

    r.x = 40;
    ASSERT_TRUE(c.MoveObject(id, &r));
    EXPECT_EQ(Source(sourceId)->position[0], ToEngine(e.x + 40));
    EXPECT_EQ(bubble->position.x, e.x + 40);
    EXPECT_EQ(bubble->record.x, e.x + 40);

    ObjectRecord out;
    ASSERT_TRUE(c.RemoveObject(id, MODEL_BASIC, &out));
    EXPECT_EQ(Source(sourceId), nullptr);
    EXPECT_EQ(c.GetInstanceCount(MODEL_BUBBLE_SOURCE), 0);
    EXPECT_EQ(c.GetInstanceCount(MODEL_BASIC), 0);
}

TEST_F(ControllerScene, AnEmitterTheEngineCannotTakeFailsTheAdd) {
    ASSERT_TRUE(Load("equipment/airstone.b3dx", 331, MODEL_BASIC));
    while (S().bubbleSourceCount < sim::kMaxBubbleSources) c.m_pEngine->AddBubbleSource(0, 0, 0, 1, 1, 0, 0);
    ObjectRecord r = Object(331, MODEL_BASIC, 10, 0, 5);
    int32_t id = -1;
    EXPECT_FALSE(c.AddObject(&r, &id));
    EXPECT_EQ(c.m_nLastError, TCE_LIMIT_REACHED);
}

TEST_F(ControllerScene, AFilterTakesBackExactlyWhatItAdded) {
    ASSERT_TRUE(Load("equipment/filter.b3dx", 0, MODEL_FILTER));
    S().filterEffect = 7;
    ObjectRecord r = Object(311, MODEL_FILTER, 3, 4, 5, 1.5f);
    int32_t id = 777;
    ASSERT_TRUE(c.AddObject(&r, &id));
    EXPECT_EQ(id, 777);  // not written
    EXPECT_EQ(r.instanceId, -1);
    EXPECT_EQ(S().filterEffect, 7 + 60 * 30000 / 100);
    const ObjectInstance& f = Scene().m_Filter;
    EXPECT_EQ(f.model, c.m_pRenderer->m_pFilter.get());
    EXPECT_EQ(f.position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(f.scale, 1.5f);
    // Added again: the single instance is replaced and its effect counted once.
    ASSERT_TRUE(c.AddObject(&r, &id));
    EXPECT_EQ(S().filterEffect, 7 + 18000);
    ObjectRecord out;
    ASSERT_TRUE(c.RemoveObject(-1, MODEL_FILTER, &out));
    EXPECT_EQ(S().filterEffect, 7);
    EXPECT_EQ(out.scale, 1.5f);
    EXPECT_EQ(c.m_pRenderer->m_pFilter, nullptr);
    EXPECT_EQ(Scene().m_Filter.model, nullptr);
}

TEST_F(ControllerScene, AnAutofeederRunsAnEngineTimer) {
    ASSERT_TRUE(Load("equipment/autofeeder.b3dx", 0, MODEL_AUTOFEEDER));
    ObjectRecord r = Object(321, MODEL_AUTOFEEDER, 0, 0, 0);
    r.timerMinutes = 3;
    int32_t id = 0;
    ASSERT_TRUE(c.AddObject(&r, &id));
    ASSERT_EQ(S().timerCount, 1);
    EXPECT_EQ(S().timer[0].minutes, 3 * 1440);
    ObjectEquipment* eq = ObjectEquipment::Of(&Scene().m_Autofeeder);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->timerId, S().timer[0].id);
    // The day counter follows the timer every frame.
    S().timer[0].minutes = 2 * 1440 + 1439;
    TankFrameInput in;
    TankFrameOptions opt;
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(Scene().m_Autofeeder.auxIndex, 2);
    // Replaced: one timer still.
    ASSERT_TRUE(c.AddObject(&r, &id));
    EXPECT_EQ(S().timerCount, 1);
    ObjectRecord out;
    ASSERT_TRUE(c.RemoveObject(-1, MODEL_AUTOFEEDER, &out));
    EXPECT_EQ(S().timerCount, 0);
    EXPECT_EQ(out.timerMinutes, 3);
}

TEST_F(ControllerScene, TheMainLightIsReplacedAndHangsAboveTheWater) {
    ASSERT_TRUE(Load("equipment/light_60.b3dx", 301, MODEL_MAIN_LIGHT));
    ObjectRecord a = Object(301, MODEL_MAIN_LIGHT, 30, 40, 15);
    int32_t id = 777;
    ASSERT_TRUE(c.AddObject(&a, &id));
    ObjectRecord b = Object(301, MODEL_MAIN_LIGHT, 20, 41, 10, 1.25f);
    ASSERT_TRUE(c.AddObject(&b, &id));
    EXPECT_EQ(id, 777);
    const ObjectInstance& light = Scene().m_MainLight;
    EXPECT_EQ(light.position, D3DXVECTOR3(20, 41, 10));
    EXPECT_EQ(light.scale, 1.25f);
    EXPECT_EQ(light.record.instanceId, -1);
    EXPECT_EQ(light.model, c.m_pRenderer->m_pMainLight.get());
    b.x = 25;
    ASSERT_TRUE(c.MoveObject(-1, &b));
    const float water = c.m_pRenderer->TankModel()->m_vBoundsMax.y;
    EXPECT_EQ(b.y, water + 10.0f);
    EXPECT_EQ(light.position, D3DXVECTOR3(25, water + 10.0f, 10));
    ObjectRecord out;
    EXPECT_TRUE(c.GetObjectRecord(-1, MODEL_MAIN_LIGHT, &out));
    EXPECT_EQ(out.x, 25.0f);
}

TEST_F(ControllerScene, MovingADecorationRebuildsEveryObstacle) {
    ASSERT_TRUE(Load("basic/stones.b3dx", 101, MODEL_BASIC));
    ASSERT_TRUE(Load("basic/castle.b3dx", 103, MODEL_BASIC));
    ASSERT_TRUE(Load("basic/ribbongrass.plnx", 201, MODEL_PLANT));
    ObjectRecord stones = Object(101, MODEL_BASIC, 10, 0, 10);
    ObjectRecord castle = Object(103, MODEL_BASIC, 30, 0, 15, 0.5f);
    ObjectRecord plant = Object(201, MODEL_PLANT, 50, 0, 20);
    int32_t stonesId, castleId, plantId;
    ASSERT_TRUE(c.AddObject(&stones, &stonesId));
    ASSERT_TRUE(c.AddObject(&castle, &castleId));
    ASSERT_TRUE(c.AddObject(&plant, &plantId));
    const int32_t total = S().sphereCount;
    const int32_t tank = TankSpheres();
    const tank::CModelMarkers& sm = Markers(MODEL_BASIC, 0);
    // Scrambled state that the rebuild must replace.
    S().sphere[0].x = -1;
    stones.x = 20;
    stones.scale = 3.0f;
    ASSERT_TRUE(c.MoveObject(stonesId, &stones));
    EXPECT_EQ(S().sphereCount, total);
    for (int32_t i = 0; i < tank; ++i)
        EXPECT_EQ(S().sphere[i].x, ToEngine(c.m_pRenderer->TankModel()->m_pMarkers->spheres[i].x));
    const sim::ObstacleSphere& moved = S().sphere[tank];
    EXPECT_EQ(moved.x, ToEngine(sm.spheres[0].x * 3 + 20));
    EXPECT_EQ(moved.radius, ToEngine(sm.spheres[0].radius * 3));
    const sim::ObstacleSphere& castleFirst = S().sphere[tank + sm.spheres.size()];
    EXPECT_EQ(castleFirst.x, ToEngine(Markers(MODEL_BASIC, 1).spheres[0].x * 0.5f + 30));

    // A moved plant moves in the engine too.
    plant.x = 40;
    ASSERT_TRUE(c.MoveObject(plantId, &plant));
    EXPECT_EQ(S().plant[0].position[0], 400000);
    EXPECT_EQ(c.m_pRenderer->FindPlantInstance(plantId)->position.x, 40.0f);

    // Removing a decoration takes its spheres out.
    ObjectRecord out;
    ASSERT_TRUE(c.RemoveObject(stonesId, MODEL_BASIC, &out));
    EXPECT_EQ(S().sphereCount, total - static_cast<int32_t>(sm.spheres.size()));
    EXPECT_EQ(out.scale, 3.0f);
}

}  // namespace
