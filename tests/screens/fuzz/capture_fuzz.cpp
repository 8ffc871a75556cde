// libFuzzer target of the photo capture reader: the input is the capture file. A capture that reads
// must give a photo and a thumbnail of exactly the sizes their headers state.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PhotoFiles.h"

namespace {

uint32_t Field(const std::vector<uint8_t>& file, size_t at) {
    uint32_t v;
    std::memcpy(&v, &file[at], 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size ? size : 1, "rb");
    if (!file) return 0;
    if (size == 0) fgetc(file);
    CaptureImage capture;
    const bool ok = ReadCapture(file, &capture);
    fclose(file);
    if (!ok) return 0;
    if (capture.width <= 0 || capture.height <= 0 ||
        capture.pixels.size() != size_t(capture.width) * size_t(capture.height) * 4)
        abort();
    const std::vector<uint8_t> photo = BuildPhotoFile(capture);
    const size_t row = size_t(capture.width) * 3 + size_t(capture.width) % 4;
    if (photo.size() != 54 + row * size_t(capture.height) || Field(photo, 2) != photo.size()) abort();
    const std::vector<uint8_t> thumb = BuildThumbnailFile(capture);
    const uint32_t w = Field(thumb, 18), h = Field(thumb, 22);
    if (w == 0 && h == 0) abort();
    if (thumb.size() != 54 + size_t(w) * h * 4 || Field(thumb, 2) != thumb.size() || Field(thumb, 34) != w * h * 4)
        abort();
    return 0;
}
