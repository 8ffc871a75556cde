// The files of a photo: the 32-bit capture that the device layer saves, and the 24-bit photo and the
// 32-bit thumbnail made from it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "win32/types.h"

inline constexpr uint32_t kBitmapHeadersSize = 54;  // 14-byte file header + 40-byte information header
inline constexpr int32_t kThumbnailStep = 128;

// A capture read back: its two headers as they are in the file, and its rows in file order (bottom-up),
// 4 bytes a pixel (blue, green, red, alpha).
struct CaptureImage {
    uint8_t headers[kBitmapHeadersSize] = {};
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// Reads a capture from the start of a file: 'BM', pixels right after the 54 header bytes, a 40-byte
// information header, one plane, 32 bits a pixel, no compression, width and height above 0 and the whole
// pixel data present. False for anything else.
bool ReadCapture(FILE* file, CaptureImage* capture);
// The same from a file opened by name ("rb").
bool ReadCaptureFile(const WCHAR* fileName, CaptureImage* capture);

// The 24-bit photo: the capture's headers with file size, bits a pixel, image size and resolutions
// replaced; each row's blue, green and red bytes, then (width mod 4) bytes of 0xFF.
std::vector<uint8_t> BuildPhotoFile(const CaptureImage& capture);

// The thumbnail step s = max(width / 128, height / 128) + 1 and the thumbnail size (width / s, height / s).
void ThumbnailSize(int32_t width, int32_t height, int32_t* step, int32_t* thumbWidth, int32_t* thumbHeight);

// The 32-bit thumbnail: row r is source row r x s, column c its pixel (c + 1) x s - 1.
std::vector<uint8_t> BuildThumbnailFile(const CaptureImage& capture);
