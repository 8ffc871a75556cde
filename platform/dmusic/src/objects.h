// The layer's COM objects: loader, segment, performance and audio path.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio_output.h"
#include "dmusic/interfaces.h"
#include "wave_data.h"

namespace dmusic {

class CPerformance;

// Reference counting shared by the objects; the last Release deletes.
template <class Base>
class RefCounted : public Base {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> m_refs{1};
};

class CSegment final : public RefCounted<IDirectMusicSegment8> {
public:
    explicit CSegment(WaveData wave) : m_wave(std::move(wave)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT SetRepeats(DWORD dwRepeats) override;
    HRESULT GetRepeats(DWORD* pdwRepeats) override;
    HRESULT SetParam(REFGUID rguidType, DWORD dwGroupBits, DWORD dwIndex, MUSIC_TIME mtTime, void* pParam) override;
    HRESULT GetAudioPathConfig(IUnknown** ppAudioPathConfig) override;
    HRESULT Download(IUnknown* pAudioPath) override;
    HRESULT Unload(IUnknown* pAudioPath) override;

    static bool HasInterface(REFIID riid);
    const WaveData& Wave() const { return m_wave; }
    DWORD Repeats() const { return m_repeats; }
    bool IsDownloadedTo(uint64_t performanceId) const;

private:
    // The performance that a Download or Unload target belongs to, or null.
    static CPerformance* TargetPerformance(IUnknown* target);

    const WaveData m_wave;
    DWORD m_repeats = 0;
    std::vector<std::pair<uint64_t, int>> m_downloads;  // performance id, downloads
};

class CAudioPath final : public RefCounted<IDirectMusicAudioPath> {
public:
    CAudioPath(CPerformance* performance, int slot) : m_performance(performance), m_slot(slot) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT Activate(BOOL fActivate) override;
    HRESULT SetVolume(LONG lVolume, DWORD dwDuration) override;

    CPerformance* Performance() const { return m_performance; }
    int Slot() const { return m_slot; }
    // The performance closed down: the path no longer plays.
    void Detach() { m_performance = nullptr; }

private:
    ~CAudioPath() override;

    CPerformance* m_performance;  // not counted: the performance detaches its paths when it closes
    int m_slot;
};

class CPerformance final : public RefCounted<IDirectMusicPerformance8> {
public:
    CPerformance();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT Stop(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegmentState, MUSIC_TIME mtTime,
                 DWORD dwFlags) override;
    HRESULT IsPlaying(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegState) override;
    HRESULT CloseDown() override;
    HRESULT InitAudio(IDirectMusic** ppDirectMusic, IDirectSound** ppDirectSound, HWND hWnd, DWORD dwDefaultPathType,
                      DWORD dwPChannelCount, DWORD dwFlags, DMUS_AUDIOPARAMS* pParams) override;
    HRESULT PlaySegmentEx(IUnknown* pSource, WCHAR* pwzSegmentName, IUnknown* pTransition, DWORD dwFlags,
                          int64_t i64StartTime, IDirectMusicSegmentState** ppSegmentState, IUnknown* pFrom,
                          IUnknown* pAudioPath) override;
    HRESULT CreateAudioPath(IUnknown* pSourceConfig, BOOL fActivate, IDirectMusicAudioPath** ppNewPath) override;
    HRESULT CreateStandardAudioPath(DWORD dwType, DWORD dwPChannelCount, BOOL fActivate,
                                    IDirectMusicAudioPath** ppNewPath) override;
    HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** ppAudioPath) override;

    uint64_t Id() const { return m_id; }
    bool IsInitialised() const { return m_output != nullptr; }

    // For the audio paths.
    HRESULT SetPathVolume(int slot, LONG volume, DWORD durationMs);
    HRESULT SetPathActive(int slot, bool active);
    void ForgetPath(CAudioPath* path);

private:
    ~CPerformance() override;

    struct VoiceRefs {
        win32::ComPtr<CSegment> segment;
        win32::ComPtr<CAudioPath> path;
    };
    // Frees the ended voices; their references move to released, to be dropped outside the lock.
    void ReapLocked(std::vector<VoiceRefs>& released);

    const uint64_t m_id;
    std::unique_ptr<AudioOutput> m_output;
    std::vector<VoiceRefs> m_voiceRefs;  // one per mixer voice
    std::vector<CAudioPath*> m_paths;    // live paths of this performance
    win32::ComPtr<CAudioPath> m_defaultPath;
};

class CLoader final : public RefCounted<IDirectMusicLoader8> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetObject(LPDMUS_OBJECTDESC pDesc, REFIID riid, LPVOID* ppv) override;
    HRESULT SetSearchDirectory(REFGUID rguidClass, WCHAR* pwzPath, BOOL fClear) override;
    HRESULT LoadObjectFromFile(REFGUID rguidClassID, REFIID iidInterfaceID, WCHAR* pwzFilePath,
                               void** ppObject) override;
    HRESULT ReleaseObjectByUnknown(IUnknown* pObject) override;

private:
    HRESULT LoadFile(const std::u16string& windowsPath, REFIID riid, void** ppv);

    struct Cached {
        std::string path;  // POSIX path of the file
        win32::ComPtr<CSegment> segment;
    };
    std::u16string m_searchDirectory;
    std::vector<Cached> m_cache;
};

// Largest file or memory image the loader reads.
constexpr uint64_t kMaxWaveBytes = 256u * 1024 * 1024;

}  // namespace dmusic
