// D3DXAssembleShader: vs_1_1 text to tokens, with the vs_1_1 validation rules.
#include <cctype>
#include <cstring>
#include <set>

#include "d3d9/shader_tokens.h"
#include "d3dx9/shader.h"
#include "shader_text.h"

using namespace d3d9shader;
using d3dx9asm::ParsedRegister;

namespace {

struct UsageName {
    const char* name;
    uint8_t usage;
};

// Longer names first where one is a prefix of another (positiont / position).
constexpr UsageName kUsages[] = {
    {"positiont", 9}, {"position", 0}, {"blendweight", 1}, {"blendindices", 2}, {"normal", 3},
    {"psize", 4},     {"texcoord", 5}, {"tangent", 6},     {"binormal", 7},     {"tessfactor", 8},
    {"color", 10},    {"fog", 11},     {"depth", 12},      {"sample", 13},
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* kComponentNames = "xyzw";

class Assembler {
public:
    explicit Assembler(DWORD flags) : m_validate(!(flags & D3DXSHADER_SKIPVALIDATION)) {}

    bool Run(std::string_view text, const D3DXMACRO* defines) {
        std::string commentError;
        int commentLine = 0;
        std::vector<d3dx9asm::SourceLine> lines = d3dx9asm::SplitLines(text, defines, &commentError, &commentLine);
        if (!commentError.empty()) Error(commentLine, commentError);
        bool versionSeen = false;
        int lastLine = 0;
        for (const d3dx9asm::SourceLine& line : lines) {
            m_line = lastLine = line.number;
            if (line.text[0] == '#') {
                Error("preprocessor directives are not supported");
                continue;
            }
            std::string mnemonic;
            std::vector<std::string> operands;
            if (!d3dx9asm::SplitStatement(line.text, mnemonic, operands)) {
                Error("an operand is missing");
                continue;
            }
            std::string lower = Lower(mnemonic);
            if (!versionSeen) {
                versionSeen = true;
                if (lower != "vs_1_1" && lower != "vs.1.1") {
                    Error("the shader must begin with the version vs_1_1, not '" + mnemonic + "'");
                    return false;
                }
                if (!operands.empty()) Error("the version takes no operands");
                continue;
            }
            if (lower == "vs_1_1" || lower == "vs.1.1") {
                Error("the version appears twice");
            } else if (lower.compare(0, 4, "dcl_") == 0) {
                Declaration(lower.substr(4), operands);
            } else if (lower == "def") {
                Define(operands);
            } else if (const InstructionInfo* info = FindInstruction(lower)) {
                Statement(*info, operands);
            } else {
                Error("unknown instruction '" + mnemonic + "'");
            }
        }
        m_line = lastLine;
        if (!versionSeen) Error("the shader is empty; it must begin with vs_1_1");
        if (versionSeen && m_validate && m_errors.empty() && m_positionMask != kMaskAll)
            Error("oPos is not written in full (x, y, z and w)");
        return m_errors.empty();
    }

    std::vector<uint32_t> Tokens() const {
        std::vector<uint32_t> t;
        t.push_back(kVersionVs11);
        t.insert(t.end(), m_declTokens.begin(), m_declTokens.end());
        t.insert(t.end(), m_defTokens.begin(), m_defTokens.end());
        t.insert(t.end(), m_code.begin(), m_code.end());
        t.push_back(kEndToken);
        return t;
    }

    const std::string& Errors() const { return m_errors; }

private:
    void Error(int line, const std::string& message) {
        m_errors += "line " + std::to_string(line) + ": " + message + "\n";
    }
    void Error(const std::string& message) { Error(m_line, message); }

    static unsigned Limit(RegisterType type) {
        switch (type) {
            case REG_TEMP: return kTempCount;
            case REG_INPUT: return kInputCount;
            case REG_CONST: return kConstantCount;
            case REG_ADDR: return 1;
            case REG_RASTOUT: return 3;
            case REG_ATTROUT: return kColorOutputCount;
            case REG_TEXCRDOUT: return kTexCoordOutputCount;
        }
        return 0;
    }

    bool Parse(const std::string& operand, bool source, ParsedRegister& r) {
        std::string why;
        if (!d3dx9asm::ParseRegister(operand, source, r, why)) {
            Error(why);
            return false;
        }
        if (r.index >= Limit(r.type)) {
            Error(RegisterName(r.type, r.index, r.relative) + " does not exist in vs_1_1");
            return false;
        }
        return true;
    }

    void Declaration(const std::string& usageText, const std::vector<std::string>& operands) {
        const UsageName* found = nullptr;
        for (const UsageName& u : kUsages)
            if (usageText.compare(0, std::strlen(u.name), u.name) == 0) {
                found = &u;
                break;
            }
        if (!found) {
            Error("unknown declaration usage 'dcl_" + usageText + "'");
            return;
        }
        std::string indexText = usageText.substr(std::strlen(found->name));
        unsigned usageIndex = 0;
        for (char c : indexText) {
            if (!std::isdigit(static_cast<unsigned char>(c)) || usageIndex > 15) {
                Error("bad usage index in 'dcl_" + usageText + "'");
                return;
            }
            usageIndex = usageIndex * 10 + unsigned(c - '0');
        }
        if (usageIndex > 15) {
            Error("usage indices run from 0 to 15");
            return;
        }
        if (m_instructionSeen) {
            Error("declarations must come before the first instruction");
            return;
        }
        if (operands.size() != 1) {
            Error("dcl takes one register");
            return;
        }
        ParsedRegister r;
        if (!Parse(operands[0], false, r)) return;
        if (r.type != REG_INPUT) {
            Error("a vertex shader declares input registers v0..v15 only");
            return;
        }
        uint8_t mask = kMaskAll;
        if (!r.components.empty() && !d3dx9asm::MaskFromComponents(r.components, mask)) {
            Error("bad write mask ." + r.components);
            return;
        }
        for (const InputDeclaration& d : m_inputs) {
            if (d.reg == r.index) {
                Error("v" + std::to_string(r.index) + " is declared twice");
                return;
            }
            if (d.usage == found->usage && d.usageIndex == usageIndex) {
                Error("dcl_" + std::string(found->name) + std::to_string(usageIndex) + " is declared twice");
                return;
            }
        }
        InputDeclaration d;
        d.usage = found->usage;
        d.usageIndex = uint8_t(usageIndex);
        d.reg = uint16_t(r.index);
        d.writeMask = mask;
        m_inputs.push_back(d);
        m_declTokens.push_back(InstructionToken(OP_DCL));
        m_declTokens.push_back(DclUsageToken(d.usage, d.usageIndex));
        m_declTokens.push_back(DestToken(REG_INPUT, d.reg, mask));
    }

    void Define(const std::vector<std::string>& operands) {
        if (operands.size() != 5) {
            Error("def takes a constant register and four values");
            return;
        }
        ParsedRegister r;
        if (!Parse(operands[0], false, r)) return;
        if (r.type != REG_CONST || r.relative || !r.components.empty()) {
            Error("def defines a constant register c0..c95");
            return;
        }
        if (!m_defined.insert(r.index).second) {
            Error("c" + std::to_string(r.index) + " is defined twice");
            return;
        }
        m_defTokens.push_back(InstructionToken(OP_DEF));
        m_defTokens.push_back(DestToken(REG_CONST, r.index, kMaskAll));
        for (int i = 1; i < 5; ++i) {
            float f;
            if (!d3dx9asm::ParseFloat(operands[i], f)) {
                Error("'" + operands[i] + "' is not a number");
                m_defTokens.resize(m_defTokens.size() - 1 - i);
                return;
            }
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            m_defTokens.push_back(bits);
        }
    }

    bool DestParamOf(const InstructionInfo& info, const std::string& operand, DestParam& d) {
        ParsedRegister r;
        if (!Parse(operand, false, r)) return false;
        if (r.type == REG_INPUT || r.type == REG_CONST) {
            Error(RegisterName(r.type, r.index, r.relative) + " cannot be written");
            return false;
        }
        d.type = r.type;
        d.index = uint16_t(r.index);
        bool hasMask = !r.components.empty();
        if (hasMask && !d3dx9asm::MaskFromComponents(r.components, d.writeMask)) {
            Error("bad write mask ." + r.components + " (components in xyzw order, each once)");
            return false;
        }
        if (!hasMask) d.writeMask = kMaskAll;
        bool scalarOut = r.type == REG_ADDR || (r.type == REG_RASTOUT && r.index != RASTOUT_POSITION);
        if (scalarOut) {
            if (hasMask && d.writeMask != kMaskX) {
                Error(RegisterName(r.type, r.index) + " has only the component x");
                return false;
            }
            d.writeMask = kMaskX;
        }
        if (r.type == REG_ADDR && info.opcode != OP_MOV) {
            Error("only mov writes the address register");
            return false;
        }
        if (info.kind == InstructionKind::Matrix) {
            uint8_t need = uint8_t((1u << info.matrixRows) - 1u);
            if (d.writeMask != need) {
                Error(std::string(info.name) + " needs the write mask " + MaskName(need));
                return false;
            }
        }
        if (info.opcode == OP_FRC && d.writeMask != kMaskY && d.writeMask != (kMaskX | kMaskY)) {
            Error("frc takes the write mask .y or .xy in vs_1_1");
            return false;
        }
        return true;
    }

    static std::string MaskName(uint8_t mask) {
        std::string s = ".";
        for (unsigned c = 0; c < 4; ++c)
            if (mask & (1u << c)) s += kComponentNames[c];
        return s;
    }

    bool SourceParamOf(const InstructionInfo& info, unsigned slot, const std::string& operand, SourceParam& s) {
        ParsedRegister r;
        if (!Parse(operand, true, r)) return false;
        if (r.type == REG_ADDR) {
            Error("a0 is read only as c[a0.x + n]");
            return false;
        }
        if (r.type != REG_TEMP && r.type != REG_INPUT && r.type != REG_CONST) {
            Error(RegisterName(r.type, r.index) + " cannot be read");
            return false;
        }
        s.type = r.type;
        s.index = uint16_t(r.index);
        s.negate = r.negate;
        s.relative = r.relative;
        s.swizzle = kSwizzleIdentity;
        bool scalar = info.kind == InstructionKind::Scalar || info.opcode == OP_EXPP;
        if (scalar) {
            if (r.components.empty()) {
                s.swizzle = MakeSwizzle(0, 0, 0, 0);
            } else if (r.components.size() != 1) {
                Error(std::string(info.name) + " reads one component: give a single swizzle such as .x");
                return false;
            }
        }
        if (!r.components.empty() && !d3dx9asm::SwizzleFromComponents(r.components, s.swizzle)) {
            Error("bad swizzle ." + r.components);
            return false;
        }
        if (info.kind == InstructionKind::Matrix && slot == 1) {
            if (r.negate || !r.components.empty()) {
                Error(std::string("the matrix operand of ") + info.name + " takes no swizzle or negation");
                return false;
            }
            if (!r.relative && r.index + info.matrixRows > Limit(r.type)) {
                Error(std::string(info.name) + " reads " + std::to_string(info.matrixRows) + " registers from " +
                      RegisterName(r.type, r.index) + ", past the last one");
                return false;
            }
        }
        if (r.type == REG_INPUT) {
            for (unsigned row = 0; row < (info.kind == InstructionKind::Matrix && slot == 1 ? info.matrixRows : 1u);
                 ++row) {
                bool declared = false;
                for (const InputDeclaration& d : m_inputs) declared |= d.reg == r.index + row;
                if (!declared) {
                    Error("v" + std::to_string(r.index + row) + " is read without a dcl");
                    return false;
                }
            }
        }
        return true;
    }

    // Components of each source register that the instruction reads (per matrix row for the matrix operand).
    struct Use {
        RegisterType type;
        unsigned index;
        bool relative;
        uint8_t components;
    };

    static uint8_t Selected(const SourceParam& s, uint8_t channels) {
        uint8_t m = 0;
        for (unsigned c = 0; c < 4; ++c)
            if (channels & (1u << c)) m = uint8_t(m | (1u << SwizzleComponent(s.swizzle, c)));
        return m;
    }

    static std::vector<Use> Uses(const Instruction& ins) {
        const InstructionInfo& info = *ins.info;
        std::vector<Use> uses;
        for (unsigned slot = 0; slot < info.sourceCount; ++slot) {
            const SourceParam& s = ins.source[slot];
            uint8_t channels = ins.dest.writeMask;
            switch (info.opcode) {
                case OP_DP3: channels = 7; break;
                case OP_DP4: channels = 15; break;
                case OP_LIT: channels = kMaskX | kMaskY | kMaskW; break;
                case OP_DST: channels = slot == 0 ? (kMaskY | kMaskZ) : (kMaskY | kMaskW); break;
                default:
                    if (info.kind == InstructionKind::Scalar || info.opcode == OP_EXPP) channels = kMaskX;
                    if (info.kind == InstructionKind::Matrix) channels = info.matrixColumns == 4 ? 15 : 7;
                    break;
            }
            unsigned rows = info.kind == InstructionKind::Matrix && slot == 1 ? info.matrixRows : 1;
            for (unsigned row = 0; row < rows; ++row)
                uses.push_back({s.type, s.index + row, s.relative, Selected(s, channels)});
        }
        return uses;
    }

    void Validate(const Instruction& ins) {
        const InstructionInfo& info = *ins.info;
        std::set<unsigned> consts, inputs, temps;
        for (unsigned slot = 0; slot < info.sourceCount; ++slot) {
            const SourceParam& s = ins.source[slot];
            if (s.type == REG_CONST) consts.insert(s.relative ? 0x10000u + s.index : s.index);
            if (s.type == REG_INPUT) inputs.insert(s.index);
            if (s.type == REG_TEMP) temps.insert(s.index);
            if (s.relative && !m_a0Written) Error("a0.x is used before it is written");
        }
        if (consts.size() > 1) Error(std::string(info.name) + " reads more than one constant register");
        if (inputs.size() > 1) Error(std::string(info.name) + " reads more than one input register");
        if (temps.size() > 3) Error(std::string(info.name) + " reads more than three temporary registers");
        for (const Use& u : Uses(ins)) {
            if (u.type != REG_TEMP) continue;
            uint8_t missing = uint8_t(u.components & ~m_tempWritten[u.index]);
            for (unsigned c = 0; c < 4; ++c)
                if (missing & (1u << c)) {
                    Error("r" + std::to_string(u.index) + "." + kComponentNames[c] + " is read before it is written");
                    return;
                }
        }
    }

    void Record(const Instruction& ins) {
        const DestParam& d = ins.dest;
        if (d.type == REG_TEMP) m_tempWritten[d.index] = uint8_t(m_tempWritten[d.index] | d.writeMask);
        if (d.type == REG_ADDR) m_a0Written = true;
        if (d.type == REG_RASTOUT && d.index == RASTOUT_POSITION)
            m_positionMask = uint8_t(m_positionMask | d.writeMask);
    }

    void Statement(const InstructionInfo& info, const std::vector<std::string>& operands) {
        m_instructionSeen = true;
        unsigned expected = info.kind == InstructionKind::None ? 0u : 1u + info.sourceCount;
        if (operands.size() != expected) {
            Error(std::string(info.name) + " takes " + std::to_string(expected) + " operand" +
                  (expected == 1 ? "" : "s") + ", not " + std::to_string(operands.size()));
            return;
        }
        Instruction ins;
        ins.info = &info;
        if (info.kind != InstructionKind::None) {
            if (!DestParamOf(info, operands[0], ins.dest)) return;
            for (unsigned s = 0; s < info.sourceCount; ++s)
                if (!SourceParamOf(info, s, operands[1 + s], ins.source[s])) return;
        }
        if (info.kind == InstructionKind::Matrix && ins.dest.type == ins.source[0].type &&
            ins.dest.index == ins.source[0].index) {
            Error(std::string("the destination of ") + info.name + " must differ from its first source");
            return;
        }
        if (m_validate) Validate(ins);
        Record(ins);
        m_code.push_back(InstructionToken(info.opcode));
        if (info.kind == InstructionKind::None) return;
        m_code.push_back(DestToken(ins.dest.type, ins.dest.index, ins.dest.writeMask));
        for (unsigned s = 0; s < info.sourceCount; ++s) {
            const SourceParam& p = ins.source[s];
            m_code.push_back(SourceToken(p.type, p.index, p.swizzle, p.negate, p.relative));
        }
    }

    bool m_validate;
    int m_line = 0;
    std::string m_errors;
    bool m_instructionSeen = false;
    std::vector<InputDeclaration> m_inputs;
    std::set<unsigned> m_defined;
    std::vector<uint32_t> m_declTokens, m_defTokens, m_code;
    uint8_t m_tempWritten[kTempCount] = {};
    bool m_a0Written = false;
    uint8_t m_positionMask = 0;
};

HRESULT TextBuffer(const std::string& text, LPD3DXBUFFER* pp) {
    if (!pp) return S_OK;
    *pp = nullptr;
    HRESULT hr = D3DXCreateBuffer(DWORD(text.size() + 1), pp);
    if (FAILED(hr)) return hr;
    std::memcpy((*pp)->GetBufferPointer(), text.c_str(), text.size() + 1);
    return S_OK;
}

}  // namespace

HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                           DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs) {
    (void)pInclude;
    if (ppErrorMsgs) *ppErrorMsgs = nullptr;
    if (ppShader) *ppShader = nullptr;
    if (!ppShader || !pSrcData) return D3DERR_INVALIDCALL;
    Assembler assembler(Flags);
    if (!assembler.Run(std::string_view(pSrcData, SrcDataLen), pDefines)) {
        HRESULT hr = TextBuffer(assembler.Errors(), ppErrorMsgs);
        return FAILED(hr) ? hr : D3DXERR_INVALIDDATA;
    }
    std::vector<uint32_t> tokens = assembler.Tokens();
    DecodedShader check;
    std::string why;
    if (!Decode(tokens.data(), tokens.size(), check, &why)) {
        HRESULT hr = TextBuffer("internal error: the assembled tokens do not decode: " + why + "\n", ppErrorMsgs);
        return FAILED(hr) ? hr : E_FAIL;
    }
    HRESULT hr = D3DXCreateBuffer(DWORD(tokens.size() * sizeof(uint32_t)), ppShader);
    if (FAILED(hr)) return hr;
    std::memcpy((*ppShader)->GetBufferPointer(), tokens.data(), tokens.size() * sizeof(uint32_t));
    return S_OK;
}
