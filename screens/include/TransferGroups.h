// The rows of the fish transfer lists: fish of the same name grouped into one row, the rows ordered by
// the hash of their names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "UserData.h"
#include "win32/win32.h"

struct TransferGroup {
    const WCHAR* name = nullptr;  // the name of the group's first fish (points into its record)
    int32_t count = 0;            // fish with exactly that name
    int32_t first = 0;            // list position of the first of them
};

// Over the UTF-16 units of a terminated text: hash = (hash + unit) x 4 for each unit, wrapping in 32 bits;
// *length (when given) = the number of units. An empty or missing text gives 0 and 0.
uint32_t HashWideString(const WCHAR* text, int32_t* length);

// One group per distinct name in list order, then sorted by hash (signed, ascending; a stable exchange
// sort, so equal hashes keep their order).
void BuildTransferGroups(const RecordList<FishRecord>& fish, std::vector<TransferGroup>& groups);

// "%d x %s" per group, joined with "\n", into out (at most cap units with the terminator); emptyText when
// there is no group.
void FormatTransferList(const std::vector<TransferGroup>& groups, const WCHAR* emptyText, WCHAR* out, size_t cap);
