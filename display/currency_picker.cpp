// The currency picker's popup: placed at the anchor, filled with the whole
// currency table sorted by country, the current currency focused; the list's
// own track-selection timer commits the row the stylus chose.

#include "display/currency_picker.h"

#include "common/messages.h"
#include "engine/c_locale.h"

#include <string>

// Characters of a country read back from the list.
constexpr int CountryTextMax = 99;

// Set by InitPicker when it puts PickerListProc in front of the list's own procedure; messages
// other than WM_TIMER are passed on to it.
static WNDPROC PreviousListProc = nullptr;

struct PickerColumn {
    const char16_t* title;
    int width;
};
// A width of 0 keeps Symbol and Rate out of sight, although FillList still fills them in for each
// row.
static constexpr PickerColumn PickerColumns[] = {
    {u"Country", 85}, {u"Currency", 65}, {u"Symbol", 0}, {u"Rate", 0}};

ListViewHolder& PickerListHolder() {
    static ListViewHolder holder(nullptr, 4);
    return holder;
}

POINT PickerPlacement(POINT anchor, int width, int height) {
    POINT p = anchor;
    if (p.x + width >= ScreenWidth)
        p.x = ScreenWidth - width;
    if (p.y + height >= ScreenHeight)
        p.y = ScreenHeight - height;
    if (p.x < 0)
        p.x = 0;
    if (p.y < 0)
        p.y = 0;
    return p;
}

static std::u16string Lowered(const char16_t* text) {
    std::u16string out;
    for (; *text != 0; ++text) {
        char16_t c = *text;
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c = char16_t(c + 32);
        out += c;
    }
    return out;
}

static int CALLBACK CompareCountries(LPARAM first, LPARAM second, LPARAM) {
    const auto* a = reinterpret_cast<const CurrencyRecord*>(first);
    const auto* b = reinterpret_cast<const CurrencyRecord*>(second);
    if (a == nullptr || b == nullptr)
        return 0;
    return lstrcmpiW(Lowered(a->Country).c_str(), Lowered(b->Country).c_str());
}

static std::u16string RateText(double rate) {
    char buffer[400];
    int n = FormatDoubleC(buffer, sizeof buffer, "%.4lf", rate);
    std::u16string text;
    for (int i = 0; i < n; ++i)
        text += char16_t(buffer[i]);
    return text;
}

// The request the popup was opened for (its creation parameter), kept with
// the dialog; an empty one when it came with none.
static const PickerRequest& RequestOf(HWND dialog) {
    static const PickerRequest none;
    const auto* request =
        reinterpret_cast<const PickerRequest*>(GetWindowLongPtr(dialog, GWL_USERDATA));
    return request != nullptr ? *request : none;
}

static void PlacePopup(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    POINT p = PickerPlacement(RequestOf(dialog).PickerAnchor, width, height);
    MoveWindow(dialog, p.x, p.y, width, height, TRUE);
}

static void FillList(ListViewHolder& list, AppSettings& settings) {
    for (int c = 0; c < 4; ++c) {
        LVCOLUMN column;
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = PickerColumns[c].width;
        column.pszText = const_cast<LPWSTR>(PickerColumns[c].title);
        column.iSubItem = c;
        SendMessage(list.window, LVM_INSERTCOLUMN, WPARAM(c), LPARAM(&column));
    }
    CurrencyTable& table = settings.Currencies;
    for (int i = 0; i < table.Count; ++i) {
        CurrencyRecord& record = table.Rows[i];
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = i;
        item.pszText = record.Country;
        item.lParam = LPARAM(&record);
        item.state = 0;
        item.stateMask = 0;
        int at = int(SendMessage(list.window, LVM_INSERTITEM, 0, LPARAM(&item)));
        list.SetItemText(at, 1, record.Currency);
        list.SetItemText(at, 2, record.Symbol);
        list.SetItemText(at, 3, RateText(record.Rate).c_str());
    }
    SendMessage(list.window, LVM_SORTITEMS, 0, LPARAM(&CompareCountries));
}

// Focuses the current currency's row the way a person would reach it: one
// Down press from no focus reaches the first row, each further one the next.
static void FocusCurrent(ListViewHolder& list, AppSettings& settings, int line) {
    int index = line == 0 ? settings.IndexCurrency1 : settings.IndexCurrency2;
    list.currentItem = -1;
    if (settings.IsRow(index)) {
        LVFINDINFO find;
        find.flags = LVFI_PARAM;
        find.lParam = LPARAM(&settings.Currencies.Rows[index]);
        list.currentItem = int(SendMessage(list.window, LVM_FINDITEM, WPARAM(-1), LPARAM(&find)));
    }
    for (int i = 0; list.currentItem >= 0 && i <= list.currentItem; ++i) {
        SendMessage(list.window, WM_KEYDOWN, VK_DOWN, 0);
        SendMessage(list.window, WM_KEYUP, VK_DOWN, 0);
    }
}

// The list's timer is its track selection committing the row the stylus
// chose: that row's currency becomes the request's line.
static void CommitChoice(HWND list, UINT_PTR timer) {
    const PickerRequest& request = RequestOf(GetParent(list));
    int mark = int(SendMessage(list, LVM_GETSELECTIONMARK, 0, 0));
    if (mark < 0 || request.PickerSettings == nullptr)
        return;
    char16_t country[CountryTextMax + 1] = {};
    LVITEM item;
    item.iSubItem = 0;
    item.pszText = country;
    item.cchTextMax = CountryTextMax + 1;
    SendMessage(list, LVM_GETITEMTEXT, WPARAM(mark), LPARAM(&item));
    int row = request.PickerSettings->FindByCountry(country);
    // A country no row has (the table changed under the popup) chooses nothing.
    if (request.PickerSettings->IsRow(row)) {
        if (request.PickerLine == 0)
            request.PickerSettings->IndexCurrency1 = row;
        else
            request.PickerSettings->IndexCurrency2 = row;
    }
    KillTimer(list, timer);
    ShowWindow(list, SW_HIDE);
    PostMessage(request.PickerOwner, UM_PICKER_CLOSED, 1, 0);
}

// Enter chooses the highlighted row as a tap on it would; Esc closes the
// popup as a tap outside it does. The arrows, Home, End and the page keys are
// the list's own.
static bool PickerKey(HWND list, WPARAM key) {
    switch (key) {
    case VK_RETURN: {
        int focused = int(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
        if (focused < 0)
            return true;
        SendMessage(list, LVM_SETSELECTIONMARK, 0, LPARAM(focused));
        CommitChoice(list, 0);
        return true;
    }
    case VK_ESCAPE:
        PostMessage(RequestOf(GetParent(list)).PickerOwner, UM_PICKER_CLOSED, 0, 0);
        return true;
    }
    return false;
}

static LRESULT CALLBACK PickerListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        CommitChoice(list, UINT_PTR(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (PickerKey(list, wParam))
            return 0;
        return CallWindowProc(PreviousListProc, list, message, wParam, lParam);
    default:
        return CallWindowProc(PreviousListProc, list, message, wParam, lParam);
    }
}

static void InitPicker(HWND dialog, const PickerRequest* request) {
    SetWindowLongPtr(dialog, GWL_USERDATA, reinterpret_cast<LONG_PTR>(request));
    AppSettings* settings = RequestOf(dialog).PickerSettings;
    PlacePopup(dialog);
    ListViewHolder& list = PickerListHolder();
    list.window = GetDlgItem(dialog, PickerListId);
    InitCommonControls();
    SendMessage(list.window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT);
    // The keyboard goes where the highlight is. The list takes the focus while
    // still empty, so that arriving picks no row of its own: only the line's
    // currency is highlighted, and none when the line names no row.
    SetFocus(list.window);
    if (settings != nullptr) {
        FillList(list, *settings);
        FocusCurrent(list, *settings, RequestOf(dialog).PickerLine);
    }
    PreviousListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(list.window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&PickerListProc)));
}

BOOL CALLBACK CurrencyPickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ListViewHolder& list = PickerListHolder();
    if (list.instance == nullptr)
        list.instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(dialog, GWL_HINSTANCE));
    switch (message) {
    case WM_INITDIALOG:
        InitPicker(dialog, reinterpret_cast<const PickerRequest*>(lParam));
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            return FALSE;
        SendMessage(RequestOf(dialog).PickerOwner, UM_PICKER_CLOSED, 0, 0);
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        return TRUE;
    default:
        return list.HandleDrawItem(message, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))
                   ? TRUE
                   : FALSE;
    }
}
