// The three texts of a fish model header's name field.
#include "FishModelTexts.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads the fixed-size start of a fish model and cuts its text field into name, zoo name and
// description. With a valid out, any failure leaves all three texts empty.
constexpr size_t kKindBytes = 4;
constexpr size_t kNameOffset = 8;
constexpr size_t kNameUnits = 576;
constexpr size_t kSlots[3][2] = {{0, 64}, {64, 64}, {128, 448}};

// Units are stored low byte first. A text ends at the first zero or, without one, at the end of
// its slot.
std::u16string Slot(const uint8_t* field, size_t start, size_t units) {
    std::u16string text;
    for (size_t i = start; i < start + units; ++i) {
        const char16_t c = static_cast<char16_t>(field[2 * i] | (field[2 * i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace

bool ReadFishModelTexts(FILE* file, FishModelTexts* out) {
    if (!out) return false;
    *out = {};
    if (!file) return false;
    // 8 + 2 * 576 = 1160 bytes; a shorter read fails.
    uint8_t head[kNameOffset + 2 * kNameUnits];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
    int32_t kind = 0;
    std::memcpy(&kind, head, kKindBytes);
    if (kind != 0) return false;
    const uint8_t* field = head + kNameOffset;
    out->name = Slot(field, kSlots[0][0], kSlots[0][1]);
    out->zooName = Slot(field, kSlots[1][0], kSlots[1][1]);
    out->description = Slot(field, kSlots[2][0], kSlots[2][1]);
    return true;
}
