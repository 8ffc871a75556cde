// Keys from the desktop: virtual keys, lParam bits, system keys, characters, key state, accelerators,
// input-method composition and the mouse messages.
#include "recorder.h"
#include "sdl_events.h"

namespace {

class KeysTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ASSERT_NE(win32::GetSdlWindow(w), nullptr);
        Drain();
        Log().clear();
    }
    HWND w = nullptr;
};

TEST_F(KeysTest, KeyMessagesCarryVirtualKeysAndWindowsLParamBits) {
    struct Case {
        SDL_Scancode sc;
        bool down, repeat;
        UINT message;
        WPARAM vk;
        DWORD lParam;
    } cases[] = {
        {SDL_SCANCODE_A, true, false, WM_KEYDOWN, 'A', 0x001E0001},
        {SDL_SCANCODE_A, true, true, WM_KEYDOWN, 'A', 0x401E0001},  // auto-repeat: previous state set
        {SDL_SCANCODE_A, false, false, WM_KEYUP, 'A', 0xC01E0001},
        {SDL_SCANCODE_RIGHT, true, false, WM_KEYDOWN, VK_RIGHT, 0x014D0001},  // extended key
        {SDL_SCANCODE_RIGHT, false, false, WM_KEYUP, VK_RIGHT, 0xC14D0001},
        {SDL_SCANCODE_F10, true, false, WM_SYSKEYDOWN, VK_F10, 0x00440001},
        {SDL_SCANCODE_F10, false, false, WM_SYSKEYUP, VK_F10, 0xC0440001},
        {SDL_SCANCODE_KP_ENTER, true, false, WM_KEYDOWN, VK_RETURN, 0x011C0001},
        {SDL_SCANCODE_KP_ENTER, false, false, WM_KEYUP, VK_RETURN, 0xC11C0001},
    };
    for (const Case& c : cases) PushKey(w, c.sc, c.down, c.repeat);
    std::vector<MSG> got = Drain();
    std::vector<MSG> keys;
    for (auto& m : got)
        if (m.message != WM_CHAR) keys.push_back(m);
    ASSERT_EQ(keys.size(), std::size(cases));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].message, cases[i].message);
        EXPECT_EQ(keys[i].wParam, cases[i].vk);
        EXPECT_EQ(DWORD(keys[i].lParam), cases[i].lParam);
        EXPECT_EQ(keys[i].hwnd, w);
    }
}

TEST_F(KeysTest, AltCombinationsAreSystemKeysAndKeyStateFollowsRetrieval) {
    PushKey(w, SDL_SCANCODE_LALT, true);
    PushKey(w, SDL_SCANCODE_RETURN, true);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(m.wParam, WPARAM(VK_MENU));
    EXPECT_TRUE(m.lParam & (1 << 29));
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    EXPECT_LT(GetKeyState(VK_LMENU), 0);
    EXPECT_GE(GetKeyState(VK_RETURN), 0);  // not retrieved yet
    EXPECT_LT(GetAsyncKeyState(VK_RETURN), 0);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(m.wParam, WPARAM(VK_RETURN));
    EXPECT_LT(GetKeyState(VK_RETURN), 0);
    PushKey(w, SDL_SCANCODE_RETURN, false);
    PushKey(w, SDL_SCANCODE_LALT, false);
    Drain();
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Ctrl with Alt is not a system key.
    PushKey(w, SDL_SCANCODE_LCTRL, true);
    PushKey(w, SDL_SCANCODE_LALT, true);
    PushKey(w, SDL_SCANCODE_X, true);
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].message, UINT(WM_KEYDOWN));
}

TEST_F(KeysTest, TranslateMessageTypesTheDesktopTextOrTheControlCharacter) {
    PushKey(w, SDL_SCANCODE_A, true);
    PushText(w, "\xc3\xa9");  // the layout typed an e-acute
    PushKey(w, SDL_SCANCODE_A, false);
    PushKey(w, SDL_SCANCODE_RETURN, true);
    PushKey(w, SDL_SCANCODE_RETURN, false);
    Drain();
    std::vector<WPARAM> chars;
    for (auto& r : Log())
        if (r.message == WM_CHAR) chars.push_back(r.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xE9, '\r'}));
    // Keys posted by code fall back to the US layout, with the Shift state.
    Log().clear();
    PostMessageW(w, WM_KEYDOWN, '7', 0x00080001);
    PostMessageW(w, WM_KEYDOWN, VK_OEM_2, 0x00350001);
    Drain();
    chars.clear();
    for (auto& r : Log())
        if (r.message == WM_CHAR) chars.push_back(r.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{'7', '/'}));
}

TEST_F(KeysTest, AcceleratorTableOfTheResourcesSendsCommands) {
    HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(113));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 7);
    struct Case {
        std::vector<SDL_Scancode> keys;  // pressed in order, released in reverse
        int command;                     // 0: none
    } cases[] = {
        {{SDL_SCANCODE_ESCAPE}, 40006},
        {{SDL_SCANCODE_LALT, SDL_SCANCODE_X}, 40006},
        {{SDL_SCANCODE_X}, 0},
        {{SDL_SCANCODE_LALT, SDL_SCANCODE_F2}, 40002},
        {{SDL_SCANCODE_F2}, 0},
        {{SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN}, 40003},
        {{SDL_SCANCODE_PRINTSCREEN}, 40013},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_S}, 40020},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_S}, 0},
        {{SDL_SCANCODE_Q}, 0},  // the character entry is "q": it matches the WM_CHAR below instead
    };
    for (const Case& c : cases) {
        Log().clear();
        for (auto sc : c.keys) PushKey(w, sc, true);
        if (c.keys.back() == SDL_SCANCODE_Q) PushText(w, "q");
        for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) PushKey(w, *it, false);
        std::vector<int> commands;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateAcceleratorW(w, table, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        for (auto& r : Log())
            if (r.message == WM_COMMAND) commands.push_back(LOWORD(r.wParam));
        SCOPED_TRACE(c.command);
        if (c.keys.back() == SDL_SCANCODE_Q)
            EXPECT_EQ(commands, (std::vector<int>{40021}));
        else if (c.command)
            EXPECT_EQ(commands, (std::vector<int>{c.command}));
        else
            EXPECT_TRUE(commands.empty());
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    MSG m{w, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorW(w, table, &m), 0);
    EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
}

TEST_F(KeysTest, CompositionBecomesImeMessagesAndTheResultCharacters) {
    SetFocus(w);
    PushEditing(w, "ka", 0, 2);
    PushEditing(w, "\xe3\x81\x8b", 0, 1);
    PushEditing(w, "", 0, 0);
    PushText(w, "\xe8\x9a\x8a");  // the committed kanji
    Drain();
    EXPECT_EQ(Messages({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_IME_CHAR, WM_CHAR}),
              (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                 WM_IME_CHAR, WM_CHAR, WM_IME_ENDCOMPOSITION}));
    for (auto& r : Log())
        if (r.message == WM_CHAR) {
            EXPECT_EQ(r.wParam, 0x868Au);
        }
    EXPECT_FALSE(win32::GetImeComposition().composing);
    EXPECT_EQ(win32::GetImeComposition().result, u"\u868a");
}

TEST_F(KeysTest, MouseMessagesCarryButtonsClientCoordinatesAndWheelDelta) {
    PushKey(w, SDL_SCANCODE_LSHIFT, true);
    PushButton(w, SDL_BUTTON_LEFT, true, 10, 20);
    PushButton(w, SDL_BUTTON_RIGHT, true, 11, 21);
    PushButton(w, SDL_BUTTON_LEFT, false, 12, 22);
    PushWheel(w, -2);
    std::vector<MSG> got = Drain();
    std::vector<MSG> mouse;
    for (auto& m : got)
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) mouse.push_back(m);
    ASSERT_EQ(mouse.size(), 4u);
    EXPECT_EQ(mouse[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(mouse[0].wParam, WPARAM(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(GET_X_LPARAM(mouse[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(mouse[0].lParam), 20);
    EXPECT_EQ(mouse[1].message, UINT(WM_RBUTTONDOWN));
    EXPECT_EQ(mouse[1].wParam, WPARAM(MK_LBUTTON | MK_RBUTTON | MK_SHIFT));
    EXPECT_EQ(mouse[2].message, UINT(WM_LBUTTONUP));
    EXPECT_EQ(mouse[2].wParam, WPARAM(MK_RBUTTON | MK_SHIFT));
    EXPECT_EQ(mouse[3].message, UINT(WM_MOUSEWHEEL));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(mouse[3].wParam), -240);
    // The wheel's position is on the screen: the client point plus the client area's origin.
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(GET_X_LPARAM(mouse[3].lParam), origin.x + 12);
    // Each button press asked the window for its cursor first.
    EXPECT_GE(Messages({WM_SETCURSOR}).size(), 3u);
}

TEST_F(KeysTest, DisabledWindowsGetNoInput) {
    EnableWindow(w, FALSE);
    PushKey(w, SDL_SCANCODE_A, true);
    PushButton(w, SDL_BUTTON_LEFT, true, 1, 1);
    EXPECT_TRUE(Drain().empty());
}

}  // namespace
