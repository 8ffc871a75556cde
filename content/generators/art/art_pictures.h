// The screens' pictures: each is a file name under art/, a size, and a painter.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "art_paint.h"
#include "art_text.h"

namespace art {

struct Fonts {
    Font bold{"Liberation Sans:bold"};
    Font regular{"Liberation Sans"};
};

struct Picture {
    Picture(std::string file_, int width_, int height_, std::function<void(Canvas&, const Fonts&)> paint_)
        : file(std::move(file_)), width(width_), height(height_), paint(std::move(paint_)) {}
    static Picture Made(std::string file, int width, int height, std::function<skins::RgbaImage(const Fonts&)> make) {
        Picture picture(std::move(file), width, height, nullptr);
        picture.make = std::move(make);
        return picture;
    }

    std::string file;  // e.g. "ico_camera_0_1.png"
    int width = 0;
    int height = 0;
    std::function<void(Canvas&, const Fonts&)> paint;
    // Set for pictures made some other way than painting at their size: gives the finished pixels,
    // colours multiplied by alpha.
    std::function<skins::RgbaImage(const Fonts&)> make;
};

// Side-menu and move-to icons, the back, menu and slow-computer buttons.
void AddIcons(std::vector<Picture>& pictures);
// The title picture and the title menu's buttons.
void AddTitle(std::vector<Picture>& pictures);
// The shop's entrance, its department buttons and the department backdrops.
void AddShop(std::vector<Picture>& pictures);
// The reference book's page and medals.
void AddReference(std::vector<Picture>& pictures);
// The help pictures and the care pictures (water change, medicine).
void AddHelp(std::vector<Picture>& pictures);

std::vector<Picture> AllPictures();

}  // namespace art
