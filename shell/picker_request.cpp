#include "shell/picker_request.h"

HWND PickerOwner = nullptr;
POINT PickerAnchor{0, 0};
int PickerLine = 0;

POINT PickerAnchorFor(const RECT& window, const SkinButton& area)
{
    return POINT{window.left + (area.left + area.right) / 2, window.top + (area.top + area.bottom) / 2};
}
