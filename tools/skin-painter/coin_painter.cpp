#include "tools/skin-painter/coin_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace skinpaint {

namespace {

void Coin(cairo_t* cr, double cx, double cy, double r, Colour face, Colour rim, int number) {
    // The text of a coin drawn before leaves a current point, which the arc
    // would join with a line.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* shine = cairo_pattern_create_radial(cx - r / 3, cy - r / 3, r / 6, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(shine, 0, std::min(face.r + 0.25, 1.0),
                                     std::min(face.g + 0.25, 1.0), std::min(face.b + 0.25, 1.0));
    cairo_pattern_add_color_stop_rgb(shine, 1, face.r, face.g, face.b);
    cairo_set_source(cr, shine);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shine);
    SetSource(cr, rim);
    cairo_set_line_width(cr, std::max(1.0, r / 7));
    cairo_stroke(cr);
    // The inner ring a minted coin has.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
    cairo_set_line_width(cr, std::max(0.6, r / 14));
    SetSource(cr, rim, 0.6);
    cairo_stroke(cr);
    if (number == 0)
        return;
    const std::string label = std::to_string(number);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, r * 1.1);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.c_str(), &extents);
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing,
                  cy - extents.height / 2 - extents.y_bearing);
    SetSource(cr, Darker(rim, 0.8));
    cairo_show_text(cr, label.c_str());
}

} // namespace

void PaintCoinPair(Canvas& canvas, int frontNumber, std::uint32_t arrow) {
    cairo_t* cr = canvas.cr();
    const double W = canvas.width(), H = canvas.height();
    canvas.FillExact(0, 0, canvas.width(), canvas.height(), CoinGround);

    // Both coins sit in the left part of the picture, the back one up and to
    // the left; the arrow runs along the bottom into the front coin.
    const double r = std::min(H * 0.36, W * 0.24);
    const Colour gold = Hex(0xE2B23A), goldRim = Hex(0x8C6415);
    const Colour silver = Hex(0xC9CDD3), silverRim = Hex(0x5E646C);
    const double backX = r + 1, backY = r + 1;
    const double frontX = backX + r * 0.95, frontY = H - r - 1.5;
    const bool goldInFront = frontNumber == 1;
    Coin(cr, backX, backY, r, goldInFront ? silver : gold, goldInFront ? silverRim : goldRim,
         goldInFront ? 2 : 1);
    Coin(cr, frontX, frontY, r, goldInFront ? gold : silver, goldInFront ? goldRim : silverRim,
         frontNumber);

    // The arrow, from the picture's right edge to the front coin, drawn with
    // exact pixels so its colour can be told apart at every scale.
    const int shaftY = static_cast<int>(std::lround(H / 2));
    const int tipX = static_cast<int>(std::ceil(frontX + r + 1));
    const int tailX = canvas.width() - 1;
    if (tipX + 3 <= tailX) {
        canvas.FillExact(tipX + 2, shaftY - 1, tailX - tipX - 1, 2, arrow);
        const int head = std::max(2, static_cast<int>(std::lround(H / 6)));
        for (int i = 0; i <= head; ++i)
            canvas.FillExact(tipX + i, shaftY - 1 - i, 1, 2 + 2 * i, arrow);
    }
}

} // namespace skinpaint
