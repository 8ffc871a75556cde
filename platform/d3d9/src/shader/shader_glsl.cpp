// Decoded vs_1_1 shader -> GLSL 3.30 vertex shader.
#include "d3d9/shader_glsl.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "d3d9/shader_interpreter.h"

namespace d3d9shader {

namespace {

const char kComponents[] = "xyzw";

std::string FloatLiteral(float f) {
    if (std::isnan(f)) f = 0;
    if (std::isinf(f)) f = f > 0 ? FLT_MAX : -FLT_MAX;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string MaskSuffix(uint8_t mask) {
    std::string s = ".";
    for (unsigned c = 0; c < 4; ++c)
        if (mask & (1u << c)) s += kComponents[c];
    return s;
}

class Translator {
public:
    Translator(const DecodedShader& shader, const GlslOptions& options) : m_shader(shader), m_options(options) {}

    GlslVertexShader Run() {
        GlslVertexShader out;
        for (const Instruction& ins : m_shader.code) Emit(ins);

        std::string& s = out.source;
        s = "#version 330 core\n";
        s += m_options.declarations;
        if (!m_options.declarations.empty() && m_options.declarations.back() != '\n') s += '\n';
        for (const InputDeclaration& in : m_shader.inputs) {
            GlslInput gi;
            gi.location = in.reg;
            gi.usage = in.usage;
            gi.usageIndex = in.usageIndex;
            gi.name = "aq_v" + std::to_string(in.reg);
            s += "layout(location = " + std::to_string(in.reg) + ") in vec4 " + gi.name + ";\n";
            out.inputs.push_back(gi);
        }
        s += "uniform vec4 aq_c[" + std::to_string(kConstantCount) + "];\n";
        for (unsigned i = 0; i < kColorOutputCount; ++i) s += "out vec4 " + GlslColorOutput(i) + ";\n";
        for (unsigned i = 0; i < kTexCoordOutputCount; ++i) s += "out vec4 " + GlslTexCoordOutput(i) + ";\n";
        s += "out float aq_Fog;\n";
        for (const ConstantDefinition& d : m_shader.constants) {
            s += "const vec4 aq_def" + std::to_string(d.reg) + " = vec4(" + FloatLiteral(d.value[0]) + ", " +
                 FloatLiteral(d.value[1]) + ", " + FloatLiteral(d.value[2]) + ", " + FloatLiteral(d.value[3]) + ");\n";
        }
        s += Helpers();
        s += "void main() {\n";
        for (unsigned i = 0; i < kTempCount; ++i) s += "    vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
        s += "    int aq_a0 = 0;\n    vec4 aq_t = vec4(0.0);\n";
        s += "    vec4 aq_oPos = vec4(0.0);\n    vec4 aq_oFog = vec4(0.0);\n    vec4 aq_oPts = vec4(0.0);\n";
        for (unsigned i = 0; i < kColorOutputCount; ++i) s += "    vec4 aq_oD" + std::to_string(i) + " = vec4(0.0);\n";
        for (unsigned i = 0; i < kTexCoordOutputCount; ++i)
            s += "    vec4 aq_oT" + std::to_string(i) + " = vec4(0.0);\n";
        s += m_body;
        for (unsigned i = 0; i < kColorOutputCount; ++i)
            s += "    " + GlslColorOutput(i) + " = clamp(aq_oD" + std::to_string(i) + ", 0.0, 1.0);\n";
        for (unsigned i = 0; i < kTexCoordOutputCount; ++i)
            s += "    " + GlslTexCoordOutput(i) + " = aq_oT" + std::to_string(i) + ";\n";
        s += "    aq_Fog = aq_oFog.x;\n";
        if (m_written & kWrotePointSize) s += "    gl_PointSize = aq_oPts.x;\n";
        s += "    gl_Position = aq_oPos;\n";
        if (!m_options.epilogue.empty()) s += "    " + m_options.epilogue + "\n";
        s += "}\n";
        out.outputsWritten = m_written;
        out.usesRelativeAddressing = m_relative;
        return out;
    }

private:
    bool IsDefined(unsigned reg) const {
        for (const ConstantDefinition& d : m_shader.constants)
            if (d.reg == reg) return true;
        return false;
    }

    std::string Register(const SourceParam& p, unsigned row) {
        unsigned index = p.index + row;
        switch (p.type) {
            case REG_TEMP: return "r" + std::to_string(index);
            case REG_INPUT: return "aq_v" + std::to_string(index);
            case REG_CONST:
                if (p.relative) {
                    m_relative = true;
                    return "aq_const(aq_a0 + " + std::to_string(index) + ")";
                }
                return IsDefined(index) ? "aq_def" + std::to_string(index) : "aq_c[" + std::to_string(index) + "]";
            default: return "vec4(0.0)";
        }
    }

    std::string Source(const SourceParam& p, unsigned row = 0) {
        std::string e = Register(p, row);
        if (p.swizzle != kSwizzleIdentity) {
            e += '.';
            for (unsigned c = 0; c < 4; ++c) e += kComponents[SwizzleComponent(p.swizzle, c)];
        }
        return p.negate ? "(-" + e + ")" : e;
    }

    std::string Scalar(const SourceParam& p) { return "(" + Source(p) + ").x"; }

    std::string Expression(const Instruction& ins) {
        const SourceParam* s = ins.source;
        switch (ins.info->opcode) {
            case OP_MOV: return Source(s[0]);
            case OP_ADD: return Source(s[0]) + " + " + Source(s[1]);
            case OP_SUB: return Source(s[0]) + " - " + Source(s[1]);
            case OP_MUL: return Source(s[0]) + " * " + Source(s[1]);
            case OP_MAD: return Source(s[0]) + " * " + Source(s[1]) + " + " + Source(s[2]);
            case OP_MIN: return "aq_min(" + Source(s[0]) + ", " + Source(s[1]) + ")";
            case OP_MAX: return "aq_max(" + Source(s[0]) + ", " + Source(s[1]) + ")";
            case OP_SLT: return "vec4(lessThan(" + Source(s[0]) + ", " + Source(s[1]) + "))";
            case OP_SGE: return "vec4(greaterThanEqual(" + Source(s[0]) + ", " + Source(s[1]) + "))";
            case OP_DP3: return "vec4(dot((" + Source(s[0]) + ").xyz, (" + Source(s[1]) + ").xyz))";
            case OP_DP4: return "vec4(dot(" + Source(s[0]) + ", " + Source(s[1]) + "))";
            case OP_RCP: return "vec4(aq_rcp(" + Scalar(s[0]) + "))";
            case OP_RSQ: return "vec4(aq_rsq(" + Scalar(s[0]) + "))";
            case OP_EXP: return "vec4(exp2(" + Scalar(s[0]) + "))";
            case OP_LOG:
            case OP_LOGP: return "vec4(aq_log(" + Scalar(s[0]) + "))";
            case OP_EXPP: return "aq_expp(" + Scalar(s[0]) + ")";
            case OP_LIT: return "aq_lit(" + Source(s[0]) + ")";
            case OP_DST: {
                std::string a = "(" + Source(s[0]) + ")", b = "(" + Source(s[1]) + ")";
                return "vec4(1.0, " + a + ".y * " + b + ".y, " + a + ".z, " + b + ".w)";
            }
            case OP_FRC: return "fract(" + Source(s[0]) + ")";
            case OP_M4x4:
            case OP_M4x3:
            case OP_M3x4:
            case OP_M3x3:
            case OP_M3x2: {
                const InstructionInfo& info = *ins.info;
                std::string v = "(" + Source(s[0]) + ")" + (info.matrixColumns == 3 ? ".xyz" : "");
                std::string e = "vec4(";
                for (unsigned row = 0; row < 4; ++row) {
                    if (row) e += ", ";
                    if (row < info.matrixRows)
                        e += "dot(" + v + ", (" + Source(s[1], row) + ")" + (info.matrixColumns == 3 ? ".xyz" : "") +
                             ")";
                    else
                        e += "0.0";
                }
                return e + ")";
            }
            default: return "vec4(0.0)";
        }
    }

    std::string Destination(const DestParam& d) {
        std::string n = std::to_string(d.index);
        switch (d.type) {
            case REG_TEMP: return "r" + n;
            case REG_RASTOUT:
                if (d.index == RASTOUT_POSITION) {
                    m_written |= kWrotePosition;
                    return "aq_oPos";
                }
                if (d.index == RASTOUT_FOG) {
                    m_written |= kWroteFog;
                    return "aq_oFog";
                }
                m_written |= kWrotePointSize;
                return "aq_oPts";
            case REG_ATTROUT: m_written |= d.index == 0 ? kWroteColor0 : kWroteColor1; return "aq_oD" + n;
            case REG_TEXCRDOUT: m_written |= WroteTexCoord(d.index); return "aq_oT" + n;
            default: return "aq_t";
        }
    }

    void Emit(const Instruction& ins) {
        if (ins.info->opcode == OP_NOP) return;
        m_body += "    aq_t = " + Expression(ins) + ";\n";
        if (ins.dest.type == REG_ADDR) {
            m_body += "    aq_a0 = int(floor(clamp(aq_t.x, -65536.0, 65536.0) + 0.5));\n";
            return;
        }
        std::string mask = MaskSuffix(ins.dest.writeMask);
        m_body += "    " + Destination(ins.dest) + mask + " = aq_t" + mask + ";\n";
    }

    std::string Helpers() const {
        std::string h =
            "float aq_rcp(float x) { return x == 0.0 ? uintBitsToFloat(0x7F800000u) : (x == 1.0 ? 1.0 : 1.0 / x); }\n"
            "float aq_rsq(float x) { x = abs(x); return x == 0.0 ? uintBitsToFloat(0x7F800000u) : (x == 1.0 ? 1.0 : "
            "inversesqrt(x)); }\n"
            "float aq_log(float x) { x = abs(x); return x == 0.0 ? -3.40282347e38 : log2(x); }\n"
            "vec4 aq_expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }\n"
            "vec4 aq_min(vec4 a, vec4 b) { return mix(b, a, lessThan(a, b)); }\n"
            "vec4 aq_max(vec4 a, vec4 b) { return mix(b, a, greaterThanEqual(a, b)); }\n"
            "vec4 aq_lit(vec4 s) {\n"
            "    vec4 d = vec4(1.0, 0.0, 0.0, 1.0);\n"
            "    float p = clamp(s.w, -127.9961, 127.9961);\n"
            "    if (s.x > 0.0) { d.y = s.x; if (s.y > 0.0) d.z = pow(s.y, p); }\n"
            "    return d;\n"
            "}\n";
        if (m_relative) {
            h += "vec4 aq_const(int i) {\n    if (i < 0 || i >= " + std::to_string(kConstantCount) +
                 ") return vec4(0.0);\n";
            for (const ConstantDefinition& d : m_shader.constants)
                h += "    if (i == " + std::to_string(d.reg) + ") return aq_def" + std::to_string(d.reg) + ";\n";
            h += "    return aq_c[i];\n}\n";
        }
        return h;
    }

    const DecodedShader& m_shader;
    const GlslOptions& m_options;
    std::string m_body;
    uint32_t m_written = 0;
    bool m_relative = false;
};

}  // namespace

std::string GlslColorOutput(unsigned index) { return "aq_Color" + std::to_string(index); }
std::string GlslTexCoordOutput(unsigned index) { return "aq_TexCoord" + std::to_string(index); }

GlslVertexShader TranslateToGlsl(const DecodedShader& shader, const GlslOptions& options) {
    return Translator(shader, options).Run();
}

}  // namespace d3d9shader
