// The frame render's per-frame work: lights, light beams, the render list with its depth order and
// work groups, the view and the shader constants of a frame, and the frame counters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FrameFixture.h"
#include "d3dx9/math_functions.h"

using namespace tanktest;

namespace {

class FrameRender : public FrameFixture {
protected:
    // The main light model placed in the tank, with one light record of known values.
    void PlaceMainLight(bool switchedOn, float x = 30) {
        CBaseTankObject_DX* model = Load("equipment/light_60.b3dx", MODEL_MAIN_LIGHT);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->m_pMarkers && !model->m_pMarkers->lights.empty());
        tank::MarkerLightRecord& l = model->m_pMarkers->lights.front();
        l.values[0] = 1, l.values[1] = -2, l.values[2] = 3;
        l.values[3] = 0, l.values[4] = -1, l.values[5] = 0;
        l.colour[0] = 0.9f, l.colour[1] = 0.8f, l.colour[2] = 0.7f;
        l.more[0] = 0.6f, l.more[1] = 0.4f;
        ObjectInstance& ml = r.m_Scene.m_MainLight;
        ml.position = D3DXVECTOR3(x, 40, 15);
        ml.record.switchedOn = switchedOn ? 1 : 0;
    }
    bool Listed(const SceneInstance* e) const {
        for (int32_t i = 0; i < r.m_nRenderCount; ++i)
            if (r.m_pRenderList[i] == e) return true;
        return false;
    }
    size_t ListedOf(int32_t category) const {
        size_t n = 0;
        for (int32_t i = 0; i < r.m_nRenderCount; ++i) n += r.m_pRenderList[i]->category == category;
        return n;
    }
};

TEST_F(FrameRender, MainLightSwitchGivesOneColouredLightAndStrongerAmbient) {
    struct Case {
        int32_t colour;
        float rgb[3];
    };
    const Case cases[] = {{0, {1, 1, 1}},
                          {1, {0.51f, 0.55f, 1.0f}},
                          {2, {1.0f, 0.62f, 0.26f}},
                          {7, {1.0f, 0.62f, 0.26f}}};
    r.m_fBrightness = 0.5f;
    r.m_bLightOn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        r.m_nLightColour = c.colour;
        ASSERT_TRUE(Render());
        ASSERT_EQ(r.m_nLights, 1);
        EXPECT_EQ(r.m_vLightPositions[0], D3DXVECTOR3(2000, 10000, -4000));
        EXPECT_EQ(r.m_vLightDirections[0], D3DXVECTOR3(0, -1, 0));
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(r.m_fLightColours[0][i], c.rgb[i]);
        EXPECT_FLOAT_EQ(r.m_fLightSpots[0][1], 0.3f);
        EXPECT_FLOAT_EQ(r.m_fLightSpots[0][3], 0.1f);
        // Ambient 0.4 of the brightness.
        EXPECT_FLOAT_EQ(r.m_fAmbient[0], 0.2f);
        EXPECT_FLOAT_EQ(r.m_fAmbient[2], 0.2f);
        EXPECT_FLOAT_EQ(r.m_fAmbient[3], 0.4f);
        EXPECT_EQ(r.m_Context.pOverlayStaticShader, r.m_pStaticCausticShader);
        // Light 0's constants: the spot and the colour times the brightness; light 1's all zero.
        ASSERT_FALSE(dev.recording->draws.empty());
        const auto& k = dev.recording->draws.back().constants;
        EXPECT_FLOAT_EQ(k[32][2], 0.2f);
        EXPECT_FLOAT_EQ(k[33][0], c.rgb[0] * 0.5f);
        EXPECT_FLOAT_EQ(k[33][2], c.rgb[2] * 0.5f);
        EXPECT_FLOAT_EQ(k[33][3], 1.0f);
        for (int reg = 40; reg < 44; ++reg)
            for (int i = 0; i < 4; ++i) EXPECT_EQ(k[reg][i], 0.0f) << reg;
    }
}

TEST_F(FrameRender, WithoutAnyLightOnlyFogColoursTheNormalView) {
    r.m_fBrightness = 0.5f;
    ASSERT_TRUE(Render());
    EXPECT_EQ(r.m_nLights, 0);
    EXPECT_EQ(r.m_fAmbient[0], 0.0f);
    EXPECT_EQ(r.m_fAmbient[1], 0.0f);
    EXPECT_EQ(r.m_fAmbient[2], 0.0f);
    EXPECT_FLOAT_EQ(r.m_fAmbient[3], 0.3f);
    EXPECT_EQ(r.m_Context.pOverlayStaticShader, nullptr);  // no caustic light
    EXPECT_EQ(r.m_Context.pConstant22, r.m_fAmbient);
    // In placement views the scene keeps a dim ambient.
    TankFrameOptions placing;
    placing.renderMode = 1;
    ASSERT_TRUE(Render(placing));
    EXPECT_FLOAT_EQ(r.m_fAmbient[0], 0.15f);
    EXPECT_FLOAT_EQ(r.m_fAmbient[3], 0.3f);
}

TEST_F(FrameRender, SwitchedOnObjectsLendTheirLightRecordsUpToTwo) {
    PlaceMainLight(true);
    ObjectInstance* lamp1 = AddBasic("equipment/light_60.b3dx", {5, 0, 6}, true);
    ObjectInstance* lamp2 = AddBasic("equipment/light_60.b3dx", {7, 0, 8}, true);
    ASSERT_TRUE(lamp1 && lamp2);
    ASSERT_TRUE(Render());
    ASSERT_EQ(r.m_nLights, 2);
    // The main light's record at the instance position (1, -2, 3) + (30, 40, 15), its cone from the record.
    EXPECT_EQ(r.m_vLightPositions[0], D3DXVECTOR3(31, 38, 18));
    EXPECT_FLOAT_EQ(r.m_fLightSpots[0][0], 1.0f);
    EXPECT_FLOAT_EQ(r.m_fLightSpots[0][1], 0.6f);
    EXPECT_FLOAT_EQ(r.m_fLightSpots[0][2], 0.4f);
    EXPECT_NEAR(r.m_fLightSpots[0][3], 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(r.m_fLightColours[0][1], 0.8f);
    // The first object in list order gives the second light; the third light is dropped.
    const tank::MarkerLightRecord& record = lamp1->model->m_pMarkers->lights.front();
    const D3DXVECTOR3 offset(record.values[0], record.values[1], record.values[2]);
    EXPECT_EQ(r.m_vLightPositions[1], lamp1->position + offset);
    EXPECT_TRUE(r.m_bLightShines);
    EXPECT_TRUE(Listed(&r.m_Scene.m_MainLight));
    EXPECT_EQ(ListedOf(MODEL_LIGHT_BEAM), 24u);
    r.m_bLightOn = 1;  // the switch replaces the main light model
    ASSERT_TRUE(Render());
    EXPECT_FALSE(Listed(&r.m_Scene.m_MainLight));
    EXPECT_EQ(r.m_nLights, 1);
    EXPECT_EQ(r.m_vLightPositions[0], D3DXVECTOR3(2000, 10000, -4000));
    r.m_bLightOn = 0;

    // Switched off: the main light lends nothing, the objects both; the main light is drawn.
    r.m_Scene.m_MainLight.record.switchedOn = 0;
    lamp1->record.switchedOn = 0;
    ASSERT_TRUE(Render());
    ASSERT_EQ(r.m_nLights, 1);
    EXPECT_EQ(r.m_vLightPositions[0], lamp2->position + offset);
    EXPECT_TRUE(r.m_bLightPresent);
    EXPECT_FALSE(r.m_bLightShines);
    EXPECT_TRUE(Listed(&r.m_Scene.m_MainLight));
    EXPECT_EQ(ListedOf(MODEL_LIGHT_BEAM), 0u);
    EXPECT_EQ(r.m_Context.pOverlayStaticShader, nullptr);
}

TEST_F(FrameRender, AMainLightNotPlacedIsNoLight) {
    PlaceMainLight(true, -1);
    ASSERT_TRUE(Render());
    EXPECT_FALSE(r.m_bLightPresent);
    EXPECT_EQ(r.m_nLights, 0);
    EXPECT_FALSE(Listed(&r.m_Scene.m_MainLight));
}

TEST_F(FrameRender, BeamsRespawnOnTheSurfaceAndDrift) {
    r.m_bLightOn = 1;
    ASSERT_TRUE(Render());
    const float eighth = tank->m_vBoundsMax.x / 8;
    for (int i = 0; i < CSceneInstances::kMaxBeams; ++i) {
        SCOPED_TRACE(i);
        const LightBeam& b = r.m_Scene.m_Beams[i];
        EXPECT_TRUE(b.lifetime == 1 || b.lifetime == 2 || b.lifetime == 3 || b.lifetime == 4);
        EXPECT_EQ(b.timeLeft, b.lifetime);
        EXPECT_FLOAT_EQ(b.intensity, 0.5f + b.lifetime / 10);
        EXPECT_GE(b.scale, 0.5f);
        EXPECT_LE(b.scale, 1.4f);
        EXPECT_GE(b.drift, 0.5f);
        EXPECT_LE(b.drift, 1.4f);
        EXPECT_EQ(b.position.y, tank->m_vBoundsMax.y);
        EXPECT_GE(b.position.x, eighth * (i % 8));
        EXPECT_LT(b.position.x, eighth * (i % 8 + 1));
    }
    EXPECT_EQ(ListedOf(MODEL_LIGHT_BEAM), 24u);

    const LightBeam& now = r.m_Scene.m_Beams[3];
    struct {
        float timeLeft, drift, scale;
        D3DXVECTOR3 position;
    } before = {now.timeLeft, now.drift, now.scale, now.position};
    r.m_Scene.m_Beams[5].timeLeft = 0.05f;  // runs out in this frame
    r.m_fFrameTime = 0.1f;
    ASSERT_TRUE(Render());
    const LightBeam& b = r.m_Scene.m_Beams[3];
    EXPECT_FLOAT_EQ(b.timeLeft, before.timeLeft - 0.1f);
    EXPECT_FLOAT_EQ(b.position.x, before.position.x - 0.1f * before.drift);
    EXPECT_FLOAT_EQ(b.position.z, before.position.z - 0.1f * before.drift);
    EXPECT_FLOAT_EQ(b.position.y, before.position.y);
    EXPECT_FLOAT_EQ(b.scale, before.scale + 0.1f / 15);
    EXPECT_EQ(r.m_Scene.m_Beams[5].timeLeft, r.m_Scene.m_Beams[5].lifetime);

    TankFrameOptions noBeams;
    noBeams.beams = 0;
    ASSERT_TRUE(Render(noBeams));
    EXPECT_EQ(ListedOf(MODEL_LIGHT_BEAM), 0u);
}

TEST_F(FrameRender, BeamAlphaRisesToHalfLifeAndFadesNearTheWalls) {
    r.m_bLightOn = 1;
    r.m_fBrightness = 0.5f;
    ASSERT_TRUE(Render());
    LightBeam b;
    b.lifetime = 4;
    b.intensity = 0.9f;
    b.position = D3DXVECTOR3(30, tank->m_vBoundsMax.y, 15);  // well inside the light's cone
    struct Case {
        const char* what;
        float timeLeft, x, far1, far2, expected;
    };
    const float full = 0.9f * 0.6f * 0.5f;
    const Case cases[] = {
        {"birth", 4, 30, -1, 1, 0},
        {"half life", 2, 30, -1, 1, full},
        {"three quarters", 1, 30, -1, 1, full * 0.5f},
        {"quarter", 3, 30, -1, 1, full * 0.5f},
        {"2 units into the left fade", 2, 4, -1, 1, full * 0.6f},
        {"beyond the left wall", 2, -1, -1, 1, 0},
        {"2 units into the right fade", 2, 54, -1, 3, full * 0.6f},
        {"beyond the right wall", 2, 61, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.timeLeft = c.timeLeft;
        b.position.x = c.x;
        EXPECT_NEAR(r.BeamAlpha(b, c.far1, c.far2), c.expected, 1e-5f);
    }
    // Outside the outer cone (cosine 0.2) a beam has no light.
    b.timeLeft = 2;
    b.position = D3DXVECTOR3(30000, 10000, -4000);
    EXPECT_EQ(r.BeamAlpha(b, -1, 1), 0.0f);
}

TEST_F(FrameRender, BeamQuadSlantsAwayFromTheLight) {
    const D3DXVECTOR3 at(10, 32, 10), light(10, 42, 15);
    float f1 = 0, f2 = 0;
    ASSERT_TRUE(r.BuildBeamQuad(&at, &light, 1.5f, 16, &f1, &f2));
    // d = normalise(b - (0, 10, 5)) with z then dropped.
    const float n = std::sqrt(1.5f * 1.5f + 100 + 25);
    const D3DXVECTOR3 b1(-1.5f, 0, 0), b2(1.5f, 0, 0);
    const D3DXVECTOR3 e1(-1.5f - 1.5f / n * 16, -10 / n * 16, 0), e2(1.5f + 1.5f / n * 16, -10 / n * 16, 0);
    EXPECT_NEAR(f1, e1.x, 1e-5f);
    EXPECT_NEAR(f2, e2.x, 1e-5f);
    void* p = nullptr;
    IDirect3DVertexBuffer9* vb = r.m_pBeam->m_pStaticBuffers[0];
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_READONLY), S_OK);
    const auto* v = static_cast<const ModelVertex*>(p);
    const D3DXVECTOR3 order[6] = {e2, b1, b2, e2, e1, b1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i].x, order[i].x, 1e-5f) << i;
        EXPECT_NEAR(v[i].y, order[i].y, 1e-5f) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
    }
    vb->Unlock();
    r.DeleteModel(MODEL_LIGHT_BEAM, 0);
    EXPECT_FALSE(r.BuildBeamQuad(&at, &light, 1.5f, 16, &f1, &f2));
}

TEST_F(FrameRender, RenderListHoldsTheLivingSortedFarthestFirst) {
    FishInstance* nearFish = AddFish(1, {10, 10, 3});
    FishInstance* dead = AddFish(2, {10, 10, 20}, true);
    FishInstance* bred = AddFish(3, {20, 10, 25}, false, true);
    FishInstance* farFish = AddFish(4, {30, 10, 28});
    ObjectInstance* castle = AddBasic("basic/castle.b3dx", {20, 0, 15});
    ObjectInstance* stones = AddBasic("basic/stones.b3dx", {40, 0, 15});  // the same depth as the castle
    SceneInstance food(MODEL_FOOD);
    food.position = D3DXVECTOR3(5, 20, 12);
    ASSERT_TRUE(r.AddFood(food));
    Load("equipment/filter.b3dx", MODEL_FILTER);
    r.m_Scene.m_Filter.position = D3DXVECTOR3(50, 0, 27);
    ASSERT_TRUE(Render());
    EXPECT_FALSE(Listed(dead));
    ASSERT_EQ(r.m_nRenderCount, 7);  // 3 fish, 2 objects, the food, the filter; no main light, no autofeeder
    const SceneInstance* expected[7] = {farFish, &r.m_Scene.m_Filter,  bred,    castle,
                                        stones,  &r.m_Scene.m_Food[0], nearFish};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.m_pRenderList[i], expected[i]) << i;
    for (int i = 0; i + 1 < 7; ++i) EXPECT_GE(r.m_fRenderKeys[i], r.m_fRenderKeys[i + 1]);
}

TEST_F(FrameRender, WorkGroupsStartFromTheFrameSlotAndAddTheLoads) {
    FishInstance* a = AddFish(1, {10, 10, 3});
    FishInstance* b = AddFish(2, {10, 10, 5});
    r.m_nFrameSlot = 2;
    ASSERT_TRUE(Render());
    const int32_t load = a->buffers->m_nWorkLoad;
    ASSERT_GT(load, 0);
    // Both new instances join the frame's group 2 and were animated in it.
    EXPECT_EQ(a->buffers->m_nNextWorkGroup, 2);
    EXPECT_EQ(b->buffers->m_nNextWorkGroup, 2);
    EXPECT_EQ(a->buffers->m_nWorkGroup, 2);
    EXPECT_EQ(r.m_Scene.m_nGroupLoads[0], 0);
    EXPECT_EQ(r.m_Scene.m_nGroupLoads[1], 2);
    EXPECT_EQ(r.m_Scene.m_nGroupLoads[2], 1 + 2 * load);
    EXPECT_EQ(r.m_Scene.m_nGroupLoads[3], 3);
    // Next frame, in table order (before the depth sort): a takes the least loaded group 0, then b
    // the least loaded of load, 2, 1, 3.
    ASSERT_TRUE(Render());
    EXPECT_EQ(a->buffers->m_nNextWorkGroup, 0);
    EXPECT_EQ(b->buffers->m_nNextWorkGroup, load <= 1 ? 0 : 2);
}

TEST_F(FrameRender, ViewAndPerFrameConstants) {
    r.m_vCamera = D3DXVECTOR3(30, 14, 60);
    r.m_bLightOn = 1;
    r.m_fBrightness = 0.5f;
    r.m_fTotalTime = 25.0f;
    r.UpdateFog(12, 0, 1.0f);
    ASSERT_TRUE(Render());
    // Angles 0: the camera point (x, y, -d); the view moves it to the origin and scales by 1 / 1.25.
    EXPECT_EQ(r.m_vCameraPoint, D3DXVECTOR3(30, 14, -60));
    const D3DXMATRIX& v = r.m_matView;
    EXPECT_FLOAT_EQ(v._11, 0.8f);
    EXPECT_FLOAT_EQ(v._22, 0.8f);
    EXPECT_FLOAT_EQ(v._33, 0.8f);
    EXPECT_FLOAT_EQ(v._41, -24.0f);
    EXPECT_FLOAT_EQ(v._42, -11.2f);
    EXPECT_FLOAT_EQ(v._43, 48.0f);
    EXPECT_EQ(v._12, 0.0f);

    // A draw of the tank (world = identity) sees the frame's constants.
    const auto* tankDraw = &dev.recording->draws.back();
    ASSERT_FALSE(dev.recording->draws.empty());
    const auto& k = tankDraw->constants;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k[0][i], 0.0f);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(k[12 + row][col], v.m[col][row]) << row << col;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k[21][i], 1.0f);
    const float fogStart = 60 / 1.2f, fogEnd = 1.06f * 10 * tank->m_vBoundsMax.z + 60;
    EXPECT_FLOAT_EQ(k[23][0], 0.5f);
    EXPECT_FLOAT_EQ(k[23][1], fogEnd);
    EXPECT_NEAR(k[23][2], 1 / (fogEnd - fogStart), 1e-7f);
    EXPECT_EQ(k[23][3], 0.0f);
    EXPECT_FLOAT_EQ(k[24][0], 0.05f);
    EXPECT_FLOAT_EQ(k[24][1], 0.05f);
    EXPECT_FLOAT_EQ(k[24][2], 0.25f);  // fraction of 25 / 20
    EXPECT_FLOAT_EQ(k[24][3], 0.25f);
    const float spot[4] = {1.0f, 0.3f, 0.2f, 0.1f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(k[32][i], spot[i]);
    EXPECT_FLOAT_EQ(k[33][0], 0.5f);
    EXPECT_FLOAT_EQ(k[33][3], 1.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(k[42][i], 0.0f);
        EXPECT_EQ(k[43][i], 0.0f);
    }
    EXPECT_EQ(r.m_Context.pView, &r.m_matView);
    EXPECT_EQ(r.m_Context.pProjection, &r.m_matProjection);
    EXPECT_EQ(r.m_Context.fogColour, r.m_FogColour);
    EXPECT_FLOAT_EQ(r.m_Context.fAmbient, 0.5f);
}

TEST_F(FrameRender, TurnedViewSwingsTheCameraAroundThePointOnTheGlass) {
    r.m_vCamera = D3DXVECTOR3(30, 14, 60);
    r.m_fTurn = 10;
    ASSERT_TRUE(Render());
    // (0, 0, d) turned by 10 degrees about y, moved by (x, y), z negated.
    const float a = 10 * 0.01745329238474369f;
    EXPECT_NEAR(r.m_vCameraPoint.x, 30 + 60 * std::sin(a), 1e-4f);
    EXPECT_NEAR(r.m_vCameraPoint.y, 14, 1e-4f);
    EXPECT_NEAR(r.m_vCameraPoint.z, -60 * std::cos(a), 1e-4f);
    // Points ahead of the camera lie inside all four side planes, points behind it outside one.
    D3DXVECTOR3 ahead(30, 14, 15), aside(200, 14, 15);
    for (const D3DXPLANE& p : r.m_FrustumPlanes) EXPECT_GT(D3DXPlaneDotCoord(&p, &ahead), 0);
    bool outside = false;
    for (const D3DXPLANE& p : r.m_FrustumPlanes) outside |= D3DXPlaneDotCoord(&p, &aside) < 0;
    EXPECT_TRUE(outside);
}

TEST_F(FrameRender, CountersCausticFramesTwentyASecondAndFourFrameSlots) {
    r.m_fFrameTime = 0.02f;
    const int32_t frames = r.m_pCausticsHolder->m_nTextureCount;
    ASSERT_EQ(frames, 16);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(Render());  // one second
    EXPECT_EQ(r.m_nTickCounter, 20);
    EXPECT_EQ(r.m_nCausticFrame, 20 % frames);
    EXPECT_EQ(r.m_nFrameSlot, 50 % 4);
    // A frame draws with the caustic frame of its start.
    const int32_t index = r.m_nCausticFrame;
    ASSERT_TRUE(Render());
    EXPECT_EQ(r.m_Context.pOverlayTexture, r.m_pCausticsHolder->Texture(index));
    EXPECT_NE(r.m_Context.pOverlayTexture, nullptr);

    // The tick counter wraps at 65536; the frame slot at 4.
    r.m_nTickCounter = 65535;
    r.m_fCausticTimer = 0;
    r.m_nFrameSlot = 3;
    ASSERT_TRUE(Render());
    EXPECT_EQ(r.m_nTickCounter, 0);
    EXPECT_EQ(r.m_nFrameSlot, 0);
    // A long frame advances one caustic frame and starts the timer afresh.
    r.m_fFrameTime = 0.5f;
    const int32_t before = r.m_nCausticFrame;
    ASSERT_TRUE(Render());
    EXPECT_EQ(r.m_nCausticFrame, (before + 1) % frames);
    EXPECT_FLOAT_EQ(r.m_fCausticTimer, 0.05f);
}

TEST_F(FrameRender, FishAnimateInTheirWorkGroupOrEveryFrameForTheFastAnimations) {
    FishInstance* slow = AddFish(1, {10, 10, 3});
    FishInstance* fast = AddFish(2, {10, 10, 5});
    fast->animationId = 35;
    for (FishInstance* f : {slow, fast}) f->buffers->m_nWorkGroup = f->buffers->m_nNextWorkGroup = 2;
    r.m_nFrameSlot = 0;
    ASSERT_TRUE(Render());
    EXPECT_EQ(slow->buffers->m_nSkippedFrames, 1);  // not its group: tweens on
    EXPECT_EQ(fast->buffers->m_nSkippedFrames, 0);
    EXPECT_EQ(r.m_nPickedFishId, -1);
}

TEST_F(FrameRender, PlantsSwayWithTheirEnginePlantWhileAnimationIsOn) {
    int32_t slot = 0;
    r.FindFreeModelSlot(MODEL_PLANT, &slot);
    ASSERT_NE(Load("basic/ribbongrass.plnx", MODEL_PLANT), nullptr);
    PlantInstance image;
    image.id = 5;
    image.slot = slot;
    image.position = D3DXVECTOR3(30, 0, 15);
    image.engineLink = 1;
    ASSERT_TRUE(r.AddPlantInstance(image));
    PlantInstance* plant = r.FindPlantInstance(5);
    ASSERT_NE(plant, nullptr);
    sim::PlantState engine[2] = {};
    for (int32_t& phase : engine[1].phase) phase = 700;
    r.m_pEnginePlants = engine;
    r.m_nEnginePlants = 2;
    const auto pose = [&] { return plant->buffers->m_Positions; };
    const auto same = [](const std::vector<MeshVec3>& a, const std::vector<MeshVec3>& b) {
        return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(MeshVec3)) == 0;
    };
    const std::vector<MeshVec3> still = pose();

    TankFrameOptions off;
    off.plantAnimation = 0;
    ASSERT_TRUE(Render(off));
    EXPECT_TRUE(same(pose(), still));
    ASSERT_TRUE(Render());
    const std::vector<MeshVec3> swayed = pose();
    EXPECT_FALSE(same(swayed, still));
    // An engine link outside the table poses the plant without sway.
    plant->engineLink = 2;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Render());
    EXPECT_TRUE(same(pose(), still));
}

TEST(FrameRenderNoDevice, RenderingWithoutADeviceFails) {
    CTankRenderer r;
    TankFrameOptions options;
    EXPECT_FALSE(r.RenderFrame(&options));
    EXPECT_EQ(r.m_nFrameSlot, 0);
}

}  // namespace
