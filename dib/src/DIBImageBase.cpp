#include "DIBImageBase.h"

#include <cstdio>
#include <cstring>

#include <memory>
#include <vector>

#include "Journal.h"

namespace {

const WCHAR kLoadFailed[] = u"LoadBitmapFromBMPFile: Aborting: Unable to load image";

// The kind a path's last four characters name; DIBIMAGE_NONE for a short path or another ending.
int32_t KindFromPath(const WCHAR* path) {
    const int length = lstrlenW(path);
    if (length < 5) return DIBIMAGE_NONE;
    const WCHAR* ending = path + length - 4;
    if (_wcsicmp(ending, u".bmp") == 0) return DIBIMAGE_BMP;
    if (_wcsicmp(ending, u".png") == 0) return DIBIMAGE_PNG;
    if (_wcsicmp(ending, u".avi") == 0) return DIBIMAGE_AVI;
    return DIBIMAGE_NONE;
}

// A 256-entry logical palette from the colour table of a DIB section of 8 bits or fewer.
HPALETTE PaletteFromColorTable(HDC dc, HBITMAP bitmap) {
    RGBQUAD colours[256] = {};
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    if (!previous) return nullptr;
    GetDIBColorTable(dc, 0, 256, colours);
    SelectObject(dc, previous);
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        logical->palPalEntry[i].peRed = colours[i].rgbRed;
        logical->palPalEntry[i].peGreen = colours[i].rgbGreen;
        logical->palPalEntry[i].peBlue = colours[i].rgbBlue;
        logical->palPalEntry[i].peFlags = 0;
    }
    return CreatePalette(logical);
}

}  // namespace

CDIBImageBase::~CDIBImageBase() { Release(); }

void CDIBImageBase::Release() {
    if (!m_bBorrowed) {
        if (m_hBitmap) DeleteObject(m_hBitmap);
        if (m_hPalette) DeleteObject(m_hPalette);
    }
    m_hBitmap = nullptr;
    m_hPalette = nullptr;
    m_bBorrowed = false;
    m_nKind = DIBIMAGE_NONE;
    m_nWidth = 0;
    m_nHeight = 0;
}

int32_t CDIBImageBase::ReadBitmapSize() {
    BITMAP info{};
    if (!m_hBitmap || GetObject(m_hBitmap, sizeof info, &info) == 0) {
        m_nWidth = 0;
        m_nHeight = 0;
        return 0;
    }
    m_nWidth = info.bmWidth;
    m_nHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    return info.bmPlanes * info.bmBitsPixel;
}

bool CDIBImageBase::LoadFromResource(HMODULE module, int32_t resourceId) {
    Release();
    m_nKind = DIBIMAGE_BMP;
    m_bPerPixelAlpha = false;
    if (!LoadBitmapFromBMPFile(module, MAKEINTRESOURCEW(resourceId), &m_hBitmap, &m_hPalette, true)) {
        m_nKind = DIBIMAGE_NONE;
        return false;
    }
    ReadBitmapSize();
    return true;
}

namespace {

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Whether the PNG file has an alpha channel or a transparency chunk; the loader makes every picture a 32-bit
// bitmap, so the colour type is read here. A header that cannot be read counts as alpha.
bool PngFileHasAlpha(const WCHAR* path) {
    FILE* file = _wfopen(path, u"rb");
    if (!file) return true;
    bool alpha = true;
    uint8_t head[8 + 8 + 13];
    if (fread(head, 1, sizeof head, file) == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0) {
        const uint8_t colourType = head[16 + 9];
        alpha = colourType == 4 || colourType == 6;
        // The chunks before the image data may hold a transparency chunk.
        long at = 8 + 8 + long(Be32(head + 8)) + 4;
        uint8_t chunk[8];
        while (!alpha && fseek(file, at, SEEK_SET) == 0 && fread(chunk, 1, 8, file) == 8) {
            if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0) break;
            if (std::memcmp(chunk + 4, "tRNS", 4) == 0) alpha = true;
            const uint32_t length = Be32(chunk);
            if (length > 0x7FFFFFFFu - 12u) break;
            at += 8 + long(length) + 4;
        }
    }
    fclose(file);
    return alpha;
}

}  // namespace

bool CDIBImageBase::LoadFromFile(const WCHAR* path, CPNGFileManager* imageManager) {
    Release();
    const int32_t kind = path ? KindFromPath(path) : DIBIMAGE_NONE;
    if (kind == DIBIMAGE_NONE) return false;
    m_nKind = kind;
    if (kind == DIBIMAGE_BMP) {
        m_bPerPixelAlpha = false;
        if (!LoadBitmapFromBMPFile(nullptr, path, &m_hBitmap, &m_hPalette, false)) {
            m_nKind = DIBIMAGE_NONE;
            return false;
        }
        ReadBitmapSize();
        return true;
    }
    if (kind == DIBIMAGE_PNG) {
        std::unique_ptr<CPNGFileManager> ownManager;
        if (!imageManager) {
            ownManager = std::make_unique<CPNGFileManager>();
            if (!ownManager->Init(u"dlls")) {
                m_nKind = DIBIMAGE_NONE;
                return false;
            }
            imageManager = ownManager.get();
        }
        PNGImageRecord record{};
        if (!imageManager->Load(path, &record, 0)) {
            m_nKind = DIBIMAGE_NONE;
            return false;
        }
        m_hBitmap = record.bitmap;
        m_hPalette = nullptr;
        m_bPerPixelAlpha = ReadBitmapSize() >= 32 && PngFileHasAlpha(path);
        return true;
    }
    return false;  // a movie is recognised but never loaded
}

bool CDIBImageBase::LoadBitmapFromBMPFile(HMODULE module, const WCHAR* resourceOrPath, HBITMAP* bitmap,
                                          HPALETTE* palette, bool fromResource) {
    UINT flags = LR_CREATEDIBSECTION | LR_DEFAULTSIZE;
    if (!module) flags |= LR_LOADFROMFILE;
    const HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(module, resourceOrPath, IMAGE_BITMAP, 0, 0, flags));
    if (!loaded) {
        if (fromResource)
            g_Journal.Writef(JL_ERROR, u"%s: Res# %d", kLoadFailed,
                             static_cast<int32_t>(reinterpret_cast<uintptr_t>(resourceOrPath)));
        else
            g_Journal.Writef(JL_ERROR, u"%s: File '%s'", kLoadFailed, resourceOrPath ? resourceOrPath : u"");
        return false;
    }
    HPALETTE made = nullptr;
    DIBSECTION section{};
    if (GetObject(loaded, sizeof section, &section) != 0) {
        if (HDC dc = CreateCompatibleDC(nullptr)) {
            if (section.dsBm.bmPlanes * section.dsBm.bmBitsPixel > 8)
                made = CreateHalftonePalette(dc);
            else
                made = PaletteFromColorTable(dc, loaded);
            DeleteDC(dc);
        }
    }
    *bitmap = loaded;
    *palette = made;
    return true;
}

void CDIBImageBase::DrawFrame(HDC dc, COLORREF colour, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const HPEN pen = CreatePen(PS_SOLID, 1, colour);
    if (!pen) return;
    const HGDIOBJ previousPen = SelectObject(dc, pen);
    POINT previous{};
    MoveToEx(dc, left, top, &previous);
    LineTo(dc, right - 1, top);
    LineTo(dc, right - 1, bottom - 1);
    LineTo(dc, left, bottom - 1);
    LineTo(dc, left, top);
    MoveToEx(dc, previous.x, previous.y, nullptr);
    if (previousPen) SelectObject(dc, previousPen);
    DeleteObject(pen);
}
