#pragma once
// The main window's side of the currency picker: where its request's anchor
// goes (the request and the popup are App.Picker and App.PickerWindow).

#include "display/skin.h"
#include "platform/windows.h"

// The centre of a symbol area of the display, in screen coordinates.
POINT PickerAnchorFor(const RECT& window, const SkinButton& area);
