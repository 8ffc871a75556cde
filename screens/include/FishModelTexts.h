// The texts of a fish model file beyond its display name: the zoological name and the description. The
// 576-unit name field of the model header holds three slots: the display name (units 0..63), the
// zoological name (64..127) and the description (128..575), each ending at its terminator or its slot.
#pragma once

#include <cstdio>
#include <string>

struct FishModelTexts {
    std::u16string name, zooName, description;
};

// Reads the header's kind and name field from the start of the file; false (texts empty) when the file is
// too short or is not a fish model.
bool ReadFishModelTexts(FILE* file, FishModelTexts* out);
