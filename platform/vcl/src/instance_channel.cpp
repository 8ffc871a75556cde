#include "vcl/InstanceChannel.h"

#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "guarded.h"
#include "win32/mutex.h"

namespace vcl {

namespace {

constexpr char kRequest = 'A';
constexpr int kReplyTimeoutMs = 2000;
constexpr int kRequestTimeoutMs = 500;  // the first copy waits no longer for a peer that says nothing

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string SocketInstanceChannel::SocketPath(const std::string& name) {
    std::string folder = win32::MutexLockFolder();
    if (folder.empty()) return std::string();
    char file[64];
    snprintf(file, sizeof file, "/instance-%016llx.sock", static_cast<unsigned long long>(Fnv1a(name)));
    return folder + file;
}

SocketInstanceChannel::~SocketInstanceChannel() {
    if (m_source) g_source_remove(m_source);
    if (m_fd >= 0) {
        close(m_fd);
        unlink(m_path.c_str());
    }
}

bool SocketInstanceChannel::Listen(const std::string& name, std::function<void()> onRequest) {
    if (m_fd >= 0) return false;
    sockaddr_un address;
    std::string path = SocketPath(name);
    if (!MakeAddress(path, address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // Only the holder of the instance's mutex listens, so a socket file left here is a dead copy's.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_onRequest = std::move(onRequest);
    m_source = g_unix_fd_add(fd, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&SocketInstanceChannel::OnReadable),
                             this);
    return true;
}

int SocketInstanceChannel::OnReadable(int fd, unsigned, void* data) {
    auto* self = static_cast<SocketInstanceChannel*>(data);
    int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return G_SOURCE_CONTINUE;
    // Only our own user's processes reach the private folder; still, a peer gets one short read.
    pollfd p{client, POLLIN, 0};
    char request = 0;
    bool asked = poll(&p, 1, kRequestTimeoutMs) == 1 && read(client, &request, 1) == 1 && request == kRequest;
    if (asked) {
        ssize_t ignored = write(client, &kRequest, 1);
        (void)ignored;
    }
    close(client);
    if (asked && self->m_onRequest) RunGuarded(self->m_onRequest);
    return G_SOURCE_CONTINUE;
}

bool SocketInstanceChannel::RequestActivation(const std::string& name) {
    sockaddr_un address;
    if (!MakeAddress(SocketPath(name), address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && write(fd, &kRequest, 1) == 1) {
        pollfd p{fd, POLLIN, 0};
        char reply = 0;
        ok = poll(&p, 1, kReplyTimeoutMs) == 1 && read(fd, &reply, 1) == 1 && reply == kRequest;
    }
    close(fd);
    return ok;
}

}  // namespace vcl
