#include <cmath>
#include <memory>
#include <string>

#include "AquariumApp.h"
#include "Journal.h"

void CAquariumApp::InitAudio(HWND hWnd) {
    g_Journal.Write(JL_TRACE, u"InitAudio");
    if (m_pMusicPlayer) return;
    m_pMusicPlayer = std::make_unique<CMusicPlayer>();
    // Without a sound device the program runs silent: no paths, no effects, and every play does nothing.
    if (FAILED(m_pMusicPlayer->Initialize(hWnd, 128, DMUS_APATH_DYNAMIC_STEREO, nullptr))) return;

    WCHAR folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    if (length > 0 && length < MAX_PATH) m_pMusicPlayer->SetSearchDirectory(folder);

    IDirectMusicPerformance8* performance = m_pMusicPlayer->GetPerformance();
    IDirectMusicAudioPath8** paths[] = {&m_pEffectsPath, &m_pAmbiencePath, &m_pMusicPath};
    for (IDirectMusicAudioPath8** path : paths)
        if (FAILED(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE, path))) return;

    // A missing effect leaves it and all later ones unloaded.
    for (int i = 0; i < SFX_COUNT; ++i)
        if (FAILED(m_pMusicPlayer->CreateSegmentFromResource(m_hLanguage, &m_pSoundEffects[i], g_szSoundEffectNames[i],
                                                             u"WAVE", true, false)))
            break;
}

HRESULT CAquariumApp::LoadMusic(const WCHAR* fileName, int track) {
    g_Journal.Write(JL_TRACE, u"LoadMusic");
    if (!fileName || lstrlenW(fileName) >= MAX_PATH) return E_INVALIDARG;
    if (lstrcmpW(fileName, m_szMusicName) == 0) return S_OK;

    WCHAR previous[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, previous);
    ChangeToEXEPath();

    if (m_pMusic) {
        m_pMusic->Stop(0);
        m_pMusic.reset();
    }
    // Cleared first: after a failed load, asking again for the previous track loads it.
    m_szMusicName[0] = 0;

    const std::u16string path = std::u16string(m_szExePath) + u"\\" + fileName;
    HRESULT hr = CO_E_NOTINITIALIZED;
    if (m_pMusicPlayer) hr = m_pMusicPlayer->CreateSegmentFromFile(&m_pMusic, path.c_str(), true, false);
    if (SUCCEEDED(hr)) lstrcpynW(m_szMusicName, fileName, MAX_PATH);

    if (length > 0 && length < MAX_PATH) SetCurrentDirectoryW(previous);
    return hr;
}

void CAquariumApp::PlayMusic(int repeats) {
    if (!m_pMusicPath || !m_pMusic || m_pMusic->IsPlaying()) return;
    m_pMusic->SetRepeats(static_cast<DWORD>(repeats));  // -1: DMUS_SEG_REPEAT_INFINITE
    m_pMusic->Play(DMUS_SEGF_SECONDARY, m_pMusicPath);
}

void CAquariumApp::PlaySoundEffect(ESoundEffect effect) {
    if (effect < 0 || effect >= SFX_COUNT) return;
    if (!m_pEffectsPath || !m_pSoundEffects[effect]) return;
    m_pSoundEffects[effect]->Play(DMUS_SEGF_SECONDARY, m_pEffectsPath);
}

void CAquariumApp::StopSoundEffect(ESoundEffect effect) {
    if (effect < 0 || effect >= SFX_COUNT) return;
    if (m_pSoundEffects[effect]) m_pSoundEffects[effect]->Stop(DMUS_SEGF_SECONDARY);
}

void CAquariumApp::PlayAmbienceLoop() {
    CMusicSegment* water = m_pSoundEffects[SFX_WATER].get();
    // One loop only: a second start would lay the water over itself.
    if (!m_pAmbiencePath || !water || water->IsPlaying()) return;
    water->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
    water->Play(DMUS_SEGF_SECONDARY, m_pAmbiencePath);
}

float CAquariumApp::VolumeToAttenuation(float level) {
    if (std::isnan(level)) return -9600.0f;
    double x = (1.0 + static_cast<double>(level) * 100.0) / 1.01;
    if (x < 1.0) x = 1.0;
    if (x > 100.0) x = 100.0;
    return static_cast<float>((1.0 - std::log(x) / std::log(100.0)) * -9600.0);
}

float CAquariumApp::EffectVolumeFor(int bubbleSources, float effectsVolume) {
    if (bubbleSources < 1) return 0.0f;
    const float level = ((bubbleSources - 1) * 0.05f + 0.5f) * effectsVolume;
    return level > 100.0f ? 100.0f : level;
}

void CAquariumApp::StopAllAudio() {
    if (m_pMusicPlayer) m_pMusicPlayer->StopAll();
}

void CAquariumApp::ReleaseAudio() {
    for (IDirectMusicAudioPath8** path : {&m_pEffectsPath, &m_pAmbiencePath, &m_pMusicPath}) {
        if (*path) (*path)->Release();
        *path = nullptr;
    }
    for (std::unique_ptr<CMusicSegment>& effect : m_pSoundEffects) effect.reset();
    m_pMusic.reset();
    m_szMusicName[0] = 0;
    m_pMusicPlayer.reset();
}
