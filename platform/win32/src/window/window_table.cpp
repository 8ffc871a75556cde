// Window classes, the window table, creation and destruction, window longs, text and relations.
#include <algorithm>
#include <cstring>
#include <map>

#include "win32/resources.h"
#include "win32/text.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

struct Tables {
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    uintptr_t nextHandle = 0x10010;
    ATOM nextAtom = 0xC000;
    bool systemClassesRegistered = false;
};

Tables& T() {
    static Tables* t = new Tables;
    return *t;
}

thread_local int t_noDesktop = 0;

// The desktop window is a fixed handle that is never in the table.
constexpr uintptr_t kDesktopHandle = 0x10004;

std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
    for (auto& c : T().classes) {
        if (IS_INTRESOURCE(name) ? c->atom == (ATOM)(uintptr_t)name : lstrcmpiW(c->name.c_str(), name) == 0) return c;
    }
    return nullptr;
}

void EnsureSystemClasses() {
    if (T().systemClassesRegistered) return;
    T().systemClassesRegistered = true;
    RegisterControlClasses();
}

}  // namespace

Window* FindQuiet(HWND hwnd) {
    auto it = T().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == T().windows.end() ? nullptr : it->second.get();
}

Window* Find(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::vector<HWND> AllWindows() {
    std::vector<HWND> all;
    for (auto& [h, w] : T().windows) all.push_back(w->handle);
    return all;
}

HWND DesktopHandle() { return reinterpret_cast<HWND>(kDesktopHandle); }

void Touch(HWND hwnd) {
    if (Window* w = FindQuiet(hwnd)) w->version++;
}

HWND TopLevelOf(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        Window* p = FindQuiet(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

NoDesktopScope::NoDesktopScope() { ++t_noDesktop; }
NoDesktopScope::~NoDesktopScope() { --t_noDesktop; }
bool CreatingWithoutDesktop() { return t_noDesktop > 0; }

ATOM RegisterClassInternal(const WNDCLASSEXW& wc, bool system) {
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbWndExtra > 4096 ||
        wc.cbClsExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!system) EnsureSystemClasses();
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wc.lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc.lpszClassName;
    c->atom = T().nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menuName = wc.lpszMenuName;
    c->system = system;
    T().classes.push_back(c);
    return c->atom;
}

RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
    const FrameMetrics& m = GetFrameMetrics();
    int border = 0;
    if (style & WS_THICKFRAME)
        border = m.sizingBorder;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        border = m.fixedBorder;
    else if (style & WS_BORDER)
        border = m.thinBorder;
    if (exStyle & WS_EX_CLIENTEDGE) border += m.edge;
    if (exStyle & WS_EX_STATICEDGE) border += m.thinBorder;
    RECT r{border, border, border, border};
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += (exStyle & WS_EX_TOOLWINDOW) ? m.smallCaption : m.caption;
    if (menu && !(style & WS_CHILD)) r.top += m.menu;
    return r;
}

RECT ClientRectOf(const Window& w) {
    if (w.minimized) return RECT{0, 0, 0, 0};
    RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr);
    LONG cx = std::max<LONG>(0, w.rect.right - w.rect.left - in.left - in.right);
    LONG cy = std::max<LONG>(0, w.rect.bottom - w.rect.top - in.top - in.bottom);
    return RECT{0, 0, cx, cy};
}

POINT ClientOriginOnScreen(const Window& w) {
    RECT in = FrameInsets(w.style, w.exStyle, w.menu != nullptr);
    POINT p{w.rect.left + in.left, w.rect.top + in.top};
    if ((w.style & WS_CHILD) && w.parent) {
        if (Window* parent = FindQuiet(w.parent)) {
            POINT o = ClientOriginOnScreen(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

static void UnlinkAndErase(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (!w) return;
    if (w->parent) {
        if (Window* p = FindQuiet(w->parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
            p->version++;
        }
    }
    if (w->cls) w->cls->windows--;
    T().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

static HWND NewHandle() {
    HWND h = reinterpret_cast<HWND>(T().nextHandle);
    T().nextHandle += 4;
    return h;
}

void ResetTables() {
    std::vector<HWND> tops;
    for (auto& [h, w] : T().windows)
        if (!w->parent) tops.push_back(w->handle);
    for (HWND h : tops) DestroyWindow(h);
    T().windows.clear();
    T().classes.clear();
    T().systemClassesRegistered = false;
}

static Window* InsertWindow(std::unique_ptr<Window> w) {
    Window* raw = w.get();
    T().windows[reinterpret_cast<uintptr_t>(w->handle)] = std::move(w);
    return raw;
}

}  // namespace win32::detail

using namespace win32::detail;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterClassInternal(*wc, false);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassInternal(ex, false);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    auto& classes = T().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        auto& c = *it;
        bool match = IS_INTRESOURCE(className) ? c->atom == (ATOM)(uintptr_t)className
                                               : (className && lstrcmpiW(c->name.c_str(), className) == 0);
        if (!match || c->system) continue;
        if (c->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc) {
    EnsureSystemClasses();
    auto c = className ? FindClass(className) : nullptr;
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style,      c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
                      c->cursor,           c->background, nullptr, className,   c->iconSmall};
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    EnsureSystemClasses();
    auto cls = className ? FindClass(className) : nullptr;
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = nullptr;
    if (parent && parent != DesktopHandle()) {
        parentWindow = Find(parent);
        if (!parentWindow) return nullptr;
    }
    if ((style & WS_CHILD) && !parentWindow) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.handle = NewHandle();
    w.cls = cls;
    w.proc = cls->proc;
    w.instance = instance;
    w.exStyle = exStyle;
    w.style = style & ~WS_VISIBLE;
    bool topLevel = !(style & WS_CHILD);
    if (topLevel && !(style & WS_POPUP))
        w.style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows always have a caption
    if (topLevel && ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_THICKFRAME))) w.exStyle |= WS_EX_WINDOWEDGE;
    if (style & WS_CHILD) {
        w.parent = parent;
        w.id = reinterpret_cast<LONG_PTR>(menu);
    } else {
        w.owner = parentWindow ? TopLevelOf(parent) : nullptr;
        w.menu = menu;
    }
    if (windowName) w.text = windowName;
    w.extra.assign(cls->wndExtra, 0);
    if (x == CW_USEDEFAULT) {
        x = topLevel ? 100 : 0;
        y = topLevel ? 100 : 0;
    }
    if (width == CW_USEDEFAULT) {
        width = topLevel ? 640 : 0;
        height = topLevel ? 480 : 0;
    }
    w.rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w.normalRect = w.rect;
    HWND hwnd = w.handle;
    InsertWindow(std::move(owned));
    cls->windows++;
    if (parentWindow) parentWindow->children.push_back(hwnd);

    if (topLevel && !CreatingWithoutDesktop()) {
        Window* self = FindQuiet(hwnd);
        self->sdl = CreateDesktopWindow(*self);
        self->ownsSdl = self->sdl != nullptr;
    } else if (!topLevel && parentWindow && parentWindow->foreign) {
        // A child of an adopted native window draws into that window and gets its events.
        Window* self = FindQuiet(hwnd);
        self->sdl = parentWindow->sdl;
        RegisterSharedSdlWindow(*self);
    }

    if (topLevel) {
        MINMAXINFO mmi{};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (Window* self = FindQuiet(hwnd)) {
            self->minTrack = mmi.ptMinTrackSize;
            SyncDesktopMinimumSize(*self);
        }
    }

    CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, (LONG)style, windowName, className, exStyle};
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (FindQuiet(hwnd)) DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!FindQuiet(hwnd)) return nullptr;
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (FindQuiet(hwnd)) DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!FindQuiet(hwnd)) return nullptr;
    SendSizeAndMove(hwnd);
    if (!FindQuiet(hwnd)) return nullptr;
    if (topLevel) {
        LearnSizingMinimum(hwnd);
        if (Window* self = FindQuiet(hwnd)) SyncDesktopMinimumSize(*self);
        if (!FindQuiet(hwnd)) return nullptr;
    }
    if (parentWindow) {
        if (Window* p = FindQuiet(parent)) p->version++;
    }
    if (style & WS_VISIBLE) {
        if (Window* self = FindQuiet(hwnd)) {
            if (style & WS_MAXIMIZE)
                ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            else if (style & WS_MINIMIZE)
                ShowWindow(hwnd, SW_SHOWMINIMIZED);
            else
                ShowWindow(hwnd, topLevel ? SW_SHOW : SW_SHOWNA);
            (void)self;
        }
    }
    return FindQuiet(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    w->destroying = true;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (w->dialog && w->dialog->frontEnd) w->dialog->frontEnd->Close();
    if (wasVisible && !(w->style & WS_CHILD)) {
        w->style &= ~WS_VISIBLE;
        SyncDesktopVisibility(*w);
    }
    DeactivateIfActive(hwnd);
    // Owned top-level windows go first, as on Windows.
    for (HWND other : AllWindows()) {
        Window* o = FindQuiet(other);
        if (o && o->owner == hwnd && !o->destroying) DestroyWindow(other);
    }
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    if ((w = FindQuiet(hwnd))) {
        std::vector<HWND> children = w->children;
        for (HWND c : children)
            if (FindQuiet(c)) DestroyWindow(c);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    KillTimersFor(hwnd);
    RemoveMessagesFor(hwnd);
    if ((w = FindQuiet(hwnd))) {
        if (GetFocus() == hwnd) SetFocus(nullptr);
        DestroyDesktopWindow(*w);
        UnlinkAndErase(hwnd);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindQuiet(hwnd) != nullptr || hwnd == DesktopHandle(); }

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
        case GWLP_ID: return w->id;
        case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
        case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
        case GWLP_USERDATA: return w->userData;
        default: break;
    }
    if (index < 0 || size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            return old;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        case GWLP_HWNDPARENT:
            if (w->style & WS_CHILD) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->owner);
            w->owner = reinterpret_cast<HWND>(value);
            return old;
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            bool isStyle = index == GWL_STYLE;
            DWORD oldValue = isStyle ? w->style : w->exStyle;
            DWORD newValue = (DWORD)value;
            struct STYLESTRUCT {
                DWORD styleOld;
                DWORD styleNew;
            } ss{oldValue, newValue};
            SendMessageW(hwnd, WM_STYLECHANGING, (WPARAM)(LONG)index, reinterpret_cast<LPARAM>(&ss));
            if (!(w = FindQuiet(hwnd))) return 0;
            newValue = ss.styleNew;
            if (isStyle) {
                // Visibility, minimised and maximised state are changed by ShowWindow, not by the style.
                DWORD keep = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;
                w->style = (newValue & ~keep) | (w->style & keep);
                if ((newValue & WS_DISABLED) != (oldValue & WS_DISABLED)) {
                    w->style = (w->style & ~WS_DISABLED) | (newValue & WS_DISABLED);
                }
            } else {
                w->exStyle = newValue;
            }
            w->version++;
            SyncDesktopStyle(*w);
            ss.styleOld = oldValue;
            ss.styleNew = isStyle ? w->style : w->exStyle;
            SendMessageW(hwnd, WM_STYLECHANGED, (WPARAM)(LONG)index, reinterpret_cast<LPARAM>(&ss));
            // A window that gains a sizing frame can be dragged from now on.
            if (isStyle && (ss.styleNew & WS_THICKFRAME) && !(oldValue & WS_THICKFRAME)) {
                LearnSizingMinimum(hwnd);
                if ((w = FindQuiet(hwnd))) SyncDesktopMinimumSize(*w);
            }
            return (LONG_PTR)(LONG)oldValue;
        }
        default: break;
    }
    if (index < 0 || size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (index >= 0 && size_t(index) + sizeof(LONG) <= w->extra.size() &&
        size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return (LONG)GetWindowLongPtrW(hwnd, index);
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (index >= 0 && size_t(index) + sizeof(LONG) <= w->extra.size() &&
        size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
        LONG old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? (LONG_PTR)(DWORD)value : (LONG_PTR)value;
    return (LONG)SetWindowLongPtrW(hwnd, index, v);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!Find(hwnd)) return FALSE;
    return (BOOL)SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxChars) {
    if (buffer && maxChars > 0) buffer[0] = 0;
    if (!Find(hwnd) || !buffer || maxChars <= 0) return 0;
    return (int)SendMessageW(hwnd, WM_GETTEXT, (WPARAM)maxChars, reinterpret_cast<LPARAM>(buffer));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (!Find(hwnd)) return 0;
    return (int)SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

HWND GetDesktopWindow() { return DesktopHandle(); }

HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent) return TRUE;
        w = FindQuiet(w->parent);
    }
    return FALSE;
}

HWND GetWindow(HWND hwnd, UINT command) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    if (command == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
    if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    Window* p = w->parent ? FindQuiet(w->parent) : nullptr;
    if (!p) return nullptr;
    auto& sib = p->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return nullptr;
    switch (command) {
        case GW_HWNDFIRST: return sib.front();
        case GW_HWNDLAST: return sib.back();
        case GW_HWNDNEXT: return it + 1 == sib.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == sib.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    for (auto& [h, w] : T().windows) {
        if (w->style & WS_CHILD) continue;
        if (className) {
            bool match = IS_INTRESOURCE(className) ? w->cls->atom == (ATOM)(uintptr_t)className
                                                   : lstrcmpiW(w->cls->name.c_str(), className) == 0;
            if (!match) continue;
        }
        if (windowName && w->text != windowName) continue;
        return w->handle;
    }
    return nullptr;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Find(hwnd);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    if (menu) {  // menus are not modelled, so no handle can be valid
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->menu = nullptr;
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    // Menus are not modelled: a menu resource that exists is refused as unsupported.
    if (win32::FindResourceBytes(instance, RT_MENU, name)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
