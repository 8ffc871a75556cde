/*
 * Drives the global journal under a fake clock and compares the exact bytes of its file with the
 * lines sent to the debugger output. The fixture collects that output in `debug` through a hook
 * and supplies a temporary application-data folder, in which JournalCapture opens the journal and
 * reads it back. The two outputs differ on purpose: the file has CR LF line ends, code page 932
 * and a length limit, while the debugger lines end in a bare line feed and can be longer. Because
 * journal, clock and hook are shared by the process, they are put back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JournalCapture.h"

namespace {

// The date is fixed and only the time varies. The weekday is not computed from the date, so a
// changed date needs a matching number, counted from Sunday as 0.
SYSTEMTIME At(WORD hour, WORD minute, WORD second, WORD ms) {
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 17;
    t.wDayOfWeek = 4;  // Thursday
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetFakeClock(1000000, At(10, 3, 2, 0));
        win32::SetDebugOutputHook([this](std::u16string_view s) { debug.emplace_back(s); });
    }
    void TearDown() override {
        g_Journal.Close();
        g_Journal.SetThreshold(JL_WARN);
        // The hook's lambda holds `this` and appends to `debug`, so it has to go before the
        // fixture is destroyed.
        win32::SetDebugOutputHook(nullptr);
        win32::ClearFakeClock();
        win32::ClearKnownFolderOverrides();
    }
    std::vector<std::u16string> debug;
    TempDir appData;
};

}  // namespace

// Even the critical level is refused while no file is open, and the debugger output stays silent
// as well.
TEST_F(JournalTest, ClosedJournalWritesNothingAnywhere) {
    EXPECT_FALSE(g_Journal.Write(JL_CRITICAL, u"lost"));
    EXPECT_FALSE(g_Journal.Writef(JL_CRITICAL, u"lost %d", 1));
    EXPECT_TRUE(debug.empty());
}

TEST_F(JournalTest, OpenLineStampsLettersAndCloseLine) {
    {
        JournalCapture journal(appData);
        // Threshold 0 lets level 0 through, so all eight level marks appear.
        g_Journal.SetThreshold(0);
        win32::AdvanceFakeClock(7500000);  // 10:03:09.5
        for (int level = 0; level < 8; ++level) EXPECT_TRUE(g_Journal.Writef(level, u"level %d", level));
        // The fraction is whole tenths of a second, padded to two digits: 500 ms prints as .05,
        // 300 ms as .03, and 50 ms is cut to .00.
        win32::SetFakeClock(2000000, At(14, 3, 7, 50));
        EXPECT_TRUE(g_Journal.Write(JL_TRACE, u"Starting"));
        win32::SetFakeClock(3000000, At(7, 5, 9, 300));
        EXPECT_TRUE(g_Journal.Write(JL_INFO, u"x"));
        win32::SetFakeClock(4000000, At(23, 59, 59, 999));
        // Closed before the text is read, so that the closing line is in it. That line takes the
        // clock's current time, without a fraction.
        g_Journal.Close();
        EXPECT_EQ(journal.Text(),
                  "Journal open, Date: Thursday 2026/12/17 10:03:02\r\n"
                  "10:03:09.05 [4]: level 0\r\n"
                  "10:03:09.05 [3]: level 1\r\n"
                  "10:03:09.05 [2]: level 2\r\n"
                  "10:03:09.05 [T]: level 3\r\n"
                  "10:03:09.05 [I]: level 4\r\n"
                  "10:03:09.05 [W]: level 5\r\n"
                  "10:03:09.05 [E]: level 6\r\n"
                  "10:03:09.05 [C]: level 7\r\n"
                  "14:03:07.00 [T]: Starting\r\n"
                  "07:05:09.03 [I]: x\r\n"
                  "Journal close, Date: Thursday 2026/12/17 23:59:59\r\n");
    }
    ASSERT_FALSE(debug.empty());
    // The last debugger line is still the last written one, so the closing line goes to the file
    // alone.
    EXPECT_EQ(debug.back(), u"07:05:09.03 [I]: x\n");
}

// A dropped line returns false, which lets a caller tell it from a written one. A level above the
// threshold passes: information is kept once the threshold is lowered to trace.
TEST_F(JournalTest, ThresholdDropsLowerLevels) {
    JournalCapture journal(appData);
    g_Journal.SetThreshold(JL_WARN);
    EXPECT_FALSE(g_Journal.Write(JL_INFO, u"info"));
    g_Journal.SetThreshold(JL_TRACE);
    EXPECT_TRUE(g_Journal.Write(JL_INFO, u"info"));
    EXPECT_FALSE(g_Journal.Writef(JL_TRACE2, u"trace2 %s", u"x"));
    EXPECT_TRUE(journal.Contains("[I]: info\r\n"));
    EXPECT_FALSE(journal.Contains("trace2"));
}

TEST_F(JournalTest, LongLinesAreCutAndOverlongOnesStayOffTheFile) {
    JournalCapture journal(appData);
    // The stamp and level take 17 characters, the line feed one: 1,005 of text make 1,023 bytes.
    std::u16string fits(1005, u'a'), tooLong(1006, u'b');
    g_Journal.Write(JL_TRACE, fits.c_str());
    // One character more makes 17 + 1006 + 1 = 1,024 bytes, and the file then gets nothing of the
    // line, not a shortened version.
    g_Journal.Write(JL_TRACE, tooLong.c_str());
    EXPECT_TRUE(journal.Contains(": " + std::string(1005, 'a') + "\r\n"));
    EXPECT_FALSE(journal.Contains("bbbb"));
    EXPECT_EQ(debug.back().size(), 17u + 1006u + 1u);  // the debugger output has it all

    std::u16string huge(3000, u'c');
    EXPECT_TRUE(g_Journal.Writef(JL_TRACE, u"%s", huge.c_str()));
    // Formatted text is cut at 2,047 characters before the stamp and line feed are added, so 953
    // of the 3,000 are lost here.
    EXPECT_EQ(debug.back(), u"10:03:02.00 [T]: " + std::u16string(2047, u'c') + u"\n");
}

TEST_F(JournalTest, CharactersOutsideTheCodePageBecomeDefaultCharacter) {
    JournalCapture journal(appData);
    g_Journal.Write(JL_TRACE, u"fish \u0E01 \u91D1\u9B5A");  // a Thai letter, then kanji that 932 has
    // The Thai letter turns into a single question mark; each kanji takes two bytes in the file.
    EXPECT_TRUE(journal.Contains("fish ? \x8B\xE0\x8B\x9B\r\n"));
}

TEST_F(JournalTest, ReopenTruncatesAndWithoutAppDataUsesWorkingFolder) {
    {
        JournalCapture first(appData);
        g_Journal.Write(JL_TRACE, u"first run");
    }
    {
        JournalCapture second(appData);
        g_Journal.Write(JL_TRACE, u"second run");
        EXPECT_FALSE(second.Contains("first run"));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(second.Text().rfind("Journal open", 0), 0u);
    }
    TempDir work;
    WCHAR previous[MAX_PATH];
    // The working folder is process-wide, so it is saved here and restored before the checks on
    // the file.
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(win32::Utf8ToUtf16(work.str()).c_str()));
    win32::SetKnownFolderOverride(CSIDL_APPDATA, "");  // cannot be determined
    EXPECT_TRUE(g_Journal.Open(u"\\Coralline", u"\\NereoBrineWater_Glide", u"JournalSSU.txt"));
    g_Journal.Close();
    SetCurrentDirectoryW(previous);
    // The file lies directly in the working folder; the two subfolder names are not used in this
    // case.
    EXPECT_TRUE(std::filesystem::exists(work.path() / "JournalSSU.txt"));
    EXPECT_FALSE(g_Journal.Open(nullptr, u"\\x"));
}

TEST_F(JournalTest, AppendAddsLinesWithoutOpenOrCloseLines) {
    std::string before;
    {
        JournalCapture running(appData);
        g_Journal.Write(JL_TRACE, u"running instance");
        // Flushed so that the first journal's line is in the file before its text is taken as the
        // baseline.
        g_Journal.Flush();
        before = running.Text();
        // A second process adds its line while the first still writes.
        CJournal second;
        ASSERT_TRUE(second.Open(u"\\Coralline", u"\\NereoBrineWater_Glide", u"JournalU.txt", true));
        second.Write(JL_CRITICAL, u"second instance");
        second.Close();
        std::string after = running.Text();
        // Proves that opening for append kept the earlier bytes. It must stop the test on failure,
        // since substr below throws when the file is shorter than the baseline.
        ASSERT_EQ(after.compare(0, before.size(), before), 0);
        EXPECT_EQ(after.substr(before.size()), "10:03:02.00 [C]: second instance\r\n");
    }
}
