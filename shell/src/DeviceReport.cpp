// The device report that every restore of the device objects begins with.
#include <cstddef>
#include <cstring>

#include "AquariumApp.h"
#include "Journal.h"
#include "NameTables.h"

namespace {

enum class CapsKind { Hex, Decimal, Float };

struct CapsField {
    const WCHAR* name;
    size_t offset;
    CapsKind kind;
};

#define WIDE_TEXT(text) u##text
#define CAPS_FIELD(name, kind) \
    { WIDE_TEXT(#name), offsetof(D3DCAPS9, name), CapsKind::kind }

// Every field from Caps to PixelShader1xMaxValue, in the record's order.
const CapsField kCapsFields[] = {
    CAPS_FIELD(Caps, Hex),
    CAPS_FIELD(Caps2, Hex),
    CAPS_FIELD(Caps3, Hex),
    CAPS_FIELD(PresentationIntervals, Hex),
    CAPS_FIELD(CursorCaps, Hex),
    CAPS_FIELD(DevCaps, Hex),
    CAPS_FIELD(PrimitiveMiscCaps, Hex),
    CAPS_FIELD(RasterCaps, Hex),
    CAPS_FIELD(ZCmpCaps, Hex),
    CAPS_FIELD(SrcBlendCaps, Hex),
    CAPS_FIELD(DestBlendCaps, Hex),
    CAPS_FIELD(AlphaCmpCaps, Hex),
    CAPS_FIELD(ShadeCaps, Hex),
    CAPS_FIELD(TextureCaps, Hex),
    CAPS_FIELD(TextureFilterCaps, Hex),
    CAPS_FIELD(CubeTextureFilterCaps, Hex),
    CAPS_FIELD(VolumeTextureFilterCaps, Hex),
    CAPS_FIELD(TextureAddressCaps, Hex),
    CAPS_FIELD(VolumeTextureAddressCaps, Hex),
    CAPS_FIELD(LineCaps, Hex),
    CAPS_FIELD(MaxTextureWidth, Decimal),
    CAPS_FIELD(MaxTextureHeight, Decimal),
    CAPS_FIELD(MaxVolumeExtent, Decimal),
    CAPS_FIELD(MaxTextureRepeat, Decimal),
    CAPS_FIELD(MaxTextureAspectRatio, Decimal),
    CAPS_FIELD(MaxAnisotropy, Decimal),
    CAPS_FIELD(MaxVertexW, Float),
    CAPS_FIELD(GuardBandLeft, Float),
    CAPS_FIELD(GuardBandTop, Float),
    CAPS_FIELD(GuardBandRight, Float),
    CAPS_FIELD(GuardBandBottom, Float),
    CAPS_FIELD(ExtentsAdjust, Float),
    CAPS_FIELD(StencilCaps, Hex),
    CAPS_FIELD(FVFCaps, Hex),
    CAPS_FIELD(TextureOpCaps, Hex),
    CAPS_FIELD(MaxTextureBlendStages, Decimal),
    CAPS_FIELD(MaxSimultaneousTextures, Decimal),
    CAPS_FIELD(VertexProcessingCaps, Hex),
    CAPS_FIELD(MaxActiveLights, Decimal),
    CAPS_FIELD(MaxUserClipPlanes, Decimal),
    CAPS_FIELD(MaxVertexBlendMatrices, Decimal),
    CAPS_FIELD(MaxVertexBlendMatrixIndex, Decimal),
    CAPS_FIELD(MaxPointSize, Float),
    CAPS_FIELD(MaxPrimitiveCount, Decimal),
    CAPS_FIELD(MaxVertexIndex, Decimal),
    CAPS_FIELD(MaxStreams, Decimal),
    CAPS_FIELD(MaxStreamStride, Decimal),
    CAPS_FIELD(VertexShaderVersion, Hex),
    CAPS_FIELD(MaxVertexShaderConst, Decimal),
    CAPS_FIELD(PixelShaderVersion, Hex),
    CAPS_FIELD(PixelShader1xMaxValue, Float),
};

#undef CAPS_FIELD
#undef WIDE_TEXT

#ifndef AQUA_SCREENSAVER_BUILD
const WCHAR* DeviceTypeText(D3DDEVTYPE type) {
    switch (type) {
        case D3DDEVTYPE_HAL: return u"HAL";
        case D3DDEVTYPE_REF: return u"REF";
        default: return u"SW";
    }
}
#endif

}  // namespace

void CAquariumApp::LogDeviceInformation() {
    g_Journal.Write(JL_TRACE, u"DEVICE INFORMATION //////////////////////////////");

#ifndef AQUA_SCREENSAVER_BUILD
    const DeviceSettings& s = m_ChosenDeviceSettings;
    const DeviceRecord* device = s.windowed ? s.windowedDevice : s.fullscreenDevice;
    const D3DDEVTYPE type = device ? device->devType : D3DDEVTYPE_HAL;
    const VertexProcessingType vp = s.windowed ? s.windowedVertexProcessingType : s.fullscreenVertexProcessingType;
    g_Journal.Write(JL_TRACE, DeviceTypeText(type));
    g_Journal.Write(JL_TRACE, VertexProcessingText(vp, type == D3DDEVTYPE_HAL));
#endif

    if (m_pd3dDevice) m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
    g_Journal.Write(JL_TRACE, u"-----------DEVICE CAPS------------");
    const BYTE* caps = reinterpret_cast<const BYTE*>(&m_d3dCaps);
    for (const CapsField& field : kCapsFields) {
        DWORD bits;
        memcpy(&bits, caps + field.offset, sizeof bits);
        switch (field.kind) {
            case CapsKind::Hex: g_Journal.Writef(JL_TRACE, u"%-25s: %x", field.name, bits); break;
            case CapsKind::Decimal: g_Journal.Writef(JL_TRACE, u"%-25s: %d", field.name, bits); break;
            case CapsKind::Float: {
                float value;
                memcpy(&value, &bits, sizeof value);
                g_Journal.Writef(JL_TRACE, u"%-25s: %f", field.name, static_cast<double>(value));
                break;
            }
        }
    }
    g_Journal.Write(JL_TRACE, u"//////////////////////////////////////////////////");
}
