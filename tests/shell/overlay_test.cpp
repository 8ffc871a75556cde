// Overlay bitmaps on the recording device: tiles, uploads, alpha rules, items and what Render draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BitmapControl.h"
#include "D3d9TestDevice.h"

namespace {

using d3d9test::TestDevice;

struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
static_assert(sizeof(Vertex) == 28);

// An image of w x h pixels (blue, green, red, alpha), each pixel its own colour.
std::vector<uint8_t> Pixels(int w, int h, uint8_t alpha = 0x40) {
    std::vector<uint8_t> bits(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bits[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
            p[3] = alpha;
        }
    return bits;
}

// Texel (x, y) of a staging texture as 0xAARRGGBB.
uint32_t Texel(IDirect3DTexture9* texture, int x, int y) {
    D3DLOCKED_RECT locked;
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(0);
    return value;
}

std::vector<Vertex> Vertices(const d3d9::RecordedDraw& draw) {
    std::vector<Vertex> v(draw.vertices[0].size() / sizeof(Vertex));
    std::memcpy(v.data(), draw.vertices[0].data(), v.size() * sizeof(Vertex));
    return v;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(t.hr, D3D_OK);
        dev = t.device;
        rec = d3d9::GetRecording(dev);
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override {
        control.InvalidateDeviceObjects();
        control.RemoveAll();
    }
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : rec->calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
    const CD3DDynamicBitmap& Image(int32_t id) { return control.Find(id)->image; }

    TestDevice t{d3d9::Backend::Recording, 640, 480};
    IDirect3DDevice9* dev = nullptr;
    d3d9::Recording* rec = nullptr;
    CBitmapControl control;
};

TEST_F(OverlayTest, TileGridCoversTheImageWithPowerOfTwoTiles) {
    struct Case {
        int w, h, tileW, tileH, columns, rows;
    } cases[] = {
        {0, 0, 32, 32, 1, 1},         {1, 32, 32, 32, 1, 1},         {33, 33, 64, 64, 1, 1},
        {800, 600, 1024, 1024, 1, 1}, {1025, 600, 1024, 1024, 2, 1}, {1100, 2100, 1024, 1024, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        rec->Clear();
        int32_t id = control.Add(c.w, c.h, dev);
        const CD3DDynamicBitmap& b = Image(id);
        EXPECT_EQ(b.TileWidth(), c.tileW);
        EXPECT_EQ(b.TileHeight(), c.tileH);
        EXPECT_EQ(b.Columns(), c.columns);
        EXPECT_EQ(b.Rows(), c.rows);
        EXPECT_EQ(b.CoveredWidth(), c.columns * c.tileW);
        EXPECT_TRUE(b.HasVertexBuffer());
        // Every tile has both textures and starts cleared to half-transparent blue, copied whole.
        for (int i = 0; i < c.columns * c.rows; ++i) {
            ASSERT_NE(b.DisplayTexture(i), nullptr);
            D3DSURFACE_DESC desc;
            b.StagingTexture(i)->GetLevelDesc(0, &desc);
            EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
            EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
            EXPECT_EQ(Texel(b.StagingTexture(i), c.tileW - 1, c.tileH - 1), 0x800000FFu);
        }
        EXPECT_EQ(rec->Count("UpdateTexture"), size_t(c.columns * c.rows));
    }
}

TEST(OverlayDeviceLimitTest, TilesStayWithinTheDeviceTextureLimit) {
    d3d9::AdapterProfile adapter = d3d9test::SmallAdapter(640, 480);
    adapter.devices[0].adjustCaps = [](D3DCAPS9& caps) {
        caps.MaxTextureWidth = 256;
        caps.MaxTextureHeight = 128;
    };
    std::vector<d3d9::AdapterProfile> adapters = {adapter};
    IDirect3D9* d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
    D3DPRESENT_PARAMETERS pp = d3d9test::WindowedParameters(640, 480);
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    {
        CBitmapControl control;
        int32_t id = control.Add(1025, 600, dev);
        const CD3DDynamicBitmap& b = control.Find(id)->image;
        EXPECT_EQ(b.TileWidth(), 256);
        EXPECT_EQ(b.TileHeight(), 128);
        EXPECT_EQ(b.Columns(), 5);
        EXPECT_EQ(b.Rows(), 5);
        control.RemoveAll();
    }
    dev->Release();
    d3d->Release();
}

TEST_F(OverlayTest, UploadWritesOnlyTheTilesTheRectangleReaches) {
    const int w = 1100, h = 40;  // two columns of 1024 x 64
    int32_t id = control.Add(w, h, dev);
    const CD3DDynamicBitmap& b = Image(id);
    std::vector<uint8_t> bits = Pixels(w, h, 0x90);
    ASSERT_EQ(b.Columns(), 2);

    rec->Clear();
    RECT one = {5, 7, 6, 8};
    ASSERT_TRUE(control.SetPixels(id, bits.data(), w, h, &one, true));
    std::vector<std::string> updates = Calls("UpdateTexture");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NE(updates[0].find(", 5, 7, 6, 8)"), std::string::npos) << updates[0];
    EXPECT_EQ(Texel(b.StagingTexture(0), 5, 7), 0x900C0705u);
    EXPECT_EQ(Texel(b.StagingTexture(0), 6, 7), 0x800000FFu);  // outside the rectangle: still clear

    // Across the column border: each tile gets its own part, in its own coordinates.
    rec->Clear();
    RECT across = {1020, 10, 1030, 12};
    ASSERT_TRUE(control.SetPixels(id, bits.data(), w, h, &across, true));
    updates = Calls("UpdateTexture");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_NE(updates[0].find(", 1020, 10, 1024, 12)"), std::string::npos) << updates[0];
    EXPECT_NE(updates[1].find(", 0, 10, 6, 12)"), std::string::npos) << updates[1];
    EXPECT_EQ(Texel(b.StagingTexture(0), 1023, 11), 0x900A0BFFu);  // image pixel (1023, 11)
    EXPECT_EQ(Texel(b.StagingTexture(1), 5, 11), 0x90100B05u);     // image pixel (1029, 11)
    EXPECT_EQ(Texel(b.StagingTexture(1), 6, 11), 0x800000FFu);

    // A rectangle wholly outside the image, or none at all for the whole image.
    rec->Clear();
    RECT outside = {2000, 0, 2100, 10};
    control.SetPixels(id, bits.data(), w, h, &outside, true);
    EXPECT_EQ(rec->Count("UpdateTexture"), 0u);
    control.SetPixels(id, bits.data(), w, h, nullptr, true);
    updates = Calls("UpdateTexture");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_NE(updates[0].find(", 0, 0, 1024, 40)"), std::string::npos) << updates[0];
    EXPECT_NE(updates[1].find(", 0, 0, 76, 40)"), std::string::npos) << updates[1];
}

TEST_F(OverlayTest, AlphaZeroArrivesOpaqueAndOtherAlphasAsGiven) {
    struct Case {
        uint8_t alpha;
        bool useAlpha;
        uint8_t expected;
    } cases[] = {{0, true, 255},   {1, true, 1},    {7, true, 7},    {200, true, 200},
                 {255, true, 255}, {0, false, 255}, {1, false, 255}, {200, false, 255}};
    int32_t id = control.Add(8, 8, dev);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + (c.useAlpha ? " with alpha" : " without alpha"));
        std::vector<uint8_t> bits = Pixels(8, 8, c.alpha);
        ASSERT_TRUE(control.SetPixels(id, bits.data(), 8, 8, nullptr, c.useAlpha));
        uint32_t texel = Texel(Image(id).StagingTexture(0), 3, 2);
        EXPECT_EQ(texel >> 24, c.expected);
        EXPECT_EQ(texel & 0xFFFFFF, 0x050203u);  // red x + y, green y, blue x
    }
}

TEST_F(OverlayTest, IdsCountOnAcrossRemoveAllAndUnknownIdsChangeNothing) {
    for (int round = 0; round < 3; ++round) {
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(control.Add(32, 32, dev), round * 10 + i);
        control.RemoveAll();
        EXPECT_EQ(control.Count(), 0u);
    }
    bool flag = false;
    EXPECT_FALSE(control.Show(0, true));  // id 0 on an empty list
    int32_t a = control.Add(32, 32, dev), b = control.Add(32, 32, dev);
    EXPECT_EQ(a, 31);
    EXPECT_FALSE(control.SetAlpha(99, 7));
    EXPECT_FALSE(control.Show(99, true));
    EXPECT_FALSE(control.SetPosition(99, 1, 2));
    EXPECT_FALSE(control.SetPixels(99, nullptr, 0, 0, nullptr, true));
    flag = true;
    EXPECT_FALSE(control.SetSize(99, 64, 64, 0, 0, dev, &flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(control.SetAlpha(0, 77));
    EXPECT_TRUE(control.SetPosition(0, 4, 5));
    for (int32_t id : {a, b}) {
        const CBmpItem* item = control.Find(id);
        EXPECT_EQ(item->alpha, 77);
        EXPECT_EQ(item->x, 4);
        EXPECT_EQ(item->y, 5);
        EXPECT_EQ(item->visible, 0);
        EXPECT_EQ(item->owner, 0u);
    }
}

TEST_F(OverlayTest, OwnerChangeIsReportedOnlyWhenTheOwnerDiffers) {
    int32_t id = control.Add(32, 32, dev);
    struct Step {
        int32_t id;
        uint32_t owner;
        bool result, changed;
    } steps[] = {{id, 5, true, true},  {id, 5, true, false}, {id, 6, true, true},     {id, 0, true, true},
                 {id, 0, true, false}, {0, 6, false, true},  {id + 1, 6, false, true}};
    for (const Step& s : steps) {
        bool changed = !s.changed;
        EXPECT_EQ(control.SetOwner(s.id, s.owner, &changed), s.result) << s.id << " " << s.owner;
        EXPECT_EQ(changed, s.changed) << s.id << " " << s.owner;
    }
}

TEST_F(OverlayTest, SetSizeRecreatesTilesOnlyForANewImageSize) {
    int32_t id = control.Add(32, 32, dev);
    IDirect3DTexture9* first = Image(id).DisplayTexture(0);
    bool recreated = true;
    ASSERT_TRUE(control.SetSize(id, 32, 32, 64, 48, dev, &recreated));
    EXPECT_FALSE(recreated);
    EXPECT_EQ(Image(id).DisplayTexture(0), first);
    EXPECT_EQ(control.Find(id)->displayWidth, 64);

    ASSERT_TRUE(control.SetSize(id, 300, 20, 0, 0, dev, &recreated));
    EXPECT_TRUE(recreated);
    EXPECT_EQ(Image(id).TileWidth(), 512);
    EXPECT_EQ(Image(id).TileHeight(), 32);
    EXPECT_EQ(control.Find(id)->imageWidth, 300);

    // Without a device only the size is stored.
    ASSERT_TRUE(control.SetSize(id, 40, 40, 0, 0, nullptr, &recreated));
    EXPECT_FALSE(recreated);
    EXPECT_EQ(Image(id).TileWidth(), 512);
}

TEST_F(OverlayTest, RenderDrawsVisibleItemsInOrderAndRestoresTheDeviceStates) {
    dev->SetRenderState(D3DRS_ALPHAREF, 2);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    int32_t a = control.Add(40, 30, dev);
    int32_t hidden = control.Add(20, 20, dev);
    int32_t b = control.Add(1100, 40, dev);
    control.RestoreDeviceObjects(dev);
    control.SetPosition(a, 10, 20);
    control.SetAlpha(a, 200);
    control.Show(a, true);
    control.SetPosition(hidden, 1, 1);
    control.SetPosition(b, 100, 50);
    control.SetAlpha(b, 255);
    control.Show(b, true);
    bool recreated;
    control.SetSize(b, 1100, 40, 550, 80, dev, &recreated);  // half as wide, twice as high

    rec->Clear();
    control.Render();
    ASSERT_EQ(rec->draws.size(), 3u);  // a, then b's two tiles
    IDirect3DTexture9* expectedTextures[3] = {Image(a).DisplayTexture(0), Image(b).DisplayTexture(0),
                                              Image(b).DisplayTexture(1)};
    for (size_t i = 0; i < 3; ++i) {
        const d3d9::RecordedDraw& d = rec->draws[i];
        EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(d.primitiveCount, 2u);
        EXPECT_EQ(d.fvf, DWORD(0x144));
        EXPECT_EQ(d.strides[0], 28u);
        EXPECT_EQ(d.textures[0], expectedTextures[i]);
        EXPECT_EQ(d.renderStates[D3DRS_ZENABLE], 0u);
        EXPECT_EQ(d.renderStates[D3DRS_ALPHAREF], 8u);
        EXPECT_EQ(d.renderStates[D3DRS_ALPHATESTENABLE], 1u);
        EXPECT_EQ(d.renderStates[D3DRS_ALPHAFUNC], DWORD(D3DCMP_GREATEREQUAL));
        EXPECT_EQ(d.renderStates[D3DRS_FOGENABLE], 0u);
        EXPECT_EQ(d.stageStates[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(d.stageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(d.samplerStates[0][D3DSAMP_MAGFILTER], DWORD(D3DTEXF_LINEAR));
    }
    // Item a at its own size: 40 x 30 of a 64 x 32 tile.
    std::vector<Vertex> v = Vertices(rec->draws[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].x, 9.5f);
    EXPECT_FLOAT_EQ(v[1].y, 19.5f);
    EXPECT_FLOAT_EQ(v[2].x, 49.5f);
    EXPECT_FLOAT_EQ(v[2].y, 49.5f);
    EXPECT_FLOAT_EQ(v[2].u, 40.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 30.0f / 32);
    EXPECT_EQ(v[0].diffuse, 0xC8FFFFFFu);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
    // Item b scaled: the second tile starts one scaled tile step (512) to the right and is only as wide
    // as the image reaches (76 pixels, scaled to 38).
    std::vector<Vertex> second = Vertices(rec->draws[2]);
    EXPECT_FLOAT_EQ(second[1].x, 100 + 512 - 0.5f);
    EXPECT_FLOAT_EQ(second[1].y, 49.5f);
    EXPECT_FLOAT_EQ(second[3].x, 100 + 512 - 0.5f + 38);
    EXPECT_FLOAT_EQ(second[0].y, 49.5f + 80);
    EXPECT_FLOAT_EQ(second[3].u, 76.0f / 1024);
    EXPECT_EQ(second[0].diffuse, 0xFFFFFFFFu);

    // The states are back as they were.
    DWORD value = 0;
    dev->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 2u);
    dev->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, 1u);
    dev->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 1u);

    // Hiding everything draws nothing; a visible flag other than 1 is not drawn either.
    control.Show(0, false);
    rec->Clear();
    control.Render();
    EXPECT_TRUE(rec->draws.empty());
}

TEST_F(OverlayTest, RenderDrawsNothingWithoutStateBlocksAndSkipsEmptyImages) {
    int32_t a = control.Add(32, 32, dev);
    int32_t empty = control.Add(0, 0, dev);
    control.Show(0, true);
    control.SetAlpha(0, 255);
    rec->Clear();
    control.Render();  // no RestoreDeviceObjects yet
    EXPECT_TRUE(rec->draws.empty());

    control.RestoreDeviceObjects(dev);
    bool recreated;
    control.SetSize(empty, 0, 0, 64, 64, dev, &recreated);  // a display size over no image
    rec->Clear();
    control.Render();
    ASSERT_EQ(rec->draws.size(), 1u);
    EXPECT_EQ(rec->draws[0].textures[0], Image(a).DisplayTexture(0));

    control.InvalidateDeviceObjects();
    rec->Clear();
    control.Render();
    EXPECT_TRUE(rec->draws.empty());
}

TEST_F(OverlayTest, ResetCycleLeavesNoDeviceObjectsBehind) {
    const unsigned before = d3d9::LiveObjectCount();
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int i = 0; i < 10; ++i) control.Add(32, 32, dev);
        control.Add(1100, 700, dev);
        control.RestoreDeviceObjects(dev);
        control.InvalidateDeviceObjects();
        control.RemoveAll();
        EXPECT_EQ(d3d9::LiveObjectCount(), before);
    }
    // An item destroyed with its control releases its textures too.
    {
        CBitmapControl other;
        other.Add(64, 64, dev);
        other.RestoreDeviceObjects(dev);
    }
    EXPECT_EQ(d3d9::LiveObjectCount(), before);
}

}  // namespace
