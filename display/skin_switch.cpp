// A window that changes to a skin of another size keeps its bottom-right
// corner where the pen left it, but never ends up out of reach: at least 35
// pixels of it stay on the screen.

#include "display/display_panel.h"

int KeptOnScreen(int start, int size, int screenSize) {
    if (start + size < KeepOnScreen)
        start = KeepOnScreen - size;
    if (start > screenSize - KeepOnScreen)
        start = screenSize - KeepOnScreen;
    return start;
}

POINT SwitchedSkinPosition(const RECT& oldWindow, int newWidth, int newHeight) {
    return POINT{KeptOnScreen(oldWindow.right - newWidth, newWidth, ScreenWidth),
                 KeptOnScreen(oldWindow.bottom - newHeight, newHeight, ScreenHeight)};
}
