#pragma once
// The window classes every program has without registering them (the
// standard controls, which provide the table): CreateWindowEx and
// GetClassInfo find them by name.

#include "platform/windowing/window.h"

#include <string_view>

namespace ce::detail {

// Class names compare without regard to ASCII case.
bool SameClassName(std::u16string_view a, std::u16string_view b);

// The system class of that name, or nullptr when there is none.
const WNDCLASS* FindSystemClass(std::u16string_view name);

} // namespace ce::detail
