// The OpenGL device drawing known scenes headless, checked pixel by pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "D3d9TestDevice.h"

using d3d9test::ColorNear;
using d3d9test::RhwQuad;
using d3d9test::RhwVertex;
using d3d9test::TestDevice;

namespace {

constexpr UINT kSize = 32;
constexpr D3DCOLOR kClear = 0xFF102030;

class D3d9RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(t.hr, D3D_OK);
        dev = t.device;
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        for (IDirect3DTexture9* tex : textures) tex->Release();
    }
    // A managed texture with the given texels (0xAARRGGBB) written in format.
    IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT format, const uint32_t* argb,
                                   D3DPOOL pool = D3DPOOL_MANAGED) {
        IDirect3DTexture9* tex = nullptr;
        EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, format, pool, &tex, nullptr), D3D_OK);
        if (!tex) return nullptr;
        textures.push_back(tex);
        if (argb) Fill(tex, w, h, format, argb);
        return tex;
    }
    static void Fill(IDirect3DTexture9* tex, UINT w, UINT h, D3DFORMAT format, const uint32_t* argb) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                uint8_t* p = static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch;
                uint32_t c = argb[y * w + x];
                if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
                    std::memcpy(p + x * 4, &c, 4);
                } else {
                    uint16_t v = 0;
                    uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                    if (format == D3DFMT_A4R4G4B4)
                        v = uint16_t(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
                    if (format == D3DFMT_R5G6B5) v = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                    if (format == D3DFMT_A1R5G5B5)
                        v = uint16_t(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                    std::memcpy(p + x * 2, &v, 2);
                }
            }
        ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    }
    void DrawQuad(float l, float top, float r, float b, D3DCOLOR color, float z = 0.5f) {
        RhwVertex v[4];
        RhwQuad(v, l, top, r, b, color, z);
        ASSERT_EQ(dev->SetFVF(d3d9test::kRhwFvf), D3D_OK);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(RhwVertex)), D3D_OK);
    }
    void DiffuseOnly() {
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    TestDevice t{d3d9::Backend::OpenGL, kSize, kSize};
    IDirect3DDevice9* dev = nullptr;
    std::vector<IDirect3DTexture9*> textures;
};

// Texel (i, j) of a w x h texture drawn at its own size lands on exactly pixel (x0 + i, y0 + j).
struct TexelCase {
    D3DFORMAT format;
    uint32_t texels[4];  // 2 x 2, exactly representable in the format
    uint32_t expected[4];
};

TEST_F(D3d9RenderTest, PretransformedQuadMapsTexelsToPixelsExactly) {
    const TexelCase cases[] = {
        {D3DFMT_A8R8G8B8,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {D3DFMT_A4R4G4B4,
         {0xFF112233, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
         {0xFF112233, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {D3DFMT_R5G6B5,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}},
        {D3DFMT_A1R5G5B5,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
    };
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    float x0 = 1;
    for (const TexelCase& c : cases) {
        IDirect3DTexture9* tex = MakeTexture(2, 2, c.format, c.texels);
        ASSERT_NE(tex, nullptr);
        dev->SetTexture(0, tex);
        DrawQuad(x0, 3, x0 + 2, 5, 0xFFFFFFFF);
        x0 += 3;
    }
    // An 8 x 8 texture stretched over 8 x 8 pixels at an odd place: every pixel gets its own texel.
    uint32_t big[64];
    for (int i = 0; i < 64; ++i) big[i] = 0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i * 4);
    dev->SetTexture(0, MakeTexture(8, 8, D3DFMT_X8R8G8B8, big));
    DrawQuad(5, 9, 13, 17, 0xFFFFFFFF);
    dev->EndScene();

    UINT w, h;
    std::vector<uint32_t> px = t.BackBuffer(w, h);
    ASSERT_EQ(w, kSize);
    x0 = 1;
    for (const TexelCase& c : cases) {
        SCOPED_TRACE(c.format);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(px[(3 + j) * w + UINT(x0) + i], c.expected[j * 2 + i]) << "texel " << i << "," << j;
        EXPECT_EQ(px[2 * w + UINT(x0)], kClear) << "row above the quad";
        EXPECT_EQ(px[5 * w + UINT(x0)], kClear) << "row below the quad";
        EXPECT_EQ(px[3 * w + UINT(x0) + 2], kClear) << "column right of the quad";
        x0 += 3;
    }
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(px[(9 + j) * w + 5 + i], big[j * 8 + i]) << i << "," << j;
    EXPECT_EQ(px[8 * w + 5], kClear);
    EXPECT_EQ(px[9 * w + 4], kClear);
    EXPECT_EQ(px[17 * w + 5], kClear);
    EXPECT_EQ(px[9 * w + 13], kClear);
}

struct BlendCase {
    const char* name;
    BOOL alphaTest;
    DWORD ref;
    D3DCMPFUNC func;
    BOOL blend;
    D3DCOLOR source;
    D3DCOLOR expected;  // over kClear
};

TEST_F(D3d9RenderTest, AlphaTestAndBlending) {
    const BlendCase cases[] = {
        {"opaque, no blending", FALSE, 0, D3DCMP_ALWAYS, FALSE, 0x80FF0000, 0x80FF0000},
        {"half alpha blended", FALSE, 0, D3DCMP_ALWAYS, TRUE, 0x80FF0000, 0xFF881018},
        {"alpha 7 fails >= 8", TRUE, 8, D3DCMP_GREATEREQUAL, TRUE, 0x07FF0000, kClear},
        {"alpha 8 passes >= 8", TRUE, 8, D3DCMP_GREATEREQUAL, FALSE, 0x08FF0000, 0x08FF0000},
        {"alpha 200 fails < 100", TRUE, 100, D3DCMP_LESS, FALSE, 0xC8FF0000, kClear},
        {"never", TRUE, 0, D3DCMP_NEVER, FALSE, 0xFFFFFFFF, kClear},
    };
    DiffuseOnly();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    float x = 0;
    for (const BlendCase& c : cases) {
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
        dev->SetRenderState(D3DRS_ALPHAREF, c.ref);
        dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
        DrawQuad(x, 0, x + 4, 4, c.source);
        x += 5;
    }
    dev->EndScene();
    x = 0;
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t p = t.Pixel(UINT(x) + 1, 1);
        // The back buffer is X8R8G8B8: its alpha reads 0xFF.
        EXPECT_TRUE(ColorNear(p, c.expected | 0xFF000000u, 2));
        x += 5;
    }
}

struct StageCase {
    const char* name;
    D3DTEXTUREOP op;
    DWORD arg1;
    uint32_t expected;
};

// Stage 1 combines its texture (or the texture factor) with stage 0's result.
TEST_F(D3d9RenderTest, SecondTextureStageOperations) {
    const StageCase cases[] = {
        {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, 0xFF102040},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, 0xFF6080C0},
        {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, 0xFF000040},
        {"blend texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, 0xFF304060},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0xFFDFBF7F},
        {"texture factor", D3DTOP_MODULATE, D3DTA_TFACTOR, 0xFF202020},
    };
    uint32_t grey = 0xFF404040, blue = 0x80204080;
    dev->SetTexture(0, MakeTexture(1, 1, D3DFMT_A8R8G8B8, &grey));
    dev->SetTexture(1, MakeTexture(1, 1, D3DFMT_A8R8G8B8, &blue));
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    float x = 0;
    for (const StageCase& c : cases) {
        dev->SetTextureStageState(1, D3DTSS_COLOROP, c.op);
        dev->SetTextureStageState(1, D3DTSS_COLORARG1, c.arg1);
        DrawQuad(x, 0, x + 4, 4, 0xFFFFFFFF);
        x += 5;
    }
    // An X8R8G8B8 texture reads alpha 1 whatever its fourth byte holds: the alpha test lets it through.
    uint32_t noAlpha = 0x00FF00FF;
    dev->SetTexture(0, MakeTexture(1, 1, D3DFMT_X8R8G8B8, &noAlpha));
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    dev->SetRenderState(D3DRS_ALPHAREF, 255);
    DrawQuad(0, 10, 4, 14, 0xFFFFFFFF);
    dev->EndScene();
    x = 0;
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ColorNear(t.Pixel(UINT(x) + 1, 1), c.expected, 2));
        x += 5;
    }
    EXPECT_EQ(t.Pixel(1, 11), 0xFFFF00FFu);
    dev->SetTexture(1, nullptr);
    dev->SetTexture(0, nullptr);
}

// One triangle through the whole fixed-function vertex stage: world transform, a directional light on
// the material, a texture modulated by the lit colour, linear vertex fog and a world-space clip plane.
TEST_F(D3d9RenderTest, LitFoggedTexturedClippedTriangle) {
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    // Clockwise on screen (front-facing); after the world translation it covers the middle.
    const Vertex tri[3] = {{-0.9f, -0.9f, 0.0f, 0, 0, -1, 0, 1},
                           {0.0f, 0.9f, 0.0f, 0, 0, -1, 0.5f, 0},
                           {0.9f, -0.9f, 0.0f, 0, 0, -1, 1, 1}};
    uint32_t grey[4] = {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080};
    dev->SetTexture(0, MakeTexture(2, 2, D3DFMT_A8R8G8B8, grey));
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._43 = 0.5f;  // z = 0.5: half fogged
    dev->SetTransform(D3DTS_WORLD, &world);
    D3DMATERIAL9 material = {};
    material.Diffuse = {1, 1, 1, 1};
    dev->SetMaterial(&material);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 1.0f, 0.5f, 1.0f};
    light.Direction = {0, 0, 1};
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    auto bits = [](float f) {
        DWORD d;
        std::memcpy(&d, &f, 4);
        return d;
    };
    dev->SetRenderState(D3DRS_FOGSTART, bits(0.0f));
    dev->SetRenderState(D3DRS_FOGEND, bits(1.0f));
    const float plane[4] = {1, 0, 0, 0};  // keeps world x >= 0
    dev->SetClipPlane(0, plane);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(Vertex)), D3D_OK);
    dev->EndScene();

    // Lit (0.5, 1, 0.5) x texture 128/255, then half way to red fog.
    const uint32_t lit = 0xFFA04020;
    EXPECT_TRUE(ColorNear(t.Pixel(20, 18), lit, 3));
    EXPECT_EQ(t.Pixel(11, 18), kClear) << "left of the clip plane";
    EXPECT_EQ(t.Pixel(16, 1), kClear) << "above the apex";
    EXPECT_TRUE(ColorNear(t.Pixel(17, 8), lit, 3)) << "near the apex, y grows downwards";
}

TEST_F(D3d9RenderTest, CullingFollowsDirect3DWinding) {
    struct Vertex {
        float x, y, z;
        D3DCOLOR c;
    };
    DiffuseOnly();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Left: clockwise on screen; right: the same triangle counter-clockwise.
    const Vertex cw[3] = {{-0.9f, -0.5f, 0.5f, 0xFF00FF00},
                          {-0.5f, 0.5f, 0.5f, 0xFF00FF00},
                          {-0.1f, -0.5f, 0.5f, 0xFF00FF00}};
    const Vertex ccw[3] = {{0.1f, -0.5f, 0.5f, 0xFFFF0000},
                           {0.9f, -0.5f, 0.5f, 0xFFFF0000},
                           {0.5f, 0.5f, 0.5f, 0xFFFF0000}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(t.Pixel(8, 18), 0xFF00FF00u) << "clockwise drawn with D3DCULL_CCW";
    EXPECT_EQ(t.Pixel(24, 18), kClear) << "counter-clockwise culled";
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(t.Pixel(24, 18), 0xFFFF0000u) << "D3DCULL_CW draws counter-clockwise";
    dev->EndScene();
}

// Direct3D's clip-space depth runs 0..w: z below 0 or above w is clipped, and z is the depth compared.
TEST_F(D3d9RenderTest, DepthRangeAndTest) {
    struct Vertex {
        float x, y, z;
        D3DCOLOR c;
    };
    DiffuseOnly();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    auto quad = [&](float l, float r, float z, D3DCOLOR c) {
        const Vertex v[4] = {{l, -1, z, c}, {l, 1, z, c}, {r, -1, z, c}, {r, 1, z, c}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
    };
    quad(-1.0f, -0.5f, 0.2f, 0xFF00FF00);  // near first
    quad(-1.0f, -0.5f, 0.8f, 0xFFFF0000);  // far: hidden
    quad(-0.5f, 0.0f, -0.1f, 0xFFFF0000);  // in front of the near plane: clipped
    quad(0.0f, 0.5f, 1.1f, 0xFFFF0000);    // beyond the far plane: clipped
    quad(0.5f, 1.0f, 0.99f, 0xFF0000FF);   // inside
    dev->EndScene();
    EXPECT_EQ(t.Pixel(4, 16), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(12, 16), kClear);
    EXPECT_EQ(t.Pixel(20, 16), kClear);
    EXPECT_EQ(t.Pixel(28, 16), 0xFF0000FFu);
}

// The overlay path: system-memory staging textures copied into default-pool textures by UpdateTexture;
// only the dirty part travels.
TEST_F(D3d9RenderTest, UpdateTextureCopiesTheDirtyRegion) {
    uint32_t red[16], green[16];
    for (int i = 0; i < 16; ++i) red[i] = 0xFFFF0000, green[i] = 0xFF00FF00;
    IDirect3DTexture9* staging = MakeTexture(4, 4, D3DFMT_A8R8G8B8, red, D3DPOOL_SYSTEMMEM);
    IDirect3DTexture9* display = MakeTexture(4, 4, D3DFMT_A8R8G8B8, nullptr, D3DPOOL_DEFAULT);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(display->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "default pool is not lockable";
    ASSERT_EQ(dev->UpdateTexture(staging, display), D3D_OK);  // new textures are wholly dirty
    // Green everywhere, but only the top-left 2 x 1 texels are marked dirty.
    ASSERT_EQ(staging->LockRect(0, &lr, nullptr, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    for (int y = 0; y < 4; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, green + y * 4, 16);
    staging->UnlockRect(0);
    RECT dirty = {0, 0, 2, 1};
    ASSERT_EQ(staging->AddDirtyRect(&dirty), D3D_OK);
    ASSERT_EQ(dev->UpdateTexture(staging, display), D3D_OK);
    dev->SetTexture(0, display);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    DrawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    dev->EndScene();
    EXPECT_EQ(t.Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(2, 0), 0xFFFF0000u);
    EXPECT_EQ(t.Pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(dev->UpdateTexture(display, staging), D3DERR_INVALIDCALL) << "wrong pools";
    dev->SetTexture(0, nullptr);
}

TEST_F(D3d9RenderTest, FrontBufferIsTheLastPresentedFrame) {
    dev->EndScene();
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    IDirect3DSurface9* capture = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &capture, nullptr),
              D3D_OK);
    ASSERT_EQ(dev->GetFrontBufferData(0, capture), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(capture->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t* row = static_cast<const uint32_t*>(lr.pBits);
    EXPECT_EQ(row[0], 0xFF00FF00u);
    EXPECT_EQ(row[kSize - 1], 0xFF00FF00u);
    capture->UnlockRect();
    capture->Release();
    EXPECT_EQ(t.Pixel(0, 0), 0xFFFF0000u) << "the back buffer still holds the new frame";

    IDirect3DSurface9* small = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(kSize - 1, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr),
              D3D_OK);
    EXPECT_EQ(dev->GetFrontBufferData(0, small), D3DERR_INVALIDCALL) << "smaller than the desktop";
    small->Release();
    dev->BeginScene();
}

// Each present shows the frame just drawn, several frames in a row; only the copy swap effect
// promises that the back buffer keeps that frame's pixels.
TEST(D3d9PresentTest, EveryPresentShowsItsOwnFrame) {
    for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_FLIP, D3DSWAPEFFECT_COPY}) {
        SCOPED_TRACE(int(effect));
        TestDevice t(d3d9::Backend::OpenGL, kSize, kSize, true, effect);
        ASSERT_EQ(t.hr, D3D_OK);
        IDirect3DSurface9* capture = nullptr;
        ASSERT_EQ(t.device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &capture,
                                                        nullptr),
                  D3D_OK);
        for (D3DCOLOR colour : {0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu, 0xFF808080u}) {
            ASSERT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
            D3DRECT corner = {0, 0, 1, 1};
            ASSERT_EQ(t.device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
            ASSERT_EQ(t.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(t.device->GetFrontBufferData(0, capture), D3D_OK);
            D3DLOCKED_RECT lr;
            ASSERT_EQ(capture->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            const uint32_t* top = static_cast<const uint32_t*>(lr.pBits);
            const uint32_t* bottom = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) +
                                                                       (kSize - 1) * lr.Pitch);
            EXPECT_EQ(top[0], 0xFFFFFFFFu);
            EXPECT_EQ(top[1], colour);
            EXPECT_EQ(bottom[kSize - 1], colour);
            capture->UnlockRect();
            if (effect == D3DSWAPEFFECT_COPY) {
                EXPECT_EQ(t.Pixel(0, 0), 0xFFFFFFFFu);
                EXPECT_EQ(t.Pixel(kSize - 1, kSize - 1), colour);
            }
        }
        capture->Release();
    }
}

// Draws from vertex buffers read what each draw names: a buffer made after another was released
// (the driver may give it the old one's name), and the same buffer at another stream offset.
TEST_F(D3d9RenderTest, EachDrawReadsItsOwnVertexSource) {
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    DiffuseOnly();
    ASSERT_EQ(dev->SetFVF(d3d9test::kRhwFvf), D3D_OK);
    const auto makeBuffer = [&](std::initializer_list<D3DCOLOR> colours) {
        IDirect3DVertexBuffer9* vb = nullptr;
        const UINT bytes = UINT(colours.size() * 4 * sizeof(RhwVertex));
        EXPECT_EQ(dev->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, d3d9test::kRhwFvf, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        void* p = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        auto* v = static_cast<RhwVertex*>(p);
        float left = 0;
        for (D3DCOLOR c : colours) {
            RhwQuad(v, left, 0, left + 8, 8, c);
            v += 4;
            left += 8;
        }
        vb->Unlock();
        return vb;
    };
    IDirect3DVertexBuffer9* first = makeBuffer({0xFFFF0000});
    ASSERT_EQ(dev->SetStreamSource(0, first, 0, sizeof(RhwVertex)), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev->SetStreamSource(0, nullptr, 0, 0);
    first->Release();
    IDirect3DVertexBuffer9* second = makeBuffer({0xFF00FF00, 0xFF0000FF});
    ASSERT_EQ(dev->SetStreamSource(0, second, 0, sizeof(RhwVertex)), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(dev->SetStreamSource(0, second, 4 * sizeof(RhwVertex), sizeof(RhwVertex)), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev->EndScene();
    EXPECT_EQ(t.Pixel(4, 4), 0xFF00FF00u) << "the new buffer, not the released one";
    EXPECT_EQ(t.Pixel(12, 4), 0xFF0000FFu) << "the same buffer at its new offset";
    EXPECT_EQ(t.Pixel(20, 4), kClear);
    dev->SetStreamSource(0, nullptr, 0, 0);
    second->Release();
    dev->BeginScene();
}

TEST_F(D3d9RenderTest, LostDeviceAndResetKeepManagedTextures) {
    uint32_t blue[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    IDirect3DTexture9* managed = MakeTexture(2, 2, D3DFMT_A8R8G8B8, blue);
    IDirect3DTexture9* video = MakeTexture(2, 2, D3DFMT_A8R8G8B8, nullptr, D3DPOOL_DEFAULT);
    dev->EndScene();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);

    d3d9::LoseDevice(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = d3d9test::WindowedParameters(16, 16);
    EXPECT_EQ(dev->Reset(&pp), D3DERR_DEVICELOST) << "not yet";
    d3d9::EndDeviceLoss(dev);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL) << "a default-pool texture is still held";
    video->Release();
    textures.pop_back();
    ASSERT_EQ(dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
    DWORD lighting = 0;
    dev->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, DWORD(TRUE)) << "states are back to their defaults";

    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    dev->BeginScene();
    dev->SetTexture(0, managed);
    DrawQuad(0, 0, 16, 16, 0xFFFFFFFF);
    dev->EndScene();
    UINT w, h;
    std::vector<uint32_t> px = t.BackBuffer(w, h);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 16u);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[8 * w + 8], 0xFF0000FFu) << "the managed texture survived the reset";
    dev->SetTexture(0, nullptr);
    dev->BeginScene();
}

TEST_F(D3d9RenderTest, EventQueryCompletesAfterTheDraw) {
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(dev->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    DrawQuad(0, 0, 8, 8, 0xFFFFFFFF);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    BOOL done = FALSE;
    HRESULT hr = S_FALSE;
    // The software rasteriser may be slow on a busy machine: wait for the fence, up to a generous bound.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (hr == S_FALSE && std::chrono::steady_clock::now() < giveUp) {
        hr = query->GetData(&done, sizeof done, D3DGETDATA_FLUSH);
        if (hr == S_FALSE) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(done, TRUE);
    d3d9::LoseDevice(dev);
    EXPECT_EQ(query->GetData(&done, sizeof done, D3DGETDATA_FLUSH), D3DERR_DEVICELOST);
    query->Release();
    EXPECT_EQ(dev->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3DERR_NOTAVAILABLE);
}

// Draws with the same program and pipeline state one after another: a clear between them (which writes
// all channels) and a uniform changed between them still reach the picture.
TEST_F(D3d9RenderTest, StateChangesBetweenSimilarDrawsAreApplied) {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_BLUE);
    DrawQuad(0, 0, 8, 8, 0xFFFFFFFF);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    DrawQuad(8, 0, 16, 8, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
    DrawQuad(16, 0, 24, 8, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    DrawQuad(24, 0, 32, 8, 0xFFFFFFFF);
    dev->EndScene();
    EXPECT_EQ(t.Pixel(4, 4), 0xFF000000u) << "cleared";
    EXPECT_EQ(t.Pixel(12, 4), 0xFF0000FFu) << "blue only after the clear";
    EXPECT_EQ(t.Pixel(20, 4), 0xFFFF0000u);
    EXPECT_EQ(t.Pixel(28, 4), 0xFF00FF00u) << "the second texture factor with the same program";
}

}  // namespace
