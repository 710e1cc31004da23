// The Currencies tab: the currency table as a four-column list, with Add,
// Edit and Delete. Every change goes into the table at once; the euro row
// cannot be deleted and the base currency can be neither edited nor deleted.

#include "settings_ui/settings_pages.h"

#include "app/velmo_state.h"
#include "display/list_view_holder.h"
#include "settings_ui/currency_order.h"
#include "settings_ui/currency_rules.h"
#include "settings_ui/page_title.h"
#include "settings_ui/rate_text.h"
#include "settings_ui/settings_ids.h"

namespace {

struct Column {
    const char16_t* header;
    int width;
};
constexpr Column Columns[] = {{u"Country", 65}, {u"Currency", 60}, {u"Symbol", 48}, {u"Rate", 55}};

ListViewHolder& List() {
    static ListViewHolder list(App.Instance);
    return list;
}

LPARAM ItemData(const CurrencyRecord* row) {
    return reinterpret_cast<LPARAM>(row);
}

int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM column) {
    return CompareCurrencyRows(reinterpret_cast<const CurrencyRecord*>(a),
                               reinterpret_cast<const CurrencyRecord*>(b),
                               static_cast<int>(column));
}

void SortList(int column) {
    SendMessage(List().window, LVM_SORTITEMS, column, reinterpret_cast<LPARAM>(CompareItems));
}

void SetCells(int item, const CurrencyRecord& record, bool withCountry) {
    ListViewHolder& list = List();
    if (withCountry)
        list.SetItemText(item, 0, record.Country);
    list.SetItemText(item, 1, record.Currency);
    list.SetItemText(item, 2, record.Symbol);
    list.SetItemText(item, 3, FormatFourDecimals(EffectiveRate(App.Settings, record)).c_str());
}

int InsertItem(int at, const CurrencyRecord& row) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<LPWSTR>(row.Country);
    item.lParam = ItemData(&row);
    return static_cast<int>(
        SendMessage(List().window, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

int ItemCount() {
    return static_cast<int>(SendMessage(List().window, LVM_GETITEMCOUNT, 0, 0));
}

void RedrawAll() {
    SendMessage(List().window, LVM_REDRAWITEMS, 0, App.Settings.Currencies.Count);
}

WNDPROC PreviousListProc = nullptr;

// Enter on a selected row edits it, as a double tap does; with no row
// selected it stays the window's ok.
LRESULT CALLBACK CurrencyListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProc(PreviousListProc, list, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN &&
            SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0) > 0)
            return result | DLGC_WANTMESSAGE;
    }
    return result;
}

BOOL SetUp(HWND page) {
    ListViewHolder& list = List();
    list.window = GetDlgItem(page, IdCurrencyList);
    PreviousListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(list.window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CurrencyListProc)));
    InitCommonControls();
    SendMessage(list.window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 4; ++i) {
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = Columns[i].width;
        column.pszText = const_cast<LPWSTR>(Columns[i].header);
        column.iSubItem = i;
        SendMessage(list.window, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
    }
    for (int i = 0; i < App.Settings.Currencies.Count; ++i) {
        const CurrencyRecord& row = App.Settings.Currencies.Rows[i];
        SetCells(InsertItem(i, row), row, false);
    }
    RedrawAll();
    SortList(SortByCountry);
    return TRUE;
}

// The top-level window the page is in.
HWND SettingsWindowOf(HWND page) {
    HWND window = page;
    while (window != nullptr && (GetWindowLong(window, GWL_STYLE) & WS_CHILD))
        window = GetParent(window);
    return window;
}

// The row of the list's selection mark: the item's own row, by its data, so
// that two rows of one country are told apart; -1 when nothing is marked.
int MarkedRow(int& mark) {
    mark = static_cast<int>(SendMessage(List().window, LVM_GETSELECTIONMARK, 0, 0));
    if (mark < 0)
        return -1;
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = mark;
    if (!SendMessage(List().window, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)))
        return -1;
    for (int row = 0; row < App.Settings.Currencies.Count; ++row)
        if (item.lParam == ItemData(&App.Settings.Currencies.Rows[row]))
            return row;
    return -1;
}

void RunEditor(HWND page) {
    // The tap that asked for the editor may still hold the pen for the button
    // or the list it came from; the editor's fields need it.
    ReleaseCapture();
    DialogBoxParam(App.Instance, MAKEINTRESOURCE(TemplateCurrencyEditor), page, CurrencyEditorProc,
                   0);
}

void Add(HWND page) {
    App.EditBuffer = CurrencyRecord{};
    RunEditor(page);
    if (App.EditBuffer.Currency[0] == 0)
        return;
    // A full table takes no more rows; the person is told so rather than
    // left to look for a row that never came.
    if (!App.Settings.Append(App.EditBuffer)) {
        MessageBoxFromStrings(page, StringTableFull, StringCaption, MB_ICONWARNING | MB_OK);
        return;
    }
    const CurrencyRecord& row = App.Settings.Currencies.Rows[App.Settings.Currencies.Count - 1];
    SetCells(InsertItem(ItemCount(), row), row, false);
    SortList(SortByCountry);
}

bool Edit(HWND page) {
    int mark = -1;
    const int row = MarkedRow(mark);
    if (row < 0)
        return true;
    if (!EditAllowed(App.Settings, row)) {
        MessageBoxFromStrings(page, StringBaseUneditable, StringCaption, MB_ICONWARNING | MB_OK);
        return false;
    }
    App.EditBuffer = App.Settings.Currencies.Rows[row];
    RunEditor(page);
    App.Settings.Currencies.Rows[row] = App.EditBuffer;
    SetCells(mark, App.EditBuffer, true);
    RefreshTaxPageRates();
    return true;
}

// After a deletion the rows behind it have moved up a place; their items
// follow them.
void RebindItems(const CurrencyRecord* deleted) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        LVITEM item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        SendMessage(List().window, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        auto* row = reinterpret_cast<const CurrencyRecord*>(item.lParam);
        if (row > deleted) {
            item.lParam = ItemData(row - 1);
            SendMessage(List().window, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
}

bool Delete(HWND page) {
    int mark = -1;
    int row = MarkedRow(mark);
    if (row < 0)
        return true;
    switch (DeleteVerdictFor(App.Settings, row)) {
    case DeleteVerdict::EuroRow:
        MessageBoxFromStrings(page, StringEuroUndeletable, StringCaption, MB_ICONWARNING | MB_OK);
        return false;
    case DeleteVerdict::BaseRow:
        MessageBoxFromStrings(page, StringBaseUndeletable, StringCaption, MB_ICONWARNING | MB_OK);
        return false;
    case DeleteVerdict::NoRow:
        return true;
    case DeleteVerdict::Allowed:
        break;
    }
    const int answer = MessageBoxFromStrings(App.MainWindow, StringConfirmDelete, StringCaption,
                                             MB_ICONQUESTION | MB_YESNO);
    // The question is the main window's, so closing it hands the activation
    // to the main window, beneath the settings window that is still open.
    SetForegroundWindow(SettingsWindowOf(page));
    if (answer != IDYES)
        return true;
    row = MarkedRow(mark);
    if (row < 0 || mark < 0)
        return true;
    SendMessage(List().window, LVM_DELETEITEM, mark, 0);
    DeleteCurrencyRow(App.Settings, row);
    RebindItems(&App.Settings.Currencies.Rows[row]);
    RedrawAll();
    RefreshTaxPageRates();
    return true;
}

void ListNotification(const NMHDR* header) {
    switch (header->code) {
    case LVN_ITEMACTIVATE:
        SendMessage(GetParent(header->hwndFrom), WM_COMMAND, IdEdit, 0);
        break;
    case LVN_COLUMNCLICK:
        SortList(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
        break;
    }
}

} // namespace

BOOL CALLBACK CurrencyListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    List();
    switch (message) {
    case WM_INITDIALOG:
        return SetUp(page);
    case WM_PAINT:
        return PaintTitleOnly(page, StringCurrenciesTitle);
    case WM_NOTIFY:
        if (wParam == IdCurrencyList)
            ListNotification(reinterpret_cast<const NMHDR*>(lParam));
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IdAdd:
            Add(page);
            return TRUE;
        case IdEdit:
            if (Edit(page))
                return TRUE;
            break;
        case IdDelete:
            if (Delete(page))
                return TRUE;
            break;
        }
        break;
    }
    return List().HandleDrawItem(message, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
}
