// The resource-script loader over the fixture script: every statement and control class, the same
// dialogs from 8-bit and UTF-16 text, the search rule, the readers, and the failures with their lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <typeinfo>

#include "DIBButton.h"
#include "DIBCheckBox.h"
#include "DIBEdit.h"
#include "DIBGroupBox.h"
#include "DIBImage.h"
#include "DIBListBox.h"
#include "DIBProgress.h"
#include "DIBScrollBar.h"
#include "DIBText.h"
#include "JournalCapture.h"
#include "core_fixture.h"
#include "skin_fixture.h"
#include "win32/utf.h"

namespace {

const std::filesystem::path kFixtureDir = std::filesystem::path(AQUA_FIXTURES) / "dib";

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The 8-bit (ASCII) text as UTF-16LE with a byte-order mark.
std::string ToUtf16(const std::string& ascii, bool bom = true) {
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class CoreScriptLoader : public ::testing::Test {
protected:
    TempDir tmp;
    JournalCapture journal{tmp};
    Libraries libs;
    CDIBSkin skin;

    void SetUp() override {
        std::vector<std::pair<std::string, skins::RgbaImage>> pictures;
        AddStyle(pictures, "s", 10, 2, 2, 2, 2, 2);
        ASSERT_TRUE(skin.Load(Wide(WriteSkinArchive(tmp.path(),
                                                    "NumRectStyles=1\r\nRectStyle001=s\r\nDialogStyle=1\r\n", pictures))
                                  .c_str(),
                              false, &libs.images, &libs.coffer));
    }

    std::u16string Script(const std::string& text, const char* name = "test.rc") {
        const std::filesystem::path path = tmp.path() / name;
        WriteBytes(path, text);
        return Wide(path);
    }
    std::string Journal() {
        g_Journal.Flush();
        return journal.Text();
    }
};

struct Expected {
    const char* name;
    const std::type_info& type;
    int32_t x, y, w, h;  // pixels: 10-point cells are 9 x 16
};

// Every control IDD_ALL makes, in list order.
const Expected kAll[] = {
    {"IDC_LEFT", typeid(CDIBText), 9, 8, 135, 16},
    {"IDC_CENTRE", typeid(CDIBText), 9, 28, 135, 32},
    {"IDC_RIGHT", typeid(CDIBText), 9, 64, 135, 16},  // written as -4, -32
    {"IDC_BLEFT", typeid(CDIBButton), 9, 88, 90, 28},
    {"IDC_BRIGHT", typeid(CDIBButton), 113, 88, 90, 28},
    {"IDC_BCENTRE", typeid(CDIBButton), 216, 88, 90, 28},
    {"IDC_BARE", typeid(CDIBButton), 315, 88, 90, 28},
    {"IDC_EDIT", typeid(CDIBEdit), 9, 124, 180, 24},
    {"IDC_GROUP", typeid(CDIBGroupBox), 225, 120, 203, 80},
    {"IDC_LIST", typeid(CDIBListBox), 9, 156, 135, 80},
    {"IDC_LIST_VS", typeid(CDIBScrollBar), 144, 156, 24, 80},
    {"IDC_PLAIN", typeid(CDIBListBox), 158, 156, 45, 80},
    {"IDC_VBAR", typeid(CDIBScrollBar), 405, 8, 18, 100},
    {"IDC_HBAR", typeid(CDIBScrollBar), 225, 220, 180, 16},
    {"IDC_CHECK", typeid(CDIBCheckBox), 225, 8, 135, 20},
    {"IDC_RADIO_A", typeid(CDIBRadioButton), 225, 56, 90, 20},
    {"IDC_RADIO_B", typeid(CDIBRadioButton), 315, 56, 90, 20},
    {"IDC_PROGRESS", typeid(CDIBProgress), 9, 248, 180, 16},
    {"IDC_SLIDER", typeid(CDIBSlider), 9, 268, 180, 24},
    {"IDC_PICTURE", typeid(CDIBImage), 225, 248, 45, 40},
    {"IDC_AIF", typeid(CDIBImage), 279, 248, 45, 40},
    {"IDC_CLICKME", typeid(CDIBImage), 279, 280, 45, 32},
};

void ExpectAllDialog(CDIBDialog& dialog) {
    const auto& controls = dialog.GetControls();
    ASSERT_EQ(controls.size(), std::size(kAll));
    for (size_t i = 0; i < controls.size(); ++i) {
        const Expected& e = kAll[i];
        CDIBControl* c = controls[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(c->GetName(), e.name);
        EXPECT_EQ(typeid(*c), e.type);
        EXPECT_EQ(c->GetX(), e.x);
        EXPECT_EQ(c->GetY(), e.y);
        EXPECT_EQ(c->GetWidth(), e.w);
        EXPECT_EQ(c->GetHeight(), e.h);
        EXPECT_EQ(c->GetSkin(), dialog.GetSkin());
        EXPECT_EQ(c->GetCharWidth(), 9);
    }
}

}  // namespace

TEST_F(CoreScriptLoader, BuildsEveryControlOfTheFixtureTemplate) {
    WorkingDirectory cwd(kFixtureDir);  // the picture path is relative
    CDIBDialog dialog;
    ASSERT_TRUE(dialog.Init(Wide(kFixtureDir / "dialogs.rc").c_str(), "IDD_ALL", &skin, false));
    EXPECT_STREQ(dialog.GetName(), "IDD_ALL");
    EXPECT_EQ(dialog.GetFontSize(), 10);
    EXPECT_EQ(std::u16string(dialog.GetFontFace()), u"Arial");
    EXPECT_EQ(dialog.GetSurfaceWidth(), 450);
    EXPECT_EQ(dialog.GetSurfaceHeight(), 320);
    EXPECT_TRUE(dialog.NeedsPaint());
    ExpectAllDialog(dialog);

    // Texts: doubled quotes give one quote, backslash n a line break.
    EXPECT_EQ(std::u16string(dialog.GetControlText("IDC_LEFT")), u"Say \"hi\" now");
    EXPECT_EQ(std::u16string(dialog.GetControlText("IDC_CENTRE")), u"Two\nlines");
    EXPECT_EQ(std::u16string(dialog.FindControl("IDC_BARE")->GetText()), u"Bare");

    // Alignments of texts and buttons.
    const std::pair<const char*, int32_t> alignments[] = {{"IDC_LEFT", 0},  {"IDC_CENTRE", 1}, {"IDC_RIGHT", 2},
                                                          {"IDC_BLEFT", 0}, {"IDC_BRIGHT", 2}, {"IDC_BCENTRE", 1},
                                                          {"IDC_BARE", 1}};
    for (const auto& [name, alignment] : alignments)
        EXPECT_EQ(dialog.FindControl(name)->GetAlignment(), alignment) << name;

    // The list box's own bar; scroll bar directions from the first style word.
    auto* list = dynamic_cast<CDIBListBox*>(dialog.FindControl("IDC_LIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetScrollBar(), dialog.FindControl("IDC_LIST_VS"));
    EXPECT_EQ(dynamic_cast<CDIBListBox*>(dialog.FindControl("IDC_PLAIN"))->GetScrollBar(), nullptr);
    EXPECT_TRUE(dynamic_cast<CDIBScrollBar*>(dialog.FindControl("IDC_VBAR"))->IsVertical());
    EXPECT_FALSE(dynamic_cast<CDIBScrollBar*>(dialog.FindControl("IDC_HBAR"))->IsVertical());
    int32_t dx, dy, dw, dh;
    dialog.FindControl("IDC_LIST_VS")->GetDluPos(&dx, &dy);
    dialog.FindControl("IDC_LIST_VS")->GetDluSize(&dw, &dh);
    EXPECT_EQ(dx, 64);
    EXPECT_EQ(dy, 78);
    EXPECT_EQ(dw, 10);
    EXPECT_EQ(dh, 40);

    // Pictures: "Static" is disabled and no tab stop; "AifImage" takes both from its style.
    const struct {
        const char* name;
        bool enabled, tabStop;
    } images[] = {{"IDC_PICTURE", false, false}, {"IDC_AIF", false, true}, {"IDC_CLICKME", true, true}};
    for (const auto& i : images) {
        SCOPED_TRACE(i.name);
        EXPECT_EQ(dialog.FindControl(i.name)->IsEnabled(), i.enabled);
        EXPECT_EQ(dialog.FindControl(i.name)->IsTabStop(), i.tabStop);
    }
    EXPECT_EQ(dynamic_cast<CDIBImage*>(dialog.FindControl("IDC_PICTURE"))->GetBitmap() != nullptr, true);

    // Not made: a check box style that is not the first word, a picture that does not load, a class
    // the toolkit does not know.
    for (const char* name : {"IDC_NOCHECK", "IDC_GONE", "IDC_OTHER"})
        EXPECT_EQ(dialog.FindControl(name), nullptr) << name;

    // The first tab stop (texts are none) has the focus; a button without styles is made and reported.
    EXPECT_FALSE(dialog.FindControl("IDC_LEFT")->IsFocused());
    EXPECT_TRUE(dialog.FindControl("IDC_BLEFT")->IsFocused());
    EXPECT_FALSE(dialog.FindControl("IDC_BRIGHT")->IsFocused());
    EXPECT_NE(Journal().find("Error: Bad Parameters: Button Id='IDC_BARE' Text='Bare' Pos=(315,88) "),
              std::string::npos);
}

TEST_F(CoreScriptLoader, Utf16ScriptGivesTheSameDialog) {
    WorkingDirectory cwd(kFixtureDir);
    const std::string ansi = ReadBytes(kFixtureDir / "dialogs.rc");
    for (bool bom : {true, false}) {
        SCOPED_TRACE(bom);
        CDIBDialog dialog;
        ASSERT_TRUE(dialog.Init(Script(ToUtf16(ansi, bom), "unicode.rc").c_str(), "IDD_ALL", &skin, false));
        ExpectAllDialog(dialog);
        EXPECT_EQ(std::u16string(dialog.GetControlText("IDC_LEFT")), u"Say \"hi\" now");
        EXPECT_EQ(std::u16string(dialog.GetFontFace()), u"Arial");
    }
}

TEST_F(CoreScriptLoader, TemplateSearchRule) {
    const std::u16string fixture = Wide(kFixtureDir / "dialogs.rc");
    // The pattern of "A" is found first in the template of "XA".
    CDIBDialog a;
    ASSERT_TRUE(a.Init(fixture.c_str(), "A", &skin, false));
    ASSERT_EQ(a.GetControls().size(), 1u);
    EXPECT_STREQ(a.GetControls()[0]->GetName(), "IDC_XA");

    // A mismatch restarts the comparison at the next character without retrying it, so "AB DIALOG" is
    // not found behind a second "A".
    const std::u16string script = Script(
        "AAB DIALOG 0, 0, 40, 20\r\nFONT 8, \"Arial\"\r\nBEGIN\r\nEND\r\n"
        "XAB DIALOG 0, 0, 40, 20\r\nFONT 8, \"Arial\"\r\nBEGIN\r\n"
        "    EDITTEXT IDC_FOUND,1,1,10,10\r\nEND\r\n");
    CDIBDialog ab;
    ASSERT_TRUE(ab.Init(script.c_str(), "AB", &skin, false));
    ASSERT_EQ(ab.GetControls().size(), 1u);
    EXPECT_STREQ(ab.GetControls()[0]->GetName(), "IDC_FOUND");

    const std::u16string only = Script("AAB DIALOG 0, 0, 40, 20\r\nFONT 8, \"Arial\"\r\nBEGIN\r\nEND\r\n", "only.rc");
    CDIBDialog missing;
    EXPECT_FALSE(missing.Init(only.c_str(), "AB", &skin, false));
    EXPECT_TRUE(missing.GetControls().empty());
    EXPECT_NE(Journal().find("CDIBDialog:Init():Failed:  Unable to find dialog 'AB DIALOG' in resource file '" +
                             win32::Utf16ToUtf8(only) + "'"),
              std::string::npos);
}

TEST_F(CoreScriptLoader, RefusalsAndMissingFiles) {
    const std::u16string fixture = Wide(kFixtureDir / "dialogs.rc");
    const std::string longName(116, 'N');
    const std::string shortEnough(115, 'N');
    CDIBDialog dialog;
    EXPECT_FALSE(dialog.Init(u"", "IDD_SMALL", &skin, false));
    EXPECT_FALSE(dialog.Init(nullptr, "IDD_SMALL", &skin, false));
    EXPECT_FALSE(dialog.Init(fixture.c_str(), "", &skin, false));
    EXPECT_FALSE(dialog.Init(fixture.c_str(), longName.c_str(), &skin, false));
    EXPECT_FALSE(dialog.Init(fixture.c_str(), "IDD_SMALL", nullptr, false));
    EXPECT_EQ(Journal().find("CDIBDialog:Init()"), std::string::npos);  // refusals write nothing

    EXPECT_FALSE(dialog.Init(fixture.c_str(), shortEnough.c_str(), &skin, false));  // searched, not found
    EXPECT_NE(Journal().find("Unable to find dialog '" + shortEnough + " DIALOG'"), std::string::npos);

    const std::u16string absent = Wide(tmp.path() / "absent.rc");
    EXPECT_FALSE(dialog.Init(absent.c_str(), "IDD_SMALL", &skin, false));
    EXPECT_NE(Journal().find("CDIBDialog:Init():Failed:  Unable to Find or Open resource file '" +
                             win32::Utf16ToUtf8(absent) + "'"),
              std::string::npos);

    // A second Init replaces the controls of the first.
    ASSERT_TRUE(dialog.Init(fixture.c_str(), "IDD_SMALL", &skin, false));
    ASSERT_TRUE(dialog.Init(fixture.c_str(), "IDD_SMALL", &skin, false));
    EXPECT_EQ(dialog.GetControls().size(), 2u);
    EXPECT_TRUE(dialog.FindControl("IDC_FIRST")->IsFocused());
    EXPECT_FALSE(dialog.FindControl("IDC_GO")->IsFocused());
}

TEST_F(CoreScriptLoader, TemplateWithoutEndAndStrayWords) {
    const std::u16string script = Script(
        "IDD_T DIALOG 0, 0, 80, 40\r\nSTYLE WS_POPUP\r\nFONT 12, \"Arial\"\r\nBEGIN\r\n"
        "    12 stray words WS_TABSTOP\r\n"
        "    PUSHBUTTON \"A \\\"q\\\"\",IDC_A,1,2,30,10,\r\n        BS_LEFT\r\n"
        "    LISTBOX IDC_L,1,30,20,20,WS_VSCROLL\r\n"
        "    LTEXT \"Last\",IDC_LAST,1,20,30,8");
    CDIBDialog dialog;
    ASSERT_TRUE(dialog.Init(script.c_str(), "IDD_T", &skin, true));
    EXPECT_TRUE(dialog.IsLarge());
    EXPECT_EQ(dialog.GetFontSize(), 12);
    ASSERT_EQ(dialog.GetControls().size(), 4u);
    EXPECT_EQ(dialog.FindControl("IDC_L_VS")->GetWidth(), 48);  // large dialogs get wide bars
    EXPECT_EQ(std::u16string(dialog.FindControl("IDC_A")->GetText()), u"A \"q\"");
    EXPECT_EQ(dialog.FindControl("IDC_A")->GetAlignment(), 0);  // style on a continuation line
    EXPECT_EQ(std::u16string(dialog.GetControlText("IDC_LAST")), u"Last");
}

TEST_F(CoreScriptLoader, NumbersBeyondSixteenBitsAreHeldAtTheEnds) {
    const struct {
        const char* numbers;
        int32_t x, y, w, h;  // pixels of 9 x 16 cells
    } cases[] = {
        {"32767,32767,4,8", 73726, 65534, 9, 16},
        {"2147483647,2,99999999,10", 73726, 4, 73726, 20},
        {"-2147483648,-40000,5,-32768", 73726, 65534, 11, 65534},  // read without their signs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numbers);
        const std::u16string script = Script(std::string("IDD_T DIALOG 0, 0, 99999, -99999\r\nFONT 10, \"Arial\"\r\n"
                                                         "BEGIN\r\n    PUSHBUTTON \"A\",IDC_A,") +
                                             c.numbers + "\r\nEND\r\n");
        CDIBDialog dialog;
        ASSERT_TRUE(dialog.Init(script.c_str(), "IDD_T", &skin, false));
        const CDIBControl* a = dialog.FindControl("IDC_A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetX(), c.x);
        EXPECT_EQ(a->GetY(), c.y);
        EXPECT_EQ(a->GetWidth(), c.w);
        EXPECT_EQ(a->GetHeight(), c.h);
    }
}

TEST(CoreScriptReaders, ReadersInBothEncodings) {
    TempDir tmp;
    struct Case {
        const char* text;
        const char* what;  // number, word, quoted, rest
        const char* expected;
        bool ok;
        char delimiter;  // after a number
    };
    const Case cases[] = {
        {"  x-42,rest", "number", "42", true, ','},
        {"abc", "number", "", false, 0},
        {"7", "number", "7", true, 0},
        {" ,\t\r\nWORD, next", "word", "WORD", true, 0},
        {" \r\n ", "word", "", false, 0},
        {"xx \"a\\\"b\"\"c\" tail", "quoted", "a\\\"b\\\"c", true, 0},
        {"no quote", "quoted", "", false, 0},
        {"BS_LEFT | WS_X\r\n      BS_RIGHT\r\n    NEXT", "rest", "BS_LEFT | WS_X\r  BS_RIGHT\r ", true, 0},
    };
    for (bool wide : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wide ? " wide: " : ": ") + c.text);
            const std::filesystem::path path = tmp.path() / "r.txt";
            WriteBytes(path, wide ? ToUtf16(c.text, false) : std::string(c.text));
            FILE* file = fopen(path.string().c_str(), "rb");
            ASSERT_NE(file, nullptr);
            CDIBDialog reader;
            std::string got;
            bool ok = false;
            const std::string what = c.what;
            if (what == "number") {
                int32_t v = -1;
                ok = wide ? reader.ReadNumberW(file, &v) : reader.ReadNumberA(file, &v);
                if (ok) got = std::to_string(v);
                if (ok) {
                    EXPECT_TRUE(wide ? reader.LastDelimiterIsW(char16_t(c.delimiter))
                                     : reader.LastDelimiterIsA(c.delimiter));
                }
            } else if (wide) {
                WCHAR buffer[64];
                ok = what == "word"     ? reader.ReadWordW(file, buffer, 64)
                     : what == "quoted" ? reader.ReadQuotedStringW(file, buffer, 64)
                                        : reader.ReadStatementRestW(file, buffer, 64);
                got = win32::Utf16ToUtf8(buffer);
            } else {
                char buffer[64];
                ok = what == "word"     ? reader.ReadWordA(file, buffer, 64)
                     : what == "quoted" ? reader.ReadQuotedStringA(file, buffer, 64)
                                        : reader.ReadStatementRestA(file, buffer, 64);
                got = buffer;
            }
            EXPECT_EQ(ok, c.ok);
            if (c.ok) {
                EXPECT_EQ(got, c.expected);
            }
            if (what == "rest") {
                EXPECT_EQ(ftell(file), 0);
            }  // the position is put back
            fclose(file);
        }
    }

    // Words and quoted texts that reach the buffer's limit are refused.
    const std::filesystem::path path = tmp.path() / "long.txt";
    WriteBytes(path, "\"abcdefgh\" abcdefgh");
    FILE* file = fopen(path.string().c_str(), "rb");
    CDIBDialog reader;
    char small[9];
    EXPECT_FALSE(reader.ReadQuotedStringA(file, small, 9));
    fseek(file, 11, SEEK_SET);
    EXPECT_FALSE(reader.ReadWordA(file, small, 9));
    fclose(file);
}

TEST_F(CoreScriptLoader, DefaultScriptHasTheMessageBoxesAndHelp) {
    const std::filesystem::path script = std::filesystem::path(AQUA_FIXTURES).parent_path().parent_path() / "content" /
                                         "rc" / "RcU.rc";
    ASSERT_EQ(ReadBytes(script).substr(0, 2), std::string("\xFF\xFE", 2));
    const struct {
        const char* dialog;
        std::vector<const char*> controls;
    } templates[] = {
        {"IDD_MSGBOX_OK_LARGE", {"IDC_TITLE", "IDC_TEXT", "IDC_01"}},
        {"IDD_MSGBOX_OK_SMALL", {"IDC_TITLE", "IDC_TEXT", "IDC_01"}},
        {"IDD_MSGBOX_YESNO", {"IDC_TITLE", "IDC_TEXT", "IDC_01", "IDC_02"}},
        {"IDD_HELP", {"IDC_HELP_TITLE", "IDC_TEXT", "IDC_BACK", "IDC_CANCEL"}},
        {"IDD_HELP_SMALL", {"IDC_IMAGE", "IDC_EXIT"}},
    };
    for (const auto& t : templates) {
        SCOPED_TRACE(t.dialog);
        CDIBDialog dialog;
        ASSERT_TRUE(dialog.Init(Wide(script).c_str(), t.dialog, &skin, true));
        EXPECT_EQ(std::u16string(dialog.GetFontFace()), u"MS Shell Dlg");
        ASSERT_EQ(dialog.GetControls().size(), t.controls.size());
        for (size_t i = 0; i < t.controls.size(); ++i) EXPECT_STREQ(dialog.GetControls()[i]->GetName(), t.controls[i]);
        if (CDIBControl* text = dialog.FindControl("IDC_TEXT")) {
            EXPECT_NE(dynamic_cast<CDIBText*>(text), nullptr);
        }
        // Every control lies inside the surface.
        for (CDIBControl* c : dialog.GetControls()) {
            EXPECT_LE(c->GetX() + c->GetWidth(), dialog.GetSurfaceWidth()) << c->GetName();
            EXPECT_LE(c->GetY() + c->GetHeight(), dialog.GetSurfaceHeight()) << c->GetName();
        }
    }
}
