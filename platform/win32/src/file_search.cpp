// FindFirstFileW / FindNextFileW / FindClose: a snapshot of the matching names of one folder, sorted
// the way Windows' file system returns them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "files_internal.h"
#include "win32/files.h"
#include "win32/handles.h"
#include "win32/path.h"
#include "win32/utf.h"

namespace {

// Upper case of one UTF-16 unit for the scripts with case: ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic and the full-width Latin letters.
char16_t UpperUnit(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        bool pairedEvenOdd = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        bool pairedOddEven = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (pairedEvenOdd && (c & 1)) return static_cast<char16_t>(c - 1);
        if (pairedOddEven && !(c & 1)) return static_cast<char16_t>(c - 1);
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

std::u16string Upper(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = UpperUnit(c);
    return out;
}

// "*" any run of characters, "?" exactly one; O(pattern x name) with one backtracking point.
bool WildcardMatch(std::u16string_view p, std::u16string_view n) {
    size_t pi = 0, ni = 0;
    size_t star = std::u16string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && UpperUnit(p[pi]) == UpperUnit(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ni;
        } else if (star != std::u16string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

uint64_t ToFileTime(const struct timespec& t) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    int64_t ticks = (static_cast<int64_t>(t.tv_sec) + kSecondsFrom1601To1970) * 10000000LL + t.tv_nsec / 100;
    return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
}

void SetFileTime(FILETIME& ft, const struct timespec& t) {
    uint64_t v = ToFileTime(t);
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

class FileSearch : public win32::HandleObject {
public:
    bool ClosedByCloseHandle() const override { return false; }

    std::vector<WIN32_FIND_DATAW> results;
    size_t next = 0;
    std::mutex lock;
};

struct Found {
    std::u16string name;
    std::u16string key;  // upper case, for the order
    std::string posixName;
};

bool IsRootFolder(const std::string& folder) {
    struct stat a, b;
    return stat(folder.c_str(), &a) == 0 && stat("/", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

namespace win32 {

bool MatchFilePattern(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") return true;
    // A trailing "." stands for "no extension": "*." matches the names without a dot.
    if (pattern.size() > 1 && pattern.back() == u'.' && name.find(u'.') == std::u16string_view::npos) {
        pattern.remove_suffix(1);
    }
    return WildcardMatch(pattern, name);
}

}  // namespace win32

HANDLE FindFirstFileW(LPCWSTR path, LPWIN32_FIND_DATAW data) {
    if (!path || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string text(path);
    size_t sep = text.find_last_of(u"\\/");
    std::u16string folderText = sep == std::u16string::npos ? std::u16string() : text.substr(0, sep + 1);
    std::u16string pattern = sep == std::u16string::npos ? text : text.substr(sep + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = folderText.empty() ? std::string(".") : win32::ToPosixPath(folderText);
    if (!win32::detail::CheckPosixPath(folder) ||
        !win32::detail::CheckPosixPath(folder + "/" + win32::Utf16ToUtf8(pattern))) {
        return INVALID_HANDLE_VALUE;
    }

    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool root = IsRootFolder(folder);
    std::vector<Found> found;
    while (dirent* e = readdir(dir)) {
        std::string posixName = e->d_name;
        bool dots = posixName == "." || posixName == "..";
        if (dots && root) continue;
        std::u16string name = win32::Utf8ToUtf16(posixName);
        if (win32::Utf16ToUtf8(name) != posixName) continue;  // not valid UTF-8: no Windows name reaches it
        if (!win32::MatchFilePattern(pattern, name)) continue;
        // "." and ".." sort before every other name.
        std::u16string key = dots ? std::u16string(posixName.size() == 1 ? u"\x01" : u"\x02") : Upper(name);
        found.push_back(Found{std::move(name), std::move(key), std::move(posixName)});
    }
    closedir(dir);
    if (found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.key != b.key ? a.key < b.key : a.name < b.name; });

    auto search = std::make_shared<FileSearch>();
    search->results.reserve(found.size());
    for (const Found& f : found) {
        WIN32_FIND_DATAW d;
        std::memset(&d, 0, sizeof d);
        std::string full = folder + "/" + f.posixName;
        struct stat st;
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;  // vanished meanwhile
        if (S_ISDIR(st.st_mode)) d.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
        if ((st.st_mode & S_IWUSR) == 0) d.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
        if (d.dwFileAttributes == 0) d.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileTime(d.ftCreationTime, st.st_ctim);
        SetFileTime(d.ftLastAccessTime, st.st_atim);
        SetFileTime(d.ftLastWriteTime, st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        d.nFileSizeLow = static_cast<DWORD>(size);
        size_t n = std::min<size_t>(f.name.size(), MAX_PATH - 1);
        std::memcpy(d.cFileName, f.name.data(), n * sizeof(WCHAR));
        search->results.push_back(d);
    }
    if (search->results.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->results[0];
    search->next = 1;
    HANDLE handle = win32::RegisterHandle(search);
    if (!handle) return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
    std::shared_ptr<FileSearch> search = win32::LookupHandleAs<FileSearch>(handle);
    if (!search) return FALSE;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(search->lock);
    if (search->next >= search->results.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->results[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) { return win32::CloseHandleAs<FileSearch>(handle) ? TRUE : FALSE; }
