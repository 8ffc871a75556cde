// The built language library of the program folder against what the program asks of it: every string
// id a screen loads is there, and each text takes exactly the arguments its callers pass (formatted
// through the program's own formatter, which prints "(?)" for a conversion its argument does not match);
// the logo bitmap and the fourteen sound effects are there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/format.h"
#include "win32/modules.h"
#include "win32/resources.h"
#include "win32/utf.h"
#include "win32/win32.h"

namespace {

using Formatter = std::function<std::u16string(const WCHAR* format)>;

template <class... A>
Formatter With(A... a) {
    return [=](const WCHAR* format) {
        WCHAR out[1024];
        if (win32::FormatW(out, 1024, format, a...) < 0) return std::u16string(u"(too long)");
        return std::u16string(out);
    };
}

struct Call {
    const char* caller;
    Formatter format;  // null: the text is shown as it is
    size_t arguments;
};

struct StringUse {
    UINT id;
    std::vector<Call> calls;
};

// Every id the program loads, with the arguments each caller formats it with.
std::vector<StringUse> Uses() {
    const char16_t* const name = u"Clownfish";
    const Call plain{"shown as it is", nullptr, 0};
    return {
        {1, {plain}},
        {2, {plain}},
        {3, {{"token display", With(int32_t(1500)), 1}}},
        {4, {{"price", With(int32_t(120)), 1}}},
        {5, {{"purchase question", With(int32_t(120)), 1}}},
        {6, {{"purchase title", With(name), 1}}},
        {7, {{"default tank name", With(int32_t(1)), 1}}},
        {9, {plain}},
        {10, {plain}},
        {11, {plain}},
        {12, {plain}},
        {17, {plain}},
        {18, {plain}},
        {19,
         {{"user information line",
           With(int32_t(2027), int32_t(1), int32_t(4), int32_t(10), int32_t(5), int32_t(3), int32_t(7)), 7}}},
        {20, {plain}},
        {21, {{"delete question", With(name), 1}}},
        {22, {plain}},
        {23, {{"multisample row", With(int32_t(4)), 1}}},
        {50,
         {{"fish transfer", With(name, u"male"), 2},
          {"fish shop (species, sex word, age in days)", With(name, u"female", int32_t(12)), 3}}},
        {51, {plain}},
        {52, {plain}},
        {56, {{"light count", With(int32_t(1), int32_t(2)), 2}}},
        {57, {plain}},
        {58, {plain}},
        {60, {plain}},
        {61, {{"album page", With(int32_t(2), int32_t(5)), 2}}},
        {62, {plain}},
        {65, {plain}},
        {66, {plain}},
        {67, {plain}},
        {83, {plain}},
        {84, {plain}},
        {98, {{"reference footer", With(name), 1}}},
        {99, {plain}},
        {100, {plain}},
        {101, {plain}},
        {102, {plain}},
        {103, {plain}},
        {104, {plain}},
        {105, {plain}},
        {106, {plain}},
        {107, {plain}},
        {108, {plain}},
        {109, {plain}},
        {110, {plain}},
        {111, {plain}},
        {112, {{"sell question", With(name, int32_t(60)), 2}}},
        {113, {plain}},
        {114, {plain}},
        {115, {plain}},
        {121, {plain}},
        {122, {plain}},
        {126, {plain}},
        {127, {plain}},
        {128, {plain}},
        {129, {plain}},
        {130, {plain}},
        {131, {plain}},
    };
}

// Conversions of a wide text ("%%" is none).
size_t CountConversions(const std::u16string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        if (i + 1 < text.size() && text[i + 1] == u'%') {
            ++i;
            continue;
        }
        ++n;
    }
    return n;
}

class LexisLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_library = LoadLibraryW(win32::Utf8ToUtf16(std::string(AQUA_PROGRAM_DIR) + "/Lexis.dll").c_str());
        ASSERT_NE(m_library, nullptr);
    }
    std::u16string Load(UINT id, int capacity = 512) {
        std::vector<WCHAR> buffer(static_cast<size_t>(capacity), u'\0');
        const int n = LoadStringW(m_library, id, buffer.data(), capacity);
        return n > 0 ? std::u16string(buffer.data()) : std::u16string();
    }
    HMODULE m_library = nullptr;
};

TEST_F(LexisLibrary, EveryStringTheProgramLoadsTakesExactlyItsCallersArguments) {
    for (const StringUse& use : Uses()) {
        SCOPED_TRACE("string " + std::to_string(use.id));
        const std::u16string text = Load(use.id, (use.id == 121 || use.id == 122) ? 64 : 512);
        ASSERT_FALSE(text.empty());
        size_t fewest = SIZE_MAX;
        for (const Call& call : use.calls) fewest = std::min(fewest, call.arguments);
        // A text may leave out what one caller adds at the end, never read what a caller does not pass.
        EXPECT_EQ(CountConversions(text), fewest) << win32::Utf16ToUtf8(text);
        for (const Call& call : use.calls) {
            if (!call.format) continue;
            const std::u16string shown = call.format(text.c_str());
            EXPECT_EQ(shown.find(u"(?)"), std::u16string::npos) << call.caller << ": \"" << win32::Utf16ToUtf8(text)
                                                                << "\" gives \"" << win32::Utf16ToUtf8(shown) << "\"";
        }
    }
}

TEST_F(LexisLibrary, FormattedTextsShowTheirArguments) {
    // The lines the screens build read as intended with real values.
    EXPECT_NE(With(int32_t(2027), int32_t(1), int32_t(4), int32_t(9), int32_t(5), int32_t(3),
                   int32_t(7))(Load(19).c_str())
                  .find(u"2027-01-04 09:05"),
              std::u16string::npos);
    EXPECT_NE(With(int32_t(2), int32_t(5))(Load(61).c_str()).find(u"2"), std::u16string::npos);
    const std::u16string fish = With(u"Clownfish", u"female", int32_t(12))(Load(50).c_str());
    EXPECT_NE(fish.find(u"Clownfish"), std::u16string::npos);
    EXPECT_NE(fish.find(u"female"), std::u16string::npos);
}

TEST_F(LexisLibrary, HoldsTheLogoAndTheSoundEffects) {
    EXPECT_NE(FindResourceW(m_library, MAKEINTRESOURCEW(2000), MAKEINTRESOURCEW(2)), nullptr) << "bitmap 2000";
    for (const char16_t* sound : {u"SFX_CANCEL", u"SFX_GO", u"SFX_LOGO", u"SFX_TIME_TO_GO", u"SFX_LAYOUT_HUNG",
                                  u"SFX_LAYOUT_DROP", u"SFX_MEDAL", u"SFX_CASHER", u"SFX_CLEAN", u"SFX_TITLE_GO",
                                  u"SFX_WATER", u"SFX_KNOCK", u"SFX_SHUTTER", u"SFX_ADDFISH"}) {
        HRSRC found = FindResourceW(m_library, sound, u"WAVE");
        ASSERT_NE(found, nullptr) << win32::Utf16ToUtf8(sound);
        EXPECT_GT(SizeofResource(m_library, found), 44u) << win32::Utf16ToUtf8(sound);
    }
}

}  // namespace
