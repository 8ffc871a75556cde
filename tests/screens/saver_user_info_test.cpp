// The user record read for the screensaver settings' information line, from profiles of every length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SaverUserInfo.h"
#include "UserFile.h"

namespace {

// An open file holding bytes, read from its start.
FILE* FileWith(const std::vector<uint8_t>& bytes) {
    FILE* file = tmpfile();
    if (!file) return nullptr;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    // Writing leaves the file position at the end, so without the rewind a reader would meet the
    // end of the file at once.
    rewind(file);
    return file;
}

// Copies the record's raw bytes and then cuts or pads them to size. A smaller size drops the
// record's tail, and a larger one appends 0xAB bytes, so data after the record is visibly not
// zero.
std::vector<uint8_t> ProfileBytes(double playSeconds, size_t size) {
    UserFileRecord record = {};
    record.created.wYear = 2024;
    record.created.wMonth = 7;
    record.created.wDay = 9;
    record.created.wHour = 21;
    record.created.wMinute = 45;
    record.playSeconds = playSeconds;
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    bytes.resize(size, 0xAB);
    return bytes;
}

// 7500 seconds are 2 hours (7200) and 5 minutes (300). Part minutes are cut off: 59.9 seconds give
// 0. Negative, NaN and infinite times count as 0, while the finite 1e300 stops at the largest
// int32_t with 0 minutes. A record one byte short fails to read.
TEST(SaverUserInfo, ReadsTheCreationTimeAndSplitsThePlayTime) {
    struct Case {
        double seconds;
        size_t size;
        bool read;
        int32_t hours, minutes;
    } cases[] = {
        {7500.0, sizeof(UserFileRecord) + 40, true, 2, 5},
        {3 * 3600.0 + 59 * 60.0 + 59.9, sizeof(UserFileRecord), true, 3, 59},
        {59.9, sizeof(UserFileRecord), true, 0, 0},
        {-100.0, sizeof(UserFileRecord), true, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), sizeof(UserFileRecord), true, 0, 0},
        {std::numeric_limits<double>::infinity(), sizeof(UserFileRecord), true, 0, 0},
        {1e300, sizeof(UserFileRecord), true, 2147483647, 0},
        {7500.0, sizeof(UserFileRecord) - 1, false, 0, 0},
        {7500.0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " " + std::to_string(c.size));
        FILE* file = FileWith(ProfileBytes(c.seconds, c.size));
        ASSERT_NE(file, nullptr);
        SaverUserSummary summary;
        // A leftover value shows that a failed read clears the summary as well: those cases expect
        // 0 hours, not 99.
        summary.hours = 99;
        EXPECT_EQ(ReadSaverUserSummary(file, &summary), c.read);
        fclose(file);
        EXPECT_EQ(summary.hours, c.hours);
        EXPECT_EQ(summary.minutes, c.minutes);
        EXPECT_EQ(summary.created.wYear, c.read ? 2024 : 0);
        EXPECT_EQ(summary.created.wMinute, c.read ? 45 : 0);
    }
}

TEST(SaverUserInfo, NoFileReadsNothing) {
    SaverUserSummary summary;
    EXPECT_FALSE(ReadSaverUserSummary(nullptr, &summary));
    EXPECT_EQ(summary.hours, 0);
}

}  // namespace
