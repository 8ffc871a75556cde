#include "win32/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "files_internal.h"
#include "win32/path.h"
#include "win32/utf.h"

using win32::detail::CheckPosixPath;
using win32::detail::ErrorFromErrno;
using win32::detail::ParentFolder;

namespace {

// The POSIX form of a path argument, or false with the error set (null, empty or too long).
bool Resolve(LPCWSTR path, std::string& out) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    out = win32::ToPosixPath(path);
    return CheckPosixPath(out);
}

BOOL FailWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL FailFromErrno(int err, const std::string& path) { return FailWith(ErrorFromErrno(err, path)); }

// Windows' read-only attribute: a regular file without the owner's write bit.
bool IsReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The last component of a path as the caller spelled it (before any case-insensitive lookup).
std::string LiteralName(LPCWSTR path) {
    std::string text = win32::MapPathText(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CopyContents(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!WriteAll(to, buffer, static_cast<size_t>(n))) return false;
    }
}

// Creates a new file in target's folder, lets fill() write it, sets the mode (and modification time),
// flushes it to disk and renames it to target (failing with EEXIST when noReplace and target exists).
// On failure the temporary file is removed, errno describes the failure and target is untouched.
// A temporary file this old is no save in progress (a save takes a moment) but one that was stopped.
constexpr int kStaleTemporarySeconds = 60;

bool CommitThroughTemporary(const std::string& target, const std::function<bool(int)>& fill, const mode_t* mode,
                            const struct timespec* modified, bool noReplace) {
    std::string folder = ParentFolder(target);
    // The temporary name carries the target's, so that what a stopped save left is found by the next one.
    const size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.size() > 200) base.resize(200);
    const std::string prefix = "." + base + ".aqua-save-";
    win32::detail::RemoveStaleTemporaries(target, prefix, ".tmp", kStaleTemporarySeconds);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        uint32_t random = 0;
        if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
            random = static_cast<uint32_t>(getpid()) * 2654435761u + static_cast<uint32_t>(attempt);
        }
        char suffix[16];
        snprintf(suffix, sizeof suffix, "%08x", random);
        temp = folder + "/" + prefix + suffix + ".tmp";
        if (!CheckPosixPath(temp)) return false;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = fill(fd) && (!mode || fchmod(fd, *mode) == 0);
    if (ok && modified) {
        struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
        ok = futimens(fd, times) == 0;
    }
    ok = ok && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        int renamed = noReplace ? renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)
                                : rename(temp.c_str(), target.c_str());
        if (renamed != 0 && noReplace && errno == EINVAL) {
            // File systems without RENAME_NOREPLACE: link fails on an existing name.
            renamed = link(temp.c_str(), target.c_str());
            if (renamed == 0) unlink(temp.c_str());
        }
        ok = renamed == 0;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = err;
        return false;
    }
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);  // makes the rename itself durable; its failure does not undo the save
        close(folderFd);
    }
    return true;
}

// Copies a regular file through a temporary file in the target's folder.
BOOL CopyRegularFile(const std::string& src, const struct stat& srcStat, const std::string& dst, bool noReplace) {
    int from = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return FailFromErrno(errno, src);
    mode_t mode = srcStat.st_mode & 07777;
    bool ok = CommitThroughTemporary(
        dst, [from](int to) { return CopyContents(from, to); }, &mode, &srcStat.st_mtim, noReplace);
    int err = errno;
    close(from);
    if (ok) return TRUE;
    if (noReplace && err == EEXIST) return FailWith(ERROR_FILE_EXISTS);
    return FailFromErrno(err, dst);
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, void* security) {
    std::string p;
    if (!Resolve(path, p)) return FALSE;
    if (mkdir(p.c_str(), 0777) == 0) return TRUE;
    if (errno == ENOENT || errno == ENOTDIR) return FailWith(ERROR_PATH_NOT_FOUND);
    return FailFromErrno(errno, p);
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    std::string p;
    if (!Resolve(path, p)) return FALSE;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return FailFromErrno(errno, p);
    if (!S_ISDIR(st.st_mode)) return FailWith(ERROR_DIRECTORY);
    if (rmdir(p.c_str()) == 0) return TRUE;
    if (errno == EEXIST || errno == ENOTEMPTY) return FailWith(ERROR_DIR_NOT_EMPTY);
    return FailFromErrno(errno, p);
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
    std::string p;
    if (!Resolve(path, p)) return FALSE;
    if (chdir(p.c_str()) == 0) return TRUE;
    int err = errno;
    struct stat st;
    if (stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return FailWith(ERROR_DIRECTORY);
    return FailFromErrno(err, p);
}

DWORD GetCurrentDirectoryW(DWORD cch, LPWSTR buf) {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        SetLastError(ErrorFromErrno(errno, "."));
        return 0;
    }
    std::u16string text = win32::Utf8ToUtf16(cwd);
    free(cwd);
    DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buf || cch < needed) return needed;
    std::memcpy(buf, text.data(), text.size() * sizeof(WCHAR));
    buf[text.size()] = 0;
    return needed - 1;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    std::string p;
    if (!Resolve(path, p)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(p.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno, p));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileW(LPCWSTR path) {
    std::string p;
    if (!Resolve(path, p)) return FALSE;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return FailFromErrno(errno, p);
    if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return FailWith(ERROR_ACCESS_DENIED);
    if (unlink(p.c_str()) == 0) return TRUE;
    return FailFromErrno(errno, p);
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    if (!target) return FailWith(ERROR_INVALID_PARAMETER);
    std::string src, dst;
    if (!Resolve(existing, src) || !Resolve(target, dst)) return FALSE;
    struct stat srcStat, dstStat;
    if (lstat(src.c_str(), &srcStat) != 0) return FailFromErrno(errno, src);

    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (lstat(dst.c_str(), &dstStat) == 0) {
        if (SameFile(srcStat, dstStat)) {
            // The case-insensitive lookup found the file itself: a change of case only.
            std::string literal = ParentFolder(dst) + "/" + LiteralName(target);
            if (literal == dst || literal == src) return TRUE;
            if (rename(src.c_str(), literal.c_str()) == 0) return TRUE;
            return FailFromErrno(errno, literal);
        }
        if (!replace) return FailWith(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dstStat.st_mode) || S_ISDIR(srcStat.st_mode) || IsReadOnly(dstStat)) {
            return FailWith(ERROR_ACCESS_DENIED);
        }
        if (rename(src.c_str(), dst.c_str()) == 0) return TRUE;
    } else {
        int moved = renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) moved = rename(src.c_str(), dst.c_str());
        if (moved == 0) return TRUE;
        if (errno == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
    }
    if (errno == EXDEV) {
        if (!(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(srcStat.st_mode)) return FailWith(ERROR_NOT_SAME_DEVICE);
        if (!CopyRegularFile(src, srcStat, dst, !replace)) {
            if (GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (unlink(src.c_str()) != 0) return FailFromErrno(errno, src);
        return TRUE;
    }
    if (errno == ENOENT || errno == ENOTDIR) return FailWith(ERROR_PATH_NOT_FOUND);
    return FailFromErrno(errno, dst);
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) { return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
    std::string src, dst;
    if (!Resolve(existing, src) || !Resolve(target, dst)) return FALSE;
    struct stat srcStat, dstStat;
    if (stat(src.c_str(), &srcStat) != 0) return FailFromErrno(errno, src);
    if (!S_ISREG(srcStat.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (stat(dst.c_str(), &dstStat) == 0) {
        if (SameFile(srcStat, dstStat)) return FailWith(ERROR_SHARING_VIOLATION);
        if (failIfExists) return FailWith(ERROR_FILE_EXISTS);
        if (S_ISDIR(dstStat.st_mode) || IsReadOnly(dstStat)) return FailWith(ERROR_ACCESS_DENIED);
    }
    return CopyRegularFile(src, srcStat, dst, failIfExists != FALSE);
}

int _wremove(LPCWSTR path) {
    if (DeleteFileW(path)) return 0;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
        case ERROR_INVALID_PARAMETER: errno = EINVAL; break;
        default: errno = EACCES;
    }
    return -1;
}

int _wrename(LPCWSTR oldPath, LPCWSTR newPath) {
    if (MoveFileExW(oldPath, newPath, MOVEFILE_COPY_ALLOWED)) return 0;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
        case ERROR_INVALID_PARAMETER: errno = EINVAL; break;
        case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
        default: errno = EACCES;
    }
    return -1;
}

namespace win32 {

bool SaveFileAtomically(LPCWSTR path, const void* data, size_t size) {
    std::string p;
    if (!Resolve(path, p)) return false;
    if (!data && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    struct stat st;
    mode_t keep = 0;
    bool exists = stat(p.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode) || IsReadOnly(st)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        keep = st.st_mode & 07777;
    }
    bool ok = CommitThroughTemporary(
        p, [data, size](int fd) { return size == 0 || WriteAll(fd, data, size); }, exists ? &keep : nullptr, nullptr,
        false);
    if (!ok) SetLastError(ErrorFromErrno(errno, p));
    return ok;
}

}  // namespace win32
