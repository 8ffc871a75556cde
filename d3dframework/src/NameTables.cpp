#include "NameTables.h"

#include "d3d9/d3d9flags.h"

namespace {

constexpr UINT FourCC(char a, char b, char c, char d) {
    return UINT(BYTE(a)) | (UINT(BYTE(b)) << 8) | (UINT(BYTE(c)) << 16) | (UINT(BYTE(d)) << 24);
}

struct FormatEntry {
    UINT value;
    const WCHAR* name;
};

// Every name carries the 7-character prefix "D3DFMT_".
constexpr FormatEntry kFormats[] = {
    {0, u"D3DFMT_UNKNOWN"},
    {20, u"D3DFMT_R8G8B8"},
    {21, u"D3DFMT_A8R8G8B8"},
    {22, u"D3DFMT_X8R8G8B8"},
    {23, u"D3DFMT_R5G6B5"},
    {24, u"D3DFMT_X1R5G5B5"},
    {25, u"D3DFMT_A1R5G5B5"},
    {26, u"D3DFMT_A4R4G4B4"},
    {27, u"D3DFMT_R3G3B2"},
    {28, u"D3DFMT_A8"},
    {29, u"D3DFMT_A8R3G3B2"},
    {30, u"D3DFMT_X4R4G4B4"},
    {31, u"D3DFMT_A2B10G10R10"},
    {32, u"D3DFMT_A8B8G8R8"},
    {33, u"D3DFMT_X8B8G8R8"},
    {34, u"D3DFMT_G16R16"},
    {35, u"D3DFMT_A2R10G10B10"},
    {36, u"D3DFMT_A16B16G16R16"},
    {40, u"D3DFMT_A8P8"},
    {41, u"D3DFMT_P8"},
    {50, u"D3DFMT_L8"},
    {51, u"D3DFMT_A8L8"},
    {52, u"D3DFMT_A4L4"},
    {60, u"D3DFMT_V8U8"},
    {61, u"D3DFMT_L6V5U5"},
    {62, u"D3DFMT_X8L8V8U8"},
    {63, u"D3DFMT_Q8W8V8U8"},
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
    {101, u"D3DFMT_INDEX16"},
    {102, u"D3DFMT_INDEX32"},
    {110, u"D3DFMT_Q16W16V16U16"},
    {111, u"D3DFMT_R16F"},
    {112, u"D3DFMT_G16R16F"},
    {113, u"D3DFMT_A16B16G16R16F"},
    {114, u"D3DFMT_R32F"},
    {115, u"D3DFMT_G32R32F"},
    {116, u"D3DFMT_A32B32G32R32F"},
    {117, u"D3DFMT_CxV8U8"},
    {FourCC('M', 'E', 'T', '1'), u"D3DFMT_MULTI2_ARGB8"},
    {FourCC('U', 'Y', 'V', 'Y'), u"D3DFMT_UYVY"},
    {FourCC('Y', 'U', 'Y', '2'), u"D3DFMT_YUY2"},
    {FourCC('D', 'X', 'T', '1'), u"D3DFMT_DXT1"},
    {FourCC('D', 'X', 'T', '2'), u"D3DFMT_DXT2"},
    {FourCC('D', 'X', 'T', '3'), u"D3DFMT_DXT3"},
    {FourCC('D', 'X', 'T', '4'), u"D3DFMT_DXT4"},
    {FourCC('D', 'X', 'T', '5'), u"D3DFMT_DXT5"},
};
constexpr int kFormatPrefixLength = 7;

}  // namespace

const WCHAR* FormatName(D3DFORMAT format, bool withPrefix) {
    for (const FormatEntry& entry : kFormats)
        if (entry.value == UINT(format)) return withPrefix ? entry.name : entry.name + kFormatPrefixLength;
    return u"Unknown format";
}

const WCHAR* DeviceTypeName(D3DDEVTYPE devType) {
    switch (devType) {
        case D3DDEVTYPE_HAL: return u"D3DDEVTYPE_HAL";
        case D3DDEVTYPE_REF: return u"D3DDEVTYPE_REF";
        case D3DDEVTYPE_SW: return u"D3DDEVTYPE_SW";
        default: return u"Unknown devType";
    }
}

const WCHAR* MultisampleTypeName(D3DMULTISAMPLE_TYPE type) {
    static const WCHAR* const kNames[] = {
        u"D3DMULTISAMPLE_NONE",       u"D3DMULTISAMPLE_NONMASKABLE", u"D3DMULTISAMPLE_2_SAMPLES",
        u"D3DMULTISAMPLE_3_SAMPLES",  u"D3DMULTISAMPLE_4_SAMPLES",   u"D3DMULTISAMPLE_5_SAMPLES",
        u"D3DMULTISAMPLE_6_SAMPLES",  u"D3DMULTISAMPLE_7_SAMPLES",   u"D3DMULTISAMPLE_8_SAMPLES",
        u"D3DMULTISAMPLE_9_SAMPLES",  u"D3DMULTISAMPLE_10_SAMPLES",  u"D3DMULTISAMPLE_11_SAMPLES",
        u"D3DMULTISAMPLE_12_SAMPLES", u"D3DMULTISAMPLE_13_SAMPLES",  u"D3DMULTISAMPLE_14_SAMPLES",
        u"D3DMULTISAMPLE_15_SAMPLES", u"D3DMULTISAMPLE_16_SAMPLES",
    };
    if (UINT(type) < sizeof kNames / sizeof kNames[0]) return kNames[UINT(type)];
    return u"Unknown Multisample Type";
}

const WCHAR* VertexProcessingTypeName(VertexProcessingType type) {
    switch (type) {
        case SOFTWARE_VP: return u"SOFTWARE_VP";
        case MIXED_VP: return u"MIXED_VP";
        case HARDWARE_VP: return u"HARDWARE_VP";
        case PURE_HARDWARE_VP: return u"PURE_HARDWARE_VP";
        default: return u"Unknown VertexProcessingType";
    }
}

const WCHAR* PresentIntervalName(UINT interval) {
    switch (interval) {
        case UINT(D3DPRESENT_INTERVAL_IMMEDIATE): return u"D3DPRESENT_INTERVAL_IMMEDIATE";
        case D3DPRESENT_INTERVAL_DEFAULT: return u"D3DPRESENT_INTERVAL_DEFAULT";
        case D3DPRESENT_INTERVAL_ONE: return u"D3DPRESENT_INTERVAL_ONE";
        case D3DPRESENT_INTERVAL_TWO: return u"D3DPRESENT_INTERVAL_TWO";
        case D3DPRESENT_INTERVAL_THREE: return u"D3DPRESENT_INTERVAL_THREE";
        case D3DPRESENT_INTERVAL_FOUR: return u"D3DPRESENT_INTERVAL_FOUR";
        default: return u"Unknown PresentInterval";
    }
}

const WCHAR* VertexProcessingText(VertexProcessingType type, bool hal) {
    switch (type) {
        case PURE_HARDWARE_VP: return hal ? u" (pure hw vp)" : u" (simulated pure hw vp)";
        case HARDWARE_VP: return hal ? u" (hw vp)" : u" (simulated hw vp)";
        case MIXED_VP: return hal ? u" (mixed vp)" : u" (simulated mixed vp)";
        default: return u" (sw vp)";
    }
}
