/*
 * Paints an underwater logo purely in code and returns it as 8-bit RGB. Shapes are inside tests on
 * picture coordinates; Canvas::Paint samples them 16 times per pixel and blends by the share of
 * hits, which smooths the edges. PaintLogo runs the painters back to front on one canvas, so the
 * order of its calls decides what covers what. Seaweed and sand both follow FloorLine, which keeps
 * the plants rooted in the sea bed. Colours stay floating-point until the final conversion, so
 * repeated blending adds no rounding steps.
 */
#include "logo_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace lexis_media {
namespace {

// Channels run from 0 to 255, with fractions.
struct Colour {
    double r, g, b;
};

// Clamping t lets callers pass a plain gradient formula that runs past its ends, such as the
// fish's body colour, which goes negative below the middle.
Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, Colour{0, 0, 0}) {}
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    // Does not check bounds. Paint clips its box to the picture first, and PaintWater loops over
    // the picture's own size.
    Colour& At(int x, int y) { return m_px[static_cast<size_t>(y) * m_w + x]; }

    void Blend(int x, int y, Colour c, double alpha) { At(x, y) = Mix(At(x, y), c, alpha); }

    // Covers the box with 4 x 4 samples per pixel of the shape; colour may vary over the picture.
    template <class Inside, class ColourAt>
    void Paint(double x0, double y0, double x1, double y1, double opacity, Inside inside, ColourAt colourAt) {
        // The box is rounded outwards and then clipped, so a shape may hang over the picture's
        // edge. A box wholly outside leaves the loops empty. The box must enclose the shape,
        // because whatever reaches beyond it is cut off.
        const int left = std::max(0, static_cast<int>(std::floor(x0)));
        const int top = std::max(0, static_cast<int>(std::floor(y0)));
        const int right = std::min(m_w - 1, static_cast<int>(std::ceil(x1)));
        const int bottom = std::min(m_h - 1, static_cast<int>(std::ceil(y1)));
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                // The samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
                // With 8 of 16 hits and an opacity of 0.25 the blend is 0.125. The colour is taken
                // at the pixel's centre, which can lie just outside the shape on an edge pixel, so
                // colourAt must cope with that.
                if (hits) Blend(x, y, colourAt(x + 0.5, y + 0.5), opacity * hits / 16.0);
            }
        }
    }

    template <class Inside>
    void PaintSolid(double x0, double y0, double x1, double y1, double opacity, Colour c, Inside inside) {
        Paint(x0, y0, x1, y1, opacity, inside, [c](double, double) { return c; });
    }

    // Writes rows from the top, three bytes per pixel and no padding. Clamping comes before the
    // cast, so the rounded value fits a byte.
    RgbImage ToImage() const {
        RgbImage img;
        img.width = m_w;
        img.height = m_h;
        img.rgb.reserve(m_px.size() * 3);
        for (const Colour& c : m_px) {
            for (double v : {c.r, c.g, c.b})
                img.rgb.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))));
        }
        return img;
    }

private:
    int m_w, m_h;
    std::vector<Colour> m_px;
};

// Small deterministic hash for sand speckles.
double Hash01(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the speckles are the same on every run and
    // platform.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits divided by 65535 give a value from 0 to 1, both included.
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// The two waves add up to at most 18, so the line stays between 402 and 438.
double FloorLine(double x) { return 420.0 + 12.0 * std::sin(x / 70.0) + 6.0 * std::sin(x / 23.0 + 1.0); }

// Overwrites every pixel instead of blending, so it has to come before all other painters.
void PaintWater(Canvas& c) {
    const Colour top{110, 205, 235}, deep{8, 45, 105};
    struct Ray {
        double x0, slope, width;
    };
    const Ray rays[] = {{120, 0.35, 18}, {260, 0.3, 26}, {420, 0.25, 14}, {540, 0.2, 22}};
    for (int y = 0; y < c.Height(); ++y) {
        const double v = static_cast<double>(y) / (c.Height() - 1);
        // The exponent below 1 darkens the water faster near the surface: halfway down, 0.5 to the
        // power 0.8 is about 0.57, not 0.5.
        const Colour base = Mix(top, deep, std::pow(v, 0.8));
        for (int x = 0; x < c.Width(); ++x) {
            double light = 0.0;
            for (const Ray& r : rays) {
                // A ray grows to three times its width at the bottom.
                const double w = r.width * (1.0 + 2.0 * v);
                // The slope shifts the ray's centre sideways per row: the first one starts at x =
                // 120 and is at 155 in row 100.
                const double d = std::fabs(x - (r.x0 + r.slope * y));
                // Each ray adds at most 0.14, at its centre in the top row, and fades to nothing
                // at the bottom. Where rays overlap, their light adds up.
                light += 0.14 * std::max(0.0, 1.0 - d / w) * std::pow(1.0 - v, 1.5);
            }
            c.At(x, y) = Mix(base, Colour{235, 250, 255}, light);
        }
    }
}

void PaintSand(Canvas& c) {
    const Colour light{228, 205, 150}, dark{170, 140, 95};
    // The box starts at 395, a little above the highest point FloorLine can reach (402), so no
    // crest is cut off.
    c.Paint(
        0, 395, c.Width(), c.Height(), 1.0, [](double x, double y) { return y >= FloorLine(x); },
        [&](double x, double y) {
            // 0 at the floor line and 1 from 60 pixels below it; 30 pixels down the sand is
            // halfway to dark.
            const double depth = (y - FloorLine(x)) / 60.0;
            const Colour sand = Mix(light, dark, depth);
            // Roughly 7 percent of the pixels pass the 0.93 mark and move halfway to the dark
            // colour as speckles.
            return Mix(sand, dark, Hash01(static_cast<int>(x), static_cast<int>(y)) > 0.93 ? 0.5 : 0.0);
        });
}

void PaintSeaweed(Canvas& c) {
    struct Strand {
        double baseX, height, amp, period, phase, halfWidth;
        Colour colour;
    };
    const Strand strands[] = {
        {58, 190, 12, 38, 0.0, 9, {40, 150, 70}},  {92, 140, 10, 30, 1.3, 8, {60, 175, 80}},
        {128, 105, 8, 26, 2.1, 7, {30, 130, 60}},  {520, 120, 9, 28, 0.7, 7, {50, 165, 75}},
        {560, 200, 13, 40, 2.6, 9, {35, 140, 65}}, {600, 150, 11, 33, 1.9, 8, {65, 180, 85}},
    };
    for (const Strand& s : strands) {
        // The strand ends 8 pixels below the floor line, where the sand, painted afterwards, hides
        // its cut end.
        const double baseY = FloorLine(s.baseX) + 8.0;
        const double topY = baseY - s.height;
        auto centre = [&](double y) {
            // The sway is scaled by the height above the root: none at baseY, the full amp at the
            // tip.
            return s.baseX + s.amp * std::sin((baseY - y) / s.period + s.phase) * (baseY - y) / s.height;
        };
        // Full width at the root, 35 percent at the tip: the first strand narrows from 9 to 3.15
        // pixels on each side of its centre.
        auto halfWidth = [&](double y) { return s.halfWidth * (0.35 + 0.65 * (y - topY) / s.height); };
        auto inside = [&](double x, double y) {
            if (y < topY || y > baseY) return false;
            return std::fabs(x - centre(y)) < halfWidth(y);
        };
        const Colour edge = Mix(s.colour, Colour{10, 60, 30}, 0.5);
        c.Paint(s.baseX - 40, topY, s.baseX + 40, baseY, 1.0, inside,
                [&](double x, double y) { return Mix(s.colour, edge, std::fabs(x - centre(y)) / halfWidth(y)); });
    }
}

// A clown-like fish facing right, centred on (cx, cy).
void PaintFish(Canvas& c, double cx, double cy) {
    // Parts are laid from back to front: tail, dorsal fin, body, stripes, pectoral fin, eye,
    // smile. Most are painted twice, first a larger shape in the outline colour and then the real
    // one over it, which leaves a dark rim of about 4 pixels.
    const double rx = 110, ry = 62;
    const Colour outline{90, 40, 12}, orange{255, 135, 35}, lightOrange{255, 190, 100}, white{250, 250, 245};
    auto inEllipse = [](double x, double y, double ex, double ey, double erx, double ery) {
        const double dx = (x - ex) / erx, dy = (y - ey) / ery;
        return dx * dx + dy * dy <= 1.0;
    };
    // A positive m grows the body for the outline; a negative one shrinks it.
    auto inBody = [&](double x, double y, double m) { return inEllipse(x, y, cx, cy, rx + m, ry + m); };

    // Tail: a triangle with a round notch, grown by m for its outline.
    const double tx0 = cx - 92, tx1 = cx - 172, spread = 58;
    auto inTail = [&](double x, double y, double m) {
        if (x > tx0 + m || x < tx1 - m) return false;
        const double u = (tx0 - x) / (tx0 - tx1);  // 0 at the body, 1 at the tip
        // The slanted edge needs a little more than m vertically to gain m at right angles, hence
        // the factor 1.2. Halfway along, u = 0.5 and the tail reaches 29 pixels above and below
        // cy.
        if (std::fabs(y - cy) > spread * u + m * 1.2) return false;
        const double nx = x - (tx1 - 14), ny = y - cy;
        // The notch is a circle of radius 34 cut out behind the tip. Its radius shrinks by m, so
        // the outline also grows into the notch.
        return std::sqrt(nx * nx + ny * ny) > 34 - m;
    };
    // Shared by tail, dorsal fin and body, so the shading runs on across the joins. It is 70
    // percent light at the top of the body and plain orange from the middle down, where the
    // negative share is clamped.
    auto bodyColour = [&](double, double y) { return Mix(orange, lightOrange, (cy - y) / ry * 0.7); };

    c.PaintSolid(tx1 - 6, cy - spread - 6, tx0 + 6, cy + spread + 6, 1.0, outline,
                 [&](double x, double y) { return inTail(x, y, 4); });
    c.Paint(
        tx1, cy - spread, tx0, cy + spread, 1.0, [&](double x, double y) { return inTail(x, y, 0); }, bodyColour);

    // Dorsal fin behind the body.
    c.PaintSolid(cx - 75, cy - 100, cx + 55, cy, 1.0, outline,
                 [&](double x, double y) { return inEllipse(x, y, cx - 10, cy - 52, 62, 36); });
    c.Paint(
        cx - 75, cy - 100, cx + 55, cy, 1.0,
        [&](double x, double y) { return inEllipse(x, y, cx - 10, cy - 52, 58, 32); }, bodyColour);

    c.PaintSolid(cx - rx - 5, cy - ry - 5, cx + rx + 5, cy + ry + 5, 1.0, outline,
                 [&](double x, double y) { return inBody(x, y, 4); });
    c.Paint(
        cx - rx, cy - ry, cx + rx, cy + ry, 1.0, [&](double x, double y) { return inBody(x, y, 0); }, bodyColour);

    // Two bowed white stripes with dark edges, kept inside the body.
    const double stripes[] = {cx + 38, cx - 38};
    for (double sx : stripes) {
        auto stripeCentre = [&](double y) {
            const double v = (y - cy) / ry;
            // Bows the stripe 10 pixels towards the tail at mid-height and not at all at the
            // body's top and bottom.
            return sx - 10 * (1 - v * v);
        };
        c.PaintSolid(sx - 30, cy - ry, sx + 30, cy + ry, 1.0, outline,
                     [&](double x, double y) { return inBody(x, y, 0) && std::fabs(x - stripeCentre(y)) < 14; });
        // The half width of 10 against 14 leaves a dark edge of 4 pixels on each side, and m = -1
        // keeps the white just inside the body's rim.
        c.PaintSolid(sx - 30, cy - ry, sx + 30, cy + ry, 1.0, white,
                     [&](double x, double y) { return inBody(x, y, -1) && std::fabs(x - stripeCentre(y)) < 10; });
    }

    // Pectoral fin.
    c.PaintSolid(cx - 20, cy + 2, cx + 40, cy + 42, 1.0, outline,
                 [&](double x, double y) { return inEllipse(x, y, cx + 8, cy + 22, 30, 16); });
    c.PaintSolid(cx - 20, cy + 2, cx + 40, cy + 42, 1.0, Colour{255, 160, 60},
                 [&](double x, double y) { return inEllipse(x, y, cx + 8, cy + 22, 26, 12); });

    // Eye and smile.
    const double ex = cx + 66, ey = cy - 16;
    c.PaintSolid(ex - 20, ey - 20, ex + 20, ey + 20, 1.0, outline,
                 [&](double x, double y) { return inEllipse(x, y, ex, ey, 17, 17); });
    c.PaintSolid(ex - 20, ey - 20, ex + 20, ey + 20, 1.0, white,
                 [&](double x, double y) { return inEllipse(x, y, ex, ey, 14, 14); });
    // The pupil sits 4 pixels right of the eye's centre, so the fish looks the way it swims.
    c.PaintSolid(ex - 12, ey - 12, ex + 12, ey + 12, 1.0, Colour{20, 20, 30},
                 [&](double x, double y) { return inEllipse(x, y, ex + 4, ey + 1, 8, 8); });
    c.PaintSolid(ex - 6, ey - 8, ex + 6, ey + 2, 1.0, white,
                 [&](double x, double y) { return inEllipse(x, y, ex + 1, ey - 3, 3, 3); });
    const double mx = cx + 84, my = cy + 8;
    c.PaintSolid(mx - 18, my - 2, mx + 18, my + 18, 1.0, outline, [&](double x, double y) {
        const double d = std::hypot(x - mx, y - my);
        // Keeps only the lower part of a ring between the radii 10 and 14, which gives a smiling
        // arc.
        return y > my + 2 && d > 10 && d < 14;
    });
}

// Three layers: a faint disc that lets the background through, a brighter ring inside the rim, and
// a highlight at the upper left.
void PaintBubble(Canvas& c, double bx, double by, double r) {
    auto dist = [=](double x, double y) { return std::hypot(x - bx, y - by); };
    c.PaintSolid(bx - r - 2, by - r - 2, bx + r + 2, by + r + 2, 0.25, Colour{210, 245, 255},
                 [&](double x, double y) { return dist(x, y) < r; });
    // The lower limit keeps the rim of small bubbles visible: r = 3 would give 0.48 and gets 1.5,
    // while r = 15 gets 2.4.
    const double ring = std::max(1.5, r * 0.16);
    c.PaintSolid(bx - r - 2, by - r - 2, bx + r + 2, by + r + 2, 0.85, Colour{230, 250, 255}, [&](double x, double y) {
        const double d = dist(x, y);
        return d < r && d > r - ring;
    });
    const double hr = r * 0.28, hx = bx - r * 0.38, hy = by - r * 0.38;
    c.PaintSolid(hx - hr - 1, hy - hr - 1, hx + hr + 1, hy + hr + 1, 0.9, Colour{255, 255, 255},
                 [&](double x, double y) { return std::hypot(x - hx, y - hy) < hr; });
}

// 5 x 7 pixel font, only the letters of the name.
struct Glyph {
    char letter;
    std::array<const char*, 7> rows;
};

// A letter without an entry here is drawn as a blank, so new text may need new glyphs.
const Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
};

const Glyph* FindGlyph(char letter) {
    for (const Glyph& g : kFont)
        if (g.letter == letter) return &g;
    return nullptr;
}

// True when the pixel-font cell (column, row) of the text is set.
bool TextCell(const char* text, int column, int row) {
    // Cells outside the text count as empty, because PaintText also asks for the neighbours of
    // cells at the border.
    if (row < 0 || row >= 7 || column < 0) return false;
    // Each letter takes six columns, five for the glyph and one as a gap: column 13 is letter 2,
    // column 1.
    const int glyphIndex = column / 6, inGlyph = column % 6;
    if (glyphIndex >= static_cast<int>(std::strlen(text)) || inGlyph == 5) return false;
    const Glyph* g = FindGlyph(text[glyphIndex]);
    return g && g->rows[row][inGlyph] == '#';
}

// Draws text with its top-left at (x0, y0), cell size `cell`: a soft shadow, a dark outline and a fill
// that runs from topColour to bottomColour. Cells are rounded squares.
void PaintText(Canvas& c, const char* text, double x0, double y0, double cell, Colour topColour, Colour bottomColour) {
    // The gap after the last letter is dropped: nine letters give 9 * 6 - 1 = 53 cells, 424 pixels
    // at a cell size of 8.
    const int columns = static_cast<int>(std::strlen(text)) * 6 - 1;
    const double width = columns * cell, height = 7 * cell;
    auto inside = [&](double x, double y, double grow) {
        const double fx = (x - x0) / cell, fy = (y - y0) / cell;
        const int col = static_cast<int>(std::floor(fx)), row = static_cast<int>(std::floor(fy));
        // A grown cell reaches into its neighbours, so the eight cells around the point are tested
        // too. That is enough while grow stays below one cell; the largest used here is 0.4.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (!TextCell(text, col + dx, row + dy)) continue;
                // Distance from the point to the cell's rounded square.
                const double cx = x0 + (col + dx + 0.5) * cell, cy = y0 + (row + dy + 0.5) * cell;
                // With a cell of 8 and the fill's grow of 0.8, half is 3.04 and radius 1.76. The
                // square then reaches 4.8 pixels from its centre instead of 4, so neighbouring
                // cells merge without a seam.
                const double half = cell * 0.5 - cell * 0.12, radius = cell * 0.12 + grow;
                const double qx = std::max(std::fabs(x - cx) - half, 0.0), qy = std::max(std::fabs(y - cy) - half, 0.0);
                if (std::hypot(qx, qy) <= radius) return true;
            }
        }
        return false;
    };
    const double pad = cell;
    const double shadow = cell * 0.45;
    // Testing the point moved back by shadow shifts the shape right and down. The box is longer by
    // the same amount, or the shadow's far edge would be cut off.
    c.PaintSolid(x0 - pad, y0 - pad, x0 + width + pad + shadow, y0 + height + pad + shadow, 0.35, Colour{5, 20, 50},
                 [&](double x, double y) { return inside(x - shadow, y - shadow, cell * 0.4); });
    c.PaintSolid(x0 - pad, y0 - pad, x0 + width + pad, y0 + height + pad, 1.0, Colour{18, 40, 95},
                 [&](double x, double y) { return inside(x, y, cell * 0.4); });
    c.Paint(
        x0 - pad, y0 - pad, x0 + width + pad, y0 + height + pad, 1.0,
        [&](double x, double y) { return inside(x, y, cell * 0.1); },
        [&](double, double y) { return Mix(topColour, bottomColour, (y - y0) / height); });
}

void PaintCentredText(Canvas& c, const char* text, double y0, double cell, Colour top, Colour bottom) {
    const double width = (static_cast<double>(std::strlen(text)) * 6 - 1) * cell;
    // Rounding down starts the text on a whole pixel, so with whole cell sizes the cells line up
    // with the pixel grid.
    PaintText(c, text, std::floor((c.Width() - width) / 2), y0, cell, top, bottom);
}

}  // namespace

// Plants, bubbles, fish and text heights use fixed pixel positions and do not scale with
// kLogoWidth and kLogoHeight; only the water, the sand's extent and the centring of the text
// follow the size.
RgbImage PaintLogo() {
    Canvas c(kLogoWidth, kLogoHeight);
    PaintWater(c);
    PaintSeaweed(c);
    // Has to follow the seaweed, whose roots it buries.
    PaintSand(c);

    // Small bubbles drifting up beside the plants.
    const double drift[][3] = {{40, 330, 4},  {70, 250, 6},  {105, 190, 3}, {30, 160, 5},
                               {585, 320, 5}, {610, 240, 3}, {545, 200, 6}, {600, 165, 4}};
    for (const auto& b : drift) PaintBubble(c, b[0], b[1], b[2]);

    PaintFish(c, 300, 290);
    // Bubbles from the fish's mouth.
    const double mouth[][3] = {{428, 262, 6}, {440, 232, 9}, {452, 196, 12}, {470, 158, 15}};
    // The bubbles grow from 6 to 15 pixels in radius as they rise, leading from the mouth towards
    // the title.
    for (const auto& b : mouth) PaintBubble(c, b[0], b[1], b[2]);

    // The title comes last so that nothing covers it. It is 7 * 8 = 56 pixels high and ends at 92,
    // which leaves room for its outline and shadow above the second line at 110.
    PaintCentredText(c, "NEREODESK", 36, 8, Colour{255, 248, 185}, Colour{255, 185, 60});
    PaintCentredText(c, "AQUARIUM", 110, 5, Colour{240, 252, 255}, Colour{170, 225, 245});
    return c.ToImage();
}

}  // namespace lexis_media
