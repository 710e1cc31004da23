#pragma once
// Where a window's pixels live and how drawing reports what changed. The window
// manager owns surfaces (one per top-level window, shared with the device); the
// drawing code only ever sees this view of them.

#include "platform/types.h"

#include <cstdint>

namespace ce {

// 32-bit XRGB pixels (0x00RRGGBB), rows of `stride` pixels.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    std::uint32_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// What a window DC draws on: the top-level surface, the window's origin in it
// (child windows sit inside their top-level window) and the rectangle, in
// surface coordinates, that drawing is clipped to.
struct WindowCanvas {
    PixelView surface;
    POINT origin{0, 0};
    RECT clip{0, 0, 0, 0};
};

// Whether the window exists: a context is made only for one that does.
bool WindowExists(HWND hwnd);

// The canvas of a window; an empty surface when the window does not exist.
WindowCanvas GetWindowCanvas(HWND hwnd);

// Tells the screen that this rectangle of the window's top-level surface (in
// surface coordinates) has new pixels.
void ReportWindowDamage(HWND hwnd, const RECT& surfaceRect);

} // namespace ce
