// The music player: the DirectMusic loader and performance, and the segments it makes.
#pragma once

#include <memory>

#include "dmusic/dmusic.h"
#include "win32/win32.h"

// The 14 sound effects, in the order they are loaded; each is the WAVE resource of that name in the
// language library. SFX_WATER is the ambience loop.
enum ESoundEffect {
    SFX_CANCEL = 0,
    SFX_GO = 1,
    SFX_LOGO = 2,
    SFX_TIME_TO_GO = 3,
    SFX_LAYOUT_HUNG = 4,
    SFX_LAYOUT_DROP = 5,
    SFX_MEDAL = 6,
    SFX_CASHER = 7,
    SFX_CLEAN = 8,
    SFX_TITLE_GO = 9,
    SFX_WATER = 10,
    SFX_KNOCK = 11,
    SFX_SHUTTER = 12,
    SFX_ADDFISH = 13,
    SFX_COUNT = 14,
};

// The resource names, indexed by ESoundEffect.
extern const WCHAR* const g_szSoundEffectNames[SFX_COUNT];

// One loaded segment, with its own audio path when the segment carries a configuration for one.
class CMusicSegment {
public:
    CMusicSegment(IDirectMusicPerformance8* performance, IDirectMusicLoader8* loader, IDirectMusicSegment8* segment);
    virtual ~CMusicSegment();
    CMusicSegment(const CMusicSegment&) = delete;
    CMusicSegment& operator=(const CMusicSegment&) = delete;

    // CO_E_NOTINITIALIZED without segment or performance, E_FAIL when not downloaded. Plays on path, or
    // on the segment's own path when path is null.
    virtual HRESULT Play(DWORD flags, IDirectMusicAudioPath8* path = nullptr);
    // To path, else to the segment's own path, else to the performance.
    HRESULT Download(IDirectMusicAudioPath8* path = nullptr);
    bool IsPlaying();
    HRESULT Stop(DWORD flags = 0);
    HRESULT SetRepeats(DWORD repeats);

private:
    IDirectMusicSegment8* m_pSegment;
    IDirectMusicLoader8* m_pLoader;
    IDirectMusicPerformance8* m_pPerformance;
    IDirectMusicAudioPath8* m_pEmbeddedAudioPath = nullptr;
    bool m_bDownloaded = false;
};

class CMusicPlayer {
public:
    CMusicPlayer();  // initialises COM
    ~CMusicPlayer();
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    // Creates the loader and the performance and opens the sound device for the window. A failure (no
    // sound device, for one) leaves the player without working performance: nothing will play.
    HRESULT Initialize(HWND hWnd, DWORD performanceChannels = 128, DWORD defaultPathType = DMUS_APATH_DYNAMIC_STEREO,
                       IDirectSound* soundDevice = nullptr);
    HRESULT SetSearchDirectory(const WCHAR* path);
    // On success *segment holds the new segment; on failure it is empty.
    HRESULT CreateSegmentFromFile(std::unique_ptr<CMusicSegment>* segment, const WCHAR* fileName, bool download = true,
                                  bool isMidi = false);
    HRESULT CreateSegmentFromResource(HMODULE module, std::unique_ptr<CMusicSegment>* segment, const WCHAR* name,
                                      const WCHAR* type, bool download = true, bool isMidi = false);
    void StopAll();

    IDirectMusicLoader8* GetLoader() const { return m_pLoader; }
    IDirectMusicPerformance8* GetPerformance() const { return m_pPerformance; }

private:
    // Wraps a created segment, downloads it when asked; on failure the wrapper goes again.
    HRESULT WrapSegment(IDirectMusicSegment8* loaded, std::unique_ptr<CMusicSegment>* segment, bool download,
                        bool isMidi);

    bool m_bCleanupCOM = false;
    IDirectMusicLoader8* m_pLoader = nullptr;
    IDirectMusicPerformance8* m_pPerformance = nullptr;
};
