#include "win32/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "win32/utf.h"

namespace {

// One mutex object; every handle to it (from repeated CreateMutexW of the name) shares it.
class MutexObject {
public:
    explicit MutexObject(std::u16string name) : m_name(std::move(name)) {}
    ~MutexObject();

    void SetLockFile(int fd) { m_lockFd = fd; }
    void TakeOwnership();
    bool Release();

private:
    std::u16string m_name;
    int m_lockFd = -1;  // holds the flock while this process has the mutex open
    std::mutex m_lock;
    std::thread::id m_owner;
    unsigned m_count = 0;
};

// A handle: closing the last one destroys the object, which closes the lock file.
class MutexHandle : public win32::HandleObject {
public:
    explicit MutexHandle(std::shared_ptr<MutexObject> shared) : object(std::move(shared)) {}
    std::shared_ptr<MutexObject> object;
};

std::mutex g_namedLock;
std::map<std::u16string, std::weak_ptr<MutexObject>> g_named;  // the named mutexes this process has open

// The lock files' descriptors, for a forked child to close: a child (the desktop's message box runs in one)
// must not keep the lock alive after this process is gone. Slots are -1 when free.
constexpr int kLockSlots = 32;
std::atomic<int> g_lockFds[kLockSlots];

void CloseLocksInChild() {
    for (auto& fd : g_lockFds) {
        const int f = fd.load();
        if (f >= 0) close(f);
    }
}

void RememberLockFd(int fd) {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& slot : g_lockFds) slot.store(-1);
        pthread_atfork(nullptr, nullptr, CloseLocksInChild);
    });
    for (auto& slot : g_lockFds) {
        int expected = -1;
        if (slot.compare_exchange_strong(expected, fd)) return;
    }
}

void ForgetLockFd(int fd) {
    for (auto& slot : g_lockFds) {
        int expected = fd;
        if (slot.compare_exchange_strong(expected, -1)) return;
    }
}

MutexObject::~MutexObject() {
    if (m_lockFd >= 0) {
        ForgetLockFd(m_lockFd);
        close(m_lockFd);  // releases the flock
    }
    if (!m_name.empty()) {
        std::lock_guard<std::mutex> guard(g_namedLock);
        auto it = g_named.find(m_name);
        if (it != g_named.end() && it->second.expired()) g_named.erase(it);
    }
}

void MutexObject::TakeOwnership() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_owner = std::this_thread::get_id();
    ++m_count;
}

bool MutexObject::Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
    if (--m_count == 0) m_owner = std::thread::id();
    return true;
}

// A lock-file name for any mutex name: letters, digits, "-", "_" and "." stay, every other UTF-8 byte
// becomes %XX, so distinct names give distinct files.
std::string LockFileName(std::u16string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "mutex-";
    for (unsigned char c : win32::Utf16ToUtf8(name)) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.size() > 240) {
        // Very long names: keep a prefix and add a hash of the whole, within the 255-byte limit.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : out) h = (h ^ c) * 1099511628211ull;
        char tail[24];
        snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, 200) + tail;
    }
    return out + ".lock";
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

namespace win32 {

std::string MutexLockFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return runtime;
    std::string folder = "/tmp/aqua-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    // Someone else's folder, a link or a folder others can write would let them fake or steal the lock.
    if (!IsPrivateFolder(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return folder;
}

}  // namespace win32

HANDLE CreateMutexW(void* security, BOOL initialOwner, LPCWSTR name) {
    std::u16string key = name ? std::u16string(name) : std::u16string();
    if (key.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }

    std::shared_ptr<MutexObject> object;
    bool existed = false;
    if (key.empty()) {
        object = std::make_shared<MutexObject>(std::u16string());
    } else {
        std::lock_guard<std::mutex> guard(g_namedLock);
        auto it = g_named.find(key);
        if (it != g_named.end()) object = it->second.lock();
        if (object) {
            existed = true;
        } else {
            std::string folder = win32::MutexLockFolder();
            if (folder.empty()) return nullptr;
            std::string file = folder + "/" + LockFileName(key);
            int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            object = std::make_shared<MutexObject>(key);
            int locked;
            do {
                locked = flock(fd, LOCK_EX | LOCK_NB);
            } while (locked != 0 && errno == EINTR);
            if (locked == 0) {
                RememberLockFd(fd);
                object->SetLockFile(fd);
                g_named[key] = object;
            } else {
                // Held by another process: a handle all the same, owning nothing.
                close(fd);
                existed = true;
            }
        }
    }
    if (initialOwner && !existed) object->TakeOwnership();
    HANDLE handle = win32::RegisterHandle(std::make_shared<MutexHandle>(object));
    if (!handle) return nullptr;
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    std::shared_ptr<MutexHandle> handle = win32::LookupHandleAs<MutexHandle>(mutex);
    if (!handle) return FALSE;
    if (!handle->object->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
