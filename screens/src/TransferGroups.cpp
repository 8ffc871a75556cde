// The group rows of the fish transfer lists and their sort key.
#include "TransferGroups.h"

#include <utility>

#include "win32/format.h"

// Folds a fish list into one row per name, sorts the rows by a hash of the name and prints them as
// lines. BuildTransferGroups must run before FormatTransferList, and its rows borrow names and
// indexes from the fish list, so they have to be rebuilt after that list changes. The hash adds
// each character and multiplies by 4, wrapping at 32 bits: "AB" gives 65 * 4 = 260, then (260 +
// 66) * 4 = 1304.
uint32_t HashWideString(const WCHAR* text, int32_t* length) {
    uint32_t hash = 0;
    int32_t n = 0;
    if (text)
        for (; text[n]; ++n) hash = (hash + static_cast<uint32_t>(text[n])) * 4u;
    if (length) *length = n;
    return hash;
}

namespace {

bool SameName(const WCHAR* a, const WCHAR* b, size_t cap) {
    for (size_t i = 0; i < cap; ++i) {
        if (a[i] != b[i]) return false;
        if (!a[i]) return true;
    }
    return true;
}

}  // namespace

void BuildTransferGroups(const RecordList<FishRecord>& fish, std::vector<TransferGroup>& groups) {
    constexpr size_t kNameUnits = sizeof(FishRecord::name) / sizeof(WCHAR);
    groups.clear();
    for (size_t i = 0; i < fish.size(); ++i) {
        const WCHAR* name = fish[i]->name;
        bool found = false;
        for (TransferGroup& g : groups) {
            if (SameName(g.name, name, kNameUnits)) {
                ++g.count;
                found = true;
                break;
            }
        }
        // Keeps the index of the first fish with this name, the one a row stands for when it is
        // previewed or moved.
        if (!found) groups.push_back({name, 1, static_cast<int32_t>(i)});
    }
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 1; i < groups.size(); ++i) {
            const int32_t a = static_cast<int32_t>(HashWideString(groups[i - 1].name, nullptr));
            const int32_t b = static_cast<int32_t>(HashWideString(groups[i].name, nullptr));
            // Only a strictly greater hash swaps; equal ones stay put, otherwise the loop would
            // never end.
            if (a > b) {
                std::swap(groups[i - 1], groups[i]);
                swapped = true;
            }
        }
    }
}

void FormatTransferList(const std::vector<TransferGroup>& groups, const WCHAR* emptyText, WCHAR* out, size_t cap) {
    if (!out || cap == 0) return;
    out[0] = 0;
    if (groups.empty()) {
        win32::FormatW(out, cap, u"%s", emptyText ? emptyText : u"");
        return;
    }
    size_t used = 0;
    // used + 1 < cap leaves room for the line break and its closing zero.
    for (size_t i = 0; i < groups.size() && used + 1 < cap; ++i) {
        if (i > 0) {
            out[used++] = u'\n';
            out[used] = 0;
        }
        const int written = win32::FormatW(out + used, cap - used, u"%d x %s", groups[i].count, groups[i].name);
        if (written < 0) break;
        used += static_cast<size_t>(written);
    }
}
