// Without a sound device (SDL finds no audio driver) the performance fails as DirectMusic does.
#include <gtest/gtest.h>

#include "dmusic/dmusic.h"

TEST(AudioNoSoundDevice, InitAudioFailsAndNothingPlays) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IDirectMusicPerformance8* performance = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                               reinterpret_cast<void**>(&performance)),
              S_OK);
    EXPECT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_STEREO, 128, DMUS_AUDIOF_ALL,
                                     nullptr),
              DSERR_NODRIVER);
    IDirectMusicAudioPath8* path = nullptr;
    EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE, &path), DMUS_E_NOT_INIT);
    EXPECT_EQ(performance->GetDefaultAudioPath(&path), DMUS_E_NOT_INIT);
    EXPECT_EQ(performance->Stop(nullptr, nullptr, 0, 0), DMUS_E_NOT_INIT);
    EXPECT_EQ(performance->CloseDown(), S_OK);
    EXPECT_EQ(performance->Release(), 0u);
    CoUninitialize();
}
