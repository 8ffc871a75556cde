// The screens' pictures: each is a file name under art/, a size, and a painter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "art_paint.h"
#include "art_text.h"

namespace art {

struct Fonts {
    Font bold{"Liberation Sans:bold"};
    Font regular{"Liberation Sans"};
};

struct Picture {
    std::string file;  // e.g. "ico_camera_0_1.png"
    int width = 0;
    int height = 0;
    std::function<void(Canvas&, const Fonts&)> paint;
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
