// Monitors and display devices from SDL's displays; one 1024 x 768 monitor without a video driver.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/monitor.h"
#include "win32/sdl_window.h"
#include "win32/text.h"
#include "win32/utf.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

struct Display {
    RECT bounds;
    RECT work;
    std::u16string name;
    int bits;
    int refresh;
};

std::vector<Display> Displays() {
    std::vector<Display> out;
    if (VideoRunning()) {
        int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect b, u;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            SDL_DisplayMode m{};
            SDL_GetDesktopDisplayMode(i, &m);
            const char* name = SDL_GetDisplayName(i);
            int bits = SDL_BITSPERPIXEL(m.format);
            out.push_back(Display{RECT{b.x, b.y, b.x + b.w, b.y + b.h}, RECT{u.x, u.y, u.x + u.w, u.y + u.h},
                                  win32::Utf8ToUtf16(name ? name : "Display"), bits == 24 || bits == 0 ? 32 : bits,
                                  m.refresh_rate});
        }
    }
    // A server that splits its outputs into more monitors than SDL's displays: its monitors, each with the
    // depth and rate of the display that holds it.
    if (!out.empty()) {
        std::vector<RECT> split = X11MonitorRects();
        if (split.size() > out.size()) {
            std::vector<Display> monitors;
            for (size_t i = 0; i < split.size(); ++i) {
                const RECT& r = split[i];
                Display holder = out[0];
                for (const Display& d : out)
                    if (r.left >= d.bounds.left && r.left < d.bounds.right && r.top >= d.bounds.top &&
                        r.top < d.bounds.bottom)
                        holder = d;
                RECT work{std::max(r.left, holder.work.left), std::max(r.top, holder.work.top),
                          std::min(r.right, holder.work.right), std::min(r.bottom, holder.work.bottom)};
                if (work.right <= work.left || work.bottom <= work.top) work = r;
                monitors.push_back(Display{r, work, holder.name, holder.bits, holder.refresh});
            }
            out = std::move(monitors);
        }
    }
    if (out.empty()) out.push_back(Display{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 768}, u"Display", 32, 60});
    // The primary display is the one at the origin; Windows puts it first.
    std::stable_sort(out.begin(), out.end(), [](const Display& a, const Display& b) {
        return (a.bounds.left == 0 && a.bounds.top == 0) > (b.bounds.left == 0 && b.bounds.top == 0);
    });
    return out;
}

HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(uintptr_t(index + 1)); }

int Overlap(const RECT& a, const RECT& b) {
    LONG w = std::min(a.right, b.right) - std::max(a.left, b.left);
    LONG h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? int(std::min<int64_t>(int64_t(w) * h, 0x7FFFFFFF)) : 0;
}

int64_t Distance(const RECT& r, POINT p) {
    int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

HMONITOR FromRect(const RECT& r, DWORD flags) {
    auto d = Displays();
    int best = 0;
    size_t bestIndex = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        int o = Overlap(d[i].bounds, r);
        if (o > best) best = o, bestIndex = i;
    }
    if (best > 0) return HandleOf(bestIndex);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
    if (flags == MONITOR_DEFAULTTONEAREST) {
        POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        int64_t bestDistance = INT64_MAX;
        for (size_t i = 0; i < d.size(); ++i) {
            int64_t dist = Distance(d[i].bounds, c);
            if (dist < bestDistance) bestDistance = dist, bestIndex = i;
        }
        return HandleOf(bestIndex);
    }
    return nullptr;
}

std::u16string DeviceName(size_t index) { return u"\\\\.\\DISPLAY" + win32::Utf8ToUtf16(std::to_string(index + 1)); }

}  // namespace

RECT VirtualScreenRect() {
    auto d = Displays();
    RECT all = d[0].bounds;
    for (auto& x : d) {
        all.left = std::min(all.left, x.bounds.left);
        all.top = std::min(all.top, x.bounds.top);
        all.right = std::max(all.right, x.bounds.right);
        all.bottom = std::max(all.bottom, x.bounds.bottom);
    }
    return all;
}

int MonitorCount() { return (int)Displays().size(); }

}  // namespace win32::detail

using namespace win32::detail;

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect) return nullptr;
    return FromRect(*rect, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return FromRect(r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : FromRect(RECT{0, 0, 1, 1}, MONITOR_DEFAULTTOPRIMARY);
    if (IsIconic(hwnd)) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(hwnd, &wp);
        r = wp.rcNormalPosition;
    }
    return FromRect(r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto d = Displays();
    uintptr_t index = reinterpret_cast<uintptr_t>(monitor);
    if (index == 0 || index > d.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Display& x = d[index - 1];
    info->rcMonitor = x.bounds;
    info->rcWork = x.work;
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW))
        lstrcpynW(reinterpret_cast<MONITORINFOEXW*>(info)->szDevice, DeviceName(index - 1).c_str(), CCHDEVICENAME);
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
    if (hdc || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto d = Displays();
    for (size_t i = 0; i < d.size(); ++i) {
        RECT r = d[i].bounds;
        if (clip) {
            if (!Overlap(r, *clip)) continue;
            r = RECT{std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
                     std::min(r.bottom, clip->bottom)};
        }
        if (!proc(HandleOf(i), nullptr, &r, data)) return FALSE;
    }
    return TRUE;
}

BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* info, DWORD flags) {
    if (!info || info->cb < sizeof(DISPLAY_DEVICEW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto d = Displays();
    DWORD cb = info->cb;
    *info = DISPLAY_DEVICEW{};
    info->cb = cb;
    if (!device) {
        if (index >= d.size()) return FALSE;
        lstrcpynW(info->DeviceName, DeviceName(index).c_str(), 32);
        lstrcpynW(info->DeviceString, d[index].name.c_str(), 128);
        info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        return TRUE;
    }
    for (size_t i = 0; i < d.size(); ++i) {
        if (lstrcmpiW(device, DeviceName(i).c_str()) != 0) continue;
        if (index != 0) return FALSE;
        std::u16string name = DeviceName(i) + u"\\Monitor0";
        lstrcpynW(info->DeviceName, name.c_str(), 32);
        lstrcpynW(info->DeviceString, d[i].name.c_str(), 128);
        info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
        return TRUE;
    }
    return FALSE;
}

BOOL EnumDisplaySettingsExW(LPCWSTR device, DWORD modeNumber, DEVMODEW* mode, DWORD flags) {
    if (!mode) return FALSE;
    auto d = Displays();
    size_t index = 0;
    if (device) {
        bool found = false;
        for (size_t i = 0; i < d.size(); ++i)
            if (lstrcmpiW(device, DeviceName(i).c_str()) == 0) index = i, found = true;
        if (!found) return FALSE;
    }
    WORD size = mode->dmSize;
    *mode = DEVMODEW{};
    mode->dmSize = size ? size : sizeof(DEVMODEW);
    mode->dmSpecVersion = 0x0401;
    lstrcpynW(mode->dmDeviceName, DeviceName(index).c_str(), CCHDEVICENAME);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_POSITION | DM_DISPLAYFLAGS;
    if (modeNumber == ENUM_CURRENT_SETTINGS || modeNumber == ENUM_REGISTRY_SETTINGS) {
        const Display& x = d[index];
        mode->dmPosition = POINTL{x.bounds.left, x.bounds.top};
        mode->dmPelsWidth = DWORD(x.bounds.right - x.bounds.left);
        mode->dmPelsHeight = DWORD(x.bounds.bottom - x.bounds.top);
        mode->dmBitsPerPel = DWORD(x.bits);
        mode->dmDisplayFrequency = DWORD(x.refresh);
        return TRUE;
    }
    if (!VideoRunning()) {
        if (modeNumber != 0) return FALSE;
        return EnumDisplaySettingsExW(device, ENUM_CURRENT_SETTINGS, mode, flags);
    }
    // SDL's display numbers follow its own order; find the display with these bounds.
    int sdlIndex = -1;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0 && b.x == d[index].bounds.left && b.y == d[index].bounds.top) sdlIndex = i;
    }
    if (sdlIndex < 0 || (int)modeNumber >= SDL_GetNumDisplayModes(sdlIndex)) return FALSE;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(sdlIndex, (int)modeNumber, &m) != 0) return FALSE;
    int bits = SDL_BITSPERPIXEL(m.format);
    mode->dmPelsWidth = DWORD(m.w);
    mode->dmPelsHeight = DWORD(m.h);
    mode->dmBitsPerPel = DWORD(bits == 24 || bits == 0 ? 32 : bits);
    mode->dmDisplayFrequency = DWORD(m.refresh_rate);
    mode->dmPosition = POINTL{d[index].bounds.left, d[index].bounds.top};
    return TRUE;
}

BOOL EnumDisplaySettingsW(LPCWSTR device, DWORD modeNumber, DEVMODEW* mode) {
    return EnumDisplaySettingsExW(device, modeNumber, mode, 0);
}
