// The adapters, devices and full-screen display modes that the saver can use, the best adapter, and the
// devices of the screen views.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "D3DSaver.h"

namespace {

// Surveys what each adapter can do and later narrows that to one device and format for a view.
// BuildAdapterList fills the m_Adapters records and must run first, since the pickers and both
// open methods read them. A full-screen view takes a surveyed mode and steps down through smaller
// ones until a device is created, while a windowed view tests back buffer formats against the
// desktop's at opening time. Both leave their choice in currentDevice and in the view's
// presentParams, which the frame code reuses for a reset.
const D3DDEVTYPE kDeviceTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF};

const WCHAR* TypeName(D3DDEVTYPE type) {
    switch (type) {
        case D3DDEVTYPE_HAL: return u"HAL";
        case D3DDEVTYPE_SW: return u"SW";
        default: return u"REF";
    }
}

bool Is32Bit(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

bool Is16Bit(D3DFORMAT f) {
    return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4 ||
           f == D3DFMT_X4R4G4B4;
}

}  // namespace

HRESULT CD3DScreensaver::BuildAdapterList() {
    const D3DDEVTYPE* types = kDeviceTypes;
    // The reference type stands last in the table, so a count of 2 leaves it out.
    const int typeCount = m_bAllowRef ? 3 : 2;
    UINT count = m_pD3D->GetAdapterCount();
    // Only as many adapters as there are records.
    if (count > static_cast<UINT>(kMaxSaverMonitors)) count = kMaxSaverMonitors;
    for (UINT a = 0; a < count; ++a) {
        if (!m_Adapters[a]) {
            // Zeroed memory gives a new record no stored mode (userWidth 0) and hardware enabled.
            // A record that already exists is reused, and its user choices are not cleared below.
            m_Adapters[a] = static_cast<SaverAdapterRecord*>(std::calloc(1, sizeof(SaverAdapterRecord)));
            if (!m_Adapters[a]) return E_OUTOFMEMORY;
            m_dwNumAdapters = a + 1;
        }
        SaverAdapterRecord* ad = m_Adapters[a];
        m_pD3D->GetAdapterIdentifier(a, 0, &ad->identifier);
        m_pD3D->GetAdapterDisplayMode(a, &ad->desktopMode);
        ad->deviceCount = 0;
        ad->currentDevice = 0;
        ad->leaveBlack = 0;
        // Stays at the largest DWORD when no monitor matches, which SelectScreenView's range test
        // rejects.
        ad->monitorIndex = static_cast<DWORD>(-1);

        HMONITOR monitor = m_pD3D->GetAdapterMonitor(a);
        for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
            if (m_Monitors[m].monitor && m_Monitors[m].monitor == monitor) {
                ad->monitorIndex = m;
                // The link is stored in both directions: PickBestAdapter goes from monitor to
                // adapter, the open methods from adapter to monitor.
                m_Monitors[m].adapterIndex = a;
                break;
            }
        }

        // Formats (the desktop's first) and the kept modes.
        D3DFORMAT formats[kMaxSaverFormats];
        DWORD formatCount = 0;
        // The desktop's format must stay in slot 0, because usable[0] decides windowed use further
        // down.
        formats[formatCount++] = ad->desktopMode.Format;
        D3DDISPLAYMODE modes[kMaxKeptModes];
        DWORD modeCount = 0;
        const D3DFORMAT modeFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
        for (D3DFORMAT mf : modeFormats) {
            UINT n = m_pD3D->GetAdapterModeCount(a, mf);
            for (UINT i = 0; i < n; ++i) {
                D3DDISPLAYMODE mode;
                if (FAILED(m_pD3D->EnumAdapterModes(a, mf, i, &mode))) continue;
                if (mode.Width < 640 || mode.Height < 400) continue;
                // Direct3D lists a size once per refresh rate. Rates are not compared, so 1024x768
                // at 60 and at 75 Hz in one format become a single entry.
                bool seen = false;
                for (DWORD k = 0; k < modeCount; ++k)
                    if (modes[k].Width == mode.Width && modes[k].Height == mode.Height &&
                        modes[k].Format == mode.Format)
                        seen = true;
                // Once the table is full, further modes are dropped in the order they were
                // enumerated, before any sorting.
                if (seen || modeCount >= static_cast<DWORD>(kMaxKeptModes)) continue;
                modes[modeCount++] = mode;
                bool known = false;
                for (DWORD f = 0; f < formatCount; ++f)
                    if (formats[f] == mode.Format) known = true;
                if (!known && formatCount < static_cast<DWORD>(kMaxSaverFormats)) formats[formatCount++] = mode.Format;
            }
        }
        // Sorted by width, then height, then falling format value, so at one size the 16-bit
        // formats (24 and 23) precede X8R8G8B8 (22). The mode pickers depend on this order for
        // ties and for index 0 being the narrowest mode.
        std::sort(modes, modes + modeCount, [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
            if (x.Width != y.Width) return x.Width < y.Width;
            if (x.Height != y.Height) return x.Height < y.Height;
            return x.Format > y.Format;
        });

        for (int t = 0; t < typeCount; ++t) {
            // The slot is claimed only when the count rises at the end of the pass. A type without
            // modes leaves it to be overwritten by the next type.
            SaverDeviceRecord* dev = &ad->devices[ad->deviceCount];
            dev->type = types[t];
            m_pD3D->GetDeviceCaps(a, dev->type, &dev->caps);
            dev->typeName = TypeName(dev->type);
            dev->modeCount = 0;
            dev->usableWindowed = 0;
            dev->currentMode = 0;
            // These three arrays run parallel to formats; behaviors and depths mean something only
            // where usable is true.
            bool usable[kMaxSaverFormats] = {};
            DWORD behaviors[kMaxSaverFormats] = {};
            D3DFORMAT depths[kMaxSaverFormats] = {};
            for (DWORD f = 0; f < formatCount; ++f) {
                if (FAILED(m_pD3D->CheckDeviceType(a, dev->type, formats[f], formats[f], FALSE))) continue;
                if (dev->type == D3DDEVTYPE_HAL) ad->hasHAL = 1;
                if (dev->type == D3DDEVTYPE_SW) ad->hasSW = 1;
                DWORD behavior = 0;
                bool accepted = false;
                // Vertex processing is tried from fastest to slowest: pure hardware, hardware,
                // mixed, then software. CheckDeviceCaps can refuse each step, and a format refused
                // at all of them is unusable.
                if (dev->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
                    if ((dev->caps.DevCaps & D3DDEVCAPS_PUREDEVICE) &&
                        CheckDeviceCaps(&dev->caps, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                                        formats[f]) >= 0) {
                        behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
                        accepted = true;
                    } else if (CheckDeviceCaps(&dev->caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, formats[f]) >= 0) {
                        behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                        accepted = true;
                    } else if (CheckDeviceCaps(&dev->caps, D3DCREATE_MIXED_VERTEXPROCESSING, formats[f]) >= 0) {
                        behavior = D3DCREATE_MIXED_VERTEXPROCESSING;
                        accepted = true;
                    }
                }
                if (!accepted && CheckDeviceCaps(&dev->caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, formats[f]) >= 0) {
                    behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                    accepted = true;
                }
                if (!accepted) continue;
                if (m_bMultithreaded) behavior |= D3DCREATE_MULTITHREADED;
                D3DFORMAT depth = D3DFMT_UNKNOWN;
                // When a depth buffer is wanted, a format without a matching depth format is
                // unusable even if the device itself accepts it.
                if (m_bUseDepthBuffer && !PickDepthStencilFormat(a, dev->type, formats[f], &depth)) continue;
                usable[f] = true;
                behaviors[f] = behavior;
                depths[f] = depth;
            }
            for (DWORD k = 0; k < modeCount; ++k) {
                for (DWORD f = 0; f < formatCount; ++f) {
                    // The entries in formats are distinct, so a mode matches at most one and is
                    // added at most once. Going through modes in the outer loop keeps the sorted
                    // order.
                    if (!usable[f] || formats[f] != modes[k].Format) continue;
                    if (dev->modeCount >= static_cast<DWORD>(kMaxSaverModes)) break;
                    dev->modes[dev->modeCount++] = {modes[k].Width, modes[k].Height, modes[k].Format, behaviors[f],
                                                    depths[f]};
                }
            }
            if (usable[0]) dev->usableWindowed = 1;
            // A device needs at least one full-screen mode to be kept, even when it could run in a
            // window.
            if (dev->modeCount > 0) {
                if (dev->type == D3DDEVTYPE_HAL) ad->hasUsableHAL = 1;
                if (dev->type == D3DDEVTYPE_SW) ad->hasUsableSW = 1;
                ++ad->deviceCount;
            }
        }
    }
    return S_OK;
}

// Candidates are tried in table order and the first that passes both checks wins. With 16 depth
// bits and no stencil, D16 is tried first and D32 last; with 16 and 8, only D24S8 qualifies. On
// failure depthFormat is left unchanged.
bool CD3DScreensaver::PickDepthStencilFormat(DWORD adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* depthFormat) {
    const DWORD depth = m_dwMinDepthBits;
    const DWORD stencil = m_dwMinStencilBits;
    struct Candidate {
        bool allowed;
        D3DFORMAT format;
    } candidates[] = {
        {depth <= 16 && stencil == 0, D3DFMT_D16},     {depth <= 15 && stencil <= 1, D3DFMT_D15S1},
        {depth <= 24 && stencil == 0, D3DFMT_D24X8},   {depth <= 24 && stencil <= 8, D3DFMT_D24S8},
        {depth <= 24 && stencil <= 4, D3DFMT_D24X4S4}, {depth <= 32 && stencil == 0, D3DFMT_D32},
    };
    for (const Candidate& c : candidates) {
        if (!c.allowed) continue;
        // The first check asks whether the format works as a depth surface at all, the second
        // whether it can be paired with this render target format.
        if (SUCCEEDED(
                m_pD3D->CheckDeviceFormat(adapter, type, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, c.format)) &&
            SUCCEEDED(m_pD3D->CheckDepthStencilMatch(adapter, type, format, format, c.format))) {
            *depthFormat = c.format;
            return true;
        }
    }
    return false;
}

// The first monitor whose adapter has usable hardware ends the search. Software is only
// remembered, so without hardware the last software adapter wins. When false is returned, the
// output is untouched.
bool CD3DScreensaver::PickBestAdapter(DWORD* adapter) {
    bool found = false;
    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        DWORD a = m_Monitors[m].adapterIndex;
        // The index is tested before it is used, so a monitor without a valid adapter is passed
        // over.
        if (a >= m_dwNumAdapters || !m_Adapters[a]) continue;
        if (m_Adapters[a]->hasUsableHAL) {
            *adapter = a;
            return true;
        }
        if (m_Adapters[a]->hasUsableSW) {
            *adapter = a;
            found = true;
        }
    }
    return found;
}

// Returns an index into device.modes, and 0 when nothing fits, so the caller must make sure that
// the device has at least one mode.
DWORD CD3DScreensaver::PickAutomaticMode(const SaverDeviceRecord& device, const D3DDISPLAYMODE& desktop) {
    DWORD chosen = 0;
    // Software rendering costs time per pixel, so it gets the lowest height other than 400. From
    // 640x400, 640x480 and 800x600 it takes 640x480.
    if (device.type == D3DDEVTYPE_SW) {
        bool found = false;
        DWORD bestHeight = 0;
        for (DWORD i = 0; i < device.modeCount; ++i) {
            const SaverModeEntry& m = device.modes[i];
            if (m.height == 400) continue;
            if (!found || m.height < bestHeight) {
                chosen = i;
                bestHeight = m.height;
                found = true;
            } else if (m.height == bestHeight && !Is16Bit(device.modes[chosen].format)) {
                chosen = i;
            }
        }
        return found ? chosen : 0;
    }
    bool found = false;
    for (DWORD i = 0; i < device.modeCount; ++i) {
        const SaverModeEntry& m = device.modes[i];
        if (m.width != desktop.Width || m.height != desktop.Height) continue;
        // Other devices keep the desktop's size. A 32-bit format returns at once; otherwise the
        // first entry of that size is used.
        if (Is32Bit(m.format)) return i;
        if (!found) {
            chosen = i;
            found = true;
        }
    }
    return found ? chosen : 0;
}

// Each step either drops from 32-bit to another format at the same size or lowers the area, so
// repeated calls must end. From 1024x768 in 32-bit the next is 1024x768 in 16-bit, then 800x600,
// if those are listed. False means nothing is left and currentMode is unchanged.
bool CD3DScreensaver::PickSmallerDisplayMode(SaverDeviceRecord* device) {
    const SaverModeEntry current = device->modes[device->currentMode];
    const DWORD area = current.width * current.height;
    bool found = false;
    DWORD best = 0;
    DWORD bestArea = 0;
    bool best32 = false;
    for (DWORD i = 0; i < device->modeCount; ++i) {
        if (i == device->currentMode) continue;
        const SaverModeEntry& m = device->modes[i];
        if (Is32Bit(current.format) && m.width == current.width && m.height == current.height && !Is32Bit(m.format)) {
            device->currentMode = i;
            return true;
        }
        DWORD a = m.width * m.height;
        if (a >= area) continue;
        // With the list sorted, a larger size first enters as 16-bit and its 32-bit twin then
        // replaces it. The area alone would not do this, as both are 480000 at 800x600.
        if (a > bestArea || (Is32Bit(m.format) && !best32)) {
            best = i;
            bestArea = a;
            best32 = Is32Bit(m.format);
            found = true;
        }
    }
    if (!found) return false;
    device->currentMode = best;
    return true;
}

// Judges the adapter's currentDevice, so that must be chosen beforehand. The outputs may already
// be written when E_FAIL is returned; use them only on success.
HRESULT CD3DScreensaver::CheckDeviceCombination(DWORD adapter, D3DFORMAT backBufferFormat, DWORD* behavior,
                                                D3DFORMAT* depthFormat) {
    SaverAdapterRecord* ad = m_Adapters[adapter];
    SaverDeviceRecord* dev = &ad->devices[ad->currentDevice];
    // In a window the back buffer may differ from the desktop's format, so both are passed, with
    // TRUE for windowed.
    HRESULT hr = m_pD3D->CheckDeviceType(adapter, dev->type, ad->desktopMode.Format, backBufferFormat, TRUE);
    if (FAILED(hr)) return hr;
    *behavior = 0;
    bool accepted = false;
    if (dev->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        const DWORD tries[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                               D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING};
        for (DWORD b : tries) {
            // Pure device is skipped unless the caps offer it; the other hardware choices follow
            // in order.
            if (b == tries[0] && !(dev->caps.DevCaps & D3DDEVCAPS_PUREDEVICE)) continue;
            if (CheckDeviceCaps(&dev->caps, b, backBufferFormat) >= 0) {
                *behavior = b;
                accepted = true;
                break;
            }
        }
    }
    if (!accepted && CheckDeviceCaps(&dev->caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, backBufferFormat) >= 0) {
        *behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        accepted = true;
    }
    if (!accepted) return E_FAIL;
    if (m_bMultithreaded) *behavior |= D3DCREATE_MULTITHREADED;
    *depthFormat = D3DFMT_UNKNOWN;
    if (m_bUseDepthBuffer && !PickDepthStencilFormat(adapter, dev->type, backBufferFormat, depthFormat)) return E_FAIL;
    return S_OK;
}

HRESULT CD3DScreensaver::OpenScreenView(ScreenView* view) {
    const DWORD a = view->adapterIndex;
    // With no devices there is nothing to index below, so an empty record is refused first.
    if (a >= m_dwNumAdapters || !m_Adapters[a] || m_Adapters[a]->deviceCount == 0) return E_FAIL;
    SaverAdapterRecord* ad = m_Adapters[a];
    bool found = false;
    bool tookSoftware = false;
    for (DWORD d = 0; d < ad->deviceCount; ++d) {
        D3DDEVTYPE type = ad->devices[d].type;
        // Hardware ends the search unless disabled. Software is kept while the loop goes on, and
        // the reference device is taken only when allowed and no software device was found.
        if (type == D3DDEVTYPE_HAL && !ad->disableHW) {
            ad->currentDevice = d;
            found = true;
            break;
        }
        if (type == D3DDEVTYPE_SW) {
            ad->currentDevice = d;
            found = tookSoftware = true;
        }
        if (type == D3DDEVTYPE_REF && m_bAllowRef && !tookSoftware) {
            ad->currentDevice = d;
            found = true;
        }
    }
    if (!found) return D3DAPPERR_NOHARDWAREDEVICE;
    SaverDeviceRecord* dev = &ad->devices[ad->currentDevice];

    bool stored = false;
    // A width of 0 means no stored choice. A stored mode must match in width, height and format;
    // one that this device lacks falls back to the automatic pick.
    if (ad->userWidth != 0) {
        for (DWORD i = 0; i < dev->modeCount; ++i) {
            const SaverModeEntry& m = dev->modes[i];
            if (m.width == ad->userWidth && m.height == ad->userHeight && m.format == ad->userFormat) {
                dev->currentMode = i;
                stored = true;
                break;
            }
        }
    }
    if (!stored) dev->currentMode = PickAutomaticMode(*dev, ad->desktopMode);

    // Every round rebuilds the parameters from currentMode, because PickSmallerDisplayMode changes
    // it after a failure. When no smaller mode remains, the error of the last attempt is returned.
    for (;;) {
        const SaverModeEntry& mode = dev->modes[dev->currentMode];
        view->deviceType = dev->type;
        view->behavior = mode.behavior;
        view->monitorIndex = ad->monitorIndex;
        D3DPRESENT_PARAMETERS& pp = view->presentParams;
        // Fields not set below stay zero, which for the refresh rate means the adapter's default.
        std::memset(&pp, 0, sizeof pp);
        pp.BackBufferWidth = mode.width;
        pp.BackBufferHeight = mode.height;
        pp.BackBufferFormat = mode.format;
        pp.BackBufferCount = 1;
        pp.MultiSampleType = D3DMULTISAMPLE_NONE;
        pp.SwapEffect = m_SwapEffectFullscreen;
        pp.hDeviceWindow = ad->window;
        pp.Windowed = FALSE;
        pp.EnableAutoDepthStencil = m_bUseDepthBuffer ? TRUE : FALSE;
        pp.AutoDepthStencilFormat = mode.depthStencilFormat;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        HRESULT hr = m_pD3D->CreateDevice(a, view->deviceType, m_hWnd, view->behavior, &pp, &view->device);
        if (SUCCEEDED(hr)) {
            hr = CheckCreatedDevice(view->device);
            if (SUCCEEDED(hr)) return S_OK;
            // A device that the check rejects must be released before the next CreateDevice, and
            // the null pointer tells the frame and closing code that there is none.
            view->device->Release();
            view->device = nullptr;
        }
        if (!PickSmallerDisplayMode(dev)) return hr;
    }
}

HRESULT CD3DScreensaver::OpenWindowedScreenView(ScreenView* view) {
    const DWORD a = view->adapterIndex;
    if (a >= m_dwNumAdapters || !m_Adapters[a] || m_Adapters[a]->deviceCount == 0) return E_FAIL;
    SaverAdapterRecord* ad = m_Adapters[a];
    bool found = false;
    bool tookSoftware = false;
    for (DWORD d = 0; d < ad->deviceCount; ++d) {
        const SaverDeviceRecord& dev = ad->devices[d];
        // usableWindowed records that the desktop's format passed the survey; devices without it
        // are not considered.
        if (!dev.usableWindowed) continue;
        if (dev.type == D3DDEVTYPE_HAL && !ad->disableHW) {
            ad->currentDevice = d;
            found = true;
            break;
        }
        if (dev.type == D3DDEVTYPE_SW) {
            ad->currentDevice = d;
            found = tookSoftware = true;
        }
        if (dev.type == D3DDEVTYPE_REF && m_bAllowRef && !tookSoftware) {
            ad->currentDevice = d;
            found = true;
        }
    }
    if (!found) return D3DAPPERR_NOHARDWAREDEVICE;
    SaverDeviceRecord* dev = &ad->devices[ad->currentDevice];

    // The desktop's format comes first because it needs no colour conversion when presented. If it
    // appears again later in the list, the repeated test does no harm.
    const D3DFORMAT tries[] = {ad->desktopMode.Format, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5,
                               D3DFMT_R5G6B5};
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD behavior = 0;
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    bool ok = false;
    for (D3DFORMAT f : tries) {
        if (SUCCEEDED(CheckDeviceCombination(a, f, &behavior, &depth))) {
            format = f;
            ok = true;
            break;
        }
    }
    if (!ok) return E_FAIL;
    view->deviceType = dev->type;
    view->behavior = behavior;
    view->monitorIndex = ad->monitorIndex;
    D3DPRESENT_PARAMETERS& pp = view->presentParams;
    // The zero width and height make Direct3D take the back buffer size from the client area of
    // m_hWnd.
    std::memset(&pp, 0, sizeof pp);
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = m_SwapEffectWindowed;
    pp.hDeviceWindow = m_hWnd;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = m_bUseDepthBuffer ? TRUE : FALSE;
    pp.AutoDepthStencilFormat = depth;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    // There is no step down here: the window sets the size, so a failure goes straight to the
    // caller.
    return m_pD3D->CreateDevice(a, view->deviceType, m_hWnd, behavior, &pp, &view->device);
}

// Goes through all slots, not just m_dwNumAdapters. Empty ones are null, which free accepts, and
// nulling the freed ones makes a repeated call harmless.
void CD3DScreensaver::FreeAdapterList() {
    for (DWORD a = 0; a < static_cast<DWORD>(kMaxSaverMonitors); ++a) {
        std::free(m_Adapters[a]);
        m_Adapters[a] = nullptr;
    }
    m_dwNumAdapters = 0;
}
