// Reading an archive's central directory and locating entry data, with every size, count and offset
// checked against the file before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteSource.h"

namespace coffer {

struct CentralEntry {
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
    std::string name;
    std::string extra;
    std::string comment;
};

struct Directory {
    std::vector<CentralEntry> entries;
    uint32_t offset = 0;  // first byte of the central directory; all entry data lies before it
    uint32_t size = 0;
    std::string comment;
};

// Finds the end record in the last 64 KiB + 22 bytes and reads the whole central directory. False for
// anything that is not a single-disk ZIP under 4 GiB whose directory is exactly as the end record says.
// An end record whose directory does not check out is passed over for an earlier one, since an archive
// comment may hold a false one.
bool ReadDirectory(const ByteSource& source, Directory* out);

// Where an entry's data lies, from its local header (signature, name and method must agree with the
// directory, and the data must end before the central directory).
struct EntryData {
    uint32_t offset = 0;
    uint32_t size = 0;  // bytes as stored (the compressed size)
    std::string localExtra;
};
bool LocateEntryData(const ByteSource& source, const Directory& directory, const CentralEntry& entry, EntryData* out);

// First entry of exactly that name, or null.
const CentralEntry* FindEntry(const Directory& directory, std::string_view name);

// Stored uncompressed and not encrypted: its bytes can be read in place.
bool IsStoredPlain(const CentralEntry& entry);

// The lookup behind fnGetFileOffsetInArk: offset and size of a plainly stored entry's data.
bool FindStoredEntry(const ByteSource& source, std::string_view name, uint32_t* offset, uint32_t* size);

}  // namespace coffer
