// One vertex through a decoded vs_1_1 shader.
#include "d3d9/shader_interpreter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace d3d9shader {

namespace {

struct Vec4 {
    float v[4] = {0, 0, 0, 0};
    float& operator[](unsigned i) { return v[i]; }
    float operator[](unsigned i) const { return v[i]; }
};

class Machine {
public:
    Machine(const DecodedShader& shader, const float (*inputs)[4], const float (*constants)[4], unsigned constantCount)
        : m_inputs(inputs) {
        unsigned n = std::min(constantCount, kConstantCount);
        for (unsigned i = 0; i < n && constants; ++i) std::memcpy(m_const[i].v, constants[i], sizeof(float) * 4);
        for (const ConstantDefinition& d : shader.constants) std::memcpy(m_const[d.reg].v, d.value, sizeof d.value);
    }

    void Run(const DecodedShader& shader, VertexOutput& out) {
        for (const Instruction& ins : shader.code) Step(ins);
        std::memcpy(out.position, m_pos.v, sizeof out.position);
        for (unsigned i = 0; i < kColorOutputCount; ++i)
            for (unsigned c = 0; c < 4; ++c) out.color[i][c] = std::clamp(m_color[i][c], 0.0f, 1.0f);
        for (unsigned i = 0; i < kTexCoordOutputCount; ++i)
            std::memcpy(out.texCoord[i], m_tex[i].v, sizeof out.texCoord[i]);
        out.fog = m_fog[0];
        out.pointSize = m_pts[0];
        out.written = m_written;
    }

private:
    Vec4 ReadRegister(const SourceParam& s, unsigned row) const {
        switch (s.type) {
            case REG_TEMP: return m_temp[s.index + row];
            case REG_INPUT: {
                Vec4 v;
                if (m_inputs) std::memcpy(v.v, m_inputs[s.index + row], sizeof v.v);
                return v;
            }
            case REG_CONST: {
                long long i = static_cast<long long>(s.index) + row + (s.relative ? m_a0 : 0);
                if (i < 0 || i >= static_cast<long long>(kConstantCount)) return Vec4();
                return m_const[i];
            }
            default: return Vec4();
        }
    }

    Vec4 Read(const SourceParam& s, unsigned row = 0) const {
        Vec4 raw = ReadRegister(s, row), v;
        for (unsigned c = 0; c < 4; ++c) {
            v[c] = raw[SwizzleComponent(s.swizzle, c)];
            if (s.negate) v[c] = -v[c];
        }
        return v;
    }

    void Write(const DestParam& d, const Vec4& value) {
        if (d.type == REG_ADDR) {
            float x = value[0];
            if (std::isnan(x)) x = 0;
            m_a0 = static_cast<int>(std::floor(std::clamp(x, -65536.0f, 65536.0f) + 0.5f));
            return;
        }
        Vec4* target = nullptr;
        switch (d.type) {
            case REG_TEMP: target = &m_temp[d.index]; break;
            case REG_RASTOUT:
                if (d.index == RASTOUT_POSITION) {
                    target = &m_pos;
                    m_written |= kWrotePosition;
                } else if (d.index == RASTOUT_FOG) {
                    target = &m_fog;
                    m_written |= kWroteFog;
                } else {
                    target = &m_pts;
                    m_written |= kWrotePointSize;
                }
                break;
            case REG_ATTROUT:
                target = &m_color[d.index];
                m_written |= d.index == 0 ? kWroteColor0 : kWroteColor1;
                break;
            case REG_TEXCRDOUT:
                target = &m_tex[d.index];
                m_written |= WroteTexCoord(d.index);
                break;
            default: return;
        }
        for (unsigned c = 0; c < 4; ++c)
            if (d.writeMask & (1u << c)) (*target)[c] = value[c];
    }

    static Vec4 Splat(float f) {
        Vec4 v;
        for (float& x : v.v) x = f;
        return v;
    }

    static float Dot(const Vec4& a, const Vec4& b, unsigned n) {
        float s = 0;
        for (unsigned c = 0; c < n; ++c) s += a[c] * b[c];
        return s;
    }

    static float Reciprocal(float f) {
        if (f == 0.0f) return std::numeric_limits<float>::infinity();
        return f == 1.0f ? 1.0f : 1.0f / f;
    }

    static float Log2Abs(float f) {
        float a = std::fabs(f);
        return a != 0.0f ? std::log2(a) : -FLT_MAX;
    }

    static Vec4 Lit(const Vec4& s) {
        Vec4 d;
        d[0] = 1;
        d[3] = 1;
        const float kMaxPower = 127.9961f;
        float power = std::clamp(s[3], -kMaxPower, kMaxPower);
        if (s[0] > 0) {
            d[1] = s[0];
            if (s[1] > 0) d[2] = std::pow(s[1], power);
        }
        return d;
    }

    void Step(const Instruction& ins) {
        const InstructionInfo& info = *ins.info;
        const SourceParam* src = ins.source;
        Vec4 r;
        switch (info.opcode) {
            case OP_NOP: return;
            case OP_MOV: r = Read(src[0]); break;
            case OP_ADD:
            case OP_SUB:
            case OP_MUL:
            case OP_MIN:
            case OP_MAX:
            case OP_SLT:
            case OP_SGE: {
                Vec4 a = Read(src[0]), b = Read(src[1]);
                for (unsigned c = 0; c < 4; ++c) {
                    switch (info.opcode) {
                        case OP_ADD: r[c] = a[c] + b[c]; break;
                        case OP_SUB: r[c] = a[c] - b[c]; break;
                        case OP_MUL: r[c] = a[c] * b[c]; break;
                        case OP_MIN: r[c] = a[c] < b[c] ? a[c] : b[c]; break;
                        case OP_MAX: r[c] = a[c] >= b[c] ? a[c] : b[c]; break;
                        case OP_SLT: r[c] = a[c] < b[c] ? 1.0f : 0.0f; break;
                        default: r[c] = a[c] >= b[c] ? 1.0f : 0.0f; break;
                    }
                }
                break;
            }
            case OP_MAD: {
                Vec4 a = Read(src[0]), b = Read(src[1]), c = Read(src[2]);
                for (unsigned k = 0; k < 4; ++k) r[k] = a[k] * b[k] + c[k];
                break;
            }
            case OP_DP3: r = Splat(Dot(Read(src[0]), Read(src[1]), 3)); break;
            case OP_DP4: r = Splat(Dot(Read(src[0]), Read(src[1]), 4)); break;
            case OP_RCP: r = Splat(Reciprocal(Read(src[0])[0])); break;
            case OP_RSQ: {
                float a = std::fabs(Read(src[0])[0]);
                r = Splat(a == 0.0f ? std::numeric_limits<float>::infinity() : a == 1.0f ? 1.0f : 1.0f / std::sqrt(a));
                break;
            }
            case OP_EXP: r = Splat(std::exp2(Read(src[0])[0])); break;
            case OP_LOG:
            case OP_LOGP: r = Splat(Log2Abs(Read(src[0])[0])); break;
            case OP_EXPP: {
                float v = Read(src[0])[0], f = std::floor(v);
                r[0] = std::exp2(f);
                r[1] = v - f;
                r[2] = std::exp2(v);
                r[3] = 1;
                break;
            }
            case OP_LIT: r = Lit(Read(src[0])); break;
            case OP_DST: {
                Vec4 a = Read(src[0]), b = Read(src[1]);
                r[0] = 1;
                r[1] = a[1] * b[1];
                r[2] = a[2];
                r[3] = b[3];
                break;
            }
            case OP_FRC: {
                Vec4 a = Read(src[0]);
                for (unsigned c = 0; c < 4; ++c) r[c] = a[c] - std::floor(a[c]);
                break;
            }
            case OP_M4x4:
            case OP_M4x3:
            case OP_M3x4:
            case OP_M3x3:
            case OP_M3x2: {
                Vec4 v = Read(src[0]);
                for (unsigned row = 0; row < info.matrixRows; ++row)
                    r[row] = Dot(v, Read(src[1], row), info.matrixColumns);
                break;
            }
            default: return;
        }
        Write(ins.dest, r);
    }

    const float (*m_inputs)[4];
    Vec4 m_temp[kTempCount];
    Vec4 m_const[kConstantCount];
    Vec4 m_pos, m_fog, m_pts;
    Vec4 m_color[kColorOutputCount];
    Vec4 m_tex[kTexCoordOutputCount];
    int m_a0 = 0;
    uint32_t m_written = 0;
};

}  // namespace

void Execute(const DecodedShader& shader, const float (*inputs)[4], const float (*constants)[4], unsigned constantCount,
             VertexOutput& out) {
    Machine m(shader, inputs, constants, constantCount);
    out = VertexOutput();
    m.Run(shader, out);
}

}  // namespace d3d9shader
