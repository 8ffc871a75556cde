// Direct3D states in OpenGL's terms, value by value, with the defaults for values outside the subset.
#include <gtest/gtest.h>

#include <cstdint>

#include "gl/gl_programs.h"
#include "gl/gl_translate.h"

namespace {

using namespace d3d9impl;

// One Direct3D value and the OpenGL value it must become. The Direct3D side is a plain DWORD, so
// that the tables can also hold numbers outside the enumerations.
struct Mapping {
    DWORD d3d;
    GLenum gl;
};

TEST(GlTranslate, BlendFactorsMapOneToOneAndUnknownOnesBlendWithOne) {
    // The last two rows, 0 and 99, are no blend factors at all. They must give GL_ONE, so a bad
    // state still yields a factor that OpenGL accepts.
    const Mapping cases[] = {
        {D3DBLEND_ZERO, GL_ZERO},
        {D3DBLEND_ONE, GL_ONE},
        {D3DBLEND_SRCCOLOR, GL_SRC_COLOR},
        {D3DBLEND_INVSRCCOLOR, GL_ONE_MINUS_SRC_COLOR},
        {D3DBLEND_SRCALPHA, GL_SRC_ALPHA},
        {D3DBLEND_INVSRCALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_DESTALPHA, GL_DST_ALPHA},
        {D3DBLEND_INVDESTALPHA, GL_ONE_MINUS_DST_ALPHA},
        {D3DBLEND_DESTCOLOR, GL_DST_COLOR},
        {D3DBLEND_INVDESTCOLOR, GL_ONE_MINUS_DST_COLOR},
        {D3DBLEND_SRCALPHASAT, GL_SRC_ALPHA_SATURATE},
        {D3DBLEND_BLENDFACTOR, GL_CONSTANT_COLOR},
        {D3DBLEND_INVBLENDFACTOR, GL_ONE_MINUS_CONSTANT_COLOR},
        {0, GL_ONE},
        {99, GL_ONE},
    };
    for (const Mapping& c : cases) EXPECT_EQ(BlendFactor(c.d3d), c.gl) << "blend " << c.d3d;
}

TEST(GlTranslate, TheBothBlendModesSetTheDestinationFromTheSource) {
    // For the two BOTH modes the given destination factor is ignored. D3DBLEND_BOTHSRCALPHA with a
    // destination of D3DBLEND_ZERO still gives GL_ONE_MINUS_SRC_ALPHA. The remaining rows show
    // that ordinary pairs are translated one factor at a time.
    struct Case {
        DWORD src, dst;
        GLenum s, d;
    } const cases[] = {
        {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {D3DBLEND_ONE, D3DBLEND_ONE, GL_ONE, GL_ONE},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, GL_DST_COLOR, GL_ZERO},
    };
    for (const Case& c : cases) {
        GLenum s = 0, d = 0;
        BlendPair(c.src, c.dst, s, d);
        EXPECT_EQ(s, c.s) << c.src << "," << c.dst;
        EXPECT_EQ(d, c.d) << c.src << "," << c.dst;
    }
}

TEST(GlTranslate, BlendOperationsAndCompareFunctions) {
    // The value 0 is no blend operation and falls back to adding, which is also Direct3D's
    // default.
    const Mapping ops[] = {{D3DBLENDOP_ADD, GL_FUNC_ADD},
                           {D3DBLENDOP_SUBTRACT, GL_FUNC_SUBTRACT},
                           {D3DBLENDOP_REVSUBTRACT, GL_FUNC_REVERSE_SUBTRACT},
                           {D3DBLENDOP_MIN, GL_MIN},
                           {D3DBLENDOP_MAX, GL_MAX},
                           {0, GL_FUNC_ADD}};
    for (const Mapping& c : ops) EXPECT_EQ(BlendEquation(c.d3d), c.gl) << "op " << c.d3d;
    // Values that are no compare function, here 0 and 42, become GL_ALWAYS, so a bad state lets
    // pixels through and does not hide them.
    const Mapping compares[] = {{D3DCMP_NEVER, GL_NEVER},
                                {D3DCMP_LESS, GL_LESS},
                                {D3DCMP_EQUAL, GL_EQUAL},
                                {D3DCMP_LESSEQUAL, GL_LEQUAL},
                                {D3DCMP_GREATER, GL_GREATER},
                                {D3DCMP_NOTEQUAL, GL_NOTEQUAL},
                                {D3DCMP_GREATEREQUAL, GL_GEQUAL},
                                {D3DCMP_ALWAYS, GL_ALWAYS},
                                {0, GL_ALWAYS},
                                {42, GL_ALWAYS}};
    for (const Mapping& c : compares) EXPECT_EQ(CompareFunc(c.d3d), c.gl) << "compare " << c.d3d;
}

TEST(GlTranslate, TextureAddressesAndPrimitiveTypes) {
    // Mirror-once has no address mode of its own here and is clamped to the edge. The unknown
    // value 0 repeats, as the default wrap mode does.
    const Mapping addresses[] = {{D3DTADDRESS_WRAP, GL_REPEAT},
                                 {D3DTADDRESS_MIRROR, GL_MIRRORED_REPEAT},
                                 {D3DTADDRESS_CLAMP, GL_CLAMP_TO_EDGE},
                                 {D3DTADDRESS_BORDER, GL_CLAMP_TO_BORDER},
                                 {D3DTADDRESS_MIRRORONCE, GL_CLAMP_TO_EDGE},
                                 {0, GL_REPEAT}};
    for (const Mapping& c : addresses) EXPECT_EQ(Address(c.d3d), c.gl) << "address " << c.d3d;
    const Mapping primitives[] = {{D3DPT_POINTLIST, GL_POINTS},
                                  {D3DPT_LINELIST, GL_LINES},
                                  {D3DPT_LINESTRIP, GL_LINE_STRIP},
                                  {D3DPT_TRIANGLELIST, GL_TRIANGLES},
                                  {D3DPT_TRIANGLESTRIP, GL_TRIANGLE_STRIP},
                                  {D3DPT_TRIANGLEFAN, GL_TRIANGLE_FAN}};
    // The table stores plain numbers, so the value is cast back to the enumeration that the
    // function takes.
    for (const Mapping& c : primitives) EXPECT_EQ(Primitive(D3DPRIMITIVETYPE(c.d3d)), c.gl) << "primitive " << c.d3d;
}

TEST(GlTranslate, TheMipFilterCountsOnlyForATextureWithMipLevels) {
    // The result depends on three inputs: OpenGL has a single minification filter that names both
    // the filter within a level and the one between levels, while Direct3D sets them apart. With a
    // mip filter of D3DTEXF_NONE or a single level, the plain GL_LINEAR or GL_NEAREST must come
    // out. Anisotropic filtering counts as linear.
    struct Case {
        DWORD min, mip, levels;
        GLenum gl;
    } const cases[] = {
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 6, GL_LINEAR_MIPMAP_LINEAR},
        {D3DTEXF_LINEAR, D3DTEXF_POINT, 6, GL_LINEAR_MIPMAP_NEAREST},
        {D3DTEXF_LINEAR, D3DTEXF_NONE, 6, GL_LINEAR},
        {D3DTEXF_POINT, D3DTEXF_LINEAR, 6, GL_NEAREST_MIPMAP_LINEAR},
        {D3DTEXF_POINT, D3DTEXF_POINT, 6, GL_NEAREST_MIPMAP_NEAREST},
        {D3DTEXF_POINT, D3DTEXF_NONE, 6, GL_NEAREST},
        {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 6, GL_LINEAR_MIPMAP_LINEAR},
        // One level: a mip filter would sample levels that do not exist (an incomplete texture).
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1, GL_LINEAR},
        {D3DTEXF_POINT, D3DTEXF_POINT, 1, GL_NEAREST},
        {D3DTEXF_NONE, D3DTEXF_NONE, 1, GL_NEAREST},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MinFilter(c.min, c.mip, c.levels), c.gl) << c.min << "," << c.mip << "," << c.levels;
    // Magnification never uses smaller levels, so this function needs neither a mip filter nor a
    // level count.
    EXPECT_EQ(MagFilter(D3DTEXF_POINT), GLenum(GL_NEAREST));
    EXPECT_EQ(MagFilter(D3DTEXF_NONE), GLenum(GL_NEAREST));
    EXPECT_EQ(MagFilter(D3DTEXF_LINEAR), GLenum(GL_LINEAR));
    EXPECT_EQ(MagFilter(D3DTEXF_ANISOTROPIC), GLenum(GL_LINEAR));
}

TEST(GlTranslate, TexelFormatsKeepTheirChannelsAndXFormatsReadOpaque) {
    // A format with X bits shares its internal format with its alpha twin: D3DFMT_X8R8G8B8 and
    // D3DFMT_A8R8G8B8 are both GL_RGBA8. Only the opaque flag tells them apart, and without it the
    // unused bits would be read as alpha. D3DFMT_R5G6B5 has no alpha bits and is opaque as well.
    struct Case {
        D3DFORMAT format;
        GLenum internal, type;
        bool opaque;
    } const cases[] = {
        {D3DFMT_A8R8G8B8, GL_RGBA8, GL_UNSIGNED_BYTE, false},
        {D3DFMT_X8R8G8B8, GL_RGBA8, GL_UNSIGNED_BYTE, true},
        {D3DFMT_A4R4G4B4, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV, false},
        {D3DFMT_X4R4G4B4, GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV, true},
        {D3DFMT_R5G6B5, GL_RGB565, GL_UNSIGNED_SHORT_5_6_5, true},
        {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV, false},
        {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV, true},
        {D3DFMT_A2R10G10B10, GL_RGB10_A2, GL_UNSIGNED_INT_2_10_10_10_REV, false},
    };
    for (const Case& c : cases) {
        TexelFormat t{};
        // The fields mean something only after a true result, so a failure stops the test here.
        ASSERT_TRUE(TexelFormatOf(c.format, t)) << c.format;
        EXPECT_EQ(t.internal, c.internal) << c.format;
        EXPECT_EQ(t.type, c.type) << c.format;
        EXPECT_EQ(t.opaque, c.opaque) << c.format;
        // Direct3D's packed formats hold blue in the lowest bits: GL reads them as BGRA (565 as RGB reversed).
        EXPECT_EQ(t.format, c.format == D3DFMT_R5G6B5 ? GLenum(GL_RGB) : GLenum(GL_BGRA)) << c.format;
    }
    // A depth format and the unknown format have no texel layout, and the function must say so
    // instead of choosing one.
    TexelFormat t{};
    EXPECT_FALSE(TexelFormatOf(D3DFMT_D24S8, t));
    EXPECT_FALSE(TexelFormatOf(D3DFMT_UNKNOWN, t));
}

TEST(GlTranslate, VertexAttributeFormats) {
    // Holds the arguments of a vertex attribute call. For a D3DCOLOR the size is not a count but
    // GL_BGRA, which OpenGL accepts in that place only with normalised values. It makes the shader
    // see red, green, blue, alpha although blue comes first in memory.
    struct Case {
        BYTE type;
        GLint size;
        GLenum glType;
        GLboolean normalized;
    } const cases[] = {
        {D3DDECLTYPE_FLOAT1, 1, GL_FLOAT, GL_FALSE},
        {D3DDECLTYPE_FLOAT3, 3, GL_FLOAT, GL_FALSE},
        {D3DDECLTYPE_FLOAT4, 4, GL_FLOAT, GL_FALSE},
        // Colours are stored B, G, R, A in memory.
        {D3DDECLTYPE_D3DCOLOR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},
        {D3DDECLTYPE_UBYTE4, 4, GL_UNSIGNED_BYTE, GL_FALSE},
        {D3DDECLTYPE_UBYTE4N, 4, GL_UNSIGNED_BYTE, GL_TRUE},
        {D3DDECLTYPE_SHORT2N, 2, GL_SHORT, GL_TRUE},
        {D3DDECLTYPE_USHORT4N, 4, GL_UNSIGNED_SHORT, GL_TRUE},
        {D3DDECLTYPE_FLOAT16_2, 2, GL_HALF_FLOAT, GL_FALSE},
    };
    // Normalised integers reach the shader as fractions and the others as whole numbers: a byte of
    // 255 is 1.0 for D3DDECLTYPE_UBYTE4N but 255.0 for D3DDECLTYPE_UBYTE4.
    for (const Case& c : cases) {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        ASSERT_TRUE(AttributeFormat(c.type, size, type, normalized)) << int(c.type);
        EXPECT_EQ(size, c.size) << int(c.type);
        EXPECT_EQ(type, c.glType) << int(c.type);
        EXPECT_EQ(normalized, c.normalized) << int(c.type);
    }
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    // The marker for an unused element and the packed D3DDECLTYPE_UDEC3 are refused, so a caller
    // has to check the result before it uses the three outputs.
    EXPECT_FALSE(AttributeFormat(D3DDECLTYPE_UNUSED, size, type, normalized));
    EXPECT_FALSE(AttributeFormat(D3DDECLTYPE_UDEC3, size, type, normalized));
}

TEST(GlTranslate, FixedFunctionElementsFindTheirLocations) {
    // A location of -1 means that fixed-function drawing has no input for the element. Transformed
    // and untransformed positions share one location, because a vertex has one or the other.
    struct Case {
        BYTE usage, index;
        int location;
    } const cases[] = {
        {D3DDECLUSAGE_POSITION, 0, int(kLocationPosition)},
        {D3DDECLUSAGE_POSITIONT, 0, int(kLocationPosition)},
        {D3DDECLUSAGE_POSITION, 1, -1},
        {D3DDECLUSAGE_NORMAL, 0, int(kLocationNormal)},
        {D3DDECLUSAGE_COLOR, 0, int(kLocationDiffuse)},
        {D3DDECLUSAGE_COLOR, 1, int(kLocationSpecular)},
        {D3DDECLUSAGE_COLOR, 2, -1},
        {D3DDECLUSAGE_TEXCOORD, 0, int(kLocationTexCoord0)},
        {D3DDECLUSAGE_TEXCOORD, 7, int(kLocationTexCoord0) + 7},
        {D3DDECLUSAGE_TEXCOORD, 8, -1},
        {D3DDECLUSAGE_TANGENT, 0, -1},
    };
    for (const Case& c : cases) {
        // Stream, offset and type stay zero, so the location is found from usage and usage index
        // alone.
        D3DVERTEXELEMENT9 e{};
        e.Usage = c.usage;
        e.UsageIndex = c.index;
        // Texture coordinate sets 0 to 7 take consecutive locations, so set 7 lies at
        // kLocationTexCoord0 + 7 and set 8 has none. Colour 0 is the diffuse and colour 1 the
        // specular one; colour 2 has no place.
        EXPECT_EQ(FixedLocation(e), c.location) << int(c.usage) << "/" << int(c.index);
    }
}

}  // namespace
