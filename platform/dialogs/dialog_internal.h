#pragma once
// The dialog manager's record of each open dialog, shared by its files. Not
// for the programs.

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_units.h"

#include <vector>

namespace ce::detail {

struct DialogRecord {
    HWND hwnd = nullptr;
    DLGPROC proc = nullptr;
    DialogBaseUnits base;
    HFONT font = nullptr; // the template's font, given to every control
    bool modal = false;
    bool ended = false; // EndDialog was called
    INT_PTR result = 0;
    int defaultId = -1; // DM_SETDEFID's control; -1: the template's default push button or IDOK
    HWND lastFocus = nullptr; // the control to give the focus back to
    std::vector<HICON> icons; // pictures of the template's statics, freed with the dialog
    std::vector<HBITMAP> bitmaps;
};

// The record of a dialog window; nullptr for any other window.
DialogRecord* FindDialog(HWND hwnd);

// The controls of a dialog in template order (creation order), which is the
// tab order.
std::vector<HWND> DialogControls(HWND dialog);

// The first control that takes the focus by Tab: visible, enabled, WS_TABSTOP.
HWND FirstTabStop(HWND dialog);

// The dialog a window belongs to: itself, or the nearest dialog among its
// parents.
HWND DialogOf(HWND hwnd);

} // namespace ce::detail
