#include "direct3d.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "d3d9/d3d9.h"
#include "device.h"
#include "formats.h"

namespace d3d9impl {

namespace {

struct LayerSettings {
    std::optional<d3d9::Backend> backend;
    std::optional<std::vector<d3d9::AdapterProfile>> adapters;
    bool runtimeAvailable = true;
};

LayerSettings& Settings() {
    static LayerSettings s;
    return s;
}

std::atomic<int> g_liveObjects{0};

const std::vector<D3DFORMAT> kDefaultBackBuffers = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                                    D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
const std::vector<D3DFORMAT> kDefaultDepth = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
const std::vector<D3DFORMAT> kDefaultTextures = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4,
                                                 D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};

bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT f) {
    return std::find(list.begin(), list.end(), f) != list.end();
}

const std::vector<D3DFORMAT>& Or(const std::vector<D3DFORMAT>& list, const std::vector<D3DFORMAT>& fallback) {
    return list.empty() ? fallback : list;
}

void CopyText(char* dst, size_t size, const std::string& src) { std::snprintf(dst, size, "%s", src.c_str()); }

uint64_t Fnv(const std::string& text, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

void CountLiveObject(int delta) { g_liveObjects += delta; }

Direct3D::Direct3D(d3d9::Backend backend, std::vector<d3d9::AdapterProfile> adapters, GlDriverInfo gl)
    : m_backend(backend), m_adapters(std::move(adapters)), m_gl(std::move(gl)) {
    for (d3d9::AdapterProfile& a : m_adapters)
        if (a.modes.empty()) a.modes.push_back(a.desktop);
}

const d3d9::DeviceProfile* Direct3D::FindDevice(UINT adapter, D3DDEVTYPE type) const {
    if (adapter >= m_adapters.size()) return nullptr;
    for (const d3d9::DeviceProfile& d : m_adapters[adapter].devices)
        if (d.type == type) return &d;
    return nullptr;
}

bool Direct3D::BackBufferSupported(const d3d9::DeviceProfile& d, D3DFORMAT display, D3DFORMAT backBuffer) const {
    return Contains(Or(d.backBufferFormats, kDefaultBackBuffers), backBuffer) && DisplayFamily(backBuffer) == display;
}

bool Direct3D::DepthSupported(const d3d9::DeviceProfile& d, D3DFORMAT depth) const {
    return Contains(Or(d.depthStencilFormats, kDefaultDepth), depth);
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) {
    const d3d9::AdapterProfile* a = Adapter(adapter);
    if (!a || !id) return D3DERR_INVALIDCALL;
    std::memset(id, 0, sizeof *id);
    CopyText(id->Driver, sizeof id->Driver, a->driver);
    CopyText(id->Description, sizeof id->Description, a->description);
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\DISPLAY%u", adapter + 1);
    CopyText(id->DeviceName, sizeof id->DeviceName, a->deviceName.empty() ? std::string(name) : a->deviceName);
    id->VendorId = a->vendorId;
    id->DeviceId = a->deviceId;
    uint64_t h1 = Fnv(a->description + "|" + a->driver), h2 = Fnv(std::to_string(adapter), h1);
    id->DeviceIdentifier.Data1 = uint32_t(h1);
    id->DeviceIdentifier.Data2 = uint16_t(h1 >> 32);
    id->DeviceIdentifier.Data3 = uint16_t(h1 >> 48);
    for (int i = 0; i < 8; ++i) id->DeviceIdentifier.Data4[i] = uint8_t(h2 >> (8 * i));
    id->WHQLLevel = (flags & D3DENUM_WHQL_LEVEL) ? 1 : 0;
    return D3D_OK;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    const d3d9::AdapterProfile* a = Adapter(adapter);
    if (!a) return 0;
    return UINT(std::count_if(a->modes.begin(), a->modes.end(),
                              [format](const D3DDISPLAYMODE& m) { return m.Format == format; }));
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) {
    const d3d9::AdapterProfile* a = Adapter(adapter);
    if (!a || !out) return D3DERR_INVALIDCALL;
    UINT n = 0;
    for (const D3DDISPLAYMODE& m : a->modes) {
        if (m.Format != format) continue;
        if (n++ == mode) {
            *out = m;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
    const d3d9::AdapterProfile* a = Adapter(adapter);
    if (!a || !out) return D3DERR_INVALIDCALL;
    *out = a->desktop;
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                                  BOOL windowed) {
    const d3d9::AdapterProfile* a = Adapter(adapter);
    if (!a) return D3DERR_INVALIDCALL;
    const d3d9::DeviceProfile* d = FindDevice(adapter, type);
    if (!d) return D3DERR_NOTAVAILABLE;
    if (windowed ? !d->windowed : !d->fullScreen) return D3DERR_NOTAVAILABLE;
    if (!IsDisplayFormat(display) || (windowed && display == D3DFMT_A2R10G10B10)) return D3DERR_NOTAVAILABLE;
    if (!windowed && GetAdapterModeCount(adapter, display) == 0) return D3DERR_NOTAVAILABLE;
    if (backBuffer == D3DFMT_UNKNOWN && windowed) backBuffer = display;
    return BackBufferSupported(*d, display, backBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE rtype, D3DFORMAT format) {
    if (!Adapter(adapter)) return D3DERR_INVALIDCALL;
    const d3d9::DeviceProfile* d = FindDevice(adapter, type);
    if (!d || !IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
    const DWORD unsupportedQueries = D3DUSAGE_QUERY_LEGACYBUMPMAP | D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE |
                                     D3DUSAGE_QUERY_VERTEXTEXTURE | D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DMAP;
    if (usage & unsupportedQueries) return D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return rtype == D3DRTYPE_SURFACE && DepthSupported(*d, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_RENDERTARGET)
        return rtype == D3DRTYPE_SURFACE && Contains(Or(d->backBufferFormats, kDefaultBackBuffers), format)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)
        return Contains(Or(d->backBufferFormats, kDefaultBackBuffers), format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (rtype == D3DRTYPE_TEXTURE || rtype == D3DRTYPE_SURFACE)
        return Contains(Or(d->textureFormats, kDefaultTextures), format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface, BOOL windowed,
                                             D3DMULTISAMPLE_TYPE ms, DWORD* quality) {
    if (!Adapter(adapter)) return D3DERR_INVALIDCALL;
    const d3d9::DeviceProfile* d = FindDevice(adapter, type);
    if (!d || (windowed ? !d->windowed : !d->fullScreen)) return D3DERR_NOTAVAILABLE;
    bool depth = IsDepthFormat(surface);
    if (depth ? !DepthSupported(*d, surface) : !Contains(Or(d->backBufferFormats, kDefaultBackBuffers), surface))
        return D3DERR_NOTAVAILABLE;
    for (const auto& c : d->multiSampleConflicts)
        if (c.first == surface && c.second == ms) return D3DERR_NOTAVAILABLE;
    DWORD levels = 0;
    if (d->multiSampleTypes.empty()) {
        if (ms == D3DMULTISAMPLE_NONE) levels = 1;
    } else {
        for (const auto& t : d->multiSampleTypes)
            if (t.first == ms) levels = t.second;
    }
    if (levels == 0) return D3DERR_NOTAVAILABLE;
    if (quality) *quality = levels;
    return D3D_OK;
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTarget,
                                         D3DFORMAT depth) {
    if (!Adapter(adapter)) return D3DERR_INVALIDCALL;
    const d3d9::DeviceProfile* d = FindDevice(adapter, type);
    if (!d || !IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
    return DepthSupported(*d, depth) && Contains(Or(d->backBufferFormats, kDefaultBackBuffers), renderTarget)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (!Adapter(adapter) || !caps) return D3DERR_INVALIDCALL;
    const d3d9::DeviceProfile* d = FindDevice(adapter, type);
    if (!d) return D3DERR_NOTAVAILABLE;
    *caps = StandardCaps(adapter, type, m_gl);
    if (d->adjustCaps) d->adjustCaps(*caps);
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HMONITOR Direct3D::GetAdapterMonitor(UINT adapter) {
    const d3d9::AdapterProfile* a = Adapter(adapter);
    if (!a) return nullptr;
    return a->monitor ? a->monitor : reinterpret_cast<HMONITOR>(uintptr_t(adapter) + 1);
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                               IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!Adapter(adapter) || !pp) return D3DERR_INVALIDCALL;
    if (!FindDevice(adapter, type)) return D3DERR_NOTAVAILABLE;
    Device* device = nullptr;
    HRESULT hr = Device::Create(this, adapter, type, focus, flags, pp, &device);
    if (FAILED(hr)) return hr;
    *out = device;
    return D3D_OK;
}

}  // namespace d3d9impl

namespace d3d9 {

using d3d9impl::Settings;

void SetBackend(Backend backend) { Settings().backend = backend; }

Backend GetBackend() {
    if (Settings().backend) return *Settings().backend;
    const char* env = std::getenv("AQUA_D3D9_BACKEND");
    return env && std::strcmp(env, "recording") == 0 ? Backend::Recording : Backend::OpenGL;
}

void SetAdapterProfiles(std::vector<AdapterProfile> adapters) { Settings().adapters = std::move(adapters); }
void ClearAdapterProfiles() { Settings().adapters.reset(); }
void SetRuntimeAvailable(bool available) { Settings().runtimeAvailable = available; }
unsigned LiveObjectCount() { return unsigned(d3d9impl::g_liveObjects.load()); }

IDirect3D9* CreateDirect3D(Backend backend, const std::vector<AdapterProfile>* adapters) {
    d3d9impl::GlDriverInfo gl;
    if (backend == Backend::OpenGL) {
        gl = d3d9impl::ProbeGlDriver();
        if (!gl.available && !adapters) {
            // Windows can still bring a context of their own; headless devices cannot.
            gl.maxTextureSize = 4096;
        }
    } else {
        gl.available = false;
        gl.maxTextureSize = 4096;
        gl.maxAnisotropy = 16;
    }
    std::vector<AdapterProfile> list = adapters ? *adapters : d3d9impl::RealAdapters(gl);
    if (!adapters && backend == Backend::Recording)
        for (AdapterProfile& a : list) a.description = "Recording device";
    return new d3d9impl::Direct3D(backend, std::move(list), std::move(gl));
}

}  // namespace d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || !d3d9impl::Settings().runtimeAvailable) return nullptr;
    const auto& scripted = d3d9impl::Settings().adapters;
    return d3d9::CreateDirect3D(d3d9::GetBackend(), scripted ? &*scripted : nullptr);
}
