#pragma once
// The window classes every program has without registering them: the
// standard controls. CreateWindowEx and GetClassInfo find them by name.

#include "platform/windowing/window.h"

#include <string_view>

namespace ce::detail {

// Class names compare without regard to ASCII case.
bool SameClassName(std::u16string_view a, std::u16string_view b);

// The system class of that name, or nullptr when there is none.
const WNDCLASS* FindSystemClass(std::u16string_view name);

// The procedures of the standard controls, one file each.
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TabControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace ce::detail
