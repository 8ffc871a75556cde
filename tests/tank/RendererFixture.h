// A renderer on the recording device at 800 x 600 with models read from the generated content, and
// helpers to run the renderer's shaders on the CPU, for the renderer core and frame render tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContentModelFixture.h"
#include "ModelFixtures.h"
#include "RecordingDevice.h"
#include "d3d9/shader_interpreter.h"
#include "tank/ContentModels.h"
#include "tank/ModelReader.h"
#include "tank/TankRenderer.h"

namespace tanktest {

// The decoded tokens of a vertex shader created on a layer device.
inline d3d9shader::DecodedShader DecodeShader(IDirect3DVertexShader9* shader) {
    d3d9shader::DecodedShader decoded;
    if (!shader) {
        ADD_FAILURE() << "no shader";
        return decoded;
    }
    UINT size = 0;
    shader->GetFunction(nullptr, &size);
    std::vector<uint32_t> tokens(size / 4);
    shader->GetFunction(tokens.data(), &size);
    std::string why;
    EXPECT_TRUE(d3d9shader::Decode(tokens.data(), tokens.size(), decoded, &why)) << why;
    return decoded;
}

// Inputs and constants of one shader run.
struct ShaderRegisters {
    float v[16][4] = {};
    float c[96][4] = {};
    void V(int i, float x, float y, float z, float w = 1) { v[i][0] = x, v[i][1] = y, v[i][2] = z, v[i][3] = w; }
    void C(int i, float x, float y, float z, float w) { c[i][0] = x, c[i][1] = y, c[i][2] = z, c[i][3] = w; }
    // Four registers from i with the transposed matrix, as the draws load them.
    void Matrix(int i, const D3DXMATRIX& m) {
        for (int r = 0; r < 4; ++r) C(i + r, m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]);
    }
    d3d9shader::VertexOutput Run(const d3d9shader::DecodedShader& s) const {
        d3d9shader::VertexOutput out;
        d3d9shader::Execute(s, v, c, 96, out);
        return out;
    }
};

class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dev.device, nullptr);
        ASSERT_EQ(r.InitDeviceObjects(dev.device), S_OK);
        ASSERT_TRUE(r.RestoreDeviceObjects(800, 600));
        r.m_Random.Seed(4711);
    }

    // Puts a content model into its slot; the model or null.
    CBaseTankObject_DX* Load(const std::string& path, int32_t category) {
        int32_t index = 0;
        std::unique_ptr<CBaseTankObject_DX>* slot = r.FindFreeModelSlot(category, &index);
        if (!slot) {
            ADD_FAILURE() << "no slot for " << path;
            return nullptr;
        }
        *slot = ReadContentModel(dev.device, path, category);
        return slot->get();
    }
    // The 60 tank (inner box 60 x 36 x 30, water level 32) with the camera at its fit-height position.
    CTankObject_DX* LoadTank() {
        Load("tanks/tank_60.tnkx", MODEL_TANK);
        r.ComputeTankGeometry(0);
        r.UpdateFog(12, 0, 1.0f);
        return r.TankModel();
    }
    void LoadShared() {
        Load("caustholder.b3dx", MODEL_CAUSTICS_HOLDER);
        Load("beam.b3dx", MODEL_LIGHT_BEAM);
        Load("food.b3dx", MODEL_FOOD);
        Load("bubble.b3dx", MODEL_BUBBLE_SOURCE);
        r.PrepareBubbleStream(200);
    }
    // A fish instance of the fish model in slot 0 (loaded when missing) at a position.
    FishInstance* AddFish(int32_t id, const D3DXVECTOR3& at, bool dead = false, bool bred = false) {
        if (!r.GetModel(MODEL_FISH, 0)) Load("brine fish/streak.fshx", MODEL_FISH);
        FishRecord record;
        record.dead = dead ? 1 : 0;
        record.bornInTank = bred ? 1 : 0;
        EXPECT_TRUE(r.AddFishInstance(0, id, &record));
        FishInstance* fish = r.FindFishInstance(id);
        if (fish) {
            fish->position = at;
            fish->buffers->m_vPosition = at;
        }
        return fish;
    }
    ObjectInstance* AddBasic(const std::string& path, const D3DXVECTOR3& at, bool switchedOn = false) {
        int32_t slot = 0;
        r.FindFreeModelSlot(MODEL_BASIC, &slot);
        Load(path, MODEL_BASIC);
        ObjectInstance image;
        image.slot = slot;
        image.position = at;
        image.record.switchedOn = switchedOn ? 1 : 0;
        int32_t id = 0;
        EXPECT_TRUE(r.AddBasicInstance(image, &id));
        return r.FindBasicInstance(id);
    }

    RecordingDevice dev;  // outlives the renderer
    CTankRenderer r;
};

}  // namespace tanktest
