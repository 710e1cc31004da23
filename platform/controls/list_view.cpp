// The list view in report view: columns, items with their texts, data values
// and state bits, the selection mark, sorting, and the messages that reach
// them. Drawing is in list_view_paint.cpp, the stylus and keys in
// list_view_input.cpp.

#include "platform/controls/list_view.h"

#include "platform/controls/common_controls_state.h"
#include "platform/controls/list_view_internal.h"
#include "platform/controls/system_classes.h"
#include "platform/kernel/strings.h"

#include <algorithm>
#include <numeric>

namespace ce::detail::list_view {
namespace {

// IsDialogMessage reads this bit to decide whether the arrows move the focus between controls or
// go to the list. No other bit is set, so Tab and Enter stay with the dialog.
constexpr LRESULT WantsArrows = 0x0001; // WM_GETDLGCODE: the arrow keys are the list's

// The static local gives every list window its record from one shared store. WM_NCCREATE and
// WM_NCDESTROY in ListViewProc bracket a record's life, so an lv reference must not be used once
// its window has gone. That is why the code checks IsWindow after calls that can run the parent's
// code.
ControlStates<ListView>& Records() {
    static ControlStates<ListView> records;
    return records;
}

// size counts the terminating null: a 5-character text into a buffer of 4 gives 3 characters and
// the null. The early return for size <= 0 also keeps size - 1 from turning into a huge unsigned
// count. copied is zeroed first, so a refused copy reports 0.
void CopyText(const std::u16string& text, LPWSTR buffer, int size, LRESULT* copied = nullptr) {
    if (copied != nullptr)
        *copied = 0;
    if (buffer == nullptr || buffer == LPSTR_TEXTCALLBACKW || size <= 0)
        return;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    if (copied != nullptr)
        *copied = static_cast<LRESULT>(n);
}

// The callback marker is a special pointer value, not a string, and must be caught before it is
// read as one. It is stored as an empty text.
std::u16string TextOf(LPCWSTR text) {
    return text == nullptr || text == LPSTR_TEXTCALLBACKW ? std::u16string() : std::u16string(text);
}

// A row's texts grow only as far as the highest subitem written. Setting subitem 3 on a row that
// holds one text resizes it to 4 and leaves 1 and 2 empty.
void SetText(Item& item, int subItem, LPCWSTR text) {
    if (subItem < 0)
        return;
    if (item.texts.size() <= static_cast<std::size_t>(subItem))
        item.texts.resize(static_cast<std::size_t>(subItem) + 1);
    item.texts[static_cast<std::size_t>(subItem)] = TextOf(text);
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// --- columns ---

LRESULT InsertColumn(HWND hwnd, ListView& lv, int index, const LVCOLUMN* c) {
    if (c == nullptr || index < 0)
        return -1;
    index = std::min(index, static_cast<int>(lv.columns.size()));
    Column column;
    if (c->mask & LVCF_TEXT)
        column.text = TextOf(c->pszText);
    if (c->mask & LVCF_WIDTH)
        column.width = std::max(0, c->cx);
    if (c->mask & LVCF_FMT)
        column.format = c->fmt & LVCFMT_JUSTIFYMASK;
    // Without LVCF_SUBITEM the column takes its insertion position as its subitem. Columns pushed
    // right by the insert keep the subitem they had.
    column.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : index;
    lv.columns.insert(lv.columns.begin() + index, std::move(column));
    Redraw(hwnd);
    return index;
}

// The mask picks which fields are filled; the others are left as the caller had them. The reported
// order is simply the column's index, as the vector itself holds the columns in order.
LRESULT GetColumn(const ListView& lv, int index, LVCOLUMN* c) {
    if (c == nullptr || index < 0 || index >= static_cast<int>(lv.columns.size()))
        return FALSE;
    const Column& column = lv.columns[static_cast<std::size_t>(index)];
    if (c->mask & LVCF_TEXT)
        CopyText(column.text, c->pszText, c->cchTextMax);
    if (c->mask & LVCF_WIDTH)
        c->cx = column.width;
    if (c->mask & LVCF_FMT)
        c->fmt = column.format;
    if (c->mask & LVCF_SUBITEM)
        c->iSubItem = column.subItem;
    if (c->mask & LVCF_ORDER)
        c->iOrder = index;
    return TRUE;
}

LRESULT SetColumn(HWND hwnd, ListView& lv, int index, const LVCOLUMN* c) {
    if (c == nullptr || index < 0 || index >= static_cast<int>(lv.columns.size()))
        return FALSE;
    Column& column = lv.columns[static_cast<std::size_t>(index)];
    if (c->mask & LVCF_TEXT)
        column.text = TextOf(c->pszText);
    if (c->mask & LVCF_WIDTH)
        column.width = std::max(0, c->cx);
    if (c->mask & LVCF_FMT)
        column.format = c->fmt & LVCFMT_JUSTIFYMASK;
    if (c->mask & LVCF_SUBITEM)
        column.subItem = c->iSubItem;
    Redraw(hwnd);
    return TRUE;
}

LRESULT SetColumnWidth(HWND hwnd, ListView& lv, int index, int width) {
    if (index < 0 || index >= static_cast<int>(lv.columns.size()))
        return FALSE;
    lv.columns[static_cast<std::size_t>(index)].width = std::max(0, width);
    Redraw(hwnd);
    return TRUE;
}

// --- items ---

int SortedPosition(HWND hwnd, const ListView& lv, const std::u16string& text) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool ascending = (style & LVS_SORTASCENDING) != 0;
    bool descending = (style & LVS_SORTDESCENDING) != 0;
    if (!ascending && !descending)
        return -1;
    for (int i = 0; i < lv.Count(); ++i) {
        int order = lstrcmpi(text.c_str(), lv.items[static_cast<std::size_t>(i)].Text(0).c_str());
        if (ascending ? order < 0 : order > 0)
            return i;
    }
    return lv.Count();
}

// Creates a whole row, so a nonzero subitem is refused; further texts come later through SetItem
// or SetItemText. The item is built before its position is chosen because a sorted list needs its
// text for that.
LRESULT InsertItem(HWND hwnd, ListView& lv, const LVITEM* in) {
    if (in == nullptr || in->iItem < 0 || in->iSubItem != 0)
        return -1;
    Item item;
    if (in->mask & LVIF_TEXT)
        SetText(item, 0, in->pszText);
    if (in->mask & LVIF_PARAM)
        item.param = in->lParam;
    if (in->mask & LVIF_IMAGE)
        item.image = in->iImage;
    int index = std::min(in->iItem, lv.Count());
    if (int sorted = SortedPosition(hwnd, lv, item.Text(0)); sorted >= 0)
        index = sorted;
    lv.items.insert(lv.items.begin() + index, std::move(item));
    // The mark follows its row: with the mark at 2, an insert at 1 moves it to 3. An unset mark of
    // -1 is below every index and stays.
    if (lv.selectionMark >= index)
        ++lv.selectionMark;
    // State is applied after the insert because SetState works by index, and it must clear the
    // focus or selection of other rows. It tells the parent, which may destroy the list, hence the
    // IsWindow test before the next notification.
    if (in->mask & LVIF_STATE)
        SetState(hwnd, lv, index, in->state, in->stateMask);
    if (IsWindow(hwnd))
        Notify(hwnd, LVN_INSERTITEM, index, 0);
    Redraw(hwnd);
    return index;
}

LRESULT SetItem(HWND hwnd, ListView& lv, const LVITEM* in) {
    if (in == nullptr || !lv.Valid(in->iItem) || in->iSubItem < 0)
        return FALSE;
    Item& item = lv.items[static_cast<std::size_t>(in->iItem)];
    if (in->mask & LVIF_TEXT)
        SetText(item, in->iSubItem, in->pszText);
    // Data value, image and state belong to the row as a whole, so they are taken only when
    // subitem 0 is addressed. For other subitems just the text is stored.
    if (in->iSubItem == 0) {
        if (in->mask & LVIF_PARAM)
            item.param = in->lParam;
        if (in->mask & LVIF_IMAGE)
            item.image = in->iImage;
        // This comes last because it can run the parent's code, after which the item reference may
        // be stale. A false result matters here only if the window is gone; otherwise the row is
        // still repainted.
        if (in->mask & LVIF_STATE && !SetState(hwnd, lv, in->iItem, in->state, in->stateMask) &&
            !IsWindow(hwnd))
            return FALSE;
    }
    InvalidateRow(hwnd, lv, in->iItem);
    return TRUE;
}

LRESULT GetItem(const ListView& lv, LVITEM* out) {
    if (out == nullptr || !lv.Valid(out->iItem) || out->iSubItem < 0)
        return FALSE;
    const Item& item = lv.items[static_cast<std::size_t>(out->iItem)];
    if (out->mask & LVIF_TEXT)
        CopyText(item.Text(out->iSubItem), out->pszText, out->cchTextMax);
    if (out->mask & LVIF_PARAM)
        out->lParam = item.param;
    if (out->mask & LVIF_IMAGE)
        out->iImage = item.image;
    // Only the bits named in stateMask are reported; a stateMask of 0 gives 0.
    if (out->mask & LVIF_STATE)
        out->state = item.state & out->stateMask;
    return TRUE;
}

// The row comes from the message's wParam, not from in->iItem, and the mask is not consulted: the
// text is always replaced, a null one with an empty string.
LRESULT SetItemText(HWND hwnd, ListView& lv, int index, const LVITEM* in) {
    if (in == nullptr || !lv.Valid(index) || in->iSubItem < 0)
        return FALSE;
    SetText(lv.items[static_cast<std::size_t>(index)], in->iSubItem, in->pszText);
    InvalidateRow(hwnd, lv, index);
    return TRUE;
}

// Returns the number of characters copied, without the null. A negative subitem needs no check
// here, as Item::Text answers it with an empty string.
LRESULT GetItemText(const ListView& lv, int index, LVITEM* out) {
    if (out == nullptr || !lv.Valid(index))
        return 0;
    LRESULT copied = 0;
    CopyText(lv.items[static_cast<std::size_t>(index)].Text(out->iSubItem), out->pszText,
             out->cchTextMax, &copied);
    return copied;
}

LRESULT DeleteItem(HWND hwnd, ListView& lv, int index) {
    if (!lv.Valid(index))
        return FALSE;
    // The parent is told before the erase, so it can still read the item, for instance to release
    // what its data value refers to. It may delete rows or the list itself meanwhile, so both are
    // checked again before the erase.
    Notify(hwnd, LVN_DELETEITEM, index, 0);
    if (!IsWindow(hwnd) || !lv.Valid(index))
        return FALSE;
    lv.items.erase(lv.items.begin() + index);
    // Rows below move up by one. A mark on the deleted row is cleared; with the mark at 4,
    // deleting row 2 makes it 3.
    if (lv.selectionMark == index)
        lv.selectionMark = -1;
    else if (lv.selectionMark > index)
        --lv.selectionMark;
    Layout layout = LayoutOf(hwnd, lv);
    // With fewer rows, the old top may lie past the last allowed one, so it is brought back into
    // range.
    lv.top = std::clamp(lv.top, 0, MaxTop(layout, lv));
    Redraw(hwnd);
    return TRUE;
}

// Sends a single LVN_DELETEALLITEMS with index -1 and no LVN_DELETEITEM for each row. The
// notification goes out while the items still exist, and the record is touched again only if the
// window survives it.
LRESULT DeleteAll(HWND hwnd, ListView& lv) {
    Notify(hwnd, LVN_DELETEALLITEMS, -1, 0);
    if (!IsWindow(hwnd))
        return FALSE;
    lv.items.clear();
    lv.selectionMark = -1;
    lv.top = 0;
    Redraw(hwnd);
    return TRUE;
}

// The LVNI_ state flags have the same bit values as the LVIS_ states, so they can be tested
// against item.state directly. An item must have all the requested bits; with none requested,
// every item matches.
bool Matches(const Item& item, UINT flags) {
    UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    return (item.state & wanted) == wanted;
}

// The start row itself is left out in both directions, so a caller can loop by passing the last
// result back. Starting from -1 searches down from row 0. Left and right find nothing, as a report
// list has one item per row.
LRESULT NextItem(const ListView& lv, int start, UINT flags) {
    if (flags & LVNI_ABOVE) {
        for (int i = std::min(start, lv.Count()) - 1; i >= 0; --i)
            if (Matches(lv.items[static_cast<std::size_t>(i)], flags))
                return i;
        return -1;
    }
    // Below, and the plain "next" of a report list, are both the rows after it.
    if (flags & (LVNI_TOLEFT | LVNI_TORIGHT))
        return -1;
    for (int i = std::max(start + 1, 0); i < lv.Count(); ++i)
        if (Matches(lv.items[static_cast<std::size_t>(i)], flags))
            return i;
    return -1;
}

// Items are sorted by their data values; each keeps its state, and the
// selection mark stays with its item.
LRESULT Sort(HWND hwnd, ListView& lv, LPARAM sortParam, PFNLVCOMPARE compare) {
    if (compare == nullptr)
        return FALSE;
    // The sort runs on row numbers and a copy of the data values, because compare is the caller's
    // code and might change the list while it runs. The real items are moved only afterwards, in
    // one pass.
    std::vector<int> order(lv.items.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<LPARAM> params;
    params.reserve(lv.items.size());
    for (const Item& item : lv.items)
        params.push_back(item.param);
    // A stable sort keeps rows that compare as equal in their present order, so sorting by one key
    // and then another retains the first order within ties.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare(params[static_cast<std::size_t>(a)], params[static_cast<std::size_t>(b)],
                       sortParam) < 0;
    });
    // The window is tested first, since lv may not be read once it is gone. A changed row count
    // means the order no longer fits the items, and the sort is dropped with the list left as it
    // is.
    if (!IsWindow(hwnd) || order.size() != lv.items.size())
        return FALSE;
    std::vector<Item> sorted;
    sorted.reserve(lv.items.size());
    int mark = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(lv.items[static_cast<std::size_t>(order[i])]));
        // order[i] is the old index of the row now at i. With order 2, 0, 1 and the mark at 0, the
        // mark becomes 1. A mark of -1 matches no row and stays -1.
        if (order[i] == lv.selectionMark)
            mark = static_cast<int>(i);
    }
    lv.items = std::move(sorted);
    lv.selectionMark = mark;
    Redraw(hwnd);
    return TRUE;
}

// The search begins after start, so -1 begins at row 0. With LVFI_WRAP it goes on from the top and
// ends on the start row: 5 rows from 3 gives 4, 0, 1, 2, 3. Without it, the search ends after the
// last row.
LRESULT Find(const ListView& lv, int start, const LVFINDINFO* info) {
    if (info == nullptr)
        return -1;
    int count = lv.Count();
    for (int step = 0; step < count; ++step) {
        int i = start + 1 + step;
        if (i >= count) {
            if (!(info->flags & LVFI_WRAP))
                return -1;
            i -= count;
        }
        const Item& item = lv.items[static_cast<std::size_t>(i)];
        // The data value and the text are alternatives: when both kinds of flag are given, either
        // match is enough.
        if ((info->flags & LVFI_PARAM) && item.param == info->lParam)
            return i;
        if ((info->flags & (LVFI_STRING | LVFI_PARTIAL)) && info->psz != nullptr) {
            std::u16string wanted = info->psz;
            std::u16string text = item.Text(0);
            // Cutting the text to the wanted length turns the comparison into a prefix test:
            // wanted "app" finds "Apple", cut to "App", as case is ignored.
            if (info->flags & LVFI_PARTIAL)
                text = text.substr(0, wanted.size());
            if (lstrcmpi(text.c_str(), wanted.c_str()) == 0)
                return i;
        }
    }
    return -1;
}

LRESULT ItemRect(HWND hwnd, const ListView& lv, int index, RECT* r) {
    if (r == nullptr || !lv.Valid(index))
        return FALSE;
    Layout layout = LayoutOf(hwnd, lv);
    // The rectangle is input as well as output: its left field names the portion wanted, so it
    // must be read before the result overwrites it.
    int portion = r->left;
    switch (portion) {
    // The icon portion has zero width, with its left and right both at the row's left edge, but
    // keeps the row's height.
    case LVIR_ICON: {
        RECT row = RowBounds(layout, lv, index);
        *r = {row.left, row.top, row.left, row.bottom};
        return TRUE;
    }
    case LVIR_LABEL:
        *r = CellBounds(layout, lv, index, 0);
        return TRUE;
    case LVIR_BOUNDS:
    case LVIR_SELECTBOUNDS:
        *r = RowBounds(layout, lv, index);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT SubItemRect(HWND hwnd, const ListView& lv, int index, RECT* r) {
    if (r == nullptr || !lv.Valid(index))
        return FALSE;
    // On entry, top holds the column and left the portion. Only column 0 distinguishes
    // LVIR_BOUNDS, which then means the whole row; other cases give the single cell.
    int column = r->top;
    if (column < 0 || column >= static_cast<int>(lv.columns.size()))
        return FALSE;
    Layout layout = LayoutOf(hwnd, lv);
    *r = column == 0 && r->left == LVIR_BOUNDS ? RowBounds(layout, lv, index)
                                               : CellBounds(layout, lv, index, column);
    return TRUE;
}

// Fills the caller's structure and also returns the row, or -1. A point outside the rows is told
// apart by its y against the row area: above it, at or past its bottom, or inside it but on no
// item.
LRESULT HitTest(HWND hwnd, const ListView& lv, LVHITTESTINFO* info, bool subItems) {
    if (info == nullptr)
        return -1;
    Layout layout = LayoutOf(hwnd, lv);
    info->iItem = RowAt(layout, lv, info->pt);
    info->iSubItem = 0;
    if (info->iItem < 0) {
        info->flags = info->pt.y < layout.rows.top       ? LVHT_ABOVE
                      : info->pt.y >= layout.rows.bottom ? LVHT_BELOW
                                                         : LVHT_NOWHERE;
        return -1;
    }
    info->flags = LVHT_ONITEMLABEL;
    if (subItems)
        info->iSubItem = std::max(0, ColumnAt(layout, lv, info->pt.x));
    return info->iItem;
}

LRESULT SetExtendedStyle(HWND hwnd, ListView& lv, DWORD mask, DWORD style) {
    DWORD previous = lv.exStyle;
    // A mask of 0 means that every bit is replaced. Otherwise bits outside the mask are kept: 0x21
    // with mask 0x20 and style 0 becomes 0x01.
    if (mask == 0)
        mask = 0xFFFFFFFF;
    lv.exStyle = (lv.exStyle & ~mask) | (style & mask);
    if (lv.exStyle != previous)
        Redraw(hwnd);
    return static_cast<LRESULT>(previous);
}

// The range is cut to the existing rows. In an empty list last becomes -1 and the loop does not
// run.
LRESULT RedrawItems(HWND hwnd, const ListView& lv, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, lv.Count() - 1);
    for (int i = first; i <= last; ++i)
        InvalidateRow(hwnd, lv, i);
    return TRUE;
}

// The slot is one of the colour fields in the list's record. Storing CLR_INVALID there makes Shown
// report the system colour again.
LRESULT SetColour(HWND hwnd, COLORREF& slot, LPARAM value) {
    slot = static_cast<COLORREF>(value);
    Redraw(hwnd);
    return TRUE;
}

COLORREF Shown(COLORREF c, int fallback) {
    return c == CLR_INVALID ? GetSysColor(fallback) : c;
}

} // namespace

// Rows may hold fewer texts than there are columns, so a missing subitem reads as empty. The empty
// string is static because the function returns a reference, which must outlive the call.
const std::u16string& Item::Text(int subItem) const {
    static const std::u16string empty;
    if (subItem < 0 || static_cast<std::size_t>(subItem) >= texts.size())
        return empty;
    return texts[static_cast<std::size_t>(subItem)];
}

ListView& Of(HWND hwnd) {
    return Records().Of(hwnd);
}

// The parent receives the header, which is the first member of NMLISTVIEW, and can cast back to
// the whole. Fields not passed here stay zero; SetState builds its own note because it has to
// carry the old and new state and the data value.
void Notify(HWND hwnd, UINT code, int item, int subItem, POINT at) {
    NMLISTVIEW note{};
    note.hdr.code = code;
    note.iItem = item;
    note.iSubItem = subItem;
    note.ptAction = at;
    NotifyParent(hwnd, note.hdr);
}

// The path for state changes, so that the focus and single-selection rules hold and the parent
// hears of each change. False means that the row is not valid or the window has gone, and the
// caller must not go on using lv without checking.
bool SetState(HWND hwnd, ListView& lv, int index, UINT state, UINT mask) {
    // Index -1 addresses every row in turn. In a single-selection list, selecting all of 3 rows
    // this way leaves just row 2 selected, as each step clears the one before.
    if (index == -1) {
        for (int i = 0; i < lv.Count(); ++i) {
            SetState(hwnd, lv, i, state, mask);
            if (!IsWindow(hwnd))
                return false;
        }
        return true;
    }
    if (!lv.Valid(index))
        return false;
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    UINT set = state & mask;
    // One focused item, and in a single-selection list one selected item.
    // Each change is told to the parent, which may end the list meanwhile.
    if (set & LVIS_FOCUSED)
        for (int i = 0; i < lv.Count(); ++i)
            if (i != index && (lv.items[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)) {
                // Clearing the other row through SetState itself gets it repainted and reported.
                // The nested call sets no bits, so it goes no deeper.
                SetState(hwnd, lv, i, 0, LVIS_FOCUSED);
                if (!IsWindow(hwnd))
                    return false;
            }
    if ((set & LVIS_SELECTED) && (style & LVS_SINGLESEL))
        for (int i = 0; i < lv.Count(); ++i)
            if (i != index && (lv.items[static_cast<std::size_t>(i)].state & LVIS_SELECTED)) {
                SetState(hwnd, lv, i, 0, LVIS_SELECTED);
                if (!IsWindow(hwnd))
                    return false;
            }
    // The notifications above may have made the parent delete rows, so the index is checked again
    // before the reference is taken.
    if (!lv.Valid(index))
        return false;
    Item& item = lv.items[static_cast<std::size_t>(index)];
    UINT before = item.state;
    // Bits outside the mask are kept: focused and selected (3) with mask 2 and state 0 leaves 1,
    // focused.
    item.state = (item.state & ~mask) | set;
    // In a multiple-selection list the mark is set only if there is none, so it keeps the anchor
    // row. This comes before the test for no change, so selecting an already selected row can
    // still set the mark.
    if ((set & LVIS_SELECTED) && ((style & LVS_SINGLESEL) || lv.selectionMark < 0))
        lv.selectionMark = index;
    // An unchanged state sends nothing, which also keeps a parent that sets the same state from
    // its handler from looping.
    if (item.state == before)
        return true;
    InvalidateRow(hwnd, lv, index);
    NMLISTVIEW note{};
    note.hdr.code = LVN_ITEMCHANGED;
    note.iItem = index;
    note.uNewState = item.state;
    note.uOldState = before;
    note.uChanged = LVIF_STATE;
    note.lParam = item.param;
    // The note holds copies, and item is not used after this call, since the parent may delete the
    // row or the list in its handler.
    NotifyParent(hwnd, note.hdr);
    return IsWindow(hwnd) != FALSE;
}

// Clears the other rows first, then selects and focuses the given one. A row already selected is
// passed over in the loop, so the parent does not see it go off and on again. An invalid index
// such as -1 just clears the selection.
void SelectOnly(HWND hwnd, ListView& lv, int index) {
    for (int i = 0; i < lv.Count(); ++i)
        if (i != index && (lv.items[static_cast<std::size_t>(i)].state & LVIS_SELECTED)) {
            SetState(hwnd, lv, i, 0, LVIS_SELECTED);
            if (!IsWindow(hwnd))
                return;
        }
    if (!lv.Valid(index))
        return;
    // SetState leaves an existing mark alone in a multiple-selection list, so it is moved here,
    // and only if the list outlived the notifications.
    if (SetState(hwnd, lv, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED) &&
        IsWindow(hwnd))
        lv.selectionMark = index;
}

} // namespace ce::detail::list_view

LRESULT ce::detail::ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace ce::detail::list_view;
    auto point = [lParam] { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; };
    auto item = [lParam] { return reinterpret_cast<LVITEM*>(lParam); };
    auto column = [lParam] { return reinterpret_cast<LVCOLUMN*>(lParam); };
    // The cast goes through the signed LONG_PTR so that a wParam of -1, used for all rows or for a
    // search from the start, arrives as -1.
    int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    switch (msg) {
    case WM_NCCREATE:
        Records().Fresh(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        Records().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd, Of(hwnd));
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole control
    case WM_SETFONT:
        Of(hwnd).font = reinterpret_cast<HFONT>(wParam);
        Of(hwnd).cellHeight = 0;
        if (LOWORD(static_cast<DWORD_PTR>(lParam)) != 0)
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Of(hwnd).font);
    case WM_GETDLGCODE:
        return WantsArrows;
    case WM_SIZE:
    case WM_STYLECHANGED:
        // Size and style affect how many rows fit, so the current top goes through ScrollTo again.
        ScrollTo(hwnd, Of(hwnd), Of(hwnd).top);
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        Redraw(hwnd); // the selection's look depends on the focus
        OnFocus(hwnd, Of(hwnd));
        return 0;
    case WM_KILLFOCUS:
        Redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        OnPenDown(hwnd, Of(hwnd), point());
        return 0;
    case WM_MOUSEMOVE:
        OnPenMove(hwnd, Of(hwnd), point());
        return 0;
    case WM_LBUTTONUP:
        OnPenUp(hwnd, Of(hwnd), point());
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture ends a stylus gesture without the pen-up step, so that later moves
        // are not taken as part of it.
        Of(hwnd).gesture = Gesture::None;
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, Of(hwnd), static_cast<UINT>(wParam));
        return 0;
    case WM_TIMER:
        OnTimer(hwnd, static_cast<UINT_PTR>(wParam));
        return 0;

    case LVM_INSERTCOLUMNW:
        return InsertColumn(hwnd, Of(hwnd), index, column());
    case LVM_GETCOLUMNW:
        return GetColumn(Of(hwnd), index, column());
    case LVM_SETCOLUMNW:
        return SetColumn(hwnd, Of(hwnd), index, column());
    case LVM_DELETECOLUMN: {
        auto& lv = Of(hwnd);
        if (index < 0 || index >= static_cast<int>(lv.columns.size()))
            return FALSE;
        // Only the column goes; the items keep their texts for its subitem.
        lv.columns.erase(lv.columns.begin() + index);
        Redraw(hwnd);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        auto& lv = Of(hwnd);
        if (index < 0 || index >= static_cast<int>(lv.columns.size()))
            return 0;
        return lv.columns[static_cast<std::size_t>(index)].width;
    }
    case LVM_SETCOLUMNWIDTH:
        // The width is the signed low word: 0xFFFF arrives as -1 and SetColumnWidth makes it 0,
        // not 65535.
        return SetColumnWidth(hwnd, Of(hwnd), index,
                              static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_GETHEADER:
        return 0; // the header is drawn by the list itself, not a window of its own

    case LVM_GETITEMCOUNT:
        return Of(hwnd).Count();
    case LVM_INSERTITEMW:
        return InsertItem(hwnd, Of(hwnd), item());
    case LVM_SETITEMW:
        return SetItem(hwnd, Of(hwnd), item());
    case LVM_GETITEMW:
        return GetItem(Of(hwnd), item());
    case LVM_SETITEMTEXTW:
        return SetItemText(hwnd, Of(hwnd), index, item());
    case LVM_GETITEMTEXTW:
        return GetItemText(Of(hwnd), index, item());
    case LVM_DELETEITEM:
        return DeleteItem(hwnd, Of(hwnd), index);
    case LVM_DELETEALLITEMS:
        return DeleteAll(hwnd, Of(hwnd));
    case LVM_SETITEMSTATE:
        return item() != nullptr &&
                       SetState(hwnd, Of(hwnd), index, item()->state, item()->stateMask)
                   ? TRUE
                   : FALSE;
    case LVM_GETITEMSTATE: {
        auto& lv = Of(hwnd);
        return lv.Valid(index)
                   ? static_cast<LRESULT>(lv.items[static_cast<std::size_t>(index)].state &
                                          static_cast<UINT>(lParam))
                   : 0;
    }
    case LVM_GETNEXTITEM:
        return NextItem(Of(hwnd), index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT: {
        auto& lv = Of(hwnd);
        return std::count_if(lv.items.begin(), lv.items.end(),
                             [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; });
    }
    case LVM_GETSELECTIONMARK:
        return Of(hwnd).selectionMark;
    case LVM_SETSELECTIONMARK: {
        auto& lv = Of(hwnd);
        int previous = lv.selectionMark;
        int mark = static_cast<int>(lParam);
        // Any index that is not a row, -1 included, clears the mark. The former mark is returned.
        lv.selectionMark = lv.Valid(mark) ? mark : -1;
        return previous;
    }
    case LVM_GETITEMRECT:
        return ItemRect(hwnd, Of(hwnd), index, reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT:
        return SubItemRect(hwnd, Of(hwnd), index, reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
        return HitTest(hwnd, Of(hwnd), reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST:
        return HitTest(hwnd, Of(hwnd), reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE: {
        auto& lv = Of(hwnd);
        if (!lv.Valid(index))
            return FALSE;
        EnsureVisible(hwnd, lv, index);
        return TRUE;
    }
    case LVM_SCROLL: {
        auto& lv = Of(hwnd);
        Layout layout = LayoutOf(hwnd, lv);
        // The vertical distance comes in pixels but the list scrolls by whole rows: 45 pixels at a
        // row height of 20 is 2 rows, and less than one row moves nothing. The lower bound of 1
        // avoids a division by zero.
        int rows = static_cast<int>(lParam) / std::max(1, layout.rowHeight);
        ScrollSideways(hwnd, lv, layout.left + static_cast<int>(static_cast<LONG_PTR>(wParam)));
        ScrollTo(hwnd, lv, lv.top + rows);
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return Of(hwnd).top;
    case LVM_GETCOUNTPERPAGE:
        return LayoutOf(hwnd, Of(hwnd)).visibleRows;
    case LVM_REDRAWITEMS:
        return RedrawItems(hwnd, Of(hwnd), index, static_cast<int>(lParam));
    case LVM_UPDATE:
        InvalidateRow(hwnd, Of(hwnd), index);
        return TRUE;
    case LVM_SORTITEMS:
        // wParam carries the caller's own value, handed to each comparison, and lParam the
        // comparison function.
        return Sort(hwnd, Of(hwnd), static_cast<LPARAM>(wParam),
                    reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_FINDITEMW:
        return Find(Of(hwnd), index, reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return SetExtendedStyle(hwnd, Of(hwnd), static_cast<DWORD>(wParam),
                                static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(Of(hwnd).exStyle);
    case LVM_SETBKCOLOR:
        return SetColour(hwnd, Of(hwnd).background, lParam);
    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(Shown(Of(hwnd).background, COLOR_WINDOW));
    case LVM_SETTEXTCOLOR:
        return SetColour(hwnd, Of(hwnd).text, lParam);
    case LVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(Shown(Of(hwnd).text, COLOR_WINDOWTEXT));
    case LVM_SETTEXTBKCOLOR:
        return SetColour(hwnd, Of(hwnd).textBackground, lParam);
    case LVM_GETTEXTBKCOLOR:
        return static_cast<LRESULT>(Shown(Of(hwnd).textBackground, COLOR_WINDOW));
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
