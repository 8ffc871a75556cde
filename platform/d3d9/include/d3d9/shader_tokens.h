// Vertex shader 1.1 token streams: the token format, the instruction table and the decoder.
//
// A token stream is a sequence of 32-bit words: the version token (0xFFFE0101 for vs_1_1), then
// instructions, then the end token 0x0000FFFF. An instruction token holds the opcode in bits 0-15;
// before shader model 2 its length bits (24-27) are 0, so a reader knows each instruction's
// parameter count from the opcode. Parameter tokens have bit 31 set:
//   register number bits 0-10, register type bits 0-2 in 28-30 and bits 3-4 in 11-12;
//   destination: write mask bits 16-19 (x = bit 16), result modifier bits 20-23;
//   source: relative addressing (c[a0.x + n]) bit 13, swizzle bits 16-23 (two bits per channel,
//   x channel lowest), source modifier bits 24-27 (1 = negate).
// dcl: instruction token 31, a usage token (usage bits 0-4, usage index bits 16-19, bit 31 set),
// then the destination token of the input register. def: instruction token 81, the destination
// token of the constant register, then four IEEE floats. Comments: 0xFFFE | (word count << 16),
// followed by that many words.
//
// The decoder checks every token and register against the vs_1_1 rules before anything runs it:
// the interpreter (shader_interpreter.h) and the GLSL translator (shader_glsl.h) take only decoded
// shaders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d3d9shader {

constexpr uint32_t kVersionVs11 = 0xFFFE0101u;
constexpr uint32_t kEndToken = 0x0000FFFFu;

// vs_1_1 register file sizes.
constexpr unsigned kTempCount = 12;
constexpr unsigned kInputCount = 16;
constexpr unsigned kConstantCount = 96;
constexpr unsigned kColorOutputCount = 2;
constexpr unsigned kTexCoordOutputCount = 8;

enum Opcode : uint16_t {
    OP_NOP = 0,
    OP_MOV = 1,
    OP_ADD = 2,
    OP_SUB = 3,
    OP_MAD = 4,
    OP_MUL = 5,
    OP_RCP = 6,
    OP_RSQ = 7,
    OP_DP3 = 8,
    OP_DP4 = 9,
    OP_MIN = 10,
    OP_MAX = 11,
    OP_SLT = 12,
    OP_SGE = 13,
    OP_EXP = 14,
    OP_LOG = 15,
    OP_LIT = 16,
    OP_DST = 17,
    OP_FRC = 19,
    OP_M4x4 = 20,
    OP_M4x3 = 21,
    OP_M3x4 = 22,
    OP_M3x3 = 23,
    OP_M3x2 = 24,
    OP_DCL = 31,
    OP_EXPP = 78,
    OP_LOGP = 79,
    OP_DEF = 81,
    OP_COMMENT = 0xFFFE,
    OP_END = 0xFFFF,
};

enum RegisterType : uint8_t {
    REG_TEMP = 0,       // r#
    REG_INPUT = 1,      // v#
    REG_CONST = 2,      // c#
    REG_ADDR = 3,       // a0
    REG_RASTOUT = 4,    // oPos (0), oFog (1), oPts (2)
    REG_ATTROUT = 5,    // oD0, oD1
    REG_TEXCRDOUT = 6,  // oT0..oT7
};

enum RastOutRegister : uint16_t { RASTOUT_POSITION = 0, RASTOUT_FOG = 1, RASTOUT_POINTSIZE = 2 };

constexpr uint8_t kMaskX = 1, kMaskY = 2, kMaskZ = 4, kMaskW = 8, kMaskAll = 15;
constexpr uint8_t kSwizzleIdentity = 0xE4;  // .xyzw

// Token fields.
constexpr uint32_t kParamBit = 0x80000000u;
constexpr uint32_t kRelativeBit = 1u << 13;
constexpr uint32_t kNegateModifier = 1;

constexpr uint32_t VersionToken(unsigned major, unsigned minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr uint32_t InstructionToken(Opcode op) { return op; }
constexpr uint32_t RegisterBits(RegisterType type, unsigned index) {
    return kParamBit | ((uint32_t(type) & 7u) << 28) | ((uint32_t(type) & 0x18u) << 8) | (index & 0x7FFu);
}
constexpr uint32_t DestToken(RegisterType type, unsigned index, uint8_t mask) {
    return RegisterBits(type, index) | (uint32_t(mask & 15u) << 16);
}
constexpr uint32_t SourceToken(RegisterType type, unsigned index, uint8_t swizzle, bool negate, bool relative) {
    return RegisterBits(type, index) | (uint32_t(swizzle) << 16) | (negate ? kNegateModifier << 24 : 0u) |
           (relative ? kRelativeBit : 0u);
}
constexpr uint32_t DclUsageToken(unsigned usage, unsigned usageIndex) {
    return kParamBit | (usage & 31u) | ((usageIndex & 15u) << 16);
}
constexpr uint32_t CommentToken(uint32_t wordCount) { return OP_COMMENT | ((wordCount & 0x7FFFu) << 16); }
constexpr RegisterType TokenRegisterType(uint32_t token) {
    return RegisterType(((token >> 28) & 7u) | ((token >> 8) & 0x18u));
}
constexpr unsigned TokenRegisterIndex(uint32_t token) { return token & 0x7FFu; }
// Swizzle byte from four component selectors (0 = x .. 3 = w), channel x first.
constexpr uint8_t MakeSwizzle(unsigned x, unsigned y, unsigned z, unsigned w) {
    return uint8_t((x & 3u) | ((y & 3u) << 2) | ((z & 3u) << 4) | ((w & 3u) << 6));
}
constexpr unsigned SwizzleComponent(uint8_t swizzle, unsigned channel) { return (swizzle >> (2 * channel)) & 3u; }

// How an arithmetic instruction reads and writes.
enum class InstructionKind : uint8_t {
    Vector,   // component-wise over the write mask
    Scalar,   // one source component (a replicate swizzle), result replicated
    Matrix,   // mAxB: rows of dot products against consecutive registers
    Special,  // lit, dst, frc, expp, logp: fixed per-component results
    None,     // nop
};

struct InstructionInfo {
    Opcode opcode;
    const char* name;  // assembler mnemonic, lower case
    uint8_t sourceCount;
    InstructionKind kind;
    uint8_t matrixColumns;  // Matrix: components per dot product (3 or 4)
    uint8_t matrixRows;     // Matrix: number of rows (destination components)
};

// The arithmetic instructions of vs_1_1 (not dcl, def, comment, end). Null when unknown.
const InstructionInfo* FindInstruction(Opcode opcode);
const InstructionInfo* FindInstruction(std::string_view mnemonic);

struct DestParam {
    RegisterType type = REG_TEMP;
    uint16_t index = 0;
    uint8_t writeMask = kMaskAll;
};

struct SourceParam {
    RegisterType type = REG_TEMP;
    uint16_t index = 0;  // the base offset n for c[a0.x + n]
    uint8_t swizzle = kSwizzleIdentity;
    bool negate = false;
    bool relative = false;  // c[a0.x + index]
};

struct Instruction {
    const InstructionInfo* info = nullptr;
    DestParam dest;
    SourceParam source[3];
};

struct InputDeclaration {
    uint8_t usage = 0;  // D3DDECLUSAGE value
    uint8_t usageIndex = 0;
    uint16_t reg = 0;  // v register number
    uint8_t writeMask = kMaskAll;
};

struct ConstantDefinition {
    uint16_t reg = 0;
    float value[4] = {0, 0, 0, 0};
};

struct DecodedShader {
    uint32_t version = 0;
    std::vector<InputDeclaration> inputs;
    std::vector<ConstantDefinition> constants;  // def: these override the constants set by the device
    std::vector<Instruction> code;
    size_t tokenCount = 0;  // words read, the end token included
};

// Decodes a vs_1_1 token stream of at most maxTokens words. Returns false with a message for
// anything malformed: a wrong version, a missing end token within maxTokens, unknown opcodes,
// parameter tokens without bit 31, register types or numbers outside vs_1_1, relative addressing
// on anything but constants, bad write masks, duplicate declarations.
bool Decode(const uint32_t* tokens, size_t maxTokens, DecodedShader& out, std::string* error);

// Register name as the assembler writes it ("r3", "c[a0.x + 4]", "oPos", "oT1").
std::string RegisterName(RegisterType type, unsigned index, bool relative = false);

}  // namespace d3d9shader
