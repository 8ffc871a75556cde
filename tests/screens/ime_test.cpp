// Names typed through an input method: a scripted input method stands in the system folder's "imm32.dll",
// and the window gets the input-method messages a desktop input method causes. The composition shows in
// the input-method window, a committed result reaches the focused name entry as characters, and the
// candidate page follows the list.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "imm/imm.h"
#include "screen_fixture.h"
#include "win32/sdl_window.h"
#include "win32/modules.h"
#include "win32/utf.h"

namespace {

// At this step the default limit of 900 frames in RunUntil comes to 30 seconds of program time.
constexpr float kFrame = 1.0f / 30.0f;
// An arbitrary non-null handle. The scripted functions only compare it and never look behind it,
// so its value matters only in being the same everywhere.
const HIMC kContext = reinterpret_cast<HIMC>(uintptr_t(0x51));

// A null text gets its own spelling, so a failed comparison tells a missing control text from an
// empty one.
std::string Narrow(const WCHAR* text) { return text ? win32::Utf16ToUtf8(text) : std::string("(null)"); }

// What the scripted input method reports, and what the program asked of it.
struct Script {
    std::u16string composition, result;
    std::vector<BYTE> attributes;
    LONG cursor = 0;
    // Also returned for size queries and for the cursor, because it is checked before the index.
    LONG error = 0;  // when set, every composition string reports it
    std::vector<std::u16string> candidates;
    // Selection and page start are indexes into candidates, counted from 0 over the whole list and
    // not within a page.
    DWORD selection = 0, pageStart = 0, pageSize = 9;
    // Whether kContext is on the window. ScriptedAssociateContext changes it, and while it is
    // false ScriptedGetContext hands out null.
    bool attached = true;
    bool opened = false;
    // Stays at -1 until the program places the candidate window.
    RECT candidateArea{-1, -1, -1, -1};
    std::string imeFile;                 // the input method's file name of every layout
    DWORD versionMS = 0, versionLS = 0;  // its file version; none while both are 0
    // Attach, detach, open, cancel and close requests in the order they came; tests clear it
    // before the step whose order they check.
    std::vector<std::string> calls;
};
// Shared by the tests and the scripted functions, which are reached through plain function
// pointers with fixed signatures and so have no other way to get at a test's data. Tests fill it
// before they send a message, since the window procedure reads it back while the message is being
// handled.
Script g_script;

// Follows the two-call habit of the Win32 function: a buffer size of 0 asks for the length, and a
// second call fetches the data. Lengths are bytes without a terminator, so "さかな" reports 6. A
// buffer that is too small is left untouched and gives an error, not a cut string.
LONG CopyOut(const void* data, size_t size, LPVOID buffer, DWORD bytes) {
    if (bytes == 0) return LONG(size);
    if (!buffer || bytes < size) return IMM_ERROR_GENERAL;
    std::memcpy(buffer, data, size);
    return LONG(size);
}

LONG ScriptedCompositionString(HIMC context, DWORD index, LPVOID buffer, DWORD bytes) {
    if (context != kContext) return IMM_ERROR_GENERAL;
    if (g_script.error) return g_script.error;
    switch (index) {
        case GCS_COMPSTR: return CopyOut(g_script.composition.data(), g_script.composition.size() * 2, buffer, bytes);
        case GCS_COMPATTR: return CopyOut(g_script.attributes.data(), g_script.attributes.size(), buffer, bytes);
        // The position is the return value itself and the buffer goes unused; a test can therefore
        // make it negative.
        case GCS_CURSORPOS: return g_script.cursor;
        case GCS_RESULTSTR: return CopyOut(g_script.result.data(), g_script.result.size() * 2, buffer, bytes);
        default: return IMM_ERROR_NODATA;
    }
}

// Builds the whole list in one block before looking at the caller's buffer: the fixed fields, one
// DWORD offset per candidate, then the zero-terminated strings. Offsets count bytes from the start
// of the block. With 12 candidates the fixed fields take 24 bytes and the offsets 48, so the first
// string starts at 72.
DWORD ScriptedCandidateList(HIMC context, DWORD index, CANDIDATELIST* list, DWORD bytes) {
    if (context != kContext || index != 0 || g_script.candidates.empty()) return 0;
    const DWORD count = DWORD(g_script.candidates.size());
    std::vector<BYTE> block(offsetof(CANDIDATELIST, dwOffset) + count * sizeof(DWORD));
    std::vector<DWORD> offsets;
    for (const std::u16string& c : g_script.candidates) {
        // Taken before the block grows, so it is the start of this string.
        offsets.push_back(DWORD(block.size()));
        const size_t at = block.size();
        // One unit more than the text; the zero fill of resize makes it the terminator.
        block.resize(at + (c.size() + 1) * 2, 0);
        std::memcpy(block.data() + at, c.data(), c.size() * 2);
    }
    CANDIDATELIST header{DWORD(block.size()), 1, count, g_script.selection, g_script.pageStart, g_script.pageSize, {0}};
    // Stops short of dwOffset, since the struct declares a single offset there while the block
    // holds count of them, copied next.
    std::memcpy(block.data(), &header, offsetof(CANDIDATELIST, dwOffset));
    std::memcpy(block.data() + offsetof(CANDIDATELIST, dwOffset), offsets.data(), count * sizeof(DWORD));
    // The size query and the real call run the same building code, so the size reported is the
    // size copied as long as the script stays the same between them.
    if (bytes == 0) return DWORD(block.size());
    if (!list || bytes < block.size()) return 0;
    std::memcpy(list, block.data(), block.size());
    return DWORD(block.size());
}

HIMC ScriptedGetContext(HWND) { return g_script.attached ? kContext : nullptr; }
BOOL ScriptedReleaseContext(HWND, HIMC context) { return context == kContext; }
// The previous context has to be read before attached changes, because the caller keeps the
// returned handle to put it back later. A null context is the detach.
HIMC ScriptedAssociateContext(HWND, HIMC context) {
    const HIMC previous = g_script.attached ? kContext : nullptr;
    g_script.attached = context == kContext;
    g_script.calls.push_back(context ? "attach" : "detach");
    return previous;
}
BOOL ScriptedSetOpenStatus(HIMC, BOOL open) {
    g_script.opened = open != FALSE;
    g_script.calls.push_back("open");
    return TRUE;
}
// Notifications other than these two succeed without leaving a trace in calls, so exact
// comparisons of the call list are not disturbed by them.
BOOL ScriptedNotify(HIMC, DWORD action, DWORD index, DWORD) {
    if (action == NI_COMPOSITIONSTR && index == CPS_CANCEL) g_script.calls.push_back("cancel");
    if (action == NI_CLOSECANDIDATE) g_script.calls.push_back("close candidates");
    return TRUE;
}

BOOL ScriptedCandidateWindow(HIMC, CANDIDATEFORM* form) {
    g_script.candidateArea = form->rcArea;
    return TRUE;
}

// Cuts the name to size - 1 characters to leave room for the zero, and returns the length without
// it. An empty imeFile gives 0, which stands for a layout that has no input method file.
UINT ScriptedImeFileName(HKL, LPSTR buffer, UINT size) {
    if (g_script.imeFile.empty() || size == 0) return 0;
    const size_t n = std::min<size_t>(g_script.imeFile.size(), size - 1);
    std::memcpy(buffer, g_script.imeFile.data(), n);
    buffer[n] = 0;
    return UINT(n);
}
// A size of 0 means that the file has no version data. The script says so while both version
// halves are 0.
DWORD ScriptedVersionSize(LPCSTR, DWORD* handle) {
    if (handle) *handle = 0;
    return g_script.versionMS || g_script.versionLS ? DWORD(sizeof(VS_FIXEDFILEINFO)) : 0;
}
BOOL ScriptedVersionInfo(LPCSTR, DWORD, DWORD length, LPVOID data) {
    if (length < sizeof(VS_FIXEDFILEINFO)) return FALSE;
    VS_FIXEDFILEINFO info{};
    info.dwSignature = 0xFEEF04BD;
    info.dwFileVersionMS = g_script.versionMS;
    info.dwFileVersionLS = g_script.versionLS;
    std::memcpy(data, &info, sizeof info);
    return TRUE;
}
// Answers just the root query. ScriptedVersionInfo puts the fixed info at the very start of the
// block, so the result is the block pointer itself and lives as long as the caller's buffer.
BOOL ScriptedVersionQuery(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    if (std::strcmp(subBlock, "\\") != 0) return FALSE;
    *buffer = const_cast<LPVOID>(block);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
template <typename F>
FARPROC AsProc(F* function) {
    // The pointer loses its signature here, so whoever looks the function up must cast it back to
    // the exact type before calling it.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}
FARPROC VersionExport(const char* name) {
    if (std::strcmp(name, "GetFileVersionInfoSizeA") == 0) return AsProc(&ScriptedVersionSize);
    if (std::strcmp(name, "GetFileVersionInfoA") == 0) return AsProc(&ScriptedVersionInfo);
    if (std::strcmp(name, "VerQueryValueA") == 0) return AsProc(&ScriptedVersionQuery);
    return nullptr;
}
// Reports an empty reading string. The tests look at whether the export exists, not at what it
// returns.
UINT ScriptedReadingString(HIMC, UINT, LPWSTR, INT*, BOOL*, UINT*) { return 0; }
FARPROC ReadingStringExport(const char* name) {
    return std::strcmp(name, "GetReadingString") == 0 ? AsProc(&ScriptedReadingString) : nullptr;
}

// The lookup that stands in for imm32.dll. A scripted function is reachable only through its row
// here, and the name must match exactly, including the A or W ending. Other names give null, as a
// missing export would.
FARPROC ScriptedExport(const char* name) {
    static const std::pair<const char*, FARPROC> kExports[] = {
        {"ImmGetCompositionStringW", AsProc(&ScriptedCompositionString)},
        {"ImmGetCandidateListW", AsProc(&ScriptedCandidateList)},
        {"ImmGetContext", AsProc(&ScriptedGetContext)},
        {"ImmReleaseContext", AsProc(&ScriptedReleaseContext)},
        {"ImmAssociateContext", AsProc(&ScriptedAssociateContext)},
        {"ImmSetOpenStatus", AsProc(&ScriptedSetOpenStatus)},
        {"ImmNotifyIME", AsProc(&ScriptedNotify)},
        {"ImmSetCandidateWindow", AsProc(&ScriptedCandidateWindow)},
        {"ImmGetIMEFileNameA", AsProc(&ScriptedImeFileName)},
    };
    for (const auto& [n, proc] : kExports)
        if (std::strcmp(n, name) == 0) return proc;
    return nullptr;
}

// Runs the program on top of g_script. A test usually goes to the name entry with ReachNameEntry,
// sets the script, sends messages through Compose, Commit or SwitchLayout, and then compares the
// program's fields. Control visibility is checked after a frame has run.
class InputMethod : public ScreenFixture {
protected:
    // The order matters: the script is reset and the modules are registered before the program
    // starts, so that calls made during the start already land in a fresh script. The Japanese
    // desktop test depends on this, as it checks calls made before the test sends anything.
    void SetUp() override {
        g_script = Script{};
        if (Scripted()) {
            win32::RegisterInProcessModule(imm::SystemModulePath(u"imm32.dll"), &ScriptedExport);
            win32::RegisterInProcessModule(imm::SystemModulePath(u"version.dll"), &VersionExport);
        }
        ScreenFixture::SetUp();
        Start();
    }
    // SetUp asks this through the virtual call, so a derived fixture can keep the scripted modules
    // out and still use the rest of the setup.
    virtual bool Scripted() const { return true; }
    // The entry points, the language and the module table outlive the fixture object. They are put
    // back after the program has been torn down, so the next test doesn't inherit this one's input
    // method.
    void TearDown() override {
        ScreenFixture::TearDown();
        ResetImeEntryPoints();
        imm::SetInputMethodLanguage(0);
        imm::RegisterSystemModules();
    }

    // Tests the condition before each frame, so one that already holds costs no frame. A frame
    // that returns something other than S_OK ends the wait early, and the condition gets a last
    // look in both cases; done may thus run many times and should only read.
    bool RunUntil(const std::function<bool()>& done, int32_t limit = 900) {
        for (int32_t i = 0; i < limit; ++i) {
            if (done()) return true;
            if (RunFrames(1, kFrame) != S_OK) return done();
        }
        return done();
    }

    // The user creation's name entry, focused, with the input-method window laid out.
    void ReachNameEntry() {
        // The ASSERT macros return from this helper alone. After a failure here the calling test
        // still goes on, so the first reported failure is the one to look at.
        ASSERT_TRUE(RunUntil(
            [&] { return TopStateName() == "StartGame" && app->m_nStartGameStage == 5 && app->m_fFade >= 1.0f; }));
        RunFrames(40);
        ASSERT_TRUE(ClickControl(app->m_nDlgTitleMenu, "IDC_BUTTON_1_1"));
        ASSERT_TRUE(RunUntil([&] { return TopStateName() == "CreateUser" && app->m_nCreateUserStage == 1; }));
        RunFrames(40);
        ASSERT_TRUE(ClickControl(app->m_nDlgCreateProfile, "IDC_EDIT1"));
    }

    // SendMessageW returns after the window procedure has handled the message, so a test can check
    // the program's fields right away without running a frame.
    LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessageW(app->m_hWnd, msg, wParam, lParam); }
    // The script is filled first because the message carries only flags; the window fetches text,
    // attributes and cursor through the scripted functions during Send. Attributes hold one byte
    // per UTF-16 unit, and tests may pass more of them than the text has.
    void Compose(const std::u16string& text, std::vector<BYTE> attributes, LONG cursor) {
        g_script.composition = text;
        g_script.attributes = std::move(attributes);
        g_script.cursor = cursor;
        // An empty text, used for a cancelled composition, has no last character, so 0 goes out in
        // its place.
        Send(WM_IME_COMPOSITION, text.empty() ? 0 : text.back(), GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    }
    // Plays the end of a composition: the composition is emptied, the result is announced, and
    // then the end message follows. The text must not be empty because back() is taken from it.
    void Commit(const std::u16string& text) {
        g_script.composition.clear();
        g_script.attributes.clear();
        g_script.result = text;
        Send(WM_IME_COMPOSITION, text.back(), GCS_RESULTSTR);
        Send(WM_IME_ENDCOMPOSITION, 0, 0);
    }
    // The low word of the layout is the language id, so 0x04110411 is a Japanese layout and
    // 0x04090409 an English one.
    void SwitchLayout(DWORD layout) { Send(WM_INPUTLANGCHANGE, 1, LPARAM(layout)); }

    std::string ImeText() { return Narrow(app->m_DialogControl.GetControlText(app->m_nDlgIme, "IDC_EDIT1")); }
    std::string NameText() {
        return Narrow(app->m_DialogControl.GetControlText(app->m_nDlgCreateProfile, "IDC_EDIT1"));
    }
    // False both for a hidden control and for a failed lookup, so an EXPECT_FALSE on it alone
    // would also pass with a misspelt control name.
    bool Shown(const char* control) {
        bool visible = false;
        return app->m_DialogControl.IsControlVisible(app->m_nDlgIme, control, &visible) && visible;
    }
    std::vector<std::string> Page() {
        std::vector<std::string> page;
        for (int32_t i = 0; i < app->m_nCandidateCount; ++i) page.push_back(Narrow(app->m_CandidateStrings[i]));
        return page;
    }
};

TEST_F(InputMethod, AClauseCompositionShowsInTheWindowAndItsResultIsTypedIntoTheName) {
    ReachNameEntry();
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    // The input method's own candidate window keeps clear of the edit that shows the composition.
    int32_t dialogX = 0, dialogY = 0, x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(app->m_DialogControl.GetDialogPos(app->m_nDlgIme, &dialogX, &dialogY));
    ASSERT_TRUE(app->m_DialogControl.GetControlPos(app->m_nDlgIme, "IDC_EDIT1", &x, &y));
    ASSERT_TRUE(app->m_DialogControl.GetControlSize(app->m_nDlgIme, "IDC_EDIT1", &width, &height));
    EXPECT_GT(width, 0);
    // Control positions are relative to the dialog, while the area given to the input method is
    // expected in window coordinates, hence the sums.
    EXPECT_EQ(g_script.candidateArea.left, dialogX + x);
    EXPECT_EQ(g_script.candidateArea.top, dialogY + y);
    EXPECT_EQ(g_script.candidateArea.right, dialogX + x + width);
    EXPECT_EQ(g_script.candidateArea.bottom, dialogY + y + height);
    // Three clauses: a converted one, the target one being converted, and raw input.
    Compose(u"魚の名前です",
            {ATTR_CONVERTED, ATTR_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_INPUT, ATTR_INPUT}, 4);
    RunFrames(1);
    EXPECT_EQ(ImeText(), "魚の名前です");
    // The highlight holds the first and last index, both inclusive. The attributes at 2 and 3 are
    // the target ones, which gives 2 and 3.
    EXPECT_EQ(app->m_nCompositionHighlight[0], 2);
    EXPECT_EQ(app->m_nCompositionHighlight[1], 3);
    EXPECT_EQ(app->m_nCompositionCursor, 4);
    EXPECT_TRUE(IsVisible(app->m_nDlgIme));
    EXPECT_TRUE(Shown("IDC_EDIT1"));
    EXPECT_FALSE(Shown("IDC_FISH_LIST"));
    EXPECT_EQ(NameText(), "");

    Commit(u"魚太郎");
    RunFrames(1);
    EXPECT_EQ(NameText(), "魚太郎");
    EXPECT_EQ(Narrow(app->m_szNewUserName), "魚太郎");
    EXPECT_EQ(ImeText(), "");
    EXPECT_FALSE(app->m_bImeComposing);
    EXPECT_FALSE(app->UpdateImeWindow(false));
}

// The highlight is one span from the first target unit to the last, and -1, -1 when there is none.
// In the third case units 0 and 2 are targets and unit 1 is merely converted, yet the expected
// span is 0 to 2.
TEST_F(InputMethod, TheHighlightCoversTheTargetClausesOfTheStringOnly) {
    ReachNameEntry();
    struct Case {
        std::u16string text;
        std::vector<BYTE> attributes;
        LONG cursor;
        int32_t first, last, cursorShown;
    } cases[] = {
        {u"かな", {ATTR_INPUT, ATTR_INPUT}, 2, -1, -1, 2},
        {u"かなカナ", {ATTR_INPUT, ATTR_TARGET_NOTCONVERTED, ATTR_INPUT, ATTR_INPUT}, 1, 1, 1, 1},
        {u"漢字仮名", {ATTR_TARGET_CONVERTED, ATTR_CONVERTED, ATTR_TARGET_NOTCONVERTED, ATTR_INPUT}, 0, 0, 2, 0},
        // Attributes past the string's end count for nothing; a negative cursor shows as 0.
        {u"あい", {ATTR_INPUT, ATTR_INPUT, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED}, -3, -1, -1, 0},
    };
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text.c_str()));
        Compose(c.text, c.attributes, c.cursor);
        EXPECT_EQ(ImeText(), Narrow(c.text.c_str()));
        EXPECT_EQ(app->m_nCompositionHighlight[0], c.first);
        EXPECT_EQ(app->m_nCompositionHighlight[1], c.last);
        EXPECT_EQ(app->m_nCompositionCursor, c.cursorShown);
    }
}

TEST_F(InputMethod, ACommittedNameKeepsTheLengthLimitAndTheFileNameFilter) {
    ReachNameEntry();
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    // Without the eight characters / : * ? " < > | the letters a to p remain, 16 in all, and the
    // first 12 are kept. Filtered characters don't use up the limit: cutting to 12 first would
    // leave only "abcdefg".
    Commit(u"ab/c:d*e?f\"g<h>i|jklmnop");
    RunFrames(1);
    EXPECT_EQ(NameText(), "abcdefghijkl");
    EXPECT_EQ(ImeText(), "");
}

TEST_F(InputMethod, ACancelledCompositionTypesNothingAndLeavingTheEntryCancelsTheInputMethod) {
    ReachNameEntry();
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    Compose(u"さかな", {ATTR_INPUT, ATTR_INPUT, ATTR_INPUT}, 3);
    RunFrames(1);
    ASSERT_EQ(ImeText(), "さかな");
    // A cancel is an empty composition followed by the end message, with no result string in
    // between, so there is nothing to type.
    Compose(u"", {}, 0);
    Send(WM_IME_ENDCOMPOSITION, 0, 0);
    RunFrames(1);
    EXPECT_EQ(NameText(), "");
    EXPECT_EQ(ImeText(), "");
    EXPECT_FALSE(app->UpdateImeWindow(false));

    // Reaching the entry may have recorded calls already; they would spoil the exact comparison
    // below.
    g_script.calls.clear();
    RunFrames(10);
    ASSERT_TRUE(ClickControl(app->m_nDlgCreateProfile, "IDC_CANCEL"));
    // Both notifications are expected before the detach, while the window still has its context.
    EXPECT_EQ(g_script.calls, (std::vector<std::string>{"cancel", "close candidates", "detach"}));
    EXPECT_FALSE(g_script.attached);
    RunFrames(1);
    EXPECT_FALSE(IsVisible(app->m_nDlgIme));
}

TEST_F(InputMethod, TheCandidatePageFollowsTheSelectionAcrossTwoPages) {
    ReachNameEntry();
    SwitchLayout(0x04110411);
    // Switching to the Japanese layout took the context off the window. Without this call the
    // program would get a null context and read no candidates.
    app->ShowImeWindow(true);
    ASSERT_TRUE(g_script.attached);
    for (int i = 0; i < 12; ++i) g_script.candidates.push_back(u"候補" + win32::Utf8ToUtf16(std::to_string(i)));
    g_script.selection = 10;
    g_script.pageStart = 0;  // the Japanese page is found from the selection
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    Compose(u"こうほ", {ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED}, 3);
    // The last parameter is a bit mask of candidate lists; 1 means list 0, the one list the script
    // answers for.
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    // With pages of nine, selection 10 falls on the page that starts at 9, so candidates 9 to 11
    // show and the selection becomes 10 - 9 = 1. The numbers in front restart at 1 on each page.
    EXPECT_EQ(Page(), (std::vector<std::string>{"1 候補9", "2 候補10", "3 候補11"}));
    EXPECT_EQ(app->m_nCandidateSelection, 1);
    RunFrames(1);
    EXPECT_TRUE(Shown("IDC_FISH_LIST"));
    EXPECT_EQ(Narrow(app->m_DialogControl.GetControlText(app->m_nDlgIme, "IDC_FISH_LIST")),
              "1 候補9\n2 候補10\n3 候補11");
    // The list control counts its rows from 1, so selection 1 on the page is value 2.
    EXPECT_EQ(app->m_DialogControl.GetControlValue(app->m_nDlgIme, "IDC_FISH_LIST", true), 2);

    g_script.selection = 2;
    Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 1);
    EXPECT_EQ(app->m_nCandidateCount, 9);
    EXPECT_EQ(Page().front(), "1 候補0");
    EXPECT_EQ(Page().back(), "9 候補8");
    EXPECT_EQ(app->m_nCandidateSelection, 2);
    RunFrames(1);
    EXPECT_EQ(app->m_DialogControl.GetControlValue(app->m_nDlgIme, "IDC_FISH_LIST", true), 3);

    Send(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1);
    EXPECT_EQ(app->m_nCandidateCount, 0);
    EXPECT_FALSE(app->m_bCandidateListOpen);
    RunFrames(1);
    EXPECT_FALSE(Shown("IDC_FISH_LIST"));
}

// The count is what the list has left after the page start, held to the page size and never below
// 0. For {5, 10, 11} that is 12 - 10 = 2 candidates, with the selection at 11 - 10 = 1. For {9,
// 20, 3} a plain 12 - 20 would go below zero.
TEST_F(InputMethod, PageSizesAndPageStartsGiveAPageOfAtMostNineAndNeverANegativeCount) {
    ReachNameEntry();
    SwitchLayout(0x04120412);  // Korean: the list's own page start stands
    app->ShowImeWindow(true);
    for (int i = 0; i < 12; ++i) g_script.candidates.push_back(u"c" + win32::Utf8ToUtf16(std::to_string(i)));
    struct Case {
        DWORD pageSize, pageStart, selection;
        int32_t count, pageSizeKept, selected;
        const char* first;
    } cases[] = {
        {0, 0, 4, 9, 9, 4, "1 c0"},     // a page size of 0 counts as 9
        {10, 0, 0, 9, 9, 0, "1 c0"},    // at most 9
        {5, 10, 11, 2, 5, 1, "1 c10"},  // the last, short page
        {9, 9, 3, 3, 9, -1, "1 c9"},    // a selection off the page marks none
        {9, 20, 3, 0, 9, -1, nullptr},  // a page start past the list: an empty page
    };
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    for (const Case& c : cases) {
        // Packs size and start into one number for the failure message: 510 is page size 5 from
        // 10.
        SCOPED_TRACE(c.pageSize * 100 + c.pageStart);
        g_script.pageSize = c.pageSize;
        g_script.pageStart = c.pageStart;
        g_script.selection = c.selection;
        Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
        EXPECT_EQ(app->m_nCandidateCount, c.count);
        EXPECT_EQ(app->m_nCandidatePageSize, c.pageSizeKept);
        EXPECT_EQ(app->m_nCandidateSelection, c.selected);
        // A null first marks the case with an empty page, where front() must not be called.
        if (c.first) {
            ASSERT_FALSE(Page().empty());
            EXPECT_EQ(Page().front(), c.first);
        }
    }
}

TEST_F(InputMethod, AJapaneseLayoutDetachesTheContextUntilTheWindowShowsAndOtherLayoutsLeaveIt) {
    ReachNameEntry();
    app->ShowImeWindow(false);
    app->ShowImeWindow(true);
    ASSERT_TRUE(g_script.attached);  // the context taken off at the hide comes back
    g_script.calls.clear();
    SwitchLayout(0x04090409);
    EXPECT_TRUE(g_script.calls.empty());
    EXPECT_TRUE(g_script.attached);

    SwitchLayout(0x04110411);
    // The list was cleared just before, so this is the full effect of the switch: the input method
    // is opened first and the context comes off after that.
    EXPECT_EQ(g_script.calls, (std::vector<std::string>{"open", "detach"}));
    EXPECT_TRUE(g_script.opened);
    EXPECT_FALSE(g_script.attached);
    // The handle taken off is kept here; ShowImeWindow(true) puts it back further down.
    EXPECT_EQ(app->m_hSavedImeContext, kContext);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(app->m_hKeyboardLayout), 0x04110411u);
    // Without a context a composition is left to the default handling: nothing shows in the window.
    g_script.composition = u"かな";
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    EXPECT_EQ(ImeText(), "");

    app->ShowImeWindow(true);
    EXPECT_TRUE(g_script.attached);
    Compose(u"かな", {ATTR_INPUT, ATTR_INPUT}, 2);
    EXPECT_EQ(ImeText(), "かな");
}

TEST_F(InputMethod, ErrorsAndOverlongStringsFromTheInputMethodAreNoLengths) {
    ReachNameEntry();
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    Compose(u"さかな", {ATTR_INPUT, ATTR_INPUT, ATTR_INPUT}, 3);
    for (LONG error : {IMM_ERROR_NODATA, IMM_ERROR_GENERAL}) {
        SCOPED_TRACE(error);
        g_script.error = error;
        Compose(u"ちがう", {ATTR_INPUT, ATTR_INPUT, ATTR_INPUT}, 3);
        // The failed read leaves the earlier text standing. The cursor query gets the same
        // negative error code, which shows as 0.
        EXPECT_EQ(ImeText(), "さかな");
        EXPECT_EQ(app->m_nCompositionCursor, 0);
        g_script.result = u"x";
        Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        EXPECT_EQ(NameText(), "");
    }
    g_script.error = 0;
    const std::u16string longest(300, u'あ');
    Compose(longest, std::vector<BYTE>(300, ATTR_TARGET_CONVERTED), 300);
    // Measured in UTF-16 units, because the UTF-8 text has three bytes for each of these
    // characters. Of the 300 units 255 are kept, so the last highlighted index is 254.
    EXPECT_EQ(win32::Utf8ToUtf16(ImeText()).size(), 255u);
    EXPECT_EQ(app->m_nCompositionHighlight[1], 254);
}

// The first id joins the version and the language: 0x00050003 is 5.3, which with the low word
// 0x0804 of the layout gives 0x05030804. The second id is versionLS unchanged. Both are 0 when the
// layout, file or version isn't accepted, and other indexes give 0.
TEST_F(InputMethod, ChineseInputMethodIdsComeFromKnownFilesAndVersions) {
    struct Case {
        DWORD layout;
        const char* file;
        bool readingString;
        DWORD versionMS;
        DWORD id0, id1;
    } cases[] = {
        {0x04110411, "TINTLGNT.IME", false, 0x00050000, 0, 0},  // not a Chinese input-method layout
        {0xE0080404, "TINTLGNT.IME", false, 0x00050000, 0x05000404, 0x00010002},
        {0xE0080404, "tintlgnt.ime", false, 0x00040002, 0x04020404, 0x00010002},
        {0xE0080404, "OTHER.IME", false, 0x00050000, 0, 0},     // unknown, without a reading string
        {0xE0080404, "TINTLGNT.IME", false, 0x00070000, 0, 0},  // a version not known for 1028
        {0xE00E0804, "MSSCIPYA.IME", false, 0x00050003, 0x05030804, 0x00010002},
        {0xE00E0804, "MSSCIPYA.IME", false, 0x00050000, 0, 0},
        {0xE0090404, "READING.IME", true, 0x00090009, 0x09090404, 0x00010002},  // its reading string vouches
        {0xE0090404, "", false, 0x00050000, 0, 0},                              // no file name
    };
    win32::RegisterInProcessModule(u"READING.IME", &ReadingStringExport);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.layout));
        // Left blank for files without a reading string, so that the layout switch has no library
        // name to load; the real name is set after the switch.
        g_script.imeFile = c.readingString ? c.file : "";
        SwitchLayout(c.layout);  // loads the input method's own library for its reading string
        EXPECT_EQ(g_Ime.GetReadingString != nullptr, c.readingString);
        g_script.imeFile = c.file;
        g_script.versionMS = c.versionMS;
        g_script.versionLS = 0x00010002;
        app->m_hImeIdLayout = nullptr;  // a new case, not the cached ids
        EXPECT_EQ(app->GetImeId(0), c.id0);
        EXPECT_EQ(app->GetImeId(1), c.id1);
        EXPECT_EQ(app->GetImeId(2), 0u);
    }
    // The ids are kept for the layout they were read for.
    app->m_hImeIdLayout = nullptr;
    g_script.imeFile = "TINTLGNT.IME";
    g_script.versionMS = 0x00050000;
    SwitchLayout(0xE0080404);
    ASSERT_EQ(app->GetImeId(0), 0x05000404u);
    // A fresh read would see version 5.1 here. The id still says 5.0, which shows that it came
    // from the cache.
    g_script.versionMS = 0x00050001;
    EXPECT_EQ(app->GetImeId(0), 0x05000404u);
    win32::RegisterInProcessModule(u"READING.IME", nullptr);
}

// The same list and selection are read under two layouts, neither backed by an input method file.
// 0x0404 marks selection 2; 0x0804 gives -1 but still shows all four candidates.
TEST_F(InputMethod, ASimplifiedChineseLayoutWithoutAKnownInputMethodMarksNoSelection) {
    ReachNameEntry();
    for (int i = 0; i < 4; ++i) g_script.candidates.push_back(u"字" + win32::Utf8ToUtf16(std::to_string(i)));
    g_script.selection = 2;
    Send(WM_IME_STARTCOMPOSITION, 0, 0);
    SwitchLayout(0x04040404);
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    EXPECT_EQ(app->m_nCandidateSelection, 2);
    SwitchLayout(0x08040804);
    Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 1);
    EXPECT_EQ(app->m_nCandidateSelection, -1);
    EXPECT_EQ(app->m_nCandidateCount, 4);
}

class JapaneseDesktop : public InputMethod {
protected:
    void SetUp() override {
        // Set before the base setup because the program starts in there and has to meet the
        // Japanese language from its first look; TearDown sets it back to 0.
        imm::SetInputMethodLanguage(0x0411);
        InputMethod::SetUp();
    }
};

// No layout message is sent here: the title by itself opens the input method and takes the context
// off, and the name entry has it attached again.
TEST_F(JapaneseDesktop, TheTitleTakesTheContextOffTheWindowAndTheNameEntryGivesItBack) {
    ASSERT_TRUE(RunUntil([&] { return TopStateName() == "StartGame" && app->m_nStartGameStage >= 4; }));
    EXPECT_TRUE(g_script.opened);
    EXPECT_FALSE(g_script.attached);
    EXPECT_EQ(app->m_hSavedImeContext, kContext);
    ReachNameEntry();
    EXPECT_TRUE(g_script.attached);
}

// The layer's own imm32 over the desktop's text editing, as SDL reports an input method's work.
class DesktopInputMethod : public InputMethod {
protected:
    bool Scripted() const override { return false; }

    // Works through the message queue until it is empty, so the effects of the event can be
    // checked when this returns. The copy is there because SDL_PushEvent takes a pointer to a
    // non-const event.
    void Push(const SDL_Event& e) {
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    void Editing(const char* text, int start, int length) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = SDL_GetWindowID(win32::GetSdlWindow(app->m_hWnd));
        // The event starts zeroed and the copy stops one byte short of the array, so the text
        // keeps its terminator even when it is cut.
        std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
        // Start and length count characters, not bytes: the three kana passed by the test are nine
        // bytes but have length 3.
        e.edit.start = start;
        e.edit.length = length;
        Push(e);
    }
    void Text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(win32::GetSdlWindow(app->m_hWnd));
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        Push(e);
    }
};

TEST_F(DesktopInputMethod, RomajiComposedToKanaThenCommittedReachesTheName) {
    ASSERT_NE(win32::GetSdlWindow(app->m_hWnd), nullptr);
    ReachNameEntry();
    // The events below arrive as keyboard input, so the program's window is given the focus first.
    SetFocus(app->m_hWnd);
    Editing("s", 0, 1);
    Editing("\xe3\x81\x95", 1, 0);                          // "sa" became kana
    Editing("\xe3\x81\x95\xe3\x81\x8b\xe3\x81\xaa", 0, 3);  // the whole word selected for conversion
    EXPECT_TRUE(app->m_bImeComposing);
    EXPECT_EQ(ImeText(), "さかな");
    // The editing event selected from 0 over 3 characters, which becomes the inclusive span 0 to
    // 2.
    EXPECT_EQ(app->m_nCompositionHighlight[0], 0);
    EXPECT_EQ(app->m_nCompositionHighlight[1], 2);
    EXPECT_EQ(NameText(), "");
    RunFrames(1);
    EXPECT_TRUE(IsVisible(app->m_nDlgIme));

    Text("\xe9\xad\x9a");  // committed as a kanji
    RunFrames(1);
    EXPECT_FALSE(app->m_bImeComposing);
    EXPECT_EQ(NameText(), "魚");
    EXPECT_EQ(ImeText(), "");
    Text("a");  // plain typing goes on without the input method
    RunFrames(1);
    EXPECT_EQ(NameText(), "魚a");
}

}  // namespace
