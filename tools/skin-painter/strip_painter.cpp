#include "tools/skin-painter/strip_painter.h"

#include <cstring>

#include "tools/skin-painter/pixel_font.h"

namespace skinpaint {

namespace {

struct StripColours {
    std::uint32_t background[SkinSchemeCount];
    std::uint32_t samples[SkinSchemeCount][SkinExchangerSampleCount];
    std::uint32_t arrow[SkinArrowColourCount];
    std::uint32_t ink;
};

// Schemes in order: LCD Classic, Indigo Blue, Yellow, White. Samples: other
// line's amount background and text, source line's amount background and text,
// other line's symbol background and text, source line's symbol background and
// text, display background.
constexpr StripColours LargeColours = {
    {0xCEE7D6, 0x00CCFF, 0xFFFF00, 0xF1F1F1},
    {
        {0xBFDFCA, 0x000000, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x000000, 0x000000, 0xFFFF99, 0xCEE7D6},
        {0x00C0F0, 0x000000, 0x3300CC, 0xFFFFFF, 0xFFFF00, 0x000000, 0x000000, 0xFFFF99, 0x00CCFF},
        {0xF3EE0A, 0x000000, 0x3D97C1, 0xFFFFFF, 0xFFCC33, 0x000000, 0x000000, 0xFFFF99, 0xFFFFD2},
        {0xE3E3E3, 0x000000, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x000000, 0x000000, 0xFFFF99, 0xF1F1F1},
    },
    {0x000000, 0x454545, 0x545454, 0x646464, 0x747474, 0x646464, 0x545454, 0x454545, 0x000000},
    0x000000,
};

// The small strip's black is a shade off true black.
constexpr StripColours SmallColours = {
    {0xCEE7D6, 0x00CCFF, 0xFFFF66, 0xF1F1F1},
    {
        {0xCEE7D6, 0x040403, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x040403, 0x040403, 0xFFFF99, 0xCEE7D6},
        {0x00CCFF, 0x040403, 0x3300CC, 0xFFFFFF, 0xFFFF00, 0x040403, 0x040403, 0xFFFF99, 0x00CCFF},
        {0xFFFF00, 0x040403, 0x3D97C1, 0xFFFFFF, 0xFFCC33, 0x040403, 0x040403, 0xFFFF99, 0xFFFFCC},
        {0xE3E3E3, 0x040403, 0x3D97C1, 0xFFFFFF, 0xFFFF00, 0x040403, 0x040403, 0xFFFF99, 0xF1F1F1},
    },
    {0x040403, 0x454545, 0x555555, 0x646464, 0x747474, 0x646464, 0x555555, 0x454545, 0x040403},
    0x040403,
};

// Seven-segment patterns, bit 0 = a (top) through bit 6 = g (middle):
// a top, b upper right, c lower right, d bottom, e lower left, f upper left.
enum : unsigned { SegA = 1, SegB = 2, SegC = 4, SegD = 8, SegE = 16, SegF = 32, SegG = 64 };
constexpr unsigned DigitSegments[10] = {
    SegA | SegB | SegC | SegD | SegE | SegF,        // 0
    SegB | SegC,                                    // 1
    SegA | SegB | SegG | SegE | SegD,               // 2
    SegA | SegB | SegG | SegC | SegD,               // 3
    SegF | SegG | SegB | SegC,                      // 4
    SegA | SegF | SegG | SegC | SegD,               // 5
    SegA | SegF | SegG | SegE | SegC | SegD,        // 6
    SegA | SegB | SegC,                             // 7
    SegA | SegB | SegC | SegD | SegE | SegF | SegG, // 8
    SegA | SegB | SegC | SegD | SegF | SegG,        // 9
};
constexpr unsigned MinusSegments = SegG;

// Large cells (11 x 17): glyphs 9 x 16, segments two pixels thick with pointed ends, drawn
// antialiased so their tips fade into the background. The glyph keeps a clear
// column on either side so neighbouring digits never touch.
void HorizontalSegment(cairo_t* cr, double x0, double x1, double yc, double h, double gap) {
    cairo_move_to(cr, x0 + gap, yc);
    cairo_line_to(cr, x0 + gap + h, yc - h);
    cairo_line_to(cr, x1 - gap - h, yc - h);
    cairo_line_to(cr, x1 - gap, yc);
    cairo_line_to(cr, x1 - gap - h, yc + h);
    cairo_line_to(cr, x0 + gap + h, yc + h);
    cairo_close_path(cr);
}

void VerticalSegment(cairo_t* cr, double xc, double y0, double y1, double h, double gap) {
    cairo_move_to(cr, xc, y0 + gap);
    cairo_line_to(cr, xc + h, y0 + gap + h);
    cairo_line_to(cr, xc + h, y1 - gap - h);
    cairo_line_to(cr, xc, y1 - gap);
    cairo_line_to(cr, xc - h, y1 - gap - h);
    cairo_line_to(cr, xc - h, y0 + gap + h);
    cairo_close_path(cr);
}

void LargeDigit(Canvas& canvas, int cellX, int cellY, unsigned segments, std::uint32_t ink) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_rectangle(cr, cellX, cellY, 11, 17);
    cairo_clip(cr);
    cairo_translate(cr, cellX, cellY);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    const double left = 2, right = 9, top = 2, middle = 9, bottom = 16, h = 1, gap = 0.5;
    if (segments & SegA)
        HorizontalSegment(cr, left, right, top, h, gap);
    if (segments & SegG)
        HorizontalSegment(cr, left, right, middle, h, gap);
    if (segments & SegD)
        HorizontalSegment(cr, left, right, bottom, h, gap);
    if (segments & SegF)
        VerticalSegment(cr, left, top, middle, h, gap);
    if (segments & SegB)
        VerticalSegment(cr, right, top, middle, h, gap);
    if (segments & SegE)
        VerticalSegment(cr, left, middle, bottom, h, gap);
    if (segments & SegC)
        VerticalSegment(cr, right, middle, bottom, h, gap);
    SetSource(cr, Hex(ink));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Small cells (7 x 12): one-pixel segments set exactly, corners left open.
void SmallDigit(Canvas& canvas, int cellX, int cellY, unsigned segments, std::uint32_t ink) {
    auto run = [&](int x, int y, int w, int h) {
        canvas.FillExact(cellX + x, cellY + y, w, h, ink);
    };
    if (segments & SegA)
        run(2, 1, 3, 1);
    if (segments & SegG)
        run(2, 6, 3, 1);
    if (segments & SegD)
        run(2, 11, 3, 1);
    if (segments & SegF)
        run(1, 2, 1, 4);
    if (segments & SegB)
        run(5, 2, 1, 4);
    if (segments & SegE)
        run(1, 7, 1, 4);
    if (segments & SegC)
        run(5, 7, 1, 4);
}

// Draws text in the pixel font at (x, y), gap clear columns between glyphs.
void PixelText(Canvas& canvas, const char* text, int x, int y, bool large, std::uint32_t ink,
               int gap = 1) {
    for (const char* p = text; *p; ++p) {
        const PixelGlyph* glyph = FindPixelGlyph(*p, large);
        if (glyph == nullptr)
            continue;
        for (int row = 0; row < glyph->rowCount; ++row)
            for (int col = 0; glyph->rows[row][col]; ++col)
                if (glyph->rows[row][col] == '#')
                    canvas.SetPixel(x + col, y + row, ink);
        x += PixelGlyphWidth(*glyph) + gap;
    }
}

// A one-character mark centred in its indicator cell.
void CellMark(Canvas& canvas, char c, int cell, int rowY, int markWidth, bool large,
              std::uint32_t ink) {
    const PixelGlyph* glyph = FindPixelGlyph(c, large);
    int x = cell * markWidth + (markWidth - PixelGlyphWidth(*glyph)) / 2;
    char text[2] = {c, 0};
    PixelText(canvas, text, x, rowY, large, ink);
}

} // namespace

void PaintGlyphStrip(Canvas& canvas, const SkinDefinition& skin, bool large) {
    const SkinMetrics& m = skin.metrics;
    const StripColours& colours = large ? LargeColours : SmallColours;
    const std::uint32_t ink = colours.ink;

    for (int s = 0; s < SkinSchemeCount; ++s) {
        const int y0 = s * m.schemeRowHeight;
        // Cells are copied whole onto the display background, so every pixel
        // the glyphs leave clear is exactly the band's background.
        canvas.FillExact(0, y0, canvas.width(), m.schemeRowHeight, colours.background[s]);

        for (int k = 0; k < 10; ++k) {
            if (large)
                LargeDigit(canvas, k * m.digitWidth, y0, DigitSegments[k], ink);
            else
                SmallDigit(canvas, k * m.digitWidth, y0, DigitSegments[k], ink);
        }
        // Cell 10 stays blank; cell 11 is the minus sign.
        if (large)
            LargeDigit(canvas, 11 * m.digitWidth, y0, MinusSegments, ink);
        else
            SmallDigit(canvas, 11 * m.digitWidth, y0, MinusSegments, ink);
        // The decimal point sits on the digits' baseline.
        const int pointX = 12 * m.digitWidth;
        if (large)
            canvas.FillExact(pointX, y0 + 15, 2, 2, ink);
        else
            canvas.FillExact(pointX, y0 + 10, 2, 2, ink);

        const int markY = y0 + m.markRow;
        const char singles[] = "EM=%/x-+";
        for (int cell = 0; cell < 8; ++cell)
            CellMark(canvas, singles[cell], cell, markY, m.markWidth, large, ink);
        // TAX spaced so that each of its three cells holds one letter; it
        // must end two columns early on the large skin, whose +TAX and -TAX
        // marks are copied two pixels short.
        const int taxIndent = large ? 1 : 2;
        PixelText(canvas, "TAX", 8 * m.markWidth + taxIndent, markY, large, ink, 2);
        CellMark(canvas, '-', 11, markY, m.markWidth, large, ink);
        PixelText(canvas, "TAX", 12 * m.markWidth + taxIndent, markY, large, ink, 2);
        PixelText(canvas, "amount", 15 * m.markWidth + 1, markY, large, ink);

        for (int n = 0; n < SkinExchangerSampleCount; ++n)
            canvas.SetPixel(canvas.width() - 2, y0 + n, colours.samples[s][n]);
    }
    for (int phase = 0; phase < SkinArrowColourCount; ++phase)
        canvas.SetPixel(canvas.width() - 1, phase, colours.arrow[phase]);
}

} // namespace skinpaint
