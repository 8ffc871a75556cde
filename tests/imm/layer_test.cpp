// The layer's imm32 reached as the program reaches it (by name from the system folder): input contexts
// per window, the desktop's composition read back in bytes, a cancel, and the keyboard layout.
#include <cstdlib>
#include <cstring>
#include <string>

#include "imm/imm.h"
#include "recorder.h"
#include "sdl_events.h"
#include "win32/utf.h"

namespace {

// The cast passes through a plain void function pointer because compilers accept that type as a
// neutral step between unrelated signatures. A name the module lacks arrives as null and stays
// null, so the caller has to check the result before calling it.
template <typename F>
F Entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// SetUp loads the module and resolves five entry points, then makes a visible, focused window `w`.
// The tests call through these pointers, push desktop events at `w`, drain the queue, and read the
// outcome from the context or the message log.
class ImmLayer : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        char folder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        ASSERT_GT(length, 0u);
        // The returned length leaves out the terminating null, as the system call does on success.
        // With a buffer that is too small it would be the required size instead, which strlen
        // could not match.
        ASSERT_EQ(length, std::strlen(folder));
        imm32 = LoadLibraryW(win32::Utf8ToUtf16(std::string(folder) + "\\imm32.dll").c_str());
        ASSERT_NE(imm32, nullptr);
        getContext = Entry<PFN_ImmGetContext>(imm32, "ImmGetContext");
        associate = Entry<PFN_ImmAssociateContext>(imm32, "ImmAssociateContext");
        release = Entry<PFN_ImmReleaseContext>(imm32, "ImmReleaseContext");
        composition = Entry<PFN_ImmGetCompositionStringW>(imm32, "ImmGetCompositionStringW");
        notify = Entry<PFN_ImmNotifyIME>(imm32, "ImmNotifyIME");
        // Checked before any test calls through a pointer, since a name that was not found would
        // otherwise crash instead of failing.
        ASSERT_TRUE(getContext && associate && release && composition && notify);
        w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetFocus(w);
        // Creating and focusing the window produces messages of its own. They are handled and
        // forgotten here, so the tests that count messages see just what they caused.
        Drain();
        Log().clear();
    }
    void TearDown() override {
        FreeLibrary(imm32);
        // The input method's language outlives the fixture, so it goes back to 0, the state in
        // which the locale decides. Otherwise a test that set 0x0411 would change the layout for
        // the next one.
        imm::SetInputMethodLanguage(0);
        WindowTest::TearDown();
    }

    // Reads a composition string with the usual two calls: a null buffer asks for the size, a
    // second call fills it. Sizes are bytes, so a result of 6 makes a text of 3 UTF-16 units.
    // Errors are negative and give an empty text, just like a length of 0; a test that must tell
    // them apart calls `composition` directly.
    std::u16string String(HIMC context, DWORD index) {
        const LONG bytes = composition(context, index, nullptr, 0);
        if (bytes <= 0) return {};
        std::u16string text(size_t(bytes) / 2, 0);
        EXPECT_EQ(composition(context, index, text.data(), DWORD(bytes)), bytes);
        return text;
    }

    HMODULE imm32 = nullptr;
    PFN_ImmGetContext getContext = nullptr;
    PFN_ImmAssociateContext associate = nullptr;
    PFN_ImmReleaseContext release = nullptr;
    PFN_ImmGetCompositionStringW composition = nullptr;
    PFN_ImmNotifyIME notify = nullptr;
    HWND w = nullptr;
};

// Checks only that each name resolves; none of the listed functions is called here.
TEST_F(ImmLayer, EveryEntryOfTheTwoModulesIsThere) {
    for (const char* name : {"ImmLockIMC",
                             "ImmUnlockIMC",
                             "ImmLockIMCC",
                             "ImmUnlockIMCC",
                             "ImmDisableTextFrameService",
                             "ImmGetCompositionStringW",
                             "ImmGetCandidateListW",
                             "ImmGetContext",
                             "ImmReleaseContext",
                             "ImmAssociateContext",
                             "ImmGetOpenStatus",
                             "ImmSetOpenStatus",
                             "ImmGetConversionStatus",
                             "ImmGetDefaultIMEWnd",
                             "ImmGetIMEFileNameA",
                             "ImmGetVirtualKey",
                             "ImmNotifyIME",
                             "ImmSetConversionStatus",
                             "ImmSimulateHotKey",
                             "ImmIsIME"})
        EXPECT_NE(GetProcAddress(imm32, name), nullptr) << name;
    HMODULE version = LoadLibraryW(imm::SystemModulePath(u"version.dll").c_str());
    ASSERT_NE(version, nullptr);
    for (const char* name : {"VerQueryValueA", "GetFileVersionInfoA", "GetFileVersionInfoSizeA"})
        EXPECT_NE(GetProcAddress(version, name), nullptr) << name;
    FreeLibrary(version);
}

TEST_F(ImmLayer, AWindowKeepsItsContextUntilItIsDetachedAndGivenBack) {
    HIMC context = getContext(w);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(getContext(w), context);
    // Releasing does not destroy the context or detach it: the next line still gets the same
    // handle back as the window's current one.
    EXPECT_TRUE(release(w, context));
    // Associating returns the context that was attached before. Detaching therefore hands back
    // `context`, and attaching it again below returns null, because the window had none in
    // between.
    EXPECT_EQ(associate(w, nullptr), context);
    EXPECT_EQ(getContext(w), nullptr);
    EXPECT_EQ(associate(w, context), nullptr);
    EXPECT_EQ(getContext(w), context);
    HWND other = MakeWindow();
    EXPECT_NE(getContext(other), context);
    // A missing context is an error code, distinct from the 0 that an open context without a
    // composition gives.
    EXPECT_EQ(composition(nullptr, GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
}

TEST_F(ImmLayer, TheDesktopsCompositionReadsBackInBytesWithItsAttributesAndCursor) {
    HIMC context = getContext(w);
    // The last two arguments are the start and length of the selection, counted in characters and
    // not in UTF-8 bytes. The nine bytes are three kana, which read back as 3 x 2 = 6 bytes of
    // UTF-16.
    PushEditing(w, "\xe3\x81\x95\xe3\x81\x8b\xe3\x81\xaa", 1, 1);  // "sakana" in kana, the middle one selected
    Drain();
    EXPECT_EQ(composition(context, GCS_COMPSTR, nullptr, 0), 6);
    EXPECT_EQ(String(context, GCS_COMPSTR), u"さかな");
    // Attributes take one byte per character, so the size here is 3 where the text needs 6. The
    // selected character alone is marked as the target.
    BYTE attributes[3] = {};
    EXPECT_EQ(composition(context, GCS_COMPATTR, attributes, 3), 3);
    EXPECT_EQ(attributes[0], ATTR_INPUT);
    EXPECT_EQ(attributes[1], ATTR_TARGET_NOTCONVERTED);
    EXPECT_EQ(attributes[2], ATTR_INPUT);
    // The cursor comes as the return value itself, with no buffer involved. It is a character
    // index, here the start of the selection.
    EXPECT_EQ(composition(context, GCS_CURSORPOS, nullptr, 0), 1);
    // Two units are 4 bytes, less than the 6 needed. The call must fail as a whole and not deliver
    // a shortened text.
    WCHAR small[2];
    EXPECT_EQ(composition(context, GCS_COMPSTR, small, sizeof small), IMM_ERROR_GENERAL);

    PushText(w, "\xe9\xad\x9a");  // the committed kanji
    Drain();
    EXPECT_EQ(String(context, GCS_RESULTSTR), u"魚");
    // After the commit the composition is empty, which reads as 0 and not as an error, while the
    // result string holds the text.
    EXPECT_EQ(composition(context, GCS_COMPSTR, nullptr, 0), 0);
}

TEST_F(ImmLayer, ACancelEndsTheCompositionWithoutAResult) {
    HIMC context = getContext(w);
    PushEditing(w, "ka", 0, 2);
    Drain();
    ASSERT_TRUE(win32::GetImeComposition().composing);
    Log().clear();
    EXPECT_TRUE(notify(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
    Drain();
    EXPECT_FALSE(win32::GetImeComposition().composing);
    EXPECT_EQ(composition(context, GCS_COMPSTR, nullptr, 0), 0);
    // WM_CHAR is in the filter to prove its absence: a cancel must not deliver the text as typed
    // characters. The order counts too, the composition update before the end.
    EXPECT_EQ(Messages({WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_CHAR}),
              (std::vector<UINT>{WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
    Log().clear();
    EXPECT_TRUE(notify(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0));  // none open: nothing happens
    Drain();
    EXPECT_TRUE(Messages({WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}).empty());
}

// The layout handle carries the language in both halves, so 0x0411 becomes 0x04110411. A language
// set by the input method wins over the locale, and 0 gives the choice back to the locale.
TEST_F(ImmLayer, TheLayoutIsTheInputMethodsLanguageElseTheLocales) {
    struct Case {
        const char* locale;
        LANGID language;
    } cases[] = {{"ja_JP.UTF-8", 0x0411},
                 {"zh_CN.UTF-8", 0x0804},
                 {"zh_TW.UTF-8", 0x0404},
                 {"ko_KR.UTF-8", 0x0412},
                 {"de_DE.UTF-8", 0x0407},
                 {"C", 0x0409},
                 {"", 0x0409}};
    for (const Case& c : cases) EXPECT_EQ(imm::LanguageOfLocale(c.locale), c.language) << c.locale;

    setenv("LC_ALL", "en_GB.UTF-8", 1);
    // The region plays no part for English here: en_GB gives 0x0409, the value the table also
    // expects for the plain "C" locale.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)), 0x04090409u);
    Log().clear();
    imm::SetInputMethodLanguage(0x0411);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)), 0x04110411u);
    Drain();
    ASSERT_EQ(Messages({WM_INPUTLANGCHANGE}).size(), 1u);
    for (auto& r : Log())
        if (r.message == WM_INPUTLANGCHANGE) {
            // The message's lParam is the complete new layout handle, not the bare language
            // number.
            EXPECT_EQ(uintptr_t(r.lParam), 0x04110411u);
        }
    Log().clear();
    imm::SetInputMethodLanguage(0x0411);  // no change, no message
    Drain();
    EXPECT_TRUE(Messages({WM_INPUTLANGCHANGE}).empty());
    imm::SetInputMethodLanguage(0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)), 0x04090409u);
    // The environment belongs to the whole process, so the variable must not stay set for later
    // tests.
    unsetenv("LC_ALL");
}

}  // namespace
