// vs_1_1 instruction table and token stream decoder.
#include <cctype>
#include <cstring>

#include "d3d9/shader_tokens.h"

namespace d3d9shader {

namespace {

using K = InstructionKind;

constexpr InstructionInfo kInstructions[] = {
    {OP_NOP, "nop", 0, K::None, 0, 0},      {OP_MOV, "mov", 1, K::Vector, 0, 0},
    {OP_ADD, "add", 2, K::Vector, 0, 0},    {OP_SUB, "sub", 2, K::Vector, 0, 0},
    {OP_MAD, "mad", 3, K::Vector, 0, 0},    {OP_MUL, "mul", 2, K::Vector, 0, 0},
    {OP_RCP, "rcp", 1, K::Scalar, 0, 0},    {OP_RSQ, "rsq", 1, K::Scalar, 0, 0},
    {OP_DP3, "dp3", 2, K::Vector, 0, 0},    {OP_DP4, "dp4", 2, K::Vector, 0, 0},
    {OP_MIN, "min", 2, K::Vector, 0, 0},    {OP_MAX, "max", 2, K::Vector, 0, 0},
    {OP_SLT, "slt", 2, K::Vector, 0, 0},    {OP_SGE, "sge", 2, K::Vector, 0, 0},
    {OP_EXP, "exp", 1, K::Scalar, 0, 0},    {OP_LOG, "log", 1, K::Scalar, 0, 0},
    {OP_LIT, "lit", 1, K::Special, 0, 0},   {OP_DST, "dst", 2, K::Special, 0, 0},
    {OP_FRC, "frc", 1, K::Special, 0, 0},   {OP_M4x4, "m4x4", 2, K::Matrix, 4, 4},
    {OP_M4x3, "m4x3", 2, K::Matrix, 4, 3},  {OP_M3x4, "m3x4", 2, K::Matrix, 3, 4},
    {OP_M3x3, "m3x3", 2, K::Matrix, 3, 3},  {OP_M3x2, "m3x2", 2, K::Matrix, 3, 2},
    {OP_EXPP, "expp", 1, K::Special, 0, 0}, {OP_LOGP, "logp", 1, K::Scalar, 0, 0},
};

class Reader {
public:
    Reader(const uint32_t* tokens, size_t count, std::string* error)
        : m_tokens(tokens), m_count(count), m_error(error) {}

    bool Next(uint32_t& token) {
        if (m_pos >= m_count) return Fail("the token stream ends without an end token");
        token = m_tokens[m_pos++];
        return true;
    }
    bool Skip(size_t words) {
        if (words > m_count - m_pos) return Fail("a comment runs past the end of the token stream");
        m_pos += words;
        return true;
    }
    bool Fail(const std::string& message) {
        if (m_error) *m_error = "token " + std::to_string(m_pos > 0 ? m_pos - 1 : 0) + ": " + message;
        return false;
    }
    size_t Position() const { return m_pos; }

private:
    const uint32_t* m_tokens;
    size_t m_count;
    std::string* m_error;
    size_t m_pos = 0;
};

bool DestRegisterAllowed(const DestParam& d, Opcode op, std::string& why) {
    switch (d.type) {
        case REG_TEMP:
            if (d.index < kTempCount) return true;
            break;
        case REG_ADDR:
            if (d.index != 0) break;
            if (op != OP_MOV) {
                why = "only mov writes the address register";
                return false;
            }
            if (d.writeMask != kMaskX) {
                why = "the address register takes the mask .x";
                return false;
            }
            return true;
        case REG_RASTOUT:
            if (d.index > RASTOUT_POINTSIZE) break;
            if (d.index != RASTOUT_POSITION && d.writeMask != kMaskX) {
                why = "oFog and oPts take the mask .x";
                return false;
            }
            return true;
        case REG_ATTROUT:
            if (d.index < kColorOutputCount) return true;
            break;
        case REG_TEXCRDOUT:
            if (d.index < kTexCoordOutputCount) return true;
            break;
        default: why = "register type " + std::to_string(d.type) + " cannot be written"; return false;
    }
    why = "destination register " + RegisterName(d.type, d.index) + " does not exist in vs_1_1";
    return false;
}

bool ReadDest(Reader& r, Opcode op, DestParam& d) {
    uint32_t t = 0;
    if (!r.Next(t)) return false;
    if (!(t & kParamBit)) return r.Fail("a destination parameter token lacks bit 31");
    if (t & 0x0FF0E000u) return r.Fail("a destination parameter uses modifiers or reserved bits");
    d.type = TokenRegisterType(t);
    d.index = uint16_t(TokenRegisterIndex(t));
    d.writeMask = uint8_t((t >> 16) & 15u);
    if (d.writeMask == 0) return r.Fail("a destination has an empty write mask");
    std::string why;
    if (!DestRegisterAllowed(d, op, why)) return r.Fail(why);
    return true;
}

bool ReadSource(Reader& r, SourceParam& s, unsigned rows, const DecodedShader& shader) {
    uint32_t t = 0;
    if (!r.Next(t)) return false;
    if (!(t & kParamBit)) return r.Fail("a source parameter token lacks bit 31");
    if (t & 0x0000C000u) return r.Fail("a source parameter sets reserved bits");
    uint32_t modifier = (t >> 24) & 15u;
    if (modifier > kNegateModifier)
        return r.Fail("source modifier " + std::to_string(modifier) + " is not available in vs_1_1");
    s.type = TokenRegisterType(t);
    s.index = uint16_t(TokenRegisterIndex(t));
    s.swizzle = uint8_t((t >> 16) & 0xFFu);
    s.negate = modifier == kNegateModifier;
    s.relative = (t & kRelativeBit) != 0;
    if (s.relative && s.type != REG_CONST) return r.Fail("relative addressing is only available for constants");
    unsigned limit = 0;
    switch (s.type) {
        case REG_TEMP: limit = kTempCount; break;
        case REG_INPUT: limit = kInputCount; break;
        case REG_CONST: limit = kConstantCount; break;
        default: return r.Fail("register type " + std::to_string(s.type) + " cannot be read");
    }
    unsigned last = s.index + (rows ? rows - 1 : 0);
    if (s.index >= limit || (!s.relative && last >= limit))
        return r.Fail("source register " + RegisterName(s.type, last, s.relative) + " does not exist in vs_1_1");
    if (s.type == REG_INPUT) {
        for (unsigned reg = s.index; reg <= last; ++reg) {
            bool declared = false;
            for (const InputDeclaration& in : shader.inputs) declared |= in.reg == reg;
            if (!declared) return r.Fail("input register v" + std::to_string(reg) + " is read without a declaration");
        }
    }
    return true;
}

bool ReadDcl(Reader& r, DecodedShader& out) {
    uint32_t usageToken = 0, regToken = 0;
    if (!r.Next(usageToken) || !r.Next(regToken)) return false;
    if (!(usageToken & kParamBit) || (usageToken & 0x7FF0FFE0u))
        return r.Fail("a declaration has a malformed usage token");
    InputDeclaration d;
    d.usage = uint8_t(usageToken & 31u);
    d.usageIndex = uint8_t((usageToken >> 16) & 15u);
    if (d.usage > 13) return r.Fail("declaration usage " + std::to_string(d.usage) + " is unknown");
    if (!(regToken & kParamBit) || (regToken & 0x0FF0E000u))
        return r.Fail("a declaration has a malformed register token");
    if (TokenRegisterType(regToken) != REG_INPUT || TokenRegisterIndex(regToken) >= kInputCount)
        return r.Fail("a vertex shader declares only input registers v0..v15");
    d.reg = uint16_t(TokenRegisterIndex(regToken));
    d.writeMask = uint8_t((regToken >> 16) & 15u);
    if (d.writeMask == 0) return r.Fail("a declaration has an empty write mask");
    for (const InputDeclaration& e : out.inputs) {
        if (e.reg == d.reg) return r.Fail("v" + std::to_string(d.reg) + " is declared twice");
        if (e.usage == d.usage && e.usageIndex == d.usageIndex) return r.Fail("a usage is declared twice");
    }
    out.inputs.push_back(d);
    return true;
}

bool ReadDef(Reader& r, DecodedShader& out) {
    uint32_t regToken = 0;
    if (!r.Next(regToken)) return false;
    if (!(regToken & kParamBit) || TokenRegisterType(regToken) != REG_CONST ||
        TokenRegisterIndex(regToken) >= kConstantCount)
        return r.Fail("def names a register other than c0..c95");
    ConstantDefinition d;
    d.reg = uint16_t(TokenRegisterIndex(regToken));
    for (float& v : d.value) {
        uint32_t bits = 0;
        if (!r.Next(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
    }
    for (ConstantDefinition& e : out.constants)
        if (e.reg == d.reg) {
            e = d;  // the later definition wins
            return true;
        }
    out.constants.push_back(d);
    return true;
}

}  // namespace

const InstructionInfo* FindInstruction(Opcode opcode) {
    for (const InstructionInfo& i : kInstructions)
        if (i.opcode == opcode) return &i;
    return nullptr;
}

const InstructionInfo* FindInstruction(std::string_view mnemonic) {
    for (const InstructionInfo& i : kInstructions) {
        size_t n = std::strlen(i.name);
        if (n != mnemonic.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n && same; ++k)
            same = std::tolower(static_cast<unsigned char>(mnemonic[k])) == i.name[k];
        if (same) return &i;
    }
    return nullptr;
}

std::string RegisterName(RegisterType type, unsigned index, bool relative) {
    std::string n = std::to_string(index);
    switch (type) {
        case REG_TEMP: return "r" + n;
        case REG_INPUT: return "v" + n;
        case REG_CONST: return relative ? (index ? "c[a0.x + " + n + "]" : "c[a0.x]") : "c" + n;
        case REG_ADDR: return "a" + n;
        case REG_RASTOUT:
            return index == RASTOUT_POSITION    ? "oPos"
                   : index == RASTOUT_FOG       ? "oFog"
                   : index == RASTOUT_POINTSIZE ? "oPts"
                                                : "oRast" + n;
        case REG_ATTROUT: return "oD" + n;
        case REG_TEXCRDOUT: return "oT" + n;
    }
    return "reg" + std::to_string(unsigned(type)) + "_" + n;
}

bool Decode(const uint32_t* tokens, size_t maxTokens, DecodedShader& out, std::string* error) {
    out = DecodedShader();
    if (!tokens || maxTokens == 0) {
        if (error) *error = "no tokens";
        return false;
    }
    Reader r(tokens, maxTokens, error);
    uint32_t t = 0;
    r.Next(t);
    if (t != kVersionVs11) return r.Fail("not a vs_1_1 version token");
    out.version = t;
    for (;;) {
        if (!r.Next(t)) return false;
        uint16_t op = uint16_t(t & 0xFFFFu);
        if (op == OP_COMMENT) {
            if (t & 0x80000000u) return r.Fail("a comment token sets bit 31");
            if (!r.Skip((t >> 16) & 0x7FFFu)) return false;
            continue;
        }
        if (t & 0xFFFF0000u) return r.Fail("an instruction token sets bits that vs_1_1 reserves");
        if (op == OP_END) break;
        if (op == OP_DCL) {
            if (!ReadDcl(r, out)) return false;
            continue;
        }
        if (op == OP_DEF) {
            if (!ReadDef(r, out)) return false;
            continue;
        }
        const InstructionInfo* info = FindInstruction(Opcode(op));
        if (!info) return r.Fail("opcode " + std::to_string(op) + " is not a vs_1_1 instruction");
        Instruction ins;
        ins.info = info;
        if (info->kind != InstructionKind::None) {
            if (!ReadDest(r, info->opcode, ins.dest)) return false;
            if (info->kind == InstructionKind::Matrix) {
                uint8_t need = uint8_t((1u << info->matrixRows) - 1u);
                if (ins.dest.writeMask != need)
                    return r.Fail(std::string(info->name) + " writes exactly its row count of components");
            }
            if (info->opcode == OP_FRC && ins.dest.writeMask != kMaskY && ins.dest.writeMask != (kMaskX | kMaskY))
                return r.Fail("frc takes the mask .y or .xy in vs_1_1");
        }
        for (unsigned s = 0; s < info->sourceCount; ++s) {
            unsigned rows = (info->kind == InstructionKind::Matrix && s == 1) ? info->matrixRows : 0;
            if (!ReadSource(r, ins.source[s], rows, out)) return false;
        }
        out.code.push_back(ins);
    }
    out.tokenCount = r.Position();
    return true;
}

}  // namespace d3d9shader
