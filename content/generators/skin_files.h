// The files of a skin: PNG pictures in memory and the skin archive, a ZIP file of stored entries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "skin_canvas.h"

namespace skins {

// The keys of skin.ini's eighteen style slots, in slot order (slot n is written as key=n+1).
constexpr int kSkinSlotCount = 18;
extern const char* const kSkinSlotKeys[kSkinSlotCount];

// 8-bit RGBA PNG, not interlaced. Empty on failure.
// Without alpha the fourth byte of each pixel is dropped: an RGB picture (drawn without per-pixel alpha).
std::vector<uint8_t> EncodePng(const RgbaImage& image, bool withAlpha = true);

struct ArchiveEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};

// A ZIP archive whose entries are stored uncompressed, in the order given, with one fixed time stamp
// so that the same content gives the same archive.
std::vector<uint8_t> BuildStoredZip(const std::vector<ArchiveEntry>& entries);

// Writes through a temporary file in the same folder, then renames it over path.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace skins
