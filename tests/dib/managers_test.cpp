// Binding the two outside libraries and forwarding to them.
#include <gtest/gtest.h>

#include "JournalCapture.h"
#include "skin_fixture.h"
#include "win32/system.h"

TEST(PNGFileManager, LibraryPathIsFolderBackslashName) {
    TempDir tmp;
    JournalCapture journal(tmp);
    WorkingDirectory cwd(tmp.path());
    const struct {
        const WCHAR* folder;
        const char* path;
    } cases[] = {{nullptr, ".\\PictavoU.dll"}, {u"libs", "libs\\PictavoU.dll"}, {u"libs\\", "libs\\PictavoU.dll"}};
    for (const auto& c : cases) {
        CPNGFileManager images;
        SetErrorMode(SEM_FAILCRITICALERRORS);
        EXPECT_FALSE(images.Init(c.folder)) << c.path;
        EXPECT_EQ(GetErrorMode(), 0u) << "the error mode is cleared before loading";
        EXPECT_NE(journal.Text().find(std::string("ERROR: CPNGFileManager::Init(): ") + c.path +
                                      " not found, ERROR: 126"),
                  std::string::npos)
            << c.path;
        PNGImageRecord record{};
        EXPECT_FALSE(images.Load(u"any.png", &record, 0));
        EXPECT_EQ(record.bitmap, nullptr);
    }
}

TEST(PNGFileManager, FailedLoadLogsTheLibrarysReason) {
    TempDir tmp;
    JournalCapture journal(tmp);
    CPNGFileManager images;
    ASSERT_TRUE(images.Init(DllFolder().c_str()));
    PNGImageRecord record{};
    const std::filesystem::path missing = tmp.path() / "gone.png";
    EXPECT_FALSE(images.Load(Wide(missing).c_str(), &record, 0));
    EXPECT_EQ(record.bitmap, nullptr);
    const std::string text = journal.Text();
    const size_t at = text.find("CPNGFileManager::Load: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(text.find(", " + missing.string(), at), std::string::npos);
    EXPECT_GT(text.find(", " + missing.string(), at), at + 23) << "a reason before the path";
}

TEST(CofferManager, UnboundLookupsFindNothing) {
    TempDir tmp;
    WorkingDirectory cwd(tmp.path());
    CCofferManager coffer;
    EXPECT_FALSE(coffer.Init(u"dlls"));
    DWORD size = 77;
    EXPECT_EQ(coffer.GetFileOffset("skin.ini", u"a.skin", &size), COFFER_NOT_FOUND);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(coffer.GetFileOffset("skin.ini", u"a.skin", nullptr), COFFER_NOT_FOUND);
    char name[16] = "x";
    EXPECT_FALSE(coffer.AddFile("a", u"a.skin", u"b"));
    EXPECT_FALSE(coffer.GetNameOfNthFile(0, u"a.skin", name, sizeof name));
    EXPECT_FALSE(coffer.RemoveFile("a", u"a.skin"));
}

TEST(CofferManager, BoundCallsReachTheArchive) {
    TempDir tmp;
    CCofferManager coffer;
    ASSERT_TRUE(coffer.Init(DllFolder().c_str()));
    const std::u16string archive = Wide(tmp.path() / "made.skin");
    const std::filesystem::path source = tmp.path() / "skin.ini";
    {
        std::string error;
        const std::string text = "NumRectStyles=1\r\n";
        ASSERT_TRUE(skins::WriteFileAtomically(source, std::vector<uint8_t>(text.begin(), text.end()), error));
    }
    ASSERT_TRUE(coffer.AddFile("skin.ini", archive.c_str(), Wide(source).c_str()));
    DWORD size = 0;
    const DWORD offset = coffer.GetFileOffset("skin.ini", archive.c_str(), &size);
    EXPECT_NE(offset, COFFER_NOT_FOUND);
    EXPECT_EQ(size, 17u);
    char name[16] = {};
    ASSERT_TRUE(coffer.GetNameOfNthFile(0, archive.c_str(), name, sizeof name));
    EXPECT_STREQ(name, "skin.ini");
    EXPECT_TRUE(coffer.RemoveFile("skin.ini", archive.c_str()));
    EXPECT_EQ(coffer.GetFileOffset("skin.ini", archive.c_str(), nullptr), COFFER_NOT_FOUND);
}
