#pragma once
// Where the parts of an open message box are, for automation and tests that
// press its buttons the way a user would.

#include "platform/types.h"

namespace ce {

// The screen rectangle of button `index` (left to right) of the open message
// box `box`; empty when there is none.
RECT MessageBoxButtonRect(HWND box, int index);

} // namespace ce
