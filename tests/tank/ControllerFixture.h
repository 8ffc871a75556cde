// A tank controller on the recording device at 800 x 600, with loaders for the generated content.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ModelFixtures.h"
#include "RecordingDevice.h"
#include "tank/ContentModels.h"
#include "tank/TankController.h"

namespace tanktest {

inline const std::vector<uint8_t>* ContentBytes(const std::string& path) {
    static const std::vector<content::ContentFile> files = content::BuildTankContent();
    for (const content::ContentFile& f : files)
        if (f.path == path) return &f.bytes;
    return nullptr;
}

// Content ids: fish 1..4 (+10000 female, +20000 juvenile), decorations 101..103, plants 201..203, filter
// 311 (60 %), autofeeder 321 (3 days), air stone 331 (period 5 s, one emitter of size 1 and rate 4).
class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dev.device, nullptr);
        ASSERT_TRUE(c.Create());
        ASSERT_EQ(c.InitDeviceObjects(dev.device), S_OK);
        ASSERT_EQ(c.RestoreDeviceObjects(800, 600), S_OK);
        c.m_pEngine->Random().Seed(12345);
    }

    bool Load(const std::string& path, int32_t id, int32_t category) {
        const std::vector<uint8_t>* bytes = ContentBytes(path);
        if (!bytes) {
            ADD_FAILURE() << "no content file " << path;
            return false;
        }
        MemoryFile file(*bytes);
        return c.LoadModel(id, file.f, category);
    }
    // The 60 tank: inner box 60 x 36 x 30, water level 32.
    void LoadTank() {
        ASSERT_TRUE(Load("tanks/tank_60.tnkx", 1, MODEL_TANK));
        c.m_pEngine->Random().Seed(12345);
    }
    void LoadShared() {
        ASSERT_TRUE(Load("bubble.b3dx", 0, MODEL_BUBBLE_SOURCE));
        ASSERT_TRUE(Load("food.b3dx", 0, MODEL_FOOD));
    }
    // A fresh adult fish of a loaded model; its engine id, 0 when refused.
    int32_t AddFish(int32_t modelId, FishRecord* out = nullptr) {
        FishRecord r;
        r.speciesId = modelId;
        r.fresh = 1;
        r.snapshot = {};
        r.snapshot.sex = 1;
        r.snapshot.fullness = 20000;
        int32_t id = 0;
        const bool ok = c.AddFish(true, 100, 0, &r, &id);
        if (out) *out = r;
        return ok ? id : 0;
    }
    ObjectRecord Object(int32_t catalogueId, int32_t category, float x, float y, float z, float scale = 1.0f) {
        ObjectRecord r;
        r.catalogueId = catalogueId;
        r.category = category;
        r.x = x;
        r.y = y;
        r.z = z;
        r.scale = scale;
        return r;
    }
    sim::CTankState& S() { return c.m_pEngine->State(); }
    CSceneInstances& Scene() { return c.m_pRenderer->m_Scene; }

    RecordingDevice dev;  // outlives the controller
    CTankController c;
};

}  // namespace tanktest
