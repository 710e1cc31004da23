#include "platform/controls/combo_box.h"
#include "platform/controls/system_classes.h"

// Not drawn yet: the control is a plain window until its procedure is written.
LRESULT ce::detail::ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
