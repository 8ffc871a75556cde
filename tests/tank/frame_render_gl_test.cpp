// One whole frame of the tank on the OpenGL back end (headless EGL): the four shaders translate, link
// and draw, and the layer meets nothing outside its subset.
#include <gtest/gtest.h>

#include <cstring>

#include "RendererFixture.h"

using namespace tanktest;

namespace {

TEST(FrameRenderOpenGL, ATankFrameDrawsWithTheRenderersShaders) {
    d3d9::AdapterProfile a;
    a.description = "Test adapter";
    a.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
    a.modes = {a.desktop};
    std::vector<d3d9::AdapterProfile> adapters = {a};
    IDirect3D9* d3d = d3d9::CreateDirect3D(d3d9::Backend::OpenGL, &adapters);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* device = nullptr;
    if (FAILED(CreateHeadlessDevice(d3d, 800, 600, &device))) {
        d3d->Release();
        GTEST_SKIP() << "no OpenGL device";
    }
    const size_t unsupportedBefore = d3d9::UnsupportedUses().size();
    {
        CTankRenderer r;
        ASSERT_EQ(r.InitDeviceObjects(device), S_OK);
        ASSERT_TRUE(r.RestoreDeviceObjects(800, 600));
        const auto put = [&](const char* path, int32_t category) {
            int32_t index = 0;
            std::unique_ptr<CBaseTankObject_DX>* slot = r.FindFreeModelSlot(category, &index);
            ASSERT_NE(slot, nullptr);
            *slot = ReadContentModel(device, path, category);
        };
        put("caustholder.b3dx", MODEL_CAUSTICS_HOLDER);
        put("beam.b3dx", MODEL_LIGHT_BEAM);
        put("tanks/tank_60.tnkx", MODEL_TANK);
        put("brine fish/angel.fshx", MODEL_FISH);
        r.ComputeTankGeometry(0);
        r.m_bLightOn = 1;
        r.UpdateFog(12, 0, 1.0f);
        r.m_fFrameTime = 0;  // the same caustic frame in both frames
        TankFrameOptions options;
        options.beams = 0;
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        const auto frame = [&] {
            std::vector<uint32_t> pixels;
            EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
            EXPECT_EQ(device->BeginScene(), S_OK);
            EXPECT_TRUE(r.RenderFrame(&options));
            EXPECT_EQ(device->EndScene(), S_OK);
            IDirect3DSurface9* back = nullptr;
            if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                pixels.resize(800 * 600);
                for (int y = 0; y < 600; ++y)
                    memcpy(&pixels[size_t(y) * 800], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                           800 * 4);
                back->UnlockRect();
            }
            back->Release();
            return pixels;
        };
        // The tank alone: its frame and glass (static shaders) cover a good part of the view.
        const std::vector<uint32_t> empty = frame();
        ASSERT_EQ(empty.size(), 800u * 600u);
        size_t lit = 0;
        for (uint32_t p : empty) lit += (p & 0xFFFFFF) != 0;
        EXPECT_GT(lit, empty.size() / 20);
        // A fish in the middle (tween shaders) changes the pixels around the centre.
        FishRecord record;
        ASSERT_TRUE(r.AddFishInstance(0, 1, &record));
        FishInstance* fish = r.FindFishInstance(1);
        fish->position = fish->buffers->m_vPosition = D3DXVECTOR3(30, 15, 12);
        fish->buffers->m_vRotation = D3DXVECTOR3(90, 90, 0);  // level, seen from the side
        const std::vector<uint32_t> withFish = frame();
        ASSERT_EQ(withFish.size(), empty.size());
        size_t changed = 0;
        for (size_t i = 0; i < empty.size(); ++i) changed += empty[i] != withFish[i];
        // The whole fish shows: the mirror stages' clip planes do not reach the main stage.
        EXPECT_GT(changed, 2000u);
    }
    const std::vector<std::string> unsupported = d3d9::UnsupportedUses();
    for (size_t i = unsupportedBefore; i < unsupported.size(); ++i)
        ADD_FAILURE() << "not supported: " << unsupported[i];
    device->Release();
    d3d->Release();
}

}  // namespace
