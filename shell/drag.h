#pragma once
// Where a dragged window goes. The window has no frame and nothing to grab it
// by, so it must never leave less than a 35-pixel corner of itself on the
// 240 x 320 screen, and the pen must move a few pixels before it moves at all
// (a stylus wobbles on a tap).

#include "display/display_panel.h"
#include "platform/types.h"

// A squared displacement up to this is a wobble, not a drag (4 pixels move).
constexpr int DragDeadZoneSquared = 15;

// Whether the pen has moved far enough from the anchor for a drag step.
bool DragStepDue(SHORT dx, SHORT dy);

// The window's new top-left corner for a displacement: the far edges are kept
// at least 35 pixels into the screen first, then the near edges at most 35
// pixels from its right and bottom.
POINT BoundedDragPosition(const RECT& window, SHORT dx, SHORT dy);
