#include "gl/gl_programs.h"

#include <cstdio>

#include "gl/gl_conventions.h"
#include "unsupported.h"

namespace d3d9impl {

std::string FixedVertexKey::Text() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "v%d%d%d%d%d|%x|%d,%d,%d,%d,%d,%d,%d,%d|%d%u%d|%d%d%d%d|%d%d", pretransformed,
                  positionW, normal, diffuse, specular, texInputs, texSource[0], texSource[1], texSource[2],
                  texSource[3], texSource[4], texSource[5], texSource[6], texSource[7], lighting, lightCount, normalize,
                  source[0], source[1], source[2], source[3], fog, rangeFog);
    return buf;
}

std::string FragmentKey::Text() const {
    std::string s = "f" + std::to_string(stageCount) + "|" + std::to_string(alphaFunc) + (fog ? "F" : "") +
                    (specular ? "S" : "");
    for (unsigned i = 0; i < stageCount; ++i) {
        const StageKey& k = stages[i];
        char buf[96];
        std::snprintf(buf, sizeof buf, "|%u:%x,%x,%x;%u:%x,%x,%x;%x%d", unsigned(k.colorOp), unsigned(k.colorArg[0]),
                      unsigned(k.colorArg[1]), unsigned(k.colorArg[2]), unsigned(k.alphaOp), unsigned(k.alphaArg[0]),
                      unsigned(k.alphaArg[1]), unsigned(k.alphaArg[2]), unsigned(k.result), k.texture);
        s += buf;
    }
    return s;
}

namespace {

// FNV-1a over the fields of a key, one value at a time.
struct KeyHash {
    size_t h = 1469598103934665603ull;
    void Add(size_t v) { h = (h ^ v) * 1099511628211ull; }
};

}  // namespace

size_t FixedVertexKey::Hash() const {
    KeyHash k;
    k.Add(size_t(pretransformed) | size_t(positionW) << 1 | size_t(normal) << 2 | size_t(diffuse) << 3 |
          size_t(specular) << 4 | size_t(lighting) << 5 | size_t(normalize) << 6 | size_t(rangeFog) << 7);
    for (int t : texSource) k.Add(size_t(t));
    k.Add(texInputs);
    k.Add(lightCount);
    for (int s : source) k.Add(size_t(s));
    k.Add(size_t(fog));
    return k.h;
}

size_t FragmentKey::Hash() const {
    KeyHash k;
    k.Add(stageCount);
    k.Add(alphaFunc);
    k.Add(size_t(fog) | size_t(specular) << 1);
    for (unsigned i = 0; i < stageCount; ++i) {
        const StageKey& st = stages[i];
        k.Add(st.colorOp);
        for (DWORD a : st.colorArg) k.Add(a);
        k.Add(st.alphaOp);
        for (DWORD a : st.alphaArg) k.Add(a);
        k.Add(st.result);
        k.Add(st.texture);
    }
    return k.h;
}

unsigned ActiveStages(const DeviceState& state) {
    unsigned n = 0;
    while (n < kStageCount && state.stageStates[n][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++n;
    return n;
}

FixedVertexKey MakeFixedVertexKey(const DeviceState& s, const VertexLayout& layout, unsigned lightCount,
                                  unsigned stages) {
    FixedVertexKey k;
    const DWORD* rs = s.renderStates;
    k.pretransformed = layout.pretransformed;
    const D3DVERTEXELEMENT9* position = layout.Find(D3DDECLUSAGE_POSITION, 0);
    k.positionW = position && position->Type == D3DDECLTYPE_FLOAT4;
    k.normal = layout.Find(D3DDECLUSAGE_NORMAL, 0) != nullptr;
    k.diffuse = layout.Find(D3DDECLUSAGE_COLOR, 0) != nullptr;
    k.specular = layout.Find(D3DDECLUSAGE_COLOR, 1) != nullptr;
    for (unsigned i = 0; i < kStageCount; ++i)
        if (layout.Find(D3DDECLUSAGE_TEXCOORD, BYTE(i))) k.texInputs |= 1u << i;
    for (unsigned i = 0; i < stages; ++i) {
        DWORD index = s.stageStates[i][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        k.texSource[i] = index < kStageCount && (k.texInputs & (1u << index)) ? int(index) : -1;
    }
    k.lighting = rs[D3DRS_LIGHTING] && !k.pretransformed;
    if (k.lighting) {
        k.lightCount = lightCount;
        k.normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
        static const D3DRENDERSTATETYPE kSources[4] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                                       D3DRS_SPECULARMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
        for (int i = 0; i < 4; ++i) {
            DWORD src = rs[D3DRS_COLORVERTEX] ? rs[kSources[i]] : D3DMCS_MATERIAL;
            if (src == D3DMCS_COLOR1 && k.diffuse)
                k.source[i] = 1;
            else if (src == D3DMCS_COLOR2 && k.specular)
                k.source[i] = 2;
        }
        if (rs[D3DRS_SPECULARENABLE]) ReportUnsupported("specular lighting of fixed-function draws");
    }
    if (rs[D3DRS_FOGENABLE]) {
        DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
        if (k.pretransformed || mode == D3DFOG_NONE) {
            k.fog = 4;
        } else {
            k.fog = int(mode);
            k.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
        }
        if (k.fog == 4 && !k.specular) {
            ReportUnsupported("fog from the specular alpha of vertices without a specular colour (no fog)");
            k.fog = 0;
        }
    }
    return k;
}

namespace {

const char* ColourSource(int source, const char* material) {
    return source == 1 ? "aq_inDiffuse" : source == 2 ? "aq_inSpecular" : material;
}

}  // namespace

std::string FixedVertexSource(const FixedVertexKey& k) {
    std::string s = "#version 330 core\n";
    s += "layout(location = 0) in vec4 aq_inPos;\n";
    if (k.normal) s += "layout(location = 1) in vec3 aq_inNormal;\n";
    if (k.diffuse) s += "layout(location = 2) in vec4 aq_inDiffuse;\n";
    if (k.specular) s += "layout(location = 3) in vec4 aq_inSpecular;\n";
    for (unsigned i = 0; i < kStageCount; ++i)
        if (k.texInputs & (1u << i))
            s += "layout(location = " + std::to_string(kLocationTexCoord0 + i) + ") in vec4 aq_inTex" +
                 std::to_string(i) + ";\n";
    s += kShaderDeclarations;
    s += "uniform mat4 aq_world;\nuniform mat4 aq_view;\nuniform mat4 aq_proj;\nuniform mat3 aq_normalMatrix;\n"
         "uniform vec4 aq_matDiffuse;\nuniform vec4 aq_matAmbient;\nuniform vec4 aq_matSpecular;\n"
         "uniform vec4 aq_matEmissive;\nuniform vec4 aq_globalAmbient;\n"
         "uniform vec4 aq_lightDiffuse[8];\nuniform vec4 aq_lightAmbient[8];\nuniform vec3 aq_lightDir[8];\n"
         "uniform vec3 aq_fogParams;\nuniform vec4 aq_viewport;\nuniform vec2 aq_depthRange;\n";
    s += "out vec4 aq_Color0;\nout vec4 aq_Color1;\nout float aq_Fog;\n";
    for (unsigned i = 0; i < kStageCount; ++i) s += "out vec4 aq_TexCoord" + std::to_string(i) + ";\n";
    s += "void main() {\n";
    s += std::string("    vec4 diffuse = ") + (k.diffuse ? "aq_inDiffuse" : "vec4(1.0)") + ";\n";
    s += std::string("    vec4 specular = ") + (k.specular ? "aq_inSpecular" : "vec4(0.0)") + ";\n";
    s += "    float fog = 1.0;\n";
    if (k.pretransformed) {
        s += "    float w = aq_inPos.w != 0.0 ? 1.0 / aq_inPos.w : 1.0;\n"
             "    vec2 ndc = (aq_inPos.xy + vec2(0.5) - aq_viewport.xy) / aq_viewport.zw * 2.0 - 1.0;\n"
             "    float range = aq_depthRange.y - aq_depthRange.x;\n"
             "    float z = range != 0.0 ? (aq_inPos.z - aq_depthRange.x) / range * 2.0 - 1.0 : 0.0;\n"
             "    gl_Position = vec4(ndc, z, 1.0) * w;\n"
             "    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = 1.0;\n"
             "    aq_Color0 = diffuse;\n    aq_Color1 = specular;\n";
        if (k.fog == 4) s += "    fog = specular.a;\n";
    } else {
        s += k.positionW ? "    vec4 wp = aq_world * aq_inPos;\n"
                         : "    vec4 wp = aq_world * vec4(aq_inPos.xyz, 1.0);\n";
        s += "    vec4 vp = aq_view * wp;\n    vec4 aq_oPos = aq_proj * vp;\n";
        if (k.lighting) {
            s += std::string("    vec4 md = ") + ColourSource(k.source[0], "aq_matDiffuse") + ";\n";
            s += std::string("    vec4 ma = ") + ColourSource(k.source[1], "aq_matAmbient") + ";\n";
            s += std::string("    vec4 me = ") + ColourSource(k.source[3], "aq_matEmissive") + ";\n";
            s += k.normal ? "    vec3 n = aq_normalMatrix * aq_inNormal;\n" : "    vec3 n = vec3(0.0);\n";
            if (k.normalize) s += "    if (dot(n, n) > 0.0) n = normalize(n);\n";
            s += "    vec3 c = me.rgb + aq_globalAmbient.rgb * ma.rgb;\n";
            s += "    for (int i = 0; i < " + std::to_string(k.lightCount) +
                 "; ++i)\n"
                 "        c += aq_lightAmbient[i].rgb * ma.rgb + aq_lightDiffuse[i].rgb * md.rgb * "
                 "max(dot(n, aq_lightDir[i]), 0.0);\n";
            s += "    aq_Color0 = clamp(vec4(c, md.a), 0.0, 1.0);\n    aq_Color1 = vec4(0.0);\n";
        } else {
            s += "    aq_Color0 = diffuse;\n    aq_Color1 = specular;\n";
        }
        if (k.fog >= 1 && k.fog <= 3) {
            s += k.rangeFog ? "    float d = length(vp.xyz);\n" : "    float d = vp.z;\n";
            if (k.fog == 3)
                s += "    float span = aq_fogParams.y - aq_fogParams.x;\n"
                     "    fog = span != 0.0 ? (aq_fogParams.y - d) / span : (d < aq_fogParams.y ? 1.0 : 0.0);\n";
            else if (k.fog == 1)
                s += "    fog = exp(-aq_fogParams.z * d);\n";
            else
                s += "    fog = exp(-(aq_fogParams.z * d) * (aq_fogParams.z * d));\n";
        } else if (k.fog == 4) {
            s += "    fog = specular.a;\n";
        }
        s += "    gl_Position = aq_oPos;\n";
        // User clip planes of fixed-function draws are in world space.
        s += "    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(aq_clipPlane[i], wp);\n";
        s += "    gl_Position.y = -gl_Position.y;\n"
             "    gl_Position.xy += aq_halfPixel * gl_Position.w;\n"
             "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
    }
    s += "    aq_Fog = fog;\n";
    for (unsigned i = 0; i < kStageCount; ++i) {
        std::string out = "    aq_TexCoord" + std::to_string(i) + " = ";
        s += out + (k.texSource[i] >= 0 ? "aq_inTex" + std::to_string(k.texSource[i]) : "vec4(0.0, 0.0, 0.0, 1.0)") +
             ";\n";
    }
    s += "}\n";
    return s;
}

FragmentKey MakeFragmentKey(const DeviceState& s, const bool* textureBound, bool pretransformed) {
    FragmentKey k;
    const DWORD* rs = s.renderStates;
    k.stageCount = ActiveStages(s);
    for (unsigned i = 0; i < k.stageCount; ++i) {
        const DWORD* t = s.stageStates[i];
        StageKey& st = k.stages[i];
        st.colorOp = t[D3DTSS_COLOROP];
        st.colorArg[0] = t[D3DTSS_COLORARG0];
        st.colorArg[1] = t[D3DTSS_COLORARG1];
        st.colorArg[2] = t[D3DTSS_COLORARG2];
        st.alphaOp = t[D3DTSS_ALPHAOP];
        st.alphaArg[0] = t[D3DTSS_ALPHAARG0];
        st.alphaArg[1] = t[D3DTSS_ALPHAARG1];
        st.alphaArg[2] = t[D3DTSS_ALPHAARG2];
        st.result = t[D3DTSS_RESULTARG];
        st.texture = textureBound[i];
    }
    if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS) k.alphaFunc = rs[D3DRS_ALPHAFUNC];
    k.fog = rs[D3DRS_FOGENABLE] != 0;
    k.specular = rs[D3DRS_SPECULARENABLE] != 0;
    (void)pretransformed;
    return k;
}

namespace {

std::string Arg(DWORD arg, unsigned stage) {
    std::string base;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: base = "aq_diffuse"; break;
        case D3DTA_CURRENT: base = "cur"; break;
        case D3DTA_TEXTURE: base = "tex" + std::to_string(stage); break;
        case D3DTA_TFACTOR: base = "aq_tfactor"; break;
        case D3DTA_SPECULAR: base = "aq_specular"; break;
        case D3DTA_TEMP: base = "tmp"; break;
        case D3DTA_CONSTANT: base = "aq_stageConstant[" + std::to_string(stage) + "]"; break;
        default:
            ReportUnsupported("texture stage argument " + std::to_string(arg & D3DTA_SELECTMASK));
            base = "cur";
            break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
    if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
    return base;
}

// Colour (vec3) or alpha (float) result of one operation.
std::string Operation(DWORD op, const std::string& a0, const std::string& a1, const std::string& a2, unsigned stage,
                      bool alpha) {
    const std::string c = alpha ? ".a" : ".rgb";
    const std::string x0 = a0 + c, x1 = a1 + c, x2 = a2 + c;
    const std::string tex = "tex" + std::to_string(stage);
    switch (op) {
        case D3DTOP_SELECTARG1: return x1;
        case D3DTOP_SELECTARG2: return x2;
        case D3DTOP_MODULATE: return x1 + " * " + x2;
        case D3DTOP_MODULATE2X: return "(" + x1 + " * " + x2 + ") * 2.0";
        case D3DTOP_MODULATE4X: return "(" + x1 + " * " + x2 + ") * 4.0";
        case D3DTOP_ADD: return x1 + " + " + x2;
        case D3DTOP_ADDSIGNED: return x1 + " + " + x2 + " - 0.5";
        case D3DTOP_ADDSIGNED2X: return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
        case D3DTOP_SUBTRACT: return x1 + " - " + x2;
        case D3DTOP_ADDSMOOTH: return x1 + " + " + x2 + " - " + x1 + " * " + x2;
        case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + x2 + ", " + x1 + ", aq_diffuse.a)";
        case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + x2 + ", " + x1 + ", " + tex + ".a)";
        case D3DTOP_BLENDFACTORALPHA: return "mix(" + x2 + ", " + x1 + ", aq_tfactor.a)";
        case D3DTOP_BLENDCURRENTALPHA: return "mix(" + x2 + ", " + x1 + ", cur.a)";
        case D3DTOP_BLENDTEXTUREALPHAPM: return x1 + " + " + x2 + " * (1.0 - " + tex + ".a)";
        case D3DTOP_MULTIPLYADD: return x0 + " + " + x1 + " * " + x2;
        case D3DTOP_LERP: return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
        case D3DTOP_DOTPRODUCT3: {
            std::string d = "dot((" + a1 + ".rgb - 0.5) * 2.0, (" + a2 + ".rgb - 0.5) * 2.0)";
            return alpha ? d : "vec3(" + d + ")";
        }
        default: break;
    }
    if (!alpha) {
        switch (op) {
            case D3DTOP_MODULATEALPHA_ADDCOLOR: return x1 + " + " + a1 + ".a * " + x2;
            case D3DTOP_MODULATECOLOR_ADDALPHA: return x1 + " * " + x2 + " + " + a1 + ".a";
            case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + x2 + " + " + x1;
            case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec3(1.0) - " + x1 + ") * " + x2 + " + " + a1 + ".a";
            default: break;
        }
    }
    ReportUnsupported("texture operation " + std::to_string(op) + (alpha ? " for alpha" : " for colour") +
                      " (the first argument is used)");
    return x1;
}

const char* Compare(DWORD func) {
    switch (func) {
        case D3DCMP_NEVER: return "false";
        case D3DCMP_LESS: return "a < aq_alphaRef";
        case D3DCMP_EQUAL: return "a == aq_alphaRef";
        case D3DCMP_LESSEQUAL: return "a <= aq_alphaRef";
        case D3DCMP_GREATER: return "a > aq_alphaRef";
        case D3DCMP_NOTEQUAL: return "a != aq_alphaRef";
        case D3DCMP_GREATEREQUAL: return "a >= aq_alphaRef";
        default: return "true";
    }
}

}  // namespace

std::string FragmentSource(const FragmentKey& k) {
    std::string s = "#version 330 core\n";
    s += "in vec4 aq_Color0;\nin vec4 aq_Color1;\nin float aq_Fog;\n";
    for (unsigned i = 0; i < kStageCount; ++i) s += "in vec4 aq_TexCoord" + std::to_string(i) + ";\n";
    for (unsigned i = 0; i < k.stageCount; ++i)
        if (k.stages[i].texture) s += "uniform sampler2D aq_sampler" + std::to_string(i) + ";\n";
    s += "uniform vec4 aq_tfactor;\nuniform float aq_alphaRef;\nuniform vec4 aq_fogColor;\n"
         "uniform vec4 aq_stageConstant[8];\nout vec4 aq_fragment;\n";
    s += "void main() {\n    vec4 aq_diffuse = aq_Color0;\n    vec4 aq_specular = aq_Color1;\n"
         "    vec4 cur = aq_diffuse;\n    vec4 tmp = vec4(0.0);\n";
    for (unsigned i = 0; i < k.stageCount; ++i) {
        const StageKey& st = k.stages[i];
        std::string n = std::to_string(i);
        // A stage without a texture reads opaque white.
        s += "    vec4 tex" + n + " = " +
             (st.texture ? "texture(aq_sampler" + n + ", aq_TexCoord" + n + ".xy)" : std::string("vec4(1.0)")) + ";\n";
        std::string c0 = Arg(st.colorArg[0], i), c1 = Arg(st.colorArg[1], i), c2 = Arg(st.colorArg[2], i);
        std::string colour = Operation(st.colorOp, c0, c1, c2, i, false);
        std::string alpha = st.alphaOp == D3DTOP_DISABLE
                                ? std::string("cur.a")
                                : Operation(st.alphaOp, Arg(st.alphaArg[0], i), Arg(st.alphaArg[1], i),
                                            Arg(st.alphaArg[2], i), i, true);
        s += "    {\n        vec4 r = clamp(vec4(" + colour + ", " + alpha + "), 0.0, 1.0);\n";
        s += (st.result & D3DTA_SELECTMASK) == D3DTA_TEMP ? "        tmp = r;\n" : "        cur = r;\n";
        s += "    }\n";
    }
    if (k.specular) s += "    cur.rgb = clamp(cur.rgb + aq_specular.rgb, 0.0, 1.0);\n";
    if (k.alphaFunc) {
        s += "    float a = floor(cur.a * 255.0 + 0.5);\n";
        s += std::string("    if (!(") + Compare(k.alphaFunc) + ")) discard;\n";
    }
    if (k.fog) s += "    cur.rgb = mix(aq_fogColor.rgb, cur.rgb, clamp(aq_Fog, 0.0, 1.0));\n";
    s += "    aq_fragment = cur;\n}\n";
    return s;
}

}  // namespace d3d9impl
