// Text: faces, metrics, where DrawText puts a text, prefixes, modes and clipping.

#include "platform/gdi/tests/gdi_test_canvas.h"
#include "platform/gdi/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A font selected into a canvas for the length of a test.
class SelectedFont {
public:
    // The height is negated because a negative lfHeight asks for a character height, without the
    // internal leading. Declare this object after its canvas, so that it is destroyed first, while
    // the context still exists.
    SelectedFont(HDC dc, int height, int weight, const char16_t* face = u"Tahoma") : dc_(dc) {
        font_ = CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, face);
        previous_ = SelectObject(dc_, font_);
    }
    // The old font goes back first, since an object still selected into a context cannot be
    // deleted.
    ~SelectedFont() {
        SelectObject(dc_, previous_);
        DeleteObject(font_);
    }
    // A copy would restore and delete the same font a second time.
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// Passes the length explicitly, so the view need not end in a null. A failed call leaves the size
// at 0 x 0.
SIZE Extent(HDC dc, std::u16string_view text) {
    SIZE size{};
    GetTextExtentPoint32(dc, text.data(), int(text.size()), &size);
    return size;
}

TEXTMETRIC Metrics(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return tm;
}

// The ink of a text drawn at the top-left corner of a reference canvas, to
// compare with the same text drawn elsewhere.
std::vector<std::string> ReferenceInk(std::u16string_view text, int height, int weight, int w,
                                      int h) {
    TestCanvas ref(w, h);
    SelectedFont font(ref.dc(), height, weight);
    // Transparent mode keeps the cell background out of the picture, and DT_NOPREFIX makes an '&'
    // count as an ordinary character. With the canvas cut to the size of the text, the result is
    // the bare ink of the cell.
    SetBkMode(ref.dc(), TRANSPARENT);
    RECT r{0, 0, w, h};
    DrawText(ref.dc(), text.data(), int(text.size()), &r,
             DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    return ref.Art(0, 0, w, h, InkOnWhite());
}

TEST(TextFaces, TahomaIsFoundByName) {
    TestCanvas canvas(4, 4);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL);
    WCHAR name[LF_FACESIZE]{};
    ASSERT_GT(GetTextFace(canvas.dc(), LF_FACESIZE, name), 0);
    EXPECT_EQ(std::u16string(name), u"Tahoma");
}

TEST(TextFaces, AMissingFaceFallsBackAndStillDraws) {
    TestCanvas canvas(60, 20);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL, u"No Such Face Anywhere");
    WCHAR name[LF_FACESIZE]{};
    ASSERT_GT(GetTextFace(canvas.dc(), LF_FACESIZE, name), 0);
    RECT r{0, 0, 60, 20};
    EXPECT_GT(DrawText(canvas.dc(), u"Abc", -1, &r, DT_SINGLELINE), 0);
    // The text colour is still the default black, so black pixels are the ink. Asking for more
    // than 10 proves that glyphs were drawn without tying the test to the shapes of whichever face
    // was chosen.
    EXPECT_GT(canvas.Count(kBlack), 10);
}

TEST(TextFaces, ACharacterTheFaceLacksComesFromTheFallbackFace) {
    // A snowman is not in Tahoma but in the sans fallback; a private-use
    // character is in neither and shows the face's empty-box glyph.
    std::vector<std::string> ink[2];
    const char16_t* texts[2] = {u"\u2603", u"\uE000"};
    // Each character gets a fresh canvas, so the two pictures differ only through their glyphs. If
    // the fallback were not consulted, both would show the same empty box and the final comparison
    // would fail.
    for (int i = 0; i < 2; ++i) {
        TestCanvas canvas(20, 20);
        SelectedFont font(canvas.dc(), 12, FW_NORMAL);
        RECT r{0, 0, 20, 20};
        DrawText(canvas.dc(), texts[i], -1, &r, DT_SINGLELINE);
        ink[i] = canvas.Art(0, 0, 20, 20, InkOnWhite());
        EXPECT_GT(canvas.Count(kBlack), 10) << i;
    }
    EXPECT_NE(ink[0], ink[1]);
}

TEST(TextFaces, NegativeHeightIsTheCharacterHeight) {
    TestCanvas canvas(4, 4);
    for (int height : {10, 11, 12}) {
        // The font lives for one pass of the loop, so each height starts from the context's
        // original font.
        SelectedFont font(canvas.dc(), height, FW_NORMAL);
        const TEXTMETRIC tm = Metrics(canvas.dc());
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << height;
        // The cell height is the requested height plus the internal leading. Asking for 11 may
        // thus give a cell of 13, but then the leading must be 2.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, height) << height;
        EXPECT_EQ(Extent(canvas.dc(), u"8").cy, tm.tmHeight);
    }
}

TEST(TextDraw, OnlyTheTextColourIsWritten) {
    // No antialiasing: every pixel is the text colour or what was there.
    TestCanvas canvas(80, 20, kWhite);
    SelectedFont font(canvas.dc(), 12, FW_BOLD);
    SetTextColor(canvas.dc(), kBlue);
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT r{0, 0, 80, 20};
    DrawText(canvas.dc(), u"1,234.56 Wg", -1, &r, DT_SINGLELINE);
    EXPECT_GT(canvas.Count(kBlue), 20);
    // If blue and white together make up all 1600 pixels, no blended shade lies between them.
    EXPECT_EQ(canvas.Count(kBlue) + canvas.Count(kWhite), 80 * 20);
}

TEST(TextDraw, RightVCenterSingleLinePutsTheTextAgainstTheRightEdgeAndCentred) {
    // An exchanger amount area of the large skin: 44-151 x 21-38 inclusive.
    const std::u16string text = u"1234.5678";
    TestCanvas canvas(160, 60);
    SelectedFont font(canvas.dc(), 12, FW_BOLD);
    SetBkMode(canvas.dc(), TRANSPARENT);
    // A RECT excludes its right and bottom edges, so the inclusive 151 and 38 become 152 and 39.
    RECT area{44, 21, 152, 39};
    DrawText(canvas.dc(), text.c_str(), -1, &area, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    const SIZE size = Extent(canvas.dc(), text);
    const int x = 152 - size.cx;
    // The area is 39 - 21 = 18 rows high. A cell of 15 rows would start at 21 + 3 / 2 = 22,
    // leaving one row free above and two below.
    const int y = 21 + (18 - size.cy) / 2;
    EXPECT_EQ(canvas.Art(x, y, x + size.cx, y + size.cy, InkOnWhite()),
              ReferenceInk(text, 12, FW_BOLD, size.cx, size.cy));
    // Nothing outside the text's cell.
    EXPECT_EQ(canvas.Count(kBlack), canvas.Count(kBlack, x, y, x + size.cx, y + size.cy));
}

TEST(TextDraw, CenterPutsTheTextInTheMiddleOfTheTopLine) {
    const std::u16string text = u"EUR";
    TestCanvas canvas(60, 30);
    SelectedFont font(canvas.dc(), 10, FW_NORMAL);
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT symbol{6, 14, 35, 27};
    DrawText(canvas.dc(), text.c_str(), -1, &symbol, DT_CENTER);
    const SIZE size = Extent(canvas.dc(), text);
    // The rectangle is 35 - 6 = 29 wide. A text 20 wide would start at 6 + 9 / 2 = 10, the odd
    // pixel falling to the right.
    const int x = 6 + (29 - size.cx) / 2;
    // Without DT_SINGLELINE the text is not centred vertically: it starts at the top.
    EXPECT_EQ(canvas.Art(x, 14, x + size.cx, 14 + size.cy, InkOnWhite()),
              ReferenceInk(text, 10, FW_NORMAL, size.cx, size.cy));
}

TEST(TextDraw, VCenterWithoutSingleLineStaysAtTheTop) {
    TestCanvas canvas(60, 40);
    SelectedFont font(canvas.dc(), 11, FW_NORMAL);
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT box{0, 0, 60, 40};
    DrawText(canvas.dc(), u"1.2345", -1, &box, DT_VCENTER);
    // Text at the top ends within one line height. Centred in 40 rows it would reach further down,
    // so the bottom of the ink tells the two cases apart.
    EXPECT_LT(canvas.InkBox().bottom, Metrics(canvas.dc()).tmHeight + 1);
}

TEST(TextDraw, BoldIsHeavierAndWiderThanNormal) {
    const std::u16string text = u"Velmo 0123456789";
    int ink[2];
    int width[2];
    for (int i = 0; i < 2; ++i) {
        TestCanvas canvas(200, 20);
        SelectedFont font(canvas.dc(), 12, i == 0 ? FW_NORMAL : FW_BOLD);
        SetBkMode(canvas.dc(), TRANSPARENT);
        RECT r{0, 0, 200, 20};
        DrawText(canvas.dc(), text.c_str(), -1, &r, DT_SINGLELINE);
        ink[i] = canvas.Count(kBlack);
        width[i] = Extent(canvas.dc(), text).cx;
        EXPECT_EQ(Metrics(canvas.dc()).tmWeight, i == 0 ? FW_NORMAL : FW_BOLD);
    }
    // Bold must have over a quarter more ink: 200 normal pixels would call for at least 251 bold
    // ones.
    EXPECT_GT(ink[1], ink[0] * 5 / 4);
    EXPECT_GT(width[1], width[0]);
}

TEST(TextDraw, AFaceWithoutABoldStyleIsMadeBold) {
    // Needs a face that has a regular style only; DejaVu's math face is one.
    const char16_t* face = u"DejaVu Math TeX Gyre";
    const std::u16string text = u"Velmo 42";
    int ink[2];
    int width[2];
    for (int i = 0; i < 2; ++i) {
        TestCanvas canvas(200, 60);
        SelectedFont font(canvas.dc(), 14, i == 0 ? FW_NORMAL : FW_BOLD, face);
        WCHAR name[LF_FACESIZE]{};
        GetTextFace(canvas.dc(), LF_FACESIZE, name);
        // GetTextFace reports the face actually chosen, so a different name means a fallback took
        // its place. The comparison would then say nothing about synthetic bold, hence the skip.
        if (std::u16string(name) != face)
            GTEST_SKIP() << "the face is not installed";
        SetBkMode(canvas.dc(), TRANSPARENT);
        RECT r{0, 0, 200, 60};
        DrawText(canvas.dc(), text.c_str(), -1, &r, DT_SINGLELINE);
        ink[i] = canvas.Count(kBlack);
        width[i] = Extent(canvas.dc(), text).cx;
    }
    EXPECT_GT(ink[1], ink[0] * 5 / 4);
    // The eight characters of the text must add exactly eight pixels to its width, so measuring
    // has to include the extra column as well as drawing.
    EXPECT_EQ(width[1], width[0] + int(text.size())); // one more column a character
}

TEST(TextDraw, OpaqueFillsTheTextCellWithTheBackgroundColour) {
    TestCanvas canvas(60, 20, kRed);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL);
    SetBkColor(canvas.dc(), kWhite);
    // Without this mode the cell would keep the red of the canvas and the counts below would not
    // add up.
    ASSERT_EQ(GetBkMode(canvas.dc()), OPAQUE); // the default
    RECT r{2, 3, 60, 20};
    DrawText(canvas.dc(), u"Hi", -1, &r, 0);
    const SIZE size = Extent(canvas.dc(), u"Hi");
    const int cell = size.cx * size.cy;
    // Inside the cell each pixel is either background white or text black.
    EXPECT_EQ(canvas.Count(kWhite, 2, 3, 2 + size.cx, 3 + size.cy) +
                  canvas.Count(kBlack, 2, 3, 2 + size.cx, 3 + size.cy),
              cell);
    // All pixels outside the cell are still red, which shows that the fill stops at the text and
    // does not cover the whole rectangle.
    EXPECT_EQ(canvas.Count(kRed), 60 * 20 - cell);
}

TEST(TextDraw, TransparentLeavesTheBackground) {
    TestCanvas canvas(60, 20, kRed);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL);
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT r{0, 0, 60, 20};
    DrawText(canvas.dc(), u"Hi", -1, &r, 0);
    EXPECT_EQ(canvas.Count(kWhite), 0);
    EXPECT_GT(canvas.Count(kBlack), 0);
}

TEST(TextDraw, ClippedToTheRectangleUnlessNoClip) {
    for (bool noClip : {false, true}) {
        TestCanvas canvas(100, 20);
        SelectedFont font(canvas.dc(), 12, FW_NORMAL);
        // Six W's are far wider than 12 pixels, so without clipping the ink must pass column 12,
        // and with it the ink must stop there.
        RECT r{0, 0, 12, 20};
        DrawText(canvas.dc(), u"WWWWWW", -1, &r, DT_SINGLELINE | (noClip ? DT_NOCLIP : 0));
        EXPECT_EQ(canvas.InkBox().right > 12, noClip);
    }
}

TEST(TextDraw, AmpersandUnderlinesTheNextLetterAndIsNotDrawn) {
    TestCanvas canvas(80, 20);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL);
    SetBkMode(canvas.dc(), TRANSPARENT);
    const TEXTMETRIC tm = Metrics(canvas.dc());
    RECT r{0, 0, 80, 20};
    DrawText(canvas.dc(), u"&Copy", -1, &r, DT_SINGLELINE);
    // The underline should be as wide as the C alone; the full width of the word marks where the
    // remaining letters end.
    const int c = Extent(canvas.dc(), u"C").cx;
    const int copy = Extent(canvas.dc(), u"Copy").cx;
    // The underline row lies in the descent, below every letter but 'p' and 'y'.
    int row = -1;
    // Searches the descent from the baseline down for the first row that is black across the whole
    // width of the C. The row stays -1 if there is none.
    for (int y = tm.tmAscent; y < tm.tmHeight && row < 0; ++y)
        if (canvas.Count(kBlack, 0, y, c, y + 1) == c)
            row = y;
    ASSERT_GE(row, 0) << "no full underline below the C";
    // The same row must not be full under "opy", though the tails of 'p' and 'y' may put some ink
    // there.
    EXPECT_LT(canvas.Count(kBlack, c, row, copy, row + 1), copy - c);

    // Without the prefix the same letters are drawn, without the line.
    TestCanvas plain(80, 20);
    SelectedFont plainFont(plain.dc(), 12, FW_NORMAL);
    SetBkMode(plain.dc(), TRANSPARENT);
    DrawText(plain.dc(), u"Copy", -1, &r, DT_SINGLELINE);
    // The prefixed text may have only the underline's pixels more than the plain one. Pixels of
    // that row which the plain text already inks are subtracted, so that they are not counted
    // twice.
    EXPECT_EQ(canvas.Count(kBlack) - plain.Count(kBlack),
              c - plain.Count(kBlack, 0, row, c, row + 1));
}

TEST(TextDraw, NoPrefixDrawsTheAmpersand) {
    TestCanvas canvas(80, 20);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL);
    RECT calc{0, 0, 80, 20};
    DrawText(canvas.dc(), u"A&&B", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    // A doubled '&' stands for a single one, so the measured width is that of "A&B". With
    // DT_NOPREFIX below, both are kept and measured.
    EXPECT_EQ(calc.right, Extent(canvas.dc(), u"A&B").cx);
    RECT raw{0, 0, 80, 20};
    DrawText(canvas.dc(), u"A&&B", -1, &raw, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(raw.right, Extent(canvas.dc(), u"A&&B").cx);
}

TEST(TextDraw, CalcRectMeasuresAndDrawsNothing) {
    TestCanvas canvas(100, 60);
    SelectedFont font(canvas.dc(), 11, FW_NORMAL);
    const TEXTMETRIC tm = Metrics(canvas.dc());
    // The origin is off zero on purpose: measuring must keep left and top and move only right and
    // bottom, relative to them.
    RECT r{5, 7, 100, 60};
    const int height = DrawText(canvas.dc(), u"Currency", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(height, tm.tmHeight);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 5 + Extent(canvas.dc(), u"Currency").cx);
    EXPECT_EQ(r.bottom, 7 + tm.tmHeight);
    // The canvas is still entirely white, so not even the opaque text background was painted.
    EXPECT_EQ(canvas.Count(kWhite), 100 * 60);
}

TEST(TextDraw, WordBreakWrapsBetweenWords) {
    TestCanvas canvas(60, 80);
    SelectedFont font(canvas.dc(), 11, FW_NORMAL);
    SetBkMode(canvas.dc(), TRANSPARENT);
    const TEXTMETRIC tm = Metrics(canvas.dc());
    // The extra pixel makes "Exit and" fit with room to spare while "Exit and close" still does
    // not.
    const int width = Extent(canvas.dc(), u"Exit and").cx + 1;
    RECT r{0, 0, width, 80};
    const int height = DrawText(canvas.dc(), u"Exit and close Velmo?", -1, &r, DT_WORDBREAK);
    EXPECT_EQ(height, 3 * tm.tmHeight); // "Exit and" / "close" / "Velmo?"
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(canvas.Count(kBlack, 0, line * tm.tmHeight, width, (line + 1) * tm.tmHeight), 0)
            << line;
    EXPECT_EQ(canvas.InkBox().right <= width, true);

    // A height of 0 shows that measuring ignores the incoming bottom; only the width decides where
    // lines break.
    RECT calc{0, 0, width, 0};
    DrawText(canvas.dc(), u"Exit and close Velmo?", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(calc.bottom, 3 * tm.tmHeight);
}

TEST(TextDraw, EndEllipsisShortensATextThatDoesNotFit) {
    TestCanvas canvas(200, 20);
    SelectedFont font(canvas.dc(), 11, FW_NORMAL);
    const int width = Extent(canvas.dc(), u"Euro Union").cx;
    RECT r{0, 0, width, 20};
    DrawText(canvas.dc(), u"Euro Union", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(r.right, width); // it fits: unchanged
    // One pixel too narrow is enough to trigger the shortening. The result must fit the new width
    // yet still have room for the three dots.
    r = {0, 0, width - 1, 20};
    DrawText(canvas.dc(), u"Euro Union", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(r.right, width - 1);
    EXPECT_GE(r.right, Extent(canvas.dc(), u"...").cx);
}

TEST(TextDraw, LineBreaksStartNewLinesUnlessSingleLine) {
    TestCanvas canvas(60, 60);
    SelectedFont font(canvas.dc(), 11, FW_NORMAL);
    const TEXTMETRIC tm = Metrics(canvas.dc());
    RECT r{0, 0, 60, 60};
    // The pair "\r\n" counts as one break, so there are three lines and not four.
    EXPECT_EQ(DrawText(canvas.dc(), u"a\nb\r\nc", -1, &r, DT_CALCRECT), 3 * tm.tmHeight);
    r = {0, 0, 60, 60};
    // In single-line mode the break characters are dropped and a, b and c share one line.
    EXPECT_EQ(DrawText(canvas.dc(), u"a\nb\r\nc", -1, &r, DT_CALCRECT | DT_SINGLELINE),
              tm.tmHeight);
}

TEST(TextOut, OpaqueExtTextOutWithNoTextFillsTheRectangle) {
    TestCanvas canvas(20, 10, kRed);
    SetBkColor(canvas.dc(), GetSysColor(COLOR_WINDOW));
    RECT r{2, 1, 18, 9};
    // The background fill depends on the rectangle alone, so a null text with a count of 0 still
    // succeeds. The rectangle spans 18 - 2 = 16 columns and 9 - 1 = 8 rows.
    ASSERT_TRUE(ExtTextOut(canvas.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(canvas.Count(GetSysColor(COLOR_WINDOW)), 16 * 8);
    EXPECT_EQ(canvas.Count(kRed), 20 * 10 - 16 * 8);
}

TEST(TextOut, DrawsAtTheCellsTopLeftCorner) {
    const std::u16string text = u"42";
    TestCanvas canvas(60, 30);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL);
    SetBkMode(canvas.dc(), TRANSPARENT);
    // The point (9, 4) is the corner of the cell, not the baseline, so the reference ink must
    // match from exactly there.
    ExtTextOut(canvas.dc(), 9, 4, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    const SIZE size = Extent(canvas.dc(), text);
    EXPECT_EQ(canvas.Art(9, 4, 9 + size.cx, 4 + size.cy, InkOnWhite()),
              ReferenceInk(text, 12, FW_NORMAL, size.cx, size.cy));
}

TEST(TextColour, SettersReturnThePreviousValue) {
    TestCanvas canvas(2, 2);
    // The values returned first are those of a new context: black text, white background and
    // opaque mode.
    EXPECT_EQ(SetTextColor(canvas.dc(), kRed), kBlack);
    EXPECT_EQ(SetTextColor(canvas.dc(), kBlue), kRed);
    EXPECT_EQ(SetBkColor(canvas.dc(), kBlack), kWhite);
    EXPECT_EQ(SetBkMode(canvas.dc(), TRANSPARENT), OPAQUE);
    // Zero signals the refusal, and the next line checks that the mode in force was left alone.
    EXPECT_EQ(SetBkMode(canvas.dc(), 7), 0); // no such mode: refused
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
}

TEST(TextExtent, FitCountsTheCharactersThatFit) {
    TestCanvas canvas(2, 2);
    SelectedFont font(canvas.dc(), 12, FW_NORMAL);
    const int two = Extent(canvas.dc(), u"ab").cx;
    int fit = -1;
    SIZE size{};
    // The limit equals the width of "ab", so this also checks that a character ending exactly on
    // it counts as fitting. The size still covers all four characters.
    ASSERT_TRUE(GetTextExtentExPoint(canvas.dc(), u"abcd", 4, two, &fit, nullptr, &size));
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(size.cx, Extent(canvas.dc(), u"abcd").cx);
}

} // namespace
