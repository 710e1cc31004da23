#pragma once
// A holder keeps one window of the program (a dialog, a page, a tab control or
// a list view) and the few operations its owner's dialog procedure calls.
// Holders are process-wide objects that outlive the windows they hold: each
// opening of a dialog stores new handles in the same holders.

#include "platform/windows.h"

class WindowHolder {
public:
    explicit WindowHolder(HINSTANCE instance) : instance(instance) {}
    virtual ~WindowHolder() = default;
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;

    // A notification from control `controlId`; true when handled, with the
    // notification's answer in `result`. Not handled here.
    virtual bool OnNotify(WPARAM controlId, NMHDR* header, LRESULT& result);
    // A command; true when handled. Not handled here.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    // Routes WM_COMMAND and WM_NOTIFY to the two above; every other message
    // counts as handled with result 0. `result` may be null.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    HINSTANCE instance; // the program, for loading resources
    HWND window = nullptr;
};
