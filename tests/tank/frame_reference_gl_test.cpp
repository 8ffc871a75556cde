// A fixed tank frame on the OpenGL back end against a stored reference picture: the tank with its mirrors,
// fog, caustic light and a fish, drawn by every kind of program the renderer uses. Changes to the layer's
// drawing must keep the picture (a difference of rounding at most). AQUA_WRITE_REFERENCE=<file> writes
// the frame as the new reference instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RendererFixture.h"

using namespace tanktest;

namespace {

// Size of the device, of the copied frame and of the picture on disk. ReadPpm refuses any other
// size, so changing it calls for a new reference, whose file name carries the size too.
constexpr UINT kWidth = 256, kHeight = 192;
// Largest difference of one channel that counts as rounding.
constexpr int kRounding = 2;

// Binary PPM (P6): RGB rows from the top.
bool WritePpm(const std::string& path, const std::vector<uint32_t>& argb) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fprintf(f, "P6\n%u %u\n255\n", kWidth, kHeight);
    for (uint32_t p : argb) {
        // Takes red, green and blue out of 0xAARRGGBB; alpha is dropped, as the format has no
        // place for it.
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        fwrite(rgb, 1, 3, f);
    }
    // Buffered data may reach the disk only on closing, so the result of fclose decides success.
    return fclose(f) == 0;
}

// Returns an empty vector for a file that is missing, short or of another size or depth, so the
// caller needs to check only the length.
std::vector<uint32_t> ReadPpm(const std::string& path) {
    std::vector<uint32_t> argb;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return argb;
    unsigned w = 0, h = 0, maxValue = 0;
    // The newline after 255 is read with fgetc, exactly one byte. White space in the fscanf format
    // would also swallow leading pixel bytes that happen to equal a space or newline.
    if (fscanf(f, "P6 %u %u %u", &w, &h, &maxValue) == 3 && fgetc(f) == '\n' && w == kWidth && h == kHeight &&
        maxValue == 255) {
        std::vector<unsigned char> rgb(size_t(w) * h * 3);
        if (fread(rgb.data(), 1, rgb.size(), f) == rgb.size()) {
            argb.resize(size_t(w) * h);
            for (size_t i = 0; i < argb.size(); ++i)
                argb[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
        }
    }
    fclose(f);
    return argb;
}

// Copies the frame to tightly packed rows. If the buffer can't be had or locked, the result stays
// empty and the caller's size check fails.
std::vector<uint32_t> BackBuffer(IDirect3DDevice9* device) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(size_t(kWidth) * kHeight);
        // Row by row, because the surface's pitch may be larger than 256 * 4 bytes.
        for (UINT y = 0; y < kHeight; ++y)
            memcpy(&pixels[size_t(y) * kWidth], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                   kWidth * 4);
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}

TEST(FrameReferenceOpenGL, AFixedTankFrameMatchesItsReferencePicture) {
    d3d9::AdapterProfile a;
    a.description = "Test adapter";
    a.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
    a.modes = {a.desktop};
    std::vector<d3d9::AdapterProfile> adapters = {a};
    IDirect3D9* d3d = d3d9::CreateDirect3D(d3d9::Backend::OpenGL, &adapters);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* device = nullptr;
    if (FAILED(CreateHeadlessDevice(d3d, kWidth, kHeight, &device))) {
        d3d->Release();
        GTEST_SKIP() << "no OpenGL device";
    }
    std::vector<uint32_t> pixels;
    {
        // The renderer lives in an inner block so that it and its models are destroyed before the
        // device is released below.
        CTankRenderer r;
        ASSERT_EQ(r.InitDeviceObjects(device), S_OK);
        ASSERT_TRUE(r.RestoreDeviceObjects(kWidth, kHeight));
        // Loads a model into a free slot of its category. A failed ASSERT here leaves only the
        // lambda, not the test.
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
        // Time stands still, so the caustic light shows the same picture in every run.
        r.m_fFrameTime = 0;
        FishRecord record;
        ASSERT_TRUE(r.AddFishInstance(0, 1, &record));
        FishInstance* fish = r.FindFishInstance(1);
        // The position is held both by the instance and by its buffers; both get the same value.
        fish->position = fish->buffers->m_vPosition = D3DXVECTOR3(30, 15, 12);
        fish->buffers->m_vRotation = D3DXVECTOR3(90, 90, 0);
        TankFrameOptions options;
        options.beams = 0;
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
        ASSERT_EQ(device->BeginScene(), S_OK);
        EXPECT_TRUE(r.RenderFrame(&options));
        ASSERT_EQ(device->EndScene(), S_OK);
        pixels = BackBuffer(device);
    }
    device->Release();
    d3d->Release();
    // Checked only after the releases, so a failed copy doesn't leave the device behind.
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);

    // Writes the frame without comparing it, then reports a skip so that such a run can't pass for
    // a successful match.
    if (const char* out = std::getenv("AQUA_WRITE_REFERENCE")) {
        ASSERT_TRUE(WritePpm(out, pixels)) << out;
        GTEST_SKIP() << "reference written to " << out;
    }
    const std::string path = std::string(AQUA_FIXTURES) + "/tank/frame_reference_256x192.ppm";
    const std::vector<uint32_t> reference = ReadPpm(path);
    ASSERT_EQ(reference.size(), pixels.size()) << "cannot read " << path;
    size_t lit = 0, differing = 0, beyondRounding = 0;
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Counted on the reference and before equal pixels are skipped. More than a quarter must
        // be lit, that is over 12288 of 49152, so an all-black reference can't match an all-black
        // frame.
        lit += (reference[i] & 0xFFFFFF) != 0;
        if (pixels[i] == reference[i]) continue;
        ++differing;
        // Blue, green and red only. A pixel that differs just in alpha counts as differing, but
        // never as beyond rounding.
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(int((pixels[i] >> shift) & 0xFF) - int((reference[i] >> shift) & 0xFF));
            worst = std::max(worst, d);
            if (d > kRounding) {
                ++beyondRounding;
                // One channel over the limit is enough; leaving here counts the pixel once.
                break;
            }
        }
    }
    // The reference shows the tank, not an empty screen.
    EXPECT_GT(lit, pixels.size() / 4);
    EXPECT_EQ(beyondRounding, 0u) << differing << " pixels differ, by up to " << worst << " in a channel";
}

}  // namespace
