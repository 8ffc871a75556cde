// Modules of the layer's own: loaded by full path or bare name without a file, their exports by name.
#include <gtest/gtest.h>

#include <cstring>

#include "win32/modules.h"

namespace {

INT_PTR Seven() { return 7; }
INT_PTR Eight() { return 8; }

FARPROC SevenOnly(const char* name) { return std::strcmp(name, "Seven") == 0 ? &Seven : nullptr; }
FARPROC EightOnly(const char* name) { return std::strcmp(name, "Seven") == 0 ? &Eight : nullptr; }

class InProcessModules : public ::testing::Test {
protected:
    void TearDown() override { win32::RegisterInProcessModule(kPath, nullptr); }
    const std::u16string kPath = u"C:\\Windows\\System32\\sample32.dll";
};

TEST_F(InProcessModules, LoadByPathOrNameShareOneHandleAndExportByName) {
    win32::RegisterInProcessModule(kPath, &SevenOnly);
    struct Case {
        const char16_t* name;
        bool loads;
    } cases[] = {
        {u"C:\\Windows\\System32\\sample32.dll", true},
        {u"c:/windows/system32/SAMPLE32.DLL", true},  // case and separators do not matter
        {u"Sample32.dll", true},                      // the bare name
        {u"D:\\elsewhere\\sample32.dll", false},      // another folder is another file
        {u"sample", false},
    };
    HMODULE first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        SetLastError(0);
        HMODULE module = LoadLibraryW(c.name);
        if (!c.loads) {
            EXPECT_EQ(module, nullptr);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
            continue;
        }
        ASSERT_NE(module, nullptr);
        if (!first) first = module;
        EXPECT_EQ(module, first);
    }
    FARPROC seven = GetProcAddress(first, "Seven");
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven(), 7);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "Missing"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(FreeLibrary(first));
    EXPECT_FALSE(FreeLibrary(first));  // the last reference went with the third
}

TEST_F(InProcessModules, ANewRegistrationServesLaterLoadsAndNoneRemovesTheModule) {
    win32::RegisterInProcessModule(kPath, &SevenOnly);
    HMODULE old = LoadLibraryW(kPath.c_str());
    ASSERT_NE(old, nullptr);
    // The module loaded from the old registration stays loaded and keeps its exports.
    win32::RegisterInProcessModule(kPath, &EightOnly);
    HMODULE module = LoadLibraryW(kPath.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module, old);
    EXPECT_EQ(GetProcAddress(module, "Seven")(), 8);
    EXPECT_EQ(GetProcAddress(old, "Seven")(), 7);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(old));
    win32::RegisterInProcessModule(kPath, nullptr);
    EXPECT_EQ(LoadLibraryW(kPath.c_str()), nullptr);
}

}  // namespace
