// Window-title patterns and the walk over the top-level windows.
#include "LauncherTest.h"
#include "launcher/WindowSearch.h"

using namespace launcher_test;
using launcher::MakeWindowSearch;
using launcher::MatchWindowTitle;

TEST(LauncherWindowSearchTest, PatternKindsAndCase) {
    struct Case {
        std::string pattern, title;
        bool match;
    } cases[] = {
        {"*Setup", "Product Setup", true},
        {"*Setup", "product setup", false},  // prefix and suffix searches heed the case
        {"*Setup", "Setup Setup", true},     // the title's end counts, not the first place found
        {"*Setup", "Setup of Product", false},
        {"product setup", "Product Setup", true},  // exact comparison ignores the case
        {"product setup", "Product Setup 2", false},
        {"Setup*", "Setup - Product", true},
        {"Setup*", "My Setup - Product", false},
        {"Setup*", "setup - Product", false},
        {"Set*up", "Setup", false},  // a "*" inside is compared as it is
        {"Set*up", "set*UP", true},
        {"*", "anything", true},
        {"", "", false},  // an empty pattern matches nothing, not the untitled windows
        {"ｾｯﾄｱｯﾌﾟ", "ｾｯﾄｱｯﾌﾟ", true},
        {"*ｳｨｻﾞｰﾄﾞ", "InstallShield ｳｨｻﾞｰﾄﾞ", true},
        {"ＡＢＣ", "ａｂｃ", true},  // full-width letters have case too
    };
    for (const Case& c : cases) {
        auto search = MakeWindowSearch(Sjis(c.pattern), 1);
        EXPECT_EQ(MatchWindowTitle(search, win32::Utf8ToUtf16(c.title)), c.match) << c.pattern << " / " << c.title;
    }
}

TEST(LauncherWindowSearchTest, LengthLimits) {
    auto search = MakeWindowSearch(std::string(300, 'a'), 7);
    EXPECT_EQ(search.pattern.size(), 259u);  // the first 259 count
    EXPECT_EQ(search.match, launcher::TitleMatch::Exact);
    EXPECT_EQ(search.ownProcessId, 7u);

    auto starBeyond = MakeWindowSearch(std::string(290, 'a') + "*", 7);  // the "*" is cut away
    EXPECT_FALSE(starBeyond.wildcard);

    auto suffix = MakeWindowSearch("*" + std::string(299, 'b'), 7);
    EXPECT_EQ(suffix.match, launcher::TitleMatch::Suffix);
    EXPECT_EQ(suffix.suffixLength, 258u);

    // Never half a double-byte character: 258 bytes, then "ア" (two bytes) does not fit.
    auto dbcs = MakeWindowSearch(std::string(258, 'c') + Sjis("ア"), 7);
    EXPECT_EQ(dbcs.pattern, std::u16string(258, u'c'));

    // Only the title's first 255 characters are read.
    auto prefix = MakeWindowSearch(std::string(200, 'd') + "*", 7);
    EXPECT_TRUE(MatchWindowTitle(prefix, std::u16string(400, u'd')));
    auto tail = MakeWindowSearch("*e", 7);
    EXPECT_FALSE(MatchWindowTitle(tail, std::u16string(255, u'd') + u"e"));
}

TEST_F(LauncherTest, ActivateWindowByTitleWalksTheWindowsFrontToBack) {
    WriteMinimalIni();
    launcher::TMainForm& f = Start();
    windows.Add(1, u"Product Setup", 1000);  // the launcher's own: skipped
    windows.Add(2, u"Unrelated", 20);
    windows.Add(3, u"Other Setup", 30, "", true, true);
    windows.Add(4, u"Product Setup", 40);
    EXPECT_TRUE(f.ActivateWindowByTitle("*Setup"));
    ASSERT_EQ(windows.ActivatedIds(), std::vector<uint64_t>{3});
    EXPECT_TRUE(windows.activated[0].minimised);  // restored by the activation

    windows.activated.clear();
    windows.result = false;
    EXPECT_FALSE(f.ActivateWindowByTitle("Product Setup"));  // the result is the activation's
    EXPECT_EQ(windows.ActivatedIds(), std::vector<uint64_t>{4});

    windows.activated.clear();
    EXPECT_FALSE(f.ActivateWindowByTitle("Nothing like it"));
    EXPECT_TRUE(windows.activated.empty());
}

TEST_F(LauncherTest, ADisabledMatchGivesWayToTheEnabledWindowAboveIt) {
    WriteMinimalIni();
    launcher::TMainForm& f = Start();
    struct Case {
        const char* name;
        std::vector<vcl::WindowInfo> windows;
        uint64_t expected;
    } cases[] = {
        {"the box above, same program",
         {{9, u"x", "", 99, true, false},
          {5, u"Question", "", 50, true, false},
          {6, u"Busy", "", 50, false, false},
          {7, u"Main", "", 50, false, false}},
         5},
        {"nearest enabled one of the program",
         {{5, u"a", "", 50, true, false}, {6, u"b", "", 50, true, false}, {7, u"Main", "", 50, false, false}},
         6},
        {"another program above: the match itself",
         {{5, u"a", "", 51, true, false}, {7, u"Main", "", 50, false, false}},
         7},
        {"nothing above", {{7, u"Main", "", 50, false, false}}, 7},
    };
    for (const Case& c : cases) {
        windows.windows = c.windows;
        windows.activated.clear();
        EXPECT_TRUE(f.ActivateWindowByTitle("Main")) << c.name;
        EXPECT_EQ(windows.ActivatedIds(), std::vector<uint64_t>{c.expected}) << c.name;
    }
}
