// The title-screen logo: water, a friendly fish, bubbles and the program's name in a pixel font.
#pragma once

#include "media_files.h"

namespace lexis_media {

// The title screen stretches the logo over its 4:3 picture dialog, so the logo is 4:3 as well.
constexpr int kLogoWidth = 640;
constexpr int kLogoHeight = 480;

RgbImage PaintLogo();

}  // namespace lexis_media
