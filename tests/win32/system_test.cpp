#include "win32/startup.h"
#include "win32/system.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "win32/clock.h"
#include "win32/modules.h"

TEST(SystemMessages, TextEndsInLineBreakAndFitsOrFails) {
    WCHAR buffer[128];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 87, 0, buffer,
                                   128, nullptr);
    EXPECT_EQ(std::u16string(buffer), u"The parameter is incorrect.\r\n");
    EXPECT_EQ(n, 29u);

    // Exactly room for text, line break and terminator (30); one less fails and writes nothing past it.
    WCHAR tight[30];
    tight[29] = u'#';
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 87, 0, tight, 29, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(tight[29], u'#');
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 87, 0, tight, 30, nullptr), 29u);
    EXPECT_EQ(tight[29], 0);

    // Inserts stay as they stand.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 193, 0, buffer, 128, nullptr);
    EXPECT_EQ(std::u16string(buffer), u"%1 is not a valid Win32 application.\r\n");
}

TEST(SystemMessages, UnknownCodeAndUnsupportedFlagsFail) {
    WCHAR buffer[64] = u"x";
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x7654321, 0, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"text", 0, 0, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 87, 0, nullptr, 64, nullptr), 0u);
    EXPECT_EQ(std::u16string(buffer), u"x");
}

TEST(ErrorMode, ReturnsThePreviousMode) {
    SetErrorMode(0);
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX), 0u);
    EXPECT_EQ(GetErrorMode(), static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
    EXPECT_EQ(SetErrorMode(0), static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

TEST(SpeakerBeep, HookTakesTheToneAndBadFrequenciesAreRefused) {
    std::vector<std::pair<DWORD, DWORD>> tones;
    win32::SetBeepHook([&tones](DWORD f, DWORD d) { tones.emplace_back(f, d); });
    EXPECT_EQ(Beep(37, 5), TRUE);
    EXPECT_EQ(Beep(32767, 6), TRUE);
    EXPECT_EQ(Beep(36, 5), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Beep(32768, 5), FALSE);
    win32::SetBeepHook(nullptr);
    EXPECT_EQ(tones, (std::vector<std::pair<DWORD, DWORD>>{{37, 5}, {32767, 6}}));
}

TEST(SpeakerBeep, WithoutHookTheCallLastsTheTone) {
    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 1;
    start.wDay = 1;
    win32::SetFakeClock(0, start);
    const DWORD before = GetTickCount();
    EXPECT_EQ(Beep(750, 15), TRUE);
    EXPECT_EQ(GetTickCount() - before, 15u);
    win32::ClearFakeClock();
}

TEST(Startup, TheClassLibraryStartKeepsTheInstanceAndRefusesNone) {
    EXPECT_FALSE(AfxWinInit(nullptr, nullptr, nullptr, 0));
    const HINSTANCE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    char commandLine[] = "";
    EXPECT_TRUE(AfxWinInit(self, nullptr, commandLine, 0));
    EXPECT_EQ(AfxGetInstanceHandle(), self);
    InitCommonControls();
}
