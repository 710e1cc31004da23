// The "Add / Edit Currency" dialog: edits the one record the currency list
// hands it, and writes it back only when ok finds every field filled in.

#include "settings_ui/settings_pages.h"

#include "app/velmo_state.h"
#include "settings_ui/currency_rules.h"
#include "settings_ui/numeric_filter.h"
#include "settings_ui/rate_text.h"
#include "settings_ui/settings_ids.h"

namespace {

// Characters read from each field, the terminating zero included.
constexpr int CountryChars = 49;
constexpr int CurrencyNameChars = 39;
constexpr int SymbolChars = 9;
constexpr int RateChars = 29;
// These count what can be typed, without a terminating zero, so a symbol takes three characters
// although the read allows eight.
constexpr int SymbolLimit = 3;
constexpr int RateLimit = 10;
// The decimals a new currency starts with.
constexpr int NewCurrencyDecimals = 2;

// Runs when the checkbox is tapped. A read-only rate keeps its text, so CheckAndStore still reads
// and checks it.
void ShowEcState(HWND dialog, bool ec) {
    SendDlgItemMessage(dialog, IdRate, EM_SETREADONLY, ec ? TRUE : FALSE, 0);
    ShowWindow(GetDlgItem(dialog, IdEcNote), ec ? SW_SHOW : SW_HIDE);
}

BOOL SetUp(HWND dialog) {
    SHDoneButton(dialog, SHDB_SHOW);
    HWND country = GetDlgItem(dialog, IdCountry);
    SetWindowText(country, App.EditBuffer.Country);
    // The country's text is selected so that typing replaces it; the FALSE returned at the end
    // keeps the dialog manager from moving the focus elsewhere.
    SetFocus(country);
    SendMessage(country, EM_SETSEL, 0, -1);
    SetDlgItemText(dialog, IdCurrencyName, App.EditBuffer.Currency);
    SendDlgItemMessage(dialog, IdSymbol, EM_LIMITTEXT, SymbolLimit, 0);
    SetDlgItemText(dialog, IdSymbol, App.EditBuffer.Symbol);
    SendDlgItemMessage(dialog, IdRate, EM_LIMITTEXT, RateLimit, 0);
    SetDlgItemText(dialog, IdRate, FormatFourDecimals(App.EditBuffer.Rate).c_str());
    if (App.EditBuffer.IsEC != 0)
        SendDlgItemMessage(dialog, IdRate, EM_SETREADONLY, TRUE, 0);
    else
        ShowWindow(GetDlgItem(dialog, IdEcNote), SW_HIDE);
    InstallNumericFilter(GetDlgItem(dialog, IdRate));
    CheckDlgButton(dialog, IdIsEC, App.EditBuffer.IsEC != 0 ? BST_CHECKED : BST_UNCHECKED);

    // The entries run in order from 0, so an entry's index is the number of decimals itself; SetUp
    // and CheckAndStore both rely on that.
    HWND decimals = GetDlgItem(dialog, IdDecimals);
    SendMessage(decimals, CB_RESETCONTENT, 0, 0);
    for (const char16_t* item : {u"0", u"1", u"2", u"3", u"4"})
        SendMessage(decimals, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // An empty country marks a new record, which starts at 2 whatever its Decimals holds.
    const int selected =
        App.EditBuffer.Country[0] == 0 ? NewCurrencyDecimals : App.EditBuffer.Decimals;
    SendMessage(decimals, CB_SETCURSEL, selected, 0);
    return FALSE;
}

// The buffer is sized for the longest field, so chars must not exceed CountryChars; longer text is
// cut to chars - 1 characters.
std::u16string ItemText(HWND dialog, int id, int chars) {
    WCHAR text[CountryChars] = {0};
    GetDlgItemText(dialog, id, text, chars);
    return text;
}

// All the text fields are read and checked before the first write, so a refusal leaves
// App.EditBuffer as it was and the dialog open.
BOOL CheckAndStore(HWND dialog) {
    const std::u16string country = ItemText(dialog, IdCountry, CountryChars);
    const std::u16string name = ItemText(dialog, IdCurrencyName, CurrencyNameChars);
    const std::u16string symbol = ItemText(dialog, IdSymbol, SymbolChars);
    const double rate = EditorRate(ItemText(dialog, IdRate, RateChars));
    if (!EditorFieldsComplete(country, name, symbol, rate)) {
        MessageBoxFromStrings(dialog, StringFillAllFields, StringCaption, MB_ICONWARNING | MB_OK);
        return FALSE;
    }
    SetField(App.EditBuffer.Country, country);
    SetField(App.EditBuffer.Currency, name);
    SetField(App.EditBuffer.Symbol, symbol);
    App.EditBuffer.Rate = rate;
    App.EditBuffer.IsEC = IsDlgButtonChecked(dialog, IdIsEC) == BST_CHECKED ? 1 : 0;
    const LRESULT selected = SendDlgItemMessage(dialog, IdDecimals, CB_GETCURSEL, 0, 0);
    // With nothing selected, as after a stored value above 4 that matched no entry, the record
    // keeps its Decimals.
    if (selected != CB_ERR)
        App.EditBuffer.Decimals = static_cast<std::uint16_t>(selected);
    EndDialog(dialog, 0);
    return TRUE;
}

} // namespace

BOOL CALLBACK CurrencyEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return SetUp(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            return CheckAndStore(dialog);
        case IDCANCEL:
            // Ok and cancel both end with 0, so the result does not tell them apart. Add looks for
            // an empty Currency instead, and Edit copies the buffer back either way, so cancelling
            // must leave it untouched.
            EndDialog(dialog, 0);
            return TRUE;
        case IdIsEC:
            ShowEcState(dialog, IsDlgButtonChecked(dialog, IdIsEC) == BST_CHECKED);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}
