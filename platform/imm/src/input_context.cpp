// Input contexts over the window layer's composition: one default context per window, which a program may
// detach and attach again; the composition string, its attributes, cursor and result are the desktop's.
#include <cstring>
#include <map>
#include <mutex>

#include "imm_internal.h"
#include "win32/win32.h"

namespace imm::detail {

namespace {

struct Context {
    bool open = true;
};

struct Contexts {
    std::mutex mutex;
    std::map<uintptr_t, Context> contexts;
    std::map<HWND, HIMC> attached;  // windows that have had a context (null: detached)
    uintptr_t next = 1;
};

Contexts& Table() {
    static Contexts* table = new Contexts;
    return *table;
}

Context* Find(Contexts& t, HIMC context) {
    auto it = t.contexts.find(reinterpret_cast<uintptr_t>(context));
    return it == t.contexts.end() ? nullptr : &it->second;
}

// The window's context, made on first use as Windows gives every window a default one.
HIMC Attached(Contexts& t, HWND window) {
    auto it = t.attached.find(window);
    if (it != t.attached.end()) return it->second;
    const uintptr_t number = t.next++;
    t.contexts[number] = Context{};
    HIMC context = reinterpret_cast<HIMC>(number);
    t.attached[window] = context;
    return context;
}

// Copies bytes of data into a caller's buffer: the size needed for none, an error for too small a one.
LONG CopyOut(const void* data, size_t size, LPVOID buffer, DWORD bytes) {
    if (bytes == 0) return LONG(size);
    if (!buffer || bytes < size) return IMM_ERROR_GENERAL;
    if (size) std::memcpy(buffer, data, size);
    return LONG(size);
}

}  // namespace

LPINPUTCONTEXT LockIMC(HIMC) { return nullptr; }
BOOL UnlockIMC(HIMC) { return FALSE; }
LPVOID LockIMCC(HIMCC) { return nullptr; }
BOOL UnlockIMCC(HIMCC) { return FALSE; }
BOOL DisableTextFrameService(DWORD) { return TRUE; }

HIMC GetContext(HWND window) {
    if (!IsWindow(window)) return nullptr;
    Contexts& t = Table();
    std::lock_guard lock(t.mutex);
    return Attached(t, window);
}

BOOL ReleaseContext(HWND, HIMC context) {
    Contexts& t = Table();
    std::lock_guard lock(t.mutex);
    return Find(t, context) ? TRUE : FALSE;
}

HIMC AssociateContext(HWND window, HIMC context) {
    if (!IsWindow(window)) return nullptr;
    Contexts& t = Table();
    std::lock_guard lock(t.mutex);
    HIMC previous = Attached(t, window);
    if (context && !Find(t, context)) return nullptr;
    t.attached[window] = context;
    return previous;
}

BOOL GetOpenStatus(HIMC context) {
    Contexts& t = Table();
    std::lock_guard lock(t.mutex);
    Context* c = Find(t, context);
    return c && c->open ? TRUE : FALSE;
}

BOOL SetOpenStatus(HIMC context, BOOL open) {
    Contexts& t = Table();
    std::lock_guard lock(t.mutex);
    Context* c = Find(t, context);
    if (!c) return FALSE;
    c->open = open != FALSE;
    return TRUE;
}

BOOL GetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence) {
    Contexts& t = Table();
    std::lock_guard lock(t.mutex);
    if (!Find(t, context)) return FALSE;
    if (conversion) *conversion = 0;
    if (sentence) *sentence = 0;
    return TRUE;
}

BOOL SetConversionStatus(HIMC context, DWORD, DWORD) {
    Contexts& t = Table();
    std::lock_guard lock(t.mutex);
    return Find(t, context) ? TRUE : FALSE;
}

LONG GetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes) {
    {
        Contexts& t = Table();
        std::lock_guard lock(t.mutex);
        if (!Find(t, context)) return IMM_ERROR_GENERAL;
    }
    const win32::ImeComposition& c = win32::GetImeComposition();
    switch (index) {
        case GCS_COMPSTR: return CopyOut(c.text.data(), c.text.size() * 2, buffer, bytes);
        case GCS_COMPATTR: return CopyOut(c.attributes.data(), c.attributes.size(), buffer, bytes);
        case GCS_CURSORPOS: return c.composing ? LONG(c.cursor) : 0;
        case GCS_RESULTSTR: return CopyOut(c.result.data(), c.result.size() * 2, buffer, bytes);
        default: return IMM_ERROR_NODATA;
    }
}

// The desktop's input methods reach the program through text editing only: no candidate list.
DWORD GetCandidateListW(HIMC, DWORD, CANDIDATELIST*, DWORD) { return 0; }

HWND GetDefaultIMEWnd(HWND) { return nullptr; }
UINT GetIMEFileNameA(HKL, LPSTR buffer, UINT size) {
    if (buffer && size) buffer[0] = 0;
    return 0;
}
UINT GetVirtualKey(HWND) { return 0; }

BOOL NotifyIME(HIMC context, DWORD action, DWORD index, DWORD) {
    {
        Contexts& t = Table();
        std::lock_guard lock(t.mutex);
        if (!Find(t, context)) return FALSE;
    }
    if (action == NI_COMPOSITIONSTR && index == CPS_CANCEL) {
        win32::CancelImeComposition();
        return TRUE;
    }
    return action == NI_CLOSECANDIDATE ? TRUE : FALSE;
}

// The desktop's input method shows its own candidate window next to the area it is given.
BOOL SetCandidateWindow(HIMC context, CANDIDATEFORM* form) {
    {
        Contexts& t = Table();
        std::lock_guard lock(t.mutex);
        if (!Find(t, context) || !form) return FALSE;
    }
    RECT area = form->rcArea;
    if (!(form->dwStyle & CFS_EXCLUDE))
        area = RECT{form->ptCurrentPos.x, form->ptCurrentPos.y, form->ptCurrentPos.x, form->ptCurrentPos.y};
    win32::SetImeRect(area);
    return TRUE;
}

BOOL SimulateHotKey(HWND, DWORD) { return FALSE; }
BOOL IsIME(HKL) { return FALSE; }

// The input methods are no files here, so none carries a version resource.
BOOL VerQueryValueA(LPCVOID, LPCSTR, LPVOID* buffer, UINT* length) {
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    return FALSE;
}
BOOL GetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}
DWORD GetFileVersionInfoSizeA(LPCSTR, DWORD* handle) {
    if (handle) *handle = 0;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

}  // namespace imm::detail
