#pragma once
// Icons in the shell's notification area, on the navigation bar between the
// title and the clock. A tap on an icon posts its window the callback message
// with the icon's identifier in wParam and, in lParam, WM_LBUTTONDOWN (513;
// WM_LBUTTONDBLCLK, 515, for the second tap of a double tap) and then
// WM_LBUTTONUP (514). An icon belongs to a top-level window of the program and
// goes with that window, or with the program.

#include "platform/types.h"

constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;

constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;

struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[64];
};
using NOTIFYICONDATAW = NOTIFYICONDATA;
using PNOTIFYICONDATA = NOTIFYICONDATA*;

// cbSize must cover the fields up to the tip; the tip is read only when it
// covers the whole record. The picture (NIF_ICON) is shown at 16 x 16 pixels,
// its transparent pixels showing the bar. The handheld shows no tips: a tip
// is kept with the icon and nothing more. FALSE (with the last error) for a
// record that does not read, a window that is not one of this program's
// top-level windows, an icon handle that is none, an icon added twice or one
// to change or delete that is not there, and when the device has no
// notification area.
BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);
inline BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATA data) {
    return Shell_NotifyIcon(message, data);
}
