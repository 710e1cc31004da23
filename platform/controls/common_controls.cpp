#include "platform/controls/common_controls.h"

// The list view and tab control are system classes, found by name from the
// program's first CreateWindowEx; there is nothing left to register.
void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
