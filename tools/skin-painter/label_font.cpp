/*
 * Turns a UTF-8 label into pixels from a small table of hand-set capitals and signs. DrawLabel
 * measures the text first, then decodes it again and stamps one glyph after another from left to
 * right. The measuring pass doubles as the check: one character without a glyph makes the size
 * zero, so DrawLabel leaves before it has touched the canvas.
 */
#include "tools/skin-painter/label_font.h"

#include <cmath>
#include <string>

namespace skinpaint {

namespace {

struct LabelEntry {
    char32_t c;
    PixelGlyph glyph;
};

// M and the radical are five columns wide and the rest three, so positions have to be summed glyph
// by glyph.
const LabelEntry LabelGlyphs[] = {
    {U'A', {{".#.", "#.#", "###", "#.#", "#.#"}, 5}},
    {U'C', {{".##", "#..", "#..", "#..", ".##"}, 5}},
    {U'E', {{"###", "#..", "##.", "#..", "###"}, 5}},
    {U'L', {{"#..", "#..", "#..", "#..", "###"}, 5}},
    {U'M', {{"#...#", "##.##", "#.#.#", "#...#", "#...#"}, 5}},
    {U'O', {{".#.", "#.#", "#.#", "#.#", ".#."}, 5}},
    {U'R', {{"##.", "#.#", "##.", "#.#", "#.#"}, 5}},
    {U'S', {{".##", "#..", ".#.", "..#", "##."}, 5}},
    {U'T', {{"###", ".#.", ".#.", ".#.", ".#."}, 5}},
    {U'V', {{"#.#", "#.#", "#.#", "#.#", ".#."}, 5}},
    {U'X', {{"#.#", "#.#", ".#.", "#.#", "#.#"}, 5}},
    {U'/', {{"..#", "..#", ".#.", "#..", "#.."}, 5}},
    {U'+', {{"...", ".#.", "###", ".#.", "..."}, 5}},
    {U'-', {{"...", "...", "###", "...", "..."}, 5}},
    {U'\u2212', {{"...", "...", "###", "...", "..."}, 5}},
    {U'\u00B1', {{".#.", "###", ".#.", "...", "###"}, 5}},
    // The radical: a short stroke down to the foot, the long one up, the bar.
    {U'\u221A', {{"..###", "..#..", "..#..", "#.#..", ".#..."}, 5}},
};

// The code points of a UTF-8 text; U+FFFD for a broken sequence.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A bad lead byte, or a sequence cut off by the end of the text, uses up one byte and
        // gives U+FFFD, which has no glyph, so the whole label is refused.
        if (n == 0 || i + n > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: for E2 88 92, n is 3 and the mask 0x0F, so c
        // goes 0x2, 0x88, 0x2212.
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

} // namespace

const PixelGlyph* FindLabelGlyph(char32_t c) {
    for (const LabelEntry& e : LabelGlyphs)
        if (e.c == c)
            return &e.glyph;
    return nullptr;
}

LabelBox MeasureLabel(std::string_view utf8) {
    LabelBox box;
    for (char32_t c : Decode(utf8)) {
        const PixelGlyph* g = FindLabelGlyph(c);
        if (g == nullptr)
            return {};
        // Three glyphs of three columns make 3 + 1 + 3 + 1 + 3 = 11.
        box.width += (box.width > 0 ? 1 : 0) + PixelGlyphWidth(*g);
        box.height = LabelGlyphHeight;
    }
    return box;
}

bool DrawLabel(Canvas& canvas, std::string_view utf8, double cx, double cy, std::uint32_t rgb,
               int clipX, int clipY, int clipW, int clipH) {
    LabelBox box = MeasureLabel(utf8);
    if (box.width == 0)
        return false;
    int x = static_cast<int>(std::lround(cx - box.width / 2.0));
    const int y = static_cast<int>(std::lround(cy - box.height / 2.0));
    for (char32_t c : Decode(utf8)) {
        // Cannot be null: a missing glyph gave width zero and returned above.
        const PixelGlyph& g = *FindLabelGlyph(c);
        const int w = PixelGlyphWidth(g);
        for (int row = 0; row < g.rowCount; ++row)
            for (int col = 0; col < w; ++col) {
                int px = x + col, py = y + row;
                if (g.rows[row][col] == '#' && px >= clipX && px < clipX + clipW && py >= clipY &&
                    py < clipY + clipH)
                    canvas.SetPixel(px, py, rgb);
            }
        x += w + 1;
    }
    return true;
}

} // namespace skinpaint
