// make_cursors <outdir> [--png <file>]: paints the aquarium program's window icon (aquarium.ico, resource 101)
// and its cursors (cursor_147.cur to cursor_152.cur): 32 x 32 images of 32 bits with their AND mask, in the
// icon and cursor file formats that the resource compiler takes; with --png also the icon as a PNG file, for
// the desktop's application menu.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;
constexpr uint32_t kClear = 0;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// 0xAARRGGBB, top row first.
using Image = std::vector<uint32_t>;

// Fills the pixels whose centre lies inside.
void Fill(Image& image, uint32_t colour, const std::function<bool(float, float)>& inside) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (inside(x + 0.5f, y + 0.5f)) image[y * kSize + x] = colour;
}

// A black edge round every painted pixel, so that the cursor shows on light and dark ground.
void Outline(Image& image) {
    Image out = image;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (image[y * kSize + x] != kClear) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && image[ny * kSize + nx] != kClear &&
                        image[ny * kSize + nx] != kBlack)
                        out[y * kSize + x] = kBlack;
                }
        }
    image = out;
}

bool InPolygon(float x, float y, const std::vector<std::pair<float, float>>& points) {
    bool in = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        auto [xi, yi] = points[i];
        auto [xj, yj] = points[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

bool InRing(float x, float y, float cx, float cy, float inner, float outer) {
    float d = std::hypot(x - cx, y - cy);
    return d >= inner && d <= outer;
}

const std::vector<std::pair<float, float>> kArrow = {{1, 1}, {1, 21}, {6, 16}, {10, 25}, {13, 24}, {9, 15}, {16, 15}};

Image Arrow() {
    Image image(kSize * kSize, kClear);
    Fill(image, kWhite, [](float x, float y) { return InPolygon(x, y, kArrow); });
    Outline(image);
    return image;
}

// A small fish swimming left, its mouth at the hot spot.
Image Fish() {
    Image image(kSize * kSize, kClear);
    Fill(image, 0xFFFF8C1A, [](float x, float y) {
        return InEllipse(x, y, 11, 10, 9, 6) || InPolygon(x, y, {{18, 10}, {27, 3}, {27, 17}});
    });
    Fill(image, 0xFFFFFFFF, [](float x, float y) { return InEllipse(x, y, 6, 8.5f, 1.6f, 1.6f); });
    Fill(image, 0xFF102030, [](float x, float y) { return InEllipse(x, y, 6, 8.5f, 0.8f, 0.8f); });
    Outline(image);
    return image;
}

// A ring with a dot: something in the tank can be picked here.
Image Point() {
    Image image(kSize * kSize, kClear);
    Fill(image, kWhite, [](float x, float y) { return InRing(x, y, 16, 16, 7, 9.5f) || InRing(x, y, 16, 16, 0, 2); });
    Outline(image);
    return image;
}

// Four arrows: an object is carried.
Image Carry() {
    Image image(kSize * kSize, kClear);
    Fill(image, kWhite, [](float x, float y) {
        bool bars = (std::fabs(x - 16) <= 1.5f && y >= 6 && y <= 26) ||
                    (std::fabs(y - 16) <= 1.5f && x >= 6 && x <= 26);
        bool heads = InPolygon(x, y, {{16, 1}, {21, 7}, {11, 7}}) || InPolygon(x, y, {{16, 31}, {11, 25}, {21, 25}}) ||
                     InPolygon(x, y, {{1, 16}, {7, 11}, {7, 21}}) || InPolygon(x, y, {{31, 16}, {25, 21}, {25, 11}});
        return bars || heads;
    });
    Outline(image);
    return image;
}

// The arrow with a small bubble beside it.
Image Busy() {
    Image image(kSize * kSize, kClear);
    Fill(image, kWhite, [](float x, float y) { return InPolygon(x, y, kArrow); });
    Fill(image, 0xFF7FD4FF, [](float x, float y) { return InRing(x, y, 22, 24, 0, 4.5f); });
    Outline(image);
    return image;
}

// Cross hairs in a circle: a point on the front glass.
Image Glass() {
    Image image(kSize * kSize, kClear);
    Fill(image, kWhite, [](float x, float y) {
        bool cross = (std::fabs(x - 16) <= 1.0f && (y < 12 || y > 20) && y > 2 && y < 30) ||
                     (std::fabs(y - 16) <= 1.0f && (x < 12 || x > 20) && x > 2 && x < 30);
        return cross || InRing(x, y, 16, 16, 9, 11);
    });
    Outline(image);
    return image;
}

// The window icon: a fish in a blue tank with a sandy floor.
Image TankIcon() {
    Image image(kSize * kSize, kClear);
    Fill(image, 0xFF1E5A9C, [](float x, float y) { return x >= 1 && x <= 31 && y >= 3 && y <= 29; });
    Fill(image, 0xFFD8C08A, [](float x, float y) { return x >= 1 && x <= 31 && y >= 24 && y <= 29; });
    Fill(image, 0xFF4CAF50, [](float x, float y) { return InEllipse(x, y, 26, 20, 1.5f, 6); });
    Fill(image, 0xFFFF8C1A, [](float x, float y) {
        return InEllipse(x, y, 13, 14, 7, 4.5f) || InPolygon(x, y, {{18, 14}, {25, 9}, {25, 19}});
    });
    Fill(image, 0xFF102030, [](float x, float y) { return InEllipse(x, y, 9, 13, 1, 1); });
    return image;
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// An icon (type 1) or cursor (type 2) file of one 32 x 32 image with 32-bit colour and its AND mask.
std::vector<uint8_t> Encode(const Image& image, int type, int hotX, int hotY) {
    const uint32_t maskRow = 4;  // 32 bits, already a multiple of four bytes
    const uint32_t dataSize = 40 + kSize * kSize * 4 + maskRow * kSize;
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, 1);
    b.push_back(kSize);
    b.push_back(kSize);
    b.push_back(0);  // colours
    b.push_back(0);
    Put16(b, type == 2 ? hotX : 1);   // hot spot, or colour planes
    Put16(b, type == 2 ? hotY : 32);  // hot spot, or bits per pixel
    Put32(b, dataSize);
    Put32(b, 22);
    // BITMAPINFOHEADER; the height counts the colour image and the mask.
    Put32(b, 40);
    Put32(b, kSize);
    Put32(b, kSize * 2);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    Put32(b, kSize * kSize * 4 + maskRow * kSize);
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    for (int y = kSize - 1; y >= 0; --y)  // bottom row first
        for (int x = 0; x < kSize; ++x) {
            uint32_t p = image[y * kSize + x];
            b.push_back(p & 0xFF);
            b.push_back((p >> 8) & 0xFF);
            b.push_back((p >> 16) & 0xFF);
            b.push_back(p >> 24);
        }
    for (int y = kSize - 1; y >= 0; --y)
        for (int byte = 0; byte < kSize / 8; ++byte) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if ((image[y * kSize + byte * 8 + bit] >> 24) == 0) bits |= 0x80 >> bit;  // transparent
            b.push_back(bits);
        }
    return b;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// Rows of 8-bit RGBA pixels through libpng; false on any error it reports.
bool EncodePng(FILE* out, const std::vector<uint8_t>& rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSize; ++y) png_write_row(png, rgba.data() + y * kSize * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The image as a PNG file, written beside it first and then renamed over it.
bool WritePng(const std::string& path, const Image& image) {
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (int i = 0; i < kSize * kSize; ++i) {
        uint32_t p = image[i];
        rgba[i * 4] = (p >> 16) & 0xFF;
        rgba[i * 4 + 1] = (p >> 8) & 0xFF;
        rgba[i * 4 + 2] = p & 0xFF;
        rgba[i * 4 + 3] = p >> 24;
    }
    const std::string temp = path + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return false;
    bool ok = EncodePng(out, rgba);
    if (std::fclose(out) != 0) ok = false;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--png")) {
        std::fprintf(stderr, "usage: make_cursors <outdir> [--png <file>]\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Cursor {
        int id;
        Image image;
        int hotX, hotY;
    } cursors[] = {
        {147, Fish(), 2, 10},   {148, Arrow(), 1, 1}, {149, Point(), 16, 16},
        {150, Carry(), 16, 16}, {151, Busy(), 1, 1},  {152, Glass(), 16, 16},
    };
    for (const Cursor& c : cursors) {
        std::string path = dir + "/cursor_" + std::to_string(c.id) + ".cur";
        if (!Write(path, Encode(c.image, 2, c.hotX, c.hotY))) {
            std::fprintf(stderr, "make_cursors: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!Write(dir + "/aquarium.ico", Encode(TankIcon(), 1, 0, 0))) {
        std::fprintf(stderr, "make_cursors: cannot write %s/aquarium.ico\n", dir.c_str());
        return 1;
    }
    if (argc == 4 && !WritePng(argv[3], TankIcon())) {
        std::fprintf(stderr, "make_cursors: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
