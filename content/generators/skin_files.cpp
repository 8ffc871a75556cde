/*
 * Turns a picture into PNG bytes, packs named byte blocks into a ZIP archive, and puts bytes on
 * disk. The PNG and ZIP steps build their results wholly in memory; only WriteFileAtomically
 * touches the disk. EncodePng reports failure with an empty vector, the file writer with false and
 * a text in error.
 */
#include "skin_files.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <system_error>

namespace skins {

const char* const kSkinSlotKeys[kSkinSlotCount] = {
    "DialogStyle",
    "ButtonStyleIdle",
    "ButtonStyleFocus",
    "ButtonStylePressed",
    "EditStyle",
    "ListBoxStyle",
    "ListBoxStyleSelectionIdle",
    "ListBoxStyleSelectionFocus",
    "ScrollBarBack",
    "ScrollBarThumb",
    "ScrollBarThumbDrag",
    "ProgressBack",
    "ProgressBar",
    "SliderBack",
    "SliderThumb",
    "SliderThumbFocus",
    "SliderThumbDrag",
    "GroupBox",
};

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed although a vector needs no flush: given a null pointer, libpng falls back to a default
// that takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, as ZIP numbers are little-endian: 0x04034b50 becomes the bytes 50 4B 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// 2024-01-01 00:00:00 in the DOS format of ZIP headers.
constexpr uint16_t kDosTime = 0;
// Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 44, 1 and 1 pack to
// 0x5821.
constexpr uint16_t kDosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;

}  // namespace

std::vector<uint8_t> EncodePng(const RgbaImage& image, bool withAlpha) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // libpng reports errors with longjmp, so a failing call below resumes here and the partly
    // filled out is dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, image.width, image.height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows keep their fourth byte
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.rgba[size_t(y) * image.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> BuildStoredZip(const std::vector<ArchiveEntry>& entries) {
    std::vector<uint8_t> out, directory;
    for (const ArchiveEntry& e : entries) {
        const uint32_t crc = static_cast<uint32_t>(crc32(0, e.bytes.data(), static_cast<uInt>(e.bytes.size())));
        const uint32_t size = static_cast<uint32_t>(e.bytes.size());
        // Taken before the local header goes in, as the directory must point at that header. After
        // a first entry with a 5-byte name and 100 bytes of data, the next offset is 30 + 5 + 100
        // = 135.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint16_t nameLength = static_cast<uint16_t>(e.name.size());

        Put32(out, 0x04034b50);
        Put16(out, 10);  // version needed: 1.0, stored
        Put16(out, 0);   // flags
        Put16(out, 0);   // method: stored
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, crc);
        // Compressed size, then uncompressed: equal because the entry is stored.
        Put32(out, size);
        Put32(out, size);
        Put16(out, nameLength);
        Put16(out, 0);  // extra field
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());

        Put32(directory, 0x02014b50);
        // The high byte, 3 for Unix, tells readers to look for file mode bits in the top half of
        // the external attributes.
        Put16(directory, 0x031E);  // made by: Unix, 3.0
        Put16(directory, 10);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, kDosTime);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, nameLength);
        Put16(directory, 0);               // extra field
        Put16(directory, 0);               // comment
        Put16(directory, 0);               // disk
        Put16(directory, 0);               // internal attributes
        Put32(directory, 0100644u << 16);  // external attributes: a regular file, rw-r--r--
        Put32(directory, offset);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    // Read before the append below, which moves the end of out.
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(entries.size()));
    Put16(out, static_cast<uint16_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);  // comment
    return out;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary.string();
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    // fclose stands first in the test so that the file is closed even after a failed write; a
    // close can itself report a write error.
    if (std::fclose(file) != 0 || !written) {
        std::remove(temporary.c_str());
        error = "cannot write " + temporary.string();
        return false;
    }
    std::error_code ec;
    // Until this succeeds, an existing file at path keeps its old content.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        error = "cannot rename to " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace skins
