// The small face's labels are set in pixel glyphs: painted with and without
// its label, a key differs only where the label's ink is, and there it holds
// exactly the label colour; each glyph is five pixels tall with strokes one
// pixel wide.

#include <gtest/gtest.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/skin_tables.h"
#include "tools/skin-painter/canvas.h"
#include "tools/skin-painter/face_painter.h"
#include "tools/skin-painter/label_font.h"

namespace {

using namespace skinpaint;

// Painting a face fills cairo's and fontconfig's caches; they are handed back
// at the end, as the painter does, so the leak checker sees no leak.
class FontCaches : public ::testing::Environment {
public:
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
const auto* const fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

// Keys of the small face with their labels' names, by table index.
struct LabelledKey {
    int index;
    const char* name;
};
constexpr LabelledKey SmallLabels[] = {
    {18, "CE/C"}, {19, "TAX-"}, {20, "TAX+"}, {21, "MRC"},  {22, "M+"},
    {23, "M-"},   {24, "Set"},  {25, "+/-"},  {26, "root"}, {31, "EXC"},
};

std::vector<std::uint32_t> Pixels(Canvas& c) {
    std::vector<std::uint32_t> p;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            p.push_back(c.Pixel(x, y));
    return p;
}

TEST(SmallFaceLabels, ALabelChangesOnlyItsInkAndThatToTheLabelColour) {
    const SkinDefinition& skin = SmallSkinDefinition;
    for (bool pressed : {false, true}) {
        for (const LabelledKey& k : SmallLabels) {
            SCOPED_TRACE(std::string(k.name) + (pressed ? " pressed" : " up"));
            ASSERT_TRUE(HasPixelLabel(k.index, false));
            Canvas bare(skin.faceWidth, skin.faceHeight, false);
            PaintFace(bare, skin, false, pressed);
            Canvas labelled(skin.faceWidth, skin.faceHeight, false);
            PaintFace(labelled, skin, false, pressed);
            PaintKey(bare, skin, k.index, false, pressed, false);
            PaintKey(labelled, skin, k.index, false, pressed, true);

            const std::uint32_t colour = KeyLabelColour(k.index, pressed);
            const SkinTableEntry& e = skin.buttons[k.index];
            std::vector<std::uint32_t> a = Pixels(bare), b = Pixels(labelled);
            int ink = 0, top = skin.faceHeight, bottom = -1;
            for (int y = 0; y < skin.faceHeight; ++y)
                for (int x = 0; x < skin.faceWidth; ++x) {
                    std::size_t i = std::size_t(y) * skin.faceWidth + x;
                    if (a[i] == b[i])
                        continue;
                    ++ink;
                    EXPECT_EQ(b[i], colour) << "blended pixel at (" << x << ", " << y << ")";
                    EXPECT_TRUE(x >= e.x && x < e.x + std::abs(e.w) && y >= e.y &&
                                y < e.y + std::abs(e.h))
                        << "label ink outside its key at (" << x << ", " << y << ")";
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            EXPECT_GE(ink, 5) << "no label painted";
            EXPECT_GE(bottom - top + 1, LabelGlyphHeight) << "label shorter than its glyphs";
        }
    }
}

TEST(SmallFaceLabels, TheLargeFaceKeepsItsOutlineFont) {
    for (const LabelledKey& k : SmallLabels)
        EXPECT_FALSE(HasPixelLabel(k.index, true)) << k.name;
}

// Every character the labels and the title use.
constexpr char32_t LabelCharacters[] = {U'A', U'C', U'E',      U'L',      U'M',     U'O',
                                        U'R', U'S', U'T',      U'V',      U'X',     U'/',
                                        U'+', U'-', U'\u2212', U'\u00B1', U'\u221A'};

TEST(LabelFont, GlyphsAreFivePixelsTallWithOnePixelStrokes) {
    for (char32_t c : LabelCharacters) {
        SCOPED_TRACE(std::to_string(std::uint32_t(c)));
        const PixelGlyph* g = FindLabelGlyph(c);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->rowCount, LabelGlyphHeight);
        const int w = PixelGlyphWidth(*g);
        EXPECT_GE(w, 3);
        for (int r = 0; r < g->rowCount; ++r)
            ASSERT_EQ(int(std::strlen(g->rows[r])), w) << "row " << r;
        auto ink = [&](int r, int col) { return g->rows[r][col] == '#'; };
        // A stroke two pixels thick would show as a square of ink somewhere.
        for (int r = 0; r + 1 < g->rowCount; ++r)
            for (int col = 0; col + 1 < w; ++col)
                EXPECT_FALSE(ink(r, col) && ink(r, col + 1) && ink(r + 1, col) &&
                             ink(r + 1, col + 1))
                    << "thick stroke at row " << r << ", column " << col;
        // Letters and the two tall signs stand the full height.
        bool tall = (c >= U'A' && c <= U'Z') || c == U'/' || c == U'\u00B1' || c == U'\u221A';
        if (tall) {
            bool inTop = false, inBottom = false;
            for (int col = 0; col < w; ++col) {
                inTop = inTop || ink(0, col);
                inBottom = inBottom || ink(g->rowCount - 1, col);
            }
            EXPECT_TRUE(inTop && inBottom) << "does not fill the five rows";
        }
    }
    EXPECT_EQ(FindLabelGlyph(U'q'), nullptr);
}

TEST(LabelFont, TextIsMeasuredWithOneClearColumnBetweenGlyphs) {
    EXPECT_EQ(MeasureLabel("MRC").width, 5 + 1 + 3 + 1 + 3);
    EXPECT_EQ(MeasureLabel("TAX\u2212").width, 4 * 3 + 3);
    EXPECT_EQ(MeasureLabel("\u221A").width, 5);
    EXPECT_EQ(MeasureLabel("MRC").height, 5);
    // A character without a glyph draws nothing.
    EXPECT_EQ(MeasureLabel("Mq").width, 0);
    Canvas c(20, 10, false);
    c.FillExact(0, 0, 20, 10, 0x000000);
    EXPECT_FALSE(DrawLabel(c, "Mq", 10, 5, 0xFFFFFF, 0, 0, 20, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(c.Pixel(x, y), 0x000000u);
}

TEST(SmallFaceTitle, IsSetInLabelGlyphsInItsColour) {
    const SkinDefinition& skin = SmallSkinDefinition;
    Canvas face(skin.faceWidth, skin.faceHeight, false);
    PaintFace(face, skin, false, false);
    const SkinTableEntry& icon = skin.buttons[30];
    LabelBox box = MeasureLabel(SmallFaceTitle);
    ASSERT_GT(box.width, 0);
    // The title's ink sits right of the window icon: exactly the glyphs' pixels
    // in one colour, nothing blended around them.
    const int left = icon.x + icon.w + 3;
    const int top = int(std::lround(icon.y + icon.h / 2.0 - box.height / 2.0));
    std::uint32_t ink = face.Pixel(left, top + 1); // V's left stroke
    int inked = 0;
    std::vector<std::uint32_t> others;
    int x = left;
    for (char c : std::string(SmallFaceTitle)) {
        const PixelGlyph& g = *FindLabelGlyph(char32_t(c));
        for (int r = 0; r < g.rowCount; ++r)
            for (int col = 0; col < PixelGlyphWidth(g); ++col) {
                if (g.rows[r][col] == '#') {
                    EXPECT_EQ(face.Pixel(x + col, top + r), ink);
                    ++inked;
                } else {
                    EXPECT_NE(face.Pixel(x + col, top + r), ink);
                }
            }
        x += PixelGlyphWidth(g) + 1;
    }
    EXPECT_GT(inked, 20);
}

} // namespace
