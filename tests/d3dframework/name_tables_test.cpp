// The value-to-text tables of the device settings dialog and the frame statistics.
#include <gtest/gtest.h>

#include <string>

#include "NameTables.h"
#include "d3d9/d3d9flags.h"

namespace {

constexpr UINT FourCC(char a, char b, char c, char d) {
    return UINT(BYTE(a)) | (UINT(BYTE(b)) << 8) | (UINT(BYTE(c)) << 16) | (UINT(BYTE(d)) << 24);
}

std::u16string Format(UINT value, bool prefix = true) { return FormatName(D3DFORMAT(value), prefix); }

TEST(NameTables, FormatNamesSpellTheEnumerators) {
    struct Case {
        UINT value;
        const char16_t* name;
    };
    const Case cases[] = {
        {0, u"D3DFMT_UNKNOWN"},
        {20, u"D3DFMT_R8G8B8"},
        {21, u"D3DFMT_A8R8G8B8"},
        {22, u"D3DFMT_X8R8G8B8"},
        {23, u"D3DFMT_R5G6B5"},
        {26, u"D3DFMT_A4R4G4B4"},
        {31, u"D3DFMT_A2B10G10R10"},
        {35, u"D3DFMT_A2R10G10B10"},
        {36, u"D3DFMT_A16B16G16R16"},
        {40, u"D3DFMT_A8P8"},
        {41, u"D3DFMT_P8"},
        {52, u"D3DFMT_A4L4"},
        {60, u"D3DFMT_V8U8"},
        {64, u"D3DFMT_V16U16"},
        {67, u"D3DFMT_A2W10V10U10"},
        {70, u"D3DFMT_D16_LOCKABLE"},
        {71, u"D3DFMT_D32"},
        {73, u"D3DFMT_D15S1"},
        {75, u"D3DFMT_D24S8"},
        {77, u"D3DFMT_D24X8"},
        {79, u"D3DFMT_D24X4S4"},
        {80, u"D3DFMT_D16"},
        {81, u"D3DFMT_L16"},
        {100, u"D3DFMT_VERTEXDATA"},
        {102, u"D3DFMT_INDEX32"},
        {110, u"D3DFMT_Q16W16V16U16"},
        {113, u"D3DFMT_A16B16G16R16F"},
        {116, u"D3DFMT_A32B32G32R32F"},
        {117, u"D3DFMT_CxV8U8"},
        {FourCC('M', 'E', 'T', '1'), u"D3DFMT_MULTI2_ARGB8"},
        {FourCC('U', 'Y', 'V', 'Y'), u"D3DFMT_UYVY"},
        {FourCC('Y', 'U', 'Y', '2'), u"D3DFMT_YUY2"},
        {FourCC('D', 'X', 'T', '1'), u"D3DFMT_DXT1"},
        {FourCC('D', 'X', 'T', '5'), u"D3DFMT_DXT5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.value), c.name) << c.value;
        EXPECT_EQ(Format(c.value, false), std::u16string(c.name).substr(7)) << c.value;
    }
}

TEST(NameTables, ValuesWithoutANameAreUnknownWithOrWithoutPrefix) {
    // Gaps of the numbering, the float depth formats and four-character codes outside the list.
    for (UINT value : {1u,
                       19u,
                       37u,
                       39u,
                       42u,
                       53u,
                       65u,
                       66u,
                       68u,
                       72u,
                       74u,
                       76u,
                       78u,
                       82u,
                       83u,
                       99u,
                       103u,
                       109u,
                       118u,
                       FourCC('R', 'G', 'B', 'G'),
                       FourCC('D', 'X', 'T', '6'),
                       0x7fffffffu}) {
        EXPECT_EQ(Format(value), u"Unknown format") << value;
        EXPECT_EQ(Format(value, false), u"Unknown format") << value;
    }
}

TEST(NameTables, DeviceTypesVertexProcessingAndPresentIntervals) {
    EXPECT_EQ(std::u16string(DeviceTypeName(D3DDEVTYPE_HAL)), u"D3DDEVTYPE_HAL");
    EXPECT_EQ(std::u16string(DeviceTypeName(D3DDEVTYPE_REF)), u"D3DDEVTYPE_REF");
    EXPECT_EQ(std::u16string(DeviceTypeName(D3DDEVTYPE_SW)), u"D3DDEVTYPE_SW");
    EXPECT_EQ(std::u16string(DeviceTypeName(D3DDEVTYPE_NULLREF)), u"Unknown devType");

    EXPECT_EQ(std::u16string(VertexProcessingTypeName(SOFTWARE_VP)), u"SOFTWARE_VP");
    EXPECT_EQ(std::u16string(VertexProcessingTypeName(MIXED_VP)), u"MIXED_VP");
    EXPECT_EQ(std::u16string(VertexProcessingTypeName(HARDWARE_VP)), u"HARDWARE_VP");
    EXPECT_EQ(std::u16string(VertexProcessingTypeName(PURE_HARDWARE_VP)), u"PURE_HARDWARE_VP");
    EXPECT_EQ(std::u16string(VertexProcessingTypeName(VertexProcessingType(4))), u"Unknown VertexProcessingType");

    struct Case {
        UINT interval;
        const char16_t* name;
    };
    for (const Case& c : {Case{D3DPRESENT_INTERVAL_IMMEDIATE, u"D3DPRESENT_INTERVAL_IMMEDIATE"},
                          Case{0, u"D3DPRESENT_INTERVAL_DEFAULT"}, Case{1, u"D3DPRESENT_INTERVAL_ONE"},
                          Case{2, u"D3DPRESENT_INTERVAL_TWO"}, Case{4, u"D3DPRESENT_INTERVAL_THREE"},
                          Case{8, u"D3DPRESENT_INTERVAL_FOUR"}, Case{3, u"Unknown PresentInterval"},
                          Case{16, u"Unknown PresentInterval"}})
        EXPECT_EQ(std::u16string(PresentIntervalName(c.interval)), c.name) << c.interval;
}

TEST(NameTables, MultisampleTypesFromNoneToSixteenSamples) {
    EXPECT_EQ(std::u16string(MultisampleTypeName(D3DMULTISAMPLE_TYPE(0))), u"D3DMULTISAMPLE_NONE");
    EXPECT_EQ(std::u16string(MultisampleTypeName(D3DMULTISAMPLE_TYPE(1))), u"D3DMULTISAMPLE_NONMASKABLE");
    for (UINT n = 2; n <= 16; ++n) {
        std::string digits = std::to_string(n);
        std::u16string expected = u"D3DMULTISAMPLE_" + std::u16string(digits.begin(), digits.end()) + u"_SAMPLES";
        EXPECT_EQ(std::u16string(MultisampleTypeName(D3DMULTISAMPLE_TYPE(n))), expected);
    }
    EXPECT_EQ(std::u16string(MultisampleTypeName(D3DMULTISAMPLE_TYPE(17))), u"Unknown Multisample Type");
}

}  // namespace
