/*
 * Turns text into pixels: fontconfig finds a font file, FreeType renders its glyphs into a
 * coverage mask, and the mask is blended onto a canvas. DrawLabel and DrawTextAt both render a
 * mask and differ only in how they place it before Stamp blends it, outline first. Render and
 * Width set the pixel size on the one face a Font holds, so although const they change shared
 * state and must not run at the same time on one Font. Text is read byte by byte, each byte being
 * taken as a character code.
 */
#include "art_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

namespace {

// Returns the path of the best match, or an empty string when there is none. Fontconfig picks the
// nearest font it has, so the result may be another family than the one asked for.
std::string FindFontFile(const std::string& pattern) {
    std::string file;
    if (!FcInit()) return file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return file;
    // Both substitutions must run before the match, as they fill in the configured aliases and the
    // defaults it compares.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into the string before the match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return file;
}

FT_Face Face(void* face) { return static_cast<FT_Face>(face); }

}  // namespace

Font::Font(const std::string& pattern) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    m_library = library;
    // The second pattern is tried only if the first yields no file or one FreeType cannot open.
    // With no face at all, Render gives an empty mask and Width gives 0, so labels are left out
    // and painting goes on.
    for (const std::string& candidate : {pattern, std::string("DejaVu Sans:bold")}) {
        const std::string file = FindFontFile(candidate);
        FT_Face face = nullptr;
        if (!file.empty() && FT_New_Face(library, file.c_str(), 0, &face) == 0) {
            m_face = face;
            return;
        }
    }
    std::fprintf(stderr, "make_art: no font for '%s'\n", pattern.c_str());
}

Font::~Font() {
    // The face goes first: closing the library also frees its faces, and the face would then be
    // released twice.
    if (m_face) FT_Done_Face(Face(m_face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

// Frees fontconfig's global data. Fonts already loaded keep working, since they hold a FreeType
// face and no fontconfig objects.
void ReleaseFontLookup() { FcFini(); }

TextMask Font::Render(const std::string& text, int pixelSize) const {
    TextMask mask;
    if (!m_face) return mask;
    FT_Face face = Face(m_face);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType's metrics count 64ths of a pixel, hence the shift by 6. The descender is negative
    // below the baseline: -320 gives -5, so descent is 5.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    const int width = Width(text, pixelSize);
    // One spare pixel on each side; the pen therefore starts at 1 and the baseline lies one row
    // lower. Ascent 28 and descent 7 give height 37 and baseline 29.
    mask.width = width + 2;
    mask.height = ascent + descent + 2;
    mask.baseline = ascent + 1;
    mask.coverage.assign(size_t(mask.width) * mask.height, 0.0f);
    int penX = 1;
    FT_UInt previous = 0;
    for (unsigned char ch : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face, ch);
        // Kerning needs a pair, so it is skipped for the first glyph and next to glyph 0, the
        // font's missing character.
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector kern{};
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            penX += static_cast<int>(kern.x >> 6);
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = penX + slot->bitmap_left + int(col);
                // bitmap_top counts upwards from the baseline to the glyph's first row: with
                // baseline 29 and bitmap_top 22 that row lands at y 7.
                const int y = mask.baseline - slot->bitmap_top + int(row);
                // Glyphs may reach beyond their advance width; whatever falls outside the mask is
                // cut off.
                if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
                float& c = mask.coverage[size_t(y) * mask.width + x];
                // Neighbouring glyphs can share a pixel, so coverage adds up and is capped at
                // full.
                c = std::min(1.0f, c + bm.buffer[row * bm.pitch + col] / 255.0f);
            }
        penX += static_cast<int>(slot->advance.x >> 6);
        previous = glyph;
    }
    return mask;
}

// Sums advances and kerning as Render does, because Render sizes its mask from this result. A
// change to the spacing in one must be made in the other.
int Font::Width(const std::string& text, int pixelSize) const {
    if (!m_face) return 0;
    FT_Face face = Face(m_face);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    int width = 0;
    FT_UInt previous = 0;
    for (unsigned char ch : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face, ch);
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector kern{};
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            width += static_cast<int>(kern.x >> 6);
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
        previous = glyph;
    }
    return width;
}

// Steps down one pixel at a time until the text fits. It stops at 6 even if the text is still too
// wide, and returns a starting size of 6 or less unchanged.
int Font::FitSize(const std::string& text, int pixelSize, int maxWidth) const {
    int size = pixelSize;
    while (size > 6 && Width(text, size) > maxWidth) --size;
    return size;
}

namespace {

void Stamp(skins::Canvas& canvas, const TextMask& mask, int left, int top, const skins::Colour& colour,
           const skins::Colour& outline, float outlineWidth) {
    if (outlineWidth > 0) {
        // The outline: the mask widened by a disc of outlineWidth.
        const int r = static_cast<int>(std::ceil(outlineWidth));
        // The loop reaches r pixels beyond the mask on every side, where the outline spills over.
        for (int y = -r; y < mask.height + r; ++y)
            for (int x = -r; x < mask.width + r; ++x) {
                float best = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= mask.width || sy >= mask.height) continue;
                        // Full weight inside the disc, fading over one pixel at its rim. For width
                        // 2, offset (1, 1) weighs 1, (2, 0) weighs 0.5 and (2, 2) weighs 0.
                        const float fall = std::clamp(outlineWidth + 0.5f - std::hypot(float(dx), float(dy)), 0.0f,
                                                      1.0f);
                        // The strongest neighbour counts, not the sum, so the outline keeps the
                        // softness of the glyph edges.
                        best = std::max(best, mask.coverage[size_t(sy) * mask.width + sx] * fall);
                    }
                if (best > 0) canvas.Blend(left + x, top + y, outline, best);
            }
    }
    // The letters go on last, covering the outline that also lies beneath them.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const float c = mask.coverage[size_t(y) * mask.width + x];
            if (c > 0) canvas.Blend(left + x, top + y, colour, c);
        }
}

}  // namespace

void DrawLabel(skins::Canvas& canvas, const Font& font, const std::string& text, int pixelSize, float cx, float cy,
               const skins::Colour& colour, const skins::Colour& outline, float outlineWidth) {
    const TextMask mask = font.Render(text, pixelSize);
    // Capitals stand about 0.72 of the pixel size above the baseline.
    const float capHeight = pixelSize * 0.72f;
    const int left = static_cast<int>(std::lround(cx - mask.width * 0.5f));
    // Centres the capitals, not the whole mask, on cy. Size 30 at cy 45 gives a capital height of
    // 21.6 and a baseline at 56, so capitals span about 34 to 56.
    const int top = static_cast<int>(std::lround(cy + capHeight * 0.5f)) - mask.baseline;
    Stamp(canvas, mask, left, top, colour, outline, outlineWidth);
}

void DrawTextAt(skins::Canvas& canvas, const Font& font, const std::string& text, int pixelSize, float x, float y,
                const skins::Colour& colour, const skins::Colour& outline, float outlineWidth) {
    const TextMask mask = font.Render(text, pixelSize);
    // Here x is where the pen starts and y is the baseline; the 1 taken off cancels the mask's
    // left margin.
    Stamp(canvas, mask, static_cast<int>(std::lround(x)) - 1, static_cast<int>(std::lround(y)) - mask.baseline, colour,
          outline, outlineWidth);
}

void DrawCentredLines(skins::Canvas& canvas, const Font& font, const std::vector<std::string>& lines, int pixelSize,
                      float cx, float y, float lineGap, const skins::Colour& colour) {
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each line is measured by itself, so lines of different lengths share the centre cx. The
        // first baseline is y.
        const float width = static_cast<float>(font.Width(lines[i], pixelSize));
        DrawTextAt(canvas, font, lines[i], pixelSize, cx - width * 0.5f, y + lineGap * float(i), colour);
    }
}

}  // namespace art
