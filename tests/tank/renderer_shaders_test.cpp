// The renderer's four vertex shaders run on the CPU interpreter against hand-computed results:
// the two lights with their spot cones, the colour clamp, the tween blend, the caustic texture
// coordinates and the fog.
#include <gtest/gtest.h>

#include <cmath>

#include "RendererFixture.h"
#include "d3dx9/math_functions.h"

using namespace tanktest;

namespace {

class RendererShaders : public RendererFixture {
protected:
    // Identity transforms, c0 = 0, c1 = (1, 0.04, 0.75, 0.9), c21 = 1, fog from 0 to 10.
    ShaderRegisters Base() const {
        ShaderRegisters s;
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        s.Matrix(4, identity);
        s.Matrix(8, identity);
        s.Matrix(12, identity);
        s.C(1, 1.0f, 0.04f, 0.75f, 0.9f);
        s.C(21, 1, 1, 1, 1);
        s.C(23, 0.5f, 10, 0.1f, 0);
        s.V(6, 0.25f, 0.5f, 0, 0);
        return s;
    }
    // Light k at a position with an object-space direction, a cone and a colour.
    static void Light(ShaderRegisters& s, int k, D3DXVECTOR3 at, D3DXVECTOR3 dir, float inner, float outer,
                      D3DXVECTOR3 colour) {
        s.C(30 + 10 * k, at.x, at.y, at.z, 1);
        s.C(31 + 10 * k, dir.x, dir.y, dir.z, 0);
        s.C(32 + 10 * k, 1, inner, outer, inner - outer);
        s.C(33 + 10 * k, colour.x, colour.y, colour.z, 1);
    }
    d3d9shader::DecodedShader Shader(IDirect3DVertexShader9* s) { return DecodeShader(s); }
};

void ExpectColour(const d3d9shader::VertexOutput& o, float r, float g, float b, float a) {
    EXPECT_NEAR(o.color[0][0], r, 1e-5f);
    EXPECT_NEAR(o.color[0][1], g, 1e-5f);
    EXPECT_NEAR(o.color[0][2], b, 1e-5f);
    EXPECT_NEAR(o.color[0][3], a, 1e-5f);
}

TEST_F(RendererShaders, StaticTwoLightAddsBothSpotsAmbientAndFog) {
    ShaderRegisters s = Base();
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 1, 2, 3);
    s.Matrix(4, move);
    s.V(0, 0, 0, 5);
    s.V(3, 0.6f, 0.8f, 0, 0);
    // Light 0 straight above: dot(L, dir) = 1 lies beyond the inner cone (0.9): spot clamps to 1.
    Light(s, 0, {0, 10, 5}, {0, 1, 0}, 0.9f, 0.5f, {0.5f, 0.25f, 0.125f});
    // Light 1 to the side: dot = 0.6 between outer 0.4 and inner 0.8: spot (0.6 - 0.4) / 0.4 = 0.5.
    Light(s, 1, {10, 0, 5}, {0.6f, 0.8f, 0}, 0.8f, 0.4f, {0.2f, 0.4f, 0.8f});
    s.C(22, 0.1f, 0.2f, 0.3f, 0.9f);
    const auto out = s.Run(Shader(r.m_pStaticShader));
    // diffuse 0.8 x 1 and 0.6 x 0.5: 0.8 x (0.5, 0.25, 0.125) + 0.3 x (0.2, 0.4, 0.8) + ambient.
    ExpectColour(out, 0.56f, 0.52f, 0.64f, 0.75f);
    EXPECT_FLOAT_EQ(out.position[0], 1);
    EXPECT_FLOAT_EQ(out.position[1], 2);
    EXPECT_FLOAT_EQ(out.position[2], 8);
    EXPECT_FLOAT_EQ(out.position[3], 1);
    EXPECT_NEAR(out.fog, 0.5f, 1e-6f);  // (10 - 5) x 0.1
    EXPECT_FLOAT_EQ(out.texCoord[0][0], 0.25f);
    EXPECT_FLOAT_EQ(out.texCoord[0][1], 0.5f);
}

TEST_F(RendererShaders, SpotClampsAndColourClamp) {
    struct Case {
        const char* what;
        float dot;          // dot(L, direction) of light 0
        float upperClamp;   // c1.x
        float expectedRed;  // colour 1 x diffuse (normal along L) x spot, then the clamp
    };
    const Case cases[] = {
        {"outside the outer cone", 0.3f, 1.0f, 0.0f},
        {"at the outer cone", 0.5f, 1.0f, 0.0f},
        {"half way", 0.7f, 1.0f, 0.5f},
        {"inside the inner cone", 0.95f, 1.0f, 1.0f},
        {"clamped by c1.x", 0.95f, 0.6f, 0.6f},
    };
    const auto shader = Shader(r.m_pStaticShader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderRegisters s = Base();
        s.C(1, c.upperClamp, 0.04f, 1.0f, 0.9f);
        s.V(0, 0, 0, 0);
        s.V(3, 0, 1, 0, 0);
        const float side = std::sqrt(1 - c.dot * c.dot);
        Light(s, 0, {0, 10, 0}, {side, c.dot, 0}, 0.9f, 0.5f, {1, 1, 1});
        const auto out = s.Run(shader);
        EXPECT_NEAR(out.color[0][0], c.expectedRed, 1e-5f);
        EXPECT_NEAR(out.color[0][3], std::min(1.0f, c.upperClamp), 1e-5f);
    }
}

TEST_F(RendererShaders, MissingLightAndConelessLightGiveNoLightNotNaN) {
    // A vertex at the object's origin, where a missing light (all registers 0) sits, and a light
    // whose inner and outer cosines are equal.
    for (auto* which : {r.m_pStaticShader, r.m_pTweenShader, r.m_pStaticCausticShader}) {
        ShaderRegisters s = Base();
        s.C(2, 1, 0, 0, 0);
        s.V(0, 0, 0, 0);
        s.V(3, 0, 1, 0, 0);
        Light(s, 0, {0, 10, 0}, {0, 1, 0}, 0.5f, 0.5f, {1, 1, 1});
        s.C(22, 0.25f, 0.25f, 0.25f, 1);
        const auto out = s.Run(Shader(which));
        ExpectColour(out, 0.25f, 0.25f, 0.25f, 0.75f);
    }
}

TEST_F(RendererShaders, TweenBlendsPositionAndNormalButLightsAndFogTheFirstKeyFrame) {
    ShaderRegisters s = Base();
    s.C(2, 0.25f, 0.75f, 0, 0);
    s.V(0, 0, 0, 0);
    s.V(8, 4, 8, 12);
    s.V(3, 1, 0, 0, 0);
    s.V(11, 0, 1, 0, 0);
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0, 0, 4);
    s.Matrix(12, view);
    s.C(23, 0.5f, 10, 0.05f, 0);
    // L from v0 (not the blended position) straight up; the blended normal (0.25, 0.75, 0).
    Light(s, 0, {0, 10, 0}, {0, 1, 0}, 0.9f, 0.5f, {1, 0.5f, 0.2f});
    const auto out = s.Run(Shader(r.m_pTweenShader));
    EXPECT_FLOAT_EQ(out.position[0], 3);
    EXPECT_FLOAT_EQ(out.position[1], 6);
    EXPECT_FLOAT_EQ(out.position[2], 9);
    EXPECT_FLOAT_EQ(out.position[3], 1);
    ExpectColour(out, 0.75f, 0.375f, 0.15f, 0.75f);
    EXPECT_NEAR(out.fog, 0.3f, 1e-6f);  // view depth of v0 is 4: (10 - 4) x 0.05
}

TEST_F(RendererShaders, CausticShadersProjectTheWorldPositionAndUseLightZeroOnly) {
    for (bool tween : {false, true}) {
        SCOPED_TRACE(tween ? "tween" : "static");
        ShaderRegisters s = Base();
        s.C(2, 1, 0, 0, 0);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, 10, 0, 20);
        s.Matrix(8, world);
        s.C(24, 0.05f, 0.05f, 0.3f, 0.3f);
        s.V(0, 5, 1, 5);
        s.V(8, 5, 1, 5);
        s.V(3, 0, 1, 0, 0);
        s.V(11, 0, 1, 0, 0);
        Light(s, 0, {5, 11, 5}, {0, 1, 0}, 0.9f, 0.5f, {0.5f, 0.5f, 0.5f});
        Light(s, 1, {5, 11, 5}, {0, 1, 0}, 0.9f, 0.5f, {1, 1, 1});  // ignored
        const auto out = s.Run(Shader(tween ? r.m_pTweenCausticShader : r.m_pStaticCausticShader));
        // World (15, 1, 25): (0.3 + 0.04 x 15, 0.3 + 0.04 x 25).
        EXPECT_NEAR(out.texCoord[0][0], 0.9f, 1e-5f);
        EXPECT_NEAR(out.texCoord[0][1], 1.3f, 1e-5f);
        EXPECT_FLOAT_EQ(out.texCoord[1][0], 0.25f);
        EXPECT_FLOAT_EQ(out.texCoord[1][1], 0.5f);
        ExpectColour(out, 0.5f, 0.5f, 0.5f, 0.75f);
    }
}

TEST_F(RendererShaders, FogIsClampedToZeroAndOne) {
    const auto shader = Shader(r.m_pStaticShader);
    for (float z : {-20.0f, 30.0f}) {
        ShaderRegisters s = Base();
        s.V(0, 0, 0, z);
        const auto out = s.Run(shader);
        EXPECT_FLOAT_EQ(out.fog, z < 0 ? 1.0f : 0.0f);
    }
}

}  // namespace
