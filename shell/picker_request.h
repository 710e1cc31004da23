#pragma once
// The request that whoever opens the currency picker fills in before the
// popup is created: who hears UM_PICKER_CLOSED, where the popup's top-left
// corner goes, and which of the two chosen currencies it replaces.

#include "display/skin.h"
#include "platform/windows.h"

extern HWND PickerOwner;
extern POINT PickerAnchor;
extern int PickerLine;
// The popup opened from the main window.
extern HWND PickerWindow;

// The centre of a symbol area of the display, in screen coordinates.
POINT PickerAnchorFor(const RECT& window, const SkinButton& area);
