// Opening the picker: a modeless dialog from template 165 owned by the opener.

#include "display/currency_picker.h"

#include "display/picker_request.h"

HWND OpenCurrencyPicker(HINSTANCE instance, HWND owner, AppSettings& settings)
{
    PickerSettings = &settings;
    HWND popup = CreateDialogParam(instance, MAKEINTRESOURCE(PickerTemplate), owner, CurrencyPickerProc, 0);
    if (popup != nullptr)
        ShowWindow(popup, SW_SHOW);
    return popup;
}
