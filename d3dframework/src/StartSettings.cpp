#include "DeviceEnumeration.h"
#include "FrameworkErrors.h"

namespace {

template <class T>
T FirstValue(const CGrowArray& list) {
    return *static_cast<T*>(list.GetAt(0));
}

AdapterRecord* AdapterAt(CDeviceEnumeration& e, UINT i) {
    return static_cast<AdapterRecord*>(e.m_pAdapterInfoList->GetAt(i));
}

bool TypeAllowed(const DeviceRecord* device, bool requireHAL, bool requireREF) {
    if (requireHAL && device->devType != D3DDEVTYPE_HAL) return false;
    if (requireREF && device->devType != D3DDEVTYPE_REF) return false;
    return true;
}

}  // namespace

bool PickWindowedSettings(CDeviceEnumeration& enumeration, DeviceSettings& settings, int clientWidth, int clientHeight,
                          bool requireHAL, bool requireREF) {
    if (!enumeration.m_pD3D || !enumeration.m_pAdapterInfoList) return false;
    D3DDISPLAYMODE primaryDesktop = {};
    enumeration.m_pD3D->GetAdapterDisplayMode(0, &primaryDesktop);

    AdapterRecord* bestAdapter = nullptr;
    DeviceRecord* bestDevice = nullptr;
    DeviceCombo* bestCombo = nullptr;
    for (UINT a = 0; a < enumeration.m_pAdapterInfoList->Count(); ++a) {
        AdapterRecord* adapter = AdapterAt(enumeration, a);
        for (UINT d = 0; d < adapter->devices.Count(); ++d) {
            DeviceRecord* device = static_cast<DeviceRecord*>(adapter->devices.GetAt(d));
            if (!TypeAllowed(device, requireHAL, requireREF)) continue;
            for (UINT c = 0; c < device->deviceCombos.Count(); ++c) {
                DeviceCombo* combo = static_cast<DeviceCombo*>(device->deviceCombos.GetAt(c));
                if (!combo->isWindowed || combo->adapterFormat != primaryDesktop.Format) continue;
                bool halEqualFormats = combo->devType == D3DDEVTYPE_HAL &&
                                       combo->adapterFormat == combo->backBufferFormat;
                if (!bestCombo || (bestCombo->devType != D3DDEVTYPE_HAL && combo->devType == D3DDEVTYPE_HAL) ||
                    halEqualFormats) {
                    bestAdapter = adapter;
                    bestDevice = device;
                    bestCombo = combo;
                    if (halEqualFormats) goto found;
                }
            }
        }
    }
found:
    if (!bestCombo) return false;
    settings.windowedAdapter = bestAdapter;
    settings.windowedDevice = bestDevice;
    settings.windowedCombo = bestCombo;
    settings.windowedDisplayMode = primaryDesktop;
    settings.windowedWidth = clientWidth;
    settings.windowedHeight = clientHeight;
    if (enumeration.AppUsesDepthBuffer)
        settings.windowedDepthStencilFormat = FirstValue<D3DFORMAT>(bestCombo->depthStencilFormats);
    settings.windowedMultisampleType = FirstValue<D3DMULTISAMPLE_TYPE>(bestCombo->multisampleTypes);
    settings.windowedMultisampleQuality = 0;
    settings.windowedVertexProcessingType = FirstValue<VertexProcessingType>(bestCombo->vertexProcessingTypes);
    settings.windowedPresentInterval = FirstValue<UINT>(bestCombo->presentIntervals);
    settings.windowed = TRUE;
    return true;
}

bool PickFullScreenSettings(CDeviceEnumeration& enumeration, DeviceSettings& settings, bool requireHAL,
                            bool requireREF) {
    if (!enumeration.m_pD3D || !enumeration.m_pAdapterInfoList) return false;
    AdapterRecord* bestAdapter = nullptr;
    DeviceRecord* bestDevice = nullptr;
    DeviceCombo* bestCombo = nullptr;
    D3DDISPLAYMODE bestDesktop = {};
    for (UINT a = 0; a < enumeration.m_pAdapterInfoList->Count(); ++a) {
        AdapterRecord* adapter = AdapterAt(enumeration, a);
        D3DDISPLAYMODE desktop = {};
        enumeration.m_pD3D->GetAdapterDisplayMode(adapter->adapterOrdinal, &desktop);
        for (UINT d = 0; d < adapter->devices.Count(); ++d) {
            DeviceRecord* device = static_cast<DeviceRecord*>(adapter->devices.GetAt(d));
            if (!TypeAllowed(device, requireHAL, requireREF)) continue;
            for (UINT c = 0; c < device->deviceCombos.Count(); ++c) {
                DeviceCombo* combo = static_cast<DeviceCombo*>(device->deviceCombos.GetAt(c));
                if (combo->isWindowed) continue;
                bool isHal = combo->devType == D3DDEVTYPE_HAL;
                bool replace = false;
                if (!bestCombo) {
                    replace = true;
                } else if (bestCombo->devType != D3DDEVTYPE_HAL && isHal) {
                    replace = true;
                } else if (isHal) {
                    if (bestCombo->adapterFormat != desktop.Format && combo->adapterFormat == desktop.Format)
                        replace = true;
                    else if (combo->adapterFormat == desktop.Format && combo->backBufferFormat == combo->adapterFormat)
                        replace = true;
                }
                if (!replace) continue;
                bestAdapter = adapter;
                bestDevice = device;
                bestCombo = combo;
                bestDesktop = desktop;
                if (isHal && combo->adapterFormat == desktop.Format && combo->backBufferFormat == combo->adapterFormat)
                    goto found;
            }
        }
    }
found:
    if (!bestCombo) return false;

    // The desktop's mode when offered, else the last mode of the desktop's width, else the first of the format.
    D3DDISPLAYMODE chosen = {};
    bool haveWidth = false, haveFirst = false;
    for (UINT m = 0; m < bestAdapter->displayModes.Count(); ++m) {
        D3DDISPLAYMODE mode = *static_cast<D3DDISPLAYMODE*>(bestAdapter->displayModes.GetAt(m));
        if (mode.Format != bestCombo->adapterFormat) continue;
        if (mode.Width == bestDesktop.Width && mode.Height == bestDesktop.Height &&
            mode.RefreshRate == bestDesktop.RefreshRate) {
            chosen = mode;
            break;
        }
        if (mode.Width == bestDesktop.Width) {
            chosen = mode;
            haveWidth = true;
        } else if (!haveWidth && !haveFirst) {
            chosen = mode;
            haveFirst = true;
        }
    }
    settings.fullscreenAdapter = bestAdapter;
    settings.fullscreenDevice = bestDevice;
    settings.fullscreenCombo = bestCombo;
    settings.fullscreenDisplayMode = chosen;
    if (enumeration.AppUsesDepthBuffer)
        settings.fullscreenDepthStencilFormat = FirstValue<D3DFORMAT>(bestCombo->depthStencilFormats);
    settings.fullscreenMultisampleType = FirstValue<D3DMULTISAMPLE_TYPE>(bestCombo->multisampleTypes);
    settings.fullscreenMultisampleQuality = 0;
    settings.fullscreenVertexProcessingType = FirstValue<VertexProcessingType>(bestCombo->vertexProcessingTypes);
    settings.fullscreenPresentInterval = D3DPRESENT_INTERVAL_DEFAULT;
    settings.windowed = FALSE;
    return true;
}

HRESULT ChooseStartSettings(CDeviceEnumeration& enumeration, DeviceSettings& settings, int clientWidth,
                            int clientHeight, bool startFullscreen) {
    bool fullScreenFound = PickFullScreenSettings(enumeration, settings, false, false);
    bool windowedFound = PickWindowedSettings(enumeration, settings, clientWidth, clientHeight, false, false);
    if (startFullscreen && fullScreenFound) settings.windowed = FALSE;
    if (!windowedFound) {
        if (!fullScreenFound) return E_FW_NOCOMPATIBLEDEVICES;
        settings.windowed = FALSE;
    }
    return S_OK;
}

void FillPresentParameters(const CDeviceEnumeration& enumeration, const DeviceSettings& settings, HWND window,
                           bool windowState, int clientWidth, int clientHeight, D3DPRESENT_PARAMETERS& params) {
    const bool windowedHalf = settings.windowed != 0;
    params = {};
    params.Windowed = settings.windowed;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.MultiSampleType = windowedHalf ? settings.windowedMultisampleType : settings.fullscreenMultisampleType;
    params.MultiSampleQuality = windowedHalf ? settings.windowedMultisampleQuality
                                             : settings.fullscreenMultisampleQuality;
    params.PresentationInterval = windowedHalf ? settings.windowedPresentInterval : settings.fullscreenPresentInterval;
    params.EnableAutoDepthStencil = enumeration.AppUsesDepthBuffer;
    if (enumeration.AppUsesDepthBuffer) {
        params.AutoDepthStencilFormat = windowedHalf ? settings.windowedDepthStencilFormat
                                                     : settings.fullscreenDepthStencilFormat;
        params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    }
    if (windowState) {
        params.BackBufferWidth = clientWidth;
        params.BackBufferHeight = clientHeight;
        params.FullScreen_RefreshRateInHz = 0;
    } else {
        const D3DDISPLAYMODE& mode = windowedHalf ? settings.windowedDisplayMode : settings.fullscreenDisplayMode;
        params.BackBufferWidth = mode.Width;
        params.BackBufferHeight = mode.Height;
        params.FullScreen_RefreshRateInHz = settings.fullscreenDisplayMode.RefreshRate;
    }
    const DeviceCombo* combo = windowedHalf ? settings.windowedCombo : settings.fullscreenCombo;
    params.BackBufferFormat = combo ? combo->backBufferFormat : D3DFMT_UNKNOWN;
}
