/*
 * Stores the single picker request, empty until an opener fills it.
 */
#include "display/picker_request.h"

HWND PickerOwner = nullptr;
POINT PickerAnchor{0, 0};
int PickerLine = 0;
AppSettings* PickerSettings = nullptr;
