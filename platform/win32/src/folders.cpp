#include "win32/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "files_internal.h"
#include "win32/utf.h"

namespace {

std::mutex g_overridesLock;
std::map<int, std::string> g_overrides;

std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd pw, *result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/') {
        return result->pw_dir;
    }
    return {};
}

// An XDG variable holding an absolute path; relative or empty values are ignored, as the XDG rules say.
std::string AbsoluteEnv(const char* name) {
    const char* value = getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string UnderHome(const std::string& home, const char* rest) { return home.empty() ? home : home + rest; }

// The value of one entry of user-dirs.dirs: NAME="$HOME/rel" or NAME="/abs", shell-quoted. "" when the
// entry is missing or has another form.
std::string UserDir(const std::string& home, const std::string& key) {
    std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (config.empty()) config = UnderHome(home, "/.config");
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line, found;
    while (std::getline(in, line)) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') continue;
        if (line.compare(i, key.size(), key) != 0 || line.compare(i + key.size(), 2, "=\"") != 0) continue;
        std::string value;
        bool closed = false;
        for (size_t k = i + key.size() + 2; k < line.size(); ++k) {
            char c = line[k];
            if (c == '\\' && k + 1 < line.size()) {
                value += line[++k];
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value += c;
            }
        }
        if (!closed) continue;
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;  // the last entry wins, as when the shell sources the file
    }
    return found;
}

// The POSIX folder for csidl, "" when it cannot be determined; false for an unknown csidl.
bool FolderFor(int csidl, std::string& out) {
    {
        std::lock_guard<std::mutex> guard(g_overridesLock);
        auto it = g_overrides.find(csidl);
        if (it != g_overrides.end()) {
            out = it->second;
            return true;
        }
    }
    std::string home = HomeFolder();
    switch (csidl) {
        case CSIDL_APPDATA:
        case CSIDL_LOCAL_APPDATA:
            out = AbsoluteEnv("XDG_DATA_HOME");
            if (out.empty()) out = UnderHome(home, "/.local/share");
            return true;
        case CSIDL_MYPICTURES:
            out = UserDir(home, "XDG_PICTURES_DIR");
            if (out.empty()) out = UnderHome(home, "/Pictures");
            return true;
        case CSIDL_PERSONAL:
            out = UserDir(home, "XDG_DOCUMENTS_DIR");
            if (out.empty()) out = UnderHome(home, "/Documents");
            return true;
        default: return false;
    }
}

}  // namespace

HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE token, DWORD flags, LPWSTR path) {
    if (path) path[0] = 0;
    std::string folder;
    if (!path || !FolderFor(csidl & ~CSIDL_FLAG_MASK, folder)) return E_INVALIDARG;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || !win32::detail::CheckPosixPath(folder)) return E_FAIL;

    struct stat st;
    bool present = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!present && (csidl & CSIDL_FLAG_CREATE)) present = win32::detail::CreateFolders(folder, 0700);
    if (!present) return E_FAIL;

    std::u16string wide = win32::Utf8ToUtf16(folder);
    if (wide.size() >= MAX_PATH) return E_FAIL;
    wide.copy(path, wide.size());
    path[wide.size()] = 0;
    return S_OK;
}

namespace win32 {

void SetKnownFolderOverride(int csidl, const std::string& posixPath) {
    std::lock_guard<std::mutex> guard(g_overridesLock);
    g_overrides[csidl & ~CSIDL_FLAG_MASK] = posixPath;
}

void ClearKnownFolderOverrides() {
    std::lock_guard<std::mutex> guard(g_overridesLock);
    g_overrides.clear();
}

}  // namespace win32
