#pragma once
// The handheld's colour scheme: white windows and dialogs, a blue caption and
// selection, grey 3-D elements. One table for everything drawn in the
// system's look, the layer's controls and the device's own bars alike, so a
// window painted in the button face sits on the menu bar without a seam.

#include "platform/link/messages.h"
#include "platform/types.h"

#include <array>
#include <cstdint>

namespace ce {

inline constexpr std::array<COLORREF, 27> SystemColours = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE (also the menu bar's face)
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(255, 255, 255), // COLOR_STATIC
    RGB(0, 0, 0),       // COLOR_STATICTEXT
};

// A system colour by its index (the handheld's own flag bit on an index is
// ignored); black for an index the scheme does not have.
constexpr COLORREF SystemColour(int index) {
    index &= ~0x40000000;
    if (index < 0 || index >= static_cast<int>(SystemColours.size()))
        return 0;
    return SystemColours[static_cast<std::size_t>(index)];
}

// The same colour as a screen pixel holds it, 0x00RRGGBB.
constexpr std::uint32_t SystemPixel(int index) {
    COLORREF c = SystemColour(index);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

} // namespace ce
