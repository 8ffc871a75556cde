// Through SDL's disk audio driver, which writes what the device would play to SDL_DISKAUDIOFILE.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dmusic/dmusic.h"
#include "wave_bytes.h"

TEST(AudioDiskOutput, TheEffectIsWrittenAtTheSetVolume) {
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(file, nullptr);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::remove(file);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IDirectMusicLoader8* loader = nullptr;
    IDirectMusicPerformance8* performance = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                               reinterpret_cast<void**>(&loader)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                               reinterpret_cast<void**>(&performance)),
              S_OK);
    DMUS_AUDIOPARAMS params{};
    params.dwSize = sizeof params;
    params.dwValidData = DMUS_AUDIOPARAMS_SAMPLERATE;
    params.dwSampleRate = 22050;
    ASSERT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, 0, 0, DMUS_AUDIOF_ALL, &params), S_OK);
    ASSERT_EQ(params.dwSampleRate, 22050u);

    // A tenth of a second of a ramp that is never zero, on a path at -6 dB.
    std::vector<int16_t> samples(2205);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(4000 + (i * 13) % 20000);
    const std::vector<uint8_t> image = wave_bytes::Wave16(samples);
    DMUS_OBJECTDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    desc.guidClass = CLSID_DirectMusicSegment;
    desc.pbMemData = const_cast<uint8_t*>(image.data());
    desc.llMemLength = static_cast<LONGLONG>(image.size());
    IDirectMusicSegment8* segment = nullptr;
    ASSERT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&segment)), S_OK);
    IDirectMusicAudioPath8* path = nullptr;
    ASSERT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE, &path), S_OK);
    ASSERT_EQ(path->SetVolume(-600, 0), S_OK);
    ASSERT_EQ(segment->Download(path), S_OK);

    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // some silence first
    ASSERT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr, path),
              S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (performance->IsPlaying(segment, nullptr) == S_OK && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // and silence after
    performance->CloseDown();                                     // closes the device and its file
    path->Release();
    segment->Release();
    performance->Release();
    loader->Release();
    CoUninitialize();

    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> written;
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
        EXPECT_EQ(frame[0], frame[1]);  // a mono wave on a stereo path
        written.push_back(frame[0]);
    }
    size_t start = 0;
    while (start < written.size() && written[start] == 0) ++start;
    ASSERT_GT(start, 0u);
    ASSERT_GE(written.size(), start + samples.size() + 1);
    const double gain = std::pow(10.0, -600 / 2000.0);
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(written[start + i], samples[i] * gain, 1.0) << i;
    for (size_t i = start + samples.size(); i < written.size(); ++i) ASSERT_EQ(written[i], 0) << i;
}
