#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "win32/path.h"
#include "win32/utf.h"

using win32::MapPathText;
using win32::ToPosixPath;

TEST(Path, SeparatorsMapAndCollapse) {
    struct Case {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"art//fish.png", "art/fish.png"},
        {u"Help\\HelpFullU.htm", "Help/HelpFullU.htm"},
        {u"/home/u/.local/share\\Coralline\\\\NereoBrineWater_Glide",
         "/home/u/.local/share/Coralline/NereoBrineWater_Glide"},
        {u"music//main 1.wav", "music/main 1.wav"},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MapPathText(c.in), c.out) << win32::Utf16ToUtf8(c.in);
}

TEST(Path, MissingNameFoundInOtherCase) {
    TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "Art" / "Fish");
    std::ofstream(tmp.path() / "Art" / "Fish" / "Goldfish.PNG") << "x";
    std::u16string base = win32::Utf8ToUtf16(tmp.str());

    EXPECT_EQ(ToPosixPath(base + u"\\art\\fish\\goldfish.png"), tmp.str() + "/Art/Fish/Goldfish.PNG");
    // A missing tail keeps its spelling after the resolved folders.
    EXPECT_EQ(ToPosixPath(base + u"\\ART\\new\\File.txt"), tmp.str() + "/Art/new/File.txt");
    EXPECT_EQ(ToPosixPath(base + u"\\Art\\Fish\\Goldfish.PNG"), tmp.str() + "/Art/Fish/Goldfish.PNG");
}
