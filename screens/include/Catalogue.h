// One entry of a content catalogue: what the screens need of a model or an image set without loading it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win32/types.h"

struct CatalogueEntry {
    int32_t id = 0;
    int32_t price = 0;
    int32_t kind = 11;  // EModelCategory: 0 fish, 1 basic, 2 tank, 3 plant; 11 image sets
    int32_t equipmentType = 0;
    int32_t equipmentValue = 0;
    float sizeX = 0, sizeY = 0, sizeZ = 0;
    int32_t followParentDays = 0;
    uint8_t hasJuvenileModel = 0;
    uint8_t hasFemaleModel = 0;
    WCHAR path[64] = {};
    WCHAR name[64] = {};
};

// A catalogue owns its entries, in load order.
using CatalogueList = std::vector<std::unique_ptr<CatalogueEntry>>;
