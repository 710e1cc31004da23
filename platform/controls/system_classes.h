#pragma once
// The standard controls as the window classes every program has without
// registering them (platform/windowing/system_classes.h finds them by name).

#include "platform/windowing/system_classes.h"
#include "platform/windowing/window.h"

namespace ce::detail {

// The procedures of the standard controls, one file each.
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TabControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace ce::detail
