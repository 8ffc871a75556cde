#include "CofferManager.h"

#include "LibraryPath.h"

CCofferManager::~CCofferManager() { Free(); }

void CCofferManager::Free() {
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_pfnGetFileOffsetInArk = nullptr;
    m_pfnAddFileToArk = nullptr;
    m_pfnGetNameOfNthFileInArk = nullptr;
    m_pfnRemoveFileFromArk = nullptr;
}

bool CCofferManager::Init(const WCHAR* folder) {
    Free();
    m_hModule = LoadToolkitLibrary(MakeLibraryPath(folder, u"CofferU.dll"));
    if (!m_hModule) return false;
    m_pfnGetFileOffsetInArk = BindExport<PFN_fnGetFileOffsetInArk>(m_hModule, "fnGetFileOffsetInArk");
    m_pfnAddFileToArk = BindExport<PFN_fnAddFileToArk>(m_hModule, "fnAddFileToArk");
    m_pfnGetNameOfNthFileInArk = BindExport<PFN_fnGetNameOfNthFileInArk>(m_hModule, "fnGetNameOfNthFileInArk");
    m_pfnRemoveFileFromArk = BindExport<PFN_fnRemoveFileFromArk>(m_hModule, "fnRemoveFileFromArk");
    return true;
}

DWORD CCofferManager::GetFileOffset(const char* entryName, const WCHAR* archivePath, DWORD* size) {
    if (!m_pfnGetFileOffsetInArk) {
        if (size) *size = 0;
        return COFFER_NOT_FOUND;
    }
    return m_pfnGetFileOffsetInArk(entryName, archivePath, size);
}

bool CCofferManager::AddFile(const char* entryName, const WCHAR* archivePath, const WCHAR* sourcePath) {
    return m_pfnAddFileToArk && m_pfnAddFileToArk(entryName, archivePath, sourcePath) != FALSE;
}

bool CCofferManager::GetNameOfNthFile(DWORD index, const WCHAR* archivePath, char* nameBuffer, DWORD bufferSize) {
    return m_pfnGetNameOfNthFileInArk &&
           m_pfnGetNameOfNthFileInArk(index, archivePath, nameBuffer, bufferSize) != FALSE;
}

bool CCofferManager::RemoveFile(const char* entryName, const WCHAR* archivePath) {
    return m_pfnRemoveFileFromArk && m_pfnRemoveFileFromArk(entryName, archivePath) != FALSE;
}
