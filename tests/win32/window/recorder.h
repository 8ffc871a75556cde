// A window class whose procedure records every message, with an optional handler in front.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "win32/modules.h"
#include "win32/resources.h"
#include "win32/user.h"

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Recorded>& Log() {
    static std::vector<Recorded> log;
    return log;
}
// Returns true when it handled the message (its result in *result).
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& Handler() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;
    return handler;
}

inline LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Recorded{hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (Handler() && Handler()(hwnd, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline std::vector<UINT> Messages(const std::vector<UINT>& only = {}) {
    std::vector<UINT> out;
    for (auto& r : Log())
        if (only.empty() || std::find(only.begin(), only.end(), r.message) != only.end()) out.push_back(r.message);
    return out;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::ResetWindowSystem();
        Log().clear();
        Handler() = nullptr;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = u"Recorder";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    void TearDown() override {
        Handler() = nullptr;
        win32::ResetWindowSystem();
    }
    HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW, int x = 100, int y = 80, int w = 400, int h = 300) {
        HWND hwnd = CreateWindowExW(0, u"Recorder", u"Test", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }
    // Every message the queue hands out now, dispatched.
    std::vector<MSG> Drain() {
        std::vector<MSG> out;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            out.push_back(m);
            if (m.message == WM_QUIT) break;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        return out;
    }
};
