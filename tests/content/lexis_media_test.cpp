// Runs make_lexis_media and reads back what it wrote with readers of its own.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the tool with the given arguments (no shell); returns its exit code, or -1 when it did not exit.
int RunTool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {MAKE_LEXIS_MEDIA};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
bool Tag(const std::vector<uint8_t>& b, size_t at, const char* tag) { return std::memcmp(&b[at], tag, 4) == 0; }

const char* const kEffects[] = {
    "sfx_cancel.wav",      "sfx_go.wav",    "sfx_logo.wav",    "sfx_time_to_go.wav", "sfx_layout_hung.wav",
    "sfx_layout_drop.wav", "sfx_medal.wav", "sfx_casher.wav",  "sfx_clean.wav",      "sfx_title_go.wav",
    "sfx_water.wav",       "sfx_knock.wav", "sfx_shutter.wav", "sfx_addfish.wav",
};
const char* const kAmbienceLoop = "sfx_water.wav";

constexpr int kFullScale = 32767;
const int kMinus3dB = static_cast<int>(kFullScale * std::pow(10.0, -3.0 / 20.0));  // 23197

class LexisMediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_out = std::make_unique<TempDir>();
        s_exitCode = RunTool({(s_out->path() / "media").string()});
    }
    static void TearDownTestSuite() { s_out.reset(); }
    static fs::path Out() { return s_out->path() / "media"; }

    static std::unique_ptr<TempDir> s_out;
    static int s_exitCode;
};
std::unique_ptr<TempDir> LexisMediaTest::s_out;
int LexisMediaTest::s_exitCode = -1;

TEST_F(LexisMediaTest, WritesTheLogoAndTheFourteenEffectsAndNothingElse) {
    ASSERT_EQ(s_exitCode, 0);
    std::set<std::string> expected(std::begin(kEffects), std::end(kEffects));
    expected.insert("logo.bmp");
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(Out())) found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);  // no temporary files left behind either
}

TEST_F(LexisMediaTest, EveryEffectIsAShortAudibleUnclippedPcmWave) {
    ASSERT_EQ(s_exitCode, 0);
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> b = ReadAll(Out() / name);
        ASSERT_GE(b.size(), 44u);
        EXPECT_TRUE(Tag(b, 0, "RIFF"));
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_TRUE(Tag(b, 8, "WAVE"));
        EXPECT_TRUE(Tag(b, 12, "fmt "));
        EXPECT_EQ(U32(b, 16), 16u);
        EXPECT_EQ(U16(b, 20), 1);       // PCM
        EXPECT_EQ(U16(b, 22), 1);       // mono
        EXPECT_EQ(U32(b, 24), 22050u);  // sample rate
        EXPECT_EQ(U32(b, 28), 44100u);  // bytes per second
        EXPECT_EQ(U16(b, 32), 2);       // block align
        EXPECT_EQ(U16(b, 34), 16);      // bits per sample
        ASSERT_TRUE(Tag(b, 36, "data"));
        const uint32_t dataBytes = U32(b, 40);
        ASSERT_EQ(dataBytes, b.size() - 44);
        ASSERT_EQ(dataBytes % 2, 0u);

        const size_t n = dataBytes / 2;
        const double seconds = static_cast<double>(n) / 22050.0;
        EXPECT_GE(seconds, 0.1);
        EXPECT_LE(seconds, 1.5);

        std::vector<int> s(n);
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(U16(b, 44 + 2 * i));
        int peak = 0;
        double sumSquares = 0;
        for (int v : s) {
            peak = std::max(peak, std::abs(v));
            sumSquares += static_cast<double>(v) * v;
        }
        EXPECT_GE(peak, kFullScale / 10) << "nearly silent";
        EXPECT_GE(std::sqrt(sumSquares / n), 300.0) << "nearly silent";
        EXPECT_LT(peak, kMinus3dB) << "peak not below -3 dBFS";

        if (std::strcmp(name, kAmbienceLoop) == 0) {
            // Played on repeat: the step from the last sample back to the first must look like any other.
            std::vector<int> steps;
            for (size_t i = 1; i < n; ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
            std::sort(steps.begin(), steps.end());
            EXPECT_LE(std::abs(s[0] - s[n - 1]), steps[steps.size() * 99 / 100]);
        } else {
            // One-shots start and end at silence, so they never click.
            EXPECT_LE(std::abs(s.front()), 64);
            EXPECT_LE(std::abs(s.back()), 64);
        }
    }
}

TEST_F(LexisMediaTest, LogoIsA4By3BottomUp24BitBitmapWithAPicture) {
    ASSERT_EQ(s_exitCode, 0);
    const std::vector<uint8_t> b = ReadAll(Out() / "logo.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 6), 0u);
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U32(b, 14), 40u);
    const int32_t width = static_cast<int32_t>(U32(b, 18)), height = static_cast<int32_t>(U32(b, 22));
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);  // positive: rows stored bottom-up
    EXPECT_EQ(width * 3, height * 4) << "the title screen shows the logo at 4:3";
    EXPECT_GE(width, 320);
    EXPECT_EQ(U16(b, 26), 1);   // planes
    EXPECT_EQ(U16(b, 28), 24);  // bits per pixel
    EXPECT_EQ(U32(b, 30), 0u);  // BI_RGB
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    EXPECT_EQ(U32(b, 34), stride * height);
    ASSERT_EQ(b.size(), 54 + stride * height);

    std::set<uint32_t> colours;
    for (int32_t y = 0; y < height; y += 4)
        for (int32_t x = 0; x < width; x += 4) {
            const size_t at = 54 + y * stride + x * 3;
            colours.insert(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16));
        }
    EXPECT_GT(colours.size(), 500u) << "the logo looks blank";
}

TEST_F(LexisMediaTest, OutputIsTheSameOnEveryRun) {
    ASSERT_EQ(s_exitCode, 0);
    TempDir second;
    ASSERT_EQ(RunTool({second.str()}), 0);
    for (const auto& entry : fs::directory_iterator(Out())) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(second.path() / entry.path().filename()));
    }
}

TEST(LexisMediaTool, RefusesAMissingOrUnusableOutputFolder) {
    EXPECT_EQ(RunTool({}), 2);
    EXPECT_EQ(RunTool({""}), 2);
    TempDir dir;
    const fs::path file = dir.path() / "not-a-folder";
    std::ofstream(file) << "x";
    EXPECT_EQ(RunTool({file.string()}), 1);
    EXPECT_EQ(RunTool({(file / "below").string()}), 1);
}

}  // namespace
