// The currency list's rows: state and record from the list, the cell texts
// read back from it, drawn column by column into the row's bounds.

#include "display/list_view_holder.h"

#include "currency/app_settings.h"

// Room for the longest text a CurrencyRecord holds.
constexpr int CellTextSize = CountrySize;

// The row travels in wParam and the column in iSubItem, so this message needs no mask.
LRESULT ListViewHolder::SetItemText(int item, int subItem, LPCWSTR text) {
    LVITEM lvi;
    lvi.iSubItem = subItem;
    lvi.pszText = const_cast<LPWSTR>(text);
    return SendMessage(window, LVM_SETITEMTEXT, WPARAM(item), LPARAM(&lvi));
}

// Only the state bits named in mask change; the row's others stay as they are.
LRESULT ListViewHolder::SetItemState(int item, UINT state, UINT mask) {
    LVITEM lvi;
    lvi.state = state;
    lvi.stateMask = mask;
    return SendMessage(window, LVM_SETITEMSTATE, WPARAM(item), LPARAM(&lvi));
}

bool ListViewHolder::SelectItem(int item, bool select) {
    if (!SetItemState(item, select ? SelectItemBits : 0, SelectItemBits))
        return false;
    // With this style the row's whole bounds are also invalidated, so every cell is redrawn in the
    // new state.
    if (GetWindowLong(window, GWL_STYLE) & LVS_SHOWSELALWAYS) {
        RECT bounds;
        if (ListView_GetItemRect(window, item, &bounds, LVIR_BOUNDS))
            InvalidateRect(window, &bounds, TRUE);
    }
    return true;
}

// True only when a row of this list was handled. The caller casts lParam for every message, so the
// message test must stay ahead of any read through drawItem.
bool ListViewHolder::HandleDrawItem(UINT message, const DRAWITEMSTRUCT* drawItem) {
    if (window == nullptr || !IsWindow(window) || message != WM_DRAWITEM || drawItem == nullptr)
        return false;
    // Another owner-drawn control of the same dialog is not a currency row.
    if (drawItem->hwndItem != window)
        return false;
    DrawItem(*drawItem);
    return true;
}

// The list's font in weight 700, for euro-zone rows; null if there is no font
// to make it from.
static HFONT BoldVariant(HFONT font) {
    LOGFONT lf;
    if (font == nullptr || GetObject(font, sizeof lf, &lf) == 0)
        return nullptr;
    // Only the weight changes; face and height stay the list's. The caller deletes the new font.
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirect(&lf);
}

// Cells are laid side by side from the row's left edge: widths 85 and 65 put the first three at
// offsets 0, 85 and 150. A null cellFill leaves the background already painted behind the text.
static void DrawCells(HWND list, HDC dc, int item, const RECT& row, int columns, HBRUSH cellFill) {
    int left = row.left;
    for (int c = 0; c < columns; ++c) {
        int width = int(SendMessage(list, LVM_GETCOLUMNWIDTH, WPARAM(c), 0));
        RECT cell{left, row.top, left + width, row.bottom};
        left += width;
        if (cellFill != nullptr)
            FillRect(dc, &cell, cellFill);
        char16_t text[CellTextSize + 1] = {};
        LVITEM lvi;
        lvi.iSubItem = c;
        lvi.pszText = text;
        lvi.cchTextMax = CellTextSize + 1;
        SendMessage(list, LVM_GETITEMTEXT, WPARAM(item), LPARAM(&lvi));
        // A cell from 0 to 85 gets text from 1 to 82, which keeps neighbouring columns apart.
        RECT inset{cell.left + 1, cell.top + 1, cell.right - 3, cell.bottom - 1};
        // An '&' in a country's name is part of the name, not a mnemonic.
        DrawText(dc, text, -1, &inset, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void ListViewHolder::DrawItem(const DRAWITEMSTRUCT& drawItem) {
    HDC dc = drawItem.hDC;
    int item = int(drawItem.itemID);
    LVITEM lvi;
    lvi.mask = LVIF_STATE | LVIF_PARAM;
    lvi.iItem = item;
    // LVM_GETITEM reports only the state bits asked for here.
    lvi.stateMask = 0xFFFF;
    if (!SendMessage(window, LVM_GETITEM, 0, LPARAM(&lvi)))
        return;
    // The record pointer was stored with the row when the list was filled, so it stays right after
    // sorting, when row number and table index differ.
    const auto* record = reinterpret_cast<const CurrencyRecord*>(lvi.lParam);
    bool euroZone = record != nullptr && record->IsEC != 0;
    // The highlight follows the focus, not the selection.
    bool highlighted =
        (lvi.state & LVIS_FOCUSED) && (drawItem.itemAction & (ODA_FOCUS | ODA_DRAWENTIRE));

    HFONT listFont = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
    // WM_GETFONT gives null when the control uses the system font, so the font already in the
    // context serves as the base for bold.
    if (listFont == nullptr)
        listFont = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    HFONT bold = euroZone ? BoldVariant(listFont) : nullptr;
    HGDIOBJ oldFont = bold != nullptr ? SelectObject(dc, bold) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);

    if (highlighted) {
        // The fill covers the full row first, and the cells are then drawn without a fill so that
        // it and the focus frame remain.
        FillRect(dc, &drawItem.rcItem, GetSysColorBrush(COLOR_ACTIVECAPTION));
        SetTextColor(dc, euroZone ? RGB(255, 255, 255) : GetSysColor(COLOR_HIGHLIGHTTEXT));
        DrawFocusRect(dc, &drawItem.rcItem);
        DrawCells(window, dc, item, drawItem.rcItem, columnCount, nullptr);
    } else {
        SetTextColor(dc, euroZone ? EuroZoneTextColour : GetSysColor(COLOR_WINDOWTEXT));
        // Rows 1, 3, 5 are shaded. The parity is that of the displayed position, so the stripes
        // still alternate after a sort.
        HBRUSH shade = item % 2 == 0 ? nullptr : CreateSolidBrush(ShadedRowColour);
        DrawCells(window, dc, item, drawItem.rcItem, columnCount,
                  shade != nullptr ? shade : GetSysColorBrush(COLOR_WINDOW));
        // Only the created brush is deleted; the system colour brush belongs to the system.
        if (shade != nullptr)
            DeleteObject(shade);
    }

    SetBkMode(dc, oldMode);
    // The old font goes back first, because the bold one must not be deleted while selected.
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
    if (bold != nullptr)
        DeleteObject(bold);
}
