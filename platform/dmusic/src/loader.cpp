#include <sys/stat.h>

#include <cstdio>

#include "objects.h"
#include "win32/files.h"
#include "win32/path.h"
#include "win32/text.h"

namespace dmusic {
namespace {

bool IsAbsolute(const std::u16string& path) {
    if (!path.empty() && (path[0] == u'/' || path[0] == u'\\')) return true;
    return path.size() >= 2 && path[1] == u':';
}

// The whole file, or an error code.
HRESULT ReadWholeFile(const std::string& posixPath, std::vector<uint8_t>& bytes) {
    struct stat info;
    if (stat(posixPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return DMUS_E_LOADER_FAILEDOPEN;
    std::FILE* file = std::fopen(posixPath.c_str(), "rb");
    if (!file) return DMUS_E_LOADER_FAILEDOPEN;
    HRESULT hr = S_OK;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        hr = DMUS_E_LOADER_FAILEDOPEN;
    } else if (static_cast<uint64_t>(size) > kMaxWaveBytes) {
        hr = E_OUTOFMEMORY;
    } else {
        bytes.resize(static_cast<size_t>(size));
        if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) hr = DMUS_E_LOADER_FAILEDOPEN;
    }
    std::fclose(file);
    return hr;
}

}  // namespace

HRESULT CLoader::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDirectMusicLoader && riid != IID_IDirectMusicLoader8) return E_NOINTERFACE;
    *ppv = static_cast<IDirectMusicLoader8*>(this);
    AddRef();
    return S_OK;
}

HRESULT CLoader::SetSearchDirectory(REFGUID, WCHAR* pwzPath, BOOL fClear) {
    if (!pwzPath) return E_POINTER;
    const DWORD attributes = GetFileAttributesW(pwzPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DMUS_E_LOADER_BADPATH;
    if (fClear) m_cache.clear();
    // One search folder serves every object type.
    if (m_searchDirectory == pwzPath) return S_FALSE;
    m_searchDirectory = pwzPath;
    return S_OK;
}

HRESULT CLoader::LoadObjectFromFile(REFGUID rguidClassID, REFIID iidInterfaceID, WCHAR* pwzFilePath, void** ppObject) {
    if (!ppObject) return E_POINTER;
    *ppObject = nullptr;
    if (!pwzFilePath) return E_POINTER;
    if (rguidClassID != CLSID_DirectMusicSegment) return REGDB_E_CLASSNOTREG;
    std::u16string path = pwzFilePath;
    if (!IsAbsolute(path) && !m_searchDirectory.empty()) path = m_searchDirectory + u"\\" + path;
    return LoadFile(path, iidInterfaceID, ppObject);
}

HRESULT CLoader::GetObject(LPDMUS_OBJECTDESC pDesc, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!pDesc) return E_POINTER;
    if (pDesc->dwSize < sizeof(DMUS_OBJECTDESC)) return E_INVALIDARG;
    if (!(pDesc->dwValidData & DMUS_OBJ_CLASS)) return DMUS_E_LOADER_NOCLASSID;
    if (pDesc->guidClass != CLSID_DirectMusicSegment) return REGDB_E_CLASSNOTREG;
    if (!CSegment::HasInterface(riid)) return E_NOINTERFACE;

    if (pDesc->dwValidData & DMUS_OBJ_MEMORY) {
        if (!pDesc->pbMemData || pDesc->llMemLength <= 0) return E_INVALIDARG;
        if (static_cast<uint64_t>(pDesc->llMemLength) > kMaxWaveBytes) return E_OUTOFMEMORY;
        WaveData wave;
        const std::span<const uint8_t> bytes(pDesc->pbMemData, static_cast<size_t>(pDesc->llMemLength));
        if (ParseWave(bytes, wave) != WaveResult::Ok) return DMUS_E_LOADER_FORMATNOTSUPPORTED;
        auto* segment = new CSegment(std::move(wave));
        const HRESULT hr = segment->QueryInterface(riid, ppv);
        segment->Release();
        return hr;
    }
    if (pDesc->dwValidData & (DMUS_OBJ_FILENAME | DMUS_OBJ_FULLPATH)) {
        size_t length = 0;
        while (length < DMUS_MAX_FILENAME && pDesc->wszFileName[length]) ++length;
        if (length == 0 || length == DMUS_MAX_FILENAME) return E_INVALIDARG;  // empty or not terminated
        std::u16string path(pDesc->wszFileName, length);
        if (!(pDesc->dwValidData & DMUS_OBJ_FULLPATH) && !IsAbsolute(path) && !m_searchDirectory.empty())
            path = m_searchDirectory + u"\\" + path;
        return LoadFile(path, riid, ppv);
    }
    // Streams and addresses on the web are not read; objects by name alone are found only in the cache,
    // which is keyed by file.
    if (pDesc->dwValidData & (DMUS_OBJ_STREAM | DMUS_OBJ_URL)) return DMUS_E_LOADER_FORMATNOTSUPPORTED;
    return DMUS_E_LOADER_FAILEDCREATE;
}

HRESULT CLoader::LoadFile(const std::u16string& windowsPath, REFIID riid, void** ppv) {
    if (!CSegment::HasInterface(riid)) return E_NOINTERFACE;
    const std::string posix = win32::ToPosixPath(windowsPath);
    for (const Cached& cached : m_cache)
        if (cached.path == posix) return cached.segment->QueryInterface(riid, ppv);

    std::vector<uint8_t> bytes;
    HRESULT hr = ReadWholeFile(posix, bytes);
    if (FAILED(hr)) return hr;
    WaveData wave;
    if (ParseWave(bytes, wave) != WaveResult::Ok) return DMUS_E_LOADER_FORMATNOTSUPPORTED;
    auto segment = win32::ComPtr<CSegment>::Adopt(new CSegment(std::move(wave)));
    hr = segment->QueryInterface(riid, ppv);
    if (SUCCEEDED(hr)) m_cache.push_back(Cached{posix, std::move(segment)});
    return hr;
}

HRESULT CLoader::ReleaseObjectByUnknown(IUnknown* pObject) {
    if (!pObject) return E_POINTER;
    auto* segment = dynamic_cast<CSegment*>(pObject);
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->segment.Get() != segment) continue;
        m_cache.erase(it);
        return S_OK;
    }
    return S_FALSE;
}

}  // namespace dmusic
