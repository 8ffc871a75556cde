// One frame of the controller: time and ticks, requests, the copy of the simulation into the scene,
// the follow camera, the air stone and the device objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ControllerFixture.h"

using namespace tanktest;

namespace {

TEST(TankUnits, ConversionsBetweenEngineAndRenderer) {
    using namespace tankunits;
    EXPECT_EQ(ToEngine(1.23456f), 12345);
    EXPECT_EQ(ToEngine(-1.23456f), -12345);  // toward zero
    EXPECT_EQ(ToEngine(0.99999f), 9999);
    // Positions out of a damaged record saturate instead of overflowing.
    EXPECT_EQ(ToEngine(1e30f), INT32_MAX);
    EXPECT_EQ(ToEngine(-1e30f), INT32_MIN);
    EXPECT_EQ(ToEngine(std::nanf("")), 0);
    EXPECT_EQ(FactorToSize(0.5f), 8192);
    EXPECT_FLOAT_EQ(ToRenderer(123456), 12.3456f);
    EXPECT_FLOAT_EQ(AngleToDegrees(1024), 90.0f);
    EXPECT_FLOAT_EQ(AngleToDegrees(4096), 360.0f);
    EXPECT_FLOAT_EQ(AngleToDegrees(1), 0.087890625f);
    EXPECT_FLOAT_EQ(SizeToFactor(16384), 1.0f);
    EXPECT_FLOAT_EQ(SizeToFactor(8192), 0.5f);
    EXPECT_EQ(LevelToPercent(30000), 100);
    EXPECT_EQ(LevelToPercent(29999), 99);
    EXPECT_EQ(LevelToPercent(299), 0);
    EXPECT_EQ(PercentToLevel(100), 30000);
    EXPECT_EQ(PercentToLevel(37), 11100);
    EXPECT_EQ(FishKindId(3), 12);
    EXPECT_EQ(FishKindId(10003), 13);
    EXPECT_EQ(FishKindId(20004), 18);
}

TEST(TankUnits, PercentConversionsOfExtremeValuesDoNotOverflow) {
    using namespace tankunits;
    struct Case {
        int32_t level, percent;
    };
    const Case toPercent[] = {{INT32_MAX, 7158278}, {INT32_MIN, -7158278}, {-299, 0}, {-300, -1}};
    for (const Case& c : toPercent) EXPECT_EQ(LevelToPercent(c.level), c.percent) << c.level;
    const Case toLevel[] = {{-300, -1},
                            {2147483400, 7158278},
                            {INT32_MAX, 8000000},
                            {INT32_MIN, -8000000},
                            {INT32_MAX, INT32_MAX},
                            {INT32_MIN, INT32_MIN}};
    for (const Case& c : toLevel) EXPECT_EQ(PercentToLevel(c.percent), c.level) << c.percent;
}

class ControllerFrame : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        LoadTank();
        LoadShared();
        ASSERT_TRUE(Load("brine fish/guppy.fshx", 3, MODEL_FISH));
    }
    // The engine's ticks of one frame, counted by the tap strength that every tick lowers by 6.
    int32_t TicksOf(float dt, bool keepLong) {
        S().tapStrength = 60000;
        opt.keepLongFrames = keepLong;
        c.UpdateAndRender(dt, &in, &opt);
        return (60000 - S().tapStrength) / 6;
    }
    FishRecord Head(int32_t id) {
        FishRecord head;
        memcpy(static_cast<void*>(&head), c.m_pRenderer->FindFishInstance(id)->record, kFishRecordHeadSize);
        return head;
    }
    TankFrameInput in;
    TankFrameOptions opt;
};

TEST_F(ControllerFrame, TheTickBudget) {
    struct Case {
        float dt;
        bool keepLong;
        int32_t ticks;
    };
    for (const Case& k :
         {Case{0.2f, false, 6}, Case{0.2001f, false, 0}, Case{0.2001f, true, 6}, Case{0.0333f, false, 1},
          Case{0.0332f, false, 0}, Case{1.0f, true, 30}, Case{0.0f, false, 0}}) {
        c.m_fTickAccumulator = 0;
        EXPECT_EQ(TicksOf(k.dt, k.keepLong), k.ticks) << k.dt << " " << k.keepLong;
        EXPECT_GE(c.m_fTickAccumulator, 0.0f);
        EXPECT_LT(c.m_fTickAccumulator, tankunits::kTickSeconds);
    }
    // A dropped frame leaves the accumulator as it was; a kept one adds to it.
    c.m_fTickAccumulator = 0.03f;
    EXPECT_EQ(TicksOf(0.5f, false), 0);
    EXPECT_EQ(c.m_fTickAccumulator, 0.03f);
    EXPECT_EQ(TicksOf(0.0034f, false), 1);
    // The renderer's clocks.
    const float total = c.m_pRenderer->m_fTotalTime;
    c.UpdateAndRender(0.25f, &in, &opt);
    EXPECT_EQ(c.m_pRenderer->m_fFrameTime, 0.25f);
    EXPECT_EQ(c.m_pRenderer->m_fTotalTime, total + 0.25f);
}

TEST_F(ControllerFrame, TheTankTimeReachesTheFogAndTheCameraEases) {
    in.tankDays = 3;
    in.tankHours = 21;
    in.tankMinutes = 30;
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(c.m_pRenderer->m_nTankHours, 21);
    EXPECT_EQ(c.m_pRenderer->m_nTankMinutes, 30);
    // The request is kept between frames; a change of follow mode starts an eased move.
    EXPECT_FALSE(c.IsCameraMoving());
    const int32_t fish = AddFish(3);
    CameraRequest request;
    request.followMode = 1;
    request.targetFishId = fish;
    request.transitionSeconds = 1.0f;
    c.SetCameraRequest(&request);
    EXPECT_EQ(c.m_CameraRequest.targetFishId, fish);
    c.UpdateAndRender(0.1f, &in, &opt);
    EXPECT_TRUE(c.IsCameraMoving());
}

TEST_F(ControllerFrame, FoodMedicineAndWaterRequests) {
    const int32_t fish = AddFish(3);
    ASSERT_NE(fish, 0);
    S().waterQuality = 20000;
    in.dropFood = 1;
    in.foodX = 12.5f;
    in.foodY = 30.0f;
    in.foodZ = 4.25f;
    in.addMedicine = 1;
    ASSERT_TRUE(c.UpdateAndRender(0.0f, &in, &opt));
    EXPECT_EQ(S().foodCount, 1);
    EXPECT_EQ(S().food[0].point[0], 125000);
    EXPECT_EQ(S().food[0].point[2], 42500);
    EXPECT_EQ(S().food[0].pelletCount, 20);
    EXPECT_EQ(S().waterQuality, 18000);
    EXPECT_EQ(S().treated, 1);
    EXPECT_EQ(in.dropFood + in.addMedicine, 0);

    S().clock = 5000;
    in.changeWater = 1;
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(S().lastWaterChange, 5000);
    EXPECT_EQ(S().waterQuality, 27000);
    EXPECT_EQ(S().foodCount, 0);
    EXPECT_EQ(in.changeWater, 0);
}

TEST_F(ControllerFrame, TapsAndNudges) {
    const int32_t a = AddFish(3), b = AddFish(3);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    // A tap for all fish.
    in.tapGlass = 1;
    in.tapStrength = 800;
    in.tapX = 10.5f;
    in.tapY = 20.25f;
    in.tapZ = 99.0f;
    in.targetFishId = -1;
    S().tapFish = 7;
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(S().tapFish, -1);
    EXPECT_EQ(S().tapPoint[0], 105000);
    EXPECT_EQ(S().tapPoint[1], 202500);
    EXPECT_EQ(S().tapPoint[2], 0);
    EXPECT_GT(S().tapStrength, 0);
    EXPECT_EQ(in.tapGlass, 0);

    // A tap for one fish wins over the nudges.
    in.tapGlass = 1;
    in.nudgeFish = 1;
    in.targetFishId = b;
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(S().tapFish, c.m_pEngine->FindFish(b));
    EXPECT_EQ(S().fish[c.m_pEngine->FindFish(b)].nudgeCount, 0);

    // A nudge with no fish does nothing.
    const int32_t randomState = c.m_pEngine->Random().State();
    in.nudgeFish = 1;
    in.nudgeFishByMood = 1;
    in.targetFishId = -1;
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(S().fish[0].nudgeCount + S().fish[1].nudgeCount, 0);
    EXPECT_EQ(c.m_pEngine->Random().State(), randomState);
    EXPECT_EQ(in.nudgeFish + in.nudgeFishByMood, 0);

    for (uint8_t byMood : {0, 1}) {
        in.nudgeFish = !byMood;
        in.nudgeFishByMood = byMood;
        in.targetFishId = a;
        c.UpdateAndRender(0.0f, &in, &opt);
    }
    EXPECT_EQ(S().fish[c.m_pEngine->FindFish(a)].nudgeCount, 2);
    EXPECT_EQ(S().fish[c.m_pEngine->FindFish(b)].nudgeCount, 0);
    EXPECT_EQ(in.targetFishId, -1);
}

TEST_F(ControllerFrame, AQuietStepClearsTheRequestsButRunsNone) {
    const int32_t fish = AddFish(3);
    ASSERT_NE(fish, 0);
    c.UpdateAndRender(0.0f, &in, &opt);
    const D3DXVECTOR3 placed = c.m_pRenderer->FindFishInstance(fish)->position;
    const int32_t slot = c.m_pRenderer->m_nFrameSlot;

    in.dropFood = in.addMedicine = in.changeWater = in.tapGlass = in.nudgeFish = in.nudgeFishByMood = 1;
    in.targetFishId = fish;
    S().waterQuality = 20000;
    S().tapStrength = 0;
    S().fish[0].health = 15000;
    S().fish[0].position[0] += 50000;
    opt.quietStep = 1;
    EXPECT_TRUE(c.UpdateAndRender(0.0f, &in, &opt));
    EXPECT_EQ(in.dropFood + in.addMedicine + in.changeWater + in.tapGlass + in.nudgeFish + in.nudgeFishByMood, 0);
    EXPECT_EQ(in.targetFishId, -1);
    EXPECT_EQ(S().foodCount, 0);
    EXPECT_EQ(S().waterQuality, 20000);
    EXPECT_EQ(S().tapStrength, 0);
    EXPECT_EQ(S().fish[0].nudgeCount, 0);
    // The record head is refreshed, the instance does not move and nothing is rendered.
    EXPECT_EQ(Head(fish).healthPercent, 50);
    EXPECT_EQ(c.m_pRenderer->FindFishInstance(fish)->position, placed);
    EXPECT_EQ(c.m_pRenderer->m_nFrameSlot, slot);
}

TEST_F(ControllerFrame, TheFishRefreshFillsTheRecordHeads) {
    FishRecord r;
    r.speciesId = 3;
    r.snapshot = {};
    int32_t id = 0;
    ASSERT_TRUE(c.AddFish(true, 0, 0, &r, &id));  // newly hatched: 0 days of 30
    sim::FishState& f = S().fish[0];
    f.health = 15000;
    f.fullness = 29999;
    f.level96 = 300;
    f.breedingDrive = 30000;
    f.illness = 1;
    f.current.kind = sim::EBehaviourKind::QuickTurnRight;
    f.progress = 32768;
    f.displaySize = 8192;
    f.ageMinutes = 6 * 1440 + 100;
    f.position[0] = 123456;
    f.position[1] = 50000;
    f.position[2] = 70000;
    f.pitch = 1024;
    f.heading = 2048;
    f.roll = 512;
    c.UpdateAndRender(0.0f, &in, &opt);
    FishRecord h = Head(id);
    EXPECT_EQ(h.ill, 1);
    EXPECT_EQ(h.illChanged, 1);
    EXPECT_EQ(h.healthPercent, 50);
    EXPECT_EQ(h.fullnessPercent, 99);
    EXPECT_EQ(h.level96Percent, 1);
    EXPECT_EQ(h.breedingDrivePercent, 100);
    EXPECT_EQ(h.adult, 0);
    EXPECT_EQ(h.maturityDays, 30);
    EXPECT_EQ(h.daysToAdult, 24);
    EXPECT_FLOAT_EQ(h.growth, 1.1f - 0.2f * 24 / 30);
    const FishInstance* instance = c.m_pRenderer->FindFishInstance(id);
    EXPECT_EQ(instance->animationId, 6);
    EXPECT_EQ(instance->animationValue, 1024);
    EXPECT_EQ(instance->scale, 0.5f);
    EXPECT_EQ(instance->drives, S().fish[0].phase);
    EXPECT_FLOAT_EQ(instance->position.x, 12.3456f);
    EXPECT_FLOAT_EQ(instance->rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(instance->rotation.y, 180.0f);
    EXPECT_FLOAT_EQ(instance->rotation.z, 45.0f);
    // The first refresh fills all four frame slots.
    const InstanceBuffers& b = *instance->buffers;
    for (const D3DXVECTOR3& p : b.m_vSlotPosition) EXPECT_FLOAT_EQ(p.x, 12.3456f);
    EXPECT_FLOAT_EQ(b.m_vPosition.x, 12.3456f);

    // Later: the drawn transform is the one recorded four frames earlier.
    f.illness = 0;
    f.ageMinutes = 30 * 1440;
    f.current.kind = sim::EBehaviourKind::QuickTurnLeft;
    const int32_t slot = c.m_pRenderer->m_nFrameSlot;
    f.position[0] = 200000;
    c.UpdateAndRender(0.0f, &in, &opt);
    h = Head(id);
    EXPECT_EQ(h.ill, 0);
    EXPECT_EQ(h.adult, 1);
    EXPECT_EQ(h.becameAdult, 1);
    EXPECT_EQ(h.daysToAdult, 0);
    EXPECT_EQ(h.growth, 1.0f);
    EXPECT_EQ(instance->animationId, 7);
    EXPECT_FLOAT_EQ(instance->position.x, 20.0f);
    EXPECT_FLOAT_EQ(b.m_vPosition.x, 12.3456f);
    EXPECT_FLOAT_EQ(b.m_vSlotPosition[slot].x, 20.0f);
}

TEST_F(ControllerFrame, ANewbornFishGetsAnInstanceOfItsParentsModel) {
    FishRecord parent;
    const int32_t mother = AddFish(3, &parent);
    const int32_t orphan = AddFish(3);
    const int32_t young = AddFish(3);
    const int32_t after = AddFish(3);
    ASSERT_NE(after, 0);
    // Made by the simulation: no instances yet.
    FishRecord head;
    ASSERT_TRUE(c.m_pRenderer->RemoveFishInstance(orphan, reinterpret_cast<uint8_t*>(&head)));
    ASSERT_TRUE(c.m_pRenderer->RemoveFishInstance(young, reinterpret_cast<uint8_t*>(&head)));
    sim::FishState& o = S().fish[c.m_pEngine->FindFish(orphan)];
    o.newborn = 1;
    o.parentId = 999;  // no such fish
    sim::FishState& y = S().fish[c.m_pEngine->FindFish(young)];
    y.newborn = 1;
    y.parentId = mother;
    y.startClock = 4444;
    S().fish[c.m_pEngine->FindFish(after)].health = 3000;
    c.UpdateAndRender(0.0f, &in, &opt);

    EXPECT_LT(c.m_pEngine->FindFish(orphan), 0);
    EXPECT_EQ(c.m_NewbornRecord.snapshot.id, orphan);
    ASSERT_NE(c.m_pRenderer->FindFishInstance(young), nullptr);
    const FishRecord h = Head(young);
    EXPECT_EQ(h.bornInTank, 1);
    EXPECT_EQ(h.startClock, 4444);
    EXPECT_EQ(h.name[0], u'\0');
    EXPECT_EQ(h.speciesId, 3);
    EXPECT_EQ(h.engineFishId, young);
    EXPECT_EQ(S().fish[c.m_pEngine->FindFish(young)].newborn, 0);
    // The row behind the removed fish was refreshed as well.
    EXPECT_EQ(Head(after).healthPercent, 10);
    EXPECT_EQ(S().fishCount, 3);
}

TEST_F(ControllerFrame, AFollowedFishThatLeavesStopsTheCamera) {
    const int32_t fish = AddFish(3);
    ASSERT_NE(fish, 0);
    CameraRequest request;
    request.followMode = 1;
    request.targetFishId = fish;
    request.tilt = 1.0f;
    EXPECT_TRUE(c.SetCameraRequest(&request));
    EXPECT_EQ(S().followFish, c.m_pEngine->FindFish(fish));
    for (int32_t k = 1; k < 4; ++k) EXPECT_EQ(memcmp(c.m_FollowTarget[0], c.m_FollowTarget[k], sizeof(float) * 3), 0);
    const sim::FishState& f = S().fish[0];
    EXPECT_FLOAT_EQ(c.m_FollowTarget[0][0], S().followTarget[0] / 10000.0f);
    EXPECT_FLOAT_EQ(c.m_FollowTarget[0][2], (6 * f.smoothedSpeed - S().followTarget[2]) / 10000.0f);

    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(c.m_pRenderer->m_fTilt, 1.0f);
    EXPECT_EQ(c.m_pRenderer->m_nFollowedFishId, fish);

    FishRecord gone;
    ASSERT_TRUE(c.RemoveFish(fish, &gone));
    const D3DXVECTOR3 camera = c.m_pRenderer->m_vCamera;
    float targets[4][3];
    memcpy(targets, c.m_FollowTarget, sizeof targets);
    for (int32_t k = 0; k < 3; ++k) c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(c.m_pRenderer->m_fTilt, 1.0f);
    EXPECT_EQ(c.m_pRenderer->m_vCamera, camera);
    EXPECT_EQ(memcmp(targets, c.m_FollowTarget, sizeof targets), 0);

    // A free camera moves again.
    request.followMode = 0;
    request.targetFishId = -1;
    c.SetCameraRequest(&request);
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(c.m_pRenderer->m_fTilt, 2.0f);
}

TEST_F(ControllerFrame, PlantsAndBubbleSourcesAreLinkedById) {
    ASSERT_TRUE(Load("basic/ribbongrass.plnx", 201, MODEL_PLANT));
    int32_t plants[3], sources[3];
    for (int32_t i = 0; i < 3; ++i) {
        ObjectRecord p = Object(201, MODEL_PLANT, 10.0f + 10 * i, 0, 10);
        ASSERT_TRUE(c.AddObject(&p, &plants[i]));
        ObjectRecord s = Object(0, MODEL_BUBBLE_SOURCE, 10.0f + 10 * i, 1, 20);
        s.switchedOn = 2;
        ASSERT_TRUE(c.AddObject(&s, &sources[i]));
    }
    ObjectRecord out;
    ASSERT_TRUE(c.RemoveObject(plants[0], MODEL_PLANT, &out));
    ASSERT_TRUE(c.RemoveObject(sources[1], MODEL_BUBBLE_SOURCE, &out));
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(c.m_pRenderer->m_pEnginePlants, S().plant);
    EXPECT_EQ(c.m_pRenderer->m_nEnginePlants, 2);
    for (int32_t i : {1, 2}) {
        const PlantInstance* p = c.m_pRenderer->FindPlantInstance(plants[i]);
        ASSERT_NE(p, nullptr);
        ASSERT_GE(p->engineLink, 0);
        ASSERT_LT(p->engineLink, c.m_pRenderer->m_nEnginePlants);
        EXPECT_EQ(c.m_pRenderer->m_pEnginePlants[p->engineLink].id, plants[i]);
    }
    for (int32_t i : {0, 2}) {
        const BubbleInstance* b = c.m_pRenderer->FindBubbleInstance(sources[i]);
        ASSERT_NE(b, nullptr);
        const sim::BubbleSource* engine = nullptr;
        for (int32_t k = 0; k < S().bubbleSourceCount; ++k)
            if (S().bubbleSource[k].id == sources[i]) engine = &S().bubbleSource[k];
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(b->bubblePositions, &engine->bubble[0][0]);
        EXPECT_EQ(b->bubbleSizes, engine->bubbleSize);
        EXPECT_EQ(b->bubbleCount, engine->bubbleCount);
    }
}

TEST_F(ControllerFrame, FoodIsDrawnFourFramesAfterItWasRecorded) {
    S().foodCount = 1;
    sim::FoodDrop& d = S().food[0];
    for (int32_t p = 0; p < sim::kPelletsPerDrop; ++p) d.pellet[p][1] = 0;  // not in the water
    d.pellet[3][0] = 100000;
    d.pellet[3][1] = 150000;
    d.pellet[3][2] = 50000;
    d.pelletPitch[3] = 1000;
    d.pelletYaw[3] = 512;
    d.pellet[4][1] = S().box[1];  // at the water line: not drawn
    const int32_t slot = c.m_pRenderer->m_nFrameSlot;
    c.UpdateAndRender(0.0f, &in, &opt);
    EXPECT_EQ(c.GetInstanceCount(MODEL_FOOD), 0);
    const FoodSnapshotList& list = Scene().m_FoodSnapshots[slot];
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.positions[0], D3DXVECTOR3(10, 15, 5));
    EXPECT_EQ(list.vectors[0], D3DXVECTOR3(90 - 87, 45, 0));  // 1000 x 360 / 4096 = 87 whole degrees

    S().foodCount = 0;
    for (int32_t k = 0; k < 3; ++k) c.UpdateAndRender(0.0f, &in, &opt);
    ASSERT_EQ(c.m_pRenderer->m_nFrameSlot, slot);
    c.UpdateAndRender(0.0f, &in, &opt);
    ASSERT_EQ(c.GetInstanceCount(MODEL_FOOD), 1);
    EXPECT_EQ(Scene().m_Food[0].position, D3DXVECTOR3(10, 15, 5));
    EXPECT_EQ(Scene().m_Food[0].rotation, D3DXVECTOR3(3, 45, 0));
    EXPECT_EQ(Scene().m_Food[0].scale, 1.0f);
    EXPECT_EQ(Scene().m_Food[0].model, c.m_pRenderer->m_pFood.get());
}

TEST_F(ControllerFrame, AnAirStoneBurstsEveryPeriodForTenSeconds) {
    ASSERT_TRUE(Load("equipment/airstone.b3dx", 331, MODEL_BASIC));
    ObjectRecord r = Object(331, MODEL_BASIC, 10, 0, 5);
    int32_t id = -1;
    ASSERT_TRUE(c.AddObject(&r, &id));
    const int32_t source = ObjectEquipment::Of(c.m_pRenderer->FindBasicInstance(id))->SourceIds()[0];
    auto engineSource = [&]() -> const sim::BubbleSource& {
        for (int32_t k = 0; k < S().bubbleSourceCount; ++k)
            if (S().bubbleSource[k].id == source) return S().bubbleSource[k];
        return S().bubbleSource[0];
    };
    // Content air stone: period 5 s, emitter size 1.0 and rate 4. Frames of 0.5 s from time 0.
    struct Step {
        int32_t frame;
        int32_t size, rate;
    };
    const Step expected[] = {
        {1, 3 * 16384, 1},   // 0.5 s: whole seconds 0, a burst for 10 s
        {21, 3 * 16384, 1},  // 10.5 s: the burst's last frame
        {22, 16384, 2},      // 11.0 s: back to normal (rate halved)
        {29, 16384, 2},      // 14.5 s
        {30, 3 * 16384, 1},  // 15.0 s: the next multiple of 5
    };
    int32_t frame = 0;
    for (const Step& s : expected) {
        while (frame < s.frame) {
            c.UpdateAndRender(0.5f, &in, &opt);
            ++frame;
        }
        EXPECT_EQ(engineSource().size, s.size) << "frame " << frame;
        EXPECT_EQ(engineSource().rate, s.rate) << "frame " << frame;
    }
}

TEST_F(ControllerFrame, AnAirStoneWithoutAPeriodMakesNoBursts) {
    ASSERT_TRUE(Load("equipment/airstone.b3dx", 331, MODEL_BASIC));
    c.m_pRenderer->GetModel(MODEL_BASIC, 0)->m_nEquipmentValue = 0;
    ObjectRecord r = Object(331, MODEL_BASIC, 10, 0, 5);
    int32_t id = -1;
    ASSERT_TRUE(c.AddObject(&r, &id));
    for (int32_t k = 0; k < 4; ++k) c.UpdateAndRender(0.5f, &in, &opt);
    EXPECT_EQ(S().bubbleSource[0].size, 16384);
    EXPECT_EQ(S().bubbleSource[0].rate, 4);
}

TEST_F(ControllerFrame, DeviceObjectsSurviveAResetAndComeBackAfterADeletion) {
    CTankRenderer& r = *c.m_pRenderer;
    ASSERT_NE(r.m_pStaticShader, nullptr);
    IDirect3DVertexShader9* shader = r.m_pStaticShader;
    // A reset: only RestoreDeviceObjects; the shaders stay.
    EXPECT_EQ(c.RestoreDeviceObjects(1280, 720), S_OK);
    EXPECT_EQ(r.m_pStaticShader, shader);
    EXPECT_EQ(r.m_nBackBufferWidth, 1280);
    EXPECT_TRUE(c.UpdateAndRender(0.02f, &in, &opt));
    // The device deleted and made again.
    EXPECT_EQ(c.InvalidateDeviceObjects(), S_OK);
    EXPECT_EQ(r.m_pStaticShader, nullptr);
    EXPECT_EQ(c.InitDeviceObjects(dev.device), S_OK);
    EXPECT_EQ(c.RestoreDeviceObjects(800, 600), S_OK);
    EXPECT_NE(r.m_pStaticShader, nullptr);
    EXPECT_TRUE(c.UpdateAndRender(0.02f, &in, &opt));
}

}  // namespace
