#pragma once
// The tax page's own drawing.

#include "platform/windows.h"

// A currency button of line 0 or 1 (currency 1 or 2): the chosen row's
// country and name (bold in the euro-zone blue for an EC row) and the
// drop-down arrow, on a dark strip while pressed; a focus rectangle inside
// its frame while it has the keyboard.
void PaintCurrencyButton(HWND button, HDC dc, bool pressed, int line, bool focused = false);

// The symbol box and the read-only rate box of each chosen currency, over the
// page's two group boxes.
void PaintCurrencyOverlays(HWND page);
