/*
 * Whole-number arithmetic that fits the screen into a window and maps window points back through
 * the same scale and offsets.
 */
#include "device/server/viewport.h"

#include <algorithm>

namespace device {

namespace {

// Needs b > 0. Rounds down, so -1 at 2x gives -1, not screen pixel 0.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

Viewport FitScreen(SIZE screen, int width, int height) {
    Viewport v;
    if (screen.cx <= 0 || screen.cy <= 0)
        return v;
    v.scale = std::max(1, std::min(width / screen.cx, height / screen.cy));
    // Clamped at 0: a window too small cuts the right and bottom edges.
    v.left = std::max(0, (width - screen.cx * v.scale) / 2);
    v.top = std::max(0, (height - screen.cy * v.scale) / 2);
    return v;
}

POINT WindowToScreen(const Viewport& v, int x, int y) {
    return {FloorDiv(x - v.left, v.scale), FloorDiv(y - v.top, v.scale)};
}

int DefaultScale(SIZE screen, int usableWidth, int usableHeight) {
    constexpr int TitleBar = 48;
    if (screen.cx <= 0 || screen.cy <= 0 || usableWidth <= 0 || usableHeight <= 0)
        return 2;
    // At least 2 even where that overflows: a 240x320 screen on 800x600 gives min(3, 1), raised to
    // 2.
    return std::max(2, std::min(usableWidth / screen.cx, (usableHeight - TitleBar) / screen.cy));
}

} // namespace device
