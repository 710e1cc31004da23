#pragma once
// The handheld shell's parts that programs drive: full-screen dialogs with the
// navigation bar's ok button, menu bars, the input panel.
//
// The screen is the navigation bar (y 0-25), the space for programs, and the
// menu bar (y 294-319) with the input-panel button at its right.

#include "platform/link/device_link.h"
#include "platform/types.h"

#include <optional>
#include <vector>

constexpr int SH_NAVIGATION_BAR_HEIGHT = 26;
constexpr int SH_MENU_BAR_HEIGHT = 26;

// SHInitDialog. With SHIDIF_DONEBUTTON the navigation bar shows "ok" while the
// dialog is the foreground window, and a tap on it sends the dialog
// WM_COMMAND IDOK; SHIDIF_SIZEDLGFULLSCREEN gives a top-level dialog the whole
// space between the two bars, SHIDIF_SIZEDLG that space above the input panel
// when the panel is up; SHIDIF_SIPDOWN lowers the panel (first).
constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

// FALSE for no record, a mask without SHIDIM_FLAGS or no window.
BOOL SHInitDialog(PSHINITDLGINFO info);

// Shows or takes away the ok button of the dialog (or of the top-level window
// that holds the window given). FALSE for no window or another state.
constexpr DWORD SHDB_SHOW = 0x0001;
constexpr DWORD SHDB_HIDE = 0x0002;
BOOL SHDoneButton(HWND hwnd, DWORD state);

// SHCreateMenuBar: the menu bar resource nToolBarId (see cmake/Resources.cmake,
// MENUBAR) put up in the menu bar while hwndParent's top-level window is in
// front; a tap on a button posts hwndParent WM_COMMAND with the button's
// command. hwndMB receives the menu bar's window, a hidden child of
// hwndParent: destroying it, or hwndParent, takes the bar away. With
// SHCMBF_EMPTYBAR no resource is read and the bar has no buttons. FALSE for a
// missing or unreadable resource, a cbSize other than the record's, or no
// parent window. Bitmaps (nBmpId, cBmpImages) are not drawn: buttons are text.
constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
};
using PSHMENUBARINFO = SHMENUBARINFO*;

BOOL SHCreateMenuBar(PSHMENUBARINFO info);

namespace ce {

// A menu bar resource: lines
//     BUTTON <command> <label> [GRAYED]
// where the label is a string-table identifier or a quoted text, with '#'
// starting a comment line. Empty when there is no such resource, a line does
// not read, a label string is missing or there are more buttons than a bar
// holds.
std::optional<std::vector<MenuBarButton>> LoadMenuBarResource(int id);

} // namespace ce
