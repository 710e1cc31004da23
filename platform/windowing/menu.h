#pragma once
// Popup menus: a list of commands shown at a point of the screen, tracked with
// the stylus in a modal loop of their own. A tap on an item chooses it; a tap
// anywhere outside closes the menu with no choice.

#include "platform/types.h"
#include "platform/windowing/window.h"

// AppendMenu / EnableMenuItem / CheckMenuItem flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// Text items take '&' before the letter to underline ("&&" for an ampersand).
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
inline BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    return AppendMenu(menu, flags, id, text);
}
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
// Both return the item's previous state (MF_GRAYED / MF_CHECKED), or -1 (as
// UINT / DWORD) when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);

// Shows the menu with its corner at (x, y) on the screen (TPM_ alignment flags
// name the corner; the menu is kept on the screen) and tracks the stylus until
// a choice or a tap outside. With TPM_RETURNCMD the chosen command is returned
// (0 for none); otherwise the choice is posted to owner as WM_COMMAND and the
// result says whether there was one. The owner hears WM_INITMENUPOPUP first.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* ignored);
inline BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void*) {
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

namespace ce {
// The menu window being tracked now (it takes the keyboard while it is open;
// tests and the automation's window list look for it); nullptr when no menu
// is open.
HWND OpenMenuWindow();
// Where each item of the open menu sits, in screen pixels.
RECT MenuItemRect(int position);
} // namespace ce
