// The options screens' tests: the started program with an empty state above the title, a tank counted
// as shown, and helpers that wait for a state and read the data folder.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "screen_fixture.h"
#include "win32/utf.h"

class OptionsFixture : public ScreenFixture {
protected:
    // Starts the program, lets its first frames run and counts a tank scene as shown. An empty state
    // under the screens under test keeps the title (its logo, menu and music) from ever running.
    void StartOptions(int32_t width = 800, int32_t height = 600) {
        Start(width, height);
        ASSERT_FALSE(HasFatalFailure());
        app->PushGameState(&CAquariumApp::EmptyGameState, -1);
        ASSERT_EQ(RunFrames(2), S_OK);
        app->m_bTankShown = true;
        base = app->m_nGameStateTop;
    }

    // Runs frames until the top state is name (true) or maxFrames have run (false).
    bool RunUntilTop(const std::string& name, int32_t maxFrames = 120, float seconds = 1.0f / 30.0f) {
        for (int32_t i = 0; i < maxFrames; ++i) {
            if (TopStateName() == name) return true;
            if (RunFrames(1, seconds) != S_OK) return false;
        }
        return TopStateName() == name;
    }

    // Frames enough for every 0.5- and 1-second fade to end.
    HRESULT Settle() { return RunFrames(40); }

    // A right-button click: the back button's other way.
    void RightClick() {
        PressMouse(1);
        ReleaseMouse(1);
        RunFrames(1);
    }

    std::vector<std::string> SortedVisibleDialogs() {
        std::vector<std::string> names = VisibleDialogNames();
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string DataFolder() const { return appData.str() + "/Coralline/NereoBrineWater_Glide"; }

    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    int32_t Value(int32_t dialog, const char* control) {
        return app->m_DialogControl.GetControlValue(dialog, control, false);
    }
    bool Enabled(int32_t dialog, const char* control) {
        bool enabled = false;
        return app->m_DialogControl.IsControlEnabled(dialog, control, &enabled) && enabled;
    }
    std::string Text(int32_t dialog, const char* control) {
        const WCHAR* text = app->m_DialogControl.GetControlText(dialog, control);
        return text ? win32::Utf16ToUtf8(text) : std::string();
    }

    int32_t base = 0;  // the stack's top before the test's first push
};
