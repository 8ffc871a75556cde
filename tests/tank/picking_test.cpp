// The pick ray, floor, glass and fish picks, footprint overlap, placement points, nearest objects and the
// random surface points, against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "CameraPickingFixture.h"
#include "d3dx9/math_functions.h"

namespace {

constexpr float kEps = 1e-3f;

void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kEps);
    EXPECT_NEAR(v.y, y, kEps);
    EXPECT_NEAR(v.z, z, kEps);
}

class TankPicking : public tanktest::CameraPickingFixture {
protected:
    void SetUp() override {
        CameraPickingFixture::SetUp();
        StandardTank();  // inner (0, 0, 0)..(96, 45, 40), outer max (98, 48, 42)
    }
    void Ray(D3DXVECTOR3 origin, D3DXVECTOR3 direction) {
        r.m_vPickOrigin = origin;
        r.m_vPickDirection = direction;
    }
};

}  // namespace

// The scene projection at 800 x 600 has _11 = 3 and _22 = 4; the view is the camera transform's inverse.
TEST_F(TankPicking, ThePickRayRunsFromTheCameraThroughThePixel) {
    const float k = 1.25f;  // the view's uniform scale
    const struct {
        float yaw;
        int32_t x, y;
        D3DXVECTOR3 direction;
    } cases[] = {
        {0, 400, 300, {0, 0, k}},
        {0, 600, 150, {k / 6, k * 0.125f, k}},
        {0, 0, 600, {-k / 3, -k * 0.25f, k}},
        {90, 600, 150, {k, k * 0.125f, -k / 6}},  // turned a quarter: view x runs along -z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        D3DXQUATERNION q;
        D3DXQuaternionRotationYawPitchRoll(&q, c.yaw * 3.14159265f / 180, 0, 0);
        const D3DXVECTOR3 at(10, 20, -30);
        D3DXMATRIX camera;
        D3DXMatrixAffineTransformation(&camera, k, nullptr, &q, &at);
        D3DXMatrixInverse(&r.m_matView, nullptr, &camera);
        r.SetPickRay(c.x, c.y);
        ExpectVec(r.m_vPickDirection, c.direction.x, c.direction.y, c.direction.z);
        ExpectVec(r.m_vPickOrigin, 10, 20, -30);
    }
}

TEST_F(TankPicking, TheFloorPickFindsThePointAndTellsInsideFromOutside) {
    const D3DXVECTOR3 eye(48, 30, -20);
    const struct {
        D3DXVECTOR3 toward;
        bool any, inside;
        D3DXVECTOR3 out;
    } cases[] = {
        {{30, 0, 20}, true, true, {30, 0, 20}},    {{90, 0, 35}, true, true, {90, 0, 35}},
        {{120, 0, 20}, true, false, {120, 0, 20}},  // on the floor quad, beyond the right wall
        {{48, 60, 20}, false, false, {-1, 0, -1}},  // looking up: a miss
        {{900, 0, 20}, false, false, {-1, 0, -1}},  // beyond the floor quad
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toward.x);
        Ray(eye, c.toward - eye);
        D3DXVECTOR3 out(5, 5, 5);
        EXPECT_EQ(r.PickFloor(&out, 0), c.any);
        ExpectVec(out, c.out.x, c.out.y, c.out.z);
        EXPECT_EQ(r.PickFloor(&out, 1), c.inside);
        ExpectVec(out, c.out.x, c.out.y, c.out.z);
    }
}

TEST_F(TankPicking, TheFrontGlassPickStaysOnTheGlassRectangle) {
    const struct {
        D3DXVECTOR3 origin, direction;
        bool hit;
        D3DXVECTOR3 out;
    } cases[] = {
        {{30, 20, -50}, {0, 0, 1}, true, {30, 20, 0}},       {{30, 20, -50}, {0.2f, 0.1f, 1}, true, {40, 25, 0}},
        {{90, 40, -10}, {0.5f, 0.5f, 1}, true, {95, 45, 0}},  // the second triangle
        {{30, 60, -50}, {0, 0, 1}, false, {7, 7, 7}},         // above the water line
        {{100, 20, -50}, {0, 0, 1}, false, {7, 7, 7}},        // beyond the inner wall
        {{30, 20, -50}, {0, 0, -1}, false, {7, 7, 7}},        // away from the glass
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin.x + c.direction.x);
        Ray(c.origin, c.direction);
        D3DXVECTOR3 out(7, 7, 7);
        EXPECT_EQ(r.PickFrontGlass(&out), c.hit);
        ExpectVec(out, c.out.x, c.out.y, c.out.z);
    }
}

namespace {

// Fish on a guppy model whose box is made 10 long (x), 2 high and 2 wide.
class TankFishPicking : public TankPicking {
protected:
    void SetUp() override {
        TankPicking::SetUp();
        r.m_pFishModels[0] = tanktest::ReadContentModel(dev.device, "brine fish/guppy.fshx", 0);
        ASSERT_NE(r.m_pFishModels[0], nullptr);
        r.m_pFishModels[0]->m_vBoundsMin = D3DXVECTOR3(-5, -1, -1);
        r.m_pFishModels[0]->m_vBoundsMax = D3DXVECTOR3(5, 1, 1);
    }
    FishInstance* Fish(int32_t id, D3DXVECTOR3 position, D3DXVECTOR3 rotation = {0, 0, 0}, float scale = 1) {
        FishRecord record;
        EXPECT_TRUE(r.AddFishInstance(0, id, &record));
        FishInstance* fish = r.FindFishInstance(id);
        fish->buffers->m_vPosition = position;
        fish->buffers->m_vRotation = rotation;
        fish->scale = scale;
        return fish;
    }
};

}  // namespace

TEST_F(TankFishPicking, TheRayMeetsTheFishBoxTurnedAndScaledLikeTheFish) {
    const struct {
        D3DXVECTOR3 rotation;
        float scale, dx, dy;
        bool hit;
    } cases[] = {
        {{0, 0, 0}, 1, 3, 0, true},     {{0, 90, 0}, 1, 3, 0, false},  {{0, 90, 0}, 1, 0.5f, 0, true},
        {{0, 0, 0}, 1, 0, 1.5f, false}, {{0, 0, 0}, 2, 0, 1.5f, true}, {{0, 0, 90}, 1, 0, 3, true},
        {{90, 0, 0}, 1, 3, 0, true},    {{0, 0, 0}, 1, 6, 0, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        const FishInstance* fish = Fish(id++, {50, 20, 20}, c.rotation, c.scale);
        Ray({50 + c.dx, 20 + c.dy, -50}, {0, 0, 1});
        EXPECT_EQ(r.RayHitsFish(fish), c.hit);
    }
}

TEST_F(TankFishPicking, TheLastFishHitWinsAndDeadFishAreNeverPicked) {
    Fish(1, {50, 20, 20});
    FishInstance* behind = Fish(2, {50, 20, 30});
    Fish(3, {10, 10, 10});  // off the ray
    Ray({50, 20, -50}, {0, 0, 1});
    r.m_nPickedFishId = 77;
    r.PickFish();
    EXPECT_EQ(r.m_nPickedFishId, 2);
    behind->record[offsetof(FishRecord, dead)] = 1;
    r.PickFish();
    EXPECT_EQ(r.m_nPickedFishId, 1);
    // Nothing hit: the picked id stays.
    Ray({50, 40, -50}, {0, 0, 1});
    r.PickFish();
    EXPECT_EQ(r.m_nPickedFishId, 1);
}

namespace {

// Decorations with a 10 x 10 footprint (shrunk: 8 x 8) offset by (1, -2), plants with 5 x 5 (shrunk: 4 x 4).
class TankPlacement : public TankPicking {
protected:
    void SetUp() override {
        TankPicking::SetUp();
        auto basic = std::make_unique<CBasic3DObject_DX>();
        basic->m_vFootprintMin = D3DXVECTOR3(-5, 0, -5);
        basic->m_vFootprintMax = D3DXVECTOR3(5, 2, 5);
        basic->m_vFootprintCentre = D3DXVECTOR3(1, 0, -2);
        r.m_pBasicModels[0] = std::move(basic);
        r.m_pPlantModels[0] = tanktest::ReadContentModel(dev.device, "basic/broadsword.plnx", 3);
        ASSERT_NE(r.m_pPlantModels[0], nullptr);
        r.m_pPlantModels[0]->m_vFootprintMin = D3DXVECTOR3(-2.5f, 0, -2.5f);
        r.m_pPlantModels[0]->m_vFootprintMax = D3DXVECTOR3(2.5f, 0, 2.5f);
    }
    int32_t Basic(float x, float z, int32_t slot = 0) {
        ObjectInstance image;
        image.slot = slot;
        image.position = D3DXVECTOR3(x, 0, z);
        int32_t id = -1;
        EXPECT_TRUE(r.AddBasicInstance(image, &id));
        return id;
    }
    void Plant(int32_t id, float x, float z) {
        PlantInstance image;
        image.id = id;
        image.position = D3DXVECTOR3(x, 0, z);
        EXPECT_TRUE(r.AddPlantInstance(image));
    }
    bool Test(int32_t id, int32_t category) {
        r.SetSelection(id, category);
        EXPECT_EQ(r.m_nPlacementState, 0);
        return r.TestPlacement(id, category);
    }
};

}  // namespace

TEST_F(TankPlacement, ShrunkFootprintsThatShareAnEdgeOverlap) {
    const int32_t a = Basic(10, 10);     // [6, 14] x [6, 14]
    EXPECT_FALSE(Test(a, MODEL_BASIC));  // alone: never against itself
    EXPECT_EQ(r.m_nPlacementState, 1);
    const int32_t b = Basic(18, 10);  // [14, 22]: shares the edge x = 14
    EXPECT_TRUE(Test(a, MODEL_BASIC));
    EXPECT_EQ(r.m_nPlacementState, 2);
    r.FindBasicInstance(b)->position.x = 18.5f;
    EXPECT_FALSE(Test(a, MODEL_BASIC));
    EXPECT_EQ(r.m_nPlacementState, 1);
    // A plant tested against the decorations; its own footprint is [8, 12] across.
    Plant(500, 10, 20);  // z [18, 22]: clear of a
    EXPECT_FALSE(Test(500, MODEL_PLANT));
    r.FindPlantInstance(500)->position.z = 16;  // z [14, 18]: touches a
    EXPECT_TRUE(Test(500, MODEL_PLANT));
    EXPECT_TRUE(Test(a, MODEL_BASIC));  // and the decoration now meets the plant
}

TEST_F(TankPlacement, EquipmentAndUnknownObjectsNeverOverlap) {
    const int32_t a = Basic(10, 10);
    Basic(10, 10);
    r.m_Scene.m_MainLight.position = D3DXVECTOR3(10, 0, 10);
    for (int32_t category : {MODEL_MAIN_LIGHT, MODEL_FILTER, MODEL_AUTOFEEDER}) {
        SCOPED_TRACE(category);
        EXPECT_FALSE(Test(a, category));
        EXPECT_EQ(r.m_nPlacementState, 1);
    }
    EXPECT_FALSE(Test(4242, MODEL_BASIC));  // not in the scene
    EXPECT_EQ(r.m_nPlacementState, 1);
    EXPECT_FALSE(Test(4242, MODEL_PLANT));
    EXPECT_EQ(r.m_nPlacementState, 1);
    const int32_t unloaded = Basic(10, 10, 7);  // slot 7 holds no model
    EXPECT_FALSE(Test(unloaded, MODEL_BASIC));
    EXPECT_EQ(r.m_nPlacementState, 1);
}

TEST_F(TankPlacement, ThePlacementPointKeepsTheFootprintInsideTheInnerBox) {
    const int32_t a = Basic(10, 10);
    auto light = std::make_unique<CBasic3DObject_DX>();
    light->m_vFootprintMin = D3DXVECTOR3(-20, 0, -3);
    light->m_vFootprintMax = D3DXVECTOR3(20, 0, 3);
    r.m_pMainLight = std::move(light);
    const D3DXVECTOR3 eye(48, 30, -20);
    const struct {
        int32_t id, category;
        D3DXVECTOR3 floor;
        uint8_t insideOnly;
        bool result;
        D3DXVECTOR3 out;
    } cases[] = {
        // Decoration: x in [5, 91], z in [5, 35], then minus the offset (1, -2).
        {a, MODEL_BASIC, {2, 0, 20}, 0, true, {4, 0, 22}},
        {a, MODEL_BASIC, {95, 0, 39}, 0, true, {90, 0, 37}},
        {a, MODEL_BASIC, {120, 0, 2}, 0, true, {90, 0, 7}},
        {a, MODEL_BASIC, {120, 0, 2}, 1, false, {90, 0, 7}},
        // Main light: x in [20, 76], z in [3, 37], no offset.
        {-1, MODEL_MAIN_LIGHT, {2, 0, 20}, 0, true, {20, 0, 20}},
        // An object not in the scene: the floor point as picked.
        {4242, MODEL_BASIC, {2, 0, 20}, 0, true, {2, 0, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floor.x + c.category);
        r.SetSelection(c.id, c.category);
        Ray(eye, c.floor - eye);
        D3DXVECTOR3 out;
        EXPECT_EQ(r.PickPlacementPoint(&out, c.insideOnly), c.result);
        ExpectVec(out, c.out.x, c.out.y, c.out.z);
    }
}

TEST_F(TankPlacement, TheNearestObjectIsMeasuredToItsFootprintCentre) {
    int32_t id = -7, category = -7;
    EXPECT_FALSE(r.FindNearestObject({10, 0, 10}, &id, &category));
    EXPECT_EQ(id, -7);
    EXPECT_EQ(category, -7);
    const int32_t a = Basic(10, 10);  // footprint centre (10, 0, 10)
    Plant(500, 27.5f, 10);
    r.m_pPlantModels[0]->m_vFootprintMin.x = 0;  // footprint centre x = 27.5 + 2.5 = 30
    r.m_pPlantModels[0]->m_vFootprintMax.x = 5;
    const struct {
        D3DXVECTOR3 point;
        int32_t id, category;
    } cases[] = {
        {{18, 5, 10}, a, MODEL_BASIC},    // 9.4 against 13
        {{25, 0, 10}, 500, MODEL_PLANT},  // 15 against 5
        {{20, 0, 10}, 500, MODEL_PLANT},  // a tie: the plants come first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        EXPECT_TRUE(r.FindNearestObject(c.point, &id, &category));
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(category, c.category);
    }
}

TEST_F(TankPicking, RandomSurfacePointsLieInTheirEighthOfTheWidth) {
    // Max x 98: bands of 12.25 with whole offsets 0..11; max z 42: z 0..41; y the water line 48.
    r.m_Random.Seed(12345);
    CStarlingRandom same;
    same.Seed(12345);
    for (int32_t band = 0; band < 8; ++band)
        for (int i = 0; i < 40; ++i) {
            D3DXVECTOR3 out;
            ASSERT_EQ(r.RandomPointInTank(&out, band), &out);
            const float offset = out.x - 12.25f * band;
            EXPECT_EQ(offset, float(same.Random(12)));
            EXPECT_GE(offset, 0);
            EXPECT_LE(offset, 11);
            EXPECT_EQ(out.y, 48);
            EXPECT_EQ(out.z, float(same.Random(42)));
        }
    r.m_pTank.reset();
    D3DXVECTOR3 out(1, 1, 1);
    r.RandomPointInTank(&out, 3);
    ExpectVec(out, 0, 0, 0);
}
