#include <gtest/gtest.h>

#include <string>

#include "D3DSaver.h"
#include "win32/utf.h"

namespace {

struct LineCase {
    const char16_t* line;
    ESaverMode mode;
    uint64_t parent;
};

TEST(SaverCommandLine, WindowsSwitches) {
    const LineCase cases[] = {
        {u"saver.scr", SAVER_CONFIGURE, 0},
        {u"saver.scr ", SAVER_CONFIGURE, 0},
        {u"saver.scr /c", SAVER_CONFIGURE, 0},
        {u"saver.scr -C:1234", SAVER_CONFIGURE, 1234},
        {u"saver.scr /p 5678", SAVER_PREVIEW, 5678},
        {u"saver.scr /P:42", SAVER_PREVIEW, 42},
        {u"saver.scr /p", SAVER_PREVIEW, 0},
        {u"saver.scr /s", SAVER_FULLSCREEN, 0},
        {u"saver.scr /S", SAVER_FULLSCREEN, 0},
        {u"saver.scr /x", SAVER_FULLSCREEN, 0},
        {u"saver.scr /", SAVER_FULLSCREEN, 0},
        {u"saver.scr /t", SAVER_TEST, 0},
        {u"saver.scr /a 42", SAVER_PASSWORD_CHANGE, 42},
        // A quoted program name may hold blanks and switch characters.
        {u"\"C:\\My Savers\\a-b/c.scr\" /p 7", SAVER_PREVIEW, 7},
        {u"\"C:\\My Savers\\a-b.scr\"", SAVER_CONFIGURE, 0},
        // An unquoted name ends at the first blank, so a '-' in it is not a switch.
        {u"C:\\savers\\a-b.scr /t", SAVER_TEST, 0},
        // The host's window for the full-screen run.
        {u"saver /s 123456", SAVER_FULLSCREEN, 123456},
    };
    for (const LineCase& c : cases) {
        SaverCommand command = CD3DScreensaver::ParseSaverCommandLine(c.line);
        EXPECT_EQ(command.mode, c.mode) << win32::Utf16ToUtf8(c.line);
        EXPECT_EQ(command.parent, c.parent) << win32::Utf16ToUtf8(c.line);
    }
    EXPECT_EQ(CD3DScreensaver::ParseSaverCommandLine(nullptr).mode, SAVER_CONFIGURE);
}

struct HostCase {
    std::vector<const char*> args;
    const char* hostWindow;
    bool ok;
    ESaverMode mode;
    uint64_t parent;
};

TEST(SaverCommandLine, HostArgumentsMapOntoTheSwitches) {
    const HostCase cases[] = {
        {{}, nullptr, true, SAVER_CONFIGURE, 0},
        {{"--root"}, nullptr, true, SAVER_FULLSCREEN, 0},
        {{"-root"}, nullptr, true, SAVER_FULLSCREEN, 0},
        {{"-root"}, "0x2a00007", true, SAVER_FULLSCREEN, 0x2a00007},
        {{"--root"}, "4711", true, SAVER_FULLSCREEN, 4711},
        {{"--root"}, "not a window", true, SAVER_FULLSCREEN, 0},
        {{"--window-id", "0x1c00005"}, nullptr, true, SAVER_PREVIEW, 0x1c00005},
        {{"-window-id", "987"}, nullptr, true, SAVER_PREVIEW, 987},
        {{"--config"}, nullptr, true, SAVER_CONFIGURE, 0},
        {{"--window"}, nullptr, true, SAVER_TEST, 0},
        {{"/s"}, nullptr, true, SAVER_FULLSCREEN, 0},
        {{"/p", "5678"}, nullptr, true, SAVER_PREVIEW, 5678},
        {{"-c:1234"}, nullptr, true, SAVER_CONFIGURE, 1234},
        {{"/a", "42"}, nullptr, true, SAVER_PASSWORD_CHANGE, 42},
        {{"--window-id"}, nullptr, false, SAVER_CONFIGURE, 0},
        {{"--window-id", "x12"}, nullptr, false, SAVER_CONFIGURE, 0},
        {{"--bogus"}, nullptr, false, SAVER_CONFIGURE, 0},
    };
    for (const HostCase& c : cases) {
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        WCHAR line[128] = u"untouched";
        char error[128] = "";
        bool ok = CD3DScreensaver::TranslateHostArguments(static_cast<int>(c.args.size()), c.args.data(), c.hostWindow,
                                                          line, 128, error, sizeof error);
        ASSERT_EQ(ok, c.ok) << shown;
        if (!ok) {
            EXPECT_NE(error[0], 0) << shown;
            continue;
        }
        SaverCommand command = CD3DScreensaver::ParseSaverCommandLine(line);
        EXPECT_EQ(command.mode, c.mode) << shown;
        EXPECT_EQ(command.parent, c.parent) << shown;
    }
}

TEST(SaverCommandLine, TranslationStaysInItsBuffer) {
    const char* args[] = {"--window-id", "18446744073709551615"};
    WCHAR line[8];
    line[7] = u'#';
    ASSERT_TRUE(CD3DScreensaver::TranslateHostArguments(2, args, nullptr, line, 7, nullptr, 0));
    EXPECT_EQ(line[6], 0);
    EXPECT_EQ(line[7], u'#');
}

}  // namespace
