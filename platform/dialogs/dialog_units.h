#pragma once
// Dialog units to pixels, the one rule every dialog is laid out by. A dialog
// unit is a quarter of the template font's average character width across and
// an eighth of its height down; a point is 96/72 pixel (the handheld's screen
// is 96 dpi), so an 8-point font is 11 pixels high.

#include "platform/types.h"

#include <string_view>

namespace ce {

struct DialogBaseUnits {
    int x = 0; // pixels per 4 dialog units across: the average character width
    int y = 0; // pixels per 8 dialog units down: the character height
};

// The logical font height (negative: character height) of a point size.
int FontHeightForPoints(int points);

// The base units of a face at a point size: the average width of the 52 Latin
// letters, rounded, and the font's height. An empty face gives the system's
// own (Tahoma 8).
DialogBaseUnits BaseUnitsOfFont(std::u16string_view face, int points);

// Rounds a * b / c to the nearest whole number, halves away from zero; -1
// when c is 0.
constexpr int MulDivRound(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long n = static_cast<long long>(a) * b;
    long long d = c;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return static_cast<int>(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d));
}

constexpr int DialogUnitsToPixelsX(int du, DialogBaseUnits base) {
    return MulDivRound(du, base.x, 4);
}
constexpr int DialogUnitsToPixelsY(int du, DialogBaseUnits base) {
    return MulDivRound(du, base.y, 8);
}

// A place and size in dialog units as a pixel rectangle. Position and size are
// each rounded on their own, as a template's fields are, so the right edge is
// x + cx in pixels rather than the rounded sum.
constexpr RECT DialogRectToPixels(int x, int y, int cx, int cy, DialogBaseUnits base) {
    int left = DialogUnitsToPixelsX(x, base), top = DialogUnitsToPixelsY(y, base);
    return {left, top, left + DialogUnitsToPixelsX(cx, base), top + DialogUnitsToPixelsY(cy, base)};
}

} // namespace ce
