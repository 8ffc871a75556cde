// What the photo and album screens read of the photo folder: the thumbnails' names and the pictures' sizes.
#include <cstdio>
#include <cstring>

#include "AquariumApp.h"
#include "win32/files.h"

namespace {

// "screenshot" + the thumbnail's name less "thumb" must fit a slot as well.
constexpr size_t kPhotoNameExtra = 5;
constexpr int32_t kMaxPictureSide = 16384;

int32_t Get32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

int32_t CAquariumApp::FindAlbumThumbnails(std::vector<std::u16string>* names) {
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(u"thumb_*.bmp", &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    int32_t count = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const size_t length = std::char_traits<char16_t>::length(found.cFileName);
        if (length + kPhotoNameExtra >= size_t(kAlbumNameCells)) continue;
        if (names) names->emplace_back(found.cFileName, length);
        ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

bool CAquariumApp::ReadBitmapFileSize(const WCHAR* fileName, int32_t* width, int32_t* height) {
    FILE* file = _wfopen(fileName, u"rb");
    if (!file) return false;
    uint8_t headers[54] = {};
    const bool read = std::fread(headers, 1, sizeof headers, file) == sizeof headers;
    std::fclose(file);
    if (!read || headers[0] != 'B' || headers[1] != 'M' || Get32(headers + 14) < 40) return false;
    const int32_t w = Get32(headers + 18);
    int32_t h = Get32(headers + 22);
    if (h < 0 && h > -kMaxPictureSide - 1) h = -h;  // top-down rows
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    *width = w;
    *height = h;
    return true;
}
