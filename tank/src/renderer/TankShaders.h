// The renderer's four vs_1_1 vertex shaders as assembly text.
//
// Constant registers: c0 zero (start colour, lower clamp); c1 (1.0 upper clamp, 0.04 caustic scale,
// alpha, 0.9); c2 tween weights; c4..c7 world (x reflection) x view x projection; c8..c11 world;
// c12..c15 world x view; c21 light colour multiplier; c22 ambient; c23 (0.5, fog end,
// 1 / (fog end - fog start), 0); c24 (0.05, 0.05, u, u) caustic scroll; per light k (0, 1):
// c30 + 10k position and c31 + 10k direction in object space, c32 + 10k spot (1, cos inner,
// cos outer, cos inner - cos outer), c33 + 10k colour x brightness. All registers transposed rows.
#pragma once

#include <string>

namespace tankshaders {

enum TankShader {
    kStaticTwoLight = 0,
    kStaticCaustic = 1,
    kTweenTwoLight = 2,
    kTweenCaustic = 3,
    kShaderCount = 4,
};

// The assembly text of one shader.
const std::string& ShaderText(TankShader shader);

}  // namespace tankshaders
