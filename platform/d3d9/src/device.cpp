#include "device.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win32/debug.h"
#include "d3d9/d3d9.h"
#include "d3d9/layer.h"
#include "formats.h"
#include "unsupported.h"
#include "win32/sdl_window.h"
#include "win32/utf.h"
#include "win32/window.h"

namespace d3d9impl {

Device::Device(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, bool recording)
    : m_d3d(d3d), m_adapter(adapter), m_type(type), m_focus(focus), m_flags(flags) {
    m_d3d->AddRef();
    if (recording) m_recording = std::make_unique<d3d9::Recording>();
}

Device::~Device() {
    if (m_recordingBlock) {
        StateBlock* block = m_recordingBlock;
        m_recordingBlock = nullptr;
        block->Release();
    }
    UnbindAll(m_state);
    if (m_backBuffer) {
        PlainSurface* surface = m_backBuffer;
        m_backBuffer = nullptr;
        surface->BindingRelease();
    }
    // Objects only the device kept alive are gone now; anything left outlives the device.
    std::vector<DeviceChild*> left(m_children.begin(), m_children.end());
    for (DeviceChild* child : left) child->Detach();
    m_children.clear();
    m_backend.reset();
    if (m_cursor) SDL_FreeCursor(m_cursor);
    m_d3d->Release();
}

HRESULT Device::Create(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                       Device** out) {
    const DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING) return D3DERR_INVALIDCALL;
    if (flags & D3DCREATE_ADAPTERGROUP_DEVICE) ReportUnsupported("adapter group devices");
    Device* device = new Device(d3d, adapter, type, focus, flags, d3d->GetBackendKind() == d3d9::Backend::Recording);
    D3DPRESENT_PARAMETERS copy = *pp;
    HRESULT hr = device->ValidatePresentParameters(copy);
    if (SUCCEEDED(hr)) {
        device->m_backend = device->m_recording ? CreateNullBackend() : CreateGlBackend();
        hr = device->CreateSwapChain(copy);
    }
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    d3d->GetDeviceCaps(adapter, type, &device->m_caps);
    device->m_pp = copy;
    *pp = copy;
    device->ResetState();
    device->Log("CreateDevice(%u, %u, %ux%u, %s)", adapter, unsigned(type), copy.BackBufferWidth, copy.BackBufferHeight,
                copy.Windowed ? "windowed" : "full screen");
    *out = device;
    return D3D_OK;
}

HRESULT Device::ValidatePresentParameters(D3DPRESENT_PARAMETERS& pp) const {
    const d3d9::AdapterProfile* adapter = m_d3d->Adapter(m_adapter);
    const d3d9::DeviceProfile* profile = m_d3d->FindDevice(m_adapter, m_type);
    if (!adapter || !profile) return D3DERR_INVALIDCALL;
    if (pp.BackBufferCount == 0) pp.BackBufferCount = 1;
    if (pp.BackBufferCount > 3) return D3DERR_INVALIDCALL;
    if (pp.BackBufferCount > 1) {
        ReportUnsupported("more than one back buffer (one is used)");
        pp.BackBufferCount = 1;
    }
    if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
    HWND window = pp.hDeviceWindow ? pp.hDeviceWindow : m_focus;
    if (pp.Windowed) {
        if (pp.FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
        if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
            RECT client{};
            if (!window || !GetClientRect(window, &client)) return D3DERR_INVALIDCALL;
            if (pp.BackBufferWidth == 0) pp.BackBufferWidth = UINT(client.right > 0 ? client.right : 1);
            if (pp.BackBufferHeight == 0) pp.BackBufferHeight = UINT(client.bottom > 0 ? client.bottom : 1);
        }
        if (pp.BackBufferFormat == D3DFMT_UNKNOWN) pp.BackBufferFormat = adapter->desktop.Format;
        if (FAILED(m_d3d->CheckDeviceType(m_adapter, m_type, adapter->desktop.Format, pp.BackBufferFormat, TRUE)))
            return D3DERR_NOTAVAILABLE;
    } else {
        bool found = false;
        for (const D3DDISPLAYMODE& m : adapter->modes)
            found = found || (m.Width == pp.BackBufferWidth && m.Height == pp.BackBufferHeight &&
                              m.Format == DisplayFamily(pp.BackBufferFormat) &&
                              (pp.FullScreen_RefreshRateInHz == 0 || m.RefreshRate == pp.FullScreen_RefreshRateInHz));
        if (!found) return D3DERR_INVALIDCALL;
        if (FAILED(m_d3d->CheckDeviceType(m_adapter, m_type, DisplayFamily(pp.BackBufferFormat), pp.BackBufferFormat,
                                          FALSE)))
            return D3DERR_NOTAVAILABLE;
    }
    if (pp.BackBufferWidth > m_d3d->Gl().maxTextureSize || pp.BackBufferHeight > m_d3d->Gl().maxTextureSize)
        return D3DERR_INVALIDCALL;
    if (pp.EnableAutoDepthStencil && !m_d3d->DepthSupported(*profile, pp.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    DWORD levels = 0;
    if (FAILED(m_d3d->CheckDeviceMultiSampleType(m_adapter, m_type, pp.BackBufferFormat, pp.Windowed,
                                                 pp.MultiSampleType, &levels)) ||
        pp.MultiSampleQuality >= levels)
        return D3DERR_INVALIDCALL;
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE) ReportUnsupported("multisampling (drawn without)");
    switch (pp.PresentationInterval) {
        case D3DPRESENT_INTERVAL_DEFAULT:
        case D3DPRESENT_INTERVAL_ONE:
        case D3DPRESENT_INTERVAL_IMMEDIATE: break;
        case D3DPRESENT_INTERVAL_TWO:
        case D3DPRESENT_INTERVAL_THREE:
        case D3DPRESENT_INTERVAL_FOUR:
            if (pp.Windowed) return D3DERR_INVALIDCALL;
            ReportUnsupported("present intervals above one (one is used)");
            break;
        default: return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT Device::CreateSwapChain(const D3DPRESENT_PARAMETERS& pp) {
    SwapChainDesc desc;
    desc.width = pp.BackBufferWidth;
    desc.height = pp.BackBufferHeight;
    desc.format = pp.BackBufferFormat;
    desc.depthBuffer = pp.EnableAutoDepthStencil != FALSE;
    desc.depthFormat = pp.AutoDepthStencilFormat;
    desc.windowed = pp.Windowed != FALSE;
    desc.window = pp.hDeviceWindow ? pp.hDeviceWindow : m_focus;
    desc.presentInterval = pp.PresentationInterval;
    desc.refreshRate = pp.FullScreen_RefreshRateInHz;
    desc.preserveBackBuffer = pp.SwapEffect == D3DSWAPEFFECT_COPY;
    HRESULT hr = m_backend->CreateSwapChain(desc);
    if (FAILED(hr)) return hr;
    if (m_backBuffer) m_backBuffer->BindingRelease();
    m_backBuffer = new PlainSurface(this, pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat, D3DPOOL_DEFAULT,
                                    true, (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    m_backBuffer->BindingAddRef();
    return D3D_OK;
}

void Device::ResetState() {
    UnbindAll(m_state);
    SetDefaultState(m_state, m_pp.EnableAutoDepthStencil != FALSE, m_pp.BackBufferWidth, m_pp.BackBufferHeight);
    m_inScene = false;
}

bool Device::FullScreenWindowHidden() const {
    if (m_recording || m_pp.Windowed) return false;
    SDL_Window* window = win32::GetSdlWindow(m_pp.hDeviceWindow ? m_pp.hDeviceWindow : m_focus);
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

HRESULT Device::TestCooperativeLevel() {
    // A full-screen device lost by minimising can be reset once its window is back.
    if (m_loss == Loss::Lost && m_lostByWindow && !FullScreenWindowHidden()) m_loss = Loss::NotReset;
    switch (m_loss) {
        case Loss::None: return D3D_OK;
        case Loss::Lost: return D3DERR_DEVICELOST;
        default: return D3DERR_DEVICENOTRESET;
    }
}

void Device::Lose() {
    if (m_loss == Loss::None) m_loss = Loss::Lost;
    m_lostByWindow = false;
    Log("DeviceLost");
}

void Device::EndLoss() {
    if (m_loss == Loss::Lost) m_loss = Loss::NotReset;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
    if (!pp || m_recordingBlock) return D3DERR_INVALIDCALL;
    if (m_loss == Loss::Lost) return D3DERR_DEVICELOST;
    std::string held;
    unsigned holders = 0;
    for (DeviceChild* child : m_children) {
        if (!child->BlocksReset()) continue;
        if (holders++ < 8) held += std::string(held.empty() ? "" : ", ") + child->Label();
    }
    if (holders > 0) {
        std::string line = "Direct3D layer: Reset refused: " + std::to_string(holders) +
                           " default-pool resources, state blocks or back-buffer references are still held (" + held +
                           ")";
        win32::ReportFromLayer(win32::LayerReportLevel::Error, win32::Utf8ToUtf16(line));
        m_loss = Loss::NotReset;
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS copy = *pp;
    HRESULT hr = ValidatePresentParameters(copy);
    if (SUCCEEDED(hr)) hr = CreateSwapChain(copy);
    if (FAILED(hr)) {
        m_loss = Loss::NotReset;
        return hr;
    }
    m_pp = copy;
    *pp = copy;
    ResetState();
    m_loss = Loss::None;
    if (m_recording) ++m_recording->resets;
    Log("Reset(%ux%u, %s)", copy.BackBufferWidth, copy.BackBufferHeight, copy.Windowed ? "windowed" : "full screen");
    return D3D_OK;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND overrideWindow, const RGNDATA* dirty) {
    if (m_loss != Loss::None) return D3DERR_DEVICELOST;
    if (FullScreenWindowHidden()) {
        // Full screen given up (the window was minimised, as switching to another program does).
        Lose();
        m_lostByWindow = true;
        return D3DERR_DEVICELOST;
    }
    if (source || dest || overrideWindow || dirty)
        ReportUnsupported("Present with rectangles, another window or a dirty region (the whole back buffer is shown)");
    if (m_recording) ++m_recording->presents;
    Log("Present");
    return m_backend->Present();
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !m_backBuffer) return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *out = m_backBuffer;
    return D3D_OK;
}

HRESULT Device::GetDirect3D(IDirect3D9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    m_d3d->AddRef();
    *out = m_d3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    if (swapChain != 0 || !mode) return D3DERR_INVALIDCALL;
    if (m_pp.Windowed) return m_d3d->GetAdapterDisplayMode(m_adapter, mode);
    *mode = {m_pp.BackBufferWidth, m_pp.BackBufferHeight, m_pp.FullScreen_RefreshRateInHz,
             DisplayFamily(m_pp.BackBufferFormat)};
    return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) {
    if (!p) return D3DERR_INVALIDCALL;
    *p = {m_adapter, m_type, m_focus, m_flags};
    return D3D_OK;
}

HRESULT Device::SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface9* bitmap) {
    if (!bitmap) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    bitmap->GetDesc(&desc);
    if (desc.Format != D3DFMT_A8R8G8B8 || desc.Width == 0 || desc.Height == 0 || hotX >= desc.Width ||
        hotY >= desc.Height || desc.Width > 256 || desc.Height > 256)
        return D3DERR_INVALIDCALL;
    Log("SetCursorProperties(%u, %u, %ux%u)", hotX, hotY, desc.Width, desc.Height);
    if (m_recording || !win32::HasDisplay()) return D3D_OK;
    D3DLOCKED_RECT locked;
    if (FAILED(bitmap->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, int(desc.Width), int(desc.Height), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (image) {
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(static_cast<uint8_t*>(image->pixels) + y * image->pitch,
                        static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
    }
    bitmap->UnlockRect();
    if (!image) return D3DERR_INVALIDCALL;
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, int(hotX), int(hotY));
    SDL_FreeSurface(image);
    if (!cursor) return D3DERR_INVALIDCALL;
    if (m_cursor) {
        if (SDL_GetCursor() == m_cursor) SDL_SetCursor(cursor);
        SDL_FreeCursor(m_cursor);
    }
    m_cursor = cursor;
    return D3D_OK;
}

void Device::SetCursorPosition(int x, int y, DWORD flags) {
    // The device cursor is the desktop's cursor image, which follows the mouse by itself.
    Log("SetCursorPosition(%d, %d, %u)", x, y, unsigned(flags));
}

BOOL Device::ShowCursor(BOOL show) {
    BOOL previous = m_cursorShown ? TRUE : FALSE;
    m_cursorShown = show != FALSE;
    Log("ShowCursor(%d)", show ? 1 : 0);
    // In a window the system cursor stays the window layer's; full screen shows the device cursor.
    if (!m_recording && !m_pp.Windowed && win32::HasDisplay()) {
        if (m_cursorShown && m_cursor) SDL_SetCursor(m_cursor);
        SDL_ShowCursor(m_cursorShown ? SDL_ENABLE : SDL_DISABLE);
    }
    return previous;
}

void Device::Log(const char* format, ...) {
    if (!m_recording) return;
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    m_recording->calls.emplace_back(buf);
}

}  // namespace d3d9impl

namespace d3d9 {

void LoseDevice(IDirect3DDevice9* device) {
    if (device) d3d9impl::DeviceOf(device)->Lose();
}

void EndDeviceLoss(IDirect3DDevice9* device) {
    if (device) d3d9impl::DeviceOf(device)->EndLoss();
}

Recording* GetRecording(IDirect3DDevice9* device) {
    return device ? d3d9impl::DeviceOf(device)->GetRecording() : nullptr;
}

}  // namespace d3d9
