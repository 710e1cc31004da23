#include "shell/drag.h"

bool DragStepDue(SHORT dx, SHORT dy)
{
    int squared = int(dx) * int(dx) + int(dy) * int(dy);
    return squared > DragDeadZoneSquared;
}

static int BoundedStart(int start, int size, int displacement, int maxStart)
{
    int moved = start + displacement;
    if (moved + size < DragKeepVisible)
        moved = DragKeepVisible - size;
    if (moved > maxStart)
        moved = maxStart;
    return moved;
}

POINT BoundedDragPosition(const RECT& window, SHORT dx, SHORT dy)
{
    SHORT width = SHORT(window.right - window.left);
    SHORT height = SHORT(window.bottom - window.top);
    POINT to;
    to.x = BoundedStart(window.left, width, dx, DragMaxLeft);
    to.y = BoundedStart(window.top, height, dy, DragMaxTop);
    return to;
}
