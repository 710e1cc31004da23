// Opening the picker: a modeless dialog from template 165 owned by the opener.

#include "display/currency_picker.h"

HWND OpenCurrencyPicker(HINSTANCE instance, const PickerRequest& request) {
    HWND popup = CreateDialogParam(instance, MAKEINTRESOURCE(PickerTemplate), request.PickerOwner,
                                   CurrencyPickerProc, reinterpret_cast<LPARAM>(&request));
    if (popup != nullptr)
        ShowWindow(popup, SW_SHOW);
    return popup;
}
