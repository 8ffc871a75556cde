// A real input method: IBus with its Japanese engine Anthy on an X server, fed romaji by synthetic keys.
// Run inside the session that ime_ibus_session.sh makes (AQUA_IBUS_SESSION set); skipped elsewhere.
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "screen_fixture.h"
#include "win32/sdl_window.h"
#include "win32/utf.h"
// Last: the X headers it brings define names such as None.
#include <SDL.h>
#include <SDL_syswm.h>

namespace {

std::string Narrow(const WCHAR* text) { return text ? win32::Utf16ToUtf8(text) : std::string(); }

class IbusInput : public ScreenFixture {
protected:
    void SetUp() override {
        if (!std::getenv("AQUA_IBUS_SESSION")) GTEST_SKIP() << "needs the IBus session of ime_ibus_session.sh";
        ScreenFixture::SetUp();
        Start();
    }

    // Messages and frames until done, for at most limit rounds (the X server and the input method answer
    // in their own time).
    bool PumpUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            if (done()) return true;
            RunFrames(1);
            usleep(10000);
        }
        return done();
    }

    bool Keys(const std::string& xdotoolArguments) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(win32::GetSdlWindow(app->m_hWnd), &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        const std::string command = "xdotool windowfocus --sync " + std::to_string(info.info.x11.window) + " " +
                                    xdotoolArguments;
        return std::system(command.c_str()) == 0;
    }

    std::string ImeText() { return Narrow(app->m_DialogControl.GetControlText(app->m_nDlgIme, "IDC_EDIT1")); }
};

TEST_F(IbusInput, RomajiBecomeKanaInTheInputMethodWindowAndTheConvertedNameReachesTheProfileName) {
    ASSERT_NE(win32::GetSdlWindow(app->m_hWnd), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return TopStateName() == "StartGame" && app->m_nStartGameStage == 5; }, 2000));
    RunFrames(40);
    ASSERT_TRUE(ClickControl(app->m_nDlgTitleMenu, "IDC_BUTTON_1_1"));
    ASSERT_TRUE(PumpUntil([&] { return TopStateName() == "CreateUser" && app->m_nCreateUserStage == 1; }));
    RunFrames(40);
    ASSERT_TRUE(ClickControl(app->m_nDlgCreateProfile, "IDC_EDIT1"));

    ASSERT_TRUE(Keys("type --delay 60 sakana"));
    EXPECT_TRUE(PumpUntil([&] { return ImeText() == "さかな"; })) << ImeText();
    EXPECT_TRUE(app->m_bImeComposing);
    EXPECT_TRUE(IsVisible(app->m_nDlgIme));
    EXPECT_EQ(Narrow(app->m_szNewUserName), "");

    ASSERT_TRUE(Keys("key space"));  // converted
    EXPECT_TRUE(PumpUntil([&] { return !ImeText().empty() && ImeText() != "さかな"; })) << ImeText();
    const std::string converted = ImeText();
    ASSERT_TRUE(Keys("key Return"));  // committed
    EXPECT_TRUE(PumpUntil([&] { return !app->m_bImeComposing && Narrow(app->m_szNewUserName) == converted; }))
        << Narrow(app->m_szNewUserName);
    EXPECT_EQ(ImeText(), "");
}

}  // namespace
