#pragma once
// The holder of a dialog window (a page of the settings window): it sees the
// dialog's set-up and commands, and ends the dialog with itself if the dialog
// is still there.

#include "holders/window_holder.h"

class DialogHolder : public WindowHolder {
public:
    explicit DialogHolder(HINSTANCE instance) : WindowHolder(instance) {}
    ~DialogHolder() override;

    // WM_INITDIALOG calls OnInitDialog, WM_COMMAND goes to OnCommand; every
    // other message counts as handled with result 0.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    virtual bool OnInitDialog();
};
