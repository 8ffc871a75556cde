// Translation of decoded vs_1_1 shaders into GLSL vertex shaders ("#version 330 core", which Mesa's
// llvmpipe and every desktop GL 3.3 driver compile, in core and compatibility contexts).
//
// Interface of the generated shader:
// - Inputs: one `in vec4 aq_v<N>` per declared input register vN, at attribute location N
//   (`layout(location = N)`). GlslVertexShader::inputs lists (location, usage, usage index) so the
//   device binds each vertex declaration element of that usage and index to that location.
//   Missing components read (0, 0, 0, 1) as in Direct3D, which is also GL's rule for short attributes.
// - Constants: `uniform vec4 aq_c[96]` holds c0..c95 as set with SetVertexShaderConstantF; the
//   shader's own def constants are compiled in and take precedence for their registers (also for
//   relative reads). c[a0.x + n] outside 0..95 reads (0, 0, 0, 0).
// - Outputs, always declared, (0, 0, 0, 0) unless written:
//     gl_Position       oPos exactly as the shader computed it (Direct3D clip space: z in 0..w)
//     out vec4 aq_Color0, aq_Color1     oD0, oD1, clamped to 0..1
//     out vec4 aq_TexCoord0..aq_TexCoord7   oT0..oT7
//     out float aq_Fog  oFog (x), unclamped: the device's fragment stage applies and clamps fog
//     gl_PointSize      oPts, only when the shader writes it (needs GL_PROGRAM_POINT_SIZE)
// - Clip-space conventions are the device's: GlslOptions::epilogue runs at the end of main() after
//   gl_Position is written, and is where the device puts its depth-range fix-up (z' = 2z - w), a
//   y flip for render targets, pixel-centre offsets and gl_ClipDistance for user clip planes
//   (aq_oPos holds the untouched oPos there). GlslOptions::declarations adds the uniforms it needs.
// The maths follows the interpreter (shader_interpreter.h); rcp/rsq of 0 give +inf and log of 0
// gives -FLT_MAX there as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/shader_tokens.h"

namespace d3d9shader {

struct GlslOptions {
    std::string declarations;  // inserted after the version line (uniforms the epilogue uses)
    std::string epilogue;      // statements at the end of main()
};

struct GlslInput {
    unsigned location = 0;  // = the v register number
    uint8_t usage = 0;      // D3DDECLUSAGE
    uint8_t usageIndex = 0;
    std::string name;  // "aq_v<location>"
};

struct GlslVertexShader {
    std::string source;
    std::vector<GlslInput> inputs;
    uint32_t outputsWritten = 0;  // kWrote* bits of shader_interpreter.h
    bool usesRelativeAddressing = false;
};

// Fixed names of the generated interface.
constexpr const char* kGlslConstantArray = "aq_c";
constexpr const char* kGlslFogOutput = "aq_Fog";
std::string GlslColorOutput(unsigned index);     // "aq_Color0"
std::string GlslTexCoordOutput(unsigned index);  // "aq_TexCoord0"

GlslVertexShader TranslateToGlsl(const DecodedShader& shader, const GlslOptions& options = GlslOptions());

}  // namespace d3d9shader
