#pragma once
// What one program may post to a window of another. Programs on one device
// trust each other with numbers, nothing more: a pointer in a message from
// elsewhere points into the sender's memory, and the messages that only the
// layer makes (creation, destruction, painting, focus, activation, timers) are
// the layer's to make. What the programs say to each other is the private
// messages (WM_USER and up, integer parameters), WM_CLOSE and a command by its
// number.

#include "platform/link/messages.h"

namespace ce {

constexpr bool MayCrossBetweenPrograms(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    if (message >= WM_USER)
        return true;
    switch (message) {
    case WM_CLOSE:
        return true;
    case WM_COMMAND:
        // lParam would be the control that sent it; no control of the receiver did.
        return lParam == 0;
    default:
        return false;
    }
}

} // namespace ce
