// The Settings tab: the tax rate and the two currencies of the exchanger.
// Each currency is a button that opens the currency picker; its symbol and
// read-only rate are painted over the group box, and the rate of an ordinary
// currency can be typed in a field that covers the painted one.

#include "settings_ui/settings_pages.h"

#include "app/velmo_state.h"
#include "app/velmo_timers.h"
#include "common/messages.h"
#include "display/currency_picker.h"
#include "display/picker_request.h"
#include "settings_ui/currency_paint.h"
#include "settings_ui/currency_rules.h"
#include "settings_ui/numeric_filter.h"
#include "settings_ui/page_title.h"
#include "settings_ui/rate_text.h"
#include "settings_ui/settings_ids.h"
#include "settings_ui/tax_page_store.h"

namespace {

// A currency button and the fields of its line.
struct CurrencyButton {
    int line; // 0 for currency 1, 1 for currency 2
    int buttonId;
    int symbolId;
    int rateLabelId;
    int rateFieldId;
    int groupId;
    HWND window = nullptr;
    WNDPROC previous = nullptr;
    bool pressed = false;
    bool justClosed = false;
    HWND popup = nullptr;
    int rowAtOpen = -1;      // the line's row when its picker opened
    PickerRequest request{}; // what its picker was opened for
};

CurrencyButton buttons[2] = {
    {0, IdCurrencyButton1, IdSymbol1, IdRateLabel1, IdRate1, IdGroupCurrency1},
    {1, IdCurrencyButton2, IdSymbol2, IdRateLabel2, IdRate2, IdGroupCurrency2},
};

std::u16string ChosenRateText(int line) {
    return FormatFourDecimals(App.Settings.DollarRate(ChosenRow(App.Settings, line)));
}

CurrencyButton* ButtonOf(HWND window) {
    for (CurrencyButton& b : buttons) {
        if (b.window == window)
            return &b;
    }
    return nullptr;
}

bool IsEnterKey(const MSG* message) {
    return message != nullptr && message->message == WM_KEYDOWN && message->wParam == VK_RETURN;
}

void RepaintButton(CurrencyButton& b) {
    HDC dc = GetDC(b.window);
    PaintCurrencyButton(b.window, dc, b.pressed, b.line, GetFocus() == b.window);
    ReleaseDC(b.window, dc);
}

// The symbol, the rate field's visibility and both rate texts of a line, for
// the row now chosen in it.
void ShowChosenCurrency(HWND page, const CurrencyButton& b) {
    const CurrencyRecord* record = ChosenRecord(App.Settings, b.line);
    SetDlgItemText(page, b.symbolId, record != nullptr ? record->Symbol : u"");
    const bool shown = RateFieldShown(App.Settings, ChosenRow(App.Settings, b.line));
    ShowWindow(GetDlgItem(page, b.rateFieldId), shown ? SW_SHOW : SW_HIDE);
    if (shown)
        ShowWindow(GetDlgItem(page, b.rateLabelId), SW_HIDE);
    const std::u16string rate = ChosenRateText(b.line);
    SetDlgItemText(page, b.rateFieldId, rate.c_str());
    SetDlgItemText(page, b.rateLabelId, rate.c_str());
}

void OpenPicker(CurrencyButton& b) {
    b.pressed = true;
    RepaintButton(b);
    RECT screen;
    GetWindowRect(b.window, &screen);
    b.request.PickerLine = b.line;
    b.request.PickerAnchor = {screen.left, screen.bottom - 1};
    b.request.PickerOwner = b.window;
    b.request.PickerSettings = &App.Settings;
    b.rowAtOpen = ChosenRow(App.Settings, b.line);
    b.popup = OpenCurrencyPicker(App.Instance, b.request);
}

void PickerClosed(CurrencyButton& b) {
    // The picker says so once when a row was chosen and once as it stops
    // being active; the second finds the popup gone.
    if (b.popup != nullptr && IsWindow(b.popup))
        DestroyWindow(b.popup);
    b.popup = nullptr;
    SetActiveWindow(App.TaxPageWindow);
    SetFocus(b.window);
    b.pressed = false;
    b.justClosed = true;
    SetTimer(b.window, JustClosedTimer, JustClosedTimerMs, nullptr);
    // Only another currency replaces the line's fields: a picker closed
    // without a change leaves a rate the person typed where it is.
    const int row = ChosenRow(App.Settings, b.line);
    if (row != b.rowAtOpen)
        ShowChosenCurrency(App.TaxPageWindow, b);
    b.rowAtOpen = row;
    RepaintButton(b);
    PaintCurrencyOverlays(App.TaxPageWindow);
}

LRESULT CALLBACK CurrencyButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CurrencyButton* b = ButtonOf(window);
    if (b == nullptr)
        return DefWindowProc(window, message, wParam, lParam);
    const WNDPROC previous = b->previous;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintCurrencyButton(window, dc, b->pressed, b->line, GetFocus() == window);
        EndPaint(window, &ps);
        break;
    }
    case WM_TIMER:
        b->justClosed = false;
        KillTimer(window, JustClosedTimer);
        break;
    case WM_LBUTTONDOWN:
        if (b->justClosed) {
            b->justClosed = false;
            b->pressed = false;
        } else {
            OpenPicker(*b);
        }
        break;
    case WM_GETDLGCODE:
        // Enter on a focused button opens its picker; it is not the window's ok.
        if (IsEnterKey(reinterpret_cast<const MSG*>(lParam)))
            return CallWindowProc(previous, window, message, wParam, lParam) | DLGC_WANTMESSAGE;
        break;
    case WM_KEYDOWN:
        if ((wParam == VK_SPACE || wParam == VK_RETURN) && b->popup == nullptr)
            OpenPicker(*b);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        break;
    case UM_PICKER_CLOSED:
        PickerClosed(*b);
        break;
    case WM_NCDESTROY:
        b->window = nullptr;
        b->popup = nullptr;
        break;
    }
    return CallWindowProc(previous, window, message, wParam, lParam);
}

void SetUpLine(HWND page, CurrencyButton& b) {
    b.window = GetDlgItem(page, b.buttonId);
    b.pressed = false;
    b.justClosed = false;
    b.popup = nullptr;
    b.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(b.window, GWL_WNDPROC));
    SetWindowLongPtr(b.window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CurrencyButtonProc));
    ShowChosenCurrency(page, b);
    HWND field = GetDlgItem(page, b.rateFieldId);
    SendMessage(field, EM_LIMITTEXT, 10, 0);
    InstallNumericFilter(field);
}

BOOL SetUp(HWND page) {
    App.TaxPageWindow = page;
    SHMENUBARINFO menuBar{};
    menuBar.cbSize = sizeof menuBar;
    menuBar.hwndParent = page;
    menuBar.dwFlags = 0;
    menuBar.nToolBarId = MenuBarTaxPage;
    menuBar.hInstRes = App.Instance;
    menuBar.nBmpId = 0;
    menuBar.cBmpImages = 0;
    if (!SHCreateMenuBar(&menuBar))
        MessageBox(App.MainWindow, u"SHCreateMenuBar Failed", u"Error", MB_OK);

    HWND tax = GetDlgItem(page, IdTaxRate);
    SetFocus(tax);
    const std::u16string taxText = FormatFourDecimals(App.Settings.TaxRate);
    InstallNumericFilter(tax);
    SetWindowText(tax, taxText.c_str());
    SendMessage(tax, EM_SETSEL, 0, -1);

    SetUpLine(page, buttons[0]);
    SetUpLine(page, buttons[1]);
    SetTimer(page, OverlayTimer, OverlayTimerMs, nullptr);
    return FALSE;
}

std::u16string FieldText(HWND page, int id) {
    WCHAR text[TaxPageFieldChars + 1] = {0};
    GetDlgItemText(page, id, text, TaxPageFieldChars + 1);
    return text;
}

} // namespace

void RefreshTaxPageRates() {
    if (App.TaxPageWindow == nullptr || !IsWindow(App.TaxPageWindow))
        return;
    for (const CurrencyButton& b : buttons) {
        const int row = ChosenRow(App.Settings, b.line);
        ShowWindow(GetDlgItem(App.TaxPageWindow, b.rateFieldId),
                   RateFieldShown(App.Settings, row) ? SW_SHOW : SW_HIDE);
        SetDlgItemText(App.TaxPageWindow, b.rateFieldId, ChosenRateText(b.line).c_str());
    }
}

BOOL CALLBACK TaxPageProc(HWND page, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return SetUp(page);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(page, &ps);
        PaintPageTitle(dc, StringSettingsTitle);
        PaintCurrencyOverlays(page);
        EndPaint(page, &ps);
        SetTimer(page, OverlayTimer, OverlayTimerMs, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        PaintCurrencyOverlays(page);
        KillTimer(page, OverlayTimer);
        return FALSE;
    case UM_APPLY:
        StoreTaxPage(App.Settings, FieldText(page, IdTaxRate), FieldText(page, IdRate1),
                     FieldText(page, IdRate2));
        return TRUE;
    }
    return FALSE;
}
