// The program's icon as a picture in the program folder (for the desktop entry): the same 32 x 32 pixels as
// the icon resource 101 that the program's window shows.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// 0xAARRGGBB pixels, top row first, of the one 32-bit image of an icon file.
std::vector<uint32_t> IconPixels(const char* path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
    };
    width = height = 0;
    if (b.size() < 22 || b[2] != 1 || b[4] != 1) return {};
    const size_t image = u32(18);
    if (image + 40 > b.size() || u32(image) != 40 || (b[image + 14] | b[image + 15] << 8) != 32) return {};
    width = static_cast<int>(u32(image + 4));
    height = static_cast<int>(u32(image + 8)) / 2;  // colour image and mask
    if (width <= 0 || height <= 0 || image + 40 + size_t(width) * height * 4 > b.size()) return {};
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)  // stored bottom row first
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = u32(image + 40 + (size_t(height - 1 - y) * width + x) * 4);
    return pixels;
}

std::vector<uint32_t> PngPixels(const char* path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    width = height = 0;
    if (!png_image_begin_read_from_file(&image, path)) return {};
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory order on this machine
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

TEST(ProgramIcon, ThePictureInTheProgramFolderIsIcon101) {
    int iconWidth, iconHeight, pngWidth, pngHeight;
    std::vector<uint32_t> icon = IconPixels(PROGRAM_ICON_FILE, iconWidth, iconHeight);
    std::vector<uint32_t> picture = PngPixels(AQUA_PROGRAM_DIR "/NereoDesk.png", pngWidth, pngHeight);
    ASSERT_EQ(iconWidth, 32);
    ASSERT_EQ(iconHeight, 32);
    ASSERT_EQ(pngWidth, iconWidth);
    ASSERT_EQ(pngHeight, iconHeight);
    size_t opaque = 0;
    for (size_t i = 0; i < icon.size(); ++i) {
        ASSERT_EQ(picture[i], icon[i]) << "pixel " << i % 32 << "," << i / 32;
        if ((icon[i] >> 24) == 0xFF) ++opaque;
    }
    EXPECT_GT(opaque, 500u);  // a picture, not an empty image
}

}  // namespace
