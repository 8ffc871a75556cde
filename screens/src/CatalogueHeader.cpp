// The header fields of the catalogues, at fixed byte offsets from the start of each file.
#include "CatalogueHeader.h"

#include <cstring>
#include <vector>

namespace catalogue {

namespace {

// Offsets in every model header.
constexpr size_t kKindAt = 0, kIdAt = 4, kNameAt = 8, kPriceAt = 1160;
// Counted in two-byte characters: 576 of them from offset 8 end at 1160, where the price begins.
constexpr size_t kNameChars = 576;
constexpr size_t kModelScaleAt = 1200;
constexpr size_t kWaterLevelAt = 6064;
constexpr size_t kFootprintMinXAt = 6072, kFootprintMinZAt = 6080;
constexpr size_t kFootprintMaxXAt = 6084, kFootprintMaxYAt = 6088, kFootprintMaxZAt = 6092;
constexpr size_t kEquipmentTypeAt = 6108, kEquipmentValueAt = 6112;
// A tank's box.
constexpr size_t kTankMinXAt = 6128, kTankMinZAt = 6136, kTankMaxXAt = 6140, kTankMaxZAt = 6148;
// The species block behind the fish header.
constexpr size_t kSpeciesAt = 8376;
// Only fish headers are read this far, to offsets 8512 and 8612.
constexpr size_t kFollowParentDaysAt = kSpeciesAt + 136, kStandardSizeAt = kSpeciesAt + 236;
// The name of an image set.
constexpr size_t kSetNameAt = 4, kSetNameChars = 64;

constexpr float kSizeFactorStep = 0.00006103515625f;  // 1 / 16384

// Copies the bytes because an offset need not be aligned for T. There is no range check: the block
// has to reach offset + sizeof(T).
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T v;
    memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Reads from the file's current position; a null file or a short read gives false.
bool ReadBlock(FILE* file, size_t size, std::vector<uint8_t>& out) {
    out.resize(size);
    return file && fread(out.data(), 1, size, file) == size;
}

void NameFrom(const std::vector<uint8_t>& bytes, size_t offset, size_t chars, WCHAR (&out)[64]) {
    std::vector<WCHAR> field(chars);
    memcpy(field.data(), bytes.data() + offset, chars * sizeof(WCHAR));
    CopyDisplayName(field.data(), chars, out);
}

}  // namespace

// Judges by the fourth character from the end, the first letter of a four-letter extension:
// "a.bxyz" gives 1. Any other letter counts as a tank, 2; names under four characters give -1.
int32_t KindFromFileName(const WCHAR* name) {
    size_t n = 0;
    while (name[n]) ++n;
    if (n < 4) return -1;
    switch (name[n - 4]) {
        case u'f':
        case u'F': return 0;
        case u'b':
        case u'B': return 1;
        case u'p':
        case u'P': return 3;
        default: return 2;
    }
}

size_t HeaderBytesOfKind(int32_t kind) {
    switch (kind) {
        case 2: return kTankHeaderBytes;
        case 0: return kFishHeaderBytes;
        default: return kOtherHeaderBytes;
    }
}

// Works on a copy, so a failed read leaves the entry untouched, and fields not set here keep their
// earlier values.
bool ReadModelHeader(FILE* file, int32_t kind, CatalogueEntry& entry) {
    std::vector<uint8_t> h;
    if (!ReadBlock(file, HeaderBytesOfKind(kind), h)) return false;
    // The expected kind chose the block size and the offsets, so the file has to agree with it.
    if (At<int32_t>(h, kKindAt) != kind) return false;

    CatalogueEntry e = entry;
    e.id = At<int32_t>(h, kIdAt);
    e.price = At<int32_t>(h, kPriceAt);
    e.kind = kind;
    e.equipmentType = At<int32_t>(h, kEquipmentTypeAt);
    e.equipmentValue = At<int32_t>(h, kEquipmentValueAt);
    e.followParentDays = 0;
    e.hasJuvenileModel = 0;
    e.hasFemaleModel = 0;
    NameFrom(h, kNameAt, kNameChars, e.name);
    switch (kind) {
        case 2:
            e.sizeX = At<float>(h, kTankMaxXAt) - At<float>(h, kTankMinXAt);
            // A tank's height is its water level, not the top of its box.
            e.sizeY = At<float>(h, kWaterLevelAt);
            e.sizeZ = At<float>(h, kTankMaxZAt) - At<float>(h, kTankMinZAt);
            break;
        case 0: {
            // The stored size is in steps of 1/16384: 8192 with a model scale of 2.0 gives 0.5 *
            // 2.0 = 1.0 on all three axes.
            const float size = static_cast<float>(At<int32_t>(h, kStandardSizeAt)) * kSizeFactorStep *
                               At<float>(h, kModelScaleAt);
            e.sizeX = e.sizeY = e.sizeZ = size;
            e.followParentDays = At<int32_t>(h, kFollowParentDaysAt);
            break;
        }
        default:
            e.sizeX = At<float>(h, kFootprintMaxXAt) - At<float>(h, kFootprintMinXAt);
            // The height is measured from zero, not from a lower edge.
            e.sizeY = At<float>(h, kFootprintMaxYAt);
            e.sizeZ = At<float>(h, kFootprintMaxZAt) - At<float>(h, kFootprintMinZAt);
            break;
    }
    entry = e;
    return true;
}

// Replaces only the name.
bool ReadImageSetHead(FILE* file, CatalogueEntry& entry) {
    std::vector<uint8_t> h;
    if (!ReadBlock(file, kImageSetHeadBytes, h)) return false;
    NameFrom(h, kSetNameAt, kSetNameChars, entry.name);
    return true;
}

// Swaps the last five characters, a dot and four letters, for the suffix: "abc.fxyz" with
// "_2.fxyz" gives "abc_2.fxyz".
bool VariantPath(const WCHAR* path, const WCHAR* suffix, WCHAR (&out)[64]) {
    size_t n = 0, m = 0;
    while (path[n]) ++n;
    while (suffix[m]) ++m;
    // The length test comes first because n - 5 is unsigned and would wrap. The result may have 63
    // characters, leaving one cell for the terminator; on failure out is not written.
    if (n < 5 || n - 5 + m >= 64) return false;
    for (size_t i = 0; i < n - 5; ++i) out[i] = path[i];
    for (size_t i = 0; i < m; ++i) out[n - 5 + i] = suffix[i];
    out[n - 5 + m] = 0;
    return true;
}

void CopyDisplayName(const WCHAR* field, size_t fieldChars, WCHAR (&out)[64]) {
    size_t n = 0;
    // The field may lack a terminator, so the index is checked before the character is read. A
    // full 64-character name loses its last character.
    while (n < fieldChars && n < 63 && field[n]) {
        out[n] = field[n];
        ++n;
    }
    out[n] = 0;
}

}  // namespace catalogue
