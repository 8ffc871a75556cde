// The item preview: its projection into the preview rectangle, its light, its two passes, the states it
// leaves behind, and its release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CameraPickingFixture.h"
#include "d3d9/layer.h"
#include "d3dx9/math_functions.h"

namespace {

constexpr float kEps = 1e-4f;

void ExpectMatrix(const D3DMATRIX& got, const D3DXMATRIX& want) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], kEps * (1 + std::fabs(want.m[i][j])));
}

void ExpectConstant(const d3d9::RecordedDraw& d, int reg, float x, float y, float z, float w) {
    EXPECT_NEAR(d.constants[reg][0], x, kEps) << "c" << reg;
    EXPECT_NEAR(d.constants[reg][1], y, kEps) << "c" << reg;
    EXPECT_NEAR(d.constants[reg][2], z, kEps) << "c" << reg;
    EXPECT_NEAR(d.constants[reg][3], w, kEps) << "c" << reg;
}

DWORD State(IDirect3DDevice9* device, D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device->GetRenderState(s, &v);
    return v;
}

class TankPreview : public tanktest::CameraPickingFixture {
protected:
    void SetUp() override {
        CameraPickingFixture::SetUp();
        // Centre (200, 150) of 800 x 600: the image centre moves to (-0.5, +0.5).
        r.m_nPreviewLeft = 100;
        r.m_nPreviewTop = 50;
        r.m_nPreviewRight = 300;
        r.m_nPreviewBottom = 250;
    }
    CBaseTankObject_DX* Load(const char* path, int32_t category) {
        r.m_pPreviewModel = tanktest::ReadContentModel(dev.device, path, category, true);
        if (!r.m_pPreviewModel) return nullptr;
        if (category == MODEL_FISH || category == MODEL_PLANT) {
            r.m_pPreviewBuffers = std::make_unique<InstanceBuffers>();
            const bool built = category == MODEL_FISH ? static_cast<CFishObject_DX*>(r.m_pPreviewModel.get())
                                                            ->BuildVertexBuffers(dev.device, r.m_pPreviewBuffers.get())
                                                      : static_cast<CPlantObject_DX*>(r.m_pPreviewModel.get())
                                                            ->BuildVertexBuffers(dev.device, r.m_pPreviewBuffers.get());
            EXPECT_TRUE(built);
        }
        r.m_pPreviewModel->m_vPosition = D3DXVECTOR3(1, -2, 60);
        r.m_pPreviewModel->m_fScale = 2;
        return r.m_pPreviewModel.get();
    }
    bool Render(float turn = 90, int32_t animation = 5, int32_t value = 0) {
        const float rotation[3] = {0, turn, 0};
        dev.recording->Clear();
        return r.RenderPreview(rotation, animation, value);
    }
};

}  // namespace

TEST_F(TankPreview, WithoutAModelNothingIsDrawn) {
    EXPECT_FALSE(Render());
    EXPECT_TRUE(dev.recording->calls.empty());
}

TEST_F(TankPreview, TheTankIsProjectedIntoTheRectangleInTwoPassesAndTheSceneStatesReturn) {
    ASSERT_NE(Load("tanks/tank_60.tnkx", MODEL_TANK), nullptr);
    const ModelDrawContext before = r.m_Context;
    ASSERT_TRUE(Render());
    ASSERT_FALSE(dev.recording->calls.empty());
    EXPECT_EQ(dev.recording->calls.front(), "Clear(0, 0x2, 0x00000000, 1)");

    D3DXMATRIX perspective, shift, projection, camera, view;
    D3DXMatrixPerspectiveLH(&perspective, 8.0f, 6.0f, 12.0f, 100000.0f);  // 2 x (3 x 800 / 600) wide
    D3DXMatrixTranslation(&shift, -0.5f, 0.5f, 0);
    projection = perspective * shift;
    D3DXMatrixScaling(&camera, 1.25f, 1.25f, 1.25f);
    D3DXMatrixInverse(&view, nullptr, &camera);
    const float c30 = std::cos(30 * 3.14159265f / 180), s30 = std::sin(30 * 3.14159265f / 180);

    int opaque = 0, translucent = 0;
    ASSERT_FALSE(dev.recording->draws.empty());
    for (const d3d9::RecordedDraw& d : dev.recording->draws) {
        ExpectMatrix(d.projection, projection);
        ExpectMatrix(d.view, view);
        // Scale 2, turned 30 degrees about y.
        EXPECT_NEAR(d.world.m[0][0], 2 * c30, kEps);
        EXPECT_NEAR(d.world.m[0][2], -2 * s30, kEps);
        EXPECT_EQ(d.renderStates[D3DRS_FOGENABLE], 0u);
        EXPECT_NE(d.vertexShader, r.m_pStaticCausticShader);
        EXPECT_NE(d.vertexShader, r.m_pTweenCausticShader);
        ExpectConstant(d, 32, 1.0f, 0.3f, 0.2f, 0.1f);
        ExpectConstant(d, 33, 1, 1, 1, 1);
        ExpectConstant(d, 42, 0, 0, 0, 0);
        ExpectConstant(d, 43, 0, 0, 0, 0);
        if (d.renderStates[D3DRS_ALPHABLENDENABLE]) {
            ++translucent;
            EXPECT_EQ(d.renderStates[D3DRS_ALPHATESTENABLE], 1u);
            EXPECT_EQ(d.renderStates[D3DRS_ZWRITEENABLE], 0u);
        } else {
            EXPECT_EQ(translucent, 0) << "pass 0 draws come first";
            ++opaque;
            EXPECT_EQ(d.renderStates[D3DRS_ALPHATESTENABLE], 0u);
        }
    }
    EXPECT_GT(opaque, 0);       // floor and back
    EXPECT_GT(translucent, 0);  // inner sides and outer parts

    EXPECT_EQ(State(dev.device, D3DRS_FOGENABLE), 1u);
    EXPECT_EQ(State(dev.device, D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(State(dev.device, D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(State(dev.device, D3DRS_ALPHATESTENABLE), 0u);
    D3DMATRIX m;
    dev.device->GetTransform(D3DTS_VIEW, &m);
    ExpectMatrix(m, r.m_matView);
    dev.device->GetTransform(D3DTS_PROJECTION, &m);
    ExpectMatrix(m, r.m_matProjection);
    EXPECT_EQ(r.m_Context.pOverlayStaticShader, before.pOverlayStaticShader);
    EXPECT_EQ(r.m_Context.pOverlayTweenShader, before.pOverlayTweenShader);
    EXPECT_EQ(r.m_Context.pView, before.pView);
    EXPECT_EQ(r.m_Context.nLights, before.nLights);
}

TEST_F(TankPreview, AFishIsAnimatedNowAndTurnedAsAsked) {
    CBaseTankObject_DX* fish = Load("brine fish/guppy.fshx", MODEL_FISH);
    ASSERT_NE(fish, nullptr);
    ASSERT_TRUE(Render(90, 0, 512));
    EXPECT_EQ(fish->m_vRotation, D3DXVECTOR3(0, 90, 0));
    // Animated twice: both key frames written, the buffer index back where it started.
    EXPECT_EQ(r.m_pPreviewBuffers->m_bSlotsInitialised, 1);
    EXPECT_EQ(r.m_pPreviewBuffers->m_nCurrent, 0);
    ASSERT_FALSE(dev.recording->draws.empty());
    const d3d9::RecordedDraw& body = dev.recording->draws.front();
    EXPECT_NEAR(body.world.m[0][0], 0, kEps);   // a quarter turn about y
    EXPECT_NEAR(body.world.m[0][2], -2, kEps);  // at scale 2
    EXPECT_NEAR(body.world.m[3][2], 60, kEps);
    EXPECT_EQ(body.renderStates[D3DRS_ALPHABLENDENABLE], 0u);
    ExpectConstant(body, 22, 1, 1, 1, 1);  // full ambient
    ExpectConstant(body, 21, 1, 1, 1, 1);
    ExpectConstant(body, 0, 0, 0, 0, 0);
}

TEST_F(TankPreview, PlantsAndDecorationsAreDrawnUnrotated) {
    for (const auto& [path, category] :
         {std::pair{"basic/broadsword.plnx", MODEL_PLANT}, std::pair{"basic/castle.b3dx", MODEL_BASIC}}) {
        SCOPED_TRACE(path);
        CBaseTankObject_DX* model = Load(path, category);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(Render(90));
        EXPECT_EQ(model->m_vRotation, D3DXVECTOR3(0, 0, 0));
        ASSERT_FALSE(dev.recording->draws.empty());
        for (const d3d9::RecordedDraw& d : dev.recording->draws) {
            EXPECT_NEAR(d.world.m[0][0], 2, kEps);
            EXPECT_NEAR(d.world.m[0][2], 0, kEps);
        }
        r.ReleasePreview();
    }
}

TEST_F(TankPreview, ReleaseFreesTheModelAndItsBuffers) {
    const unsigned live = d3d9::LiveObjectCount();
    ASSERT_NE(Load("brine fish/guppy.fshx", MODEL_FISH), nullptr);
    EXPECT_GT(d3d9::LiveObjectCount(), live);
    r.ReleasePreview();
    EXPECT_EQ(r.m_pPreviewModel, nullptr);
    EXPECT_EQ(r.m_pPreviewBuffers, nullptr);
    EXPECT_EQ(d3d9::LiveObjectCount(), live);
    EXPECT_FALSE(Render());
}
