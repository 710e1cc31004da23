// The list view's stylus and keys: a tap selects and focuses a row, a double
// tap activates it, the header's columns and the scroll bar answer the pen,
// and the arrow keys move the focus. With track selection, a row the stylus
// chose is committed by the list's own timer, which reaches the list's
// procedure as WM_TIMER so that a procedure put in front of it can act on it.

#include "platform/controls/common_controls_state.h"
#include "platform/controls/list_view_internal.h"

#include <algorithm>

namespace ce::detail::list_view {
namespace {

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

int Focused(const ListView& lv) {
    for (int i = 0; i < lv.Count(); ++i)
        if (lv.items[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)
            return i;
    return -1;
}

void Activate(HWND hwnd, int item, int subItem, POINT at) {
    NMITEMACTIVATE note{};
    note.hdr.code = LVN_ITEMACTIVATE;
    note.iItem = item;
    note.iSubItem = subItem;
    note.ptAction = at;
    NotifyParent(hwnd, note.hdr);
}

void OnScrollBar(HWND hwnd, ListView& lv, const Layout& layout, POINT p) {
    RECT up = UpArrow(layout), down = DownArrow(layout), thumb = Thumb(layout, lv);
    int page = std::max(1, layout.visibleRows);
    if (PtInRect(&up, p))
        ScrollTo(hwnd, lv, lv.top - 1);
    else if (PtInRect(&down, p))
        ScrollTo(hwnd, lv, lv.top + 1);
    else if (p.y < thumb.top)
        ScrollTo(hwnd, lv, lv.top - page);
    else if (p.y >= thumb.bottom)
        ScrollTo(hwnd, lv, lv.top + page);
    else {
        lv.gesture = Gesture::Thumb;
        lv.thumbGrab = p.y - thumb.top;
        SetCapture(hwnd);
    }
}

void OnSideBar(HWND hwnd, ListView& lv, const Layout& layout, POINT p) {
    RECT left = LeftArrow(layout), right = RightArrow(layout), thumb = SideThumb(layout, lv);
    int page = std::max(1, static_cast<int>(layout.rows.right - layout.rows.left));
    if (PtInRect(&left, p))
        ScrollSideways(hwnd, lv, layout.left - SideStep);
    else if (PtInRect(&right, p))
        ScrollSideways(hwnd, lv, layout.left + SideStep);
    else if (p.x < thumb.left)
        ScrollSideways(hwnd, lv, layout.left - page);
    else if (p.x >= thumb.right)
        ScrollSideways(hwnd, lv, layout.left + page);
    else {
        lv.gesture = Gesture::SideThumb;
        lv.thumbGrab = p.x - thumb.left;
        SetCapture(hwnd);
    }
}

void DragSideThumb(HWND hwnd, ListView& lv, POINT p) {
    Layout layout = LayoutOf(hwnd, lv);
    RECT thumb = SideThumb(layout, lv);
    int trackLeft = layout.sideBarRect.left + ScrollBarWidth;
    int travel = static_cast<int>(layout.sideBarRect.right - layout.sideBarRect.left) -
                 2 * ScrollBarWidth - static_cast<int>(thumb.right - thumb.left);
    if (travel <= 0)
        return;
    int offset = std::clamp(p.x - lv.thumbGrab - trackLeft, 0, travel);
    ScrollSideways(hwnd, lv, (offset * MaxLeft(layout, lv) + travel / 2) / travel);
}

// A pen down on the header: on a divider it takes the divider, elsewhere it
// presses the item beneath; the parent hears of a press when the pen comes
// up on the item (a divider tapped but not moved counts as its item's press).
void OnHeader(HWND hwnd, ListView& lv, const Layout& layout, POINT p) {
    lv.headerColumn = DividerAt(layout, lv, p.x);
    lv.dividerMoved = false;
    if (lv.headerColumn >= 0) {
        int edge = layout.rows.left - layout.left;
        for (int c = 0; c <= lv.headerColumn; ++c)
            edge += lv.columns[static_cast<std::size_t>(c)].width;
        lv.dividerGrab = p.x - edge;
        lv.gesture = Gesture::Divider;
    } else {
        lv.headerColumn = ColumnAt(layout, lv, p.x);
        if (lv.headerColumn < 0)
            return;
        lv.gesture = Gesture::Header;
    }
    SetCapture(hwnd);
}

// The divider follows the pen: the column before it takes the width.
void DragDivider(HWND hwnd, ListView& lv, POINT p) {
    if (lv.headerColumn < 0 || lv.headerColumn >= static_cast<int>(lv.columns.size()))
        return;
    Layout layout = LayoutOf(hwnd, lv);
    int left = layout.rows.left - layout.left;
    for (int c = 0; c < lv.headerColumn; ++c)
        left += lv.columns[static_cast<std::size_t>(c)].width;
    int width = std::max(0, p.x - lv.dividerGrab - left);
    Column& column = lv.columns[static_cast<std::size_t>(lv.headerColumn)];
    if (width == column.width)
        return;
    column.width = width;
    lv.dividerMoved = true;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void HeaderUp(HWND hwnd, ListView& lv, POINT p) {
    int column = lv.headerColumn;
    bool moved = lv.dividerMoved;
    lv.headerColumn = -1;
    lv.dividerMoved = false;
    if (moved || column < 0 || (StyleOf(hwnd) & LVS_NOSORTHEADER))
        return;
    Layout layout = LayoutOf(hwnd, lv);
    bool onHeader =
        p.y >= layout.client.top && p.y < layout.rows.top && p.x >= 0 && p.x < layout.rows.right;
    if (!onHeader)
        return;
    // A tapped divider is its item's press: the item under the pen.
    int under = ColumnAt(layout, lv, p.x);
    if (under >= 0)
        Notify(hwnd, LVN_COLUMNCLICK, -1, under, p);
}

void DragThumb(HWND hwnd, ListView& lv, POINT p) {
    Layout layout = LayoutOf(hwnd, lv);
    RECT thumb = Thumb(layout, lv);
    int trackTop = layout.bar.top + ScrollBarWidth;
    int travel = static_cast<int>(layout.bar.bottom - layout.bar.top) - 2 * ScrollBarWidth -
                 static_cast<int>(thumb.bottom - thumb.top);
    if (travel <= 0)
        return;
    int offset = std::clamp(p.y - lv.thumbGrab - trackTop, 0, travel);
    int maxTop = MaxTop(layout, lv);
    ScrollTo(hwnd, lv, (offset * maxTop + travel / 2) / travel);
}

// The pen held on the rows: the row under it is chosen, and past the top or
// bottom edge the list scrolls a row at a time to follow it.
void DragRows(HWND hwnd, ListView& lv, POINT p) {
    Layout layout = LayoutOf(hwnd, lv);
    int row = -1;
    if (p.y < layout.rows.top) {
        ScrollTo(hwnd, lv, lv.top - 1);
        row = lv.top;
    } else if (p.y >= layout.rows.bottom) {
        ScrollTo(hwnd, lv, lv.top + 1);
        row = std::min(lv.top + std::max(1, layout.visibleRows) - 1, lv.Count() - 1);
    } else {
        POINT inside{std::clamp<LONG>(p.x, layout.rows.left, layout.rows.right - 1), p.y};
        row = RowAt(layout, lv, inside);
    }
    if (lv.Valid(row) && row != Focused(lv)) {
        SelectOnly(hwnd, lv, row);
        EnsureVisible(hwnd, lv, row);
    }
}

} // namespace

void OnPenDown(HWND hwnd, ListView& lv, POINT p) {
    if (GetFocus() != hwnd) {
        lv.penFocusing = true;
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
            return;
        lv.penFocusing = false;
    }
    Layout layout = LayoutOf(hwnd, lv);
    if (layout.headerHeight > 0 && p.y < layout.rows.top && p.x < layout.rows.right) {
        OnHeader(hwnd, lv, layout, p);
        return;
    }
    if (layout.scrollBar && PtInRect(&layout.bar, p)) {
        OnScrollBar(hwnd, lv, layout, p);
        return;
    }
    if (layout.sideBar && PtInRect(&layout.sideBarRect, p)) {
        OnSideBar(hwnd, lv, layout, p);
        return;
    }
    int row = RowAt(layout, lv, p);
    if (row < 0) {
        SetState(hwnd, lv, -1, 0, LVIS_SELECTED);
        return;
    }
    DWORD now = GetTickCount();
    bool second = row == lv.lastTapItem && now - lv.lastTapTime <= DoubleTapMs;
    lv.lastTapItem = second ? -1 : row;
    lv.lastTapTime = now;
    SelectOnly(hwnd, lv, row);
    if (!IsWindow(hwnd))
        return;
    EnsureVisible(hwnd, lv, row);
    lv.gesture = Gesture::Rows;
    lv.stylusSelected = true;
    SetCapture(hwnd);
    if (second) {
        Activate(hwnd, row, std::max(0, ColumnAt(layout, lv, p.x)), p);
        if (!IsWindow(hwnd))
            return;
        NMHDR dbl{};
        dbl.code = NM_DBLCLK;
        NotifyParent(hwnd, dbl);
    }
}

void OnPenMove(HWND hwnd, ListView& lv, POINT p) {
    switch (lv.gesture) {
    case Gesture::Thumb:
        DragThumb(hwnd, lv, p);
        return;
    case Gesture::SideThumb:
        DragSideThumb(hwnd, lv, p);
        return;
    case Gesture::Divider:
        DragDivider(hwnd, lv, p);
        return;
    case Gesture::Rows:
        DragRows(hwnd, lv, p);
        return;
    case Gesture::Header:
    case Gesture::None:
        return;
    }
}

void OnPenUp(HWND hwnd, ListView& lv, POINT p) {
    bool chose = lv.gesture == Gesture::Rows && lv.stylusSelected;
    bool header = lv.gesture == Gesture::Header || lv.gesture == Gesture::Divider;
    lv.gesture = Gesture::None;
    lv.stylusSelected = false;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (header)
        HeaderUp(hwnd, lv, p);
    if (!chose)
        return;
    if (lv.exStyle & LVS_EX_TRACKSELECT)
        SetTimer(hwnd, TrackTimerId, TrackDelayMs, nullptr);
    NMHDR click{};
    click.code = NM_CLICK;
    NotifyParent(hwnd, click);
}

void OnKeyDown(HWND hwnd, ListView& lv, UINT key) {
    NMLVKEYDOWN note{};
    note.hdr.code = LVN_KEYDOWN;
    note.wVKey = static_cast<WORD>(key);
    NotifyParent(hwnd, note.hdr);
    if (!IsWindow(hwnd) || lv.Count() == 0)
        return;
    int focused = Focused(lv);
    int last = lv.Count() - 1;
    int page = std::max(1, LayoutOf(hwnd, lv).visibleRows - 1);
    int target;
    switch (key) {
    case VK_DOWN:
        target = focused < 0 ? 0 : std::min(focused + 1, last);
        break;
    case VK_UP:
        target = focused < 0 ? 0 : std::max(focused - 1, 0);
        break;
    case VK_NEXT:
        target = focused < 0 ? 0 : std::min(focused + page, last);
        break;
    case VK_PRIOR:
        target = focused < 0 ? 0 : std::max(focused - page, 0);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = last;
        break;
    case VK_RETURN:
        if (focused >= 0)
            Activate(hwnd, focused, 0, {0, 0});
        return;
    case VK_LEFT:
    case VK_RIGHT:
        ScrollSideways(hwnd, lv, LayoutOf(hwnd, lv).left + (key == VK_LEFT ? -SideStep : SideStep));
        return;
    default:
        return;
    }
    SelectOnly(hwnd, lv, target);
    if (IsWindow(hwnd))
        EnsureVisible(hwnd, lv, target);
}

void OnFocus(HWND hwnd, ListView& lv) {
    if (lv.penFocusing || lv.Count() == 0)
        return;
    for (const Item& item : lv.items)
        if (item.state & LVIS_SELECTED)
            return;
    int focused = Focused(lv);
    int row = focused >= 0 ? focused : lv.top;
    SelectOnly(hwnd, lv, row);
    if (IsWindow(hwnd))
        EnsureVisible(hwnd, lv, row);
}

void OnTimer(HWND hwnd, UINT_PTR id) {
    // Nothing more to do with a committed row unless a procedure in front of
    // the list took the timer for itself.
    if (id == TrackTimerId)
        KillTimer(hwnd, id);
}

} // namespace ce::detail::list_view
