// Labels for the screens' pictures: text rendered with FreeType into coverage masks, laid over a canvas
// with an optional outline.
#pragma once

#include <string>
#include <vector>

#include "skin_canvas.h"

namespace art {

// Coverage (0..1) of a line of text; the origin is the mask's top-left corner.
struct TextMask {
    int width = 0;
    int height = 0;
    int baseline = 0;  // from the top
    std::vector<float> coverage;
};

// One face, found through fontconfig ("Liberation Sans:bold"), falling back to DejaVu Sans.
class Font {
public:
    explicit Font(const std::string& pattern);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ok() const { return m_face != nullptr; }
    TextMask Render(const std::string& text, int pixelSize) const;
    int Width(const std::string& text, int pixelSize) const;
    // The largest size up to pixelSize at which text is at most maxWidth wide.
    int FitSize(const std::string& text, int pixelSize, int maxWidth) const;

private:
    void* m_library = nullptr;
    void* m_face = nullptr;
};

// Frees what the font lookup keeps once every Font is gone.
void ReleaseFontLookup();

// Text centred on (cx, cy), by the height of its capitals, with an outline of outlineWidth pixels
// (none when 0) under it.
void DrawLabel(skins::Canvas& canvas, const Font& font, const std::string& text, int pixelSize, float cx, float cy,
               const skins::Colour& colour, const skins::Colour& outline = {}, float outlineWidth = 0);
// Text with its left edge at x and its baseline at y.
void DrawTextAt(skins::Canvas& canvas, const Font& font, const std::string& text, int pixelSize, float x, float y,
                const skins::Colour& colour, const skins::Colour& outline = {}, float outlineWidth = 0);
// Lines of text centred on cx, the first baseline at y, lines lineGap pixels apart.
void DrawCentredLines(skins::Canvas& canvas, const Font& font, const std::vector<std::string>& lines, int pixelSize,
                      float cx, float y, float lineGap, const skins::Colour& colour);

}  // namespace art
