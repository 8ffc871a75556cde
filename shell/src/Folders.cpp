#include <string>

#include "AquariumApp.h"
#include "Journal.h"

namespace {

bool Enter(const WCHAR* path) { return path[0] != 0 && SetCurrentDirectoryW(path); }

bool ChangeTo(const WCHAR* path, const WCHAR* name) {
    if (Enter(path)) {
        g_Journal.Writef(JL_TRACE, u"%s", name);
        return true;
    }
    g_Journal.Writef(JL_ERROR, u"%s failed: %s", name, path);
    return false;
}

// A folder counts as present when it was created or can be entered.
bool MakePresent(const std::u16string& path) {
    if (path.size() >= MAX_PATH) return false;
    return CreateDirectoryW(path.c_str(), nullptr) || SetCurrentDirectoryW(path.c_str());
}

void Store(WCHAR* member, const std::u16string& path) {
    path.copy(member, MAX_PATH - 1);
    member[path.size() < MAX_PATH ? path.size() : MAX_PATH - 1] = 0;
}

// Known folder + components, each created in turn; false as soon as one is not present.
bool BuildKnownFolder(int csidl, std::initializer_list<std::u16string> components, std::u16string& result) {
    WCHAR base[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, base))) return false;
    result = base;
    for (const auto& component : components) {
        result += component;
        if (!MakePresent(result)) return false;
    }
    return true;
}

// A single folder name: not empty, not "." or "..", no separator, drive colon or control character.
bool IsPlainFolderName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':') return false;
    return true;
}

}  // namespace

bool CAquariumApp::ChangeToEXEPath() { return ChangeTo(m_szExePath, u"ChangeToEXEPath"); }
bool CAquariumApp::ChangeToGamePath() { return ChangeTo(m_szGamePath, u"ChangeToGamePath"); }
bool CAquariumApp::ChangeToUserPath() { return ChangeTo(m_szUserPath, u"ChangeToUserPath"); }
bool CAquariumApp::ChangeToPhotoDirectory() { return ChangeTo(m_szPhotoPath, u"ChangeToPhotoDirectory"); }
bool CAquariumApp::ChangeToPhotoUserDirectory() { return ChangeTo(m_szPhotoUserPath, u"ChangeToPhotoUserDirectory"); }

int CAquariumApp::GetFileNameFromPath(const WCHAR* path, WCHAR* buffer, int bufferSize) {
    if (!path) return 0;
    const WCHAR* name = path;
    for (const WCHAR* p = path; *p; ++p)
        if (*p == u'\\' || *p == u'/' || *p == u':') name = p + 1;
    int needed = lstrlenW(name) + 1;
    if (!buffer) return needed;
    if (bufferSize < 1) return 0;
    lstrcpynW(buffer, name, bufferSize);
    return 0;
}

#ifdef AQUA_SCREENSAVER_BUILD
// The program folder is the one ReadSettings read from "Location"; no photo folder.
bool CAquariumApp::SetupExePath() {
    if (m_szExePath[0] == 0 || !SetCurrentDirectoryW(m_szExePath)) {
        g_Journal.Write(JL_CRITICAL, u"SetupExePath(): Cannot change to the exe directory");
        return false;
    }
    CreateGamePath();
    return true;
}
#else
bool CAquariumApp::SetupExePath() {
    g_Journal.Write(JL_TRACE, u"SetupExePath");
    WCHAR module[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        g_Journal.Write(JL_CRITICAL, u"SetupExePath(): Can't get module name");
        return false;
    }
    int nameLength = GetFileNameFromPath(module, nullptr, 0) - 1;
    module[length - nameLength] = 0;
    if (!SetCurrentDirectoryW(module)) {
        g_Journal.Write(JL_CRITICAL, u"SetupExePath(): Cannot change to the exe directory");
        return false;
    }
    GetCurrentDirectoryW(MAX_PATH, m_szExePath);
    CreateGamePath();
    CreatePhotoDirectory();
    return true;
}
#endif

void CAquariumApp::CreateGamePath() {
    std::u16string path;
    if (BuildKnownFolder(CSIDL_APPDATA, {u"\\Coralline", u"\\NereoBrineWater_Glide"}, path))
        Store(m_szGamePath, path);
    else
        g_Journal.Write(JL_ERROR, u"CreateGamePath failed");
}

void CAquariumApp::CreatePhotoDirectory() {
    const std::u16string folderName = m_szPhotoFolderName;
    if (!IsPlainFolderName(folderName)) {
        g_Journal.Writef(JL_ERROR, u"CreatePhotoDirectory failed: \"%s\" is not a folder name", folderName.c_str());
        return;
    }
    std::u16string path;
    if (BuildKnownFolder(CSIDL_MYPICTURES, {u"\\" + std::u16string(m_szPhotoFolderName)}, path))
        Store(m_szPhotoPath, path);
    else
        g_Journal.Write(JL_ERROR, u"CreatePhotoDirectory failed");
}

void CAquariumApp::CreateUserPath() {
    ChangeToGamePath();
    bool present = MakeUserFolder(m_szGamePath, m_szUserPath);
    ChangeToEXEPath();
    if (!present) g_Journal.Write(JL_ERROR, u"CreateUserPath failed");
}

void CAquariumApp::CreatePhotoUserDirectory() {
    ChangeToPhotoDirectory();
    bool present = MakeUserFolder(m_szPhotoPath, m_szPhotoUserPath);
    ChangeToEXEPath();
    if (!present) g_Journal.Write(JL_ERROR, u"CreatePhotoUserDirectory failed");
}

// parent + "\" + the current user's name; the member keeps its value when the folder is not present.
bool CAquariumApp::MakeUserFolder(const WCHAR* parent, WCHAR* member) {
    if (!m_pCurrentUser) return false;
    WCHAR name[14];
    lstrcpynW(name, m_pCurrentUser->name, 14);
    std::u16string path = std::u16string(parent) + u"\\" + name;
    if (!MakePresent(path)) return false;
    Store(member, path);
    return true;
}
