#include "state.h"

namespace d3d9impl {

int TransformSlot(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_WORLD) return 0;
    if (state == D3DTS_VIEW) return 1;
    if (state == D3DTS_PROJECTION) return 2;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return 3 + int(state - D3DTS_TEXTURE0);
    return -1;
}

void SetIdentity(D3DMATRIX& m) {
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
}

D3DLIGHT9 DefaultLight() {
    D3DLIGHT9 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.Direction = {0.0f, 0.0f, 1.0f};
    return l;
}

void SetDefaultState(DeviceState& s, bool autoDepthStencil, UINT width, UINT height) {
    DWORD* rs = s.renderStates;
    std::memset(rs, 0, sizeof s.renderStates);
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGSTART] = AsBits(0.0f);
    rs[D3DRS_FOGEND] = AsBits(1.0f);
    rs[D3DRS_FOGDENSITY] = AsBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = AsBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = AsBits(1.0f);
    rs[D3DRS_POINTSCALE_A] = AsBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_POINTSIZE_MAX] = AsBits(64.0f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = 3;  // cubic
    rs[D3DRS_NORMALDEGREE] = 1;    // linear
    rs[D3DRS_MINTESSELLATIONLEVEL] = AsBits(1.0f);
    rs[D3DRS_MAXTESSELLATIONLEVEL] = AsBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = AsBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_COLORWRITEENABLE1] = 0xF;
    rs[D3DRS_COLORWRITEENABLE2] = 0xF;
    rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    std::memset(s.stageStates, 0, sizeof s.stageStates);
    for (unsigned i = 0; i < kStageCount; ++i) {
        DWORD* t = s.stageStates[i];
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = i;
        t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    std::memset(s.samplerStates, 0, sizeof s.samplerStates);
    for (unsigned i = 0; i < kSamplerCount; ++i) {
        DWORD* p = s.samplerStates[i];
        p[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        p[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        p[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        p[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        p[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        p[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        p[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (D3DMATRIX& m : s.transforms) SetIdentity(m);
    s.viewport = {0, 0, width, height, 0.0f, 1.0f};
    s.material = {};
    s.lights.clear();
    std::memset(s.clipPlanes, 0, sizeof s.clipPlanes);
    s.fvf = 0;
    std::memset(s.constants, 0, sizeof s.constants);
}

const D3DVERTEXELEMENT9* VertexLayout::Find(BYTE usage, BYTE usageIndex) const {
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Usage == usage && e.UsageIndex == usageIndex) return &e;
    return nullptr;
}

UINT DeclTypeSize(BYTE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1: return 4;
        case D3DDECLTYPE_FLOAT2: return 8;
        case D3DDECLTYPE_FLOAT3: return 12;
        case D3DDECLTYPE_FLOAT4: return 16;
        case D3DDECLTYPE_D3DCOLOR:
        case D3DDECLTYPE_UBYTE4:
        case D3DDECLTYPE_UBYTE4N:
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_SHORT2N:
        case D3DDECLTYPE_USHORT2N:
        case D3DDECLTYPE_UDEC3:
        case D3DDECLTYPE_DEC3N:
        case D3DDECLTYPE_FLOAT16_2: return 4;
        case D3DDECLTYPE_SHORT4:
        case D3DDECLTYPE_SHORT4N:
        case D3DDECLTYPE_USHORT4N:
        case D3DDECLTYPE_FLOAT16_4: return 8;
        default: return 0;
    }
}

namespace {

void Add(VertexLayout& l, WORD& offset, BYTE type, BYTE usage, BYTE index) {
    l.elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = WORD(offset + DeclTypeSize(type));
}

}  // namespace

bool LayoutFromFvf(DWORD fvf, VertexLayout& l) {
    l = VertexLayout{};
    l.fvf = fvf;
    WORD offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case 0: break;
        case D3DFVF_XYZ: Add(l, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
        case D3DFVF_XYZRHW:
            Add(l, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
            l.pretransformed = true;
            break;
        case D3DFVF_XYZW: Add(l, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
        default: return false;  // blend weights
    }
    if (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) return false;
    if (fvf & D3DFVF_NORMAL) Add(l, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE) Add(l, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE) Add(l, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR) Add(l, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    unsigned texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (texCount > 8) return false;
    for (unsigned i = 0; i < texCount; ++i) {
        static const BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
        Add(l, offset, kTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, BYTE(i));
    }
    return true;
}

UINT FvfStride(DWORD fvf) {
    VertexLayout l;
    if (!LayoutFromFvf(fvf, l)) return 0;
    UINT stride = 0;
    for (const D3DVERTEXELEMENT9& e : l.elements) stride = e.Offset + DeclTypeSize(e.Type);
    return stride;
}

}  // namespace d3d9impl
