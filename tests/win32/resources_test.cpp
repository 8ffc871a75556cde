#include "win32/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "res_reader.h"
#include "win32/modules.h"
#include "win32/utf.h"

namespace {

std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::u16string Wide(const std::string& text) { return win32::Utf8ToUtf16(text); }

std::string Text(std::span<const BYTE> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The string as LoadStringW gives it with a generous buffer; "" when it fails.
std::u16string String(HINSTANCE module, UINT id) {
    WCHAR buffer[600];
    int n = LoadStringW(module, id, buffer, 600);
    EXPECT_EQ(buffer[n], 0) << "id " << id;
    return std::u16string(buffer, size_t(n));
}

HMODULE Program() { return GetModuleHandleW(nullptr); }

WORD U16(const std::vector<BYTE>& b, size_t at) { return WORD(b[at] | (b[at + 1] << 8)); }
DWORD U32(const std::vector<BYTE>& b, size_t at) {
    return DWORD(b[at]) | (DWORD(b[at + 1]) << 8) | (DWORD(b[at + 2]) << 16) | (DWORD(b[at + 3]) << 24);
}
void Put32(std::vector<BYTE>& b, size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
}
void Put16(std::vector<BYTE>& b, size_t at, WORD v) {
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}

}  // namespace

// ---- The program's own resources (tests/fixtures/resources/program.rc, embedded) ----

TEST(ProgramResources, StringsAcrossBlockBoundaries) {
    const struct {
        UINT id;
        const char* text;
    } cases[] = {
        {0, "zero"},
        {1, "one"},
        {15, "fifteen"},
        {16, "sixteen"},
        {17, "seventeen"},
        {31, "thirty-one"},
        {32, "thirty-two"},
        {4000, "Größe 水槽 🐟"},
        {65535, "last"},
        // Missing: gaps inside a block, a block that does not exist, beyond the last string of a block.
        {2, ""},
        {14, ""},
        {18, ""},
        {33, ""},
        {48, ""},
        {65534, ""},
        {299, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(String(Program(), c.id), Wide(c.text)) << "id " << c.id;
}

TEST(ProgramResources, LoadStringBufferRules) {
    const std::u16string full = u"The quick brown fox jumps over the dog";
    WCHAR buffer[64];
    const WCHAR kGuard = u'#';

    struct Case {
        int bufferMax;
        int copied;
    };
    for (Case c : std::vector<Case>{{64, int(full.size())},
                                    {int(full.size()) + 1, int(full.size())},
                                    {int(full.size()), int(full.size()) - 1},
                                    {10, 9},
                                    {2, 1},
                                    {1, 0}}) {
        std::fill(std::begin(buffer), std::end(buffer), kGuard);
        EXPECT_EQ(LoadStringW(Program(), 300, buffer, c.bufferMax), c.copied) << "bufferMax " << c.bufferMax;
        EXPECT_EQ(std::u16string(buffer, size_t(c.copied)), full.substr(0, size_t(c.copied)));
        EXPECT_EQ(buffer[c.copied], 0);
        for (int i = c.bufferMax; i < 64; ++i) ASSERT_EQ(buffer[i], kGuard) << "written past the buffer at " << i;
    }

    // Size 0: a read-only pointer to the stored (unterminated) text and its length.
    const WCHAR* text = nullptr;
    EXPECT_EQ(LoadStringW(Program(), 300, reinterpret_cast<LPWSTR>(&text), 0), int(full.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, full.size()), full);
}

TEST(ProgramResources, LoadStringFailuresLeaveAnEmptyBuffer) {
    HMODULE library = LoadLibraryW(Wide(AQUA_FIXTURE_LIBRARY).c_str());
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(FreeLibrary(library));

    const struct {
        const char* what;
        HINSTANCE module;
        UINT id;
    } cases[] = {
        {"missing id", Program(), 2},
        // No module: no language library, even though the program has a string 1.
        {"null module", nullptr, 1},
        {"stale module", library, 1},
        {"id beyond 16 bits", Program(), 0x10001},
    };
    for (const auto& c : cases) {
        WCHAR buffer[8] = {u'x', u'x', u'x'};
        EXPECT_EQ(LoadStringW(c.module, c.id, buffer, 8), 0) << c.what;
        EXPECT_EQ(buffer[0], 0) << c.what;
    }
    EXPECT_EQ(LoadStringW(Program(), 1, nullptr, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(ProgramResources, RcDataByOrdinalNameAndNumberString) {
    struct Case {
        LPCWSTR name;
        const char* bytes;
    };
    for (Case c : {Case{MAKEINTRESOURCEW(100), "RCDATA-100"}, Case{u"#100", "RCDATA-100"}, Case{u"FISH_DATA", "named"},
                   Case{u"fish_Data", "named"}}) {
        HRSRC found = FindResourceW(nullptr, c.name, RT_RCDATA);
        ASSERT_NE(found, nullptr) << c.bytes;
        HGLOBAL loaded = LoadResource(nullptr, found);
        ASSERT_NE(loaded, nullptr);
        const BYTE* data = static_cast<const BYTE*>(LockResource(loaded));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), SizeofResource(nullptr, found)), c.bytes);
        // The program's handle and null name the same module.
        EXPECT_EQ(LoadResource(Program(), found), loaded);
    }
}

TEST(ProgramResources, MissingResourcesReportWhatIsMissing) {
    const struct {
        LPCWSTR type;
        LPCWSTR name;
        DWORD error;
    } cases[] = {
        {RT_RCDATA, MAKEINTRESOURCEW(101), ERROR_RESOURCE_NAME_NOT_FOUND},
        {RT_RCDATA, u"FISH", ERROR_RESOURCE_NAME_NOT_FOUND},
        {RT_RCDATA, u"FISH_DATA_", ERROR_RESOURCE_NAME_NOT_FOUND},
        {RT_DIALOG, MAKEINTRESOURCEW(100), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"WAVE", u"SFX_GO", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {RT_RCDATA, u"#", ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(FindResourceW(nullptr, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_FALSE(win32::FindResourceBytes(nullptr, c.type, c.name).has_value());
    }
}

TEST(ProgramResources, LanguageChoice) {
    auto text = [](HRSRC found) {
        return found ? Text({static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))),
                             SizeofResource(nullptr, found)})
                     : std::string("(none)");
    };
    EXPECT_EQ(text(FindResourceW(nullptr, u"GREETING", RT_RCDATA)), "en");
    EXPECT_EQ(text(FindResourceExW(nullptr, RT_RCDATA, u"GREETING", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))), "en");
    EXPECT_EQ(text(FindResourceExW(nullptr, RT_RCDATA, u"GREETING", 0x0411)), "ja");
    EXPECT_EQ(text(FindResourceExW(nullptr, RT_RCDATA, u"GREETING", 0x0407)), "(none)");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST(ProgramResources, AcceleratorTableBytes) {
    auto bytes = win32::FindResourceBytes(nullptr, RT_ACCELERATOR, MAKEINTRESOURCEW(7));
    ASSERT_TRUE(bytes.has_value());
    // Entries of flags, key, command and padding; the last carries the end flag 0x80.
    const std::vector<BYTE> b(bytes->begin(), bytes->end());
    ASSERT_EQ(b.size(), 16u);
    const WORD kVirtKey = 0x01, kControl = 0x08, kLast = 0x80;
    EXPECT_EQ(U16(b, 0), kVirtKey | kControl);
    EXPECT_EQ(U16(b, 2), u'A');
    EXPECT_EQ(U16(b, 4), 100);
    EXPECT_EQ(U16(b, 8), kVirtKey | kLast);
    EXPECT_EQ(U16(b, 10), 0x74);
    EXPECT_EQ(U16(b, 12), 101);
}

TEST(ProgramResources, ListByType) {
    std::vector<std::string> names;
    for (const win32::ResourceInfo& r : win32::ListResources(nullptr, RT_RCDATA)) {
        names.push_back((r.isString ? win32::Utf16ToUtf8(r.name) : std::to_string(r.ordinal)) + "/" +
                        std::to_string(r.language) + "=" + Text(r.bytes));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"100/1033=RCDATA-100", "FISH_DATA/1033=named", "GREETING/1033=en",
                                               "GREETING/1041=ja"}));
    EXPECT_TRUE(win32::ListResources(nullptr, RT_DIALOG).empty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

// ---- Resource handles ----

TEST(ResourceHandles, RefusedOnceTheirModuleIsFreed) {
    HMODULE library = LoadLibraryW(Wide(AQUA_FIXTURE_LIBRARY).c_str());
    ASSERT_NE(library, nullptr);
    HRSRC found = FindResourceW(library, u"SAMPLE", RT_RCDATA);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Text({static_cast<const BYTE*>(LockResource(LoadResource(library, found))),
                    SizeofResource(library, found)}),
              "sample bytes");
    // Another module's handle does not go with this resource.
    EXPECT_EQ(LoadResource(Program(), found), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    ASSERT_TRUE(FreeLibrary(library));
    EXPECT_EQ(LoadResource(nullptr, found), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 0u);
    EXPECT_EQ(FindResourceW(library, u"SAMPLE", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// ---- The language library of the program folder ----

class LanguageLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_library = LoadLibraryW(Wide(std::string(AQUA_PROGRAM_DIR) + "/Lexis.dll").c_str());
        ASSERT_NE(m_library, nullptr) << "error " << GetLastError();
    }
    void TearDown() override {
        if (m_library) FreeLibrary(m_library);
    }
    HMODULE m_library = nullptr;
};

TEST_F(LanguageLibrary, TitleAndPhotoFolderStrings) {
    for (UINT id : {121u, 122u}) {
        WCHAR buffer[64];
        const int n = LoadStringW(m_library, id, buffer, 64);
        EXPECT_GT(n, 0) << "id " << id;
        EXPECT_LE(n, 63);
    }
    EXPECT_EQ(String(m_library, 0xFFFF), u"");
}

TEST_F(LanguageLibrary, LogoBitmap) {
    auto bytes = win32::FindResourceBytes(m_library, RT_BITMAP, MAKEINTRESOURCEW(2000));
    ASSERT_TRUE(bytes.has_value());
    // A bitmap resource is the DIB without its file header: BITMAPINFOHEADER, colours, pixels.
    const std::vector<BYTE> b(bytes->begin(), bytes->end());
    ASSERT_GE(b.size(), 40u);
    EXPECT_EQ(U32(b, 0), 40u);
    const int32_t width = int32_t(U32(b, 4)), height = int32_t(U32(b, 8));
    const WORD planes = U16(b, 12), bits = U16(b, 14);
    EXPECT_GT(width, 0);
    EXPECT_NE(height, 0);
    EXPECT_EQ(planes, 1);
    ASSERT_TRUE(bits == 24 || bits == 32) << bits;
    const size_t stride = (size_t(width) * bits / 8 + 3) & ~size_t(3);
    EXPECT_GE(b.size(), 40 + stride * size_t(std::abs(height)));
}

TEST_F(LanguageLibrary, FourteenWaveResourcesInLoadOrder) {
    const char* names[] = {"SFX_CANCEL",      "SFX_GO",    "SFX_LOGO",    "SFX_TIME_TO_GO", "SFX_LAYOUT_HUNG",
                           "SFX_LAYOUT_DROP", "SFX_MEDAL", "SFX_CASHER",  "SFX_CLEAN",      "SFX_TITLE_GO",
                           "SFX_WATER",       "SFX_KNOCK", "SFX_SHUTTER", "SFX_ADDFISH"};
    for (const char* name : names) {
        HRSRC found = FindResourceW(m_library, Wide(name).c_str(), u"WAVE");
        ASSERT_NE(found, nullptr) << name;
        const DWORD size = SizeofResource(m_library, found);
        const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(m_library, found)));
        ASSERT_NE(data, nullptr);
        ASSERT_GE(size, 44u) << name;
        const std::vector<BYTE> b(data, data + size);
        EXPECT_EQ(Text({b.data(), 4}), "RIFF") << name;
        EXPECT_EQ(Text({b.data() + 8, 4}), "WAVE") << name;
        EXPECT_EQ(U32(b, 4) + 8, size) << name;
        EXPECT_EQ(Text({b.data() + 12, 4}), "fmt ") << name;
    }
    EXPECT_EQ(FindResourceW(m_library, u"SFX_NONE", u"wave"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// ---- Malformed files ----

namespace {

// Where the fields of a PE file are, read from a sound one.
struct PeLayout {
    size_t peHeader;
    size_t optionalHeader;
    size_t sectionTable;
    WORD sectionCount;
    size_t rsrcSection;  // its section header
    size_t rsrcData;     // file offset of the resource tree
};

PeLayout Layout(const std::vector<BYTE>& b) {
    PeLayout l{};
    l.peHeader = U32(b, 0x3C);
    l.optionalHeader = l.peHeader + 24;
    l.sectionCount = U16(b, l.peHeader + 6);
    l.sectionTable = l.optionalHeader + U16(b, l.peHeader + 20);
    for (WORD i = 0; i < l.sectionCount; ++i) {
        const size_t at = l.sectionTable + 40 * i;
        if (std::memcmp(&b[at], ".rsrc", 5) == 0) {
            l.rsrcSection = at;
            l.rsrcData = U32(b, at + 20);
        }
    }
    return l;
}

// Loads the bytes as a library; the module (freed again) when they load, else null with the error.
DWORD LoadError(const TempDir& dir, const std::vector<BYTE>& bytes, bool* loaded = nullptr) {
    const std::string path = dir.str() + "/Broken.dll";
    WriteBytes(path, bytes);
    HMODULE module = LoadLibraryW(Wide(path).c_str());
    if (loaded) *loaded = module != nullptr;
    if (!module) return GetLastError();
    // Whatever loads must be safe to read.
    WCHAR buffer[32];
    LoadStringW(module, 1, buffer, 32);
    LoadStringW(module, 17, buffer, 32);
    win32::FindResourceBytes(module, RT_RCDATA, u"SAMPLE");
    win32::ListResources(module, RT_STRING);
    FreeLibrary(module);
    return ERROR_SUCCESS;
}

}  // namespace

TEST(MalformedLibrary, FixtureIsSound) {
    TempDir dir;
    const std::vector<BYTE> good = ReadBytes(AQUA_FIXTURE_LIBRARY);
    ASSERT_GT(good.size(), 512u);
    const PeLayout l = Layout(good);
    ASSERT_NE(l.rsrcSection, 0u);
    HMODULE module = LoadLibraryW(Wide(AQUA_FIXTURE_LIBRARY).c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(String(module, 1), u"library one");
    EXPECT_EQ(String(module, 17), u"library seventeen");
    FreeLibrary(module);
}

TEST(MalformedLibrary, EveryTruncationIsRefused) {
    TempDir dir;
    const std::vector<BYTE> good = ReadBytes(AQUA_FIXTURE_LIBRARY);
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<BYTE> cut(good.begin(), good.begin() + std::ptrdiff_t(length));
        ASSERT_EQ(LoadError(dir, cut), DWORD(ERROR_BAD_EXE_FORMAT)) << "length " << length;
    }
}

TEST(MalformedLibrary, CorruptedFieldsAreRefused) {
    TempDir dir;
    const std::vector<BYTE> good = ReadBytes(AQUA_FIXTURE_LIBRARY);
    const PeLayout l = Layout(good);
    const size_t tree = l.rsrcData;
    const size_t firstEntry = tree + 16;
    const struct {
        const char* what;
        std::function<void(std::vector<BYTE>&)> corrupt;
    } cases[] = {
        {"no MZ", [](auto& b) { b[0] = 'X'; }},
        {"PE header offset past the end", [&](auto& b) { Put32(b, 0x3C, DWORD(b.size())); }},
        {"PE header offset huge", [&](auto& b) { Put32(b, 0x3C, 0xFFFFFFF0u); }},
        {"PE signature", [&](auto& b) { b[l.peHeader + 2] = 'X'; }},
        {"optional header magic", [&](auto& b) { Put16(b, l.optionalHeader, 0x0107); }},
        {"optional header larger than the file", [&](auto& b) { Put16(b, l.peHeader + 20, 0xFFFF); }},
        {"optional header too small for its directories", [&](auto& b) { Put16(b, l.peHeader + 20, 100); }},
        {"directory count past the optional header", [&](auto& b) { Put32(b, l.optionalHeader + 108, 1000); }},
        {"section count past the file", [&](auto& b) { Put16(b, l.peHeader + 6, 0xFFFF); }},
        {"section data past the file", [&](auto& b) { Put32(b, l.rsrcSection + 20, DWORD(b.size())); }},
        {"section size past the file", [&](auto& b) { Put32(b, l.rsrcSection + 16, 0x7FFFFFFF); }},
        {"resource directory outside every section",
         [&](auto& b) { Put32(b, l.optionalHeader + 112 + 16, 0x00F00000); }},
        {"directory entry count past the section", [&](auto& b) { Put16(b, tree + 14, 0xFFFF); }},
        {"named entry count past the section", [&](auto& b) { Put16(b, tree + 12, 0xFFFF); }},
        {"subdirectory offset past the section", [&](auto& b) { Put32(b, firstEntry + 4, 0xFFFFFF00u); }},
        {"type entry pointing at data instead of a directory",
         [&](auto& b) { Put32(b, firstEntry + 4, U32(b, firstEntry + 4) & 0x7FFFFFFF); }},
        {"type name string past the section", [&](auto& b) { Put32(b, firstEntry, 0xFFFFFF00u); }},
        {"ordinal above 16 bits", [&](auto& b) { Put32(b, firstEntry, 0x00010006); }},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> bad = good;
        c.corrupt(bad);
        EXPECT_EQ(LoadError(dir, bad), DWORD(ERROR_BAD_EXE_FORMAT)) << c.what;
    }
}

TEST(MalformedLibrary, DataEntriesOutsideTheirSectionAreRefused) {
    TempDir dir;
    const std::vector<BYTE> good = ReadBytes(AQUA_FIXTURE_LIBRARY);
    const PeLayout l = Layout(good);
    // Walk type -> name -> language to the first data entry.
    const size_t tree = l.rsrcData;
    size_t at = tree;
    for (int level = 0; level < 3; ++level) at = tree + (U32(good, at + 16 + 4) & 0x7FFFFFFF);
    const size_t dataEntry = at;
    const DWORD sectionRva = U32(good, l.rsrcSection + 12), sectionRaw = U32(good, l.rsrcSection + 16);

    for (auto [what, rva, size] : {std::tuple<const char*, DWORD, DWORD>{"rva outside", 0x00F00000, 4},
                                   {"size past the section", sectionRva, sectionRaw + 1},
                                   {"size huge", sectionRva, 0xFFFFFFFFu},
                                   {"ends one past the section", sectionRva + sectionRaw - 3, 4}}) {
        std::vector<BYTE> bad = good;
        Put32(bad, dataEntry, rva);
        Put32(bad, dataEntry + 4, size);
        EXPECT_EQ(LoadError(dir, bad), DWORD(ERROR_BAD_EXE_FORMAT)) << what;
    }
}

TEST(MalformedLibrary, AnySingleByteChangeLoadsSafelyOrIsRefused) {
    TempDir dir;
    const std::vector<BYTE> good = ReadBytes(AQUA_FIXTURE_LIBRARY);
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<BYTE> bad = good;
        bad[i] ^= 0xFF;
        bool loaded = false;
        const DWORD error = LoadError(dir, bad, &loaded);
        if (!loaded) {
            ASSERT_EQ(error, DWORD(ERROR_BAD_EXE_FORMAT)) << "byte " << i;
        }
    }
}

TEST(MalformedLibrary, SharedSubdirectoriesCannotMultiplyEntries) {
    TempDir dir;
    std::vector<BYTE> bad = ReadBytes(AQUA_FIXTURE_LIBRARY);
    const PeLayout l = Layout(bad);
    const DWORD sectionRva = U32(bad, l.rsrcSection + 12), sectionRaw = U32(bad, l.rsrcSection + 16);
    ASSERT_EQ(l.rsrcData + sectionRaw, bad.size()) << "the resource section is expected last";

    // A 48 KiB tree whose three levels each list one shared directory 2000 times: 8e9 resources
    // from a file that could hold a few thousand.
    const DWORD newRaw = 0xC000;
    const DWORD n = 2000, dirSize = 16 + 8 * n;
    bad.resize(l.rsrcData + newRaw, 0);
    Put32(bad, l.rsrcSection + 8, newRaw);
    Put32(bad, l.rsrcSection + 16, newRaw);
    Put32(bad, l.optionalHeader + 112 + 16, sectionRva);
    Put32(bad, l.optionalHeader + 112 + 20, newRaw);
    for (DWORD level = 0; level < 3; ++level) {
        const size_t at = l.rsrcData + level * dirSize;
        std::fill(bad.begin() + std::ptrdiff_t(at), bad.begin() + std::ptrdiff_t(at + 16), 0);
        Put16(bad, at + 14, WORD(n));
        const DWORD target = (level + 1) * dirSize | (level < 2 ? 0x80000000u : 0);
        for (DWORD i = 0; i < n; ++i) {
            Put32(bad, at + 16 + 8 * i, i + 1);
            Put32(bad, at + 16 + 8 * i + 4, target);
        }
    }
    Put32(bad, l.rsrcData + 3 * dirSize, sectionRva);
    Put32(bad, l.rsrcData + 3 * dirSize + 4, 4);
    EXPECT_EQ(LoadError(dir, bad), DWORD(ERROR_BAD_EXE_FORMAT));
}

TEST(MalformedResFile, TruncationsAndCorruptionsStayInBounds) {
    const std::vector<BYTE> good = ReadBytes(AQUA_PROGRAM_RES);
    ASSERT_GT(good.size(), 64u);
    std::vector<win32::rsrc::ResourceEntry> entries;
    ASSERT_TRUE(win32::rsrc::ReadResImage(good.data(), good.size(), entries));
    const size_t all = entries.size();
    EXPECT_EQ(all, 11u);  // string blocks 1, 2, 3, 19, 251, 4096; two RCDATA; two greetings; accelerators

    // A cut on an entry boundary (or in the last entry's padding) leaves a shorter sound file; any other
    // cut is refused.
    size_t refused = 0;
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<BYTE> cut(good.begin(), good.begin() + std::ptrdiff_t(length));
        entries.clear();
        if (!win32::rsrc::ReadResImage(cut.data(), cut.size(), entries)) {
            EXPECT_TRUE(entries.empty());
            ++refused;
            continue;
        }
        if (entries.size() == all) {
            EXPECT_GE(length + 3, good.size()) << "length " << length;
        }
        for (const auto& e : entries) EXPECT_LE(e.data + e.size, cut.data() + cut.size());
    }
    EXPECT_GT(refused, good.size() * 9 / 10);

    const size_t second = 32;  // the leading empty entry is 32 bytes
    const struct {
        const char* what;
        std::function<void(std::vector<BYTE>&)> corrupt;
    } cases[] = {
        {"header size below the minimum", [&](auto& b) { Put32(b, second + 4, 31); }},
        {"header size past the end", [&](auto& b) { Put32(b, second + 4, DWORD(b.size())); }},
        {"data size past the end", [&](auto& b) { Put32(b, second, DWORD(b.size())); }},
        {"data size huge", [&](auto& b) { Put32(b, second, 0xFFFFFFF0u); }},
        {"unterminated type name",
         [&](auto& b) {
             for (size_t at = second + 8; at < second + U32(b, second + 4); at += 2) Put16(b, at, u'A');
         }},
        {"empty type name", [&](auto& b) { Put16(b, second + 8, 0); }},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> bad = good;
        c.corrupt(bad);
        entries.clear();
        EXPECT_FALSE(win32::rsrc::ReadResImage(bad.data(), bad.size(), entries)) << c.what;
        EXPECT_TRUE(entries.empty()) << c.what;
    }
}
