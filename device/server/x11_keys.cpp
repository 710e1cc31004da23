/*
 * Translates X11 keysyms into the key codes and characters that X11Window::Key passes to the
 * device. Contiguous runs of keysyms are computed by offset, and the rest go through a switch.
 */
#include "device/server/key_mapping.h"

#include <X11/keysym.h>

namespace device {

KeyMapping MapX11Key(unsigned long k) {
    // Both letter cases give the capital's code: XK_c is 2 past XK_a, so it yields 'A' + 2 = 'C'.
    // The character stays 0, and the text with its case comes from the lookup in Key.
    if (k >= XK_a && k <= XK_z)
        return {static_cast<unsigned>('A' + (k - XK_a)), 0};
    if (k >= XK_A && k <= XK_Z)
        return {static_cast<unsigned>('A' + (k - XK_A)), 0};
    if (k >= XK_0 && k <= XK_9)
        return {static_cast<unsigned>('0' + (k - XK_0)), 0};
    if (k >= XK_F1 && k <= XK_F12)
        return {static_cast<unsigned>(0x70 + (k - XK_F1)), 0};
    if (k >= XK_KP_0 && k <= XK_KP_9)
        return {static_cast<unsigned>(0x60 + (k - XK_KP_0)), 0};
    switch (k) {
    case XK_Return:
    case XK_KP_Enter:
        // A nonzero character is typed as it stands, since Key drops looked-up control characters.
        return {0x0D, u'\r'};
    case XK_BackSpace:
        return {0x08, u'\b'};
    case XK_Tab:
        return {0x09, u'\t'};
    case XK_Escape:
        return {0x1B, 0x1B};
    case XK_space:
        return {0x20, 0};
    case XK_Page_Up:
        return {0x21, 0};
    case XK_Page_Down:
        return {0x22, 0};
    case XK_End:
        return {0x23, 0};
    case XK_Home:
        return {0x24, 0};
    case XK_Left:
        return {0x25, 0};
    case XK_Up:
        return {0x26, 0};
    case XK_Right:
        return {0x27, 0};
    case XK_Down:
        return {0x28, 0};
    case XK_Insert:
        return {0x2D, 0};
    case XK_Delete:
        return {0x2E, 0};
    case XK_Shift_L:
    case XK_Shift_R:
        return {0x10, 0};
    case XK_Control_L:
    case XK_Control_R:
        return {0x11, 0};
    case XK_Alt_L:
    case XK_Alt_R:
        return {0x12, 0};
    case XK_KP_Multiply:
        return {0x6A, 0};
    case XK_KP_Add:
        return {0x6B, 0};
    case XK_KP_Subtract:
        return {0x6D, 0};
    case XK_KP_Decimal:
        return {0x6E, 0};
    case XK_KP_Divide:
        return {0x6F, 0};
    case XK_semicolon:
        return {0xBA, 0};
    case XK_equal:
        return {0xBB, 0};
    case XK_comma:
        return {0xBC, 0};
    case XK_minus:
        return {0xBD, 0};
    case XK_period:
        return {0xBE, 0};
    case XK_slash:
        return {0xBF, 0};
    default:
        // A zero code reports no key, but a press can still type its text, as with an accented
        // letter.
        return {0, 0};
    }
}

} // namespace device
