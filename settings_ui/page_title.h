#pragma once
// The title every settings page paints above its controls: its tab's label
// in bold blue over a blue rule.

#include "platform/windows.h"

// Characters of a tab label, the terminating zero included.
constexpr int TabLabelSize = 24;

void PaintPageTitle(HDC dc, int labelStringId);

// A page's whole WM_PAINT when the title is all it paints itself.
BOOL PaintTitleOnly(HWND page, int labelStringId);
