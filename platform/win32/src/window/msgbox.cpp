// Message boxes: the test hook, SDL's message box on a display, else standard error.
#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "win32/msgbox.h"
#include "win32/sdl_window.h"
#include "win32/utf.h"
#include "window_internal.h"

namespace {

std::mutex g_hookLock;
std::function<int(const win32::MessageBoxRecord&)> g_hook;

struct Button {
    int id;
    const char* text;
};

// The buttons of an MB_ type, left to right; empty for an unknown type.
std::vector<Button> ButtonsOf(UINT buttons) {
    switch (buttons) {
        case MB_OK: return {{IDOK, "OK"}};
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        case MB_CANCELTRYCONTINUE: return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}};
        default: return {};
    }
}

// What closing the box (Esc, the close box) answers: Cancel when there is one, OK for a lone OK.
int EscapeAnswer(const std::vector<Button>& buttons) {
    for (const Button& b : buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    return buttons.size() == 1 ? buttons[0].id : 0;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::vector<Button> buttons = ButtonsOf(type & MB_TYPEMASK);
    size_t defIndex = (type & MB_DEFMASK) >> 8;
    if (buttons.empty() || defIndex > 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (defIndex >= buttons.size()) defIndex = 0;
    win32::MessageBoxRecord record{owner,
                                   text ? std::u16string(text) : std::u16string(),
                                   caption ? std::u16string(caption) : std::u16string(u"Error"),
                                   type,
                                   type & MB_ICONMASK,
                                   type & MB_TYPEMASK,
                                   buttons[defIndex].id};
    {
        std::function<int(const win32::MessageBoxRecord&)> hook;
        {
            std::lock_guard<std::mutex> g(g_hookLock);
            hook = g_hook;
        }
        if (hook) return hook(record);
    }
    std::string utf8Text = win32::Utf16ToUtf8(record.text), utf8Caption = win32::Utf16ToUtf8(record.caption);
    if (win32::HasDisplay()) {
        std::vector<SDL_MessageBoxButtonData> data;
        int escape = EscapeAnswer(buttons);
        // SDL lays the buttons out right to left on some desktops; the order given is Windows'.
        for (size_t i = 0; i < buttons.size(); ++i) {
            Uint32 flags = 0;
            if (i == defIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (buttons[i].id == escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].text});
        }
        Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
        if (record.icon == MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
        if (record.icon == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;
        SDL_MessageBoxData box{
            kind,   win32::GetSdlWindow(owner), utf8Caption.c_str(), utf8Text.c_str(), (int)data.size(), data.data(),
            nullptr};
        int answer = -1;
        if (SDL_ShowMessageBox(&box, &answer) == 0) {
            if (answer < 0) answer = escape ? escape : buttons[defIndex].id;
            return answer;
        }
    }
    std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
    return buttons[defIndex].id;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::u16string t = win32::Utf8ToUtf16(text ? text : "");
    std::u16string c = win32::Utf8ToUtf16(caption ? caption : "Error");
    return MessageBoxW(owner, t.c_str(), c.c_str(), type);
}

namespace win32 {

void SetMessageBoxHook(std::function<int(const MessageBoxRecord&)> hook) {
    std::lock_guard<std::mutex> g(g_hookLock);
    g_hook = std::move(hook);
}

}  // namespace win32
