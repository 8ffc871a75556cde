#include <SDL.h>

#include <cstdio>

#include "direct3d.h"
#include "win32/monitor.h"
#include "win32/sdl_window.h"
#include "win32/window.h"

namespace d3d9impl {

namespace {

D3DFORMAT FormatOfSdl(uint32_t sdlFormat) {
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
        case 24:
        case 32: return SDL_PIXELFORMAT_ARGB2101010 == sdlFormat ? D3DFMT_A2R10G10B10 : D3DFMT_X8R8G8B8;
        case 30: return D3DFMT_A2R10G10B10;
        case 16: return D3DFMT_R5G6B5;
        case 15: return D3DFMT_X1R5G5B5;
        default: return D3DFMT_UNKNOWN;
    }
}

bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate && a.Format == b.Format;
}

d3d9::AdapterProfile HeadlessAdapter(const GlDriverInfo& gl) {
    d3d9::AdapterProfile a;
    a.description = gl.available ? gl.renderer : "OpenGL";
    a.driver = gl.available ? gl.vendor + " OpenGL " + gl.version : "OpenGL";
    a.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    a.modes = {a.desktop};
    return a;
}

}  // namespace

std::vector<d3d9::AdapterProfile> RealAdapters(const GlDriverInfo& gl) {
    std::vector<d3d9::AdapterProfile> adapters;
    if (!win32::EnsureVideo()) {
        adapters.push_back(HeadlessAdapter(gl));
        return adapters;
    }
    int displays = SDL_GetNumVideoDisplays();
    // A screen split into more monitors than SDL's displays: one adapter per monitor, on its own size.
    const int monitors = GetSystemMetrics(SM_CMONITORS);
    if (monitors > displays) {
        for (int i = 0; i < monitors; ++i) {
            DISPLAY_DEVICEW device = {};
            device.cb = sizeof device;
            DEVMODEW mode = {};
            mode.dmSize = sizeof mode;
            if (!EnumDisplayDevicesW(nullptr, DWORD(i), &device, 0) ||
                !EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode))
                break;
            d3d9::AdapterProfile a = HeadlessAdapter(gl);
            a.desktop = {UINT(mode.dmPelsWidth), UINT(mode.dmPelsHeight), UINT(mode.dmDisplayFrequency),
                         mode.dmBitsPerPel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
            a.modes = {a.desktop};
            adapters.push_back(a);
        }
        if (!adapters.empty()) return adapters;
    }
    for (int i = 0; i < displays; ++i) {
        d3d9::AdapterProfile a = HeadlessAdapter(gl);
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(i, &desktop) == 0) {
            D3DFORMAT f = FormatOfSdl(desktop.format);
            a.desktop = {UINT(desktop.w), UINT(desktop.h), UINT(desktop.refresh_rate),
                         f == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : f};
        }
        a.modes.clear();
        int count = SDL_GetNumDisplayModes(i);
        for (int m = 0; m < count; ++m) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(i, m, &mode) != 0) continue;
            D3DFORMAT f = FormatOfSdl(mode.format);
            if (f == D3DFMT_UNKNOWN) continue;
            D3DDISPLAYMODE d = {UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate), f};
            bool seen = false;
            for (const D3DDISPLAYMODE& e : a.modes) seen = seen || SameMode(e, d);
            if (!seen) a.modes.push_back(d);
        }
        bool hasDesktop = false;
        for (const D3DDISPLAYMODE& e : a.modes) hasDesktop = hasDesktop || SameMode(e, a.desktop);
        if (!hasDesktop) a.modes.push_back(a.desktop);
        adapters.push_back(a);
    }
    if (adapters.empty()) adapters.push_back(HeadlessAdapter(gl));
    return adapters;
}

}  // namespace d3d9impl
