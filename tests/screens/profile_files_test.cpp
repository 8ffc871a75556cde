// The user screens' profile files: which names the user list offers, the start of a profile that the
// information line shows, the play time split, and the deletion of a user's photos.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "ProfileFiles.h"
#include "TempDir.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

// The result is returned by value, so Wide(...).c_str() is valid only until the end of the full
// expression. That is enough for a direct call argument; a pointer needed for longer requires a
// named string.
std::u16string Wide(const fs::path& path) { return win32::Utf8ToUtf16(path.string()); }

// Missing parent folders are created first, so a test can name a file in a subfolder directly. A
// size of 0 still leaves an existing, empty file, and the stream closes on return, so the bytes
// are on disk for the code under test.
void WriteFile(const fs::path& path, size_t size, uint8_t fill = 0) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string bytes(size, static_cast<char>(fill));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(ProfileNames, UsableNamesAreNotEmptyAndNotOnlyDots) {
    struct Case {
        const char16_t* name;
        bool usable;
    } cases[] = {
        {u"", false},    {u".", false}, {u"..", false}, {u"....", false},
        {u"Anna", true}, {u".a", true}, {u"a.", true},  {u". .", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUsableUserName(c.name), c.usable) << win32::Utf16ToUtf8(c.name);
    // A null name must be answered with false, not dereferenced.
    EXPECT_FALSE(IsUsableUserName(nullptr));
}

// The stems of "..usr", "...usr" and ".usr" are ".", ".." and the empty string, which are not
// usable names. The length limit lies between the 13 characters of "Thirteen_Char" and the 14 of
// "Fourteen_Chars".
TEST(ProfileNames, TheListHoldsOnlyProfilesThatFitAUserRecordsName) {
    TempDir data;
    for (const char* file : {"Bert.usr", "anna.usr", "..usr", "...usr", ".usr", "Thirteen_Char.usr",
                             "Fourteen_Chars.usr", "notes.txt", "Carl.usr.bak"})
        WriteFile(data.path() / file, 8);
    // A folder does not count as a profile, even with the right ending.
    fs::create_directories(data.path() / "folder.usr");
    fs::create_directories(data.path() / "Bert");
    // "Bert_bkup" would fit by length and ending, so its absence from the list shows that
    // subfolders are not searched.
    WriteFile(data.path() / "Bert" / "Bert_bkup.usr", 8);

    const std::vector<std::u16string> names = ListProfileNames(Wide(data.path()).c_str());
    // Case-insensitive order, as the directory search gives it.
    const std::vector<std::u16string> expected = {u"anna", u"Bert", u"Thirteen_Char"};
    EXPECT_EQ(names, expected);
}

TEST(ProfileNames, NoFolderListsNothing) {
    TempDir data;
    EXPECT_TRUE(ListProfileNames(u"").empty());
    EXPECT_TRUE(ListProfileNames(Wide(data.path() / "missing").c_str()).empty());
    EXPECT_TRUE(ListProfileNames(Wide(data.path()).c_str()).empty());
}

TEST(ProfileNames, AProfileExistsWhenItsFileOpens) {
    TempDir data;
    WriteFile(data.path() / "Anna.usr", 0);  // empty, but it opens
    const std::u16string folder = Wide(data.path());
    EXPECT_TRUE(ProfileOpens(folder.c_str(), u"Anna"));
    EXPECT_FALSE(ProfileOpens(folder.c_str(), u"Bert"));
    // Anna.usr exists in the temporary folder, but an empty folder name must not find it.
    EXPECT_FALSE(ProfileOpens(u"", u"Anna"));
}

TEST(ProfileSummaryReader, TakesTheCreationTimePlaySecondsAndTankCount) {
    TempDir data;
    uint8_t bytes[200] = {};
    // SYSTEMTIME puts the day of the week before the day, so the 3 is the weekday and 24 the day.
    const SYSTEMTIME created = {2023, 11, 3, 24, 18, 7, 9, 500};
    const double seconds = 7384.0;
    const int32_t tanks = 3;
    // The time fills bytes 84 to 99, the seconds 120 to 127 and the count 152 to 155, so a file
    // needs at least 156 bytes.
    std::memcpy(bytes + 84, &created, sizeof created);
    std::memcpy(bytes + 120, &seconds, sizeof seconds);
    std::memcpy(bytes + 152, &tanks, sizeof tanks);
    const fs::path path = data.path() / "Anna.usr";
    {
        // The inner scope closes the stream, which flushes the bytes before fopen reads the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ProfileSummary summary;
    EXPECT_TRUE(ReadProfileSummary(file, &summary));
    fclose(file);
    EXPECT_EQ(summary.created.wYear, 2023);
    EXPECT_EQ(summary.created.wMonth, 11);
    EXPECT_EQ(summary.created.wDay, 24);
    EXPECT_EQ(summary.created.wHour, 18);
    EXPECT_EQ(summary.created.wMinute, 7);
    EXPECT_EQ(summary.playSeconds, 7384.0);
    EXPECT_EQ(summary.tankCount, 3);
}

TEST(ProfileSummaryReader, AFileShorterThanRecordAndCountIsRefused) {
    TempDir data;
    // 152 bytes end right before the tank count, and 155 cut off its last byte.
    for (size_t size : {0u, 100u, 152u, 155u}) {
        const fs::path path = data.path() / "short.usr";
        // The fill is not zero, so a partly read count would show up in the check for 0.
        WriteFile(path, size, 0x41);
        FILE* file = fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        ProfileSummary summary;
        EXPECT_FALSE(ReadProfileSummary(file, &summary)) << size;
        EXPECT_EQ(summary.tankCount, 0) << size;
        fclose(file);
    }
}

// Parts of a minute are dropped, not rounded: 7384 s is 2 h and 184 s, which gives 3 min with 4 s
// left over. Negative, NaN and infinite times give 0:00, while a finite time too large for int32_t
// stops at the highest hour count with 0 minutes.
TEST(PlayTime, SplitsIntoWholeHoursAndMinutes) {
    struct Case {
        double seconds;
        int32_t hours, minutes;
    } cases[] = {
        {0.0, 0, 0},
        {59.9, 0, 0},
        {60.0, 0, 1},
        {3599.0, 0, 59},
        {3600.0, 1, 0},
        {7384.0, 2, 3},
        {-5.0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0},
        {1e300, 2147483647, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output left unwritten fails the test.
        int32_t hours = -1, minutes = -1;
        SplitPlayTime(c.seconds, &hours, &minutes);
        EXPECT_EQ(hours, c.hours) << c.seconds;
        EXPECT_EQ(minutes, c.minutes) << c.seconds;
    }
}

TEST(UserPhotos, OnlyThePhotosAndThumbnailsOfThatUserGo) {
    TempDir pictures;
    const fs::path anna = pictures.path() / "Anna";
    // "Thumb_0002.BMP" must go too, so matching ignores case; "screenshot.bmp" stays because it
    // lacks the underscore and number.
    for (const char* file : {"screenshot_0000.bmp", "screenshot_0001.bmp", "thumb_0000.bmp", "thumb_0001.bmp",
                             "Thumb_0002.BMP", "notes.txt", "screenshot.bmp"})
        WriteFile(anna / file, 4);
    // The same file name under another user and in the photo folder itself shows that deletion
    // stays inside Anna's folder.
    WriteFile(pictures.path() / "Bert" / "thumb_0000.bmp", 4);
    WriteFile(pictures.path() / "thumb_0000.bmp", 4);

    DeleteUserPhotos(Wide(pictures.path()).c_str(), u"Anna");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(anna)) left.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "screenshot.bmp"}));
    EXPECT_TRUE(fs::exists(pictures.path() / "Bert" / "thumb_0000.bmp"));
    EXPECT_TRUE(fs::exists(pictures.path() / "thumb_0000.bmp"));
}

TEST(UserPhotos, WithoutAPhotoFolderOrAUsableNameNothingIsDeleted) {
    TempDir pictures;
    // The name matches the thumbnail pattern, so the file would vanish if a search ran in the
    // photo folder itself.
    WriteFile(pictures.path() / "thumb_0000.bmp", 4);
    // "", "." and ".." would name the photo folder itself.
    DeleteUserPhotos(Wide(pictures.path()).c_str(), u".");
    DeleteUserPhotos(Wide(pictures.path()).c_str(), u"..");
    DeleteUserPhotos(Wide(pictures.path()).c_str(), u"");
    DeleteUserPhotos(u"", u"Anna");
    EXPECT_TRUE(fs::exists(pictures.path() / "thumb_0000.bmp"));
}
