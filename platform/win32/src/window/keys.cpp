// Virtual keys from desktop scan codes, key message lParam bits, keyboard state and the US-layout
// characters of keys that come without desktop text.
#include <SDL.h>

#include <array>
#include <cstring>

#include "win32/keys.h"
#include "win32/messages.h"
#include "window_internal.h"

namespace win32 {

namespace {

struct KeyRow {
    int sdl;
    BYTE vk;
    BYTE scan;
    bool extended;
};

const KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_F13, VK_F13, 0x64, false},
    {SDL_SCANCODE_F14, VK_F14, 0x65, false},
    {SDL_SCANCODE_F15, VK_F15, 0x66, false},
    {SDL_SCANCODE_F16, VK_F16, 0x67, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_INTERNATIONAL2, VK_KANA, 0x70, false},
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT, 0x79, false},
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT, 0x7B, false},
    {SDL_SCANCODE_LANG1, VK_HANGUL, 0x72, false},
    {SDL_SCANCODE_LANG2, VK_HANJA, 0x71, false},
};

struct KeyState {
    std::array<BYTE, 256> sync{};   // as the handed-out messages say (0x80 down, 0x01 toggled)
    std::array<BYTE, 256> async{};  // as the desktop reports
};

KeyState& S() {
    static KeyState s;
    return s;
}

// The generic key and its left/right codes.
void SetDown(std::array<BYTE, 256>& table, BYTE vk, bool down, bool rightSide, bool repeat) {
    auto set = [&](BYTE k) {
        if (down) {
            if (!(table[k] & 0x80) && !repeat) table[k] ^= 0x01;
            table[k] |= 0x80;
        } else {
            table[k] &= ~0x80;
        }
    };
    set(vk);
    if (vk == VK_SHIFT) set(rightSide ? VK_RSHIFT : VK_LSHIFT);
    if (vk == VK_CONTROL) set(rightSide ? VK_RCONTROL : VK_LCONTROL);
    if (vk == VK_MENU) set(rightSide ? VK_RMENU : VK_LMENU);
    // The generic modifier stays down while the other side is held.
    auto either = [&](BYTE generic, BYTE l, BYTE r) {
        if ((table[l] | table[r]) & 0x80)
            table[generic] |= 0x80;
        else
            table[generic] &= ~0x80;
    };
    if (vk == VK_SHIFT) either(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    if (vk == VK_CONTROL) either(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    if (vk == VK_MENU) either(VK_MENU, VK_LMENU, VK_RMENU);
}

}  // namespace

KeyCode KeyCodeFromScancode(int sdlScancode) {
    for (const KeyRow& k : kKeys)
        if (k.sdl == sdlScancode) return KeyCode{k.vk, k.scan, k.extended};
    return KeyCode{0, 0, false};
}

LPARAM MakeKeyLParam(const KeyCode& key, bool up, bool wasDown, bool altDown) {
    DWORD v = 1u | (DWORD(key.scan) << 16);
    if (key.extended) v |= 1u << 24;
    if (altDown) v |= 1u << 29;
    if (wasDown || up) v |= 1u << 30;
    if (up) v |= 1u << 31;
    return (LPARAM)v;
}

}  // namespace win32

namespace win32::detail {

void KeyStateFromMessage(const MSG& msg) {
    auto& t = S().sync;
    bool right = (msg.lParam >> 24) & 1;
    bool repeat = (msg.lParam >> 30) & 1;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: SetDown(t, (BYTE)msg.wParam, true, right, repeat); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: SetDown(t, (BYTE)msg.wParam, false, right, false); break;
        case WM_LBUTTONDOWN: SetDown(t, VK_LBUTTON, true, false, false); break;
        case WM_LBUTTONUP: SetDown(t, VK_LBUTTON, false, false, false); break;
        case WM_RBUTTONDOWN: SetDown(t, VK_RBUTTON, true, false, false); break;
        case WM_RBUTTONUP: SetDown(t, VK_RBUTTON, false, false, false); break;
        case WM_MBUTTONDOWN: SetDown(t, VK_MBUTTON, true, false, false); break;
        case WM_MBUTTONUP: SetDown(t, VK_MBUTTON, false, false, false); break;
        default: break;
    }
}

void AsyncKeyEvent(BYTE vk, bool down) {
    // The left/right codes are set by the caller passing them (VK_RSHIFT...) or by the generic code's left side.
    auto& t = S().async;
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT: SetDown(t, VK_SHIFT, down, vk == VK_RSHIFT, false); break;
        case VK_LCONTROL:
        case VK_RCONTROL: SetDown(t, VK_CONTROL, down, vk == VK_RCONTROL, false); break;
        case VK_LMENU:
        case VK_RMENU: SetDown(t, VK_MENU, down, vk == VK_RMENU, false); break;
        default: SetDown(t, vk, down, false, false); break;
    }
}

bool AsyncKeyDown(BYTE vk) { return (S().async[vk] & 0x80) != 0; }
bool SyncKeyDown(BYTE vk) { return (S().sync[vk] & 0x80) != 0; }

WPARAM MouseKeyFlags(bool async) {
    auto& t = async ? S().async : S().sync;
    WPARAM f = 0;
    if (t[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (t[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (t[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (t[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (t[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

std::u16string FallbackChars(UINT vk, bool shift, bool ctrl, bool alt, bool capsLock, bool fromDesktop) {
    if (vk == VK_RETURN) return u"\r";
    if (vk == VK_ESCAPE) return u"\x1b";
    if (vk == VK_BACK) return u"\b";
    if (vk == VK_TAB) return ctrl ? u"" : u"\t";
    if (vk >= 'A' && vk <= 'Z' && ctrl && !alt) return std::u16string(1, char16_t(vk - 'A' + 1));
    if (fromDesktop || (ctrl && !alt)) return u"";  // the desktop's text input types printable characters
    if (vk >= 'A' && vk <= 'Z') return std::u16string(1, char16_t((shift != capsLock) ? vk : vk + 32));
    if (vk >= '0' && vk <= '9') return std::u16string(1, shift ? u")!@#$%^&*("[vk - '0'] : char16_t(vk));
    if (vk == VK_SPACE) return u" ";
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return std::u16string(1, char16_t('0' + vk - VK_NUMPAD0));
    struct Oem {
        UINT vk;
        char16_t plain, shifted;
    };
    static const Oem kOem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
                               {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                               {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                               {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},     {VK_MULTIPLY, '*', '*'},
                               {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},
                               {VK_DIVIDE, '/', '/'}};
    for (const Oem& o : kOem)
        if (o.vk == vk) return std::u16string(1, shift ? o.shifted : o.plain);
    return u"";
}

void ResetKeyState() {
    S().sync.fill(0);
    S().async.fill(0);
}

}  // namespace win32::detail

using namespace win32::detail;
using win32::S;

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    BYTE b = S().sync[virtualKey];
    return (SHORT)(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return (S().async[virtualKey] & 0x80) ? (SHORT)0x8000 : 0;
}

BOOL GetKeyboardState(BYTE* state256) {
    if (!state256) return FALSE;
    std::memcpy(state256, S().sync.data(), 256);
    return TRUE;
}

UINT MapVirtualKeyW(UINT code, UINT mapType) {
    using namespace win32;
    switch (mapType) {
        case MAPVK_VK_TO_VSC:
            for (const KeyRow& k : kKeys)
                if (k.vk == code && !k.extended) return k.scan;
            for (const KeyRow& k : kKeys)
                if (k.vk == code) return k.scan;
            return 0;
        case MAPVK_VSC_TO_VK:
        case MAPVK_VSC_TO_VK_EX:
            for (const KeyRow& k : kKeys)
                if (k.scan == code && !k.extended) {
                    if (mapType == MAPVK_VSC_TO_VK_EX) {
                        if (k.vk == VK_SHIFT) return k.sdl == SDL_SCANCODE_RSHIFT ? VK_RSHIFT : VK_LSHIFT;
                        if (k.vk == VK_CONTROL) return VK_LCONTROL;
                        if (k.vk == VK_MENU) return VK_LMENU;
                    }
                    return k.vk;
                }
            return 0;
        case MAPVK_VK_TO_CHAR: {
            std::u16string c = FallbackChars(code, false, false, false, false, false);
            if (code >= 'A' && code <= 'Z') return code;
            return c.empty() ? 0 : c[0];
        }
        default: return 0;
    }
}
