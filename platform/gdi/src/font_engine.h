// Fonts made real: fontconfig picks the file, FreeType renders the glyphs; faces, sizes and glyphs are
// cached for the life of the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/text.h"

namespace gdi {

struct GlyphImage {
    int advance = 0;  // pixels
    int left = 0;     // first bitmap column relative to the pen position
    int top = 0;      // rows of the bitmap above the baseline
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;  // width x height, 0..255
};

class RealizedFont {
public:
    virtual ~RealizedFont() = default;
    virtual const TEXTMETRICW& Metrics() const = 0;
    // The glyph of a code point, from the font itself or a fallback font; a code point no font has
    // shows the font's missing-glyph box.
    virtual const GlyphImage& Glyph(char32_t c) = 0;
    int Advance(char32_t c) { return Glyph(c).advance; }

    // Lines drawn by lfUnderline, lfStrikeOut and the DrawText prefix: first row relative to the
    // baseline (positive = below) and thickness in rows.
    int underlineOffset = 1;
    int underlineThickness = 1;
    int strikeOffset = -3;
    int strikeThickness = 1;
    bool underline = false;
    bool strikeOut = false;
    std::u16string family;  // the installed family that was chosen
};

// The realized font for a LOGFONTW (cached by its fields); null when no font at all can be loaded.
std::shared_ptr<RealizedFont> Realize(const LOGFONTW& log);

// Families to ask fontconfig for, best first, for a Windows face name and character set.
std::vector<std::string> FamiliesForFace(std::u16string_view face, BYTE charSet);
// "fonts.conf" in the running program's folder, or empty when there is none there.
std::string ProgramFontAliasFile();
// The family that fallback glyphs come from first.
const char* CjkFamily();

// Next code point of UTF-16 text at *i (an unpaired surrogate reads as itself); advances *i.
char32_t NextCodePoint(std::u16string_view text, size_t* i);

}  // namespace gdi
