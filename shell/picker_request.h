#pragma once
// The main window's side of the currency picker: the request it fills in
// (display/picker_request.h) and the popup it opened.

#include "display/picker_request.h"
#include "display/skin.h"
#include "platform/windows.h"

// The popup opened from the main window.
extern HWND PickerWindow;

// The centre of a symbol area of the display, in screen coordinates.
POINT PickerAnchorFor(const RECT& window, const SkinButton& area);
