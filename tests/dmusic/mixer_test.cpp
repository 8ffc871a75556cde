#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mixer.h"

using dmusic::GainFromHundredths;
using dmusic::Mixer;
using dmusic::WaveData;

namespace {

WaveData Mono(uint32_t rate, std::vector<int16_t> samples) {
    WaveData w;
    w.rate = rate;
    w.channels = 1;
    w.frames = static_cast<uint32_t>(samples.size());
    w.samples = std::move(samples);
    return w;
}

// Renders frames and returns the left channel, checking that the right one equals it.
std::vector<int> RenderLeft(Mixer& mixer, uint32_t frames) {
    std::vector<int16_t> out(frames * 2, 12345);
    mixer.Render(out.data(), frames);
    std::vector<int> left(frames);
    for (uint32_t f = 0; f < frames; ++f) {
        left[f] = out[2 * f];
        EXPECT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
    }
    return left;
}

int Scaled(int sample, int32_t hundredths) {
    return static_cast<int>(std::nearbyint(sample * std::pow(10.0, hundredths / 2000.0)));
}

const int kOwnerA = 1, kOwnerB = 2;  // tags: only their addresses matter

}  // namespace

TEST(AudioMixer, GainFollowsHundredthsOfADecibel) {
    const struct {
        int32_t hundredths;
        double gain;
    } cases[] = {{0, 1.0},        {-600, 0.501187}, {-2000, 0.1},  {-4000, 0.01},
                 {-9599, 1.6e-5}, {-9600, 0.0},     {-10000, 0.0}, {300, 1.0}};
    for (const auto& c : cases) EXPECT_NEAR(GainFromHundredths(c.hundredths), c.gain, 1e-6) << c.hundredths;
}

TEST(AudioMixer, PlaysAtThePathVolumeAndSumsTwoEffects) {
    Mixer mixer(22050, 64);
    const int loud = mixer.AddPath(false, true), quiet = mixer.AddPath(false, true);
    mixer.SetPathVolume(quiet, -600, 0);
    const WaveData a = Mono(22050, {1000, -2000, 3000, 4000});
    const WaveData b = Mono(22050, {10000, 10000});
    ASSERT_GE(mixer.StartVoice(&a, loud, 0, &kOwnerA, false), 0);
    ASSERT_GE(mixer.StartVoice(&b, quiet, 0, &kOwnerB, false), 0);
    EXPECT_EQ(RenderLeft(mixer, 6),
              (std::vector<int>{1000 + Scaled(10000, -600), -2000 + Scaled(10000, -600), 3000, 4000, 0, 0}));
    int ended = 0;
    mixer.Reap([&](int) { ++ended; });
    EXPECT_EQ(ended, 2);
}

TEST(AudioMixer, ClipsTheSumInsteadOfWrapping) {
    Mixer mixer(22050, 16);
    const int path = mixer.AddPath(false, true);
    const WaveData w = Mono(22050, {30000, -30000});
    mixer.StartVoice(&w, path, 0, &kOwnerA, false);
    mixer.StartVoice(&w, path, 0, &kOwnerB, false);
    EXPECT_EQ(RenderLeft(mixer, 2), (std::vector<int>{32767, -32768}));
}

TEST(AudioMixer, RepeatsThenEndsAndReapsOnce) {
    Mixer mixer(22050, 4);  // several blocks per render
    const int path = mixer.AddPath(false, true);
    const WaveData w = Mono(22050, {1, 2, 3});
    ASSERT_GE(mixer.StartVoice(&w, path, 2, &kOwnerA, false), 0);
    EXPECT_EQ(RenderLeft(mixer, 11), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 0}));
    EXPECT_FALSE(mixer.IsPlaying(&kOwnerA));
    std::vector<int> ended;
    mixer.Reap([&](int v) { ended.push_back(v); });
    mixer.Reap([&](int v) { ended.push_back(v); });
    EXPECT_EQ(ended.size(), 1u);
}

TEST(AudioMixer, LoopsForEverAcrossRendersUntilStopped) {
    Mixer mixer(22050, 64);
    const int path = mixer.AddPath(false, true);
    const WaveData w = Mono(22050, {5, 6});
    mixer.StartVoice(&w, path, Mixer::kRepeatForever, &kOwnerA, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RenderLeft(mixer, 5),
                  (i % 2 == 0 ? std::vector<int>{5, 6, 5, 6, 5} : std::vector<int>{6, 5, 6, 5, 6}));
    EXPECT_TRUE(mixer.IsPlaying(&kOwnerA));
    mixer.StopOwner(&kOwnerA);
    EXPECT_FALSE(mixer.IsPlaying(&kOwnerA));
    EXPECT_EQ(RenderLeft(mixer, 3), (std::vector<int>{0, 0, 0}));
}

TEST(AudioMixer, ResamplesLinearlyAndJoinsALoopSmoothly) {
    // 11025 Hz played at 22050 Hz: every second output frame lies halfway between two source frames.
    Mixer mixer(22050, 64);
    const int path = mixer.AddPath(false, true);
    const WaveData w = Mono(11025, {0, 1000});
    mixer.StartVoice(&w, path, 1, &kOwnerA, false);
    // The loop joins the last frame to the first; after the last repeat the wave fades to silence.
    EXPECT_EQ(RenderLeft(mixer, 10), (std::vector<int>{0, 500, 1000, 500, 0, 500, 1000, 500, 0, 0}));

    // 44100 Hz played at 22050 Hz takes every second frame.
    Mixer down(22050, 64);
    const int p = down.AddPath(false, true);
    const WaveData fast = Mono(44100, {1, 2, 3, 4, 5, 6});
    down.StartVoice(&fast, p, 0, &kOwnerA, false);
    EXPECT_EQ(RenderLeft(down, 4), (std::vector<int>{1, 3, 5, 0}));
}

TEST(AudioMixer, StereoSourcesAndMonoPaths) {
    Mixer mixer(22050, 8);
    const int stereoPath = mixer.AddPath(false, true), monoPath = mixer.AddPath(true, true);
    WaveData w;
    w.rate = 22050;
    w.channels = 2;
    w.frames = 2;
    w.samples = {100, 300, -100, 500};
    mixer.StartVoice(&w, stereoPath, 0, &kOwnerA, false);
    std::vector<int16_t> out(4);
    mixer.Render(out.data(), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{100, 300, -100, 500}));
    mixer.Reap([](int) {});
    mixer.StartVoice(&w, monoPath, 0, &kOwnerA, false);
    mixer.Render(out.data(), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{200, 200, 200, 200}));
}

TEST(AudioMixer, VolumeRampsOverItsDurationAndInactivePathsAreSilent) {
    Mixer mixer(1000, 256);  // one frame per millisecond
    const int path = mixer.AddPath(false, true);
    const WaveData w = Mono(1000, std::vector<int16_t>(1000, 10000));
    mixer.StartVoice(&w, path, 0, &kOwnerA, false);
    mixer.SetPathVolume(path, -9600, 100);
    const std::vector<int> out = RenderLeft(mixer, 120);
    for (int f = 1; f < 100; ++f) EXPECT_LT(out[f], out[f - 1]) << f;
    EXPECT_NEAR(out[49], 5000, 60);
    EXPECT_EQ(out[99], 0);
    EXPECT_EQ(out[119], 0);

    mixer.SetPathVolume(path, 0, 0);
    mixer.SetPathActive(path, false);
    EXPECT_EQ(RenderLeft(mixer, 10), std::vector<int>(10, 0));
    EXPECT_TRUE(mixer.IsPlaying(&kOwnerA));  // it goes on unheard
    mixer.SetPathActive(path, true);
    EXPECT_EQ(RenderLeft(mixer, 1), std::vector<int>{10000});
}

TEST(AudioMixer, PrimaryPlaysReplaceEachOtherAndFullVoicesGiveWayOldestFirst) {
    Mixer mixer(22050, 8);
    const int path = mixer.AddPath(false, true);
    const WaveData w = Mono(22050, std::vector<int16_t>(100, 1));
    int owners[Mixer::kMaxVoices];
    mixer.StartVoice(&w, path, Mixer::kRepeatForever, &owners[0], true);
    for (int i = 1; i < Mixer::kMaxVoices; ++i) ASSERT_GE(mixer.StartVoice(&w, path, 0, &owners[i], false), 0);
    EXPECT_FALSE(mixer.HasFreeVoice());
    EXPECT_EQ(mixer.StartVoice(&w, path, 0, &owners[0], false), -1);

    ASSERT_TRUE(mixer.StopOldestOneShot());  // the looping primary play is kept
    EXPECT_TRUE(mixer.IsPlaying(&owners[0]));
    EXPECT_FALSE(mixer.IsPlaying(&owners[1]));
    EXPECT_TRUE(mixer.IsPlaying(&owners[2]));

    mixer.StopPrimary();
    EXPECT_FALSE(mixer.IsPlaying(&owners[0]));
    EXPECT_TRUE(mixer.IsPlaying(&owners[2]));
    mixer.StopAll();
    int ended = 0;
    mixer.Reap([&](int) { ++ended; });
    EXPECT_EQ(ended, Mixer::kMaxVoices);
    EXPECT_TRUE(mixer.HasFreeVoice());
}
