#include "ZipRewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "ZipFormat.h"

namespace coffer {

using namespace zip;

namespace {

constexpr size_t kCopyChunk = 64 * 1024;
constexpr uint16_t kVersionStored = 10;
constexpr uint16_t kVersionMadeByUnix = (3 << 8) | 30;
constexpr uint32_t kRegularFileAttributes = 0100644u << 16;

// Buffered sequential output to a file descriptor with its running position.
class Output {
public:
    explicit Output(int fd) : m_fd(fd) {}
    uint64_t Position() const { return m_position; }
    bool Append(const void* data, size_t n) {
        m_buffer.append(static_cast<const char*>(data), n);
        m_position += n;
        return m_buffer.size() < (1u << 20) || Flush();
    }
    bool Append(const std::string& data) { return Append(data.data(), data.size()); }
    bool Flush() {
        size_t done = 0;
        while (done < m_buffer.size()) {
            ssize_t n = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        m_buffer.clear();
        return true;
    }
    // Overwrites bytes already written (flushes first).
    bool PatchAt(uint64_t offset, const std::string& data) {
        return Flush() &&
               pwrite(m_fd, data.data(), data.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(data.size());
    }

private:
    int m_fd;
    std::string m_buffer;
    uint64_t m_position = 0;
};

std::string LocalHeader(const CentralEntry& e, const std::string& localExtra) {
    const bool descriptor = (e.flags & kFlagDescriptor) != 0;
    std::string h;
    Put32(h, kLocalSignature);
    Put16(h, e.versionNeeded);
    Put16(h, e.flags);
    Put16(h, e.method);
    Put16(h, e.time);
    Put16(h, e.date);
    Put32(h, descriptor ? 0 : e.crc);
    Put32(h, descriptor ? 0 : e.compressedSize);
    Put32(h, descriptor ? 0 : e.uncompressedSize);
    Put16(h, static_cast<uint16_t>(e.name.size()));
    Put16(h, static_cast<uint16_t>(localExtra.size()));
    h += e.name;
    h += localExtra;
    return h;
}

std::string CentralHeader(const CentralEntry& e) {
    std::string h;
    Put32(h, kCentralSignature);
    Put16(h, e.versionMadeBy);
    Put16(h, e.versionNeeded);
    Put16(h, e.flags);
    Put16(h, e.method);
    Put16(h, e.time);
    Put16(h, e.date);
    Put32(h, e.crc);
    Put32(h, e.compressedSize);
    Put32(h, e.uncompressedSize);
    Put16(h, static_cast<uint16_t>(e.name.size()));
    Put16(h, static_cast<uint16_t>(e.extra.size()));
    Put16(h, static_cast<uint16_t>(e.comment.size()));
    Put16(h, 0);  // start disk
    Put16(h, e.internalAttributes);
    Put32(h, e.externalAttributes);
    Put32(h, e.localHeaderOffset);
    h += e.name;
    h += e.extra;
    h += e.comment;
    return h;
}

// Copies size bytes from source at offset; with crc set, also computes their CRC-32.
bool CopyBytes(const ByteSource& source, uint64_t offset, uint32_t size, Output& out, uint32_t* crc) {
    std::vector<uint8_t> chunk(kCopyChunk);
    uLong running = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const size_t n = size < kCopyChunk ? size : kCopyChunk;
        if (!source.ReadAt(offset, chunk.data(), n) || !out.Append(chunk.data(), n)) return false;
        if (crc) running = crc32(running, chunk.data(), static_cast<uInt>(n));
        offset += n;
        size -= static_cast<uint32_t>(n);
    }
    if (crc) *crc = static_cast<uint32_t>(running);
    return true;
}

bool FitsOffset(uint64_t position) { return position < 0xFFFFFFFFu; }

bool WriteArchive(const ArchiveEdit& edit, Output& out) {
    std::vector<CentralEntry> written;
    if (edit.oldDirectory) {
        for (const CentralEntry& e : edit.oldDirectory->entries) {
            if (e.name == edit.dropName) continue;
            EntryData data;
            if (!LocateEntryData(*edit.oldArchive, *edit.oldDirectory, e, &data)) return false;
            CentralEntry copy = e;
            if (!FitsOffset(out.Position())) return false;
            copy.localHeaderOffset = static_cast<uint32_t>(out.Position());
            if (!out.Append(LocalHeader(copy, data.localExtra))) return false;
            if (!CopyBytes(*edit.oldArchive, data.offset, data.size, out, nullptr)) return false;
            if (copy.flags & kFlagDescriptor) {
                std::string d;
                Put32(d, kDescriptorSignature);
                Put32(d, copy.crc);
                Put32(d, copy.compressedSize);
                Put32(d, copy.uncompressedSize);
                if (!out.Append(d)) return false;
            }
            written.push_back(std::move(copy));
        }
    }

    if (edit.addSource) {
        const uint64_t size = edit.addSource->Size();
        if (edit.addName.empty() || edit.addName.size() > 0xFFFF || size >= 0xFFFFFFFFu) return false;
        CentralEntry e;
        e.versionMadeBy = kVersionMadeByUnix;
        e.versionNeeded = kVersionStored;
        e.method = kMethodStored;
        const uint32_t stamp = DosDateTime(edit.addModifiedTime);
        e.date = static_cast<uint16_t>(stamp >> 16);
        e.time = static_cast<uint16_t>(stamp & 0xFFFF);
        e.compressedSize = e.uncompressedSize = static_cast<uint32_t>(size);
        e.externalAttributes = kRegularFileAttributes;
        e.name = std::string(edit.addName);
        if (!FitsOffset(out.Position())) return false;
        e.localHeaderOffset = static_cast<uint32_t>(out.Position());
        if (!out.Append(LocalHeader(e, {}))) return false;
        if (!CopyBytes(*edit.addSource, 0, e.compressedSize, out, &e.crc)) return false;
        std::string crc;
        Put32(crc, e.crc);
        if (!out.PatchAt(e.localHeaderOffset + 14, crc)) return false;
        written.push_back(std::move(e));
    }

    if (written.size() > 0xFFFF) return false;
    const uint64_t directoryOffset = out.Position();
    for (const CentralEntry& e : written) {
        if (!out.Append(CentralHeader(e))) return false;
    }
    const uint64_t directorySize = out.Position() - directoryOffset;
    const std::string comment = edit.oldDirectory ? edit.oldDirectory->comment : std::string();
    if (directoryOffset + directorySize + kEndRecordSize + comment.size() > 0xFFFFFFFFu) return false;

    std::string end;
    Put32(end, kEndSignature);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint16_t>(written.size()));
    Put16(end, static_cast<uint16_t>(written.size()));
    Put32(end, static_cast<uint32_t>(directorySize));
    Put32(end, static_cast<uint32_t>(directoryOffset));
    Put16(end, static_cast<uint16_t>(comment.size()));
    end += comment;
    return out.Append(end) && out.Flush();
}

}  // namespace

uint32_t DosDateTime(int64_t secondsSinceEpoch) {
    time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm local {};
    if (!localtime_r(&t, &local) || local.tm_year < 80) return (0u << 25) | (1u << 21) | (1u << 16);
    if (local.tm_year > 207) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    const uint32_t date = (static_cast<uint32_t>(local.tm_year - 80) << 9) |
                          (static_cast<uint32_t>(local.tm_mon + 1) << 5) | static_cast<uint32_t>(local.tm_mday);
    const uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                          static_cast<uint32_t>(local.tm_sec / 2);
    return (date << 16) | time;
}

bool RewriteArchive(const std::string& archivePath, const ArchiveEdit& edit) {
    std::string temporary = archivePath + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    Output out(fd);
    bool ok = WriteArchive(edit, out) && fchmod(fd, edit.oldMode & 07777) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), archivePath.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace coffer
