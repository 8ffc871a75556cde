// Draws with vertex shaders assembled from vs_1_1 text: constants, fog from oFog, user clip planes in
// clip space, and a two-stream declaration with usage indices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "D3d9TestDevice.h"
#include "d3dx9/d3dx9.h"

using d3d9test::ColorNear;
using d3d9test::TestDevice;

namespace {

constexpr UINT kSize = 32;
constexpr D3DCOLOR kClear = 0xFF000000;

IDirect3DVertexShader9* Assemble(IDirect3DDevice9* dev, const std::string& text) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.c_str(), UINT(text.size()), nullptr, nullptr, 0, &code, &errors);
    if (errors) {
        ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    if (FAILED(hr)) return nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(dev->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), D3D_OK);
    code->Release();
    return shader;
}

class D3d9ShaderRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(t.hr, D3D_OK);
        dev = t.device;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        dev->BeginScene();
        // The fixed texture stages pass the shader's diffuse colour through.
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    TestDevice t{d3d9::Backend::OpenGL, kSize, kSize};
    IDirect3DDevice9* dev = nullptr;
};

TEST_F(D3d9ShaderRenderTest, FogFromTheShaderAndClipPlanesInClipSpace) {
    IDirect3DVertexShader9* shader = Assemble(dev,
                                              "vs_1_1\n"
                                              "dcl_position v0\n"
                                              "dcl_color v1\n"
                                              "m4x4 oPos, v0, c0\n"
                                              "mov oD0, v1\n"
                                              "mov oFog, c4.x\n");
    ASSERT_NE(shader, nullptr);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // x' = 0.5 x + 0.5: the quad over [-1, 1] lands on the right half of the screen.
    const float constants[5][4] = {{0.5f, 0, 0, 0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0.25f, 0, 0, 0}};
    dev->SetVertexShaderConstantF(0, &constants[0][0], 5);
    dev->SetVertexShader(shader);
    dev->SetVertexDeclaration(declaration);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
    // Keeps clip-space x <= 0.75 w (screen x < 28); in object space it would keep up to screen x 30.
    const float plane[4] = {-1, 0, 0, 0.75f};
    dev->SetClipPlane(0, plane);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    struct Vertex {
        float x, y, z;
        D3DCOLOR c;
    };
    const Vertex quad[4] = {{-1, -1, 0.5f, 0xFF0000FF},
                            {-1, 1, 0.5f, 0xFF0000FF},
                            {1, -1, 0.5f, 0xFF0000FF},
                            {1, 1, 0.5f, 0xFF0000FF}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    dev->EndScene();
    // A quarter of the vertex colour, three quarters fog.
    EXPECT_TRUE(ColorNear(t.Pixel(20, 10), 0xFFBFBFFF, 2));
    EXPECT_TRUE(ColorNear(t.Pixel(27, 10), 0xFFBFBFFF, 2));
    EXPECT_EQ(t.Pixel(29, 10), kClear) << "beyond the clip-space plane";
    EXPECT_EQ(t.Pixel(12, 10), kClear) << "left of the transformed quad";
    dev->SetVertexShader(nullptr);
    dev->SetVertexDeclaration(nullptr);
    shader->Release();
    declaration->Release();
}

TEST_F(D3d9ShaderRenderTest, TransformedVerticesBypassAVertexShaderThatIsSet) {
    // A shader left set by earlier draws that would put everything off screen.
    IDirect3DVertexShader9* shader = Assemble(dev,
                                              "vs_1_1\n"
                                              "dcl_position v0\n"
                                              "mov oPos, c0\n"
                                              "mov oD0, c1\n");
    ASSERT_NE(shader, nullptr);
    const float offScreen[4] = {5, 5, 0.5f, 1}, red[4] = {1, 0, 0, 1};
    dev->SetVertexShaderConstantF(0, offScreen, 1);
    dev->SetVertexShaderConstantF(1, red, 1);
    dev->SetVertexShader(shader);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR c;
    };
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFF00FF00},
                            {16, 0, 0.5f, 1, 0xFF00FF00},
                            {0, 16, 0.5f, 1, 0xFF00FF00},
                            {16, 16, 0.5f, 1, 0xFF00FF00}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    dev->EndScene();
    EXPECT_TRUE(ColorNear(t.Pixel(8, 8), 0xFF00FF00, 2)) << "drawn as transformed, with its own colour";
    EXPECT_EQ(t.Pixel(24, 24), kClear);
    dev->SetVertexShader(nullptr);
    shader->Release();
}

TEST_F(D3d9ShaderRenderTest, ClipPlanesTurnedOffClipNothing) {
    IDirect3DVertexShader9* shader = Assemble(dev,
                                              "vs_1_1\n"
                                              "dcl_position v0\n"
                                              "mov oPos, v0\n"
                                              "mov oD0, c0\n");
    ASSERT_NE(shader, nullptr);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    dev->SetVertexShader(shader);
    dev->SetVertexDeclaration(declaration);
    const float quad[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
    // Four planes that keep only the left half, as a mirror stage sets them.
    const float left[4] = {-1, 0, 0, 0};
    const float everything[4] = {0, 0, 0, 1};
    dev->SetClipPlane(0, left);
    for (DWORD i = 1; i < 4; ++i) dev->SetClipPlane(i, everything);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 15);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    dev->SetVertexShaderConstantF(0, red, 1);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
    dev->EndScene();
    EXPECT_TRUE(ColorNear(t.Pixel(8, 16), 0xFFFF0000, 2));
    EXPECT_EQ(t.Pixel(24, 16), kClear) << "clipped by the enabled plane";
    // The planes stay set but are switched off: the next draw covers the whole target.
    dev->BeginScene();
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    dev->SetVertexShaderConstantF(0, green, 1);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
    dev->EndScene();
    EXPECT_TRUE(ColorNear(t.Pixel(8, 16), 0xFF00FF00, 2));
    EXPECT_TRUE(ColorNear(t.Pixel(24, 16), 0xFF00FF00, 2)) << "no plane clips once they are off";
    dev->SetVertexShader(nullptr);
    dev->SetVertexDeclaration(nullptr);
    shader->Release();
    declaration->Release();
}

TEST_F(D3d9ShaderRenderTest, TwoStreamsTweenedByConstants) {
    IDirect3DVertexShader9* shader = Assemble(dev,
                                              "vs_1_1\n"
                                              "dcl_position v0\n"
                                              "dcl_position1 v8\n"
                                              "mul r0, v0, c5.x\n"
                                              "mad r0, v8, c5.y, r0\n"
                                              "m4x4 oPos, r0, c0\n"
                                              "mov oD0, c6\n");
    ASSERT_NE(shader, nullptr);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    const float left[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {-0.5f, -1, 0.5f}, {-0.5f, 1, 0.5f}};
    const float right[4][3] = {{0.5f, -1, 0.5f}, {0.5f, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
    IDirect3DVertexBuffer9* streams[2] = {};
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(dev->CreateVertexBuffer(sizeof left, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &streams[s], nullptr),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(streams[s]->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, s == 0 ? left : right, sizeof left);
        streams[s]->Unlock();
        dev->SetStreamSource(UINT(s), streams[s], 0, 12);
    }
    const float constants[7][4] = {{1, 0, 0, 0}, {0, 1, 0, 0},       {0, 0, 1, 0}, {0, 0, 0, 1},
                                   {0, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0, 1, 0, 1}};
    dev->SetVertexShaderConstantF(0, &constants[0][0], 7);
    dev->SetVertexShader(shader);
    dev->SetVertexDeclaration(declaration);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    dev->EndScene();
    // Half way between the two quads: x in [-0.25, 0.25], screen columns 12..19.
    EXPECT_EQ(t.Pixel(13, 16), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(18, 16), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(10, 16), kClear);
    EXPECT_EQ(t.Pixel(21, 16), kClear);
    EXPECT_EQ(t.Pixel(2, 16), kClear) << "not at the first key frame";
    for (IDirect3DVertexBuffer9* b : streams) b->Release();
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetStreamSource(1, nullptr, 0, 0);
    dev->SetVertexShader(nullptr);
    shader->Release();
    declaration->Release();
}

}  // namespace
