// The CPU interpreter against hand-computed results of each vs_1_1 instruction, and a whole lighting
// shader against the renderer's formulas.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "d3d9/shader_interpreter.h"
#include "d3dx9/d3dx9.h"
#include "two_light_shader.h"

using namespace d3d9shader;

namespace {

DecodedShader Build(const std::string& text) {
    DecodedShader s;
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, &errors);
    EXPECT_EQ(hr, S_OK) << text << "\n" << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors) errors->Release();
    if (!code) return s;
    std::string why;
    EXPECT_TRUE(Decode(static_cast<const uint32_t*>(code->GetBufferPointer()), code->GetBufferSize() / 4, s, &why))
        << why;
    code->Release();
    return s;
}

struct Registers {
    float v[16][4] = {};
    float c[96][4] = {};
    void SetV(int i, float x, float y, float z, float w) { v[i][0] = x, v[i][1] = y, v[i][2] = z, v[i][3] = w; }
    void SetC(int i, float x, float y, float z, float w) { c[i][0] = x, c[i][1] = y, c[i][2] = z, c[i][3] = w; }
};

VertexOutput RunShader(const DecodedShader& s, const Registers& r) {
    VertexOutput out;
    Execute(s, r.v, r.c, 96, out);
    return out;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

struct InstructionCase {
    const char* line;  // writes oT0
    float v0[4];
    float expected[4];
    uint8_t mask;  // components of oT0 checked
};

TEST(ShaderInterpreter, InstructionSemantics) {
    // c0 = (10, 20, 30, 40), c1 = (5, 6, 7, 8), c2..c3 further matrix rows; v1 = (1, 3, 2, 5).
    const InstructionCase cases[] = {
        {"mov oT0, -v0.wzyx", {1, 2, 3, 4}, {-4, -3, -2, -1}, 15},
        {"add oT0, v0, c0", {1, 2, 3, 4}, {11, 22, 33, 44}, 15},
        {"sub oT0, v0, c0", {1, 2, 3, 4}, {-9, -18, -27, -36}, 15},
        {"mul oT0, v0, c0.x", {1, 2, 3, 4}, {10, 20, 30, 40}, 15},
        {"mad oT0, v0, c1, c1", {1, 2, 3, 4}, {10, 18, 28, 40}, 15},
        {"dp3 oT0, v0, c0", {1, 2, 3, 4}, {140, 140, 140, 140}, 15},
        {"dp4 oT0, v0, c0", {1, 2, 3, 4}, {300, 300, 300, 300}, 15},
        {"rcp oT0, v0.y", {1, 2, 3, 4}, {0.5f, 0.5f, 0.5f, 0.5f}, 15},
        {"rcp oT0, v0.x", {0, 2, 3, 4}, {kInf, kInf, kInf, kInf}, 15},
        {"rcp oT0, v0.x", {-0.0f, 2, 3, 4}, {kInf, kInf, kInf, kInf}, 15},
        {"rcp oT0, v0.z", {0, 2, 1, 4}, {1, 1, 1, 1}, 15},
        {"rsq oT0, v0.x", {-4, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, 15},
        {"rsq oT0, v0.y", {-4, 0, 0, 0}, {kInf, kInf, kInf, kInf}, 15},
        {"min oT0, v0, c1", {1, 7, 3, 9}, {1, 6, 3, 8}, 15},
        {"max oT0, v0, c1", {1, 7, 3, 9}, {5, 7, 7, 9}, 15},
        {"slt oT0, v0, c1", {5, 7, 3, 8}, {0, 0, 1, 0}, 15},
        {"sge oT0, v0, c1", {5, 7, 3, 8}, {1, 1, 0, 1}, 15},
        {"exp oT0, v0.z", {0, 0, 3, 0}, {8, 8, 8, 8}, 15},
        {"expp oT0, v0.x", {2.5f, 0, 0, 0}, {4, 0.5f, 5.656854f, 1}, 15},
        {"expp oT0, v0.x", {-1.5f, 0, 0, 0}, {0.25f, 0.5f, 0.3535534f, 1}, 15},
        {"log oT0, v0.x", {-8, 0, 0, 0}, {3, 3, 3, 3}, 15},
        {"log oT0, v0.y", {-8, 0, 0, 0}, {-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}, 15},
        {"logp oT0, v0.w", {0, 0, 0, 0.25f}, {-2, -2, -2, -2}, 15},
        {"lit oT0, v0", {0.5f, 0.8f, 9, 2}, {1, 0.5f, 0.64f, 1}, 15},
        {"lit oT0, v0", {-0.5f, 0.8f, 9, 2}, {1, 0, 0, 1}, 15},
        {"lit oT0, v0", {0.5f, -0.2f, 9, 2}, {1, 0.5f, 0, 1}, 15},
        {"lit oT0, v0", {0.5f, 0.5f, 0, 200}, {1, 0.5f, std::pow(0.5f, 127.9961f), 1}, 15},
        {"dst oT0, v0, c1", {1, 2, 3, 4}, {1, 12, 3, 8}, 15},
        {"frc oT0.xy, v0", {1.25f, -1.25f, 0, 0}, {0.25f, 0.75f, 0, 0}, 3},
        {"m4x4 oT0, v0, c0", {1, 0, 2, 1}, {10 + 60 + 40, 5 + 14 + 8, 1, -1 + 1}, 15},
        {"m4x3 oT0.xyz, v0, c0", {1, 0, 2, 1}, {110, 27, 1, 0}, 7},
        {"m3x4 oT0, v0, c0", {1, 0, 2, 1}, {70, 19, 1, -1}, 15},
        {"m3x3 oT0.xyz, v0, c0", {1, 0, 2, 1}, {70, 19, 1, 0}, 7},
        {"m3x2 oT0.xy, v0, c0", {1, 0, 2, 1}, {70, 19, 0, 0}, 3},
    };
    for (const InstructionCase& c : cases) {
        SCOPED_TRACE(c.line);
        DecodedShader s = Build(std::string("vs_1_1\ndcl_position v0\ndcl_normal v1\nmov oPos, v0\n") + c.line + "\n");
        Registers r;
        r.SetV(0, c.v0[0], c.v0[1], c.v0[2], c.v0[3]);
        r.SetV(1, 1, 3, 2, 5);
        r.SetC(0, 10, 20, 30, 40);
        r.SetC(1, 5, 6, 7, 8);
        r.SetC(2, 1, 0, 0, 0);
        r.SetC(3, -1, 0, 0, 1);
        VertexOutput out = RunShader(s, r);
        EXPECT_TRUE(out.written & WroteTexCoord(0));
        for (int k = 0; k < 4; ++k) {
            float want = (c.mask & (1 << k)) ? c.expected[k] : 0.0f;  // unwritten components stay 0
            if (std::isinf(want))
                EXPECT_EQ(out.texCoord[0][k], want) << "component " << k;
            else
                EXPECT_NEAR(out.texCoord[0][k], want, std::fabs(want) * 1e-6f + 1e-6f) << "component " << k;
        }
    }
}

TEST(ShaderInterpreter, AddressRegisterRoundsAndOutOfRangeReadsZero) {
    DecodedShader s = Build("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov a0.x, v0.x\nmov oT0, c[a0.x + 1]\n");
    struct Case {
        float a;
        int reg;  // constant expected, -1 for zeros
    };
    const Case cases[] = {{1.6f, 3},   {1.4f, 2},   {-0.4f, 1},  {-1.0f, 0},  {94.0f, 95},
                          {95.0f, -1}, {-2.0f, -1}, {1e30f, -1}, {-1e30f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        Registers r;
        for (int i = 0; i < 96; ++i) r.SetC(i, float(i), float(i), float(i), 1);
        r.SetV(0, c.a, 0, 0, 1);
        VertexOutput out = RunShader(s, r);
        float want = c.reg < 0 ? 0.0f : float(c.reg);
        EXPECT_EQ(out.texCoord[0][0], want);
        EXPECT_EQ(out.texCoord[0][3], c.reg < 0 ? 0.0f : 1.0f);
    }
    // Fewer constants than registers: the rest read 0.
    Registers r;
    r.SetV(0, 1, 0, 0, 1);
    r.SetC(2, 7, 7, 7, 7);
    VertexOutput out;
    Execute(s, r.v, r.c, 2, out);
    EXPECT_EQ(out.texCoord[0][0], 0.0f);
}

TEST(ShaderInterpreter, OutputsDefinitionsAndClamping) {
    DecodedShader s = Build(
        "vs_1_1\ndcl_position v0\ndef c5, 0.5, 0.25, 2, -1\n"
        "mov oPos, v0\nmov oD0, v0\nmov oD1, c5\nmov oT3, v0\nmov oFog, v0.w\nmov oPts, c5.z\n");
    Registers r;
    r.SetV(0, 2, -1, 0.5f, 3);
    r.SetC(5, 9, 9, 9, 9);  // replaced by the def
    VertexOutput out = RunShader(s, r);
    EXPECT_EQ(out.written,
              kWrotePosition | kWroteColor0 | kWroteColor1 | WroteTexCoord(3) | kWroteFog | kWrotePointSize);
    const float d0[4] = {1, 0, 0.5f, 1}, d1[4] = {0.5f, 0.25f, 1, 0}, t3[4] = {2, -1, 0.5f, 3};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out.color[0][k], d0[k]);  // colours are clamped to 0..1
        EXPECT_EQ(out.color[1][k], d1[k]);
        EXPECT_EQ(out.texCoord[3][k], t3[k]);  // texture coordinates are not
        EXPECT_EQ(out.position[k], t3[k]);
    }
    EXPECT_EQ(out.fog, 3.0f);
    EXPECT_EQ(out.pointSize, 2.0f);
    EXPECT_EQ(out.texCoord[0][0], 0.0f);
}

// The renderer's lighting for one vertex, written from its description rather than from the shader.
struct Light {
    D3DXVECTOR3 pos, dir;
    float inner, outer;
    D3DXVECTOR3 colour;
};

TEST(ShaderInterpreter, TwoLightShaderMatchesTheRendererFormulas) {
    DecodedShader s = Build(kTwoLightShader);
    ASSERT_FALSE(s.code.empty());

    D3DXMATRIX world, view, proj, wvp, t;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    D3DXMatrixTranslation(&view, 0, -5, 40);
    D3DXMatrixPerspectiveLH(&proj, 8, 6, 12, 1000);
    wvp = world * view * proj;
    const Light lights[2] = {{{20, 100, -40}, {0, -1, 0}, 0.3f, 0.2f, {1, 0.62f, 0.26f}},
                             {{-30, 20, 10}, {0.6f, -0.8f, 0}, 0.9f, 0.5f, {0.2f, 0.4f, 1}}};
    const float ambient[4] = {0.1f, 0.15f, 0.2f, 0.3f};
    const float alpha = 0.75f, fogStart = 10, fogEnd = 60;

    Registers r;
    r.SetC(1, 1.0f, 0.04f, alpha, 0.9f);
    D3DXMatrixTranspose(&t, &wvp);
    for (int i = 0; i < 4; ++i) r.SetC(4 + i, t.m[i][0], t.m[i][1], t.m[i][2], t.m[i][3]);
    D3DXMATRIX wv = world * view;
    D3DXMatrixTranspose(&t, &wv);
    for (int i = 0; i < 4; ++i) r.SetC(12 + i, t.m[i][0], t.m[i][1], t.m[i][2], t.m[i][3]);
    r.SetC(21, 1, 1, 1, 1);
    r.SetC(22, ambient[0], ambient[1], ambient[2], ambient[3]);
    r.SetC(23, 0.5f, fogEnd, 1 / (fogEnd - fogStart), 0);
    for (int k = 0; k < 2; ++k) {
        const Light& l = lights[k];
        D3DXVECTOR3 d;
        D3DXVec3Normalize(&d, &l.dir);
        r.SetC(30 + 10 * k, l.pos.x, l.pos.y, l.pos.z, 1);
        r.SetC(31 + 10 * k, d.x, d.y, d.z, 0);
        r.SetC(32 + 10 * k, 1, l.inner, l.outer, l.inner - l.outer);
        r.SetC(33 + 10 * k, l.colour.x, l.colour.y, l.colour.z, 1);
    }

    const D3DXVECTOR3 positions[] = {{0, 0, 0}, {5, 1, -2}, {-8, 3, 4}};
    const D3DXVECTOR3 normals[] = {{0, 1, 0}, {0.6f, 0.8f, 0}, {-1, 0, 0}};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        D3DXVECTOR3 v0 = positions[p], n = normals[p];
        r.SetV(0, v0.x, v0.y, v0.z, 1);
        r.SetV(3, n.x, n.y, n.z, 0);
        r.SetV(6, 0.25f, 0.75f, 0, 1);
        VertexOutput out = RunShader(s, r);

        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &v0, &wvp);
        EXPECT_NEAR(out.position[0], clip.x, 1e-3f);
        EXPECT_NEAR(out.position[1], clip.y, 1e-3f);
        EXPECT_NEAR(out.position[2], clip.z, 1e-3f);
        EXPECT_NEAR(out.position[3], clip.w, 1e-3f);

        float colour[3] = {0, 0, 0};
        for (const Light& l : lights) {
            D3DXVECTOR3 L = l.pos - v0, dir;
            D3DXVec3Normalize(&L, &L);
            D3DXVec3Normalize(&dir, &l.dir);
            float spot = D3DXVec3Dot(&L, &dir) - l.outer;
            spot = std::max(0.0f, std::min(spot, l.inner - l.outer)) / (l.inner - l.outer);
            float diffuse = std::max(0.0f, D3DXVec3Dot(&n, &L) * spot);
            colour[0] += diffuse * l.colour.x;
            colour[1] += diffuse * l.colour.y;
            colour[2] += diffuse * l.colour.z;
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.color[0][k], std::min(colour[k] + ambient[k], 1.0f), 1e-5f) << k;
        EXPECT_NEAR(out.color[0][3], alpha, 1e-6f);

        EXPECT_EQ(out.texCoord[0][0], 0.25f);
        EXPECT_EQ(out.texCoord[0][1], 0.75f);
        D3DXVECTOR4 viewPos;
        D3DXVec3Transform(&viewPos, &v0, &wv);
        float fog = std::max(0.0f, std::min((fogEnd - viewPos.z) / (fogEnd - fogStart), 1.0f));
        EXPECT_NEAR(out.fog, fog, 1e-5f);
    }
}

}  // namespace
