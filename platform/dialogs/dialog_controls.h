#pragma once
// The standard controls as the dialog manager knows them: the kinds of
// button, static and edit it makes from a template and drives, and the tab
// control it turns with the keyboard. Their headers in platform/controls
// take these names from here and add the rest.

#include "platform/types.h"
#include "platform/windowing/window.h"

// Buttons (platform/controls/button.h): the two push-button kinds, the check
// states, and the messages and notification the dialog manager uses.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr UINT BST_UNCHECKED = 0x0000;
constexpr UINT BST_CHECKED = 0x0001;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_SETSTYLE = 0x00F4; // wParam the new kind, lParam TRUE to redraw
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BN_CLICKED = 0;

// Edit controls (platform/controls/edit.h).
constexpr DWORD ES_READONLY = 0x0800;
constexpr UINT EM_SETSEL = 0x00B1;

// Static controls (platform/controls/static.h): the picture kinds a template
// names and how their picture is set.
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr UINT STM_SETICON = 0x0170;  // wParam an HICON
constexpr UINT STM_SETIMAGE = 0x0172; // wParam IMAGE_BITMAP or IMAGE_ICON, lParam the handle

// The common controls (platform/controls/common_controls.h): the tab
// control's class, the header every WM_NOTIFY carries, and the tab control's
// range of notifications.
#define WC_TABCONTROL u"SysTabControl32"
constexpr UINT TCN_FIRST = 0U - 550U;
constexpr UINT TCN_LAST = 0U - 580U;

// What every WM_NOTIFY points at (lParam): the sending control, its identifier
// and the notification code.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

// The tab control (platform/controls/tab_control.h): the messages and
// notifications the dialog manager turns it with.
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

namespace ce::detail {

// Sends a notification with a plain header to the control's parent.
inline LRESULT NotifyParent(HWND control, NMHDR& header) {
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    return SendMessage(GetParent(control), WM_NOTIFY, header.idFrom,
                       reinterpret_cast<LPARAM>(&header));
}

} // namespace ce::detail
