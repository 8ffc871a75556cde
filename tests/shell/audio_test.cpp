// Music and sound effects of the application over SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "TempDir.h"
#include "wave_bytes.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::u16string Wide(const std::filesystem::path& path) { return win32::Utf8ToUtf16(path.string()); }

std::u16string CurrentDirectory() {
    WCHAR buffer[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
}

// A program folder with two short tracks and a damaged one, and the application pointed at it.
class AudioAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = std::make_unique<JournalCapture>(appData);
        const std::vector<uint8_t> track = wave_bytes::Wave16(std::vector<int16_t>(22050, 500));
        WriteFile(program.path() / "music" / "title.wav", track);
        WriteFile(program.path() / "music" / "shop.wav", track);
        WriteFile(program.path() / "music" / "bad.wav", std::vector<uint8_t>(100, 0x55));
        Wide(program.path()).copy(app.m_szExePath, MAX_PATH - 1);
        SetCurrentDirectoryW(app.m_szExePath);
    }
    void TearDown() override {
        app.ReleaseAudio();
        journal.reset();
    }
    void UseLanguageLibrary(const char* path) {
        app.m_hLanguage = LoadLibraryW(win32::Utf8ToUtf16(path).c_str());
        ASSERT_NE(app.m_hLanguage, nullptr) << path;
    }
    int LoadedEffects() const {
        int count = 0;
        for (const auto& effect : app.m_pSoundEffects) count += effect != nullptr;
        return count;
    }

    TempDir appData, program;
    std::unique_ptr<JournalCapture> journal;
    CAquariumApp app;
};

}  // namespace

TEST(AudioLevels, VolumeToAttenuation) {
    const struct {
        float level, hundredths;
    } cases[] = {{0.0f, -9600.0f}, {0.25f, -2828.9f}, {0.5f, -1424.4f}, {0.75f, -592.8f},
                 {1.0f, 0.0f},     {-0.5f, -9600.0f}, {3.0f, 0.0f},     {NAN, -9600.0f}};
    for (const auto& c : cases) EXPECT_NEAR(CAquariumApp::VolumeToAttenuation(c.level), c.hundredths, 0.1) << c.level;
}

TEST(AudioLevels, AmbienceFollowsTheBubbleSources) {
    const struct {
        int sources;
        float effects, level;
    } cases[] = {{0, 0.75f, 0.0f}, {-3, 1.0f, 0.0f}, {1, 1.0f, 0.5f}, {2, 0.75f, 0.4125f}, {11, 0.5f, 0.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CAquariumApp::EffectVolumeFor(c.sources, c.effects), c.level, 1e-6) << c.sources;
    // The frame hands the path a whole number, cut towards zero.
    EXPECT_EQ(static_cast<LONG>(CAquariumApp::VolumeToAttenuation(CAquariumApp::EffectVolumeFor(2, 0.75f))), -1816);
}

TEST_F(AudioAppTest, InitAudioMakesThePathsAndLoadsEveryEffect) {
    UseLanguageLibrary(AQUA_PROGRAM_DIR "/Lexis.dll");
    app.InitAudio(nullptr);
    EXPECT_TRUE(journal->Contains("[T]: InitAudio"));
    ASSERT_TRUE(app.m_pEffectsPath && app.m_pAmbiencePath && app.m_pMusicPath);
    EXPECT_EQ(LoadedEffects(), SFX_COUNT);

    app.PlaySoundEffect(SFX_GO);
    EXPECT_TRUE(app.m_pSoundEffects[SFX_GO]->IsPlaying());
    app.StopSoundEffect(SFX_GO);
    EXPECT_FALSE(app.m_pSoundEffects[SFX_GO]->IsPlaying());
    app.PlayAmbienceLoop();
    app.PlayAmbienceLoop();
    EXPECT_TRUE(app.m_pSoundEffects[SFX_WATER]->IsPlaying());
    app.PlaySoundEffect(static_cast<ESoundEffect>(SFX_COUNT));  // out of range: nothing
    app.StopSoundEffect(static_cast<ESoundEffect>(-1));

    app.StopAllAudio();
    EXPECT_FALSE(app.m_pSoundEffects[SFX_WATER]->IsPlaying());
    app.ReleaseAudio();
    EXPECT_EQ(app.m_pMusicPlayer, nullptr);
    EXPECT_EQ(LoadedEffects(), 0);
}

TEST_F(AudioAppTest, AMissingEffectLeavesItAndTheLaterOnesUnloaded) {
    UseLanguageLibrary(AUDIO_PARTIAL_LIBRARY);
    app.InitAudio(nullptr);
    for (int i = 0; i < SFX_COUNT; ++i) EXPECT_EQ(app.m_pSoundEffects[i] != nullptr, i < SFX_TIME_TO_GO) << i;
    app.PlaySoundEffect(SFX_ADDFISH);
    app.PlayAmbienceLoop();
    app.StopSoundEffect(SFX_WATER);
    app.PlaySoundEffect(SFX_LOGO);
    EXPECT_TRUE(app.m_pSoundEffects[SFX_LOGO]->IsPlaying());
}

TEST_F(AudioAppTest, WithoutTheLanguageLibraryOnlyTheMusicPlays) {
    app.InitAudio(nullptr);
    EXPECT_EQ(LoadedEffects(), 0);
    app.PlaySoundEffect(SFX_CANCEL);
    app.PlayAmbienceLoop();
    ASSERT_EQ(app.LoadMusic(u"music//title.wav", 0), S_OK);
    app.PlayMusic(-1);
    EXPECT_TRUE(app.m_pMusic->IsPlaying());
}

TEST_F(AudioAppTest, LoadMusicLoadsANameOnceAndForgetsAFailedOne) {
    app.InitAudio(nullptr);
    TempDir elsewhere;
    const std::u16string away = Wide(elsewhere.path());
    SetCurrentDirectoryW(away.c_str());

    ASSERT_EQ(app.LoadMusic(u"music//title.wav", 0), S_OK);
    EXPECT_EQ(CurrentDirectory(), away);  // back where it was
    CMusicSegment* title = app.m_pMusic.get();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(app.LoadMusic(u"music//title.wav", 0), S_OK);
    EXPECT_EQ(app.m_pMusic.get(), title);
    EXPECT_EQ(std::u16string(app.m_szMusicName), u"music//title.wav");
    app.PlayMusic(-1);
    EXPECT_TRUE(app.m_pMusic->IsPlaying());

    ASSERT_EQ(app.LoadMusic(u"music//shop.wav", 0), S_OK);
    EXPECT_EQ(std::u16string(app.m_szMusicName), u"music//shop.wav");

    for (const char16_t* failing : {u"music//missing.wav", u"music//bad.wav"}) {
        EXPECT_TRUE(FAILED(app.LoadMusic(failing, 0)));
        EXPECT_EQ(app.m_pMusic, nullptr);
        EXPECT_EQ(app.m_szMusicName[0], 0);
        app.PlayMusic(-1);  // nothing to play
        EXPECT_EQ(CurrentDirectory(), away);
    }
    // The failed load forgot the previous name too, so asking for it again loads it.
    ASSERT_EQ(app.LoadMusic(u"music//shop.wav", 0), S_OK);
    EXPECT_NE(app.m_pMusic, nullptr);
    EXPECT_TRUE(journal->Contains("[T]: LoadMusic"));
}

TEST_F(AudioAppTest, EveryCallIsSafeBeforeInitAudio) {
    EXPECT_TRUE(FAILED(app.LoadMusic(u"music//title.wav", 0)));
    app.PlayMusic(-1);
    app.PlaySoundEffect(SFX_GO);
    app.StopSoundEffect(SFX_GO);
    app.PlayAmbienceLoop();
    app.StopAllAudio();
    app.ReleaseAudio();
    EXPECT_EQ(app.m_pMusic, nullptr);
}
