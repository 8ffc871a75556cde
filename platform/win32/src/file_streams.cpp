// _wfopen with the Windows C library's modes; text streams translate line ends through a cookie stream.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files_internal.h"
#include "win32/files.h"
#include "win32/path.h"

namespace {

struct OpenMode {
    int flags = 0;
    bool text = true;
    bool write = false;
    bool read = false;
    const char* stdioMode = "r";
};

bool ParseMode(LPCWSTR mode, OpenMode& out) {
    if (!mode || !*mode) return false;
    bool plus = false, binary = false, text = false, exclusive = false;
    for (const WCHAR* c = mode + 1; *c; ++c) {
        switch (*c) {
            case u'+':
                if (plus) return false;
                plus = true;
                break;
            case u'b':
                if (binary || text) return false;
                binary = true;
                break;
            case u't':
                if (binary || text) return false;
                text = true;
                break;
            case u'x': exclusive = true; break;
            case u'c':  // commit and no-commit flags of the Windows C library
            case u'n':
            case u'N': break;
            default: return false;
        }
    }
    out.text = !binary;
    switch (mode[0]) {
        case u'r':
            if (exclusive) return false;
            out.flags = plus ? O_RDWR : O_RDONLY;
            out.stdioMode = plus ? "r+" : "r";
            break;
        case u'w':
            out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
            out.stdioMode = plus ? "w+" : "w";
            break;
        case u'a':
            if (exclusive) return false;
            out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            out.stdioMode = plus ? "a+" : "a";
            break;
        default: return false;
    }
    out.read = mode[0] == u'r' || plus;
    out.write = mode[0] != u'r' || plus;
    return true;
}

// A text stream over a file descriptor: "\n" is written as "\r\n", "\r\n" is read as "\n".
struct TextFile {
    int fd;
    bool append;
    char raw[4096];
    size_t pos = 0;  // read-ahead: raw[pos, len) is read from the file but not yet handed out
    size_t len = 0;
};

ssize_t ReadRetry(int fd, char* buf, size_t size) {
    for (;;) {
        ssize_t n = read(fd, buf, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Gives the unread read-ahead back to the file, so that the next write or seek starts at the logical
// position.
bool DropReadAhead(TextFile* f) {
    if (f->pos < f->len && !f->append) {
        if (lseek(f->fd, -static_cast<off_t>(f->len - f->pos), SEEK_CUR) < 0) return false;
    }
    f->pos = f->len = 0;
    return true;
}

ssize_t TextRead(void* cookie, char* buf, size_t size) {
    TextFile* f = static_cast<TextFile*>(cookie);
    size_t out = 0;
    while (out < size) {
        if (f->pos == f->len) {
            if (out > 0) break;
            ssize_t n = ReadRetry(f->fd, f->raw, sizeof f->raw);
            if (n < 0) return -1;
            if (n == 0) break;
            f->pos = 0;
            f->len = static_cast<size_t>(n);
        }
        char c = f->raw[f->pos];
        if (c == '\r') {
            if (f->pos + 1 == f->len) {
                // Need the next byte to know whether this ends a line.
                f->raw[0] = '\r';
                f->pos = 0;
                f->len = 1;
                ssize_t n = ReadRetry(f->fd, f->raw + 1, sizeof f->raw - 1);
                if (n < 0) return out > 0 ? static_cast<ssize_t>(out) : -1;
                f->len += static_cast<size_t>(n);
            }
            if (f->pos + 1 < f->len && f->raw[f->pos + 1] == '\n') {
                buf[out++] = '\n';
                f->pos += 2;
                continue;
            }
        }
        buf[out++] = c;
        ++f->pos;
    }
    return static_cast<ssize_t>(out);
}

bool WriteAllTo(int fd, const char* p, size_t size) {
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

ssize_t TextWrite(void* cookie, const char* buf, size_t size) {
    TextFile* f = static_cast<TextFile*>(cookie);
    if (!DropReadAhead(f)) return 0;
    char chunk[8192];
    size_t used = 0;
    for (size_t i = 0; i < size; ++i) {
        if (used + 2 > sizeof chunk) {
            if (!WriteAllTo(f->fd, chunk, used)) return 0;
            used = 0;
        }
        if (buf[i] == '\n') chunk[used++] = '\r';
        chunk[used++] = buf[i];
    }
    if (used > 0 && !WriteAllTo(f->fd, chunk, used)) return 0;
    return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    TextFile* f = static_cast<TextFile*>(cookie);
    off64_t target = *offset;
    if (whence == SEEK_CUR) {
        off64_t here = lseek(f->fd, 0, SEEK_CUR);
        if (here < 0) return -1;
        target += here - static_cast<off64_t>(f->len - f->pos);
        whence = SEEK_SET;
    }
    off64_t result = lseek(f->fd, target, whence);
    if (result < 0) return -1;
    f->pos = f->len = 0;
    *offset = result;
    return 0;
}

int TextClose(void* cookie) {
    TextFile* f = static_cast<TextFile*>(cookie);
    int result = close(f->fd);
    delete f;
    return result == 0 ? 0 : -1;
}

}  // namespace

FILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
    OpenMode m;
    if (!path || !ParseMode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string p = win32::ToPosixPath(path);
    if (!win32::detail::CheckPosixPath(p)) return nullptr;

    struct stat st;
    if (m.write && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;  // read-only file
        return nullptr;
    }
    int fd = open(p.c_str(), m.flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EISDIR) errno = EACCES;
        return nullptr;
    }
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EACCES;
        return nullptr;
    }

    if (!m.text) {
        FILE* file = fdopen(fd, m.stdioMode);
        if (!file) {
            int err = errno;
            close(fd);
            errno = err;
        }
        return file;
    }

    TextFile* text = new TextFile{fd, (m.flags & O_APPEND) != 0, {}, 0, 0};
    cookie_io_functions_t functions{TextRead, TextWrite, TextSeek, TextClose};
    // The descriptor already carries truncation and append; the stream only needs the direction.
    const char* streamMode = m.read && m.write ? "r+" : (m.write ? "w" : "r");
    FILE* file = fopencookie(text, streamMode, functions);
    if (!file) {
        int err = errno;
        close(fd);
        delete text;
        errno = err;
    }
    return file;
}
