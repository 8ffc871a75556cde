// Scene instance tables: capacities, removal order, ids, failed adds and work groups.
#include <gtest/gtest.h>

#include <cstring>

#include "ModelFixtures.h"
#include "RecordingDevice.h"
#include "tank/ContentModels.h"
#include "tank/ModelReader.h"
#include "tank/SceneInstances.h"
#include "tank/TankErrors.h"

namespace {

class TestHost : public ISceneHost {
public:
    CBaseTankObject_DX* SceneModel(int32_t category, int32_t slot) override {
        if (category == MODEL_FISH && slot == 0) return fish;
        if (category == MODEL_PLANT && slot == 0) return plant;
        if (category == MODEL_BASIC) return basic;
        return nullptr;
    }
    IDirect3DDevice9* SceneDevice() override { return device; }
    int32_t SceneRandom(int32_t bound) override { return bound ? (next++ % bound) : 0; }
    void SceneError(int32_t code) override { error = code; }

    CFishObject_DX* fish = nullptr;
    CPlantObject_DX* plant = nullptr;
    CBaseTankObject_DX* basic = nullptr;
    IDirect3DDevice9* device = nullptr;
    int32_t error = 0;
    int32_t next = 5;
};

class SceneInstances : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dev.device, nullptr);
        host.device = dev.device;
        const std::vector<content::ContentFile> files = content::BuildTankContent();
        CModelReader reader;
        reader.m_pDevice = dev.device;
        for (const auto& f : files) {
            if (f.path == "brine fish/guppy.fshx") {
                tanktest::MemoryFile file(f.bytes);
                reader.m_pFile = file.f;
                ASSERT_TRUE(reader.ReadFishModel(&fish, false));
            } else if (f.path == "basic/broadsword.plnx") {
                tanktest::MemoryFile file(f.bytes);
                reader.m_pFile = file.f;
                ASSERT_TRUE(reader.ReadPlantModel(&plant, false));
            }
        }
        host.fish = &fish;
        host.plant = &plant;
        host.basic = &fish;  // any model will do for basic instances
    }
    FishRecord Record(int32_t species) {
        FishRecord r;
        r.speciesId = species;
        return r;
    }

    tanktest::RecordingDevice dev;
    CFishObject_DX fish;
    CPlantObject_DX plant;
    TestHost host;
    CSceneInstances scene{&host};
};

}  // namespace

TEST_F(SceneInstances, TheFiftyFifthFishIsRefusedUntilOneLeaves) {
    for (int i = 0; i < 54; ++i) {
        FishRecord r = Record(i);
        ASSERT_TRUE(scene.AddFishInstance(0, 100 + i, &r)) << i;
    }
    FishRecord r = Record(99);
    EXPECT_FALSE(scene.AddFishInstance(0, 999, &r));
    EXPECT_EQ(host.error, TCE_LIMIT_REACHED);
    uint8_t head[kFishRecordHeadSize];
    ASSERT_TRUE(scene.RemoveFishInstance(110, head));
    int32_t species;
    memcpy(&species, head, 4);
    EXPECT_EQ(species, 10);
    EXPECT_TRUE(scene.AddFishInstance(0, 999, &r));
    EXPECT_EQ(scene.m_nFish, 54);
    // Every live fish has its instance buffers and an unassigned work group.
    for (int i = 0; i < scene.m_nFish; ++i) {
        ASSERT_NE(scene.m_pFish[i]->buffers, nullptr);
        EXPECT_EQ(scene.m_pFish[i]->buffers->m_nWorkGroup, -1);
        EXPECT_EQ(scene.m_pFish[i]->animationId, 39);
        EXPECT_LT(scene.m_pFish[i]->phase, 64);
    }
}

TEST_F(SceneInstances, RemovalMovesTheLastIntoTheGapAndClearsItsPlace) {
    for (int i = 0; i < 3; ++i) {
        FishRecord r = Record(i);
        ASSERT_TRUE(scene.AddFishInstance(0, i + 1, &r));
    }
    FishInstance* third = scene.FindFishInstance(3);
    ASSERT_TRUE(scene.RemoveFishInstance(1, nullptr));
    EXPECT_EQ(scene.m_pFish[0].get(), third);
    EXPECT_EQ(scene.m_pFish[2], nullptr);
    EXPECT_FALSE(scene.RemoveFishInstance(1, nullptr));
    // A later add fills the cleared place and leaves the moved fish alone.
    FishRecord r = Record(7);
    ASSERT_TRUE(scene.AddFishInstance(0, 4, &r));
    EXPECT_EQ(scene.FindFishInstance(3), third);
    EXPECT_NE(scene.FindFishInstance(4), nullptr);
}

TEST_F(SceneInstances, AFailedAddLeavesItsHalfMadeInstanceForTheNextAdd) {
    FishRecord r = Record(1);
    EXPECT_FALSE(scene.AddFishInstance(5, 1, &r));  // no model in slot 5
    EXPECT_EQ(scene.m_nFish, 0);
    EXPECT_NE(host.error, 0);
    ASSERT_TRUE(scene.AddFishInstance(0, 2, &r));
    EXPECT_EQ(scene.m_nFish, 1);
    EXPECT_EQ(scene.m_pFish[0]->id, 2);
}

TEST_F(SceneInstances, BasicObjectsTakeNewIdsThatAreNeverReused) {
    ObjectInstance image;
    image.record.catalogueId = 101;
    int32_t ids[3];
    for (int32_t& id : ids) ASSERT_TRUE(scene.AddBasicInstance(image, &id));
    EXPECT_EQ(ids[0], 10000);
    EXPECT_EQ(ids[2], 10002);
    EXPECT_EQ(scene.FindBasicInstance(10001)->record.instanceId, 10001);
    ASSERT_TRUE(scene.RemoveBasicInstance(10002));
    int32_t id = 0;
    ASSERT_TRUE(scene.AddBasicInstance(image, &id));
    EXPECT_EQ(id, 10003);
}

TEST_F(SceneInstances, PlantsArePosedOnceAndCarryTheirIdInTheRecord) {
    PlantInstance image;
    image.id = 77;
    image.position = D3DXVECTOR3(10, 0, 20);
    ASSERT_TRUE(scene.AddPlantInstance(image));
    PlantInstance* p = scene.FindPlantInstance(77);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->record.instanceId, 77);
    EXPECT_EQ(p->buffers->m_nWorkGroup, -1);
    EXPECT_EQ(p->buffers->m_nCurrent, 1);  // posed once
    EXPECT_EQ(p->position.x, 10.0f);
}

TEST_F(SceneInstances, ClearResetsEveryAllocatedPlaceAndKeepsTheObjects) {
    FishRecord r = Record(1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(scene.AddFishInstance(0, i + 1, &r));
    FishInstance* first = scene.m_pFish[0].get();
    scene.m_FoodSnapshots[2].count = 5;
    scene.ClearInstances();
    EXPECT_EQ(scene.m_nFish, 0);
    EXPECT_EQ(scene.m_pFish[0].get(), first);
    EXPECT_EQ(first->id, -1);
    EXPECT_EQ(first->buffers, nullptr);
    EXPECT_EQ(scene.m_pFish[3], nullptr);
    EXPECT_EQ(scene.m_FoodSnapshots[2].count, 0);
    ASSERT_TRUE(scene.AddFishInstance(0, 9, &r));
    EXPECT_EQ(scene.m_pFish[0]->id, 9);
}

TEST_F(SceneInstances, LeastLoadedGroup) {
    const struct {
        int32_t loads[4];
        int32_t group;
    } cases[] = {{{5, 3, 3, 9}, 1}, {{0, 2, 1, 3}, 0}, {{1000, 1200, 1001, 2000}, 0}, {{4, 4, 4, 2}, 3}};
    for (const auto& c : cases) {
        memcpy(scene.m_nGroupLoads, c.loads, sizeof c.loads);
        EXPECT_EQ(scene.PickLeastLoadedGroup(), c.group);
    }
}

TEST_F(SceneInstances, FoodFillsInOrderUpToEighty) {
    SceneInstance pellet(7);
    for (int i = 0; i < 80; ++i) {
        pellet.position = D3DXVECTOR3(float(i), 0, 0);
        ASSERT_TRUE(scene.AddFood(pellet));
    }
    EXPECT_FALSE(scene.AddFood(pellet));
    EXPECT_EQ(host.error, TCE_LIMIT_REACHED);
    EXPECT_EQ(scene.m_Food[79].position.x, 79.0f);
}
