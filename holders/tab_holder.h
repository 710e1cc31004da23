#pragma once
// The holder of a tab control (the settings window's tabs).

#include "holders/window_holder.h"

class TabHolder : public WindowHolder {
public:
    explicit TabHolder(HINSTANCE instance) : WindowHolder(instance) {}

    // Inserts a tab whose mask, text, image and application value are these
    // (the mask says which count); the new tab's index, or -1.
    int InsertTab(UINT mask, int index, LPCWSTR text, int image, LPARAM param);
    // Both corners of a screen rectangle into the tab control's client
    // coordinates.
    void ScreenToClientRect(RECT& rect) const;
};
