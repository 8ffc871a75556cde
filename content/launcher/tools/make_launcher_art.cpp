// make_launcher_art: the launcher's disc files.
//   ini <source.utf8> <out>          the INI file in code page 932 with CRLF line ends
//   picture <out.bmp>                the product picture (319 x 239)
//   banner <out.bmp> | maker <out.bmp>   the link-button glyphs (153 x 25)
//   frames <out> <width> <height> <count>   raw BGRx movie frames at 15 frames a second
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "aquarium_painter.h"
#include "win32/codepage.h"
#include "win32/utf.h"

namespace {

bool WriteFile(const std::string& path, const std::string& data) {
    const std::string part = path + ".part";
    FILE* f = fopen(part.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (fclose(f) == 0) && ok;
    return ok && rename(part.c_str(), path.c_str()) == 0;
}

int MakeIni(const std::string& source, const std::string& out) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", source.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string result;
    std::string line;
    int number = 0;
    while (std::getline(text, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::u16string wide = win32::Utf8ToUtf16(line);
        BOOL lossy = FALSE;
        int size = wide.empty()
                       ? 0
                       : WideCharToMultiByte(932, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, &lossy);
        std::string bytes(size_t(size), '\0');
        if (size) WideCharToMultiByte(932, 0, wide.data(), int(wide.size()), bytes.data(), size, nullptr, &lossy);
        if (lossy) {
            fprintf(stderr, "%s:%d: a character that code page 932 lacks\n", source.c_str(), number);
            return 1;
        }
        result += bytes + "\r\n";
    }
    return WriteFile(out, result) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "ini" && argc == 4) return MakeIni(argv[2], argv[3]);
    if ((mode == "picture" || mode == "banner" || mode == "maker") && argc == 3) {
        const bool picture = mode == "picture";
        Canvas canvas(picture ? 319 : 153, picture ? 239 : 25, {0, 0, 0});
        if (picture)
            PaintAquarium(canvas, 0.0, true);
        else if (mode == "banner")
            PaintBannerGlyph(canvas);
        else
            PaintMakerGlyph(canvas);
        return canvas.SaveBmp(argv[2]) ? 0 : 1;
    }
    if (mode == "frames" && argc == 6) {
        const int width = atoi(argv[3]), height = atoi(argv[4]), count = atoi(argv[5]);
        if (width <= 0 || height <= 0 || count <= 0 || width > 4096 || height > 4096 || count > 10000) return 1;
        std::string frames;
        for (int i = 0; i < count; ++i) {
            Canvas canvas(width, height, {0, 0, 0});
            PaintAquarium(canvas, 1.5 + i / 15.0, false);
            canvas.AppendBgrx(frames);
        }
        return WriteFile(argv[2], frames) ? 0 : 1;
    }
    fprintf(stderr,
            "usage: make_launcher_art ini <source> <out> | picture|banner|maker <out.bmp> | "
            "frames <out> <width> <height> <count>\n");
    return 2;
}
