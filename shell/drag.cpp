/*
 * Tells a drag from a wobble and bounds the window's new corner: (3, 2) gives 13 and stays, (4, 0)
 * gives 16 and moves.
 */
#include "shell/drag.h"

bool DragStepDue(SHORT dx, SHORT dy) {
    int squared = int(dx) * int(dx) + int(dy) * int(dy);
    return squared > DragDeadZoneSquared;
}

POINT BoundedDragPosition(const RECT& window, SHORT dx, SHORT dy) {
    SHORT width = SHORT(window.right - window.left);
    SHORT height = SHORT(window.bottom - window.top);
    POINT to;
    to.x = KeptOnScreen(window.left + dx, width, ScreenWidth);
    to.y = KeptOnScreen(window.top + dy, height, ScreenHeight);
    return to;
}
