// The one rule from dialog units to pixels, on figures worked out by hand.

#include "platform/dialogs/dialog_units.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogUnits, PointsBecomePixelsAtNinetySixDotsPerInch) {
    struct Case {
        int points, height;
    };
    // 8 pt = 8 * 96 / 72 = 10.67 -> 11 px; 9 pt = 12 px exactly; 10 pt = 13.33 -> 13 px.
    for (Case c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{12, -16}})
        EXPECT_EQ(ce::FontHeightForPoints(c.points), c.height) << c.points;
}

TEST(DialogUnits, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, result;
    };
    for (Case c :
         {Case{47, 6, 4, 71}, Case{-47, 6, 4, -71}, Case{137, 13, 8, 223}, Case{4, 13, 8, 7},
          Case{1, 5, 4, 1}, Case{2, 5, 4, 3}, Case{6, 7, -4, -11}, Case{1, 1, 0, -1}})
        EXPECT_EQ(ce::MulDivRound(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

// Template 156's Country field, 47,4 79x12, with base units 6 x 13:
// x 47*6/4 = 70.5 -> 71, y 4*13/8 = 6.5 -> 7, width 79*6/4 = 118.5 -> 119,
// height 12*13/8 = 19.5 -> 20. The right edge is 71 + 119 = 190, not the
// rounded 126*6/4 = 189.
TEST(DialogUnits, APlaceAndSizeAreEachRounded) {
    RECT r = ce::DialogRectToPixels(47, 4, 79, 12, {6, 13});
    EXPECT_EQ(r.left, 71);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 190);
    EXPECT_EQ(r.bottom, 27);
    // Template 156 as a whole, 149 x 137: 223.5 -> 224 and 222.6 -> 223.
    RECT whole = ce::DialogRectToPixels(0, 0, 149, 137, {6, 13});
    EXPECT_EQ(whole.right, 224);
    EXPECT_EQ(whole.bottom, 223);
}

// The base units come from the font the template names, measured: the
// character height of an 8-point face is its 11-pixel em plus leading, and
// the average letter is narrower than the em.
TEST(DialogUnits, BaseUnitsAreTheTemplateFontsOwn) {
    ce::DialogBaseUnits eight = ce::BaseUnitsOfFont(u"Tahoma", 8);
    ce::DialogBaseUnits twelve = ce::BaseUnitsOfFont(u"Tahoma", 12);
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, u"Tahoma");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SIZE x{};
    GetTextExtentPoint32(dc, u"x", 1, &x);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    EXPECT_EQ(eight.y, tm.tmHeight);
    EXPECT_GE(eight.y, 11);
    EXPECT_GT(eight.x, 2);
    EXPECT_LT(eight.x, 11);
    EXPECT_GT(twelve.x, eight.x);
    EXPECT_GT(twelve.y, eight.y);
    // No face: the system's, Tahoma 8.
    ce::DialogBaseUnits system = ce::BaseUnitsOfFont(u"", 0);
    EXPECT_EQ(system.x, eight.x);
    EXPECT_EQ(system.y, eight.y);
}

} // namespace
