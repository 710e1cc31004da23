#pragma once
// Dialogs from templates: modal and modeless, their controls and keys.
//
// A dialog is a window of class "Dialog" (or the template's own class) whose
// procedure is the layer's; it calls the program's dialog procedure first with
// every message and does the standard thing when that returns FALSE. A dialog
// procedure returns TRUE for a message it handled; where a message has a result
// of its own (WM_NOTIFY, for instance), the procedure puts it with
// SetWindowLong(dialog, DWL_MSGRESULT, value) and returns TRUE. WM_INITDIALOG
// comes once every control exists: TRUE puts the focus on the first control
// with WS_TABSTOP, FALSE says the procedure set the focus itself. WM_CTLCOLOR...
// messages are the exception: a procedure that handles them returns the brush.
//
// The template's dialog units become pixels from the template font's average
// character width and height (see dialog_units.h).

#include "platform/types.h"
#include "platform/windowing/window.h"

#include <cstdint>

using INT_PTR = std::intptr_t;
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles (the template's STYLE).
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

// Dialog messages.
constexpr UINT WM_NEXTDLGCTL =
    0x0028; // wParam a control (lParam TRUE) or FALSE next / TRUE previous
constexpr UINT DM_GETDEFID =
    0x0400; // WM_USER: the default push button, DC_HASDEFID in the high word
constexpr UINT DM_SETDEFID = 0x0401;
constexpr WORD DC_HASDEFID = 0x534B;

// What a control answers to WM_GETDLGCODE.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Runs the dialog of template `name` owned by `owner` (disabled meanwhile) in a
// nested loop until EndDialog, and returns EndDialog's value; -1 when the
// template is missing or bad or the dialog cannot be made.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    return DialogBoxParam(instance, name, owner, proc, param);
}
inline INT_PTR DialogBox(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}
inline INT_PTR DialogBoxW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

// Makes the dialog and returns it, shown when the template says WS_VISIBLE; a
// template with WS_CHILD makes a child of `parent` (a page inside another
// window). NULL when the template is missing or bad or the dialog cannot be made.
HWND CreateDialogParam(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
inline HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                               LPARAM param) {
    return CreateDialogParam(instance, name, parent, proc, param);
}
inline HWND CreateDialog(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc) {
    return CreateDialogParam(instance, name, parent, proc, 0);
}
inline HWND CreateDialogW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc) {
    return CreateDialogParam(instance, name, parent, proc, 0);
}

// Ends a modal dialog with `result` once its procedure returns (the window goes
// then); FALSE for a window that is no dialog. A modeless dialog is ended with
// DestroyWindow.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The dialog's standard handling of a message, for windows of a class whose
// procedure wants it.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(dialog, msg, wParam, lParam);
}

// Controls by identifier (GetDlgItem and GetDlgCtrlID are in window.h).
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text);
inline BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    return SetDlgItemText(dialog, id, text);
}
UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size);
inline UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
    return GetDlgItemText(dialog, id, buffer, size);
}
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessage(dialog, id, msg, wParam, lParam);
}
BOOL CheckDlgButton(HWND dialog, int id, UINT check); // BST_CHECKED, BST_UNCHECKED
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// The dialog's keys for a message of the program's loop: Tab and Shift+Tab move
// the focus over the WS_TABSTOP controls in template order, Enter presses the
// default push button (IDOK when there is none), Esc gives IDCANCEL. TRUE when
// the message was the dialog's (it has then been handled in full).
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
inline BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    return IsDialogMessage(dialog, msg);
}

// The next (or previous) WS_TABSTOP control after `control`, going round.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// Dialog units of the dialog's template font to pixels, in place.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The system font's base units: width in the low word, height in the high word.
LONG GetDialogBaseUnits();

namespace ce {

// The window class every dialog without a CLASS line has.
inline constexpr const char16_t* DialogClassName = u"Dialog";

} // namespace ce
