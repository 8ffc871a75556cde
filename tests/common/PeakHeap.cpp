// The process's malloc family, counted: every block the C library hands out (operator new included) is
// added to the live total while a measure runs, and the highest total is kept. A request that would take
// the total past the ceiling is refused (a null block), so that a reader which over-allocates shows in
// the peak instead of taking the machine's memory.
#include "PeakHeap.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};
int64_t g_ceiling = 0;

// Whether a request of size bytes stays under the ceiling; a refused one still counts in the peak.
bool Admit(size_t size) {
    if (!g_counting.load(std::memory_order_relaxed)) return true;
    const int64_t wanted = g_live.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (wanted > peak && !g_peak.compare_exchange_weak(peak, wanted)) {
    }
    return size <= static_cast<size_t>(g_ceiling) && wanted <= g_ceiling;
}

void* Counted(void* block) {
    if (block && g_counting.load(std::memory_order_relaxed))
        g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void Uncount(void* block) {
    if (block && g_counting.load(std::memory_order_relaxed))
        g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    if (!Admit(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    if (!Admit(count * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    if (!Admit(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    Uncount(block);
    void* moved = __libc_realloc(block, size);
    if (!moved && size) return Counted(block);  // the old block stays
    return Counted(moved);
}

void free(void* block) {
    Uncount(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
    if (!Admit(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

}  // extern "C"

namespace peakheap {

void Begin(int64_t ceiling) {
    g_ceiling = ceiling;
    g_live = 0;
    g_peak = 0;
    g_counting = true;
}

int64_t End() {
    g_counting = false;
    return g_peak.load();
}

}  // namespace peakheap
