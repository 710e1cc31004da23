#pragma once
// The small letters and signs of the display's indicator row, drawn pixel by
// pixel: at six to eight pixels high a hand-set glyph reads better than any
// scaled outline font.

namespace skinpaint {

// One glyph: rows of '#' (ink) and '.' (clear), all of the same length.
struct PixelGlyph {
    const char* rows[8];
    int rowCount;
};

// The glyph of a character in the large (7 rows) or small (5 rows) set; the
// characters are E M = % / (divide) x (multiply) - + T A X and a m o u n t.
const PixelGlyph* FindPixelGlyph(char c, bool large);
int PixelGlyphWidth(const PixelGlyph& glyph);

} // namespace skinpaint
