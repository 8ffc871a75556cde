// The renderer core: its state after construction, the model slots, the scene reset, the view and
// projection of RestoreDeviceObjects and the device objects of InitDeviceObjects.
#include <gtest/gtest.h>

#include <cstring>

#include "FailingDevice.h"
#include "RendererFixture.h"
#include "d3dx9/math_functions.h"

using namespace tanktest;

namespace {

TEST(RendererCore, ConstructionState) {
    CTankRenderer r;
    EXPECT_EQ(r.m_nError, TCE_NONE);
    EXPECT_EQ(r.m_nFrameSlot, 0);
    EXPECT_EQ(r.m_nLights, 0);
    EXPECT_EQ(r.m_nTankHours, 12);
    EXPECT_EQ(r.m_nTankMinutes, 0);
    EXPECT_EQ(r.m_Scene.m_nNextInstanceId, 10000);
    EXPECT_EQ(r.m_nPickedFishId, -1);
    EXPECT_EQ(r.m_nFollowedFishId, -1);
    EXPECT_EQ(r.m_fTransitionLeft, -999.0f);
    EXPECT_EQ(r.m_vPickDirection, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(r.m_Material.Diffuse.r, 1.0f);
    EXPECT_EQ(r.m_Material.Ambient.a, 1.0f);
    EXPECT_EQ(r.m_Material.Power, 0.0f);
    EXPECT_NE(r.m_pBubbleStream, nullptr);
    EXPECT_EQ(r.m_pDevice, nullptr);
    EXPECT_EQ(r.m_nCausticFrame, 0);
    EXPECT_EQ(r.m_nTickCounter, 0);
    EXPECT_EQ(r.m_Scene.m_MainLight.category, MODEL_MAIN_LIGHT);
    EXPECT_EQ(r.m_Scene.m_Filter.category, MODEL_FILTER);
    EXPECT_EQ(r.m_Scene.m_Autofeeder.category, MODEL_AUTOFEEDER);
    for (const SceneInstance& food : r.m_Scene.m_Food) EXPECT_EQ(food.category, MODEL_FOOD);
    for (const LightBeam& beam : r.m_Scene.m_Beams) EXPECT_EQ(beam.category, MODEL_LIGHT_BEAM);
    for (int32_t c = 0; c <= MODEL_NONE; ++c) EXPECT_EQ(r.GetModel(c, 0), nullptr) << c;
}

TEST(RendererCore, ModelSlotsByCategory) {
    CTankRenderer r;
    // Fish, basic objects and plants: 50 slots, the first empty one is handed out.
    for (int32_t category : {MODEL_FISH, MODEL_BASIC, MODEL_PLANT}) {
        SCOPED_TRACE(category);
        EXPECT_EQ(r.GetModelSlotCount(category), 50);
        for (int32_t i = 0; i < 50; ++i) {
            int32_t index = -1;
            auto* slot = r.FindFreeModelSlot(category, &index);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(index, i);
            *slot = std::make_unique<CBasic3DObject_DX>();
        }
        int32_t index = -1;
        EXPECT_EQ(r.FindFreeModelSlot(category, &index), nullptr);
        EXPECT_NE(r.GetModel(category, 49), nullptr);
        EXPECT_EQ(r.GetModel(category, 50), nullptr);
        EXPECT_EQ(r.GetModel(category, -1), nullptr);
        EXPECT_FALSE(r.DeleteModel(category, 50));
        EXPECT_FALSE(r.DeleteModel(category, -1));
        EXPECT_TRUE(r.DeleteModel(category, 7));
        EXPECT_EQ(r.GetModel(category, 7), nullptr);
        EXPECT_TRUE(r.DeleteModel(category, 7));  // an empty slot
        ASSERT_NE(r.FindFreeModelSlot(category, &index), nullptr);
        EXPECT_EQ(index, 7);
    }
    // The single-model categories: the slot itself, loaded or not; the count says whether it is loaded.
    for (int32_t category = MODEL_TANK; category <= MODEL_AUTOFEEDER; ++category) {
        if (category == MODEL_PLANT) continue;
        SCOPED_TRACE(category);
        EXPECT_EQ(r.GetModelSlotCount(category), 0);
        EXPECT_TRUE(r.DeleteModel(category, 0));
        auto* slot = r.FindFreeModelSlot(category, nullptr);
        ASSERT_NE(slot, nullptr);
        *slot = category == MODEL_TANK ? std::unique_ptr<CBaseTankObject_DX>(new CTankObject_DX)
                                       : std::unique_ptr<CBaseTankObject_DX>(new CBasic3DObject_DX);
        EXPECT_EQ(r.GetModelSlotCount(category), 1);
        EXPECT_EQ(r.FindFreeModelSlot(category, nullptr), slot);
        EXPECT_EQ(r.GetModel(category, 0), slot->get());
        EXPECT_TRUE(r.DeleteModel(category, 0));
        EXPECT_EQ(r.GetModelSlotCount(category), 0);
    }
    for (int32_t category : {-1, int32_t(MODEL_NONE), 12}) {
        EXPECT_EQ(r.FindFreeModelSlot(category, nullptr), nullptr);
        EXPECT_EQ(r.GetModelSlotCount(category), 0);
        EXPECT_TRUE(r.DeleteModel(category, 0));
    }
}

class RendererCoreDevice : public RendererFixture {};

TEST_F(RendererCoreDevice, RestoreSetsViewAndProjectionForTheBackBuffer) {
    struct Case {
        int32_t width, height;
        float tanX;
    };
    for (const Case& c : {Case{800, 600, 4.0f / 12.0f}, Case{1280, 720, 0.44444445f}}) {
        SCOPED_TRACE(c.width);
        dev.recording->Clear();
        ASSERT_TRUE(r.RestoreDeviceObjects(c.width, c.height));
        EXPECT_NEAR(r.m_fTanX, c.tanX, 1e-6f);
        EXPECT_FLOAT_EQ(r.m_fTanY, 0.25f);
        EXPECT_EQ(r.m_nBackBufferWidth, c.width);
        EXPECT_EQ(r.m_nBackBufferHeight, c.height);
        EXPECT_NEAR(r.m_fNearHalfWidth, 3.0f * c.width / c.height, 1e-6f);
        EXPECT_FLOAT_EQ(r.m_fNearHalfHeight, 3.0f);
        // Perspective of width 2 x 3 x aspect and height 6 at the near plane 12, far plane 100000.
        const D3DXMATRIX& p = r.m_matProjection;
        EXPECT_NEAR(p._11, 12.0f / (3.0f * c.width / c.height), 1e-5f);
        EXPECT_FLOAT_EQ(p._22, 4.0f);
        EXPECT_NEAR(p._33, 100000.0f / (100000.0f - 12.0f), 1e-6f);
        EXPECT_NEAR(p._43, -12.0f * 100000.0f / (100000.0f - 12.0f), 1e-3f);
        EXPECT_FLOAT_EQ(p._34, 1.0f);
        // The placeholder view: the inverse of a uniform scale of 1.25.
        EXPECT_FLOAT_EQ(r.m_matView._11, 0.8f);
        EXPECT_FLOAT_EQ(r.m_matView._33, 0.8f);
        EXPECT_FLOAT_EQ(r.m_matView._41, 0.0f);
        EXPECT_EQ(dev.recording->Count("SetMaterial(1, 1, 1, 1"), 1u);
        for (const char* state : {"D3DRS_DIFFUSEMATERIALSOURCE", "D3DRS_SPECULARMATERIALSOURCE",
                                  "D3DRS_AMBIENTMATERIALSOURCE", "D3DRS_EMISSIVEMATERIALSOURCE"})
            EXPECT_EQ(dev.recording->Count(std::string("SetRenderState(") + state + ", 0)"), 1u) << state;
        EXPECT_EQ(dev.recording->Count("SetTransform(3)"), 1u);  // projection
    }
}

TEST_F(RendererCoreDevice, RestoreRefusesABackBufferWithoutArea) {
    EXPECT_FALSE(r.RestoreDeviceObjects(800, 0));
    EXPECT_FALSE(r.RestoreDeviceObjects(0, 600));
    EXPECT_NEAR(r.m_fTanX, 4.0f / 12.0f, 1e-6f);  // the last view stays
}

TEST_F(RendererCoreDevice, InitCreatesMarkerQuadDeclarationsShadersAndContext) {
    ASSERT_NE(r.m_pMarkerQuad, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(r.m_pMarkerQuad->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Size, 144u);
    EXPECT_EQ(desc.FVF, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(r.m_pMarkerQuad->Lock(0, 0, &p, D3DLOCK_READONLY), S_OK);
    const float* v = static_cast<const float*>(p);
    const float corners[6][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f},
                                 {0.5f, 0.5f},   {0.5f, -0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i * 6 + 0], corners[i][0]) << i;
        EXPECT_EQ(v[i * 6 + 1], 0.0f) << i;
        EXPECT_EQ(v[i * 6 + 2], corners[i][1]) << i;
        EXPECT_EQ(v[i * 6 + 4], 1.0f) << i;  // normal up
    }
    r.m_pMarkerQuad->Unlock();

    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = 0;
    ASSERT_EQ(r.m_pTweenDeclaration->GetDeclaration(elements, &count), S_OK);
    ASSERT_EQ(count, 7u);  // six elements and the end
    EXPECT_EQ(elements[3].Stream, 1);
    EXPECT_EQ(elements[3].UsageIndex, 1);
    EXPECT_EQ(elements[5].Offset, 24);
    ASSERT_EQ(r.m_pStaticDeclaration->GetDeclaration(elements, &count), S_OK);
    EXPECT_EQ(count, 4u);

    IDirect3DVertexShader9* shaders[4] = {r.m_pStaticShader, r.m_pStaticCausticShader, r.m_pTweenShader,
                                          r.m_pTweenCausticShader};
    for (auto* s : shaders) ASSERT_NE(s, nullptr);
    const ModelDrawContext& ctx = r.m_Context;
    EXPECT_EQ(ctx.pStaticShader, r.m_pStaticShader);
    EXPECT_EQ(ctx.pTweenShader, r.m_pTweenShader);
    EXPECT_EQ(ctx.pOverlayStaticShader, r.m_pStaticCausticShader);
    EXPECT_EQ(ctx.pOverlayTweenShader, r.m_pTweenCausticShader);
    EXPECT_EQ(ctx.pStaticDeclaration, r.m_pStaticDeclaration);
    EXPECT_EQ(ctx.pTweenDeclaration, r.m_pTweenDeclaration);
    EXPECT_EQ(ctx.pFootprintBuffer, nullptr);
    EXPECT_FLOAT_EQ(ctx.footprintColour[3], 0.6f);
    EXPECT_EQ(ctx.footprintColour[0], 0.0f);
    EXPECT_EQ(r.m_pDevice, dev.device);

    // A second set-up replaces the objects instead of leaking them; the release frees them all.
    const unsigned live = d3d9::LiveObjectCount();
    ASSERT_EQ(r.InitDeviceObjects(dev.device), S_OK);
    EXPECT_EQ(d3d9::LiveObjectCount(), live);
    EXPECT_EQ(r.InvalidateDeviceObjects(), S_OK);
    EXPECT_EQ(d3d9::LiveObjectCount(), live - 7);
    EXPECT_EQ(r.m_Context.pStaticShader, nullptr);
}

TEST_F(RendererCoreDevice, AFailingCreationReturnsItsResult) {
    struct Case {
        FailingDevice::Call call;
        int which;
        int shadersMade;  // shaders that exist afterwards
    };
    const Case cases[] = {
        {FailingDevice::Call::VertexBuffer, 0, 0}, {FailingDevice::Call::Declaration, 0, 0},
        {FailingDevice::Call::Declaration, 1, 0},  {FailingDevice::Call::Shader, 0, 0},
        {FailingDevice::Call::Shader, 2, 2},       {FailingDevice::Call::Shader, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.call) << "/" << c.which);
        FailingDevice failing(dev.device, c.call, c.which);
        CTankRenderer renderer;
        EXPECT_EQ(renderer.InitDeviceObjects(&failing), FailingDevice::kFailure);
        int made = 0;
        for (auto* s : {renderer.m_pStaticShader, renderer.m_pStaticCausticShader, renderer.m_pTweenShader,
                        renderer.m_pTweenCausticShader})
            made += s != nullptr;
        EXPECT_EQ(made, c.shadersMade);
        EXPECT_EQ(renderer.m_pMarkerQuad != nullptr, c.call != FailingDevice::Call::VertexBuffer);
    }
}

TEST_F(RendererCoreDevice, ResetSceneKeepsTheSharedModels) {
    LoadShared();
    LoadTank();
    Load("equipment/light_60.b3dx", MODEL_MAIN_LIGHT);
    Load("equipment/filter.b3dx", MODEL_FILTER);
    Load("equipment/autofeeder.b3dx", MODEL_AUTOFEEDER);
    AddFish(1, {10, 10, 10});
    AddBasic("basic/castle.b3dx", {20, 0, 15});
    r.m_bLightOn = 1;
    TankFrameOptions options;
    ASSERT_TRUE(r.RenderFrame(&options));
    ASSERT_EQ(r.m_nLights, 1);

    r.ResetScene();
    for (int32_t c : {MODEL_TANK, MODEL_MAIN_LIGHT, MODEL_FILTER, MODEL_AUTOFEEDER})
        EXPECT_EQ(r.GetModel(c, 0), nullptr) << c;
    EXPECT_EQ(r.GetModel(MODEL_FISH, 0), nullptr);
    EXPECT_EQ(r.GetModel(MODEL_BASIC, 0), nullptr);
    EXPECT_EQ(r.m_Scene.m_nFish, 0);
    EXPECT_EQ(r.m_Scene.m_nBasic, 0);
    EXPECT_EQ(r.m_nLights, 0);
    EXPECT_EQ(r.m_Scene.m_MainLight.model, nullptr);
    for (int32_t c : {MODEL_BUBBLE_SOURCE, MODEL_CAUSTICS_HOLDER, MODEL_LIGHT_BEAM, MODEL_FOOD})
        EXPECT_NE(r.GetModel(c, 0), nullptr) << c;

    // A new tank draws without reloading the shared models: caustics and beams included.
    LoadTank();
    dev.recording->Clear();
    ASSERT_TRUE(r.RenderFrame(&options));
    EXPECT_GT(dev.recording->draws.size(), 0u);
    size_t beamDraws = 0;
    for (const auto& d : dev.recording->draws)
        if (d.textures[0] == r.m_pBeam->Texture(0)) ++beamDraws;
    EXPECT_GT(beamDraws, 0u);
}

TEST_F(RendererCoreDevice, ReleaseAllFreesEverything) {
    const unsigned before = d3d9::LiveObjectCount();
    LoadShared();
    LoadTank();
    AddFish(1, {10, 10, 10});
    EXPECT_GT(d3d9::LiveObjectCount(), before);
    EXPECT_EQ(r.ReleaseAll(), S_OK);
    EXPECT_EQ(r.m_pBubbleStream, nullptr);
    for (int32_t c = 0; c < MODEL_NONE; ++c) EXPECT_EQ(r.GetModel(c, 0), nullptr) << c;
    EXPECT_EQ(r.m_pMarkerQuad, nullptr);
    // Only the device objects made before the fixture's renderer remain (the device itself).
    EXPECT_EQ(d3d9::LiveObjectCount(), before - 7);
}

}  // namespace
