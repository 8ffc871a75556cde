// The four vertex shaders, put together from shared pieces: inputs, position, lights, colour,
// texture coordinates, fog.
#include "TankShaders.h"

namespace tankshaders {

namespace {

// c95: a bound for the spot reciprocal and a tiny length, so that a light without a cone
// (inner = outer) or a vertex at a light's position gives no light instead of NaN.
constexpr const char* kInputs =
    "vs_1_1\n"
    "dcl_position v0\n"
    "dcl_normal v3\n"
    "dcl_texcoord v6\n";
constexpr const char* kTweenInputs =
    "dcl_position1 v8\n"
    "dcl_normal1 v11\n"
    "dcl_texcoord1 v14\n";
constexpr const char* kGuards = "def c95, 1e+30, 1e-20, 0, 0\n";

constexpr const char* kStaticPosition =
    "m4x4 oPos, v0, c4\n"
    "mov r9, v3\n";  // the normal
constexpr const char* kTweenPosition =
    "mul r8, v0, c2.x\n"
    "mad r8, v8, c2.y, r8\n"
    "m4x4 oPos, r8, c4\n"
    "mul r9, v3, c2.x\n"
    "mad r9, v11, c2.y, r9\n";

// One spot light with registers base .. base + 3, added to r4. L and the spot use the first key frame.
std::string Light(int base) {
    const std::string p = "c" + std::to_string(base), d = "c" + std::to_string(base + 1),
                      s = "c" + std::to_string(base + 2), c = "c" + std::to_string(base + 3);
    return "sub r0, " + p +
           ", v0\n"
           "dp3 r0.w, r0, r0\n"
           "add r0.w, r0.w, c95.y\n"
           "rsq r0.w, r0.w\n"
           "mul r0.xyz, r0, r0.w\n"  // L
           "dp3 r1.x, r0, " +
           d +
           "\n"
           "sub r1.x, r1.x, " +
           s +
           ".z\n"  // dot(L, direction) - outer
           "min r1.x, " +
           s +
           ".w, r1.x\n"
           "max r1.x, c0.x, r1.x\n"
           "rcp r1.y, " +
           s +
           ".w\n"
           "min r1.y, r1.y, c95.x\n"
           "mul r1.x, r1.x, r1.y\n"  // spot
           "dp3 r2.x, r9, r0\n"
           "mul r2.x, r2.x, r1.x\n"
           "max r2.x, r2.x, c0.x\n"  // diffuse
           "mul r3, r2.x, c21\n"
           "mad r4, r3, " +
           c + ", r4\n";
}

constexpr const char* kColour =
    "add r4, r4, c22\n"
    "mov r4.w, c1.z\n"
    "min oD0, r4, c1.x\n";

constexpr const char* kPlainTexture = "mov oT0, v6\n";
// The caustic texture projected from above onto the world x-z plane and scrolled.
constexpr const char* kCausticTexture =
    "m4x4 r6, v0, c8\n"
    "mul r7, r6.xzzz, c1.y\n"
    "add r7.xy, r7, c24.zwww\n"
    "mov r7.zw, c0\n"
    "mov oT0, r7\n"
    "mov oT1, v6\n";

constexpr const char* kFog =
    "m4x4 r5, v0, c12\n"
    "sub r5.x, c23.y, r5.z\n"
    "mul r5.x, r5.x, c23.z\n"
    "max r5.x, r5.x, c0.x\n"
    "min oFog, r5.x, c1.x\n";

std::string Build(bool tween, bool caustic) {
    std::string s = kInputs;
    if (tween) s += kTweenInputs;
    s += kGuards;
    s += tween ? kTweenPosition : kStaticPosition;
    s += "mov r4, c0\n";
    s += Light(30);
    if (!caustic) s += Light(40);
    s += kColour;
    s += caustic ? kCausticTexture : kPlainTexture;
    s += kFog;
    return s;
}

}  // namespace

const std::string& ShaderText(TankShader shader) {
    static const std::string texts[kShaderCount] = {Build(false, false), Build(false, true), Build(true, false),
                                                    Build(true, true)};
    return texts[shader >= 0 && shader < kShaderCount ? shader : 0];
}

}  // namespace tankshaders
