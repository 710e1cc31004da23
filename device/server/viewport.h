#pragma once
// Where the handheld's screen sits in a desktop window of any size: enlarged by
// the largest whole number that fits (pixels stay square and sharp), centred,
// with bars of the border colour around it.

#include "platform/types.h"

namespace device {

struct Viewport {
    int scale = 1;
    int left = 0; // the screen's top-left corner in the window
    int top = 0;
    // The part of the window the screen's pixels cover.
    RECT Picture(SIZE screen) const {
        return {left, top, left + screen.cx * scale, top + screen.cy * scale};
    }
};

// The viewport of a window `width` x `height` (never smaller than 1x, even
// when the window is).
Viewport FitScreen(SIZE screen, int width, int height);

// The screen pixel under a window point; outside the picture it is outside
// the screen too (a pen held down may leave the window).
POINT WindowToScreen(const Viewport& v, int x, int y);

// The scale a new window opens at when none is asked for: the largest that
// fits the desktop's usable area with room for a title bar, at least 2.
int DefaultScale(SIZE screen, int usableWidth, int usableHeight);

} // namespace device
