// The DirectMusic objects over SDL's dummy audio driver (no sound leaves the machine).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "TempDir.h"
#include "dmusic/dmusic.h"
#include "wave_bytes.h"
#include "win32/utf.h"

namespace {

template <class T>
T* Create(REFCLSID clsid, REFIID iid) {
    T* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC, iid, reinterpret_cast<void**>(&object)), S_OK);
    return object;
}

ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::u16string Wide(const std::filesystem::path& path) { return win32::Utf8ToUtf16(path.string()); }

class AudioPerformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        loader = Create<IDirectMusicLoader8>(CLSID_DirectMusicLoader, IID_IDirectMusicLoader8);
        performance = Create<IDirectMusicPerformance8>(CLSID_DirectMusicPerformance, IID_IDirectMusicPerformance8);
        ASSERT_TRUE(loader && performance);
    }
    void TearDown() override {
        if (performance) {
            performance->CloseDown();
            EXPECT_EQ(performance->Release(), 0u);
        }
        if (loader) {
            EXPECT_EQ(loader->Release(), 0u);
        }
        CoUninitialize();
    }
    HRESULT Init(DWORD defaultPath = DMUS_APATH_DYNAMIC_STEREO) {
        return performance->InitAudio(nullptr, nullptr, nullptr, defaultPath, 64, DMUS_AUDIOF_ALL, nullptr);
    }
    // A segment from a WAVE image in memory.
    HRESULT FromMemory(const std::vector<uint8_t>& bytes, IDirectMusicSegment8** segment) {
        DMUS_OBJECTDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
        desc.guidClass = CLSID_DirectMusicSegment;
        desc.pbMemData = const_cast<uint8_t*>(bytes.data());
        desc.llMemLength = static_cast<LONGLONG>(bytes.size());
        return loader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(segment));
    }
    IDirectMusicSegment8* Tone(double seconds) {
        std::vector<int16_t> samples(static_cast<size_t>(seconds * 22050), 1000);
        IDirectMusicSegment8* segment = nullptr;
        EXPECT_EQ(FromMemory(wave_bytes::Wave16(samples), &segment), S_OK);
        return segment;
    }
    IDirectMusicAudioPath8* NewPath() {
        IDirectMusicAudioPath8* path = nullptr;
        EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE, &path), S_OK);
        return path;
    }

    IDirectMusicLoader8* loader = nullptr;
    IDirectMusicPerformance8* performance = nullptr;
};

}  // namespace

TEST(AudioComRuntime, InitialisationAndCreation) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);

    const struct {
        const char* name;
        const CLSID& clsid;
        DWORD context;
        const IID& iid;
        HRESULT result;
    } cases[] = {
        {"loader", CLSID_DirectMusicLoader, CLSCTX_INPROC, IID_IDirectMusicLoader8, S_OK},
        {"performance", CLSID_DirectMusicPerformance, CLSCTX_ALL, IID_IDirectMusicPerformance8, S_OK},
        {"unknown class", GUID_DirectMusicAllTypes, CLSCTX_INPROC, IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"out of process", CLSID_DirectMusicLoader, CLSCTX_LOCAL_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"wrong interface", CLSID_DirectMusicLoader, CLSCTX_INPROC, IID_IDirectMusicPerformance8, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        IUnknown* created = nullptr;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, c.iid, reinterpret_cast<void**>(&created)), c.result)
            << c.name;
        EXPECT_EQ(created != nullptr, c.result == S_OK) << c.name;
        if (created) {
            EXPECT_EQ(created->Release(), 0u) << c.name;
        }
    }
    IDirectMusicLoader8* outer = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                               reinterpret_cast<void**>(&outer)),
              S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, outer, CLSCTX_INPROC, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    outer->Release();
    CoUninitialize();
    CoUninitialize();
}

TEST_F(AudioPerformanceTest, NothingWorksBeforeInitAudio) {
    IDirectMusicSegment8* segment = Tone(0.01);
    IDirectMusicAudioPath8* path = reinterpret_cast<IDirectMusicAudioPath8*>(1);
    EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE, &path), DMUS_E_NOT_INIT);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(segment->Download(performance), DMUS_E_NOT_INIT);
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr), DMUS_E_NOT_INIT);
    EXPECT_EQ(performance->IsPlaying(segment, nullptr), DMUS_E_NOT_INIT);
    EXPECT_EQ(performance->Stop(nullptr, nullptr, 0, 0), DMUS_E_NOT_INIT);
    segment->Release();
}

TEST_F(AudioPerformanceTest, InitAudioOpensTheDeviceOnceWithItsDefaultPath) {
    DMUS_AUDIOPARAMS params{};
    params.dwSize = sizeof params;
    params.dwValidData = DMUS_AUDIOPARAMS_SAMPLERATE;
    params.dwSampleRate = 22050;
    ASSERT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_STEREO, 64, DMUS_AUDIOF_ALL,
                                     &params),
              S_OK);
    EXPECT_EQ(params.dwSampleRate, 22050u);
    EXPECT_EQ(Init(), DMUS_E_ALREADY_INITED);
    IDirectMusicAudioPath8* path = nullptr;
    ASSERT_EQ(performance->GetDefaultAudioPath(&path), S_OK);
    path->Release();

    // Arguments that this layer refuses, each on a fresh performance.
    IDirectSound* sound = nullptr;
    DMUS_AUDIOPARAMS small{};
    small.dwSize = 8;
    DMUS_AUDIOPARAMS badRate{};
    badRate.dwSize = sizeof badRate;
    badRate.dwValidData = DMUS_AUDIOPARAMS_SAMPLERATE;
    badRate.dwSampleRate = 10;
    for (auto init : std::vector<std::function<HRESULT(IDirectMusicPerformance8*)>>{
             [&](IDirectMusicPerformance8* p) { return p->InitAudio(nullptr, &sound, nullptr, 0, 0, 0, nullptr); },
             [&](IDirectMusicPerformance8* p) { return p->InitAudio(nullptr, nullptr, nullptr, 0, 0, 0, &small); },
             [&](IDirectMusicPerformance8* p) { return p->InitAudio(nullptr, nullptr, nullptr, 0, 0, 0, &badRate); },
             [&](IDirectMusicPerformance8* p) { return p->InitAudio(nullptr, nullptr, nullptr, 99, 64, 0, nullptr); },
             [&](IDirectMusicPerformance8* p) {
                 return p->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_STEREO, 0, 0, nullptr);
             }}) {
        auto* other = Create<IDirectMusicPerformance8>(CLSID_DirectMusicPerformance, IID_IDirectMusicPerformance8);
        EXPECT_TRUE(FAILED(init(other)));
        EXPECT_EQ(other->GetDefaultAudioPath(&path), DMUS_E_NOT_INIT);
        EXPECT_EQ(other->Release(), 0u);
    }
}

TEST_F(AudioPerformanceTest, PathVolumesAreCheckedAndOutliveNoPerformance) {
    ASSERT_EQ(Init(0), S_OK);
    IDirectMusicAudioPath8* path = NewPath();
    for (LONG volume : {-9600, -600, 0}) EXPECT_EQ(path->SetVolume(volume, 0), S_OK) << volume;
    for (LONG volume : {-9601, -10000, 1}) EXPECT_EQ(path->SetVolume(volume, 0), E_INVALIDARG) << volume;
    EXPECT_EQ(path->SetVolume(-300, 500), S_OK);
    IDirectMusicAudioPath8* other = reinterpret_cast<IDirectMusicAudioPath8*>(1);
    EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 1, TRUE, &other), E_INVALIDARG);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_MONO, 0, TRUE, &other), E_INVALIDARG);

    IDirectMusicAudioPath8* defaultPath = reinterpret_cast<IDirectMusicAudioPath8*>(1);
    EXPECT_EQ(performance->GetDefaultAudioPath(&defaultPath), DMUS_E_NO_AUDIOPATH);
    EXPECT_EQ(defaultPath, nullptr);
    // A path kept after its performance closed down refuses calls instead of touching it.
    EXPECT_EQ(performance->CloseDown(), S_OK);
    EXPECT_EQ(path->SetVolume(0, 0), DMUS_E_NOT_INIT);
    EXPECT_EQ(path->Release(), 0u);
}

TEST_F(AudioPerformanceTest, PlayNeedsADownloadAndStopEndsIt) {
    ASSERT_EQ(Init(), S_OK);
    IDirectMusicSegment8* segment = Tone(0.5);
    segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
    DWORD repeats = 0;
    EXPECT_EQ(segment->GetRepeats(&repeats), S_OK);
    EXPECT_EQ(repeats, DMUS_SEG_REPEAT_INFINITE);
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr, nullptr),
              DMUS_E_NOT_DOWNLOADED_TO_PORT);
    EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);

    IDirectMusicAudioPath8* path = NewPath();
    ASSERT_EQ(segment->Download(path), S_OK);  // a path counts for its performance
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr, path),
              S_OK);
    EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_OK);
    EXPECT_EQ(performance->Stop(segment, nullptr, 0, DMUS_SEGF_SECONDARY), S_OK);
    EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);

    EXPECT_EQ(segment->Unload(performance), S_OK);
    EXPECT_EQ(segment->Unload(performance), DMUS_E_NOT_DOWNLOADED_TO_PORT);
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, 0, 0, nullptr, nullptr, path),
              DMUS_E_NOT_DOWNLOADED_TO_PORT);
    EXPECT_EQ(path->Release(), 0u);
    EXPECT_EQ(segment->Release(), 0u);
}

TEST_F(AudioPerformanceTest, AOneShotEndsByItselfAndTheOthersKeepTheirReferences) {
    ASSERT_EQ(Init(), S_OK);
    IDirectMusicSegment8* shortOne = Tone(0.05);
    IDirectMusicSegment8* loop = Tone(0.02);
    IDirectMusicAudioPath8* path = NewPath();
    for (IDirectMusicSegment8* s : {shortOne, loop}) ASSERT_EQ(s->Download(performance), S_OK);
    loop->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
    ASSERT_EQ(performance->PlaySegmentEx(shortOne, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr, path),
              S_OK);
    ASSERT_EQ(performance->PlaySegmentEx(loop, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr, path), S_OK);

    // A play holds its segment and path: the caller may let go of both while it sounds.
    EXPECT_EQ(RefCount(loop), 2u);
    EXPECT_EQ(path->Release(), 2u);  // held by both plays
    EXPECT_EQ(loop->Release(), 1u);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (performance->IsPlaying(shortOne, nullptr) == S_OK && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(performance->IsPlaying(shortOne, nullptr), S_FALSE);
    EXPECT_EQ(RefCount(shortOne), 1u);  // the ended play gave its reference back

    // The loop still renders on the device thread from the memory the play keeps alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(performance->Stop(nullptr, nullptr, 0, 0), S_OK);  // frees the loop and its path
    EXPECT_EQ(shortOne->Release(), 0u);
}

TEST_F(AudioPerformanceTest, APrimaryPlayReplacesThePreviousPrimary) {
    ASSERT_EQ(Init(), S_OK);
    IDirectMusicSegment8* first = Tone(1.0);
    IDirectMusicSegment8* second = Tone(1.0);
    IDirectMusicSegment8* effect = Tone(1.0);
    for (IDirectMusicSegment8* s : {first, second, effect}) ASSERT_EQ(s->Download(performance), S_OK);
    ASSERT_EQ(performance->PlaySegmentEx(first, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(performance->PlaySegmentEx(effect, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(performance->PlaySegmentEx(second, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(performance->IsPlaying(first, nullptr), S_FALSE);
    EXPECT_EQ(performance->IsPlaying(second, nullptr), S_OK);
    EXPECT_EQ(performance->IsPlaying(effect, nullptr), S_OK);
    performance->CloseDown();
    for (IDirectMusicSegment8* s : {first, second, effect}) EXPECT_EQ(s->Release(), 0u);
}

TEST_F(AudioPerformanceTest, LoaderReadsFilesThroughItsSearchFolderAndCachesThem) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Music");
    WriteFile(dir.path() / "Music" / "Calm.wav", wave_bytes::Wave16({1, 2, 3}));
    WriteFile(dir.path() / "Music" / "bad.wav", {'R', 'I', 'F', 'F', 0, 0});
    std::u16string folder = Wide(dir.path());
    std::u16string missingFolder = folder + u"/nowhere";
    EXPECT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, missingFolder.data(), FALSE), DMUS_E_LOADER_BADPATH);
    EXPECT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, folder.data(), FALSE), S_OK);
    EXPECT_EQ(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, folder.data(), FALSE), S_FALSE);

    // Windows-style relative names, matched without regard to case.
    std::u16string name = u"music\\CALM.WAV";
    IDirectMusicSegment8* first = nullptr;
    IDirectMusicSegment8* again = nullptr;
    ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, name.data(),
                                         reinterpret_cast<void**>(&first)),
              S_OK);
    std::u16string full = folder + u"\\Music\\Calm.wav";
    ASSERT_EQ(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, full.data(),
                                         reinterpret_cast<void**>(&again)),
              S_OK);
    EXPECT_EQ(first, again);
    EXPECT_EQ(RefCount(first), 3u);  // two callers and the cache
    EXPECT_EQ(loader->ReleaseObjectByUnknown(first), S_OK);
    EXPECT_EQ(loader->ReleaseObjectByUnknown(first), S_FALSE);
    EXPECT_EQ(RefCount(first), 2u);
    first->Release();
    EXPECT_EQ(again->Release(), 0u);

    const struct {
        const char16_t* name;
        const CLSID& clsid;
        const IID& iid;
        HRESULT result;
    } cases[] = {
        {u"music/missing.wav", CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, DMUS_E_LOADER_FAILEDOPEN},
        {u"music", CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, DMUS_E_LOADER_FAILEDOPEN},
        {u"music/bad.wav", CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, DMUS_E_LOADER_FORMATNOTSUPPORTED},
        {u"music/calm.wav", CLSID_DirectMusicPerformance, IID_IUnknown, REGDB_E_CLASSNOTREG},
        {u"music/calm.wav", CLSID_DirectMusicSegment, IID_IDirectMusicLoader8, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        std::u16string n = c.name;
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(loader->LoadObjectFromFile(c.clsid, c.iid, n.data(), &object), c.result) << win32::Utf16ToUtf8(n);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(AudioPerformanceTest, LoaderRefusesBadDescriptionsAndBadWaveData) {
    ASSERT_EQ(Init(), S_OK);
    DMUS_OBJECTDESC desc{};
    void* object = nullptr;
    desc.dwSize = sizeof desc;
    desc.dwValidData = DMUS_OBJ_MEMORY;
    EXPECT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, &object), DMUS_E_LOADER_NOCLASSID);
    desc.dwValidData |= DMUS_OBJ_CLASS;
    desc.guidClass = CLSID_DirectMusicSegment;
    EXPECT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, &object), E_INVALIDARG);  // no memory given
    desc.dwSize = 4;
    EXPECT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, &object), E_INVALIDARG);
    desc.dwSize = sizeof desc;
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
    for (WCHAR& c : desc.wszFileName) c = u'a';  // not terminated
    EXPECT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);

    // Garbage and a wave cut inside its format chunk are refused; nothing is made, so nothing can play.
    // (A wave cut inside its samples plays the samples present.)
    std::vector<uint8_t> cut = wave_bytes::Wave16(std::vector<int16_t>(100, 5));
    cut.resize(30);
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(300, 0xAB), cut}) {
        IDirectMusicSegment8* segment = reinterpret_cast<IDirectMusicSegment8*>(1);
        EXPECT_EQ(FromMemory(bytes, &segment), DMUS_E_LOADER_FORMATNOTSUPPORTED);
        EXPECT_EQ(segment, nullptr);
    }
    IDirectMusicSegment8* segment = nullptr;
    ASSERT_EQ(FromMemory(wave_bytes::Wave16({1, 2}), &segment), S_OK);
    IUnknown* config = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(segment->GetAudioPathConfig(&config), DMUS_E_NO_AUDIOPATH_CONFIG);
    EXPECT_EQ(config, nullptr);
    EXPECT_EQ(segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr), DMUS_E_SET_UNSUPPORTED);
    EXPECT_EQ(loader->ReleaseObjectByUnknown(segment), S_FALSE);  // memory objects are not cached
    EXPECT_EQ(segment->Release(), 0u);
}
