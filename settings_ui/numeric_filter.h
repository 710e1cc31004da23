#pragma once
// The filter of the number fields (the tax rate and the currency rates): only
// unsigned decimal numbers with at most one point can be typed, and a comma is
// taken for the point.

#include <string_view>

#include "platform/windows.h"

// Characters of the field's text the filter looks at for a point already there.
constexpr int NumericFilterTextChars = 24;

// What a typed character becomes in a field holding text: the character to
// pass on, or 0 for one that is dropped (the field ignores character 0).
WPARAM NumericFieldChar(WPARAM typed, std::u16string_view text);
