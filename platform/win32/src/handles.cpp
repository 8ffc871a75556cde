#include "win32/handles.h"

#include <mutex>
#include <vector>

namespace win32 {

namespace {

// Handle value: (generation << 20) | ((slot + 1) << 2). Slots below 2^18 - 1, generations 1..1023.
constexpr uintptr_t kSlotBits = 18;
constexpr uintptr_t kMaxSlots = (uintptr_t(1) << kSlotBits) - 1;
constexpr uintptr_t kGenerationMask = 0x3FF;

struct Slot {
    std::shared_ptr<HandleObject> object;
    uint32_t generation = 1;
};

struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

Table& TheTable() {
    static Table* table = new Table;  // never destroyed: handles may be closed by static destructors
    return *table;
}

HANDLE Encode(size_t slot, uint32_t generation) {
    return reinterpret_cast<HANDLE>((uintptr_t(generation) << (kSlotBits + 2)) | ((uintptr_t(slot) + 1) << 2));
}

// The slot a handle value names when it is live (generation matches and an object is held), else -1.
ptrdiff_t Decode(const Table& table, HANDLE handle) {
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    if (v == 0 || (v & 3) != 0 || (v >> (kSlotBits + 2 + 10)) != 0) return -1;
    uintptr_t slotPlusOne = (v >> 2) & kMaxSlots;
    uint32_t generation = static_cast<uint32_t>(v >> (kSlotBits + 2));
    if (slotPlusOne == 0 || slotPlusOne > table.slots.size()) return -1;
    const Slot& s = table.slots[slotPlusOne - 1];
    if (!s.object || s.generation != generation) return -1;
    return static_cast<ptrdiff_t>(slotPlusOne - 1);
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object) {
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    size_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else if (t.slots.size() < kMaxSlots) {
        slot = t.slots.size();
        t.slots.emplace_back();
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    t.slots[slot].object = std::move(object);
    ++t.live;
    return Encode(slot, t.slots[slot].generation);
}

HANDLE RegisterHandle(std::function<void()> onClose) {
    return RegisterHandle(std::make_shared<CallbackHandleObject>(std::move(onClose)));
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    ptrdiff_t slot = Decode(t, handle);
    if (slot < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return t.slots[slot].object;
}

bool RemoveHandle(HANDLE handle, const std::function<bool(const HandleObject&)>& accept) {
    std::shared_ptr<HandleObject> closing;  // released after the lock, so a destructor may use the table
    {
        Table& t = TheTable();
        std::lock_guard<std::mutex> guard(t.lock);
        ptrdiff_t slot = Decode(t, handle);
        if (slot < 0 || !accept(*t.slots[slot].object)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        Slot& s = t.slots[slot];
        closing = std::move(s.object);
        s.object.reset();
        s.generation = (s.generation & kGenerationMask) + 1;
        if (s.generation > kGenerationMask) s.generation = 1;
        t.freeSlots.push_back(static_cast<uint32_t>(slot));
        --t.live;
    }
    return true;
}

size_t LiveHandleCount() {
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.live;
}

}  // namespace win32

BOOL CloseHandle(HANDLE handle) {
    return win32::RemoveHandle(handle, [](const win32::HandleObject& o) { return o.ClosedByCloseHandle(); }) ? TRUE
                                                                                                             : FALSE;
}
