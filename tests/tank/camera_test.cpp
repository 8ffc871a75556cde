// Camera presets, mirrors, the per-frame camera update, the wall tests and the fog.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CameraPickingFixture.h"
#include "d3dx9/math_functions.h"

namespace {

constexpr float kEps = 1e-3f;

void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z, float eps = kEps) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

class TankGeometry : public tanktest::CameraPickingFixture {};

struct PresetCase {
    int32_t preset;
    float y, d, tilt;
};

}  // namespace

// The 100 x 50 tank at 800 x 600: tanX = 1/3, tanY = 0.25, dW = 150, dH = 100.
TEST_F(TankGeometry, PresetsPlaceTheCameraForTheStandardTank) {
    StandardTank();
    const PresetCase cases[] = {{0, 23, 100, 0}, {1, 35.5f, 150, -15}, {2, 23, 150, 0}, {7, 23, 100, 0}};
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.preset);
        r.m_fTurn = 4;
        r.m_fRoll = 9;
        r.ComputeTankGeometry(c.preset);
        ExpectVec(r.m_vFitWidth, 48, 23, 150);
        ExpectVec(r.m_vFitHeight, 48, 23, 100);
        ExpectVec(r.m_vWholeTank, 48, 23, 150);
        ExpectVec(r.m_vCamera, 48, c.y, c.d);
        ExpectVec(r.m_vHome, 48, c.y, c.d);
        EXPECT_EQ(r.m_fTilt, c.tilt);
        EXPECT_EQ(r.m_fTurn, 0);
        EXPECT_EQ(r.m_fRoll, 0);
    }
}

TEST_F(TankGeometry, ATallTankIsFramedByItsHeightAndNotRaised) {
    BoxTank({0, 0, 0}, {20, 100, 30}, {1, 0, 1}, {19, 95, 29});  // dW = 30, dH = 200
    r.ComputeTankGeometry(1);
    ExpectVec(r.m_vWholeTank, 10, 50, 200);
    ExpectVec(r.m_vCamera, 10, 50, 200);
    EXPECT_EQ(r.m_fTilt, -15);
}

TEST_F(TankGeometry, WithoutATankNothingChanges) {
    r.m_vCamera = D3DXVECTOR3(1, 2, 3);
    r.ComputeTankGeometry(1);
    ExpectVec(r.m_vCamera, 1, 2, 3);
    EXPECT_EQ(r.m_fTilt, 0);
}

TEST_F(TankGeometry, MirrorsLieHalfwayThroughTheSideGlassesAndOnTheSurface) {
    StandardTank();  // xA = -1, xB = 97, max y 48, min y -2, max z 42
    r.ComputeTankGeometry(0);
    const struct {
        const char* name;
        D3DXVECTOR3 corners[4];
        D3DXPLANE plane;
        D3DXVECTOR3 point, reflected;
    } mirrors[3] = {
        {"A", {{-1, 48, 0}, {-1, 48, 42}, {-1, -2, 0}, {-1, -2, 42}}, {1, 0, 0, 1}, {2, 5, 7}, {-4, 5, 7}},
        {"B", {{97, 48, 42}, {97, 48, 0}, {97, -2, 42}, {97, -2, 0}}, {-1, 0, 0, 97}, {90, 5, 7}, {104, 5, 7}},
        {"C", {{97, 48, 0}, {97, 48, 42}, {-1, 48, 0}, {-1, 48, 42}}, {0, -1, 0, 48}, {10, 40, 7}, {10, 56, 7}},
    };
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(mirrors[m].name);
        const TankMirror& got = r.m_Mirrors[m];
        for (int c = 0; c < 4; ++c)
            ExpectVec(got.corners[c], mirrors[m].corners[c].x, mirrors[m].corners[c].y, mirrors[m].corners[c].z);
        EXPECT_NEAR(got.plane.a, mirrors[m].plane.a, kEps);
        EXPECT_NEAR(got.plane.b, mirrors[m].plane.b, kEps);
        EXPECT_NEAR(got.plane.c, mirrors[m].plane.c, kEps);
        EXPECT_NEAR(got.plane.d, mirrors[m].plane.d, kEps);
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &mirrors[m].point, &got.reflection);
        ExpectVec(out, mirrors[m].reflected.x, mirrors[m].reflected.y, mirrors[m].reflected.z);
    }
}

namespace {

class TankCamera : public tanktest::CameraPickingFixture {
protected:
    void SetUp() override {
        CameraPickingFixture::SetUp();
        StandardTank();
        r.ComputeTankGeometry(0);  // camera and home (48, 23, 100)
        r.m_fFrameTime = 0.25f;
    }
    // A guppy instance of scale 0.5 under the given id; returns the follow distance offset 4 x radius x scale.
    float AddFish(int32_t id) {
        if (!r.m_pFishModels[0])
            r.m_pFishModels[0] = tanktest::ReadContentModel(dev.device, "brine fish/guppy.fshx", 0);
        FishRecord record;
        EXPECT_TRUE(r.AddFishInstance(0, id, &record));
        FishInstance* fish = r.FindFishInstance(id);
        fish->scale = 0.5f;
        return 4.0f * r.m_pFishModels[0]->m_fSphereRadius * 0.5f;
    }
    CameraRequest Follow(int32_t id) {
        CameraRequest q;
        q.followMode = 1;
        q.targetFishId = id;
        return q;
    }
};

}  // namespace

TEST_F(TankCamera, ATransitionEasesOverItsTimeAndThenTracksTheFish) {
    const float offset = AddFish(7);
    ASSERT_GT(offset, 0);
    r.m_vFollowTarget = D3DXVECTOR3(30, 10, 20);
    const D3DXVECTOR3 start(48, 23, 100), end(30, 10, 20 + offset);
    const float expected[5] = {0, std::sin(0.125f * 3.14159265f), 0.70710678f, std::sin(0.375f * 3.14159265f), 1};
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        CameraRequest q = Follow(7);
        q.moveX = 3;
        EXPECT_EQ(r.UpdateCamera(&q), 0);
        EXPECT_EQ(q.moveX, 0);  // user moves are dropped during a transition
        const D3DXVECTOR3 want = start + (end - start) * expected[frame];
        ExpectVec(r.m_vCamera, want.x, want.y, want.z);
        ExpectVec(r.m_vHome, 48, 23, 100);
    }
    EXPECT_EQ(r.m_fTransitionLeft, CTankRenderer::kIdleTransition);
    // Without a transition the camera stays on the fish as it moves.
    r.m_vFollowTarget = D3DXVECTOR3(40, 12, 30);
    CameraRequest q = Follow(7);
    q.moveX = 5;
    q.moveY = -2;
    q.moveZ = 8;
    r.UpdateCamera(&q);
    EXPECT_EQ(q.moveX, 0);
    EXPECT_EQ(q.moveY, 0);
    EXPECT_EQ(q.moveZ, 0);
    ExpectVec(r.m_vCamera, 40, 12, 30 + offset);
}

TEST_F(TankCamera, TheEndPointFollowsAFishThatMovesDuringTheTransition) {
    const float offset = AddFish(7);
    r.m_vFollowTarget = D3DXVECTOR3(30, 10, 20);
    CameraRequest q = Follow(7);
    r.UpdateCamera(&q);
    r.UpdateCamera(&q);
    r.m_vFollowTarget = D3DXVECTOR3(60, 30, 40);  // at half time: fraction sin(pi/4)
    r.UpdateCamera(&q);
    const D3DXVECTOR3 start(48, 23, 100), end(60, 30, 40 + offset);
    const D3DXVECTOR3 want = start + (end - start) * 0.70710678f;
    ExpectVec(r.m_vCamera, want.x, want.y, want.z);
}

TEST_F(TankCamera, GoingBackToTheFreeCameraEndsAtHomeWhichThenFollowsTheMoves) {
    AddFish(7);
    r.m_vFollowTarget = D3DXVECTOR3(30, 10, 20);
    CameraRequest q = Follow(7);
    q.transitionSeconds = 0.5f;
    for (int i = 0; i < 3; ++i) r.UpdateCamera(&q);
    ASSERT_EQ(r.m_fTransitionLeft, CTankRenderer::kIdleTransition);
    CameraRequest freeCam;  // mode 0, target -1
    for (int i = 0; i < 5; ++i) r.UpdateCamera(&freeCam);
    EXPECT_EQ(r.m_nFollowedFishId, -1);
    EXPECT_EQ(r.m_fTransitionLeft, CTankRenderer::kIdleTransition);
    ExpectVec(r.m_vCamera, 48, 23, 100);
    freeCam.moveX = 2;
    freeCam.moveZ = -10;
    r.UpdateCamera(&freeCam);
    EXPECT_EQ(freeCam.moveX, 2);  // the free camera keeps the request's moves
    ExpectVec(r.m_vCamera, 50, 23, 90);
    ExpectVec(r.m_vHome, 50, 23, 90);
}

TEST_F(TankCamera, AFollowedFishWithoutAnInstanceKeepsTheDistance) {
    r.m_vFollowTarget = D3DXVECTOR3(30, 10, 20);
    CameraRequest q = Follow(99);
    for (int i = 0; i < 6; ++i) r.UpdateCamera(&q);
    ExpectVec(r.m_vCamera, 30, 10, 100);
    EXPECT_EQ(r.m_nFollowedFishId, 99);
}

TEST_F(TankCamera, TheHomeKeySnapsTheFreeCameraEveryFrameAndLeavesTheTransition) {
    r.m_vFollowTarget = D3DXVECTOR3(30, 10, 20);
    CameraRequest follow = Follow(99);
    r.UpdateCamera(&follow);
    r.UpdateCamera(&follow);
    const float left = r.m_fTransitionLeft;
    ASSERT_GT(left, 0);
    r.m_vCamera = D3DXVECTOR3(10, 5, 60);
    r.m_fTilt = 10;
    r.m_fTurn = -10;
    for (int i = 0; i < 2; ++i) {
        CameraRequest q;
        q.home = 1;
        q.moveX = 4;
        q.tilt = 5;
        r.UpdateCamera(&q);
        ExpectVec(r.m_vCamera, 48, 23, 100);
        EXPECT_EQ(r.m_fTilt, 0);
        EXPECT_EQ(r.m_fTurn, 0);
        EXPECT_EQ(r.m_fTransitionLeft, left);
        EXPECT_EQ(r.m_nLastFollowMode, 1);
        EXPECT_EQ(q.moveX, 4);
        r.m_vCamera = D3DXVECTOR3(10, 5, 60);
    }
}

TEST_F(TankCamera, TheHomeKeyWhileFollowingOnlyLevelsTheAngles) {
    r.m_vFollowTarget = D3DXVECTOR3(30, 10, 20);
    CameraRequest q = Follow(99);
    q.home = 1;
    r.m_fTilt = 10;
    r.UpdateCamera(&q);
    EXPECT_EQ(r.m_fTilt, 0);
    EXPECT_EQ(r.m_nFollowedFishId, 99);
    EXPECT_GT(r.m_fTransitionLeft, 0);
}

TEST_F(TankCamera, PositionsAreClampedToTheTankAndTheDistanceRange) {
    const struct {
        float moveX, moveY, moveZ, x, y, d;
    } cases[] = {
        {0, 0, 1000, 48, 23, 150},      {0, 0, -1000, 48, 23, 20},  {1000, 0, 0, 98, 23, 100},
        {-1000, -1000, 0, -2, -2, 100}, {0, 1000, -85, 48, 48, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moveZ);
        r.ComputeTankGeometry(0);
        CameraRequest q;
        q.moveX = c.moveX;
        q.moveY = c.moveY;
        q.moveZ = c.moveZ;
        r.UpdateCamera(&q);
        ExpectVec(r.m_vCamera, c.x, c.y, c.d);
        ExpectVec(r.m_vHome, c.x, c.y, c.d);
    }
}

TEST_F(TankCamera, InATinyTankTheWholeTankDistanceWinsOverTheMinimum) {
    BoxTank({0, 0, 0}, {4, 2, 4}, {0, 0, 0}, {4, 2, 4});  // dW = 6
    r.ComputeTankGeometry(0);
    CameraRequest q;
    q.moveZ = -50;
    r.UpdateCamera(&q);
    EXPECT_NEAR(r.m_vCamera.z, 6, kEps);
}

TEST_F(TankCamera, TiltAndTurnStayWithinFifteenDegreesAndRollIsFree) {
    CameraRequest q;
    q.tilt = 100;
    q.turn = -100;
    q.angle3 = 100;
    r.UpdateCamera(&q);
    r.UpdateCamera(&q);
    EXPECT_EQ(r.m_fTilt, 15);
    EXPECT_EQ(r.m_fTurn, -15);
    EXPECT_EQ(r.m_fRoll, 200);
    CameraRequest back;
    back.tilt = -5;
    back.turn = 7;
    r.UpdateCamera(&back);
    EXPECT_EQ(r.m_fTilt, 10);
    EXPECT_EQ(r.m_fTurn, -8);
}

TEST_F(TankCamera, ATransitionOfNoTimeJumpsToItsEnd) {
    r.m_vFollowTarget = D3DXVECTOR3(30, 10, 20);
    CameraRequest q = Follow(99);
    q.transitionSeconds = 0;
    r.UpdateCamera(&q);
    ExpectVec(r.m_vCamera, 30, 10, 100);
    EXPECT_EQ(r.m_fTransitionLeft, CTankRenderer::kIdleTransition);
}

TEST_F(TankCamera, TheViewReachesASideWallWhenTheBackOfTheTankIsWiderThanTheView) {
    // Half the view width at the back (max z 42) is (42 + d) / 3; the outer box runs from -2 to 98.
    const struct {
        float x, d;
        bool minWall, maxWall;
    } cases[] = {{48, 100, false, false}, {40, 100, true, false}, {56, 100, false, true}, {48, 150, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        r.m_vCamera = D3DXVECTOR3(c.x, 23, c.d);
        EXPECT_EQ(r.ViewReachesMinXWall(), c.minWall);
        EXPECT_EQ(r.ViewReachesMaxXWall(), c.maxWall);
    }
    r.m_pTank.reset();
    EXPECT_FALSE(r.ViewReachesMinXWall());
    EXPECT_FALSE(r.ViewReachesMaxXWall());
}

namespace {

DWORD State(IDirect3DDevice9* device, D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device->GetRenderState(s, &v);
    return v;
}

float FloatState(IDirect3DDevice9* device, D3DRENDERSTATETYPE s) {
    const DWORD v = State(device, s);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

}  // namespace

TEST_F(TankCamera, FogColourFollowsTheBrightnessAndItsRangeTheCameraAndDepth) {
    const struct {
        float brightness, depth;
        D3DCOLOR colour;
        float end;
    } cases[] = {
        {1.0f, 1.0f, 0x00337FCC, 1.06f * 420 + 100},
        {0.5f, 0.5f, D3DCOLOR_ARGB(0, 25, 63, 102), 0.185f * 420 + 100},
        {0.0f, 0.0f, 0, 0.06f * 420 + 100},
        {2.0f, 1.0f, D3DCOLOR_ARGB(0, 102, 255, 255), 1.06f * 420 + 100},  // channels stop at 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brightness);
        r.m_fBrightness = c.brightness;
        r.UpdateFog(7, 45, c.depth);
        EXPECT_EQ(r.m_nTankHours, 7);
        EXPECT_EQ(r.m_nTankMinutes, 45);
        EXPECT_EQ(r.m_FogColour, c.colour);
        EXPECT_NEAR(r.m_fFogStart, 100 / 1.2f, kEps);
        EXPECT_NEAR(r.m_fFogEnd, c.end, kEps);
        EXPECT_EQ(State(dev.device, D3DRS_FOGCOLOR), c.colour);
        EXPECT_NEAR(FloatState(dev.device, D3DRS_FOGSTART), 100 / 1.2f, kEps);
        EXPECT_NEAR(FloatState(dev.device, D3DRS_FOGEND), c.end, kEps);
    }
}
