#pragma once
// The private window messages of the calculator and the resident launcher. The
// numbers are the contract between the two programs (and between a program's
// own windows); they sit above WM_USER (1024) and never change.

#include "platform/types.h"

constexpr UINT UM_ICON_NOTIFY = 1025;      // notification icon and icon window → launcher
constexpr UINT UM_SHOW_ICON_WINDOW = 1026; // show the launcher's icon window
constexpr UINT UM_HIDE_ICON_WINDOW = 1027; // hide it
constexpr UINT UM_FRONT_OR_RESIZE =
    1035; // calculator: to the front, or switch size if already there
constexpr UINT UM_SAVE_AND_CLOSE = 1036;  // calculator: write the settings file and end
constexpr UINT UM_APPLY = 1036;           // settings window → its pages (sent): store your fields
constexpr UINT UM_HANDSHAKE = 1037;       // the two programs greet each other at start
constexpr UINT UM_SHOW_CALCULATOR = 1038; // launcher → calculator: show yourself
constexpr UINT UM_CALCULATOR_CLOSING = 1040; // calculator → launcher: notice only
constexpr UINT UM_OPEN_SETTINGS = 1041;      // calculator: settings window on tab 0
constexpr UINT UM_OPEN_SETTINGS_TAB = 1043; // calculator: settings window on tab lParam (0 means 2)
constexpr UINT UM_SETTINGS_APPLIED = 1044;  // Properties page → launcher
constexpr UINT UM_TAKE_RATES =
    1045; // velmo-rates → calculator: rates handed over, wParam names the file
constexpr UINT UM_PICKER_CLOSED = 1144; // currency picker → its owner

// Stylus messages as the notification icon reports them in lParam.
constexpr LPARAM IconPenDown = 513;
constexpr LPARAM IconPenUp = 514;
constexpr LPARAM IconDoubleTap = 515;

// Parameters the input-panel button hook posts with its show and hide notices
// (not read by the launcher, kept so the messages look as they always have).
constexpr WPARAM SipHookShowWParam = 34;
constexpr LPARAM SipHookShowLParam = 51;
constexpr WPARAM SipHookHideWParam = 68;
constexpr LPARAM SipHookHideLParam = 85;

constexpr UINT LauncherIconId = 5156;
