#include "gl/gl_translate.h"

#include "gl/gl_programs.h"

namespace d3d9impl {

GLenum BlendFactor(DWORD b) {
    switch (b) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
        case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

void BlendPair(DWORD src, DWORD dst, GLenum& s, GLenum& d) {
    if (src == D3DBLEND_BOTHSRCALPHA) {
        s = GL_SRC_ALPHA;
        d = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        s = GL_ONE_MINUS_SRC_ALPHA;
        d = GL_SRC_ALPHA;
    } else {
        s = BlendFactor(src);
        d = BlendFactor(dst);
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum CompareFunc(DWORD f) {
    switch (f) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum Address(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
        case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

GLenum MinFilter(DWORD min, DWORD mipFilter, DWORD levels) {
    const DWORD mip = levels > 1 ? mipFilter : D3DTEXF_NONE;
    const bool minLinear = min == D3DTEXF_LINEAR || min >= D3DTEXF_ANISOTROPIC;
    if (mip == D3DTEXF_NONE) return minLinear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT) return minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLenum MagFilter(DWORD mag) { return mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR; }

GLenum Primitive(D3DPRIMITIVETYPE t) {
    switch (t) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

bool TexelFormatOf(D3DFORMAT f, TexelFormat& t) {
    switch (f) {
        case D3DFMT_A8R8G8B8: t = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false}; return true;
        case D3DFMT_X8R8G8B8: t = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true}; return true;
        case D3DFMT_A4R4G4B4: t = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
        case D3DFMT_X4R4G4B4: t = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true}; return true;
        case D3DFMT_R5G6B5: t = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true}; return true;
        case D3DFMT_A1R5G5B5: t = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
        case D3DFMT_X1R5G5B5: t = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true}; return true;
        case D3DFMT_A2R10G10B10: t = {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, false}; return true;
        default: return false;
    }
}

bool AttributeFormat(BYTE type, GLint& size, GLenum& glType, GLboolean& normalized) {
    normalized = GL_FALSE;
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
            size = 1;
            glType = GL_FLOAT;
            return true;
        case D3DDECLTYPE_FLOAT2:
            size = 2;
            glType = GL_FLOAT;
            return true;
        case D3DDECLTYPE_FLOAT3:
            size = 3;
            glType = GL_FLOAT;
            return true;
        case D3DDECLTYPE_FLOAT4:
            size = 4;
            glType = GL_FLOAT;
            return true;
        case D3DDECLTYPE_D3DCOLOR:
            size = GL_BGRA;
            glType = GL_UNSIGNED_BYTE;
            normalized = GL_TRUE;
            return true;
        case D3DDECLTYPE_UBYTE4:
            size = 4;
            glType = GL_UNSIGNED_BYTE;
            return true;
        case D3DDECLTYPE_UBYTE4N:
            size = 4;
            glType = GL_UNSIGNED_BYTE;
            normalized = GL_TRUE;
            return true;
        case D3DDECLTYPE_SHORT2:
            size = 2;
            glType = GL_SHORT;
            return true;
        case D3DDECLTYPE_SHORT4:
            size = 4;
            glType = GL_SHORT;
            return true;
        case D3DDECLTYPE_SHORT2N:
            size = 2;
            glType = GL_SHORT;
            normalized = GL_TRUE;
            return true;
        case D3DDECLTYPE_SHORT4N:
            size = 4;
            glType = GL_SHORT;
            normalized = GL_TRUE;
            return true;
        case D3DDECLTYPE_USHORT2N:
            size = 2;
            glType = GL_UNSIGNED_SHORT;
            normalized = GL_TRUE;
            return true;
        case D3DDECLTYPE_USHORT4N:
            size = 4;
            glType = GL_UNSIGNED_SHORT;
            normalized = GL_TRUE;
            return true;
        case D3DDECLTYPE_FLOAT16_2:
            size = 2;
            glType = GL_HALF_FLOAT;
            return true;
        case D3DDECLTYPE_FLOAT16_4:
            size = 4;
            glType = GL_HALF_FLOAT;
            return true;
        default: return false;
    }
}

int FixedLocation(const D3DVERTEXELEMENT9& e) {
    switch (e.Usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT: return e.UsageIndex == 0 ? int(kLocationPosition) : -1;
        case D3DDECLUSAGE_NORMAL: return e.UsageIndex == 0 ? int(kLocationNormal) : -1;
        case D3DDECLUSAGE_COLOR:
            return e.UsageIndex == 0 ? int(kLocationDiffuse) : e.UsageIndex == 1 ? int(kLocationSpecular) : -1;
        case D3DDECLUSAGE_TEXCOORD: return e.UsageIndex < kStageCount ? int(kLocationTexCoord0 + e.UsageIndex) : -1;
        default: return -1;
    }
}

}  // namespace d3d9impl
