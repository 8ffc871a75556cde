// Without a sound device (SDL finds no audio driver) the program runs silent and without errors.
#include <gtest/gtest.h>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "TempDir.h"

TEST(AudioWithoutDevice, EverythingStaysSilentAndNothingIsReported) {
    TempDir appData;
    JournalCapture journal(appData);
    CAquariumApp app;
    lstrcpynW(app.m_szExePath, win32::Utf8ToUtf16(AQUA_PROGRAM_DIR).c_str(), MAX_PATH);
    app.m_hLanguage = LoadLibraryW(win32::Utf8ToUtf16(AQUA_PROGRAM_DIR "/Lexis.dll").c_str());
    ASSERT_NE(app.m_hLanguage, nullptr);

    app.InitAudio(nullptr);
    ASSERT_NE(app.m_pMusicPlayer, nullptr);
    EXPECT_EQ(app.m_pEffectsPath, nullptr);
    EXPECT_EQ(app.m_pAmbiencePath, nullptr);
    EXPECT_EQ(app.m_pMusicPath, nullptr);
    for (const auto& effect : app.m_pSoundEffects) EXPECT_EQ(effect, nullptr);

    // The track is there, but nothing can be downloaded to a performance without a device.
    EXPECT_EQ(app.LoadMusic(u"music//title.wav", 0), DMUS_E_NOT_INIT);
    EXPECT_EQ(app.m_pMusic, nullptr);
    app.PlayMusic(-1);
    app.PlaySoundEffect(SFX_GO);
    app.StopSoundEffect(SFX_GO);
    app.PlayAmbienceLoop();
    app.StopAllAudio();
    app.ReleaseAudio();

    EXPECT_TRUE(journal.Contains("[T]: InitAudio"));
    EXPECT_FALSE(journal.Contains("[E]"));
    EXPECT_FALSE(journal.Contains("[C]"));
}
