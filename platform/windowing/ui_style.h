#pragma once
// How the layer's own windows (menus, message boxes) look: sized for a stylus,
// drawn in the system colours with the handheld's face.

#include "platform/types.h"

namespace ce::ui {

inline constexpr int MenuItemHeight = 20;
inline constexpr int MenuSeparatorHeight = 7;
inline constexpr int MenuTextMargin = 10;
inline constexpr int MenuMinWidth = 60;
inline constexpr const char16_t* FaceName = u"Tahoma";
inline constexpr int TextHeight = 12;          // pixels
inline constexpr int CaptionHeight = 20;       // the title bar of a message box or a dialog
inline constexpr int NavigationBarHeight = 26; // the shell's bar along the top of the screen
inline constexpr int MenuBarHeight = 26;       // and its menu bar along the bottom

// A new font for the layer's windows; the caller deletes it.
HFONT CreateUiFont(bool bold = false);
// The standard controls' text when their parent gives them no font: Tahoma
// 8 points, made once and shared, never deleted.
HFONT ControlFont();

} // namespace ce::ui
