// libFuzzer target: PNG decoding into heap pixels, as the image loader does into a DIB section.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PngDecode.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
};

bool ReadInput(void* context, uint8_t* buffer, size_t n) {
    auto* in = static_cast<Input*>(context);
    if (n > in->size) return false;
    std::memcpy(buffer, in->data, n);
    in->data += n;
    in->size -= n;
    return true;
}

struct Heap {
    uint8_t* bits = nullptr;
    size_t bytes = 0;
};

uint8_t* Allocate(void* context, uint32_t width, uint32_t height) {
    auto* heap = static_cast<Heap*>(context);
    heap->bytes = size_t{width} * height * 4;
    heap->bits = static_cast<uint8_t*>(std::malloc(heap->bytes));
    return heap->bits;
}

void Release(void* context) {
    auto* heap = static_cast<Heap*>(context);
    std::free(heap->bits);
    heap->bits = nullptr;
}

constexpr uint32_t kMaxDimension = 1024;  // keeps each run small; the limit itself is what matters

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    Heap heap;
    pictavo::PixelSink sink{&heap, Allocate, Release};
    pictavo::DecodedImage image;
    char error[64];
    if (pictavo::DecodePng(ReadInput, &in, sink, kMaxDimension, size, &image, error, sizeof error)) {
        if (image.bits != heap.bits || image.width == 0 || image.height == 0 || image.width > kMaxDimension ||
            image.height > kMaxDimension || size_t{image.width} * image.height * 4 != heap.bytes)
            __builtin_trap();
        // Every pixel byte must be inside the allocation (ASan checks the reads).
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < heap.bytes; ++i) sum = static_cast<uint8_t>(sum + image.bits[i]);
        std::free(heap.bits);
    } else {
        if (heap.bits != nullptr) __builtin_trap();  // a failed decode must give its pixels back
        if (std::memchr(error, 0, sizeof error) == nullptr || error[0] == 0) __builtin_trap();
    }
    return 0;
}
