/*
 * Passes tab insertions to the held control as messages and shifts screen rectangles into its
 * client area.
 */
#include "holders/tab_holder.h"

int TabHolder::InsertTab(UINT mask, int index, LPCWSTR text, int image, LPARAM param) {
    // TCM_INSERTITEM also answers -1 on failure, so callers need to test for only one value.
    if (window == nullptr)
        return -1;
    TCITEM item;
    item.mask = mask;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = image;
    item.lParam = param;
    return static_cast<int>(SendMessage(window, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(&item)));
}

void TabHolder::ScreenToClientRect(RECT& rect) const {
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(window, &topLeft);
    ScreenToClient(window, &bottomRight);
    rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}
