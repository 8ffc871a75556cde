// LoadImage and LoadBitmap for bitmaps from BMP files and bitmap resources.
#include "gdi/images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "bmp_reader.h"
#include "pixels.h"
#include "win32/path.h"
#include "win32/resources.h"

using namespace gdi;

namespace {

constexpr off_t kMaxFile = 1 << 30;

DWORD ErrorFromErrno(int e) {
    switch (e) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        default: return ERROR_FILE_NOT_FOUND;
    }
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, DWORD* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = ErrorFromErrno(errno);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFile;
    if (!ok) *error = ERROR_BAD_FORMAT;
    if (ok) {
        out->resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out->size()) {
            const ssize_t n = read(fd, out->data() + done, out->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        out->resize(done);  // a file that shrank reads as what is there; the parser checks sizes
    }
    close(fd);
    return ok;
}

// A copy of the image at another size, nearest pixel, same format.
std::shared_ptr<Bitmap> Resized(const Bitmap& src, int width, int height) {
    auto out = MakeBitmap(width, height, src.bpp, true, src.topDown);
    if (!out) return nullptr;
    out->compression = src.compression;
    std::copy(src.masks, src.masks + 3, out->masks);
    out->plain32 = src.plain32;
    out->colors = src.colors;
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * src.height /
                                        (2 * static_cast<int64_t>(height)));
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * src.width /
                                            (2 * static_cast<int64_t>(width)));
            WriteRaw(*out, x, y, ReadRaw(src, sx, sy));
        }
    }
    return out;
}

// The screen-format (32-bit) device bitmap of an image.
std::shared_ptr<Bitmap> ToDevice(const Bitmap& src) {
    auto out = MakeBitmap(src.width, src.height, 32, false, true);
    if (!out) return nullptr;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) WriteRaw(*out, x, y, RawToBgra(src, ReadRaw(src, x, y)));
    return out;
}

}  // namespace

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags) {
    const UINT unsupported = LR_MONOCHROME | LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS | LR_VGACOLOR;
    if (type != IMAGE_BITMAP || (flags & unsupported) || !name || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Bitmap> bitmap;
    DWORD error = ERROR_BAD_FORMAT;
    if (flags & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(win32::ToPosixPath(name), &bytes, &error)) bitmap = ReadBmp(bytes, true, &error);
    } else {
        if (!instance) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);  // the system's own bitmaps are not provided
            return nullptr;
        }
        std::optional<std::span<const BYTE>> bytes = win32::FindResourceBytes(instance, RT_BITMAP, name);
        if (!bytes) return nullptr;  // the resource reader has set the error
        bitmap = ReadBmp(*bytes, false, &error);
    }
    if (bitmap && ((width && width != bitmap->width) || (height && height != bitmap->height))) {
        bitmap = Resized(*bitmap, width ? width : bitmap->width, height ? height : bitmap->height);
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (bitmap && !(flags & LR_CREATEDIBSECTION)) {
        bitmap = ToDevice(*bitmap);
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!bitmap) {
        SetLastError(error);
        return nullptr;
    }
    return Register(bitmap);
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0));
}
