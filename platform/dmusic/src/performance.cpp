#include <algorithm>
#include <mutex>

#include "objects.h"

namespace dmusic {
namespace {

std::atomic<uint64_t> g_nextPerformanceId{1};

bool StandardPathType(DWORD type) { return type == DMUS_APATH_DYNAMIC_STEREO || type == DMUS_APATH_DYNAMIC_MONO; }

}  // namespace

CPerformance::CPerformance() : m_id(g_nextPerformanceId++), m_voiceRefs(Mixer::kMaxVoices) {}

CPerformance::~CPerformance() { CloseDown(); }

HRESULT CPerformance::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDirectMusicPerformance && riid != IID_IDirectMusicPerformance8)
        return E_NOINTERFACE;
    *ppv = static_cast<IDirectMusicPerformance8*>(this);
    AddRef();
    return S_OK;
}

void CPerformance::ReapLocked(std::vector<VoiceRefs>& released) {
    m_output->GetMixer().Reap([&](int voice) { released.push_back(std::move(m_voiceRefs[voice])); });
}

HRESULT CPerformance::InitAudio(IDirectMusic** ppDirectMusic, IDirectSound** ppDirectSound, HWND,
                                DWORD dwDefaultPathType, DWORD dwPChannelCount, DWORD, DMUS_AUDIOPARAMS* pParams) {
    if (m_output) return DMUS_E_ALREADY_INITED;
    // This layer has no DirectMusic or DirectSound objects to hand out or take.
    if (ppDirectMusic || ppDirectSound) return E_NOTIMPL;
    uint32_t rate = AudioOutput::kDefaultRate;
    bool exactRate = false;
    if (pParams) {
        if (pParams->dwSize < sizeof(DMUS_AUDIOPARAMS)) return E_INVALIDARG;
        if (pParams->dwValidData & DMUS_AUDIOPARAMS_SAMPLERATE) {
            if (pParams->dwSampleRate < kMinWaveRate || pParams->dwSampleRate > kMaxWaveRate) return E_INVALIDARG;
            rate = pParams->dwSampleRate;
            exactRate = true;
        }
    }
    if (dwDefaultPathType != 0 && (!StandardPathType(dwDefaultPathType) || dwPChannelCount == 0)) return E_INVALIDARG;

    HRESULT hr = AudioOutput::Open(rate, exactRate, m_output);
    if (FAILED(hr)) return hr;
    if (dwDefaultPathType != 0) {
        IDirectMusicAudioPath* path = nullptr;
        hr = CreateStandardAudioPath(dwDefaultPathType, dwPChannelCount, TRUE, &path);
        if (FAILED(hr)) {
            CloseDown();
            return hr;
        }
        m_defaultPath = win32::ComPtr<CAudioPath>::Adopt(static_cast<CAudioPath*>(path));
    }
    if (pParams) {
        pParams->dwValidData |= DMUS_AUDIOPARAMS_SAMPLERATE | DMUS_AUDIOPARAMS_VOICES;
        pParams->dwSampleRate = m_output->Rate();
        pParams->dwVoices = Mixer::kMaxVoices;
    }
    return S_OK;
}

HRESULT CPerformance::CloseDown() {
    if (!m_output) return S_OK;
    std::vector<VoiceRefs> released;
    {
        std::lock_guard lock(*m_output);
        m_output->GetMixer().StopAll();
        ReapLocked(released);
    }
    released.clear();  // paths that go now forget themselves while the device is still open
    m_defaultPath.Reset();
    for (CAudioPath* path : m_paths) path->Detach();
    m_paths.clear();
    m_output.reset();
    return S_OK;
}

HRESULT CPerformance::PlaySegmentEx(IUnknown* pSource, WCHAR*, IUnknown* pTransition, DWORD dwFlags, int64_t,
                                    IDirectMusicSegmentState** ppSegmentState, IUnknown* pFrom, IUnknown* pAudioPath) {
    if (ppSegmentState) *ppSegmentState = nullptr;
    if (!m_output) return DMUS_E_NOT_INIT;
    if (!pSource) return E_POINTER;
    if (pTransition || ppSegmentState) return E_NOTIMPL;  // no transitions, no segment states
    auto* segment = dynamic_cast<CSegment*>(pSource);
    if (!segment) return E_INVALIDARG;
    CAudioPath* path = m_defaultPath.Get();
    if (pAudioPath) {
        path = dynamic_cast<CAudioPath*>(pAudioPath);
        if (!path || path->Performance() != this) return E_INVALIDARG;
    }
    if (!path) return DMUS_E_NO_AUDIOPATH;
    if (!segment->IsDownloadedTo(m_id)) return DMUS_E_NOT_DOWNLOADED_TO_PORT;
    auto* from = dynamic_cast<CSegment*>(pFrom);

    std::vector<VoiceRefs> released;
    std::lock_guard lock(*m_output);
    Mixer& mixer = m_output->GetMixer();
    const bool primary = (dwFlags & DMUS_SEGF_SECONDARY) == 0;
    if (primary) mixer.StopPrimary();
    if (from) mixer.StopOwner(from);
    ReapLocked(released);
    if (!mixer.HasFreeVoice() && mixer.StopOldestOneShot()) ReapLocked(released);
    const DWORD repeats = segment->Repeats();
    const int voice = mixer.StartVoice(&segment->Wave(), path->Slot(), repeats, segment, primary);
    if (voice < 0) return E_OUTOFMEMORY;
    m_voiceRefs[voice] = VoiceRefs{win32::ComPtr<CSegment>::Ref(segment), win32::ComPtr<CAudioPath>::Ref(path)};
    return S_OK;
}

HRESULT CPerformance::Stop(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegmentState, MUSIC_TIME, DWORD) {
    if (!m_output) return DMUS_E_NOT_INIT;
    if (pSegmentState) return E_INVALIDARG;  // no segment states are handed out
    std::vector<VoiceRefs> released;
    std::lock_guard lock(*m_output);
    if (pSegment)
        m_output->GetMixer().StopOwner(dynamic_cast<CSegment*>(pSegment));
    else
        m_output->GetMixer().StopAll();
    ReapLocked(released);
    return S_OK;
}

HRESULT CPerformance::IsPlaying(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegState) {
    if (!m_output) return DMUS_E_NOT_INIT;
    if (!pSegment && !pSegState) return E_POINTER;
    if (!pSegment) return S_FALSE;
    std::vector<VoiceRefs> released;
    std::lock_guard lock(*m_output);
    const bool playing = m_output->GetMixer().IsPlaying(dynamic_cast<CSegment*>(pSegment));
    ReapLocked(released);
    return playing ? S_OK : S_FALSE;
}

HRESULT CPerformance::CreateAudioPath(IUnknown* pSourceConfig, BOOL, IDirectMusicAudioPath** ppNewPath) {
    if (!ppNewPath) return E_POINTER;
    *ppNewPath = nullptr;
    if (!m_output) return DMUS_E_NOT_INIT;
    if (!pSourceConfig) return E_POINTER;
    return E_INVALIDARG;  // this layer creates no configuration objects, so none can be ours
}

HRESULT CPerformance::CreateStandardAudioPath(DWORD dwType, DWORD dwPChannelCount, BOOL fActivate,
                                              IDirectMusicAudioPath** ppNewPath) {
    if (!ppNewPath) return E_POINTER;
    *ppNewPath = nullptr;
    if (!m_output) return DMUS_E_NOT_INIT;
    if (!StandardPathType(dwType) || dwPChannelCount == 0) return E_INVALIDARG;
    int slot;
    {
        std::lock_guard lock(*m_output);
        slot = m_output->GetMixer().AddPath(dwType == DMUS_APATH_DYNAMIC_MONO, fActivate != FALSE);
    }
    if (slot < 0) return E_OUTOFMEMORY;
    auto* path = new CAudioPath(this, slot);
    m_paths.push_back(path);
    *ppNewPath = path;
    return S_OK;
}

HRESULT CPerformance::GetDefaultAudioPath(IDirectMusicAudioPath** ppAudioPath) {
    if (!ppAudioPath) return E_POINTER;
    *ppAudioPath = nullptr;
    if (!m_output) return DMUS_E_NOT_INIT;
    if (!m_defaultPath) return DMUS_E_NO_AUDIOPATH;
    m_defaultPath->AddRef();
    *ppAudioPath = m_defaultPath.Get();
    return S_OK;
}

HRESULT CPerformance::SetPathVolume(int slot, LONG volume, DWORD durationMs) {
    if (!m_output) return DMUS_E_NOT_INIT;
    std::lock_guard lock(*m_output);
    m_output->GetMixer().SetPathVolume(slot, volume, durationMs);
    return S_OK;
}

HRESULT CPerformance::SetPathActive(int slot, bool active) {
    if (!m_output) return DMUS_E_AUDIOPATH_INACTIVE;
    std::lock_guard lock(*m_output);
    m_output->GetMixer().SetPathActive(slot, active);
    return S_OK;
}

void CPerformance::ForgetPath(CAudioPath* path) {
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    if (!m_output) return;
    std::lock_guard lock(*m_output);
    m_output->GetMixer().RemovePath(path->Slot());
}

}  // namespace dmusic
