// The edit: typing with its filters and limits, caret keys, the messages, file-name safety, password
// painting and the click that places the caret; driven through a dialog.
#include <gtest/gtest.h>

#include <string>

#include "DIBCheckBox.h"
#include "DIBButton.h"
#include "DIBEdit.h"
#include "controls_fixture.h"

using controls::Host;

namespace {

bool NoLetterX(const WCHAR* text) { return !wcschr(text, u'x'); }

class ControlsEdit : public controls::SkinnedTest {
protected:
    void SetUp() override {
        controls::SkinnedTest::SetUp();
        host = std::make_unique<Host>(&skin);
        edit = host->Add<CDIBEdit>(10, 10, 200, 24, "EDIT");
    }
    std::u16string Text() { return edit->GetText(); }

    std::unique_ptr<Host> host;
    CDIBEdit* edit = nullptr;
};

}  // namespace

TEST_F(ControlsEdit, AClickedEditTakesWhatIsTypedThroughItsDialog) {
    CDIBButton* ok = host->Add<CDIBButton>(10, 50, 80, 24, "OK");
    ASSERT_NE(ok, nullptr);
    host->Move(20, 20);
    host->Click(20, 20);
    host->Move(22, 21);
    host->Type(u"Mika");
    EXPECT_EQ(Text(), u"Mika");
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_FALSE(ok->IsFocused());
}

TEST_F(ControlsEdit, TypingFollowsTheFilters) {
    struct Case {
        const char* name;
        int msgs[4][2];  // message, argument; 0 ends
        const char16_t* typed;
        const char16_t* text;
        int caret;
    } cases[] = {
        {"plain", {{0, 0}}, u"ab c", u"ab c", 4},
        {"numeric drops letters", {{EDibMsg_Edit_SetNumeric, 1}, {0, 0}}, u"a1b2", u"12", 2},
        {"numeric clamps to max",
         {{EDibMsg_Edit_SetNumeric, 1}, {EDibMsg_Edit_SetMinValue, 1}, {EDibMsg_Edit_SetMaxValue, 50}, {0, 0}},
         u"69",
         u"50",
         2},
        {"numeric raises to min", {{EDibMsg_Edit_SetNumeric, 1}, {EDibMsg_Edit_SetMinValue, 5}, {0, 0}}, u"2", u"5", 1},
        {"odd only", {{EDibMsg_Edit_SetNumeric, 1}, {EDibMsg_Edit_SetOddOnly, 0}, {0, 0}}, u"4", u"5", 1},
        {"max length", {{EDibMsg_Edit_SetMaxLength, 3}, {0, 0}}, u"abcd", u"abc", 3},
        {"file-name safe", {{EDibMsg_Edit_SetFileNameSafe, 1}, {0, 0}}, u" a?b:c*d|e@f\"g", u"abcdefg", 7},
        {"read-only", {{EDibMsg_Edit_SetReadOnly, 0}, {0, 0}}, u"abc", u"", 0},
    };
    for (const Case& c : cases) {
        Host h(&skin);
        CDIBEdit* e = h.Add<CDIBEdit>(10, 10, 200, 24, "E");
        for (auto& m : c.msgs) {
            if (m[0] == 0) break;
            bool handled = false;
            h.Send("E", m[0], m[1], -1, -1, &handled);
            EXPECT_TRUE(handled) << c.name << " " << m[0];
        }
        h.Type(c.typed);
        EXPECT_EQ(std::u16string(e->GetText()), std::u16string(c.text)) << c.name;
        EXPECT_EQ(e->GetCaret(), c.caret) << c.name;
    }
}

TEST_F(ControlsEdit, HugeNumbersSaturateInsteadOfOverflowing) {
    host->Send("EDIT", EDibMsg_Edit_SetNumeric, 1);
    host->Send("EDIT", EDibMsg_Edit_SetMaxValue, 1000);
    host->Type(u"99999999999999999999999999");
    EXPECT_EQ(Text(), u"1000");
}

TEST_F(ControlsEdit, LimitMessagesRefuseOutOfRangeArguments) {
    bool handled = true;
    host->Send("EDIT", EDibMsg_Edit_SetMaxLength, 1023, -1, -1, &handled);
    EXPECT_FALSE(handled);
    host->Send("EDIT", EDibMsg_Edit_SetMaxLength, 0, -1, -1, &handled);
    EXPECT_FALSE(handled);
    host->Send("EDIT", EDibMsg_Edit_SetMaxLength, 1022, -1, -1, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(edit->GetMaxLength(), 1022);
    host->Send("EDIT", EDibMsg_Edit_SetNumeric, -1, -1, -1, &handled);
    EXPECT_FALSE(handled);
    host->Send("EDIT", EDibMsg_Edit_SetFloatFormat, reinterpret_cast<DIBARG>(u"%0123456789012345678901234567890f"), -1,
               -1, &handled);
    EXPECT_FALSE(handled);
    host->Send("EDIT", EDibMsg_Button_SetClickCode, 3, -1, -1, &handled);
    EXPECT_FALSE(handled);

    // SetText: unchanged is fine, 1023 characters are too many.
    EXPECT_TRUE(edit->SetText(u"abc"));
    EXPECT_TRUE(edit->SetText(u"abc"));
    EXPECT_EQ(edit->GetCaret(), 3);
    const std::u16string tooLong(1023, u'a');
    EXPECT_FALSE(edit->SetText(tooLong.c_str()));
    EXPECT_TRUE(edit->SetText(tooLong.substr(1).c_str()));
    EXPECT_EQ(host->Send("EDIT", EDibMsg_Edit_GetLength), 1022);
}

TEST_F(ControlsEdit, ValuesAndFloats) {
    EXPECT_TRUE(edit->SetValue(-42));
    EXPECT_EQ(Text(), u"-42");
    EXPECT_EQ(edit->GetValue(), -42);
    float value = 2.5f;
    host->Send("EDIT", EDibMsg_Edit_SetFloat, reinterpret_cast<DIBARG>(&value));
    EXPECT_EQ(Text(), u"2.50");
    host->Send("EDIT", EDibMsg_Edit_SetFloatFormat, reinterpret_cast<DIBARG>(u"%.1f"));
    value = 0.25f;
    host->Send("EDIT", EDibMsg_Edit_SetFloat, reinterpret_cast<DIBARG>(&value));
    EXPECT_EQ(Text(), u"0.2");
    edit->SetText(u"3.75");
    const float* read = reinterpret_cast<const float*>(host->Send("EDIT", EDibMsg_Edit_GetFloat));
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(*read, 3.75f);
    bool handled = true;
    host->Send("EDIT", EDibMsg_Edit_GetFloat, 0, -1, -1, &handled);
    EXPECT_FALSE(handled);
}

TEST_F(ControlsEdit, CaretKeysAndDelete) {
    edit->SetText(u"abcd");
    host->dialog.FocusControl(edit);
    host->Key(DIBKEY_HOME);
    EXPECT_EQ(edit->GetCaret(), 0);
    host->Key(DIBKEY_LEFT);
    EXPECT_EQ(edit->GetCaret(), 0);
    host->Key(DIBKEY_RIGHT);
    host->Key(DIBKEY_DELETE);
    EXPECT_EQ(Text(), u"acd");
    host->Type(u"\b");
    EXPECT_EQ(Text(), u"cd");
    EXPECT_EQ(edit->GetCaret(), 0);
    host->Key(DIBKEY_END);
    EXPECT_EQ(edit->GetCaret(), 2);
    host->Key(DIBKEY_RIGHT);
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_FALSE(edit->OnKey(DIBKEY_UP));
    // The Backspace key code is not a character: the character 8 that comes with it does the work.
    host->Key(DIBKEY_BACKSPACE);
    EXPECT_EQ(Text(), u"cd");

    // Read-only: the caret still moves, the text stays.
    host->Send("EDIT", EDibMsg_Edit_SetReadOnly, 1);
    host->Key(DIBKEY_HOME);
    EXPECT_EQ(edit->GetCaret(), 0);
    host->Key(DIBKEY_DELETE);
    host->Type(u"x\b");
    EXPECT_EQ(Text(), u"cd");
}

TEST_F(ControlsEdit, FileNameSafeKeepsNamesUsable) {
    host->Send("EDIT", EDibMsg_Edit_SetFileNameSafe, 1);
    host->dialog.FocusControl(edit);
    host->Type(u"a b");
    // Removing the "a" would leave a leading space: refused by Backspace and by Delete.
    host->Key(DIBKEY_HOME);
    host->Key(DIBKEY_RIGHT);
    host->Type(u"\b");
    EXPECT_EQ(Text(), u"a b");
    host->Key(DIBKEY_HOME);
    host->Key(DIBKEY_DELETE);
    EXPECT_EQ(Text(), u"a b");
    host->Type(u" ");
    EXPECT_EQ(Text(), u"a b");

    // Trailing dots and spaces are shown while typing but never handed out; dots alone give nothing.
    struct Case {
        const char16_t* typed;
        const char16_t* text;
    } cases[] = {{u"My fish. ", u"My fish"}, {u"...", u""}, {u"a.b", u"a.b"}, {u"x . .", u"x"}};
    for (const Case& c : cases) {
        edit->SetText(u"");
        host->Type(c.typed);
        EXPECT_EQ(std::u16string(edit->GetTypedText()), std::u16string(c.typed));
        EXPECT_EQ(Text(), std::u16string(c.text)) << win32::Utf16ToUtf8(c.typed);
        EXPECT_EQ(std::u16string(host->dialog.GetControlText("EDIT")), std::u16string(c.text));
    }
}

TEST_F(ControlsEdit, ValidatorMarksButKeepsTheCharacter) {
    host->Send("EDIT", EDibMsg_Edit_SetValidator, reinterpret_cast<DIBARG>(&NoLetterX));
    host->Type(u"ax");
    EXPECT_EQ(Text(), u"ax");
    EXPECT_TRUE(edit->IsInvalid());
    host->Type(u"\b");
    EXPECT_FALSE(edit->IsInvalid());
}

TEST_F(ControlsEdit, EnterIsLatchedAndTakenOnlyWhenFocused) {
    EXPECT_FALSE(host->dialog.OnChar(13));
    EXPECT_EQ(host->Send("EDIT", EDibMsg_Edit_TakeEnter), 1);
    EXPECT_EQ(host->Send("EDIT", EDibMsg_Edit_TakeEnter), 0);
    host->dialog.FocusControl(edit);
    EXPECT_TRUE(host->dialog.OnChar(13));
    EXPECT_EQ(host->Send("EDIT", EDibMsg_Edit_TakeEnter), 1);
}

TEST_F(ControlsEdit, CharactersReachAnEarlierEditWithoutTheFocus) {
    CDIBCheckBox* box = host->Add<CDIBCheckBox>(10, 50, 100, 16, "CHECK");
    host->dialog.FocusControl(box);
    host->Type(u" ");
    EXPECT_EQ(std::u16string(edit->GetTypedText()), u" ");
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(ControlsEdit, PasswordShowsStarsButKeepsTheText) {
    Host plainHost(&skin);
    CDIBEdit* plain = plainHost.Add<CDIBEdit>(10, 10, 200, 24, "EDIT");
    plain->SetText(u"***");
    edit->SetText(u"abc");
    host->Send("EDIT", EDibMsg_Edit_SetPassword, 1);
    host->Paint();
    plainHost.Paint();
    const size_t bytes = size_t(host->dialog.GetSurfaceWidth()) * host->dialog.GetSurfaceHeight() * 4;
    EXPECT_EQ(0, std::memcmp(host->dialog.GetPixels(), plainHost.dialog.GetPixels(), bytes));
    EXPECT_EQ(Text(), u"abc");
    host->Send("EDIT", EDibMsg_Edit_SetPassword, 0);
    host->Paint();
    EXPECT_NE(0, std::memcmp(host->dialog.GetPixels(), plainHost.dialog.GetPixels(), bytes));
}

TEST_F(ControlsEdit, ClickPlacesTheCaretAtTheNearestBoundary) {
    edit->SetText(u"abcdef");
    host->Paint();
    host->Press(edit->GetX() + 1, edit->GetY() + 10);
    host->Paint();
    EXPECT_EQ(edit->GetCaret(), 0);
    host->Press(edit->GetX() + edit->GetWidth(), edit->GetY() + 10);
    host->Paint();
    EXPECT_EQ(edit->GetCaret(), 6);
    // Somewhere in the middle lands strictly between the ends.
    host->Press(edit->GetX() + 4 + 18, edit->GetY() + 10);
    host->Paint();
    EXPECT_GT(edit->GetCaret(), 0);
    EXPECT_LT(edit->GetCaret(), 6);
}

TEST_F(ControlsEdit, LongTextScrollsToKeepTheCaretVisible) {
    const std::u16string text(200, u'm');
    edit->SetText(text.c_str());
    host->dialog.FocusControl(edit);
    host->Paint();
    EXPECT_GT(edit->GetScrollOffset(), 0);
    EXPECT_EQ(edit->GetScrollOffset() % 3, 0);
    host->Key(DIBKEY_HOME);
    EXPECT_EQ(edit->GetScrollOffset(), 0);
}

TEST_F(ControlsEdit, HighlightMarksTheCompositionClause) {
    edit->SetText(u"abcdef");
    host->Paint();
    const size_t count = size_t(host->dialog.GetSurfaceWidth()) * host->dialog.GetSurfaceHeight();
    const std::vector<uint32_t> before(reinterpret_cast<const uint32_t*>(host->dialog.GetPixels()),
                                       reinterpret_cast<const uint32_t*>(host->dialog.GetPixels()) + count);
    EXPECT_TRUE(host->dialog.SetControlHighlight("EDIT", 2, 3));
    EXPECT_FALSE(edit->HasCache());
    host->Paint();
    const uint32_t* after = reinterpret_cast<const uint32_t*>(host->dialog.GetPixels());
    // Only columns right of the first two characters change.
    int changed = 0, leftmost = 1 << 30;
    for (size_t i = 0; i < count; ++i)
        if (before[i] != after[i]) {
            ++changed;
            leftmost = std::min(leftmost, int(i % host->dialog.GetSurfaceWidth()));
        }
    EXPECT_GT(changed, 20);
    EXPECT_GT(leftmost, edit->GetX() + 4 + 5);
    // The same range again is no change.
    edit->SetHighlightRange(2, 3);
    EXPECT_TRUE(edit->HasCache());
}
