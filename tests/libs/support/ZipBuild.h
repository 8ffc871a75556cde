// ZIP archives assembled byte by byte, so tests can make exactly the record they want to damage.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ZipEntrySpec {
    ZipEntrySpec(std::string entryName, std::string bytes, uint16_t how = 0, uint16_t flagBits = 0)
        : name(std::move(entryName)), data(std::move(bytes)), method(how), flags(flagBits) {}

    std::string name;
    std::string data;
    uint16_t method = 0;  // 0 stored, 8 deflated (the data is deflated here)
    uint16_t flags = 0;   // bit 3: sizes in a data descriptor after the data
    std::string localExtra;
};

struct BuiltZip {
    std::string bytes;
    std::vector<size_t> local;    // offset of each local header
    std::vector<size_t> data;     // offset of each entry's stored bytes
    std::vector<size_t> central;  // offset of each central header
    size_t directory = 0;         // first byte of the central directory
    size_t end = 0;               // offset of the end record

    // Field offsets inside the records.
    static constexpr size_t kLocalMethod = 8, kLocalNameLength = 26, kLocalExtraLength = 28;
    static constexpr size_t kCentralFlags = 8, kCentralMethod = 10, kCentralCompressed = 20, kCentralUncompressed = 24,
                            kCentralNameLength = 28, kCentralDisk = 34, kCentralLocalOffset = 42;
    static constexpr size_t kEndDisk = 4, kEndDirectoryDisk = 6, kEndEntriesOnDisk = 8, kEndEntries = 10,
                            kEndDirectorySize = 12, kEndDirectoryOffset = 16, kEndCommentLength = 20;
};

BuiltZip BuildZip(const std::vector<ZipEntrySpec>& entries, const std::string& comment = "");
