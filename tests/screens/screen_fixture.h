// A started application for the screens' tests: the recording Direct3D device, the real program folder
// (skins, dialog script, language library, content), the data, picture and registry folders in temporary
// folders, a fake clock, and helpers that drive frames, the mouse and the keys as the window would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "TempDir.h"
#include "win32/msgbox.h"

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the application object in the program folder and starts its window and device (which runs
    // OneTimeSceneInit: the dialogs, StartGame pushed). width x height is the client size requested
    // through the registry; the back buffer (app->m_nBackBufferWidth, app->m_nBackBufferHeight) is that
    // size with app->m_nHeightExcess more height. For an exact size call app->LayoutDialogs(w, h).
    void Start(int32_t width = 800, int32_t height = 600);

    // Runs frames as the framework's loop does, the fake clock moved by seconds before each. Stops at the
    // first frame that fails and returns its result (S_OK when all ran).
    HRESULT RunFrames(int32_t count, float seconds = 1.0f / 30.0f);

    // Mouse and keys as window messages (client pixels; button 0 left, 1 right, 2 middle).
    void MoveMouse(int32_t x, int32_t y);
    void PressMouse(int32_t button = 0);
    void ReleaseMouse(int32_t button = 0);
    void Wheel(int32_t delta);
    void PressKey(UINT virtualKey);
    void ReleaseKey(UINT virtualKey);
    void TypeChar(WCHAR ch);

    // The screen position of the centre of a control (dialog position + control position + half its size).
    bool ControlCentre(int32_t dialogId, const char* controlName, int32_t* x, int32_t* y);
    // Moves to the control's centre, presses the left button, runs a frame, releases, runs a frame.
    // False (and no input) when the dialog or the control is unknown.
    bool ClickControl(int32_t dialogId, const char* controlName, float seconds = 1.0f / 30.0f);

    // The journal's line texts, and whether one equals text.
    std::vector<std::string> JournalTexts() const { return journal.Texts(); }
    bool JournalHas(const std::string& text) const;
    size_t JournalSize() const { return journal.Texts().size(); }
    // Lines written from position from on (see JournalSize).
    std::vector<std::string> JournalSince(size_t from) const;

    // The ids of the visible dialogs, in creation order, and their template names ("IDD_...", or "#id").
    std::vector<int32_t> VisibleDialogs();
    std::vector<std::string> VisibleDialogNames();
    bool IsVisible(int32_t dialogId) { return app->m_DialogControl.IsDialogVisible(dialogId); }
    // The template name of one of the application's dialog ids ("" when it is none of them).
    std::string DialogName(int32_t dialogId) const;

    // The name of the state on top of the stack.
    std::string TopStateName() const;

    TempDir registry, appData, pictures;
    JournalCapture journal{appData};
    std::vector<win32::MessageBoxRecord> boxes;  // system message boxes, answered with IDOK
    std::unique_ptr<CAquariumApp> app;

private:
    void Send(UINT msg, WPARAM wParam, LPARAM lParam);
    WCHAR m_previousDirectory[MAX_PATH] = {};
    int32_t m_mouseX = 0, m_mouseY = 0;
    WPARAM m_buttons = 0;
};

// The application's dialog ids by template name, in creation order (the two made from IDD_MENU_BUTTON as
// "IDD_MENU_BUTTON" and "IDD_MENU_BUTTON_SLOW").
struct ScreenDialogName {
    const char* name;
    int32_t CAquariumApp::*id;
};
extern const ScreenDialogName kScreenDialogNames[36];
