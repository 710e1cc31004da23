// A window that changes to a skin of another size keeps its bottom-right
// corner where the pen left it, but never ends up out of reach: at least 35
// pixels of it stay on the screen.

#include "display/display_panel.h"

POINT SwitchedSkinPosition(const RECT& oldWindow, int newWidth, int newHeight)
{
    POINT at{oldWindow.right - newWidth, oldWindow.bottom - newHeight};
    if (oldWindow.right < 35)
        at.x = 35 - newWidth;
    if (oldWindow.bottom < 35)
        at.y = 35 - newHeight;
    if (at.x > 205)
        at.x = 205;
    if (at.y > 285)
        at.y = 285;
    return at;
}
