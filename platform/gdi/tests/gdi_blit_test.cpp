// BitBlt and friends: clipping at both bitmaps' edges, overlap, raster operations.

#include "platform/gdi/tests/gdi_test_canvas.h"

#include <gtest/gtest.h>

namespace {

// x and y place the copy in the destination, w and h give its size, and sx and sy its start in the
// source, which may be negative.
struct BlitCase {
    const char* name;
    int x, y, w, h, sx, sy;
    std::vector<std::string> art; // the 8 x 6 destination afterwards
};

class BitBltCases : public ::testing::TestWithParam<BlitCase> {};

// The source: 4 x 3 pixels of red.
TEST_P(BitBltCases, CopiesOnlyWhatExistsInTheSource) {
    TestCanvas src(4, 3, kRed);
    TestCanvas dst(8, 6);
    const BlitCase& c = GetParam();
    // Success is expected even where nothing is copied, as with the cases of no overlap and of
    // zero size.
    ASSERT_TRUE(BitBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, SRCCOPY));
    EXPECT_EQ(dst.Art(0, 0, 8, 6, {{kWhite, '.'}, {kRed, 'r'}}), c.art);
}

// A part cut off at the source's left or top still takes up its room in the destination. From
// source (-2, -1), two columns and one row are missing, so source pixel (0, 0) lands at (2, 1). At
// destination (-3, -2), only the source's last pixel (3, 2) shows, at (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Gdi, BitBltCases,
    ::testing::Values(
        BlitCase{"Whole", 1, 1, 4, 3, 0, 0,
                 Lines({"........", ".rrrr...", ".rrrr...", ".rrrr...", "........", "........"})},
        BlitCase{"PastTheSourcesRightAndBottom", 2, 1, 6, 5, 1, 1,
                 Lines({"........", "..rrr...", "..rrr...", "........", "........", "........"})},
        BlitCase{"BeforeTheSourcesLeftAndTop", 0, 0, 4, 4, -2, -1,
                 Lines({"........", "..rr....", "..rr....", "..rr....", "........", "........"})},
        BlitCase{"PastTheDestinationsEdges", 6, 4, 4, 3, 0, 0,
                 Lines({"........", "........", "........", "........", "......rr", "......rr"})},
        BlitCase{"BeforeTheDestinationsEdges", -3, -2, 4, 3, 0, 0,
                 Lines({"r.......", "........", "........", "........", "........", "........"})},
        BlitCase{"NothingOverlaps", 0, 0, 3, 3, 4, 0,
                 Lines({"........", "........", "........", "........", "........", "........"})},
        BlitCase{"ZeroSize", 0, 0, 0, 3, 0, 0,
                 Lines({"........", "........", "........", "........", "........", "........"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiBlit, FullWindowCopyKeepsEveryPixel) {
    TestCanvas src(160, 220);
    // The colour is made from the position, so a shifted or swapped row or column shows up. Only
    // the blue sum can pass 255 and needs the mask.
    for (int y = 0; y < 220; y += 7)
        for (int x = 0; x < 160; x += 5)
            SetPixel(src.dc(), x, y, RGB(x, y, (x + y) & 0xFF));
    // Black, where the source's background is white, so pixels that were not copied stand out.
    TestCanvas dst(160, 220, kBlack);
    BitBlt(dst.dc(), 0, 0, 160, 220, src.dc(), 0, 0, SRCCOPY);
    const ce::PixelView a = ce::BitmapPixels(src.bitmap());
    const ce::PixelView b = ce::BitmapPixels(dst.bitmap());
    for (int y = 0; y < 220; ++y)
        ASSERT_TRUE(std::equal(a.row(y), a.row(y) + 160, b.row(y))) << "row " << y;
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmapMovesThePicture) {
    // A scroll down and right by one pixel reads every source pixel before it
    // is overwritten.
    TestCanvas canvas(4, 4);
    SetPixel(canvas.dc(), 0, 0, kBlack);
    // Copying from the top left onwards would read (1, 1) after the black had landed there and
    // repeat it at (2, 2).
    BitBlt(canvas.dc(), 1, 1, 3, 3, canvas.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Art(0, 0, 4, 4, InkOnWhite()), Lines({"#...", ".#..", "....", "...."}));
    // The opposite move needs the opposite order: starting from the bottom right would overwrite
    // (1, 1) with white before it was read for (0, 0).
    BitBlt(canvas.dc(), 0, 0, 3, 3, canvas.dc(), 1, 1, SRCCOPY);
    EXPECT_EQ(canvas.Art(0, 0, 4, 4, InkOnWhite()), Lines({"#...", "....", "....", "...."}));
    // Going left to right along the row would smear the first pixel into "####".
    BitBlt(canvas.dc(), 1, 0, 3, 1, canvas.dc(), 0, 0, SRCCOPY); // along a row
    EXPECT_EQ(canvas.Art(0, 0, 4, 1, InkOnWhite()), Lines({"##.."}));
}

struct RopCase {
    const char* name;
    DWORD rop;
    COLORREF result; // of destination RGB(0xF0, 0x0F, 0x55) and source RGB(0x3C, 0x3C, 0xFF)
};

class RopCases : public ::testing::TestWithParam<RopCase> {};

TEST_P(RopCases, CombineSourceAndDestination) {
    TestCanvas src(2, 2, RGB(0x3C, 0x3C, 0xFF));
    TestCanvas dst(2, 2, RGB(0xF0, 0x0F, 0x55));
    // PATCOPY takes its colour from the selected brush, and this grey gives the 128s expected for
    // it.
    HGDIOBJ old = SelectObject(dst.dc(), GetStockObject(GRAY_BRUSH));
    // Only the left column is covered, so the right one shows that the operation stays within its
    // width.
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 2, src.dc(), 0, 0, GetParam().rop));
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), GetParam().result);
    EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(0xF0, 0x0F, 0x55));
    SelectObject(dst.dc(), old);
}

// Each result is worked out per channel. For SRCINVERT, F0 ^ 3C = CC, 0F ^ 3C = 33 and 55 ^ FF =
// AA.
INSTANTIATE_TEST_SUITE_P(Gdi, RopCases,
                         ::testing::Values(RopCase{"SrcCopy", SRCCOPY, RGB(0x3C, 0x3C, 0xFF)},
                                           RopCase{"SrcPaint", SRCPAINT, RGB(0xFC, 0x3F, 0xFF)},
                                           RopCase{"SrcAnd", SRCAND, RGB(0x30, 0x0C, 0x55)},
                                           RopCase{"SrcInvert", SRCINVERT, RGB(0xCC, 0x33, 0xAA)},
                                           RopCase{"NotSrcCopy", NOTSRCCOPY, RGB(0xC3, 0xC3, 0x00)},
                                           RopCase{"DstInvert", DSTINVERT, RGB(0x0F, 0xF0, 0xAA)},
                                           RopCase{"PatCopy", PATCOPY, RGB(128, 128, 128)},
                                           RopCase{"Blackness", BLACKNESS, RGB(0, 0, 0)},
                                           RopCase{"Whiteness", WHITENESS, RGB(255, 255, 255)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GdiBlit, ExtremeCoordinatesCopyNothingAndDoNotOverflow) {
    TestCanvas src(4, 3, kRed);
    TestCanvas dst(8, 6);
    // Only 647 below the largest int: adding 100 still fits, but doubling it does not.
    const int big = 2147483000;
    EXPECT_TRUE(BitBlt(dst.dc(), big, big, 100, 100, src.dc(), 0, 0, SRCCOPY));
    // The source span starts at -big and is big long, so it ends exactly at 0, just short of the
    // first pixel. The next call does the same on the destination side.
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, big, big, src.dc(), -big, -big, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.dc(), -big, -big, big, big, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc(), big, big), CLR_INVALID);
    EXPECT_EQ(SetPixel(dst.dc(), -big - 600, 0, kBlack), CLR_INVALID);
    // From -big to big the width is 4294966000, more than an int can hold, yet the fill must still
    // cover the bitmap.
    RECT huge{-big, -big, big, big};
    FillRect(dst.dc(), &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // All 8 x 6 pixels are black, so the fill was cut to the bitmap and not dropped.
    EXPECT_EQ(dst.Count(kBlack), 48);
}

TEST(GdiBlit, UnknownRasterOperationIsRefused) {
    TestCanvas src(2, 2, kRed);
    TestCanvas dst(2, 2);
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 0x00123456));
    // A refused operation must leave the destination untouched as well as return FALSE.
    EXPECT_EQ(dst.Count(kWhite), 4);
}

TEST(GdiBlit, StretchDoublesEachPixel) {
    TestCanvas src(2, 1);
    SetPixel(src.dc(), 0, 0, kBlack);
    TestCanvas dst(4, 2);
    // Each source pixel becomes a 2 x 2 block, so the black one fills columns 0 and 1 of both
    // rows.
    StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.Art(0, 0, 4, 2, InkOnWhite()), Lines({"##..", "##.."}));
}

} // namespace
