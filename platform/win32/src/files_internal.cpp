#include "files_internal.h"
#include <ctime>
#include <unistd.h>
#include <dirent.h>

#include <cerrno>
#include <sys/stat.h>

#include "win32/files.h"

namespace win32::detail {

bool CheckPosixPath(const std::string& path) {
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        errno = ENOENT;
        return false;
    }
    bool tooLong = path.size() > 4095;
    size_t start = 0;
    while (!tooLong && start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end - start > 255) tooLong = true;
        start = end + 1;
    }
    if (tooLong) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

std::string ParentFolder(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

DWORD ErrorFromErrno(int err, const std::string& path) {
    switch (err) {
        case ENOENT: {
            struct stat st;
            std::string parent = ParentFolder(path);
            bool parentIsFolder = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            return parentIsFolder ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR:
        case ELOOP: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EROFS: return ERROR_WRITE_PROTECT;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case EBUSY:
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL: return ERROR_INVALID_NAME;
        default: return ERROR_ACCESS_DENIED;
    }
}

bool CreateFolders(const std::string& path, unsigned mode) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    std::string parent = ParentFolder(path);
    if (parent != path && parent != "." && parent != "/" && !CreateFolders(parent, mode)) return false;
    if (mkdir(path.c_str(), mode) == 0) return true;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void RemoveStaleTemporaries(const std::string& target, const std::string& prefix, const std::string& suffix,
                            int ageSeconds) {
    const std::string folder = ParentFolder(target);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const time_t now = time(nullptr);
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) continue;
        if (now - st.st_mtime >= ageSeconds) unlink(path.c_str());
    }
    closedir(dir);
}

}  // namespace win32::detail
