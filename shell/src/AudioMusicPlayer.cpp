#include <cstring>
#include <new>

#include "AudioPlayer.h"

const WCHAR* const g_szSoundEffectNames[SFX_COUNT] = {
    u"SFX_CANCEL",      u"SFX_GO",    u"SFX_LOGO",    u"SFX_TIME_TO_GO", u"SFX_LAYOUT_HUNG",
    u"SFX_LAYOUT_DROP", u"SFX_MEDAL", u"SFX_CASHER",  u"SFX_CLEAN",      u"SFX_TITLE_GO",
    u"SFX_WATER",       u"SFX_KNOCK", u"SFX_SHUTTER", u"SFX_ADDFISH",
};

namespace {

// The interfaces take writable names: a terminated copy, or false when the text does not fit.
bool CopyName(WCHAR (&buffer)[MAX_PATH], const WCHAR* text) {
    if (!text || lstrlenW(text) >= MAX_PATH) return false;
    lstrcpynW(buffer, text, MAX_PATH);
    return true;
}

}  // namespace

CMusicPlayer::CMusicPlayer() { m_bCleanupCOM = SUCCEEDED(CoInitialize(nullptr)); }

CMusicPlayer::~CMusicPlayer() {
    if (m_pPerformance) {
        m_pPerformance->Stop(nullptr, nullptr, 0, 0);
        m_pPerformance->CloseDown();
        m_pPerformance->Release();
    }
    if (m_pLoader) m_pLoader->Release();
    if (m_bCleanupCOM) CoUninitialize();
}

HRESULT CMusicPlayer::Initialize(HWND hWnd, DWORD performanceChannels, DWORD defaultPathType,
                                 IDirectSound* soundDevice) {
    if (m_pLoader || m_pPerformance) return DMUS_E_ALREADY_INITED;
    HRESULT hr = CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                                  reinterpret_cast<void**>(&m_pLoader));
    if (FAILED(hr)) return hr;
    hr = CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8,
                          reinterpret_cast<void**>(&m_pPerformance));
    if (FAILED(hr)) return hr;
    IDirectSound* device = soundDevice;
    return m_pPerformance->InitAudio(nullptr, soundDevice ? &device : nullptr, hWnd, defaultPathType,
                                     performanceChannels, DMUS_AUDIOF_ALL, nullptr);
}

HRESULT CMusicPlayer::SetSearchDirectory(const WCHAR* path) {
    if (!m_pLoader) return CO_E_NOTINITIALIZED;
    WCHAR buffer[MAX_PATH];
    if (!CopyName(buffer, path)) return E_INVALIDARG;
    return m_pLoader->SetSearchDirectory(GUID_DirectMusicAllTypes, buffer, FALSE);
}

HRESULT CMusicPlayer::CreateSegmentFromFile(std::unique_ptr<CMusicSegment>* segment, const WCHAR* fileName,
                                            bool download, bool isMidi) {
    if (!segment) return E_INVALIDARG;
    segment->reset();
    if (!m_pLoader) return CO_E_NOTINITIALIZED;
    WCHAR name[MAX_PATH];
    if (!CopyName(name, fileName)) return E_INVALIDARG;  // a cut name would open another file
    IDirectMusicSegment8* loaded = nullptr;
    const HRESULT hr = m_pLoader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, name,
                                                     reinterpret_cast<void**>(&loaded));
    if (FAILED(hr)) return hr;
    return WrapSegment(loaded, segment, download, isMidi);
}

HRESULT CMusicPlayer::CreateSegmentFromResource(HMODULE module, std::unique_ptr<CMusicSegment>* segment,
                                                const WCHAR* name, const WCHAR* type, bool download, bool isMidi) {
    if (!segment) return E_INVALIDARG;
    segment->reset();
    if (!m_pLoader) return CO_E_NOTINITIALIZED;
    HRSRC resource = FindResourceW(module, name, type);
    if (!resource) return E_FAIL;
    HGLOBAL data = LoadResource(module, resource);
    void* bytes = data ? LockResource(data) : nullptr;
    const DWORD size = SizeofResource(module, resource);
    if (!bytes || size == 0) return E_FAIL;

    DMUS_OBJECTDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.guidClass = CLSID_DirectMusicSegment;
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    desc.pbMemData = static_cast<LPBYTE>(bytes);
    desc.llMemLength = size;
    IDirectMusicSegment8* loaded = nullptr;
    const HRESULT hr = m_pLoader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&loaded));
    if (FAILED(hr)) return hr;
    return WrapSegment(loaded, segment, download, isMidi);
}

HRESULT CMusicPlayer::WrapSegment(IDirectMusicSegment8* loaded, std::unique_ptr<CMusicSegment>* segment, bool download,
                                  bool isMidi) {
    // No exceptions in the program: a failed allocation is E_OUTOFMEMORY.
    std::unique_ptr<CMusicSegment> wrapped(new (std::nothrow) CMusicSegment(m_pPerformance, m_pLoader, loaded));
    if (!wrapped) {
        m_pLoader->ReleaseObjectByUnknown(loaded);
        loaded->Release();
        return E_OUTOFMEMORY;
    }
    HRESULT hr = S_OK;
    if (isMidi) hr = loaded->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr);
    if (SUCCEEDED(hr) && download) hr = wrapped->Download();
    if (FAILED(hr)) return hr;  // no half-made segment is handed out
    *segment = std::move(wrapped);
    return S_OK;
}

void CMusicPlayer::StopAll() {
    if (m_pPerformance) m_pPerformance->Stop(nullptr, nullptr, 0, 0);
}
