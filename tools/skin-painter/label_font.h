#pragma once
// The small face's key labels and title, set pixel by pixel: at five pixels
// high an outline font comes out as grey smudges, while hand-set capitals and
// signs with one-pixel strokes read as crisply as the handheld's own artwork.

#include <cstdint>
#include <string_view>

#include "tools/skin-painter/canvas.h"
#include "tools/skin-painter/pixel_font.h"

namespace skinpaint {

// Every label glyph is this tall; letters fill all its rows.
constexpr int LabelGlyphHeight = 5;

// The glyph of one character (capitals A-Z that the labels use, + - / and
// the signs U+2212 minus, U+00B1 plus-minus, U+221A square root); null for
// any other.
const PixelGlyph* FindLabelGlyph(char32_t c);

struct LabelBox {
    int width = 0;
    int height = 0;
};

// The size of a text set in label glyphs, one clear column between them;
// zero when a character has no glyph.
LabelBox MeasureLabel(std::string_view utf8);

// Sets the text with the middle of its ink at (cx, cy), on whole pixels, in
// exactly one colour; nothing outside the clip rectangle (x, y, w, h) is
// touched. False when a character has no glyph (nothing is drawn then).
bool DrawLabel(Canvas& canvas, std::string_view utf8, double cx, double cy, std::uint32_t rgb,
               int clipX, int clipY, int clipW, int clipH);

} // namespace skinpaint
