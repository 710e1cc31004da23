// Pixel tests of fills, rectangles, lines and polygons on memory contexts.

#include "platform/gdi/tests/gdi_test_canvas.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* name;
    RECT rect;
    std::vector<std::string> art; // the 6 x 4 canvas after the fill
};

class FillRectCases : public ::testing::TestWithParam<FillCase> {};

// The right and bottom edges are exclusive: {1, 1, 4, 3} fills columns 1 to 3 and rows 1 to 2, so
// width is right minus left.
TEST_P(FillRectCases, CoversLeftAndTopButNotRightAndBottom) {
    TestCanvas canvas(6, 4);
    HBRUSH brush = CreateSolidBrush(kBlack);
    ASSERT_TRUE(FillRect(canvas.dc(), &GetParam().rect, brush));
    // The brush was passed directly and never selected into the context, so it can be deleted at
    // once.
    DeleteObject(brush);
    EXPECT_EQ(canvas.Art(0, 0, 6, 4, InkOnWhite()), GetParam().art);
}

// An inverted rectangle fills nothing; its edges are not swapped into order. One that reaches past
// the canvas is cut to it, so {-2, 2, 9, 7} leaves rows 2 and 3 full.
INSTANTIATE_TEST_SUITE_P(
    Gdi, FillRectCases,
    ::testing::Values(
        FillCase{"Inside", {1, 1, 4, 3}, Lines({"......", ".###..", ".###..", "......"})},
        FillCase{"OnePixel", {2, 1, 3, 2}, Lines({"......", "..#...", "......", "......"})},
        FillCase{"PastTheEdges", {-2, 2, 9, 7}, Lines({"......", "......", "######", "######"})},
        FillCase{"Empty", {3, 1, 3, 3}, Lines({"......", "......", "......", "......"})},
        FillCase{"Inverted", {4, 3, 1, 1}, Lines({"......", "......", "......", "......"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiFill, SystemColourIndexPlusOneIsABrush) {
    TestCanvas canvas(2, 2, kRed);
    RECT r{0, 0, 1, 1};
    // A small number stands in for the brush handle. The added one keeps colour index 0 apart from
    // a null handle.
    FillRect(canvas.dc(), &r,
             reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), kRed);
}

TEST(GdiFill, NullBrushFillsNothing) {
    TestCanvas canvas(3, 3);
    RECT r{0, 0, 3, 3};
    FillRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(canvas.Count(kWhite), 9);
}

TEST(GdiPixels, GetPixelReadsWhatSetPixelWrote) {
    TestCanvas canvas(4, 4);
    // Three different bytes, so that swapped channels are noticed. As a COLORREF this is
    // 0x00563412, with red lowest, while the bitmap holds 0x00123456.
    const COLORREF colour = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(SetPixel(canvas.dc(), 2, 1, colour), colour);
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 1), colour);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), kWhite);
    // The bitmap holds XRGB: red in bits 16-23, blue in the low byte.
    ce::PixelView pixels = ce::BitmapPixels(canvas.bitmap());
    EXPECT_EQ(pixels.row(1)[2], 0x00123456u);
}

TEST(GdiPixels, OutsideTheBitmapIsInvalid) {
    TestCanvas canvas(4, 4);
    // One step past each of the four edges; with a width and height of 4, coordinate 4 is the
    // first outside.
    for (POINT p : {POINT{-1, 0}, POINT{4, 0}, POINT{0, -1}, POINT{0, 4}}) {
        EXPECT_EQ(GetPixel(canvas.dc(), p.x, p.y), CLR_INVALID);
        EXPECT_EQ(SetPixel(canvas.dc(), p.x, p.y, kBlack), CLR_INVALID);
    }
    // A write at x = -1 or x = 4 that was not stopped could land in a neighbouring row, which this
    // count would show.
    EXPECT_EQ(canvas.Count(kWhite), 16);
}

TEST(GdiRectangle, PenFramesAndBrushFillsInside) {
    TestCanvas canvas(7, 6);
    HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
    // The right and bottom edges are exclusive for the frame too. It runs along columns 1 and 5
    // and rows 1 and 4, leaving 3 x 2 pixels for the brush.
    Rectangle(canvas.dc(), 1, 1, 6, 5);
    EXPECT_EQ(canvas.Art(0, 0, 7, 6, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}}),
              Lines({".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}));
    // The old objects go back first, because a pen or brush must not be deleted while a context
    // still has it selected.
    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiRectangle, NullPenFillsOnePixelLessRightAndBelow) {
    TestCanvas canvas(6, 5);
    HGDIOBJ oldPen = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    // With a pen this box would cover columns 1 to 4 and rows 1 to 3. Without one the fill ends a
    // column and a row earlier, at column 3 and row 2.
    Rectangle(canvas.dc(), 1, 1, 5, 4);
    EXPECT_EQ(canvas.Art(0, 0, 6, 5, InkOnWhite()),
              Lines({"......", ".###..", ".###..", "......", "......"}));
    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
}

TEST(GdiRectangle, NullBrushLeavesTheInside) {
    TestCanvas canvas(5, 5, kRed);
    // No pen is selected here, so the black frame comes from the pen a new context starts with.
    // The bottom row of the canvas lies below the box and stays red.
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc(), 0, 0, 5, 4);
    EXPECT_EQ(canvas.Art(0, 0, 5, 5, {{kRed, 'r'}, {kBlack, '#'}}),
              Lines({"#####", "#rrr#", "#rrr#", "#####", "rrrrr"}));
    SelectObject(canvas.dc(), oldBrush);
}

struct LineCase {
    const char* name;
    POINT from;
    POINT to;
    std::vector<std::string> art; // the 6 x 6 canvas after the line
};

class LineToCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineToCases, LeavesOutTheLastPixel) {
    TestCanvas canvas(6, 6);
    const LineCase& c = GetParam();
    MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr);
    LineTo(canvas.dc(), c.to.x, c.to.y);
    EXPECT_EQ(canvas.Art(0, 0, 6, 6, InkOnWhite()), c.art);
    POINT now{};
    // Moving away hands back the position the line left behind. That is the end point, even though
    // its pixel was not drawn, so a following LineTo would begin there and close the gap.
    MoveToEx(canvas.dc(), 0, 0, &now);
    EXPECT_EQ(now.x, c.to.x);
    EXPECT_EQ(now.y, c.to.y);
}

// The pixel left out is the one at the target, not the one on the right. From 1 to 5 the line
// covers columns 1 to 4, and from 5 to 1 it covers columns 5 to 2. A line without length draws
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Gdi, LineToCases,
    ::testing::Values(LineCase{"Right",
                               {1, 2},
                               {5, 2},
                               Lines({"......", "......", ".####.", "......", "......", "......"})},
                      LineCase{"Left",
                               {5, 2},
                               {1, 2},
                               Lines({"......", "......", "..####", "......", "......", "......"})},
                      LineCase{"Down",
                               {3, 0},
                               {3, 4},
                               Lines({"...#..", "...#..", "...#..", "...#..", "......", "......"})},
                      LineCase{"Diagonal",
                               {0, 0},
                               {4, 4},
                               Lines({"#.....", ".#....", "..#...", "...#..", "......", "......"})},
                      LineCase{"UpLeft",
                               {5, 5},
                               {1, 1},
                               Lines({"......", "......", "..#...", "...#..", "....#.", ".....#"})},
                      LineCase{
                          "NoLength",
                          {2, 2},
                          {2, 2},
                          Lines({"......", "......", "......", "......", "......", "......"})}),
    [](const auto& info) { return std::string(info.param.name); });

// The wider pen covers the pixel at each point and those to its left and above. At y = 3 that
// gives rows 2 and 3, and from x = 2 to 7 columns 1 to 7, with the end point included this time.
TEST(GdiLines, TwoPixelPenCoversTheRowAboveAndBothEnds) {
    TestCanvas canvas(10, 6);
    HPEN pen = CreatePen(PS_SOLID, 2, kBlue);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    MoveToEx(canvas.dc(), 2, 3, nullptr);
    LineTo(canvas.dc(), 7, 3);
    EXPECT_EQ(canvas.Art(0, 0, 10, 6, InkOnWhite(kBlue)),
              Lines({"..........", "..........", ".#######..", ".#######..", "..........",
                     ".........."}));
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
}

TEST(GdiLines, HugeCoordinatesDrawOnlyWhatShows) {
    // Lines, ellipses and focus rectangles reaching far past the bitmap are
    // cut to it rather than walked pixel by pixel.
    TestCanvas canvas(8, 4);
    MoveToEx(canvas.dc(), -2000000000, 1, nullptr);
    // The line spans 4000000000 pixels, more than an int can count.
    LineTo(canvas.dc(), 2000000000, 1);
    EXPECT_EQ(canvas.Art(0, 0, 8, 3, InkOnWhite()), Lines({"........", "########", "........"}));
    MoveToEx(canvas.dc(), -2000000000, -2000000000, nullptr);
    LineTo(canvas.dc(), -1000000000, 2000000000); // entirely left of the bitmap
    // Still the eight pixels of the first line: the second never gets further right than
    // -1000000000.
    EXPECT_EQ(canvas.Count(kBlack), 8);
    // With a brush the ellipse would fill the whole bitmap. Hollow, it has its outline far outside
    // and should add nothing.
    HGDIOBJ old = SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    Ellipse(canvas.dc(), -2000000000, -2000000000, 2000000000, 2000000000);
    SelectObject(canvas.dc(), old);
    // Only the top edge, at row 3, crosses the bitmap. It inverts every other pixel there, which
    // is why the count has to rise above the eight.
    RECT huge{-1000000000, 3, 1000000000, 1000000000};
    DrawFocusRect(canvas.dc(), &huge);
    EXPECT_GT(canvas.Count(kBlack), 8);
}

// Each segment leaves out its end and the next one draws it, so only the very last point, (0, 4),
// stays white.
TEST(GdiLines, PolylineDrawsEachJointOnceAndNotTheLastPoint) {
    TestCanvas canvas(5, 5);
    const POINT points[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Polyline(canvas.dc(), points, 4);
    EXPECT_EQ(canvas.Art(0, 0, 5, 5, InkOnWhite()),
              Lines({"#####", "....#", "....#", "....#", ".####"}));
}

TEST(GdiLines, VerticalLinesBuildTheSourceArrowTriangle) {
    // The exchanger's arrow: columns j = 0 .. W - 2, rows y0 + j .. y0 + H - j - 1.
    const int W = 7, H = 12;
    TestCanvas canvas(W + 2, H + 2);
    for (int j = 0; j < W - 1; ++j) {
        MoveToEx(canvas.dc(), 1 + j, 1 + j, nullptr);
        // LineTo leaves out its end, so column j has H - 2j pixels: 12 for j = 0, in rows 1 to 12,
        // and 2 for j = 5, in rows 6 and 7.
        LineTo(canvas.dc(), 1 + j, 1 + H - j);
    }
    for (int j = 0; j < W - 1; ++j) {
        EXPECT_EQ(canvas.Count(kBlack, 1 + j, 0, 2 + j, H + 2), H - 2 * j) << "column " << j;
        // The first and last pixel together with the count prove that the column has no gap and
        // sits at the right height.
        EXPECT_EQ(GetPixel(canvas.dc(), 1 + j, 1 + j), kBlack);
        EXPECT_EQ(GetPixel(canvas.dc(), 1 + j, H - j), kBlack);
    }
    // The last column drawn is W - 1, so everything from column W to the right edge must be white.
    EXPECT_EQ(canvas.Count(kBlack, 1 + W - 1, 0, W + 2, H + 2), 0);
}

// The drop-down arrow of the currency buttons: the triangle through
// (R-3, T+7), (R-9, T+7), (R-6, T+10), with R = 12 and T = 0.
const POINT kDropDown[] = {{9, 7}, {3, 7}, {6, 10}, {9, 7}};

TEST(GdiPolygon, DropDownTriangleInsideOnlyWithTheNullPen) {
    TestCanvas canvas(12, 12);
    HGDIOBJ oldPen = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    // Without a pen, right and bottom edges are left out as in a fill. Row 7 gets columns 3 to 8,
    // row 8 columns 4 to 7, row 9 columns 5 and 6, and the tip at row 10 nothing. The art starts
    // at row 6.
    Polygon(canvas.dc(), kDropDown, 4);
    EXPECT_EQ(canvas.Art(0, 6, 12, 12, InkOnWhite()),
              Lines({"............", "...######...", "....####....", ".....##.....", "............",
                     "............"}));
    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
}

TEST(GdiPolygon, DropDownTriangleWithPenIsSolid) {
    TestCanvas canvas(12, 12);
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    // The context's own black pen adds the outline, which includes the corners themselves. Row 7
    // now reaches column 9, and the tip appears at (6, 10).
    Polygon(canvas.dc(), kDropDown, 4);
    EXPECT_EQ(canvas.Art(0, 6, 12, 12, InkOnWhite()),
              Lines({"............", "...#######..", "....#####...", ".....###....", "......#.....",
                     "............"}));
    SelectObject(canvas.dc(), oldBrush);
}

TEST(GdiPolygon, PressedDropDownHasAWhiteOutlineAroundABlackInside) {
    // A background that is neither black nor white, so that outline, inside and untouched pixels
    // can be told apart.
    TestCanvas canvas(12, 12, RGB(4, 0, 0));
    HPEN white = CreatePen(PS_SOLID, 1, kWhite);
    HGDIOBJ oldPen = SelectObject(canvas.dc(), white);
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    Polygon(canvas.dc(), kDropDown, 4);
    // The outline lies over the fill: column 4 of row 8 belongs to both and comes out white.
    EXPECT_EQ(canvas.Art(0, 6, 12, 12, {{RGB(4, 0, 0), '.'}, {kWhite, 'w'}, {kBlack, '#'}}),
              Lines({"............", "...wwwwwww..", "....w###w...", ".....w#w....", "......w.....",
                     "............"}));
    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    DeleteObject(white);
}

TEST(GdiPolygon, RectangleShapeFillsWidthTimesHeight) {
    TestCanvas canvas(6, 5);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    // Fills the full 4 x 3 pixels between the corners. Rectangle with the null pen would give one
    // column and one row less for the same box.
    Polygon(canvas.dc(), square, 4);
    EXPECT_EQ(canvas.Art(0, 0, 6, 5, InkOnWhite()),
              Lines({"......", ".####.", ".####.", ".####.", "......"}));
    // The earlier pen was not kept, so the stock black pen is selected in its place.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), oldBrush);
}

TEST(GdiPolygon, CrossingFigureUsesTheAlternateRule) {
    // Two overlapping squares drawn as one figure: their overlap is outside.
    TestCanvas canvas(8, 3);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    // A scan line through the figure meets edges at x = 0, 3, 5 and 8. Taken in pairs they fill 0
    // to 2 and 5 to 7, and columns 3 and 4 between the pairs stay white.
    const POINT shape[] = {{0, 0}, {5, 0}, {5, 2}, {3, 2}, {3, 0}, {8, 0}, {8, 2}, {0, 2}};
    Polygon(canvas.dc(), shape, 8);
    EXPECT_EQ(canvas.Art(0, 0, 8, 3, InkOnWhite()), Lines({"###..###", "###..###", "........"}));
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), oldBrush);
}

TEST(GdiFrames, FrameRectAndInvertRectStayInsideTheRectangle) {
    TestCanvas canvas(6, 5);
    RECT r{1, 1, 5, 4};
    // The frame is drawn with a brush, one pixel wide and inside the edges, so row 4 and column 5
    // stay clear and the middle is not filled.
    FrameRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.Art(0, 0, 6, 5, InkOnWhite()),
              Lines({"......", ".####.", ".#..#.", ".####.", "......"}));
    RECT all{0, 0, 6, 5};
    // The rectangle covers the whole canvas, so black and white change places everywhere.
    InvertRect(canvas.dc(), &all);
    EXPECT_EQ(canvas.Art(0, 0, 6, 5, InkOnWhite()),
              Lines({"######", "#....#", "#.##.#", "#....#", "######"}));
}

TEST(GdiEllipse, FillsASymmetricShapeInsideItsBox) {
    TestCanvas canvas(12, 10);
    HGDIOBJ old = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    Ellipse(canvas.dc(), 1, 1, 10, 8);
    SelectObject(canvas.dc(), old);
    // The ink must touch all four sides of the box. Its right and bottom are exclusive, like the
    // coordinates given to Ellipse.
    const RECT box = canvas.InkBox();
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 8);
    const auto art = canvas.Art(1, 1, 10, 8, InkOnWhite());
    // Each row must read the same backwards and match the row equally far from the other end. The
    // box is 9 x 7 pixels, so there is a middle column and a middle row to mirror about.
    for (std::size_t y = 0; y < art.size(); ++y) {
        EXPECT_EQ(art[y], std::string(art[y].rbegin(), art[y].rend())) << y;
        EXPECT_EQ(art[y], art[art.size() - 1 - y]) << y;
    }
    EXPECT_EQ(art[0][0], '.'); // the corners stay outside
}

TEST(GdiFocusRect, InvertsEveryOtherPixelOfTheFrameAndUndoesItself) {
    TestCanvas canvas(6, 4);
    RECT r{0, 0, 6, 4};
    // The pixels inverted are those of the frame where x + y is even: columns 0, 2 and 4 in row 0,
    // but 1, 3 and 5 in row 3. The pattern runs on around the corners.
    DrawFocusRect(canvas.dc(), &r);
    EXPECT_EQ(canvas.Art(0, 0, 6, 4, InkOnWhite()),
              Lines({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
    // Inverting the same pixels again restores them, so a focus mark is taken away by drawing it a
    // second time with the same rectangle.
    DrawFocusRect(canvas.dc(), &r);
    EXPECT_EQ(canvas.Count(kWhite), 24);
}

} // namespace
