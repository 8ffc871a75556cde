// The dialog set's start from a program folder that lacks a library, a skin or templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "TempDir.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

// Starts the dialog set of a fresh application object from a temporary program folder and checks
// what happens when parts of it are absent. SetUp copies these files from the assembled program
// folder and adds a script with only two templates. The first test then takes away one file at a
// time and expects InitDialogs to fail, while the second keeps all files and expects the start to
// succeed with the other dialog ids left at -1. Init must set the program path before InitDialogs
// runs.
const char* const kFolderFiles[] = {"dlls/CofferU.dll", "dlls/PictavoU.dll", "main.skin",
                                    "skin2.skin",       "transparent.skin",  "altbutton.skin"};

// A script with only the yes/no box and the side menu.
void WriteShortScript(const fs::path& path) {
    std::u16string text =
        u"\xFEFFIDD_MSGBOX_YESNO DIALOGEX 0, 0, 240, 120\r\n"
        u"STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP\r\n"
        u"FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\r\n"
        u"BEGIN\r\n"
        u"    PUSHBUTTON \"Yes\",IDC_01,50,94,60,18\r\n"
        u"END\r\n"
        u"IDD_SIDE_MENU DIALOGEX 0, 0, 91, 300\r\n"
        u"STYLE WS_POPUP\r\n"
        u"FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\r\n"
        u"BEGIN\r\n";
    // Writes 9 x 3 = 27 picture controls, IDC_ICON_1_1 to IDC_ICON_9_3, one for each state of each
    // icon.
    for (int icon = 1; icon <= 9; ++icon)
        for (int state = 1; state <= 3; ++state)
            text += win32::Utf8ToUtf16("    CONTROL \"\",IDC_ICON_" + std::to_string(icon) + "_" +
                                       std::to_string(state) + ",\"AifImage\",WS_DISABLED,0,0,91,30\r\n");
    text += u"END\r\n";
    std::ofstream out(path, std::ios::binary);
    // Two bytes go out for each UTF-16 unit, in the byte order of the machine, and the binary mode
    // keeps the line ends as written.
    out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
}

class DialogInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1);
        GetCurrentDirectoryW(MAX_PATH, previous);
        // copy_file does not create folders, so dlls has to exist before the libraries are copied.
        fs::create_directories(program.path() / "dlls");
        for (const char* file : kFolderFiles) fs::copy_file(fs::path(AQUA_PROGRAM_DIR) / file, program.path() / file);
        WriteShortScript(program.path() / "RcU.rc");
    }
    void TearDown() override { SetCurrentDirectoryW(previous); }
    // InitDialogs of an application object running from the temporary program folder.
    bool Init(CAquariumApp& app) {
        lstrcpyW(app.m_szExePath, win32::Utf8ToUtf16(program.str()).c_str());
        return app.InitDialogs();
    }
    // The journal below is built from appData, and members are initialised in the order of
    // declaration, so this line has to stay above it.
    TempDir registry, appData, program;
    JournalCapture journal{appData};
    WCHAR previous[MAX_PATH] = {};
};

TEST_F(DialogInitTest, AMissingLibraryOrSkinEndsTheStart) {
    struct Case {
        const char* removed;
        const char* line;  // "" none
    } cases[] = {{"dlls/CofferU.dll", "ERROR: arkManager->Init"},
                 {"dlls/PictavoU.dll", "ERROR: pngManager->Init"},
                 {"main.skin", ""},
                 {"skin2.skin", ""},
                 {"altbutton.skin", ""}};
    for (const Case& c : cases) {
        // The file is only moved aside, so that it can be put back and the next case again lacks a
        // single file.
        fs::rename(program.path() / c.removed, program.path() / "aside");
        // Lines of earlier cases stay in the journal, so the search below starts behind those
        // already there.
        const size_t before = journal.Texts().size();
        CAquariumApp app;
        EXPECT_FALSE(Init(app)) << c.removed;
        std::vector<std::string> texts = journal.Texts();
        const bool logged = std::find(texts.begin() + static_cast<long>(before), texts.end(), std::string(c.line)) !=
                            texts.end();
        EXPECT_EQ(logged, c.line[0] != 0) << c.removed;
        // A failed start must not leave some of its dialogs behind.
        EXPECT_EQ(app.m_DialogControl.GetDialogCount(), 0) << c.removed;
        fs::rename(program.path() / "aside", program.path() / c.removed);
    }
}

TEST_F(DialogInitTest, MissingTemplatesLeaveTheirIdsUnsetAndCallsWithThemDoNothing) {
    CAquariumApp app;
    ASSERT_TRUE(Init(app));
    EXPECT_EQ(app.m_DialogControl.GetDialogCount(), 2);
    EXPECT_GT(app.m_nDlgMsgBoxYesNo, 0);
    EXPECT_GT(app.m_nDlgSideMenu, 0);
    // An id of -1 marks a dialog whose template the script lacks.
    for (int32_t id : {app.m_nDlgCreateProfile, app.m_nDlgSideMoveTo, app.m_nDlgBackButton, app.m_nDlgIme,
                       app.m_nDlgImage, app.m_nDlgScreenSaverSelect})
        EXPECT_EQ(id, -1);
    // The missing non-modal dialogs did not clear the flag of the others.
    EXPECT_TRUE(app.m_DialogControl.GetDialogEntry(app.m_nDlgMsgBoxYesNo)->modal);
    EXPECT_TRUE(app.m_DialogControl.GetDialogEntry(app.m_nDlgSideMenu)->modal);
    // The side menu exists, so even its ninth and last icon has its starting state 1; the row of
    // the missing move-to menu stays 0.
    EXPECT_EQ(app.m_nMenuIconState[0][8], 1);
    EXPECT_EQ(app.m_nMenuIconState[1][0], 0);
    EXPECT_EQ(app.m_nFontSize, 8);

    // From here on the calls reach dialogs that have the id -1. They must neither crash nor change
    // state, while the two dialogs that exist are still laid out.
    app.LayoutDialogs(800, 600);
    app.FitImageDialog();
    app.HideSideMenus();
    app.SetMenuIconState(app.m_nDlgSideMoveTo, 1, 2);
    EXPECT_EQ(app.m_nMenuIconState[1][0], 0);
    // Candidates are supplied so that the layout has a list to show even though its dialog is
    // missing.
    app.m_ImeState.candidateList = true;
    app.m_ImeState.candidates = {u"x"};
    app.LayoutImeWindow(false);
    EXPECT_TRUE(app.UpdateImeWindow(false));
    app.ShowImeWindow(false);
    EXPECT_FALSE(app.UpdateBackButton(true));
    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(app.m_DialogControl.GetDialogPos(app.m_nDlgMsgBoxYesNo, &x, &y));
    ASSERT_TRUE(app.m_DialogControl.GetDialogSize(app.m_nDlgMsgBoxYesNo, &w, &h));
    // The box is centred on 800 x 600: its corner lies half its own size left of 400 and above
    // 300, with halves rounded down.
    EXPECT_EQ(x, 400 - w / 2);
    EXPECT_EQ(y, 300 - h / 2);
    // Neither the start nor the calls above may have made a dialog visible.
    for (const auto& entry : app.m_DialogControl.GetEntries())
        EXPECT_FALSE(app.m_DialogControl.IsDialogVisible(entry->id));
}

}  // namespace
