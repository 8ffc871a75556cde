#include "DeviceEnumeration.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

template <class T>
T ValueAt(const CGrowArray& list, UINT i) {
    return *static_cast<T*>(list.GetAt(i));
}

template <class T>
bool ContainsValue(const CGrowArray& list, T value) {
    return list.Contains(&value);
}

template <class T>
HRESULT AddValue(CGrowArray& list, T value) {
    return list.Add(&value);
}

bool ModeLess(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    if (a.Width != b.Width) return a.Width < b.Width;
    if (a.Height != b.Height) return a.Height < b.Height;
    if (a.Format != b.Format) return a.Format < b.Format;
    return a.RefreshRate < b.RefreshRate;
}

}  // namespace

UINT ColorChannelBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R8G8B8:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 8;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: return 5;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: return 4;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8R3G3B2: return 2;
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A2R10G10B10: return 10;
        default: return 0;
    }
}

UINT AlphaChannelBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A8R3G3B2: return 8;
        case D3DFMT_A1R5G5B5: return 1;
        case D3DFMT_A4R4G4B4: return 4;
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A2R10G10B10: return 2;
        default: return 0;
    }
}

UINT DepthBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D32: return 32;
        case D3DFMT_D15S1: return 15;
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4: return 24;
        case D3DFMT_D16: return 16;
        default: return 0;
    }
}

UINT StencilBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D15S1: return 1;
        case D3DFMT_D24S8: return 8;
        case D3DFMT_D24X4S4: return 4;
        default: return 0;
    }
}

AdapterRecord::AdapterRecord() : displayModes(GA_VALUES, sizeof(D3DDISPLAYMODE)), devices(GA_POINTERS, 0) {}

AdapterRecord::~AdapterRecord() {
    for (UINT i = 0; i < devices.Count(); ++i) delete static_cast<DeviceRecord*>(devices.GetAt(i));
}

DeviceRecord::DeviceRecord() : deviceCombos(GA_POINTERS, 0) {}

DeviceRecord::~DeviceRecord() {
    for (UINT i = 0; i < deviceCombos.Count(); ++i) delete static_cast<DeviceCombo*>(deviceCombos.GetAt(i));
}

DeviceCombo::DeviceCombo()
    : depthStencilFormats(GA_VALUES, sizeof(D3DFORMAT)),
      multisampleTypes(GA_VALUES, sizeof(D3DMULTISAMPLE_TYPE)),
      multisampleQualities(GA_VALUES, sizeof(DWORD)),
      dsmsConflicts(GA_VALUES, sizeof(DSMSConflict)),
      vertexProcessingTypes(GA_VALUES, sizeof(VertexProcessingType)),
      presentIntervals(GA_VALUES, sizeof(UINT)) {}

CDeviceEnumeration::CDeviceEnumeration() = default;

CDeviceEnumeration::~CDeviceEnumeration() {
    if (m_pAdapterInfoList) {
        for (UINT i = 0; i < m_pAdapterInfoList->Count(); ++i)
            delete static_cast<AdapterRecord*>(m_pAdapterInfoList->GetAt(i));
        delete m_pAdapterInfoList;
    }
    delete m_pAllowedAdapterFormatList;
}

HRESULT CDeviceEnumeration::Enumerate() {
    if (!m_pD3D) return E_FAIL;
    m_pAdapterInfoList = new (std::nothrow) CGrowArray(GA_POINTERS, 0);
    m_pAllowedAdapterFormatList = new (std::nothrow) CGrowArray(GA_VALUES, sizeof(D3DFORMAT));
    if (!m_pAdapterInfoList || !m_pAllowedAdapterFormatList) return E_OUTOFMEMORY;
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A2R10G10B10})
        if (FAILED(AddValue(*m_pAllowedAdapterFormatList, f))) return E_OUTOFMEMORY;

    // One list of the formats found serves every adapter.
    CGrowArray adapterFormats(GA_VALUES, sizeof(D3DFORMAT));
    const UINT adapterCount = m_pD3D->GetAdapterCount();
    for (UINT ordinal = 0; ordinal < adapterCount; ++ordinal) {
        AdapterRecord* adapter = new (std::nothrow) AdapterRecord;
        if (!adapter) return E_OUTOFMEMORY;
        adapter->adapterOrdinal = ordinal;
        m_pD3D->GetAdapterIdentifier(ordinal, 0, &adapter->adapterIdentifier);

        std::vector<D3DDISPLAYMODE> modes;
        for (UINT f = 0; f < m_pAllowedAdapterFormatList->Count(); ++f) {
            D3DFORMAT format = ValueAt<D3DFORMAT>(*m_pAllowedAdapterFormatList, f);
            UINT modeCount = m_pD3D->GetAdapterModeCount(ordinal, format);
            for (UINT m = 0; m < modeCount; ++m) {
                D3DDISPLAYMODE mode;
                if (FAILED(m_pD3D->EnumAdapterModes(ordinal, format, m, &mode))) continue;
                if (mode.Width < AppMinFullscreenWidth || mode.Height < AppMinFullscreenHeight ||
                    ColorChannelBits(mode.Format) < AppMinColorChannelBits)
                    continue;
                modes.push_back(mode);
                if (!ContainsValue(adapterFormats, mode.Format) && FAILED(AddValue(adapterFormats, mode.Format))) {
                    delete adapter;
                    return E_OUTOFMEMORY;
                }
            }
        }
        std::stable_sort(modes.begin(), modes.end(), ModeLess);
        for (D3DDISPLAYMODE& mode : modes) {
            if (FAILED(adapter->displayModes.Add(&mode))) {
                delete adapter;
                return E_OUTOFMEMORY;
            }
        }

        HRESULT hr = EnumerateDevices(adapter, &adapterFormats);
        if (FAILED(hr)) {
            delete adapter;
            return hr;
        }
        if (adapter->devices.Count() == 0 || FAILED(m_pAdapterInfoList->Add(adapter))) delete adapter;
    }
    return S_OK;
}

HRESULT CDeviceEnumeration::EnumerateDevices(AdapterRecord* adapter, CGrowArray* adapterFormats) {
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF}) {
        DeviceRecord* device = new (std::nothrow) DeviceRecord;
        if (!device) return E_OUTOFMEMORY;
        device->adapterOrdinal = adapter->adapterOrdinal;
        device->devType = type;
        if (FAILED(m_pD3D->GetDeviceCaps(adapter->adapterOrdinal, type, &device->caps))) {
            delete device;
            continue;
        }
        HRESULT hr = EnumerateDeviceCombos(device, adapterFormats);
        if (FAILED(hr)) {
            delete device;
            return hr;
        }
        if (device->deviceCombos.Count() == 0 || FAILED(adapter->devices.Add(device))) delete device;
    }
    return S_OK;
}

HRESULT CDeviceEnumeration::EnumerateDeviceCombos(DeviceRecord* device, CGrowArray* adapterFormats) {
    static const D3DFORMAT backBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                                  D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
    for (UINT f = 0; f < adapterFormats->Count(); ++f) {
        D3DFORMAT adapterFormat = ValueAt<D3DFORMAT>(*adapterFormats, f);
        for (D3DFORMAT backBufferFormat : backBufferFormats) {
            if (AlphaChannelBits(backBufferFormat) < AppMinAlphaChannelBits) continue;
            for (bool windowed : {false, true}) {
                if (!windowed && AppRequiresWindowed) continue;
                if (windowed && AppRequiresFullscreen) continue;
                if (FAILED(m_pD3D->CheckDeviceType(device->adapterOrdinal, device->devType, adapterFormat,
                                                   backBufferFormat, windowed)))
                    continue;
                DeviceCombo* combo = new (std::nothrow) DeviceCombo;
                if (!combo) return E_OUTOFMEMORY;
                combo->adapterOrdinal = device->adapterOrdinal;
                combo->devType = device->devType;
                combo->adapterFormat = adapterFormat;
                combo->backBufferFormat = backBufferFormat;
                combo->isWindowed = windowed;
                if (AppUsesDepthBuffer) {
                    BuildDepthStencilFormatList(combo);
                    if (combo->depthStencilFormats.Count() == 0) {
                        delete combo;
                        continue;
                    }
                }
                BuildMultiSampleTypeList(combo);
                if (combo->multisampleTypes.Count() == 0) {
                    delete combo;
                    continue;
                }
                BuildDSMSConflictList(combo);
                BuildVertexProcessingTypeList(device, combo);
                if (combo->vertexProcessingTypes.Count() == 0) {
                    delete combo;
                    continue;
                }
                BuildPresentIntervalList(device, combo);
                if (FAILED(device->deviceCombos.Add(combo))) {
                    delete combo;
                    return E_OUTOFMEMORY;
                }
            }
        }
    }
    return S_OK;
}

void CDeviceEnumeration::BuildDepthStencilFormatList(DeviceCombo* combo) {
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}) {
        if (DepthBits(format) < AppMinDepthBits || StencilBits(format) < AppMinStencilBits) continue;
        if (SUCCEEDED(m_pD3D->CheckDeviceFormat(combo->adapterOrdinal, combo->devType, combo->adapterFormat,
                                                D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) &&
            SUCCEEDED(m_pD3D->CheckDepthStencilMatch(combo->adapterOrdinal, combo->devType, combo->adapterFormat,
                                                     combo->backBufferFormat, format)))
            AddValue(combo->depthStencilFormats, format);
    }
}

void CDeviceEnumeration::BuildMultiSampleTypeList(DeviceCombo* combo) {
    for (UINT type = D3DMULTISAMPLE_NONE; type <= 16; ++type) {
        DWORD qualities = 0;
        if (SUCCEEDED(m_pD3D->CheckDeviceMultiSampleType(combo->adapterOrdinal, combo->devType, combo->backBufferFormat,
                                                         combo->isWindowed, static_cast<D3DMULTISAMPLE_TYPE>(type),
                                                         &qualities))) {
            AddValue(combo->multisampleTypes, static_cast<D3DMULTISAMPLE_TYPE>(type));
            AddValue(combo->multisampleQualities, qualities);
        }
    }
}

void CDeviceEnumeration::BuildDSMSConflictList(DeviceCombo* combo) {
    for (UINT d = 0; d < combo->depthStencilFormats.Count(); ++d) {
        D3DFORMAT format = ValueAt<D3DFORMAT>(combo->depthStencilFormats, d);
        for (UINT m = 0; m < combo->multisampleTypes.Count(); ++m) {
            D3DMULTISAMPLE_TYPE type = ValueAt<D3DMULTISAMPLE_TYPE>(combo->multisampleTypes, m);
            if (FAILED(m_pD3D->CheckDeviceMultiSampleType(combo->adapterOrdinal, combo->devType, format,
                                                          combo->isWindowed, type, nullptr)))
                AddValue(combo->dsmsConflicts, DSMSConflict{format, type});
        }
    }
}

void CDeviceEnumeration::BuildVertexProcessingTypeList(DeviceRecord* device, DeviceCombo* combo) {
    auto offer = [&](VertexProcessingType type) {
        if (!ConfirmDeviceCallback ||
            ConfirmDeviceCallback(&device->caps, type, combo->adapterFormat, combo->backBufferFormat))
            AddValue(combo->vertexProcessingTypes, type);
    };
    if (device->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (device->caps.DevCaps & D3DDEVCAPS_PUREDEVICE) offer(PURE_HARDWARE_VP);
        offer(HARDWARE_VP);
        if (AppUsesMixedVP) offer(MIXED_VP);
    }
    offer(SOFTWARE_VP);
}

void CDeviceEnumeration::BuildPresentIntervalList(DeviceRecord* device, DeviceCombo* combo) {
    const UINT intervals[] = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                              D3DPRESENT_INTERVAL_TWO,       D3DPRESENT_INTERVAL_THREE,   D3DPRESENT_INTERVAL_FOUR};
    for (UINT interval : intervals) {
        if (interval != D3DPRESENT_INTERVAL_DEFAULT) {
            if (combo->isWindowed && (interval == D3DPRESENT_INTERVAL_TWO || interval == D3DPRESENT_INTERVAL_THREE ||
                                      interval == D3DPRESENT_INTERVAL_FOUR))
                continue;
            if (!(device->caps.PresentationIntervals & interval)) continue;
        }
        AddValue(combo->presentIntervals, interval);
    }
}
