#pragma once
// One copy of a program per device. The window search alone races: two
// copies started together both find no window and both go on. So beside it a
// copy claims a named mutex, which the device gives to one of them only; the
// other brings the first copy's window forward, as a second start does.

#include "platform/windows.h"

// Whether this copy is the one to run. When another copy is found (by its
// window, or by its claim on claimName), that copy's window is made the
// foreground window (with the windows it owns when withOwned), waiting a
// moment for it when the other copy is still creating it, and the answer is
// false. The claim is held until the program ends.
bool ClaimSingleCopy(LPCWSTR claimName, LPCWSTR className, LPCWSTR title, bool withOwned);
// Gives the claim up (at the program's end; its going would do so too).
void ReleaseSingleCopy();
