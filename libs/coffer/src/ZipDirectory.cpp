#include "ZipDirectory.h"

#include "ZipFormat.h"

namespace coffer {

using namespace zip;

namespace {

// Candidates for the end record whose full directory is read before giving up; a comment can hold
// false ones.
constexpr int kMaxEndCandidates = 16;

// The directory that the end record at endPos (its 22 bytes at end) describes, fully checked.
bool ReadDirectoryAt(const ByteSource& source, const uint8_t* end, uint64_t endPos, Directory* out) {
    const uint16_t diskNumber = Get16(end + 4);
    const uint16_t directoryDisk = Get16(end + 6);
    const uint16_t entriesOnDisk = Get16(end + 8);
    const uint16_t entryCount = Get16(end + 10);
    const uint32_t directorySize = Get32(end + 12);
    const uint32_t directoryOffset = Get32(end + 16);
    if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != entryCount) return false;
    if (static_cast<uint64_t>(directoryOffset) + directorySize > endPos) return false;
    if (static_cast<uint64_t>(entryCount) * kCentralHeaderSize > directorySize) return false;

    std::string raw(directorySize, '\0');
    if (!source.ReadAt(directoryOffset, raw.data(), raw.size())) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(raw.data());

    Directory directory;
    directory.offset = directoryOffset;
    directory.size = directorySize;
    directory.comment.assign(reinterpret_cast<const char*>(end) + kEndRecordSize, Get16(end + 20));
    directory.entries.reserve(entryCount);

    uint64_t pos = 0;
    for (uint32_t i = 0; i < entryCount; ++i) {
        if (pos + kCentralHeaderSize > directorySize) return false;
        const uint8_t* p = base + pos;
        if (Get32(p) != kCentralSignature) return false;
        const uint16_t nameLength = Get16(p + 28);
        const uint16_t extraLength = Get16(p + 30);
        const uint16_t commentLength = Get16(p + 32);
        const uint16_t startDisk = Get16(p + 34);
        const uint64_t recordSize = uint64_t{kCentralHeaderSize} + nameLength + extraLength + commentLength;
        if (pos + recordSize > directorySize || startDisk != 0) return false;

        CentralEntry e;
        e.versionMadeBy = Get16(p + 4);
        e.versionNeeded = Get16(p + 6);
        e.flags = Get16(p + 8);
        e.method = Get16(p + 10);
        e.time = Get16(p + 12);
        e.date = Get16(p + 14);
        e.crc = Get32(p + 16);
        e.compressedSize = Get32(p + 20);
        e.uncompressedSize = Get32(p + 24);
        e.internalAttributes = Get16(p + 36);
        e.externalAttributes = Get32(p + 38);
        e.localHeaderOffset = Get32(p + 42);
        const char* text = reinterpret_cast<const char*>(p + kCentralHeaderSize);
        e.name.assign(text, nameLength);
        e.extra.assign(text + nameLength, extraLength);
        e.comment.assign(text + nameLength + extraLength, commentLength);
        if (static_cast<uint64_t>(e.localHeaderOffset) + kLocalHeaderSize + nameLength > directoryOffset) return false;
        directory.entries.push_back(std::move(e));
        pos += recordSize;
    }
    if (pos != directorySize) return false;
    *out = std::move(directory);
    return true;
}

}  // namespace

bool ReadDirectory(const ByteSource& source, Directory* out) {
    const uint64_t fileSize = source.Size();
    if (fileSize < kEndRecordSize || fileSize > 0xFFFFFFFFu) return false;

    const uint64_t tailSize = fileSize < kEndRecordSize + kMaxCommentSize ? fileSize : kEndRecordSize + kMaxCommentSize;
    const uint64_t tailStart = fileSize - tailSize;
    std::string tail(tailSize, '\0');
    if (!source.ReadAt(tailStart, tail.data(), tail.size())) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(tail.data());

    // From the end backwards: a record counts only when its comment ends exactly at the end of the file.
    int tried = 0;
    for (int64_t pos = static_cast<int64_t>(tailSize - kEndRecordSize); pos >= 0 && tried < kMaxEndCandidates; --pos) {
        const uint8_t* p = bytes + pos;
        if (Get32(p) != kEndSignature) continue;
        if (static_cast<uint64_t>(pos) + kEndRecordSize + Get16(p + 20) != tailSize) continue;
        ++tried;
        if (ReadDirectoryAt(source, p, tailStart + static_cast<uint64_t>(pos), out)) return true;
    }
    return false;
}

bool LocateEntryData(const ByteSource& source, const Directory& directory, const CentralEntry& entry, EntryData* out) {
    uint8_t header[kLocalHeaderSize];
    if (!source.ReadAt(entry.localHeaderOffset, header, sizeof header)) return false;
    if (Get32(header) != kLocalSignature || Get16(header + 8) != entry.method) return false;
    const uint16_t nameLength = Get16(header + 26);
    const uint16_t extraLength = Get16(header + 28);
    if (nameLength != entry.name.size()) return false;

    const uint64_t nameOffset = uint64_t{entry.localHeaderOffset} + kLocalHeaderSize;
    const uint64_t dataOffset = nameOffset + nameLength + extraLength;
    if (dataOffset + entry.compressedSize > directory.offset) return false;

    std::string text(nameLength + extraLength, '\0');
    if (!source.ReadAt(nameOffset, text.data(), text.size())) return false;
    if (text.compare(0, nameLength, entry.name) != 0) return false;

    out->offset = static_cast<uint32_t>(dataOffset);
    out->size = entry.compressedSize;
    out->localExtra = text.substr(nameLength);
    return true;
}

const CentralEntry* FindEntry(const Directory& directory, std::string_view name) {
    for (const CentralEntry& e : directory.entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

bool IsStoredPlain(const CentralEntry& entry) {
    return entry.method == kMethodStored && (entry.flags & kFlagEncrypted) == 0 &&
           entry.compressedSize == entry.uncompressedSize;
}

bool FindStoredEntry(const ByteSource& source, std::string_view name, uint32_t* offset, uint32_t* size) {
    Directory directory;
    if (name.empty() || !ReadDirectory(source, &directory)) return false;
    const CentralEntry* entry = FindEntry(directory, name);
    if (!entry || !IsStoredPlain(*entry)) return false;
    EntryData data;
    if (!LocateEntryData(source, directory, *entry, &data)) return false;
    *offset = data.offset;
    *size = data.size;
    return true;
}

}  // namespace coffer
