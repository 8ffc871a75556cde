#include "tank/FileStream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Journal.h"
#include "tank/TankErrors.h"

namespace tank {

CFileStream::CFileStream(FILE* file) : m_file(file), m_remaining(UINT64_MAX) {
    if (!m_file) {
        m_remaining = 0;
        return;
    }
    const long here = ftell(m_file);
    if (here >= 0 && fseek(m_file, 0, SEEK_END) == 0) {
        const long end = ftell(m_file);
        if (end >= here) m_remaining = static_cast<uint64_t>(end - here);
        fseek(m_file, here, SEEK_SET);
    }
}

bool CFileStream::Read(void* dst, size_t size, size_t count) {
    if (!m_file) {
        m_lastRead = 0;
        return Fail(TCE_READ_FAILED, "no file");
    }
    m_lastRead = fread(dst, size, count, m_file);
    const uint64_t got = static_cast<uint64_t>(m_lastRead) * size;
    m_remaining = got <= m_remaining ? m_remaining - got : 0;
    if (m_lastRead != count) return Fail(TCE_READ_FAILED, "the file ends early");
    return true;
}

bool CFileStream::Skip(uint64_t bytes) {
    if (!Holds(bytes, 1)) return false;
    if (bytes > static_cast<uint64_t>(INT64_MAX) || fseek(m_file, static_cast<long>(bytes), SEEK_CUR) != 0)
        return Fail(TCE_READ_FAILED, "cannot skip");
    m_remaining -= bytes;
    return true;
}

bool CFileStream::Holds(uint64_t count, uint64_t elementSize) {
    if (elementSize != 0 && count > m_remaining / elementSize)
        return Fail(TCE_READ_FAILED, "a count runs past the end of the file");
    return true;
}

bool CFileStream::Fail(int32_t code, const char* reason) {
    if (m_error == 0) {
        m_error = code;
        g_Journal.Writef(JL_ERROR, u"Content file refused (%d): %S", code, reason);
    }
    return false;
}

bool SaveFileAtomically(const char* path, const std::vector<uint8_t>& bytes) {
    std::string temp = std::string(path) + ".tmpXXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp makes the file for its owner alone; content is for every user to read, as the umask allows.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace tank
