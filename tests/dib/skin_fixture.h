// What the skin and image tests share: surfaces to draw on, pictures whose pixels tell where they came
// from, fixture skin archives, and the two libraries bound from the program folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CofferManager.h"
#include "DIBSkin.h"
#include "PNGFileManager.h"
#include "TempDir.h"
#include "gdi/gdi.h"
#include "skin_files.h"
#include "win32/utf.h"
#include "win32/win32.h"

inline std::u16string Wide(const std::filesystem::path& p) { return win32::Utf8ToUtf16(p.string()); }

inline const std::u16string& DllFolder() {
    static const std::u16string folder = Wide(std::filesystem::path(AQUA_PROGRAM_DIR) / "dlls");
    return folder;
}

// A 32-bit top-down DIB section selected into its own memory DC, with a scratch DC for the skin.
class Surface {
public:
    Surface(int width, int height, uint32_t fill = 0x11111111) : m_width(width), m_height(height) {
        void* bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = gdi::CreateTopDownDib(m_dc, width, height, &bits);
        m_bits = static_cast<uint32_t*>(bits);
        m_old = SelectObject(m_dc, m_bitmap);
        m_scratch = CreateCompatibleDC(m_dc);
        EXPECT_TRUE(m_dc && m_bitmap && m_bits && m_old && m_scratch);
        Fill(fill);
    }
    ~Surface() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
        DeleteDC(m_scratch);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC dc() const { return m_dc; }
    HDC scratch() const { return m_scratch; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    uint32_t& At(int x, int y) { return m_bits[y * m_width + x]; }
    void Fill(uint32_t v) {
        for (int i = 0; i < m_width * m_height; ++i) m_bits[i] = v;
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> pixels(static_cast<size_t>(m_width) * m_height);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = m_bits[i];
        return pixels;
    }

private:
    int m_width, m_height;
    HDC m_dc = nullptr, m_scratch = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

// An opaque picture whose pixel (x, y) of picture `id` is red 8x + 3, green 8y + 3, blue id.
inline uint32_t Coded(int id, int x, int y) {
    return 0xFF000000u | (uint32_t(8 * x + 3) << 16) | (uint32_t(8 * y + 3) << 8) | uint32_t(id);
}
inline int IdOf(uint32_t pixel) { return int(pixel & 0xFF); }

inline skins::RgbaImage CodedPicture(int id, int width, int height) {
    skins::RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
            const uint32_t v = Coded(id, x, y);
            p[0] = uint8_t(v >> 16);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v);
            p[3] = 255;
        }
    return image;
}

inline skins::RgbaImage SolidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    skins::RgbaImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, a});
    return image;
}

// A skin archive in folder: "skin.ini" with the given text (left out when null), then the pictures.
inline std::filesystem::path WriteSkinArchive(const std::filesystem::path& folder, const char* ini,
                                              const std::vector<std::pair<std::string, skins::RgbaImage>>& pictures,
                                              const std::string& fileName = "fixture.skin") {
    std::vector<skins::ArchiveEntry> entries;
    if (ini) entries.push_back({"skin.ini", std::vector<uint8_t>(ini, ini + std::strlen(ini))});
    for (const auto& [name, image] : pictures) entries.push_back({name, skins::EncodePng(image)});
    const std::filesystem::path path = folder / fileName;
    std::string error;
    EXPECT_TRUE(skins::WriteFileAtomically(path, skins::BuildStoredZip(entries), error)) << error;
    return path;
}

inline const char* const kPartSuffixes[DIBPART_COUNT] = {"_x.png", "_t.png",  "_rt.png", "_r.png", "_rb.png",
                                                         "_b.png", "_lb.png", "_l.png",  "_lt.png"};
inline const char* const kTickSuffixes[DIB_TICK_COUNT] = {"_on_i.png",  "_off_i.png", "_on_f.png",
                                                          "_off_f.png", "_on_p.png",  "_off_p.png"};

// The nine coded parts of a style: corners corner x corner, sides `side` thick and `length` long, the
// centre centreW x centreH. Part p carries the id base + p.
inline void AddStyle(std::vector<std::pair<std::string, skins::RgbaImage>>& pictures, const std::string& name, int base,
                     int corner, int side, int length, int centreW, int centreH) {
    const int sizes[DIBPART_COUNT][2] = {{centreW, centreH}, {length, side},   {corner, corner},
                                         {side, length},     {corner, corner}, {length, side},
                                         {corner, corner},   {side, length},   {corner, corner}};
    for (int p = 0; p < DIBPART_COUNT; ++p)
        pictures.emplace_back(name + kPartSuffixes[p], CodedPicture(base + p, sizes[p][0], sizes[p][1]));
}

// The two libraries bound from the program folder, as the application binds them.
struct Libraries {
    CPNGFileManager images;
    CCofferManager coffer;
    Libraries() {
        EXPECT_TRUE(images.Init(DllFolder().c_str()));
        EXPECT_TRUE(coffer.Init(DllFolder().c_str()));
    }
};

// The working directory, put back at the end of a test.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& path) : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};
