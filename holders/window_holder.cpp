/*
 * Dispatches commands and notifications to virtual handlers and turns their answers into the
 * caller's result, which stays untouched when a message is declined.
 */
#include "holders/window_holder.h"

bool WindowHolder::OnNotify(WPARAM, NMHDR*, LRESULT&) {
    return false;
}

bool WindowHolder::OnCommand(WPARAM, LPARAM) {
    return false;
}

bool WindowHolder::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam))
            return false;
        if (result != nullptr)
            *result = 1;
        return true;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // A header that names no control is nobody's notification.
        if (header == nullptr || header->hwndFrom == nullptr)
            return false;
        // The handler writes to a local, so it has a valid reference even when the caller passed
        // null, and a declining handler's value is discarded.
        LRESULT value = 0;
        if (!OnNotify(wParam, header, value))
            return false;
        if (result != nullptr)
            *result = value;
        return true;
    }
    default:
        if (result != nullptr)
            *result = 0;
        return true;
    }
}
