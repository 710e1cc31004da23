/*
 * Answers a dialog's messages, refusing only a command OnCommand declines, and destroys a
 * still-living window on destruction.
 */
#include "holders/dialog_holder.h"

DialogHolder::~DialogHolder() {
    if (window != nullptr && IsWindow(window))
        DestroyWindow(window);
}

bool DialogHolder::OnInitDialog() {
    return true;
}

bool DialogHolder::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_INITDIALOG:
        // The hook's return value is dropped, so an override returning false still yields handled
        // with 0.
        OnInitDialog();
        break;
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam))
            return false;
        if (result != nullptr)
            *result = 1;
        return true;
    default:
        break;
    }
    if (result != nullptr)
        *result = 0;
    return true;
}
