#include <gtest/gtest.h>

#include "wave_bytes.h"
#include "wave_data.h"

using dmusic::ParseWave;
using dmusic::WaveData;
using dmusic::WaveResult;
using namespace wave_bytes;

namespace {

WaveResult Parse(const std::vector<uint8_t>& bytes, WaveData* out = nullptr) {
    WaveData wave;
    const WaveResult r = ParseWave(bytes, wave);
    if (out) *out = wave;
    return r;
}

std::vector<uint8_t> WithFormat(const Format& f, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", FormatBody(f));
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}

}  // namespace

TEST(AudioWaveParse, DecodesSixteenAndEightBitPcm) {
    WaveData wave;
    ASSERT_EQ(Parse(Wave16({100, -200, 32767, -32768}, 44100, 2), &wave), WaveResult::Ok);
    EXPECT_EQ(wave.rate, 44100u);
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.frames, 2u);
    EXPECT_EQ(wave.samples, (std::vector<int16_t>{100, -200, 32767, -32768}));

    // 8-bit samples are unsigned around 128.
    Format eight;
    eight.bits = 8;
    eight.rate = 11025;
    ASSERT_EQ(Parse(WithFormat(eight, {0, 128, 255}), &wave), WaveResult::Ok);
    EXPECT_EQ(wave.frames, 3u);
    EXPECT_EQ(wave.samples, (std::vector<int16_t>{-32768, 0, 32512}));
}

TEST(AudioWaveParse, WalksOddChunksAndDropsAPartialFrame) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "LIST", {1, 2, 3});  // odd size: one pad byte follows
    Format stereo;
    stereo.channels = 2;
    PutChunk(chunks, "fmt ", FormatBody(stereo));
    PutChunk(chunks, "data", {1, 0, 2, 0, 3, 0, 4, 0, 5, 0});  // two frames and half of a third
    WaveData wave;
    ASSERT_EQ(Parse(Riff(chunks), &wave), WaveResult::Ok);
    EXPECT_EQ(wave.frames, 2u);
    EXPECT_EQ(wave.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(AudioWaveParse, RefusesWhatItCannotPlay) {
    const std::vector<uint8_t> good = Wave16({1, 2, 3, 4});
    auto withRiffSize = [&](uint32_t size) {
        std::vector<uint8_t> b = good;
        b[4] = size & 0xFF, b[5] = (size >> 8) & 0xFF, b[6] = (size >> 16) & 0xFF, b[7] = size >> 24;
        return b;
    };
    auto format = [](auto change) {
        Format f;
        change(f);
        return WithFormat(f, {0, 0, 0, 0});
    };
    std::vector<uint8_t> shortFormat;
    PutChunk(shortFormat, "fmt ", std::vector<uint8_t>(14, 1));
    PutChunk(shortFormat, "data", {0, 0});
    std::vector<uint8_t> noData;
    PutChunk(noData, "fmt ", FormatBody(Format{}));
    std::vector<uint8_t> noFormat;
    PutChunk(noFormat, "data", {0, 0});

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        WaveResult result;
    } cases[] = {
        {"empty", {}, WaveResult::NotRiffWave},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), WaveResult::NotRiffWave},
        {"RIFF size below the form type", withRiffSize(2), WaveResult::NotRiffWave},
        {"format past the end", withRiffSize(4 + 8 + 10), WaveResult::Truncated},
        {"RIFF cut before the data", withRiffSize(4 + 24 + 4), WaveResult::NoData},
        {"format chunk too short", Riff(shortFormat), WaveResult::NoFormat},
        {"no format", Riff(noFormat), WaveResult::NoFormat},
        {"no data", Riff(noData), WaveResult::NoData},
        {"float samples", format([](Format& f) {
             f.tag = 3;
             f.bits = 32;
         }),
         WaveResult::Unsupported},
        {"three channels", format([](Format& f) { f.channels = 3; }), WaveResult::Unsupported},
        {"no channels", format([](Format& f) { f.channels = 0; }), WaveResult::Unsupported},
        {"24 bits", format([](Format& f) { f.bits = 24; }), WaveResult::Unsupported},
        {"block size wrong", format([](Format& f) { f.blockAlign = 4; }), WaveResult::Unsupported},
        {"rate too low", format([](Format& f) { f.rate = 500; }), WaveResult::Unsupported},
        {"rate too high", format([](Format& f) { f.rate = 384000; }), WaveResult::Unsupported},
        {"no whole frame", WithFormat(Format{}, {7}), WaveResult::Empty},
    };
    for (const auto& c : cases) {
        WaveData wave;
        EXPECT_EQ(ParseWave(c.bytes, wave), c.result) << c.name;
        EXPECT_TRUE(wave.samples.empty()) << c.name;
    }
    // A RIFF size larger than the bytes given is cut to them.
    EXPECT_EQ(Parse(withRiffSize(0xFFFFFFF0u)), WaveResult::Ok);
}

TEST(AudioWaveParse, EveryCutOfAFileIsHandled) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", FormatBody(Format{}));
    PutChunk(chunks, "junk", std::vector<uint8_t>(5, 9));
    PutChunk(chunks, "data", Samples16({5, 6, 7, 8, 9}));
    const std::vector<uint8_t> whole = Riff(chunks);
    const size_t dataBody = whole.size() - 10;  // the data chunk comes last
    for (size_t n = 0; n < whole.size(); ++n) {
        // Passed as a buffer of exactly n bytes, so that reading past it is caught by the sanitizer.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
        WaveData wave;
        const WaveResult r = ParseWave(cut, wave);
        if (n >= dataBody + 2) {
            // A cut inside the samples keeps the whole frames present.
            EXPECT_EQ(r, WaveResult::Ok) << n;
            const std::vector<int16_t> all = {5, 6, 7, 8, 9};
            EXPECT_EQ(wave.samples, std::vector<int16_t>(all.begin(), all.begin() + (n - dataBody) / 2)) << n;
        } else {
            EXPECT_NE(r, WaveResult::Ok) << n;
            EXPECT_TRUE(wave.samples.empty()) << n;
        }
    }
}

TEST(AudioWaveParse, ReadsWhatOtherWritersLeave) {
    Format eight;
    eight.bits = 8;
    eight.rate = 22050;
    // Odd-sized 8-bit data without its pad byte, then a trailing chunk.
    std::vector<uint8_t> unpadded;
    PutChunk(unpadded, "fmt ", FormatBody(eight));
    const std::vector<uint8_t> samples = {128, 255, 0};
    unpadded.insert(unpadded.end(), {'d', 'a', 't', 'a', 3, 0, 0, 0});
    unpadded.insert(unpadded.end(), samples.begin(), samples.end());
    PutChunk(unpadded, "LIST", std::vector<uint8_t>(26, 'i'));
    // Streamed to a pipe: RIFF and data sizes are placeholders.
    std::vector<uint8_t> streamed;
    PutChunk(streamed, "fmt ", FormatBody(Format{}));
    streamed.insert(streamed.end(), {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF});
    const std::vector<uint8_t> pcm = Samples16({10, -10, 20});
    streamed.insert(streamed.end(), pcm.begin(), pcm.end());
    std::vector<uint8_t> streamedFile = Riff(streamed);
    streamedFile[4] = streamedFile[5] = streamedFile[6] = streamedFile[7] = 0xFF;

    WaveData wave;
    ASSERT_EQ(Parse(Riff(unpadded), &wave), WaveResult::Ok);
    EXPECT_EQ(wave.samples, (std::vector<int16_t>{0, 32512, -32768}));
    ASSERT_EQ(Parse(streamedFile, &wave), WaveResult::Ok);
    EXPECT_EQ(wave.samples, (std::vector<int16_t>{10, -10, 20}));
}
