#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "gdi_fixture.h"

namespace {

constexpr uint32_t kGrey = 0xAA808080;
constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 0x00FFFFFF;

bool Touched(uint32_t v) { return v != kGrey; }

// The surface as rows of characters: '.' untouched, '#' black, 'o' white, '?' anything else.
std::string Picture(Surface& s) {
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const uint32_t v = s.At(x, y);
            out += v == kGrey ? '.' : v == kBlack ? '#' : v == kWhite ? 'o' : '?';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

TEST(GdiShapes, LinesLeaveOutTheirLastPoint) {
    struct Case {
        int x0, y0, x1, y1;
        const char* picture;
    } cases[] = {
        {0, 1, 5, 1, "......\n#####.\n......\n......\n"},
        {4, 0, 4, 3, "....#.\n....#.\n....#.\n......\n"},
        {0, 0, 3, 3, "#.....\n.#....\n..#...\n......\n"},
        {5, 3, 0, 1, "......\n.#....\n..##..\n....##\n"},  // drawn from the right end
        {2, 2, 2, 2, "......\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        Surface s(6, 4);
        s.Fill(kGrey);
        POINT previous{};
        MoveToEx(s.dc(), c.x0, c.y0, nullptr);
        EXPECT_TRUE(LineTo(s.dc(), c.x1, c.y1));
        EXPECT_EQ(Picture(s), c.picture) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_TRUE(MoveToEx(s.dc(), 0, 0, &previous));
        EXPECT_EQ(previous.x, c.x1);
        EXPECT_EQ(previous.y, c.y1);
    }
}

TEST(GdiShapes, PolylineAndStyledPens) {
    Surface s(6, 4);
    s.Fill(kGrey);
    const POINT points[] = {{0, 0}, {5, 0}, {5, 3}};
    EXPECT_TRUE(Polyline(s.dc(), points, 3));
    EXPECT_EQ(Picture(s), "######\n.....#\n.....#\n......\n");  // the corner starts the second segment
    EXPECT_FALSE(Polyline(s.dc(), points, 1));

    Surface dots(14, 1);
    dots.Fill(kGrey);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dots.dc(), pen);
    SetBkMode(dots.dc(), TRANSPARENT);
    MoveToEx(dots.dc(), 0, 0, nullptr);
    LineTo(dots.dc(), 13, 0);
    EXPECT_EQ(Picture(dots), "###...###...#.\n");
    SetBkMode(dots.dc(), OPAQUE);
    SetBkColor(dots.dc(), RGB(255, 255, 255));
    MoveToEx(dots.dc(), 0, 0, nullptr);
    LineTo(dots.dc(), 13, 0);
    EXPECT_EQ(Picture(dots), "###ooo###ooo#.\n");
    SelectObject(dots.dc(), old);
    DeleteObject(pen);
}

TEST(GdiShapes, WidePenDrawsRoundEnds) {
    Surface s(9, 7);
    s.Fill(kGrey);
    HPEN pen = CreatePen(PS_SOLID, 3, 0);
    HGDIOBJ old = SelectObject(s.dc(), pen);
    MoveToEx(s.dc(), 2, 3, nullptr);
    LineTo(s.dc(), 6, 3);
    EXPECT_EQ(Picture(s), ".........\n.........\n.#######.\n.#######.\n.#######.\n.........\n.........\n");
    SelectObject(s.dc(), old);
    DeleteObject(pen);
}

TEST(GdiShapes, Rectangles) {
    struct Case {
        const char* name;
        int penStyle, penWidth, brush;
        const char* picture;
    } cases[] = {
        {"pen and brush", PS_SOLID, 1, WHITE_BRUSH, "........\n.#####..\n.#ooo#..\n.#ooo#..\n.#####..\n........\n"},
        {"hollow brush", PS_SOLID, 1, NULL_BRUSH, "........\n.#####..\n.#...#..\n.#...#..\n.#####..\n........\n"},
        {"null pen", PS_NULL, 1, WHITE_BRUSH, "........\n.oooo...\n.oooo...\n.oooo...\n........\n........\n"},
        // The two-pixel pen straddles the edge, its extra pixel towards the top left.
        {"wide pen on the edge", PS_SOLID, 2, WHITE_BRUSH,
         "######..\n######..\n##oo##..\n######..\n######..\n........\n"},
        {"inside frame", PS_INSIDEFRAME, 2, WHITE_BRUSH,
         "........\n.#####..\n.#####..\n.#####..\n.#####..\n........\n"},
    };
    for (const Case& c : cases) {
        Surface s(8, 6);
        s.Fill(kGrey);
        HPEN pen = CreatePen(c.penStyle, c.penWidth, 0);
        HGDIOBJ oldPen = SelectObject(s.dc(), pen);
        HGDIOBJ oldBrush = SelectObject(s.dc(), GetStockObject(c.brush));
        EXPECT_TRUE(Rectangle(s.dc(), 1, 1, 6, 5));
        EXPECT_EQ(Picture(s), c.picture) << c.name;
        SelectObject(s.dc(), oldBrush);
        DeleteObject(SelectObject(s.dc(), oldPen));
    }
}

TEST(GdiShapes, EllipsesStayInTheirBox) {
    struct Case {
        int left, top, right, bottom, penWidth;
    } cases[] = {{1, 1, 12, 12, 1}, {0, 0, 15, 9, 1}, {2, 3, 13, 8, 2}, {1, 1, 4, 4, 1}};
    for (const Case& c : cases) {
        Surface s(16, 14);
        s.Fill(kGrey);
        HPEN pen = CreatePen(PS_SOLID, c.penWidth, 0);
        HGDIOBJ old = SelectObject(s.dc(), pen);
        EXPECT_TRUE(Ellipse(s.dc(), c.left, c.top, c.right, c.bottom));
        const RECT expected = c.penWidth == 1 ? RECT{c.left, c.top, c.right, c.bottom}
                                              : RECT{c.left - 1, c.top - 1, c.right, c.bottom};
        EXPECT_EQ(s.Bounds(Touched), expected) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        // Mirror-symmetric about the box centre, and the outline closes round a white inside.
        const RECT& b = expected;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) {
                EXPECT_EQ(s.At(x, y), s.At(b.left + b.right - 1 - x, y)) << x << "," << y;
                EXPECT_EQ(s.At(x, y), s.At(x, b.top + b.bottom - 1 - y)) << x << "," << y;
            }
        if (c.right - c.left > 4) {
            const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
            EXPECT_EQ(s.At(cx, cy), kWhite);
            for (int x = cx; x < b.right; ++x)  // walking out from the centre meets the pen before the edge
                if (s.At(x, cy) != kWhite) {
                    EXPECT_EQ(s.At(x, cy), kBlack);
                    break;
                }
            EXPECT_EQ(s.At(b.left, cy), kBlack);
        }
        DeleteObject(SelectObject(s.dc(), old));
    }
}

TEST(GdiShapes, RectangleFills) {
    Surface s(6, 5);
    s.Fill(kGrey);
    RECT r{1, 1, 4, 3};
    EXPECT_NE(FillRect(s.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(Picture(s), "......\n.###..\n.###..\n......\n......\n");
    s.Fill(kGrey);
    RECT frame{0, 0, 5, 4};
    EXPECT_NE(FrameRect(s.dc(), &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(Picture(s), "#####.\n#...#.\n#...#.\n#####.\n......\n");
    RECT inverted{4, 0, 0, 4};
    EXPECT_NE(FillRect(s.dc(), &inverted, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);  // draws nothing
    EXPECT_EQ(s.Count([](uint32_t v) { return v == kWhite; }), 0);
    s.Fill(0x00FFFFFF);
    RECT one{2, 2, 3, 3};
    EXPECT_TRUE(InvertRect(s.dc(), &one));
    EXPECT_EQ(s.At(2, 2), 0xFF000000u);
    EXPECT_EQ(s.At(3, 2), 0x00FFFFFFu);
}

TEST(GdiShapes, ExtremeCoordinatesAreSafe) {
    Surface s(8, 8);
    s.Fill(kGrey);
    HPEN wide = CreatePen(PS_SOLID, 5, 0);
    EXPECT_TRUE(Rectangle(s.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    EXPECT_EQ(s.At(4, 4), kWhite);  // all of the bitmap lies inside
    EXPECT_TRUE(Ellipse(s.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    MoveToEx(s.dc(), INT_MIN, 3, nullptr);
    EXPECT_TRUE(LineTo(s.dc(), INT_MAX, 3));
    EXPECT_EQ(s.At(0, 3), kBlack);
    HGDIOBJ old = SelectObject(s.dc(), wide);
    MoveToEx(s.dc(), INT_MIN, INT_MIN, nullptr);
    EXPECT_TRUE(LineTo(s.dc(), INT_MAX, INT_MAX));
    RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_NE(FrameRect(s.dc(), &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    DeleteObject(SelectObject(s.dc(), old));
}
