// Reads back the painted bitmap files and checks what the display code relies
// on: sizes, the glyph cells at their places, the exact colour samples, and a
// pressed face that differs from the face only inside the keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/testing/scratch_folder.h"
#include "display/hit_test.h"
#include "display/skin.h"
#include "display/skin_tables.h"

namespace {

// A decoded bitmap file. It stays 0 x 0 without pixels when ReadBmp rejects the file, so a test
// has to assert the size before it asks for a pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, top row first

    // The index is not checked: an x past the right edge reads from the next row, so callers keep
    // x and y inside the bitmap.
    std::uint32_t rgb(int x, int y) const { return pixels[std::size_t(y) * width + x] & 0xFFFFFF; }
    std::uint32_t alpha(int x, int y) const { return pixels[std::size_t(y) * width + x] >> 24; }
};

// A file that cannot be opened gives an empty vector, which ReadBmp then reports as not being a
// bitmap.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Reads an n-byte little-endian number, highest byte first: 36 00 00 00 gives 0x36 = 54. The at()
// call throws when the field runs past the end of the data.
std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + i);
    return v;
}

// An uncompressed bottom-up 24- or 32-bit bitmap file.
Bitmap ReadBmp(const std::string& path) {
    Bitmap bmp;
    std::vector<unsigned char> b = ReadBytes(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header; the fields read below all
    // lie within them.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        ADD_FAILURE() << path << " is not a bitmap file";
        return bmp;
    }
    // Where the pixel rows begin, counted from the start of the file.
    std::uint32_t offset = Le(b, 10, 4);
    bmp.width = static_cast<std::int32_t>(Le(b, 18, 4));
    std::int32_t height = static_cast<std::int32_t>(Le(b, 22, 4));
    bmp.bits = static_cast<int>(Le(b, 28, 2));
    EXPECT_GT(height, 0) << path << ": rows must be stored bottom-up";
    EXPECT_EQ(Le(b, 30, 4), 0u) << path << ": must be uncompressed";
    EXPECT_EQ(Le(b, 0 + 2, 4), b.size()) << path << ": file size field";
    bmp.height = height;
    int bytes = bmp.bits / 8;
    // Rows in the file are padded to a multiple of four bytes: 38 pixels of 3 bytes are 114, and
    // (114 + 3) & ~3 = 116.
    std::size_t row = (std::size_t(bmp.width) * bytes + 3) & ~std::size_t(3);
    if (b.size() < offset + row * bmp.height) {
        ADD_FAILURE() << path << " is truncated";
        // With the size back at zero, the size assertions of the callers fail and stop the test
        // before it reads pixels that were not loaded.
        bmp.width = bmp.height = 0;
        return bmp;
    }
    bmp.pixels.resize(std::size_t(bmp.width) * bmp.height);
    for (int y = 0; y < bmp.height; ++y) {
        // The file holds the bottom row first, so the top row, y = 0, is fetched from the last
        // stored one.
        const unsigned char* p = b.data() + offset + row * (bmp.height - 1 - y);
        for (int x = 0; x < bmp.width; ++x, p += bytes) {
            // A 24-bit file has no alpha byte; its pixels count as opaque. The colour bytes come
            // in the order blue, green, red.
            std::uint32_t a = bytes == 4 ? p[3] : 0xFF;
            bmp.pixels[std::size_t(y) * bmp.width + x] =
                (a << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return bmp;
}

std::string ArtworkPath(const std::string& name) {
    return std::string(VELMO_ARTWORK_DIR) + "/" + name + ".bmp";
}

// What one skin's strip has to contain. The colours repeat the tables in the strip painter, so a
// colour changed there must be changed here as well, or ColourSamplesAtTheirPixels fails. The
// first index of background and samples is the band, counted from the top.
struct SkinArt {
    const char* name;
    const SkinDefinition* skin;
    std::uint32_t background[4];
    std::uint32_t samples[4][9];
    std::uint32_t arrow[9];
    std::uint32_t ink;
};

const SkinArt Skins[] = {
    {"large",
     &LargeSkinDefinition,
     {0xCEE7D6, 0x00CCFF, 0xFFFF00, 0xF1F1F1},
     {
         {0xBFDFCA, 0x000000, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x000000, 0x000000, 0xFFFF99, 0xCEE7D6},
         {0x00C0F0, 0x000000, 0x3300CC, 0xFFFFFF, 0xFFFF00, 0x000000, 0x000000, 0xFFFF99, 0x00CCFF},
         {0xF3EE0A, 0x000000, 0x3D97C1, 0xFFFFFF, 0xFFCC33, 0x000000, 0x000000, 0xFFFF99, 0xFFFFD2},
         {0xE3E3E3, 0x000000, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x000000, 0x000000, 0xFFFF99, 0xF1F1F1},
     },
     {0x000000, 0x454545, 0x545454, 0x646464, 0x747474, 0x646464, 0x545454, 0x454545, 0x000000},
     0x000000},
    {"small",
     &SmallSkinDefinition,
     {0xCEE7D6, 0x00CCFF, 0xFFFF66, 0xF1F1F1},
     {
         {0xCEE7D6, 0x040403, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x040403, 0x040403, 0xFFFF99, 0xCEE7D6},
         {0x00CCFF, 0x040403, 0x3300CC, 0xFFFFFF, 0xFFFF00, 0x040403, 0x040403, 0xFFFF99, 0x00CCFF},
         {0xFFFF00, 0x040403, 0x3D97C1, 0xFFFFFF, 0xFFCC33, 0x040403, 0x040403, 0xFFFF99, 0xFFFFCC},
         {0xE3E3E3, 0x040403, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x040403, 0x040403, 0xFFFF99, 0xF1F1F1},
     },
     {0x040403, 0x454545, 0x555555, 0x646464, 0x747474, 0x646464, 0x555555, 0x454545, 0x040403},
     0x040403},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SkinArt; without it a failure would print the parameter as raw bytes.
void PrintTo(const SkinArt& art, std::ostream* os) {
    *os << art.name << " skin";
}

// Loads the three bitmaps of one skin anew for each test. The tests are instantiated for both
// skins and take positions from the skin's own tables, so the expected places move with the
// layout.
class Artwork : public testing::TestWithParam<SkinArt> {
protected:
    void SetUp() override {
        const SkinDefinition& s = *GetParam().skin;
        face = ReadBmp(ArtworkPath(std::to_string(s.faceId)));
        pressed = ReadBmp(ArtworkPath(std::to_string(s.pressedFaceId)));
        strip = ReadBmp(ArtworkPath(std::to_string(s.glyphStripId)));
        // Sizes are asserted, not just expected: a fatal failure in SetUp keeps the test body from
        // running, and the bodies index pixels by the skin's tables. A wrong bit depth does not
        // hinder the reading, so it is only expected below.
        ASSERT_EQ(face.width, s.faceWidth);
        ASSERT_EQ(face.height, s.faceHeight);
        ASSERT_EQ(pressed.width, s.faceWidth);
        ASSERT_EQ(pressed.height, s.faceHeight);
        ASSERT_EQ(strip.width, s.glyphStripWidth);
        ASSERT_EQ(strip.height, s.glyphStripHeight);
        EXPECT_EQ(face.bits, 24);
        EXPECT_EQ(pressed.bits, 24);
        EXPECT_EQ(strip.bits, 24);
    }

    const SkinMetrics& m() const { return GetParam().skin->metrics; }
    int BandTop(int s) const { return s * m().schemeRowHeight; }

    // Antialiased strokes may be mixed with the background, so ink is judged by brightness, with a
    // mean channel value below 96. The darkest background, 0x00CCFF, sums to 459, well above the
    // limit of 288.
    bool Dark(std::uint32_t c) const {
        int sum = int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
        return sum < 3 * 96;
    }

    // Whether any pixel of the strip rectangle differs from the band's background.
    bool HasInk(int s, int x, int y, int w, int h) const {
        // Columns past the right edge of the strip are left out, rows are not. A rectangle of no
        // width has no ink.
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w && i < strip.width; ++i)
                if (strip.rgb(i, j) != GetParam().background[s])
                    return true;
        return false;
    }

    // Compares two rectangles on the same rows, colour for colour. Nothing is clipped here, so
    // both have to lie inside the strip.
    bool SameStripPixels(int x1, int x2, int y, int w, int h) const {
        for (int j = y; j < y + h; ++j)
            for (int i = 0; i < w; ++i)
                if (strip.rgb(x1 + i, j) != strip.rgb(x2 + i, j))
                    return false;
        return true;
    }

    Bitmap face, pressed, strip;
};

TEST_P(Artwork, ColourSamplesAtTheirPixels) {
    const SkinArt& art = GetParam();
    // Samples stand in the last column but one, one below the other from the top of each band. The
    // arrow colours use the last column and appear once for the whole strip, from row 0.
    const int xs = strip.width - 2;
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(strip.rgb(0, BandTop(s)), art.background[s]) << "background of band " << s;
        for (int n = 0; n < 9; ++n)
            EXPECT_EQ(strip.rgb(xs, BandTop(s) + n), art.samples[s][n])
                << "sample " << n << " of band " << s;
    }
    for (int phase = 0; phase < 9; ++phase)
        EXPECT_EQ(strip.rgb(strip.width - 1, phase), art.arrow[phase]) << "arrow phase " << phase;
}

// Segments a-g of a seven-segment digit: top, upper right, lower right,
// bottom, lower left, upper left, middle.
constexpr const char* Segments[12] = {"abcdef", "bc",  "abdeg",   "abcdg",  "bcfg", "acdfg",
                                      "acdefg", "abc", "abcdefg", "abcdfg", "",     "g"};

// Cells 0 to 9 are the digits, 10 is blank and 11 is the minus sign; Segments lists the lit
// segments in that order. Checking unlit segments too tells an 8 from a 0, which differ only in g.
TEST_P(Artwork, DigitCellsHoldTheirDigits) {
    const SkinArt& art = GetParam();
    const bool large = art.skin == &LargeSkinDefinition;
    // One probe pixel in the middle of each segment, cell-relative.
    struct P {
        char seg;
        int x, y;
    };
    // Large strokes are two pixels thick and each probe takes one of the two. Segment a is centred
    // on y = 2 and reaches one pixel to either side, so it covers rows 1 and 2, and the probe
    // reads row 1.
    const P largeProbes[] = {{'a', 5, 1},  {'b', 9, 5}, {'c', 9, 12}, {'d', 5, 15},
                             {'e', 1, 12}, {'f', 1, 5}, {'g', 5, 8}};
    const P smallProbes[] = {{'a', 3, 1}, {'b', 5, 3}, {'c', 5, 9}, {'d', 3, 11},
                             {'e', 1, 9}, {'f', 1, 3}, {'g', 3, 6}};
    const P* probe = large ? largeProbes : smallProbes;
    for (int s = 0; s < 4; ++s) {
        for (int k = 0; k < 12; ++k) {
            int cx = k * m().digitWidth, cy = BandTop(s);
            for (int i = 0; i < 7; ++i) {
                bool lit = std::string(Segments[k]).find(probe[i].seg) != std::string::npos;
                std::uint32_t c = strip.rgb(cx + probe[i].x, cy + probe[i].y);
                // A lit segment only has to be dark, as its edges may be blended; an unlit one
                // must match the background exactly.
                if (lit)
                    EXPECT_TRUE(Dark(c))
                        << "cell " << k << " band " << s << " segment " << probe[i].seg;
                else
                    EXPECT_EQ(c, art.background[s])
                        << "cell " << k << " band " << s << " segment " << probe[i].seg;
            }
            // The outer columns stay clear so that neighbouring digits never touch.
            EXPECT_FALSE(HasInk(s, cx, cy, 1, m().digitHeight)) << "cell " << k << " band " << s;
            EXPECT_FALSE(HasInk(s, cx + m().digitWidth - 1, cy, 1, m().digitHeight))
                << "cell " << k << " band " << s;
        }
        // The probes see only seven pixels of a cell, so the blank cell is searched as a whole.
        EXPECT_FALSE(HasInk(s, 10 * m().digitWidth, BandTop(s), m().digitWidth, m().digitHeight))
            << "the blank cell of band " << s;
        EXPECT_TRUE(HasInk(s, 12 * m().digitWidth, BandTop(s), m().pointWidth, m().digitHeight))
            << "the point of band " << s;
    }
}

// Nothing but glyphs and samples differs from the band background, and every
// glyph lies inside its cell: a glyph off its place would show as a stray
// mark or a clipped one on the display.
TEST_P(Artwork, InkOnlyInsideCellsAndSamples) {
    // Works from the pixels to the cells: each pixel that is not background must belong to at
    // least one permitted region, or it is reported with its position.
    const SkinArt& art = GetParam();
    for (int s = 0; s < 4; ++s) {
        const int y0 = BandTop(s);
        for (int y = y0; y < y0 + m().schemeRowHeight; ++y) {
            for (int x = 0; x < strip.width; ++x) {
                if (strip.rgb(x, y) == art.background[s])
                    continue;
                int ry = y - y0;
                bool digitRow = ry < m().digitHeight;
                // Cell 10 is left out, so that ink in the blank cell counts as stray.
                bool inDigit = digitRow && x < 12 * m().digitWidth && x / m().digitWidth != 10;
                bool inPoint = digitRow && x >= 12 * m().digitWidth &&
                               x < 12 * m().digitWidth + m().pointWidth;
                bool inMarks = ry >= m().markRow && ry < m().markRow + m().markHeight;
                bool sample = x == strip.width - 2 && ry < 9;
                // Only band 0 carries the arrow colours; in the other bands the last column must
                // be background.
                bool arrow = x == strip.width - 1 && s == 0 && ry < 9;
                EXPECT_TRUE(inDigit || inPoint || inMarks || sample || arrow)
                    << "stray pixel at (" << x << ", " << y << ")";
            }
        }
    }
}

// The marks, by cell: 0 to 7 hold E M = % / x - +, 8 to 10 TAX, 11 a second minus, 12 to 14 TAX
// again, and amount starts at 15. So +TAX is the four cells from 7, and -TAX the four from 11.
TEST_P(Artwork, IndicatorCellsHoldTheirMarks) {
    const int mw = m().markWidth, mh = m().markHeight;
    const bool large = GetParam().skin == &LargeSkinDefinition;
    for (int s = 0; s < 4; ++s) {
        const int y = BandTop(s) + m().markRow;
        for (int cell = 0; cell <= 7; ++cell)
            EXPECT_TRUE(HasInk(s, cell * mw, y, mw, mh)) << "mark cell " << cell << " band " << s;
        EXPECT_TRUE(HasInk(s, 11 * mw, y, mw, mh)) << "minus of -TAX, band " << s;
        EXPECT_TRUE(SameStripPixels(6 * mw, 11 * mw, y, mw, mh)) << "both minus signs, band " << s;
        EXPECT_TRUE(SameStripPixels(8 * mw, 12 * mw, y, 3 * mw, mh))
            << "both TAX words, band " << s;
        for (int cell = 8; cell <= 10; ++cell)
            EXPECT_TRUE(HasInk(s, cell * mw, y, mw, mh)) << "TAX cell " << cell << " band " << s;
        EXPECT_TRUE(HasInk(s, 15 * mw, y, 5 * mw, mh)) << "amount, band " << s;
        // The +TAX and -TAX marks are copied two pixels short on the large
        // skin: nothing of them may lie in the columns left behind.
        int copied = 4 * mw - (large ? 2 : 0);
        // On the large skin this looks at the last two columns of the four cells. On the small
        // skin the marks are copied in full, the width is zero and the check holds without reading
        // a pixel.
        EXPECT_FALSE(HasInk(s, 7 * mw + copied, y, 4 * mw - copied, mh)) << "+TAX, band " << s;
        EXPECT_FALSE(HasInk(s, 11 * mw + copied, y, 4 * mw - copied, mh)) << "-TAX, band " << s;
        // Cells that hold different marks look different.
        for (int a = 0; a <= 7; ++a)
            for (int b = a + 1; b <= 7; ++b)
                EXPECT_FALSE(SameStripPixels(a * mw, b * mw, y, mw, mh))
                    << "mark cells " << a << " and " << b << " band " << s;
    }
}

// The first loop marks the rectangle of each key and asks for at least one changed pixel in it;
// the second searches what is left unmarked for changes.
TEST_P(Artwork, PressedFaceDiffersOnlyInsideTheKeys) {
    const SkinDefinition& s = *GetParam().skin;
    std::vector<bool> inKey(std::size_t(face.width) * face.height, false);
    for (int i = 0; i < SkinKeyCount; ++i) {
        const SkinTableEntry& k = s.buttons[i];
        // The sign of w and h is dropped here; only their size gives the rectangle.
        int w = std::abs(k.w), h = std::abs(k.h);
        bool differs = false;
        for (int y = k.y; y < k.y + h; ++y)
            for (int x = k.x; x < k.x + w; ++x) {
                inKey[std::size_t(y) * face.width + x] = true;
                differs = differs || face.rgb(x, y) != pressed.rgb(x, y);
            }
        EXPECT_TRUE(differs) << "key " << i << " has no pressed look";
    }
    // Counted, so that a misplaced key gives one failure with the number of pixels and not one
    // failure for each.
    int outside = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            if (!inKey[std::size_t(y) * face.width + x] && face.rgb(x, y) != pressed.rgb(x, y))
                ++outside;
    EXPECT_EQ(outside, 0) << "pixels outside the keys differ between face and pressed face";
}

// The display is repainted edge to edge with the scheme colour except for its
// four corner pixels, which carry the rounding of the window in both faces.
TEST_P(Artwork, DisplayCornersShowTheRounding) {
    // The glass colour is taken from the middle of the display, which therefore has to be plain on
    // the painted face. The last column and row are x + w - 1 and y + h - 1.
    const SkinTableEntry& d = GetParam().skin->buttons[SkinDisplayArea];
    const int xs[2] = {d.x, d.x + d.w - 1}, ys[2] = {d.y, d.y + d.h - 1};
    const std::uint32_t glass = face.rgb(d.x + d.w / 2, d.y + d.h / 2);
    for (int x : xs)
        for (int y : ys) {
            EXPECT_NE(face.rgb(x, y), glass) << "corner (" << x << ", " << y << ")";
            EXPECT_EQ(face.rgb(x, y), pressed.rgb(x, y)) << "corner (" << x << ", " << y << ")";
        }
}

// A key's picture keeps to the shape that the hit test answers for: a pixel
// clear of the shape by more than the antialiased edge is body, the same on
// both faces; a key drawn larger than its shape would look tappable where a
// tap gives nothing.
TEST_P(Artwork, KeysArePaintedInTheShapeThatAnswersTaps) {
    // The shape comes from BuildSkinButton and HitTestButton, the display's own code, so a change
    // to the rounding there has to be followed by the painter.
    const SkinDefinition& s = *GetParam().skin;
    for (int i = 0; i < SkinKeyCount; ++i) {
        SkinButton key;
        BuildSkinButton(key, s.buttons[i]);
        // Keys without rounding are left to PressedFaceDiffersOnlyInsideTheKeys, which checks
        // against the plain rectangle.
        if (!key.roundX && !key.roundY)
            continue;
        // Widens the shape by one pixel in all eight directions, to leave room for the blended
        // edge.
        auto nearShape = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (HitTestButton(key, x + dx, y + dy))
                        return true;
            return false;
        };
        for (int y = key.top; y <= key.bottom; ++y)
            for (int x = key.left; x <= key.right; ++x) {
                if (nearShape(x, y))
                    continue;
                // No body colour is needed: a pixel that is equal on both faces is taken as one
                // the key's picture did not reach.
                EXPECT_EQ(face.rgb(x, y), pressed.rgb(x, y))
                    << "key " << i << " at (" << x << ", " << y << ")";
            }
    }
}

// Lit means an amber glow on the pressed EXC key that the up key lacks.
TEST_P(Artwork, ExcLabelLitOnlyOnThePressedFace) {
    const SkinTableEntry& k = GetParam().skin->buttons[SkinExcKey];
    // Strong red and green with little blue: 0xFFCC33 counts, while white fails on its blue of
    // 255.
    auto amber = [](std::uint32_t c) {
        return ((c >> 16) & 0xFF) > 220 && ((c >> 8) & 0xFF) > 170 && (c & 0xFF) < 120;
    };
    int litFace = 0, litPressed = 0;
    // Relies on positive w and h for this key; a negative one would leave the loops empty and fail
    // the last check.
    for (int y = k.y; y < k.y + k.h; ++y)
        for (int x = k.x; x < k.x + k.w; ++x) {
            // The bool adds 0 or 1, so these are pixel counts; the pressed key needs at least six.
            litFace += amber(face.rgb(x, y));
            litPressed += amber(pressed.rgb(x, y));
        }
    EXPECT_EQ(litFace, 0);
    EXPECT_GT(litPressed, 5);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, Artwork, testing::ValuesIn(Skins),
                         [](const testing::TestParamInfo<SkinArt>& info) {
                             // Becomes the last part of the test name, so each name in Skins must
                             // be unique and made of letters, digits or underscores.
                             return info.param.name;
                         });

// The corners can only be clear in a 32-bit file, since ReadBmp gives alpha 255 to anything
// without an alpha byte.
TEST(ProgramIcon, SquareWithClearCornersAndOpaqueMiddle) {
    for (int size : {16, 32}) {
        Bitmap icon = ReadBmp(ArtworkPath("101-" + std::to_string(size)));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_EQ(icon.bits, 32);
        EXPECT_EQ(icon.alpha(0, 0), 0u);
        EXPECT_EQ(icon.alpha(size - 1, 0), 0u);
        EXPECT_EQ(icon.alpha(size / 2, size / 2), 255u);
    }
}

// Painting again gives the same bytes, so builds are reproducible.
TEST(SkinPainter, OutputIsDeterministic) {
    const velmo_testing::ScratchFolder scratch("skin-painter");
    ASSERT_TRUE(scratch.made());
    const std::string dir = scratch.string();
    std::string command = std::string("\"") + SKIN_PAINTER_PATH + "\" " + dir;
    // The painter returns 1 when a file cannot be written and 2 for wrong arguments, so zero means
    // that it finished its work.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A new picture is covered once its name is added here.
    for (const char* name : {"104", "141", "148", "143", "142", "149", "101-16", "101-32"}) {
        std::string fresh = dir + "/" + name + ".bmp";
        // Compares whole files, headers included, with the artwork of the build.
        EXPECT_EQ(ReadBytes(fresh), ReadBytes(ArtworkPath(name))) << name;
    }
}

} // namespace
