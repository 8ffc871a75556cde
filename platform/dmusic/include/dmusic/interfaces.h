// The DirectMusic subset: the loader, the performance with its audio paths, and wave segments.
//
// Segments come from RIFF WAVE data (PCM, 8 or 16 bits, mono or stereo, 1 kHz to 192 kHz) in a file or
// in memory. The performance mixes them on the sound device's thread; each audio path has its own volume.
#pragma once

#include "dmusic/results.h"
#include "win32/com.h"

typedef int32_t MUSIC_TIME;
typedef int64_t REFERENCE_TIME;

// Objects of the full interface that this layer does not offer; only null pointers pass.
struct IDirectMusic;
struct IDirectSound;
struct IDirectMusicSegmentState;
struct IStream;

// Classes, interfaces and object types. Our own identifiers: nothing outside the process sees them.
inline constexpr CLSID CLSID_DirectMusicLoader = {0xBF4FB95B,
                                                  0x0932,
                                                  0x4FFE,
                                                  {0xAC, 0x6D, 0xFB, 0x1F, 0x73, 0xFA, 0x5D, 0xB6}};
inline constexpr CLSID CLSID_DirectMusicPerformance = {0xFFD4F774,
                                                       0x4F3A,
                                                       0x46FB,
                                                       {0x93, 0xE8, 0xBA, 0x76, 0x9A, 0x12, 0xB8, 0x64}};
inline constexpr CLSID CLSID_DirectMusicSegment = {0xD9CBF4BB,
                                                   0xDD03,
                                                   0x4B26,
                                                   {0x8E, 0x91, 0xC9, 0x07, 0xE3, 0x97, 0x1C, 0xF2}};
inline constexpr IID IID_IDirectMusicLoader = {0xDEC15276,
                                               0xE03C,
                                               0x4AB1,
                                               {0xAF, 0xA7, 0xDB, 0xF0, 0x02, 0x0F, 0x7E, 0x68}};
inline constexpr IID IID_IDirectMusicLoader8 = {0x96171BBC,
                                                0xF628,
                                                0x405C,
                                                {0xB6, 0xF9, 0x42, 0xA1, 0xB9, 0x98, 0xE2, 0x0D}};
inline constexpr IID IID_IDirectMusicPerformance = {0x9CA44D4E,
                                                    0xB818,
                                                    0x49E3,
                                                    {0x94, 0xE5, 0x1E, 0x4D, 0x77, 0xD7, 0xA1, 0x8E}};
inline constexpr IID IID_IDirectMusicPerformance8 = {0x4D671E6C,
                                                     0xB207,
                                                     0x4F44,
                                                     {0x9D, 0x11, 0xFE, 0x5D, 0x92, 0x62, 0x05, 0x62}};
inline constexpr IID IID_IDirectMusicSegment = {0xB2B9327D,
                                                0xA6B4,
                                                0x4723,
                                                {0x89, 0xBD, 0xE9, 0xDF, 0x5B, 0x51, 0x45, 0x73}};
inline constexpr IID IID_IDirectMusicSegment8 = {0xD3810D2F,
                                                 0x1346,
                                                 0x4086,
                                                 {0x85, 0x07, 0x01, 0xD3, 0xB6, 0x5F, 0x92, 0xD7}};
inline constexpr IID IID_IDirectMusicAudioPath = {0x2E055120,
                                                  0xDF50,
                                                  0x4193,
                                                  {0xA5, 0xD0, 0x06, 0xFD, 0xC8, 0x4A, 0xAB, 0x5A}};
#define IID_IDirectMusicAudioPath8 IID_IDirectMusicAudioPath
inline constexpr GUID GUID_DirectMusicAllTypes = {0x421A41D2,
                                                  0xE5BE,
                                                  0x460A,
                                                  {0x94, 0x40, 0xF2, 0x2D, 0xD5, 0xA7, 0x5C, 0x8C}};
inline constexpr GUID GUID_StandardMIDIFile = {0xA6BE4587,
                                               0x43B2,
                                               0x49EC,
                                               {0xB4, 0x87, 0xEB, 0x51, 0x3A, 0x3E, 0x8E, 0x04}};

// Standard audio path types.
#define DMUS_APATH_SHARED_STEREOPLUSREVERB 1
#define DMUS_APATH_DYNAMIC_3D 6
#define DMUS_APATH_DYNAMIC_MONO 7
#define DMUS_APATH_DYNAMIC_STEREO 8

// InitAudio features.
#define DMUS_AUDIOF_3D 0x1
#define DMUS_AUDIOF_ENVIRON 0x2
#define DMUS_AUDIOF_EAX 0x4
#define DMUS_AUDIOF_DMOS 0x8
#define DMUS_AUDIOF_STREAMING 0x10
#define DMUS_AUDIOF_BUFFERS 0x20
#define DMUS_AUDIOF_ALL 0x3F

#define DMUS_AUDIOPARAMS_FEATURES 0x1
#define DMUS_AUDIOPARAMS_VOICES 0x2
#define DMUS_AUDIOPARAMS_SAMPLERATE 0x4
#define DMUS_AUDIOPARAMS_DEFAULTSYNTH 0x8

struct DMUS_AUDIOPARAMS {
    DWORD dwSize;
    BOOL fInitNow;
    DWORD dwValidData;
    DWORD dwFeatures;
    DWORD dwVoices;
    DWORD dwSampleRate;  // with DMUS_AUDIOPARAMS_SAMPLERATE: the device rate asked for
    CLSID clsidDefaultSynth;
};

// Segment play and stop flags.
#define DMUS_SEGF_REFTIME (1 << 6)
#define DMUS_SEGF_SECONDARY (1 << 7)
#define DMUS_SEGF_QUEUE (1 << 8)
#define DMUS_SEGF_CONTROL (1 << 9)
#define DMUS_SEGF_AFTERPREPARETIME (1 << 10)
#define DMUS_SEGF_GRID (1 << 11)
#define DMUS_SEGF_BEAT (1 << 12)
#define DMUS_SEGF_MEASURE (1 << 13)
#define DMUS_SEGF_DEFAULT (1 << 14)
#define DMUS_SEGF_NOINVALIDATE (1 << 15)
#define DMUS_SEG_REPEAT_INFINITE 0xFFFFFFFF

// Audio path volumes, in hundredths of a decibel.
#define DMUS_VOLUME_MIN (-9600)
#define DMUS_VOLUME_MAX 0

// Object descriptions for IDirectMusicLoader8::GetObject.
#define DMUS_MAX_NAME 64
#define DMUS_MAX_CATEGORY 64
#define DMUS_MAX_FILENAME MAX_PATH

#define DMUS_OBJ_OBJECT (1 << 0)
#define DMUS_OBJ_CLASS (1 << 1)
#define DMUS_OBJ_NAME (1 << 2)
#define DMUS_OBJ_CATEGORY (1 << 3)
#define DMUS_OBJ_FILENAME (1 << 4)
#define DMUS_OBJ_FULLPATH (1 << 5)
#define DMUS_OBJ_URL (1 << 6)
#define DMUS_OBJ_VERSION (1 << 7)
#define DMUS_OBJ_DATE (1 << 8)
#define DMUS_OBJ_LOADED (1 << 9)
#define DMUS_OBJ_MEMORY (1 << 10)
#define DMUS_OBJ_STREAM (1 << 11)

struct DMUS_VERSION {
    DWORD dwVersionMS;
    DWORD dwVersionLS;
};

struct DMUS_OBJECTDESC {
    DWORD dwSize;
    DWORD dwValidData;
    GUID guidObject;
    GUID guidClass;
    FILETIME ftDate;
    DMUS_VERSION vVersion;
    WCHAR wszName[DMUS_MAX_NAME];
    WCHAR wszCategory[DMUS_MAX_CATEGORY];
    WCHAR wszFileName[DMUS_MAX_FILENAME];
    LONGLONG llMemLength;
    LPBYTE pbMemData;
    IStream* pStream;
};
typedef DMUS_OBJECTDESC* LPDMUS_OBJECTDESC;

struct IDirectMusicSegment;
struct IDirectMusicAudioPath;
typedef IDirectMusicAudioPath IDirectMusicAudioPath8;

// A loaded wave. Played by a performance, after a Download to it or to one of its audio paths.
struct IDirectMusicSegment : IUnknown {
    // Plays the wave dwRepeats + 1 times; DMUS_SEG_REPEAT_INFINITE loops it. Taken when a play starts.
    virtual HRESULT SetRepeats(DWORD dwRepeats) = 0;
    virtual HRESULT GetRepeats(DWORD* pdwRepeats) = 0;
    // Wave segments take no parameters: DMUS_E_SET_UNSUPPORTED.
    virtual HRESULT SetParam(REFGUID rguidType, DWORD dwGroupBits, DWORD dwIndex, MUSIC_TIME mtTime, void* pParam) = 0;
};

struct IDirectMusicSegment8 : IDirectMusicSegment {
    // Wave segments carry no audio path configuration: DMUS_E_NO_AUDIOPATH_CONFIG.
    virtual HRESULT GetAudioPathConfig(IUnknown** ppAudioPathConfig) = 0;
    // pAudioPath: a performance or one of its audio paths (DMUS_E_NOT_INIT before InitAudio).
    virtual HRESULT Download(IUnknown* pAudioPath) = 0;
    // Undoes one Download; DMUS_E_NOT_DOWNLOADED_TO_PORT when there is none to undo.
    virtual HRESULT Unload(IUnknown* pAudioPath) = 0;
};

struct IDirectMusicAudioPath : IUnknown {
    virtual HRESULT Activate(BOOL fActivate) = 0;
    // lVolume from DMUS_VOLUME_MIN (silence) to 0 (full volume), else E_INVALIDARG; the change is spread
    // over dwDuration milliseconds. DMUS_E_NOT_INIT once the performance is closed down.
    virtual HRESULT SetVolume(LONG lVolume, DWORD dwDuration) = 0;
};

struct IDirectMusicPerformance : IUnknown {
    // Stops the plays of pSegment, or with no segment and no state everything. Stops are immediate.
    virtual HRESULT Stop(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegmentState, MUSIC_TIME mtTime,
                         DWORD dwFlags) = 0;
    // S_OK while a play of pSegment sounds, else S_FALSE.
    virtual HRESULT IsPlaying(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegState) = 0;
    virtual HRESULT CloseDown() = 0;
};

struct IDirectMusicPerformance8 : IDirectMusicPerformance {
    // Opens the sound device (DSERR_NODRIVER without one) and, for a dwDefaultPathType other than 0,
    // creates the default audio path. ppDirectMusic and ppDirectSound must be null.
    virtual HRESULT InitAudio(IDirectMusic** ppDirectMusic, IDirectSound** ppDirectSound, HWND hWnd,
                              DWORD dwDefaultPathType, DWORD dwPChannelCount, DWORD dwFlags,
                              DMUS_AUDIOPARAMS* pParams) = 0;
    // Starts a play of pSource (a segment) on pAudioPath, or on the default path when that is null. A play
    // without DMUS_SEGF_SECONDARY replaces the primary one. Segment states are not kept: ppSegmentState
    // must be null.
    virtual HRESULT PlaySegmentEx(IUnknown* pSource, WCHAR* pwzSegmentName, IUnknown* pTransition, DWORD dwFlags,
                                  int64_t i64StartTime, IDirectMusicSegmentState** ppSegmentState, IUnknown* pFrom,
                                  IUnknown* pAudioPath) = 0;
    // Paths from configuration objects: wave segments have none, so only a null configuration reaches
    // here (E_POINTER).
    virtual HRESULT CreateAudioPath(IUnknown* pSourceConfig, BOOL fActivate, IDirectMusicAudioPath** ppNewPath) = 0;
    // DMUS_APATH_DYNAMIC_STEREO or DMUS_APATH_DYNAMIC_MONO, at least one channel.
    virtual HRESULT CreateStandardAudioPath(DWORD dwType, DWORD dwPChannelCount, BOOL fActivate,
                                            IDirectMusicAudioPath** ppNewPath) = 0;
    virtual HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** ppAudioPath) = 0;
};

// The loader keeps each object it loaded from a file in its cache (one reference) until
// ReleaseObjectByUnknown; loading the same file again gives the cached object.
struct IDirectMusicLoader : IUnknown {
    // An object described by file name or full path (DMUS_OBJ_FILENAME, DMUS_OBJ_FULLPATH) or by memory
    // (DMUS_OBJ_MEMORY: pbMemData and llMemLength; the bytes are copied). The class must be given
    // (DMUS_OBJ_CLASS, else DMUS_E_LOADER_NOCLASSID).
    virtual HRESULT GetObject(LPDMUS_OBJECTDESC pDesc, REFIID riid, LPVOID* ppv) = 0;
    // The folder that relative file names start from; S_FALSE when it was that already.
    virtual HRESULT SetSearchDirectory(REFGUID rguidClass, WCHAR* pwzPath, BOOL fClear) = 0;
};

struct IDirectMusicLoader8 : IDirectMusicLoader {
    // DMUS_E_LOADER_FAILEDOPEN when the file cannot be read, DMUS_E_LOADER_FORMATNOTSUPPORTED when it
    // is not a wave this layer plays.
    virtual HRESULT LoadObjectFromFile(REFGUID rguidClassID, REFIID iidInterfaceID, WCHAR* pwzFilePath,
                                       void** ppObject) = 0;
    // S_FALSE when the object is not in the cache.
    virtual HRESULT ReleaseObjectByUnknown(IUnknown* pObject) = 0;
};
