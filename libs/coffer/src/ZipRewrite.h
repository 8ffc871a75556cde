// Writing an archive anew: the kept entries copied byte for byte, a new file stored uncompressed, into a
// temporary file in the archive's folder that replaces the archive only once it is complete and flushed.
#pragma once

#include <string>
#include <string_view>

#include "ByteSource.h"
#include "ZipDirectory.h"

namespace coffer {

struct ArchiveEdit {
    const ByteSource* oldArchive = nullptr;  // null: a new archive
    const Directory* oldDirectory = nullptr;
    uint32_t oldMode = 0644;                // permission bits the new file gets
    std::string_view dropName;              // entries of this name are left out
    const ByteSource* addSource = nullptr;  // when set, stored as addName at the end
    std::string_view addName;
    int64_t addModifiedTime = 0;  // seconds since the epoch, for the entry's DOS time stamp
};

bool RewriteArchive(const std::string& archivePath, const ArchiveEdit& edit);

// DOS date (high 16 bits) and time (low 16 bits) of a local time, clamped to 1980..2107.
uint32_t DosDateTime(int64_t secondsSinceEpoch);

}  // namespace coffer
