#include <gtest/gtest.h>

#include "AquariumApp.h"
#include "JournalCapture.h"

TEST(Folders, FileNameFromPath) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
        int needed;
    } cases[] = {
        {u"C:\\a\\b.exe", u"b.exe", 6}, {u"d:x.txt", u"x.txt", 6}, {u"/usr/bin/prog", u"prog", 5},
        {u"plain", u"plain", 6},        {u"dir\\", u"", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CAquariumApp::GetFileNameFromPath(c.path, nullptr, 0), c.needed);
        WCHAR buffer[16];
        EXPECT_EQ(CAquariumApp::GetFileNameFromPath(c.path, buffer, 16), 0);
        EXPECT_EQ(std::u16string(buffer), c.name);
    }
    WCHAR small[3];
    CAquariumApp::GetFileNameFromPath(u"C:\\a\\b.exe", small, 3);
    EXPECT_EQ(std::u16string(small), u"b.");
}

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetKnownFolderOverride(CSIDL_MYPICTURES, pictures.str());
        journal = std::make_unique<JournalCapture>(appData);
        lstrcpyW(app.m_szPhotoFolderName, u"Aquarium Photos");
    }
    void TearDown() override { journal.reset(); }
    TempDir appData, pictures;
    std::unique_ptr<JournalCapture> journal;
    CAquariumApp app;
};

TEST_F(FoldersTest, SetupCreatesDataAndPhotoFoldersAndReturnsToProgramFolder) {
    ASSERT_TRUE(app.SetupExePath());
    std::string exeDir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(win32::Utf16ToUtf8(app.m_szExePath), exeDir);
    EXPECT_TRUE(std::filesystem::is_directory(appData.path() / "Coralline" / "NereoBrineWater_Glide"));
    EXPECT_TRUE(std::filesystem::is_directory(pictures.path() / "Aquarium Photos"));
    EXPECT_EQ(win32::ToPosixPath(app.m_szGamePath), appData.str() + "/Coralline/NereoBrineWater_Glide");
    EXPECT_EQ(win32::ToPosixPath(app.m_szPhotoPath), pictures.str() + "/Aquarium Photos");

    app.ChangeToGamePath();
    EXPECT_EQ(std::filesystem::current_path(), appData.path() / "Coralline" / "NereoBrineWater_Glide");
    app.ChangeToEXEPath();
    EXPECT_EQ(std::filesystem::current_path().string(), exeDir);
    EXPECT_TRUE(journal->Contains("[T]: SetupExePath\r\n"));
    EXPECT_TRUE(journal->Contains("[T]: ChangeToGamePath\r\n"));
}

TEST_F(FoldersTest, UserFoldersExistingOrNewAndTheirFailures) {
    ASSERT_TRUE(app.SetupExePath());
    UserRecord user;
    lstrcpyW(user.name, u"Mika");
    app.m_pCurrentUser = &user;
    std::filesystem::create_directories(pictures.path() / "Aquarium Photos" / "Mika");  // already there
    app.CreateUserPath();
    app.CreatePhotoUserDirectory();
    EXPECT_TRUE(std::filesystem::is_directory(appData.path() / "Coralline" / "NereoBrineWater_Glide" / "Mika"));
    EXPECT_EQ(win32::ToPosixPath(app.m_szPhotoUserPath), pictures.str() + "/Aquarium Photos/Mika");
    EXPECT_FALSE(journal->Contains("failed"));

    app.ChangeToUserPath();
    EXPECT_EQ(std::filesystem::current_path().filename(), "Mika");

    // An unusable parent: the member keeps its value and the failure is logged.
    std::u16string before = app.m_szUserPath;
    lstrcpyW(app.m_szGamePath, u"/nonexistent-parent/for/sure");
    app.CreateUserPath();
    EXPECT_EQ(std::u16string(app.m_szUserPath), before);
    EXPECT_TRUE(journal->Contains("[E]: ChangeToGamePath failed: /nonexistent-parent/for/sure\r\n"));
    EXPECT_TRUE(journal->Contains("[E]: CreateUserPath failed\r\n"));
}

TEST_F(FoldersTest, DataFolderThatCannotBeDeterminedIsLogged) {
    win32::SetKnownFolderOverride(CSIDL_APPDATA, "");
    win32::SetKnownFolderOverride(CSIDL_MYPICTURES, "");
    ASSERT_TRUE(app.SetupExePath());
    EXPECT_EQ(app.m_szGamePath[0], 0);
    EXPECT_TRUE(journal->Contains("[E]: CreateGamePath failed\r\n"));
    EXPECT_TRUE(journal->Contains("[E]: CreatePhotoDirectory failed\r\n"));
}

TEST_F(FoldersTest, WithoutItsFolderNoSettingsOrProfileFileIsWrittenInTheCurrentOne) {
    TempDir current;
    ASSERT_TRUE(SetCurrentDirectoryW(win32::Utf8ToUtf16(current.str()).c_str()));
    lstrcpyW(app.m_szGamePath, u"/nonexistent-parent/for/sure");
    lstrcpyW(app.m_szUserPath, u"/nonexistent-parent/for/sure/Mika");
    lstrcpyW(app.m_szExePath, win32::Utf8ToUtf16(current.str()).c_str());
    UserRecord user;
    lstrcpyW(user.name, u"Mika");
    app.m_pCurrentUser = &user;
    app.SaveSettings();
    app.SaveCurrentUser(false);
    app.SaveCurrentUser(true);
    app.LoadSettings();
    app.m_pCurrentUser = nullptr;
    EXPECT_TRUE(std::filesystem::is_empty(current.path()));
    EXPECT_TRUE(journal->Contains("ChangeToGamePath failed"));
}

TEST_F(FoldersTest, APhotoFolderNameThatIsNotOneFolderIsRefused) {
    // A climb out of the pictures folder to a name of its own beside it.
    const std::string escape = pictures.path().filename().string() + "-escape";
    const std::u16string climb = u"../" + win32::Utf8ToUtf16(escape);
    const std::u16string refused[] = {u"", u".", u"..", climb, u"a/b", u"a\\b", u"C:x", u"tab\there"};
    for (const std::u16string& name : refused) {
        CAquariumApp other;
        lstrcpyW(other.m_szPhotoFolderName, name.c_str());
        ASSERT_TRUE(other.SetupExePath());
        EXPECT_EQ(other.m_szPhotoPath[0], 0) << win32::Utf16ToUtf8(name);
    }
    EXPECT_TRUE(journal->Contains("[E]: CreatePhotoDirectory failed: \"../" + escape + "\" is not a folder name\r\n"));
    // Nothing was made in or beside the pictures folder.
    EXPECT_TRUE(std::filesystem::is_empty(pictures.path()));
    EXPECT_FALSE(std::filesystem::exists(pictures.path().parent_path() / escape));

    lstrcpyW(app.m_szPhotoFolderName, u"Photos ..of the tank");
    ASSERT_TRUE(app.SetupExePath());
    EXPECT_EQ(win32::ToPosixPath(app.m_szPhotoPath), pictures.str() + "/Photos ..of the tank");
}
