#include "win32/modules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "win32/resources.h"
#include "win32/utf.h"

namespace {

std::u16string Wide(const std::string& text) { return win32::Utf8ToUtf16(text); }

std::string FileName(HMODULE module) {
    WCHAR buffer[1024];
    DWORD n = GetModuleFileNameW(module, buffer, 1024);
    return win32::Utf16ToUtf8(std::u16string(buffer, n));
}

std::string Canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

// Runs in another working directory and comes back.
class InFolder {
public:
    explicit InFolder(const std::string& dir) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

}  // namespace

TEST(LoadLibrary, MissingAndUnloadableFiles) {
    TempDir dir;
    std::ofstream(dir.str() + "/Text.dll") << "not a library at all";
    std::filesystem::create_directory(dir.str() + "/Folder.dll");

    const struct {
        std::u16string name;
        DWORD error;
    } cases[] = {
        {u"NoSuchLibrary.dll", ERROR_MOD_NOT_FOUND},
        {Wide(dir.str() + "/NoSuchLibrary.dll"), ERROR_MOD_NOT_FOUND},
        {Wide(dir.str() + "/Folder.dll"), ERROR_MOD_NOT_FOUND},
        {u"", ERROR_MOD_NOT_FOUND},
        {Wide(dir.str() + "/Text.dll"), ERROR_BAD_EXE_FORMAT},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.name.c_str()), nullptr) << win32::Utf16ToUtf8(c.name);
        EXPECT_EQ(GetLastError(), c.error) << win32::Utf16ToUtf8(c.name);
    }
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(LoadLibrary, ElfLibraryThroughDlopen) {
    HMODULE library = LoadLibraryW(Wide(AQUA_SAMPLE_LIBRARY).c_str());
    ASSERT_NE(library, nullptr) << GetLastError();
    auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "SampleAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    EXPECT_EQ(GetProcAddress(library, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(FindResourceW(library, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(FileName(library), Canonical(AQUA_SAMPLE_LIBRARY));
    EXPECT_TRUE(FreeLibrary(library));

    // As a data file only PE images load: nothing of an ELF library may run.
    EXPECT_EQ(LoadLibraryExW(Wide(AQUA_SAMPLE_LIBRARY).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
}

TEST(LoadLibrary, ResourceOnlyLibraries) {
    HMODULE library = LoadLibraryW(Wide(AQUA_FIXTURE_LIBRARY).c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetProcAddress(library, "DllMain"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(library));

    // A PE library without a resource section loads; it just has no resources.
    HMODULE bare = LoadLibraryW(Wide(AQUA_NO_RESOURCES_LIBRARY).c_str());
    ASSERT_NE(bare, nullptr) << GetLastError();
    EXPECT_EQ(FindResourceW(bare, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    WCHAR buffer[8] = {u'x'};
    EXPECT_EQ(LoadStringW(bare, 1, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(FreeLibrary(bare));
}

TEST(LoadLibrary, FlagsAndReservedArgument) {
    const std::u16string path = Wide(AQUA_FIXTURE_LIBRARY);
    HMODULE asData = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(asData, nullptr);
    EXPECT_TRUE(FreeLibrary(asData));

    int file = 0;
    EXPECT_EQ(LoadLibraryExW(path.c_str(), &file, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, 0x00000100), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(LoadLibrary, ReferenceCountAndStaleHandles) {
    const std::u16string path = Wide(AQUA_SAMPLE_LIBRARY);
    HMODULE first = LoadLibraryW(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_LE(reinterpret_cast<uintptr_t>(first), uintptr_t(UINT32_MAX));
    // By another spelling of the same file: the program's folder, another case.
    HMODULE second = LoadLibraryW(u"sampleu.DLL");
    EXPECT_EQ(second, first);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(first, "SampleAnswer"), nullptr) << "one reference is left";
    EXPECT_TRUE(FreeLibrary(first));

    EXPECT_EQ(GetProcAddress(first, "SampleAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetModuleFileNameW(first, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(FreeLibrary(nullptr));

    // A new load never gets the old number back, so the stale handle stays refused.
    HMODULE again = LoadLibraryW(path.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(LoadLibrary, BareNamesComeFromTheProgramFolderOnlyAndPathsFromTheWorkingDirectory) {
    TempDir dir;
    std::filesystem::copy_file(AQUA_FIXTURE_LIBRARY, dir.str() + "/OnlyHere.dll");
    // A file of the same name as one in the program folder, which must not be taken.
    std::ofstream(dir.str() + "/FixtureLib.dll") << "garbage";
    InFolder inDir(dir.str());

    HMODULE fromProgramFolder = LoadLibraryW(u"fixturelib.dll");
    ASSERT_NE(fromProgramFolder, nullptr) << GetLastError();
    EXPECT_EQ(FileName(fromProgramFolder), Canonical(AQUA_FIXTURE_LIBRARY));

    // A library left in the working directory under a bare name is never loaded.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"onlyhere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // A path names its folder: relative to the working directory.
    HMODULE fromWorkingDir = LoadLibraryW(u".\\onlyhere.dll");
    ASSERT_NE(fromWorkingDir, nullptr) << GetLastError();
    EXPECT_EQ(FileName(fromWorkingDir), Canonical(dir.str() + "/OnlyHere.dll"));

    EXPECT_TRUE(FreeLibrary(fromProgramFolder));
    EXPECT_TRUE(FreeLibrary(fromWorkingDir));
}

TEST(GetModuleHandle, ProgramAndLoadedModules) {
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(FileName(program), Canonical("/proc/self/exe"));
    EXPECT_EQ(FileName(nullptr), Canonical("/proc/self/exe"));
    EXPECT_TRUE(FreeLibrary(program)) << "the program stays loaded";
    EXPECT_EQ(GetModuleHandleW(nullptr), program);

    EXPECT_EQ(GetModuleHandleW(u"FixtureLib.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    HMODULE library = LoadLibraryW(Wide(AQUA_FIXTURE_LIBRARY).c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"fixturelib.DLL"), library);
    EXPECT_EQ(GetModuleHandleW(Wide(AQUA_FIXTURE_LIBRARY).c_str()), library);
    // No reference was added: one FreeLibrary unloads it.
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandleW(u"FixtureLib.dll"), nullptr);
}

TEST(GetModuleFileName, TruncatesAsWindowsDoes) {
    const std::u16string path = Wide(Canonical("/proc/self/exe"));
    const DWORD len = DWORD(path.size());
    const struct {
        DWORD size;
        DWORD result;
        size_t kept;
        bool insufficient;
    } cases[] = {
        {len + 5, len, len, false},
        {len + 1, len, len, false},
        {len, len, len - 1, true},
        {2, 2, 1, true},
        {1, 1, 0, true},
    };
    for (const auto& c : cases) {
        std::u16string buffer(len + 8, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), c.size), c.result) << "size " << c.size;
        EXPECT_EQ(buffer.substr(0, c.kept), path.substr(0, c.kept));
        EXPECT_EQ(buffer[c.kept], 0) << "size " << c.size;
        EXPECT_EQ(buffer[c.size], u'#') << "written past the buffer";
        EXPECT_EQ(GetLastError(), c.insufficient ? DWORD(ERROR_INSUFFICIENT_BUFFER) : 0u);
    }
    WCHAR none = u'#';
    EXPECT_EQ(GetModuleFileNameW(nullptr, &none, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(none, u'#');
}
