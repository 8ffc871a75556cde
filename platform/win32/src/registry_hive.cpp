#include "registry_hive.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files_internal.h"

namespace win32::reg {

namespace {

constexpr const char* kFileNames[kHiveCount] = {"classes.reg", "user.reg", "machine.reg", "users.reg"};
constexpr const char16_t* kRootNames[kHiveCount] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                                    u"HKEY_USERS"};
constexpr const char* kLockName = "registry.lock";
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;

struct HiveState {
    std::string path;  // the file the tree was read from
    bool loaded = false;
    bool exists = false;
    bool damaged = false;  // something in the file was skipped when it was read
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    Key root;
};

HiveState g_hives[kHiveCount];

std::string StoreFolder() {
    const char* dir = getenv("AQUA_REGISTRY_DIR");
    if (dir && *dir) return dir;
    std::string base;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home) return "";
        base = std::string(home) + "/.config";
    }
    return base + "/coralline-registry";
}

bool SameFile(const HiveState& h, const struct stat& st) {
    return h.dev == st.st_dev && h.ino == st.st_ino && h.size == st.st_size && h.mtime.tv_sec == st.st_mtim.tv_sec &&
           h.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void RememberFile(HiveState& h, const struct stat& st) {
    h.dev = st.st_dev;
    h.ino = st.st_ino;
    h.size = st.st_size;
    h.mtime = st.st_mtim;
    h.exists = true;
}

void ResetEmpty(HiveState& h) {
    h.root = Key();
    h.loaded = true;
    h.exists = false;
    h.damaged = false;
}

bool ReadAll(int fd, std::string& out, size_t limit) {
    char buf[65536];
    while (true) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (out.size() + size_t(n) > limit) return false;
        out.append(buf, size_t(n));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

LONG Load(HiveState& h, int hive) {
    int fd = open(h.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            ResetEmpty(h);
            return ERROR_SUCCESS;
        }
        h.loaded = false;
        return ERROR_ACCESS_DENIED;
    }
    struct stat st;
    std::string bytes;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool tooBig = ok && st.st_size > kMaxFileBytes;
    if (ok && !tooBig) ok = ReadAll(fd, bytes, size_t(kMaxFileBytes));
    close(fd);
    if (!ok) {
        h.loaded = false;
        return ERROR_ACCESS_DENIED;
    }
    Key root;
    bool clean = !tooBig && ParseRegText(bytes, kRootNames[hive], root);
    h.root = std::move(root);
    h.damaged = !clean;
    h.loaded = true;
    RememberFile(h, st);
    return ERROR_SUCCESS;
}

LONG Refresh(int hive, const std::string& folder) {
    HiveState& h = g_hives[hive];
    std::string path = folder.empty() ? std::string() : folder + "/" + kFileNames[hive];
    if (path != h.path) {
        h.path = path;
        h.loaded = false;
    }
    if (path.empty()) {
        if (!h.loaded) ResetEmpty(h);
        return ERROR_SUCCESS;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            h.loaded = false;
            return ERROR_ACCESS_DENIED;
        }
        if (!h.loaded || h.exists) ResetEmpty(h);
        return ERROR_SUCCESS;
    }
    if (h.loaded && h.exists && SameFile(h, st)) return ERROR_SUCCESS;
    return Load(h, hive);
}

bool MakeFolders(const std::string& folder) {
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/') continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Fills a temporary file beside path, flushes it and renames it over path; st receives the new file's
// identity.
bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& fill, struct stat& st) {
    // Hives are rewritten under their lock: a temporary of ours beside the hive is one a stopped save left.
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    win32::detail::RemoveStaleTemporaries(path, base + ".tmp-", "", 0);
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fill(fd) && fsync(fd) == 0 && fstat(fd, &st) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool KeepDamagedCopy(const std::string& path) {
    int src = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0) return errno == ENOENT;
    struct stat st;
    bool ok = ReplaceFile(
        path + ".bad",
        [src](int fd) {
            char buf[65536];
            while (true) {
                ssize_t n = read(src, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return false;
                if (n == 0) return true;
                if (!WriteAll(fd, std::string_view(buf, size_t(n)))) return false;
            }
        },
        st);
    close(src);
    return ok;
}

LONG ChangeAndWrite(int hive, const std::string& folder, const HiveChange& change) {
    LONG result = Refresh(hive, folder);
    if (result != ERROR_SUCCESS) return result;
    HiveState& h = g_hives[hive];
    bool changed = false;
    result = change(h.root, changed);
    if (result != ERROR_SUCCESS || !changed) return result;

    std::string text = FormatRegText(h.root, kRootNames[hive]);
    struct stat st;
    bool ok = !(h.exists && h.damaged) || KeepDamagedCopy(h.path);
    ok = ok && ReplaceFile(
                   h.path, [&text](int fd) { return WriteAll(fd, text); }, st);
    if (!ok) {
        h.loaded = false;  // drop the change: the next call reads the file again
        return ERROR_ACCESS_DENIED;
    }
    RememberFile(h, st);
    h.damaged = false;
    return ERROR_SUCCESS;
}

}  // namespace

LONG ReadHive(int hive, const Key*& root) {
    LONG result = Refresh(hive, StoreFolder());
    root = &g_hives[hive].root;
    return result;
}

LONG ModifyHive(int hive, const HiveChange& change) {
    std::string folder = StoreFolder();
    if (folder.empty() || !MakeFolders(folder)) return ERROR_ACCESS_DENIED;
    int lock = open((folder + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return ERROR_ACCESS_DENIED;
    while (flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lock);
            return ERROR_ACCESS_DENIED;
        }
    }
    LONG result = ChangeAndWrite(hive, folder, change);
    close(lock);  // releases the lock
    return result;
}

FILETIME HiveWriteTime(int hive) {
    const HiveState& h = g_hives[hive];
    FILETIME ft{0, 0};
    if (!h.exists) return ft;
    // 100-nanosecond steps since 1601-01-01.
    uint64_t ticks = (uint64_t(h.mtime.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(h.mtime.tv_nsec) / 100;
    ft.dwLowDateTime = DWORD(ticks);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    return ft;
}

}  // namespace win32::reg
