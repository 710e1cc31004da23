/*
 * Averages the area's edges in whole pixels, then adds the window's corner.
 */
#include "shell/picker_request.h"

POINT PickerAnchorFor(const RECT& window, const SkinButton& area) {
    return POINT{window.left + (area.left + area.right) / 2,
                 window.top + (area.top + area.bottom) / 2};
}
