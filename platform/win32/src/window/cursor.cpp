// Cursor and icon handles, the current cursor and its show count, the cursor position and clipping.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "win32/cursor.h"
#include "win32/resources.h"
#include "win32/sdl_window.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

struct CursorObject {
    bool system = false;
    WORD systemId = 0;
    bool icon = false;
    win32::CursorImage image;
    SDL_Cursor* sdl = nullptr;
    HMODULE module = nullptr;
    std::u16string resourceKey;
};

struct CursorState {
    std::map<uintptr_t, std::unique_ptr<CursorObject>> objects;
    uintptr_t next = 0x20010;
    HCURSOR current = nullptr;
    bool currentSet = false;
    int showCount = 0;
    POINT pos{0, 0};
    bool clipped = false;
    RECT clip{};
    bool refreshPending = false;
};

CursorState& C() {
    static CursorState* s = new CursorState;
    return *s;
}

CursorObject* Lookup(HCURSOR h) {
    auto it = C().objects.find(reinterpret_cast<uintptr_t>(h));
    return it == C().objects.end() ? nullptr : it->second.get();
}

HCURSOR Add(std::unique_ptr<CursorObject> o) {
    HCURSOR h = reinterpret_cast<HCURSOR>(C().next);
    C().next += 4;
    C().objects[reinterpret_cast<uintptr_t>(h)] = std::move(o);
    return h;
}

SDL_SystemCursor SdlSystemCursor(WORD id) {
    switch (id) {
        case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
        case 32514: return SDL_SYSTEM_CURSOR_WAIT;
        case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
        case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
        case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
        case 32640:
        case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
        case 32648: return SDL_SYSTEM_CURSOR_NO;
        case 32649: return SDL_SYSTEM_CURSOR_HAND;
        case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

SDL_Cursor* SdlCursorOf(CursorObject& o) {
    if (o.sdl || !VideoRunning()) return o.sdl;
    if (o.system) {
        o.sdl = SDL_CreateSystemCursor(SdlSystemCursor(o.systemId));
    } else if (!o.image.pixels.empty()) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(o.image.pixels.data(), o.image.width, o.image.height, 32,
                                                            o.image.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            o.sdl = SDL_CreateColorCursor(s, o.image.hotspotX, o.image.hotspotY);
            SDL_FreeSurface(s);
        }
    }
    return o.sdl;
}

std::u16string KeyOf(HMODULE module, LPCWSTR name, bool icon) {
    std::u16string k = icon ? u"I:" : u"C:";
    k += std::u16string(1, char16_t(reinterpret_cast<uintptr_t>(module) & 0xFFFF));
    k += std::u16string(1, char16_t((reinterpret_cast<uintptr_t>(module) >> 16) & 0xFFFF));
    if (IS_INTRESOURCE(name))
        k += u"#" + std::u16string(1, char16_t(reinterpret_cast<uintptr_t>(name)));
    else
        for (const char16_t* p = name; *p; ++p) k += (*p >= 'a' && *p <= 'z') ? char16_t(*p - 32) : *p;
    return k;
}

HCURSOR LoadSystem(WORD id, bool icon) {
    for (auto& [h, o] : C().objects)
        if (o->system && o->systemId == id && o->icon == icon) return reinterpret_cast<HCURSOR>(h);
    bool knownCursor = (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
    bool knownIcon = id >= 32512 && id <= 32518;
    if (icon ? !knownIcon : !knownCursor) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto o = std::make_unique<CursorObject>();
    o->system = true;
    o->systemId = id;
    o->icon = icon;
    return Add(std::move(o));
}

// The group entry closest to 32 x 32, then the deepest colour.
HCURSOR LoadFromResources(HMODULE module, LPCWSTR name, bool icon) {
    std::u16string key = KeyOf(module, name, icon);
    for (auto& [h, o] : C().objects)
        if (!o->system && o->resourceKey == key) return reinterpret_cast<HCURSOR>(h);
    auto group = win32::FindResourceBytes(module, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, name);
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const BYTE* g = group->data();
    size_t size = group->size();
    if (size < 6 || g[2] != (icon ? 1 : 2) || g[3] != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    size_t count = g[4] | (g[5] << 8);
    if (count == 0 || size < 6 + count * 14) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    int bestScore = 1 << 30;
    WORD bestId = 0;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* e = g + 6 + i * 14;
        int width, height, bits;
        if (icon) {
            width = e[0] ? e[0] : 256;
            height = e[1] ? e[1] : 256;
            bits = e[6] | (e[7] << 8);
        } else {
            width = e[0] | (e[1] << 8);
            height = (e[2] | (e[3] << 8)) / 2;
            bits = e[6] | (e[7] << 8);
        }
        int score = std::abs(width - 32) * 64 + std::abs(height - 32) * 64 + (32 - std::min(bits, 32));
        if (score < bestScore) {
            bestScore = score;
            bestId = WORD(e[12] | (e[13] << 8));
        }
    }
    auto image = win32::FindResourceBytes(module, icon ? RT_ICON : RT_CURSOR, MAKEINTRESOURCEW(bestId));
    auto o = std::make_unique<CursorObject>();
    if (!image || !win32::DecodeCursorResource(image->data(), image->size(), !icon, o->image)) {
        SetLastError(image ? ERROR_INVALID_DATA : ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    o->icon = icon;
    o->module = module;
    o->resourceKey = key;
    return Add(std::move(o));
}

// The arrow until the program sets a cursor.
HCURSOR Current() {
    if (!C().currentSet) {
        C().current = LoadSystem(32512, false);
        C().currentSet = true;
    }
    return C().current;
}

bool Visible() { return C().showCount >= 0 && Current() != nullptr; }

HWND WindowUnder(POINT p) {
    HWND best = nullptr;
    for (HWND h : AllWindows()) {
        Window* w = FindQuiet(h);
        if (!w || (w->style & WS_CHILD) || !w->sdl || !IsWindowVisible(h) || w->minimized) continue;
        POINT o = ClientOriginOnScreen(*w);
        RECT c = ClientRectOf(*w);
        if (p.x >= o.x && p.y >= o.y && p.x < o.x + c.right && p.y < o.y + c.bottom) {
            best = h;
            if (h == GetActiveWindow()) break;
        }
    }
    return best;
}

POINT Clamp(POINT p) {
    if (!C().clipped) return p;
    const RECT& r = C().clip;
    p.x = std::clamp<LONG>(p.x, r.left, std::max(r.left, r.right - 1));
    p.y = std::clamp<LONG>(p.y, r.top, std::max(r.top, r.bottom - 1));
    return p;
}

}  // namespace

void CursorMovedByDesktop(int screenX, int screenY) { C().pos = Clamp(POINT{screenX, screenY}); }

void ApplyCursorToDesktop() {
    if (!VideoRunning()) return;
    if (Visible()) {
        if (CursorObject* o = Lookup(C().current))
            if (SDL_Cursor* s = SdlCursorOf(*o)) SDL_SetCursor(s);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void ProcessCursorRefresh() {
    if (!C().refreshPending) return;
    C().refreshPending = false;
    HWND h = WindowUnder(C().pos);
    if (!h) return;
    Window* w = FindQuiet(h);
    if (!w || !IsWindowEnabled(h)) return;
    POINT p = C().pos;
    ScreenToClient(h, &p);
    SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (!FindQuiet(h)) return;
    MSG m{h, WM_MOUSEMOVE, MouseKeyFlags(true), MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y), Now(), C().pos};
    PostInput(m, true);
}

void ResetCursorState() {
    for (auto& [h, o] : C().objects)
        if (o->sdl) SDL_FreeCursor(o->sdl);
    C().objects.clear();
    C().current = nullptr;
    C().currentSet = false;
    C().showCount = 0;
    C().pos = POINT{0, 0};
    C().clipped = false;
    C().refreshPending = false;
}

}  // namespace win32::detail

using namespace win32::detail;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!instance && IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) >= 32512)
        return LoadSystem(WORD(reinterpret_cast<uintptr_t>(name)), false);
    return LoadFromResources(instance, name, false);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!instance && IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) >= 32512)
        return LoadSystem(WORD(reinterpret_cast<uintptr_t>(name)), true);
    return LoadFromResources(instance, name, true);
}

// Resource cursors and icons are shared and live for the process, as on Windows.
BOOL DestroyCursor(HCURSOR cursor) { return Lookup(cursor) ? TRUE : FALSE; }
BOOL DestroyIcon(HICON icon) { return Lookup(icon) ? TRUE : FALSE; }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = Current();
    if (cursor && !Lookup(cursor)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return previous;
    }
    C().current = cursor;
    C().currentSet = true;
    ApplyCursorToDesktop();
    return previous;
}

HCURSOR GetCursor() { return Current(); }

int ShowCursor(BOOL show) {
    C().showCount += show ? 1 : -1;
    ApplyCursorToDesktop();
    return C().showCount;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    if (win32::HasDisplay()) {
        int x, y;
        SDL_GetGlobalMouseState(&x, &y);
        C().pos = POINT{x, y};
    }
    *point = C().pos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    POINT p = Clamp(POINT{x, y});
    C().pos = p;
    if (win32::HasDisplay()) SDL_WarpMouseGlobal(p.x, p.y);
    C().refreshPending = true;
    WakeQueue();
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    if (VideoRunning()) {
        for (HWND h : AllWindows()) {
            Window* w = FindQuiet(h);
            if (w && w->sdl && w->ownsSdl) SDL_SetWindowMouseRect(w->sdl, nullptr);
        }
    }
    if (!rect) {
        C().clipped = false;
        return TRUE;
    }
    RECT r = *rect;
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    C().clip = r;
    C().clipped = true;
    C().pos = Clamp(C().pos);
    if (VideoRunning()) {
        // The desktop confines the mouse to the part of the rectangle inside the window that holds it.
        HWND h = WindowUnder(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        if (Window* w = FindQuiet(h)) {
            POINT o = ClientOriginOnScreen(*w);
            SDL_Rect sr{r.left - o.x, r.top - o.y, r.right - r.left, r.bottom - r.top};
            SDL_SetWindowMouseRect(w->sdl, &sr);
        }
    }
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
    if (!rect) return FALSE;
    if (C().clipped)
        *rect = C().clip;
    else
        *rect = win32::detail::VirtualScreenRect();
    return TRUE;
}

namespace win32 {

bool GetCursorImage(HCURSOR cursor, CursorImage& image) {
    CursorObject* o = Lookup(cursor);
    if (!o || o->system) return false;
    image = o->image;
    return true;
}

bool IsSystemCursor(HCURSOR cursor, LPCWSTR idcName) {
    CursorObject* o = Lookup(cursor);
    return o && o->system && !o->icon && IS_INTRESOURCE(idcName) &&
           o->systemId == WORD(reinterpret_cast<uintptr_t>(idcName));
}

HCURSOR GetVisibleCursor() { return Visible() ? Current() : nullptr; }

}  // namespace win32
