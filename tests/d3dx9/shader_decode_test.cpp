// The token decoder: what it reads back from assembled shaders, and malformed streams it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/shader_glsl.h"
#include "d3d9/shader_interpreter.h"
#include "d3d9/shader_tokens.h"
#include "d3dx9/d3dx9.h"
#include "two_light_shader.h"

using namespace d3d9shader;

namespace {

std::vector<uint32_t> Assemble(const std::string& text) {
    LPD3DXBUFFER code = nullptr;
    EXPECT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, nullptr), S_OK) << text;
    std::vector<uint32_t> t;
    if (code) {
        const auto* p = static_cast<const uint32_t*>(code->GetBufferPointer());
        t.assign(p, p + code->GetBufferSize() / 4);
        code->Release();
    }
    return t;
}

TEST(ShaderDecode, ReadsBackWhatTheAssemblerWrote) {
    std::vector<uint32_t> t = Assemble(
        "vs_1_1\ndcl_position v0\ndcl_texcoord2 v7.xy\ndef c9, 1, 2, 3, 4\n"
        "mov a0.x, v0.w\nmad r1.xz, -v0.yzxw, c[a0.x + 3], c[a0.x + 3].w\nmov oPos, v0\nm3x2 oT1.xy, v7, c20\n");
    DecodedShader s;
    std::string why;
    ASSERT_TRUE(Decode(t.data(), t.size(), s, &why)) << why;
    EXPECT_EQ(s.version, kVersionVs11);
    EXPECT_EQ(s.tokenCount, t.size());
    ASSERT_EQ(s.inputs.size(), 2u);
    EXPECT_EQ(s.inputs[1].usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(s.inputs[1].usageIndex, 2);
    EXPECT_EQ(s.inputs[1].reg, 7);
    EXPECT_EQ(s.inputs[1].writeMask, kMaskX | kMaskY);
    ASSERT_EQ(s.constants.size(), 1u);
    EXPECT_EQ(s.constants[0].reg, 9);
    EXPECT_EQ(s.constants[0].value[3], 4.0f);
    ASSERT_EQ(s.code.size(), 4u);

    const Instruction& mova = s.code[0];
    EXPECT_EQ(mova.info->opcode, OP_MOV);
    EXPECT_EQ(mova.dest.type, REG_ADDR);
    EXPECT_EQ(mova.dest.writeMask, kMaskX);
    EXPECT_EQ(mova.source[0].swizzle, MakeSwizzle(3, 3, 3, 3));

    const Instruction& mad = s.code[1];
    EXPECT_EQ(mad.info->opcode, OP_MAD);
    EXPECT_EQ(mad.dest.writeMask, kMaskX | kMaskZ);
    EXPECT_TRUE(mad.source[0].negate);
    EXPECT_EQ(mad.source[0].swizzle, MakeSwizzle(1, 2, 0, 3));
    EXPECT_TRUE(mad.source[1].relative);
    EXPECT_EQ(mad.source[1].index, 3);
    EXPECT_EQ(mad.source[2].swizzle, MakeSwizzle(3, 3, 3, 3));

    const Instruction& m32 = s.code[3];
    EXPECT_EQ(m32.info->kind, InstructionKind::Matrix);
    EXPECT_EQ(m32.dest.type, REG_TEXCRDOUT);
    EXPECT_EQ(m32.dest.index, 1);
    EXPECT_EQ(m32.source[1].index, 20);
}

TEST(ShaderDecode, SkipsCommentsAndStopsAtTheEndToken) {
    std::vector<uint32_t> t = Assemble("vs_1_1\ndcl_position v0\nmov oPos, v0\n");
    // A two-word comment after the version; trailing words after the end token are not read.
    t.insert(t.begin() + 1, {CommentToken(2), 0x12345678u, 0xFFFFFFFFu});
    t.push_back(0xDEADBEEFu);
    DecodedShader s;
    std::string why;
    ASSERT_TRUE(Decode(t.data(), t.size(), s, &why)) << why;
    EXPECT_EQ(s.tokenCount, t.size() - 1);
    EXPECT_EQ(s.code.size(), 1u);

    std::vector<uint32_t> two = Assemble(kTwoLightShader);
    ASSERT_TRUE(Decode(two.data(), two.size(), s, &why)) << why;
    EXPECT_EQ(s.inputs.size(), 3u);
    EXPECT_GT(s.code.size(), 40u);
}

struct BadStream {
    const char* name;
    std::vector<uint32_t> tokens;
    const char* message;
};

TEST(ShaderDecode, RefusesMalformedStreams) {
    const uint32_t v = kVersionVs11, end = kEndToken;
    const uint32_t dclPos = InstructionToken(OP_DCL), usagePos = DclUsageToken(0, 0),
                   v0 = DestToken(REG_INPUT, 0, kMaskAll);
    const uint32_t oPos = DestToken(REG_RASTOUT, RASTOUT_POSITION, kMaskAll);
    const uint32_t srcV0 = SourceToken(REG_INPUT, 0, kSwizzleIdentity, false, false);
    const uint32_t srcC0 = SourceToken(REG_CONST, 0, kSwizzleIdentity, false, false);
    const uint32_t r0 = DestToken(REG_TEMP, 0, kMaskAll);
    const BadStream cases[] = {
        {"vs_2_0 version", {VersionToken(2, 0), end}, "not a vs_1_1 version token"},
        {"pixel shader version", {0xFFFF0101u, end}, "not a vs_1_1 version token"},
        {"no end token", {v, OP_MOV, oPos, srcC0}, "ends without an end token"},
        {"truncated instruction", {v, OP_MOV, oPos}, "ends without an end token"},
        {"parameter without bit 31", {v, OP_MOV, oPos, srcC0 & 0x7FFFFFFFu, end}, "lacks bit 31"},
        {"unknown opcode (lrp)", {v, 18u, r0, srcC0, srcC0, srcC0, end}, "opcode 18 is not a vs_1_1 instruction"},
        {"mova is vs_2_0", {v, 46u, DestToken(REG_ADDR, 0, kMaskX), srcC0, end}, "opcode 46"},
        {"length bits set", {v, 0x02000001u, oPos, srcC0, end}, "reserves"},
        {"r12", {v, OP_MOV, DestToken(REG_TEMP, 12, kMaskAll), srcC0, end}, "r12 does not exist"},
        {"c96",
         {v, OP_MOV, oPos, SourceToken(REG_CONST, 96, kSwizzleIdentity, false, false), end},
         "c96 does not exist"},
        {"oT8", {v, OP_MOV, DestToken(REG_TEXCRDOUT, 8, kMaskAll), srcC0, end}, "oT8 does not exist"},
        {"write to an input", {v, dclPos, usagePos, v0, OP_MOV, v0, srcC0, end}, "cannot be written"},
        {"relative temp",
         {v, OP_MOV, oPos, SourceToken(REG_TEMP, 0, kSwizzleIdentity, false, true), end},
         "only available for constants"},
        {"bias modifier", {v, OP_MOV, oPos, srcC0 | (2u << 24), end}, "source modifier 2"},
        {"saturate", {v, OP_MOV, oPos | (1u << 20), srcC0, end}, "modifiers or reserved bits"},
        {"empty mask", {v, OP_MOV, DestToken(REG_TEMP, 0, 0), srcC0, end}, "empty write mask"},
        {"undeclared input", {v, OP_MOV, oPos, srcV0, end}, "v0 is read without a declaration"},
        {"matrix rows of undeclared inputs",
         {v, dclPos, usagePos, v0, OP_M4x4, oPos, srcC0, srcV0, end},
         "v1 is read without"},
        {"matrix past c95",
         {v, OP_M4x4, oPos, srcC0, SourceToken(REG_CONST, 94, kSwizzleIdentity, false, false), end},
         "c97 does not exist"},
        {"m4x3 with mask xyzw", {v, OP_M4x3, r0, srcC0, srcC0, end}, "row count"},
        {"frc .x", {v, OP_FRC, DestToken(REG_TEMP, 0, kMaskX), srcC0, end}, "frc takes"},
        {"add to a0",
         {v, OP_ADD, DestToken(REG_ADDR, 0, kMaskX), srcC0, srcC0, end},
         "only mov writes the address register"},
        {"a0.y", {v, OP_MOV, DestToken(REG_ADDR, 0, kMaskY), srcC0, end}, "the address register takes the mask .x"},
        {"oFog.y",
         {v, OP_MOV, DestToken(REG_RASTOUT, RASTOUT_FOG, kMaskY), srcC0, end},
         "oFog and oPts take the mask .x"},
        {"comment past the end", {v, CommentToken(5), 0, end}, "runs past the end"},
        {"dcl usage 20", {v, dclPos, DclUsageToken(20, 0), v0, end}, "usage 20 is unknown"},
        {"dcl of a constant",
         {v, dclPos, usagePos, DestToken(REG_CONST, 0, kMaskAll), end},
         "declares only input registers"},
        {"dcl twice", {v, dclPos, usagePos, v0, dclPos, DclUsageToken(3, 0), v0, end}, "v0 is declared twice"},
        {"usage twice",
         {v, dclPos, usagePos, v0, dclPos, usagePos, DestToken(REG_INPUT, 1, kMaskAll), end},
         "usage is declared twice"},
        {"def of a temp", {v, OP_DEF, r0, 0, 0, 0, 0, end}, "def names a register other than c0..c95"},
        {"truncated def", {v, OP_DEF, DestToken(REG_CONST, 0, kMaskAll), 0, 0}, "ends without an end token"},
    };
    for (const BadStream& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedShader s;
        std::string why;
        EXPECT_FALSE(Decode(c.tokens.data(), c.tokens.size(), s, &why));
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
    }
    DecodedShader s;
    EXPECT_FALSE(Decode(nullptr, 10, s, nullptr));
    const uint32_t one = v;
    EXPECT_FALSE(Decode(&one, 0, s, nullptr));
}

// Every single-bit corruption of a real shader is either refused or decodes to something that the
// interpreter and the translator handle without reading outside their arrays (the sanitizer build
// checks that).
TEST(ShaderDecode, CorruptedStreamsAreRefusedOrSafeToRun) {
    const std::vector<uint32_t> good = Assemble(std::string(kTwoLightShader) +
                                                "mov a0.x, v0.x\nmov oT1, c[a0.x + 90]\n");
    ASSERT_FALSE(good.empty());
    float inputs[16][4] = {}, constants[96][4] = {};
    for (int i = 0; i < 16; ++i) inputs[i][0] = 200.0f - 50.0f * i;
    int decoded = 0;
    for (size_t pos = 0; pos < good.size(); ++pos) {
        for (int bit = 0; bit < 32; ++bit) {
            std::vector<uint32_t> t = good;
            t[pos] ^= 1u << bit;
            DecodedShader s;
            if (!Decode(t.data(), t.size(), s, nullptr)) continue;
            ++decoded;
            VertexOutput out;
            Execute(s, inputs, constants, 96, out);
            EXPECT_FALSE(TranslateToGlsl(s).source.empty());
        }
    }
    EXPECT_GT(decoded, 0);
}

TEST(ShaderDecode, InstructionTable) {
    EXPECT_EQ(FindInstruction("M4X4")->opcode, OP_M4x4);
    EXPECT_EQ(FindInstruction(OP_EXPP)->sourceCount, 1);
    EXPECT_EQ(FindInstruction(OP_MAD)->sourceCount, 3);
    EXPECT_EQ(FindInstruction("mova"), nullptr);
    EXPECT_EQ(FindInstruction(Opcode(18)), nullptr);
    EXPECT_EQ(RegisterName(REG_CONST, 4, true), "c[a0.x + 4]");
    EXPECT_EQ(RegisterName(REG_RASTOUT, RASTOUT_FOG), "oFog");
}

}  // namespace
