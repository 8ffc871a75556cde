#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "vcl/Processes.h"

namespace vcl {

namespace {

bool ReadLink(const std::string& path, std::string& out) {
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return false;
    out.assign(buf, size_t(n));
    // A program whose file was replaced or removed while it runs is still that program.
    static const char kDeleted[] = " (deleted)";
    if (out.size() > sizeof kDeleted - 1 &&
        out.compare(out.size() - (sizeof kDeleted - 1), std::string::npos, kDeleted) == 0) {
        out.resize(out.size() - (sizeof kDeleted - 1));
    }
    return true;
}

// The first NUL-terminated word of the command line.
bool ReadFirstArgument(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[PATH_MAX];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    out.assign(buf, strnlen(buf, size_t(n)));
    return !out.empty();
}

}  // namespace

std::optional<std::vector<ProcessEntry>> ProcProcessList::Snapshot() {
    DIR* dir = opendir(m_root.c_str());
    if (!dir) return std::nullopt;
    std::vector<ProcessEntry> list;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        unsigned long pid = strtoul(e->d_name, &end, 10);
        if (!end || *end != '\0' || e->d_name[0] < '1' || e->d_name[0] > '9' || pid > UINT32_MAX) continue;
        const std::string base = m_root + "/" + e->d_name;
        ProcessEntry entry;
        entry.pid = uint32_t(pid);
        if (!ReadLink(base + "/exe", entry.exePath) && !ReadFirstArgument(base + "/cmdline", entry.exePath)) continue;
        list.push_back(std::move(entry));
    }
    closedir(dir);
    return list;
}

uint32_t ProcProcessList::OwnProcessId() { return uint32_t(getpid()); }

}  // namespace vcl
