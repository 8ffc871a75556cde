// The GLSL translator: the generated interface, and the reference compiler's verdict on the output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "d3d9/shader_glsl.h"
#include "d3d9/shader_interpreter.h"
#include "d3dx9/d3dx9.h"
#include "two_light_shader.h"

using namespace d3d9shader;

namespace {

DecodedShader Build(const std::string& text) {
    DecodedShader s;
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, &errors);
    EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors) errors->Release();
    if (!code) return s;
    std::string why;
    EXPECT_TRUE(Decode(static_cast<const uint32_t*>(code->GetBufferPointer()), code->GetBufferSize() / 4, s, &why))
        << why;
    code->Release();
    return s;
}

// Runs the reference compiler on the files (linking them when there are several); returns its output,
// or sets ok false.
std::string Validate(const std::vector<std::pair<std::string, std::string>>& files, bool& ok) {
    TempDir dir;
    std::string cmd = std::string("'") + AQUA_GLSLANG_VALIDATOR + "'";
    if (files.size() > 1) cmd += " -l";
    for (const auto& [name, text] : files) {
        std::string path = (dir.path() / name).string();
        std::ofstream(path) << text;
        cmd += " '" + path + "'";
    }
    cmd += " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ok = false;
        return "popen failed";
    }
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ok = pclose(p) == 0;
    return out;
}

#define REQUIRE_VALIDATOR() \
    if (std::string(AQUA_GLSLANG_VALIDATOR).empty()) \
    GTEST_SKIP() << "glslangValidator is not installed (scripts/setup installs glslang-tools)"

const char* kEveryInstruction = R"(vs_1_1
dcl_position v0
dcl_normal v3
dcl_texcoord1 v7
dcl_color v5
def c90, 0.5, -2, 1e-3, 3
mov r0, v0
mov a0.x, v3.y
add r1, r0, c[a0.x + 2]
sub r1, r1, -c90.wzyx
mad r2, r1, c2, r0
mul r2.xz, r2, c3.x
rcp r3.x, r2.x
rsq r3.y, r2.z
dp3 r3.z, r1, c4
dp4 r3.w, r2, c4
min r4, r3, c5
max r4, r4, c[a0.x]
slt r5, r4, c6
sge r6, r4, c6
exp r7, r3.x
expp r8, r3.y
log r9, r3.z
logp r10, r3.w
lit r11, r4
dst r1, r5, c7
frc r1.xy, r6
m4x4 oPos, r0, c8
m4x3 r2.xyz, v3, c12
m3x4 oT1, v7, c16
m3x3 oT2.xyz, v5, c20
m3x2 oT3.xy, v0, c24
nop
mov oD0, r7
mov oD1, r8
mov oT0, r9
mov oT7, r10
mov oFog, r11.z
mov oPts, r1.x
)";

TEST(ShaderGlsl, TwoLightShaderInterface) {
    GlslVertexShader g = TranslateToGlsl(Build(kTwoLightShader));
    ASSERT_EQ(g.inputs.size(), 3u);
    EXPECT_EQ(g.inputs[0].location, 0u);
    EXPECT_EQ(g.inputs[0].usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(g.inputs[1].location, 3u);
    EXPECT_EQ(g.inputs[1].usage, D3DDECLUSAGE_NORMAL);
    EXPECT_EQ(g.inputs[2].location, 6u);
    EXPECT_EQ(g.inputs[2].usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(g.inputs[2].name, "aq_v6");
    EXPECT_EQ(g.outputsWritten, kWrotePosition | kWroteColor0 | WroteTexCoord(0) | kWroteFog);
    EXPECT_FALSE(g.usesRelativeAddressing);
    EXPECT_EQ(g.source.rfind("#version 330 core\n", 0), 0u);
    EXPECT_NE(g.source.find("layout(location = 3) in vec4 aq_v3;"), std::string::npos);
    EXPECT_NE(g.source.find("uniform vec4 aq_c[96];"), std::string::npos);
    for (const std::string& out :
         {GlslColorOutput(0), GlslColorOutput(1), GlslTexCoordOutput(0), GlslTexCoordOutput(7)})
        EXPECT_NE(g.source.find("out vec4 " + out + ";"), std::string::npos) << out;
    EXPECT_NE(g.source.find("out float aq_Fog;"), std::string::npos);
    EXPECT_EQ(g.source.find("gl_PointSize"), std::string::npos);  // oPts is not written

    REQUIRE_VALIDATOR();
    bool ok = false;
    std::string log = Validate({{"two_light.vert", g.source}}, ok);
    EXPECT_TRUE(ok) << log << "\n" << g.source;
}

TEST(ShaderGlsl, EveryInstructionCompiles) {
    DecodedShader s = Build(kEveryInstruction);
    GlslVertexShader g = TranslateToGlsl(s);
    EXPECT_TRUE(g.usesRelativeAddressing);
    // Relative reads see the shader's own definitions first.
    EXPECT_NE(g.source.find("if (i == 90) return aq_def90;"), std::string::npos);
    EXPECT_NE(g.source.find("gl_PointSize = aq_oPts.x;"), std::string::npos);
    EXPECT_EQ(g.outputsWritten, kWrotePosition | kWroteColor0 | kWroteColor1 | WroteTexCoord(0) | WroteTexCoord(1) |
                                    WroteTexCoord(2) | WroteTexCoord(3) | WroteTexCoord(7) | kWroteFog |
                                    kWrotePointSize);

    REQUIRE_VALIDATOR();
    bool ok = false;
    std::string log = Validate({{"every.vert", g.source}}, ok);
    EXPECT_TRUE(ok) << log << "\n" << g.source;
}

TEST(ShaderGlsl, DeviceHooksAndLinkingWithAFragmentStage) {
    GlslOptions options;
    options.declarations = "uniform vec4 aq_PosFixup;\nuniform vec4 aq_ClipPlane[4];";
    options.epilogue =
        "gl_Position.z = 2.0 * gl_Position.z - gl_Position.w; gl_Position.xy += aq_PosFixup.xy * gl_Position.w; "
        "gl_ClipDistance[0] = dot(aq_ClipPlane[0], aq_oPos);";
    GlslVertexShader g = TranslateToGlsl(Build(kTwoLightShader), options);
    size_t position = g.source.find("gl_Position = aq_oPos;"), fixup = g.source.find("gl_Position.z = 2.0");
    ASSERT_NE(position, std::string::npos);
    ASSERT_NE(fixup, std::string::npos);
    EXPECT_LT(position, fixup);  // the device's epilogue sees the finished position
    EXPECT_LT(g.source.find("uniform vec4 aq_PosFixup;"), g.source.find("void main()"));

    REQUIRE_VALIDATOR();
    const std::string fragment =
        "#version 330 core\n"
        "in vec4 aq_Color0;\nin vec4 aq_TexCoord0;\nin float aq_Fog;\nout vec4 colour;\n"
        "void main() { colour = mix(vec4(0.2, 0.5, 0.8, 1.0), aq_Color0 * aq_TexCoord0, clamp(aq_Fog, 0.0, 1.0)); }\n";
    bool ok = false;
    std::string log = Validate({{"lit.vert", g.source}, {"lit.frag", fragment}}, ok);
    EXPECT_TRUE(ok) << log << "\n" << g.source;
}

}  // namespace
