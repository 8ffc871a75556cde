// The list of what the machine offers: adapters, their display modes, devices and usable combinations,
// and the choice of start settings from it.
#pragma once

#include "DeviceSettings.h"
#include "GrowArray.h"
#include "d3d9/d3d9.h"

struct AdapterRecord {
    AdapterRecord();
    ~AdapterRecord();
    UINT adapterOrdinal = 0;
    D3DADAPTER_IDENTIFIER9 adapterIdentifier = {};
    CGrowArray displayModes;  // D3DDISPLAYMODE values, sorted
    CGrowArray devices;       // owned DeviceRecord pointers
};

struct DeviceRecord {
    DeviceRecord();
    ~DeviceRecord();
    UINT adapterOrdinal = 0;
    D3DDEVTYPE devType = D3DDEVTYPE_HAL;
    D3DCAPS9 caps = {};
    CGrowArray deviceCombos;  // owned DeviceCombo pointers
};

// One depth/stencil format that cannot be used with one multisample type.
struct DSMSConflict {
    D3DFORMAT depthStencilFormat;
    D3DMULTISAMPLE_TYPE multisampleType;
};

struct DeviceCombo {
    DeviceCombo();
    UINT adapterOrdinal = 0;
    D3DDEVTYPE devType = D3DDEVTYPE_HAL;
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    bool isWindowed = false;
    CGrowArray depthStencilFormats;    // D3DFORMAT
    CGrowArray multisampleTypes;       // D3DMULTISAMPLE_TYPE
    CGrowArray multisampleQualities;   // DWORD, parallel to the types
    CGrowArray dsmsConflicts;          // DSMSConflict
    CGrowArray vertexProcessingTypes;  // VertexProcessingType
    CGrowArray presentIntervals;       // UINT
};

typedef bool (*PfnConfirmDevice)(D3DCAPS9* caps, VertexProcessingType vertexProcessing, D3DFORMAT adapterFormat,
                                 D3DFORMAT backBufferFormat);

UINT ColorChannelBits(D3DFORMAT format);
UINT AlphaChannelBits(D3DFORMAT format);
UINT DepthBits(D3DFORMAT format);
UINT StencilBits(D3DFORMAT format);

class CDeviceEnumeration {
public:
    CDeviceEnumeration();
    ~CDeviceEnumeration();
    CDeviceEnumeration(const CDeviceEnumeration&) = delete;
    CDeviceEnumeration& operator=(const CDeviceEnumeration&) = delete;

    HRESULT Enumerate();

    IDirect3D9* m_pD3D = nullptr;
    CGrowArray* m_pAdapterInfoList = nullptr;
    PfnConfirmDevice ConfirmDeviceCallback = nullptr;
    UINT AppMinFullscreenWidth = 640;
    UINT AppMinFullscreenHeight = 480;
    UINT AppMinColorChannelBits = 5;
    UINT AppMinAlphaChannelBits = 0;
    UINT AppMinDepthBits = 15;
    UINT AppMinStencilBits = 0;
    bool AppUsesDepthBuffer = false;
    bool AppUsesMixedVP = false;
    bool AppRequiresWindowed = false;
    bool AppRequiresFullscreen = false;
    CGrowArray* m_pAllowedAdapterFormatList = nullptr;

private:
    HRESULT EnumerateDevices(AdapterRecord* adapter, CGrowArray* adapterFormats);
    HRESULT EnumerateDeviceCombos(DeviceRecord* device, CGrowArray* adapterFormats);
    void BuildDepthStencilFormatList(DeviceCombo* combo);
    void BuildMultiSampleTypeList(DeviceCombo* combo);
    void BuildDSMSConflictList(DeviceCombo* combo);
    void BuildVertexProcessingTypeList(DeviceRecord* device, DeviceCombo* combo);
    void BuildPresentIntervalList(DeviceRecord* device, DeviceCombo* combo);
};

// The start settings chosen from the enumeration, filled into one half of `settings`.
// clientWidth/Height: the application window's current client-area size.
bool PickWindowedSettings(CDeviceEnumeration& enumeration, DeviceSettings& settings, int clientWidth, int clientHeight,
                          bool requireHAL, bool requireREF);
bool PickFullScreenSettings(CDeviceEnumeration& enumeration, DeviceSettings& settings, bool requireHAL,
                            bool requireREF);
// S_OK, or E_FW_NOCOMPATIBLEDEVICES (0x82000003) when neither half can be filled.
HRESULT ChooseStartSettings(CDeviceEnumeration& enumeration, DeviceSettings& settings, int clientWidth,
                            int clientHeight, bool startFullscreen);
// windowState: the framework's window is windowed; client size as above.
void FillPresentParameters(const CDeviceEnumeration& enumeration, const DeviceSettings& settings, HWND window,
                           bool windowState, int clientWidth, int clientHeight, D3DPRESENT_PARAMETERS& params);
