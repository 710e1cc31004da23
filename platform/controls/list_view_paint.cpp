// Where the list view's parts are (header, rows, scroll bar) and how they are
// drawn: rows by the list itself or, for an owner-drawn list, by the parent
// on WM_DRAWITEM.

#include "platform/controls/common_controls_state.h"
#include "platform/controls/list_view_internal.h"
#include "platform/gdi/text.h"

#include <algorithm>
#include <cstdlib>

namespace ce::detail::list_view {
namespace {

constexpr int RowPadding = 4;    // pixels added to the font's cell for a row
constexpr int HeaderPadding = 6; // and for the header
constexpr int TextInset = 2;     // pixels between a cell's edge and its text
constexpr int MinThumb = 8;

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// CLR_INVALID marks a colour the program has not set; the system colour numbered by fallback then
// stands in, looked up afresh on each paint.
COLORREF Shown(COLORREF c, int fallback) {
    return c == CLR_INVALID ? GetSysColor(fallback) : c;
}

// The justify bits are masked out first because a column's format can carry other flags beside
// them; left is the answer for whatever is neither right nor centre.
UINT AlignmentOf(int format) {
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// The cell arrives by value, so insetting it leaves the caller's rectangle alone. A cell of 4
// pixels or less has no room between its two insets and is skipped. DT_NOPREFIX keeps an ampersand
// in the item's text as a character instead of an underline mark.
void DrawCellText(HDC dc, const std::u16string& text, RECT cell, int format) {
    if (cell.right - cell.left <= 2 * TextInset || text.empty())
        return;
    InflateRect(&cell, -TextInset, 0);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &cell,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | AlignmentOf(format));
}

// Draws in layers, each over the last: the text background, the selection mark, the cells' text,
// the focus ring. The index must be a valid item, since it is used unchecked; Paint passes only
// such ones.
void DrawRow(HWND hwnd, HDC dc, const Layout& layout, const ListView& lv, int index) {
    const Item& item = lv.items[static_cast<std::size_t>(index)];
    RECT row = RowBounds(layout, lv, index);
    bool focused = GetFocus() == hwnd;
    // A selected row is marked while the list has the focus; without it, only LVS_SHOWSELALWAYS
    // keeps the mark, and then in the button colour with ordinary text.
    bool highlighted =
        (item.state & LVIS_SELECTED) && (focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS));
    if (lv.textBackground != CLR_INVALID)
        Fill(dc, row, lv.textBackground);
    if (highlighted) {
        // Without full-row selection the mark covers the first column alone, which is why onMark
        // below lets only column 0 change its text colour.
        RECT mark = (lv.exStyle & LVS_EX_FULLROWSELECT) ? row : CellBounds(layout, lv, index, 0);
        FillRect(dc, &mark, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    }
    for (std::size_t c = 0; c < lv.columns.size(); ++c) {
        bool onMark = highlighted && (c == 0 || (lv.exStyle & LVS_EX_FULLROWSELECT));
        SetTextColor(dc, onMark && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                           : Shown(lv.text, COLOR_WINDOWTEXT));
        // The column's place on the screen gives the bounds, but its subItem gives the text, so
        // the two need not be the same number.
        const Column& column = lv.columns[c];
        DrawCellText(dc, item.Text(column.subItem),
                     CellBounds(layout, lv, index, static_cast<int>(c)), column.format);
    }
    if ((item.state & LVIS_FOCUSED) && focused)
        DrawFocusRect(dc, &row);
}

// Hands one row to the parent. The structure lives on this stack and is valid only during the
// SendMessage, which returns when the parent has finished. The item is read before the message and
// not afterwards, because the parent may change the list while it handles it.
void DrawOwnerRow(HWND hwnd, HDC dc, HFONT font, const Layout& layout, const ListView& lv,
                  int index) {
    const Item& item = lv.items[static_cast<std::size_t>(index)];
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTVIEW;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    if (item.state & LVIS_SELECTED)
        dis.itemState |= ODS_SELECTED;
    if ((item.state & LVIS_FOCUSED) && GetFocus() == hwnd)
        dis.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = RowBounds(layout, lv, index);
    dis.itemData = static_cast<ULONG_PTR>(item.param);
    SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    // Each row starts from the list's own font and colours, whatever the
    // parent left selected.
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
}

// The header ends at rows.right, leaving the width of the vertical bar free. Paint calls this only
// when the header has a height.
void DrawHeader(HDC dc, const Layout& layout, const ListView& lv) {
    RECT header{layout.client.left, layout.client.top, layout.rows.right, layout.rows.top};
    FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int x = layout.rows.left - layout.left; // in step with the rows
    for (const Column& column : lv.columns) {
        RECT cell{x, header.top, x + column.width, header.bottom};
        DrawCellText(dc, column.text, cell, column.format);
        x += column.width;
        if (column.width > 0) {
            // The dividing line is the last pixel inside the column, so it takes nothing from the
            // next one. A column of no width gets no line, as its line would fall on the previous
            // column's.
            RECT edge{x - 1, header.top, x, header.bottom};
            FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    }
    // Drawn last, so that the line runs unbroken across the columns' dividers.
    RECT bottom{header.left, header.bottom - 1, header.right, header.bottom};
    FillRect(dc, &bottom, GetSysColorBrush(COLOR_WINDOWFRAME));
}

enum class Pointing { Up, Down, Left, Right };

// A small solid triangle pointing one way, centred in the box.
void DrawArrow(HDC dc, const RECT& box, Pointing way) {
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    // Three strips, 1, 3 and 5 pixels long, from the tip to the base. For Up with the centre at
    // 6,6 they are x 6 at y 5, x 5 to 7 at y 6 and x 4 to 8 at y 7; the other directions turn the
    // same figure.
    for (int i = 0; i < 3; ++i) {
        RECT line{};
        switch (way) {
        case Pointing::Up:
            line = {cx - i, cy - 1 + i, cx + i + 1, cy + i};
            break;
        case Pointing::Down:
            line = {cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i};
            break;
        case Pointing::Left:
            line = {cx - 1 + i, cy - i, cx + i, cy + i + 1};
            break;
        case Pointing::Right:
            line = {cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1};
            break;
        }
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNTEXT));
    }
}

void DrawThumb(HDC dc, const RECT& thumb) {
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &thumb, GetSysColorBrush(COLOR_WINDOWFRAME));
}

void DrawScrollBar(HDC dc, const Layout& layout, const ListView& lv) {
    FillRect(dc, &layout.bar, GetSysColorBrush(COLOR_SCROLLBAR));
    DrawArrow(dc, UpArrow(layout), Pointing::Up);
    DrawArrow(dc, DownArrow(layout), Pointing::Down);
    DrawThumb(dc, Thumb(layout, lv));
}

void DrawSideBar(HDC dc, const Layout& layout, const ListView& lv) {
    FillRect(dc, &layout.sideBarRect, GetSysColorBrush(COLOR_SCROLLBAR));
    DrawArrow(dc, LeftArrow(layout), Pointing::Left);
    DrawArrow(dc, RightArrow(layout), Pointing::Right);
    DrawThumb(dc, SideThumb(layout, lv));
    // The corner where the two bars meet.
    if (layout.scrollBar) {
        RECT corner{layout.bar.left, layout.sideBarRect.top, layout.client.right,
                    layout.client.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

// The measured height is kept in the list even though lv is const here. It is measured again only
// once cellHeight is 0 or less, so a change of font has to reset it or the rows keep their old
// height.
int CellHeight(const ListView& lv) {
    if (lv.cellHeight <= 0)
        lv.cellHeight = FontCellHeight(lv.font);
    return lv.cellHeight;
}

} // namespace

// Works out the whole geometry from the window's size, its style and the list, without changing
// the scroll position in lv. Painting, scrolling and row invalidation each call it anew, so no
// stored layout can go stale after a resize.
Layout LayoutOf(HWND hwnd, const ListView& lv) {
    Layout layout;
    GetClientRect(hwnd, &layout.client);
    DWORD style = StyleOf(hwnd);
    int cell = CellHeight(lv);
    layout.rowHeight = cell + RowPadding;
    layout.headerHeight = (style & LVS_NOCOLUMNHEADER) ? 0 : cell + HeaderPadding;
    const int width = layout.client.right, height = layout.client.bottom;
    const bool scrolls = !(style & LVS_NOSCROLL);
    const int columns = ColumnsWidth(lv);
    // Each bar takes room from the other's direction: settle both together.
    for (int pass = 0; pass < 3; ++pass) {
        // Say the bars are 10 wide, the client is 100 by 100 without a header, rows are 20 high,
        // there are 6 items and the columns take 95. Starting without bars, the first pass finds 5
        // visible rows and adds the vertical bar; the second has only 90 across, adds the side bar
        // and is left with 4 rows; the third changes nothing.
        int rowsWidth = width - (layout.scrollBar ? ScrollBarWidth : 0);
        // The side bar also needs a window with room for it below the header and for both of its
        // arrows.
        layout.sideBar = scrolls && !lv.columns.empty() && columns > rowsWidth &&
                         height > layout.headerHeight + ScrollBarWidth &&
                         width > 2 * ScrollBarWidth;
        int rowsHeight =
            std::max(0, height - layout.headerHeight - (layout.sideBar ? ScrollBarWidth : 0));
        // Whole rows only: 90 pixels at 20 each count as 4. Paint still draws the cut-off fifth,
        // but leaving it out here lets MaxTop scroll far enough to show the last item in full.
        layout.visibleRows = rowsHeight / layout.rowHeight;
        layout.scrollBar = scrolls && lv.Count() > layout.visibleRows && width > ScrollBarWidth;
    }
    int rowsRight = width - (layout.scrollBar ? ScrollBarWidth : 0);
    int rowsBottom = height - (layout.sideBar ? ScrollBarWidth : 0);
    layout.rows = {0, layout.headerHeight, rowsRight, rowsBottom};
    // The vertical bar starts at 0, beside the header, not at the top of the rows.
    layout.bar = layout.scrollBar ? RECT{rowsRight, 0, width, rowsBottom} : RECT{0, 0, 0, 0};
    layout.sideBarRect = layout.sideBar ? RECT{0, rowsBottom, rowsRight, height} : RECT{0, 0, 0, 0};
    // Must come after layout.rows is set, since MaxLeft reads its width. The stored lv.left may
    // lie too far right after a resize; what is drawn uses this clamped value.
    layout.left = std::clamp(lv.left, 0, MaxLeft(layout, lv));
    return layout;
}

int ColumnsWidth(const ListView& lv) {
    int width = 0;
    for (const Column& c : lv.columns)
        width += c.width;
    return width;
}

// Nothing is clipped here: a row above lv.top or below the window gets a rectangle outside
// layout.rows, and callers intersect it themselves. With rows.top 22, a height of 20 and lv.top 3,
// item 5 starts at 62. A list without columns has rows as wide as the window's row area.
RECT RowBounds(const Layout& layout, const ListView& lv, int index) {
    int y = layout.rows.top + (index - lv.top) * layout.rowHeight;
    int width = lv.columns.empty() ? layout.rows.right : ColumnsWidth(lv);
    int left = layout.rows.left - layout.left;
    return {left, y, left + width, y + layout.rowHeight};
}

// A column out of range gives a rectangle of no width: at the row's left edge for a negative
// number, after the last column for one too large.
RECT CellBounds(const Layout& layout, const ListView& lv, int index, int column) {
    RECT row = RowBounds(layout, lv, index);
    int x = row.left;
    for (int c = 0; c < column && c < static_cast<int>(lv.columns.size()); ++c)
        x += lv.columns[static_cast<std::size_t>(c)].width;
    int width = column >= 0 && column < static_cast<int>(lv.columns.size())
                    ? lv.columns[static_cast<std::size_t>(column)].width
                    : 0;
    return {x, row.top, x + width, row.bottom};
}

// A partly shown last row counts as hit. Only the vertical position picks the row, so a point
// right of the last column still finds it; a point below the last item gives -1.
int RowAt(const Layout& layout, const ListView& lv, POINT p) {
    if (!PtInRect(&layout.rows, p))
        return -1;
    int index = lv.top + (p.y - layout.rows.top) / layout.rowHeight;
    return lv.Valid(index) ? index : -1;
}

// Takes a client x and adds the scroll offset to compare with unscrolled column edges. The right
// edge is excluded, so a column of no width is never hit: with widths 50, 0 and 30, x 50 is in
// column 2.
int ColumnAt(const Layout& layout, const ListView& lv, int x) {
    x += layout.left;
    int left = 0;
    for (std::size_t c = 0; c < lv.columns.size(); ++c) {
        int right = left + lv.columns[c].width;
        if (x >= left && x < right)
            return static_cast<int>(c);
        left = right;
    }
    return -1;
}

int DividerAt(const Layout& layout, const ListView& lv, int x) {
    // The nearest divider within reach; of dividers at one place (columns of
    // no width) the last, so that a column made narrow can be widened again.
    int found = -1, nearest = DividerReach + 1;
    int edge = layout.rows.left - layout.left;
    for (std::size_t c = 0; c < lv.columns.size(); ++c) {
        edge += lv.columns[c].width;
        int distance = std::abs(x - edge);
        // The test accepts an equal distance, which is what makes the later divider win: with
        // widths 40 and 0 both edges are at 40, and the answer is column 1.
        if (distance <= nearest && distance <= DividerReach) {
            found = static_cast<int>(c);
            nearest = distance;
        }
    }
    return found;
}

RECT UpArrow(const Layout& layout) {
    return {layout.bar.left, layout.bar.top, layout.bar.right, layout.bar.top + ScrollBarWidth};
}

RECT DownArrow(const Layout& layout) {
    return {layout.bar.left, layout.bar.bottom - ScrollBarWidth, layout.bar.right,
            layout.bar.bottom};
}

// The largest first row that still fills the window: 10 items with 4 visible give 6. If all of
// them fit it is 0.
int MaxTop(const Layout& layout, const ListView& lv) {
    return std::max(0, lv.Count() - layout.visibleRows);
}

// The thumb's length is the visible share of the items and its place the share scrolled. With a
// bar 100 high, arrows of 10, 20 items and 5 visible, the track is 80 and the thumb 20; at the
// last top, 15, it starts at 70 and ends at 90, right at the lower arrow.
RECT Thumb(const Layout& layout, const ListView& lv) {
    int trackTop = layout.bar.top + ScrollBarWidth;
    int trackHeight =
        std::max(0, static_cast<int>(layout.bar.bottom - layout.bar.top) - 2 * ScrollBarWidth);
    int count = std::max(1, lv.Count());
    // The lower bound is itself limited to the track, because std::clamp needs its low bound not
    // above its high one, and a short bar can have a track under MinThumb.
    int height = std::clamp(trackHeight * layout.visibleRows / count,
                            std::min(MinThumb, trackHeight), trackHeight);
    int maxTop = MaxTop(layout, lv);
    int y = trackTop + (maxTop > 0 ? (trackHeight - height) * lv.top / maxTop : 0);
    return {layout.bar.left, y, layout.bar.right, y + height};
}

RECT LeftArrow(const Layout& layout) {
    const RECT& b = layout.sideBarRect;
    return {b.left, b.top, b.left + ScrollBarWidth, b.bottom};
}

RECT RightArrow(const Layout& layout) {
    const RECT& b = layout.sideBarRect;
    return {b.right - ScrollBarWidth, b.top, b.right, b.bottom};
}

int MaxLeft(const Layout& layout, const ListView& lv) {
    return std::max(0, ColumnsWidth(lv) - static_cast<int>(layout.rows.right - layout.rows.left));
}

// The same reckoning as Thumb, in pixels of column width instead of items. It uses the clamped
// layout.left, so the thumb agrees with where the columns are drawn.
RECT SideThumb(const Layout& layout, const ListView& lv) {
    const RECT& b = layout.sideBarRect;
    int trackLeft = b.left + ScrollBarWidth;
    int trackWidth = std::max(0, static_cast<int>(b.right - b.left) - 2 * ScrollBarWidth);
    int shown = layout.rows.right - layout.rows.left;
    int total = std::max(1, ColumnsWidth(lv));
    int width = std::clamp(trackWidth * shown / total, std::min(MinThumb, trackWidth), trackWidth);
    int maxLeft = MaxLeft(layout, lv);
    int x = trackLeft + (maxLeft > 0 ? (trackWidth - width) * layout.left / maxLeft : 0);
    return {x, b.top, x + width, b.bottom};
}

void Paint(HWND hwnd, ListView& lv) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Layout layout = LayoutOf(hwnd, lv);
    lv.left = layout.left; // a size or a column changed may have brought the end nearer
    StepFont font(lv.font);
    HGDIOBJ oldFont = SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    // Only the row area is filled here; the header and the bars fill their own ground.
    Fill(dc, layout.rows, Shown(lv.background, COLOR_WINDOW));
    bool ownerDrawn = (StyleOf(hwnd) & LVS_OWNERDRAWFIXED) != 0;
    // Count is asked on every turn because an owner-drawing parent can remove items during
    // WM_DRAWITEM.
    for (int i = lv.top; i < lv.Count(); ++i) {
        RECT row = RowBounds(layout, lv, i);
        // Rows go downwards, so the first one below the area ends the loop, whereas one merely
        // outside the update region is skipped.
        if (row.top >= layout.rows.bottom)
            break;
        RECT shown{};
        if (!IntersectRect(&shown, &row, &ps.rcPaint))
            continue;
        if (ownerDrawn) {
            DrawOwnerRow(hwnd, dc, font.get(), layout, lv, i);
            if (!IsWindow(hwnd)) { // the parent ended the list while drawing
                // The early return keeps the loop from reading lv again for a window that no
                // longer exists; the device context is still put back and released.
                SelectObject(dc, oldFont);
                EndPaint(hwnd, &ps);
                return;
            }
        } else {
            DrawRow(hwnd, dc, layout, lv, i);
        }
    }
    // The header and bars come after the rows on purpose: a wide row runs on under the vertical
    // bar and a cut-off last row under the side bar, and these cover the excess.
    if (layout.headerHeight > 0)
        DrawHeader(dc, layout, lv);
    if (layout.scrollBar)
        DrawScrollBar(dc, layout, lv);
    if (layout.sideBar)
        DrawSideBar(dc, layout, lv);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void InvalidateRow(HWND hwnd, const ListView& lv, int index) {
    if (!lv.Valid(index))
        return;
    Layout layout = LayoutOf(hwnd, lv);
    RECT row = RowBounds(layout, lv, index);
    // Widened to the edge of the row area, so that the space right of the last column is repainted
    // too.
    row.right = std::max(row.right, layout.rows.right);
    RECT shown{};
    if (IntersectRect(&shown, &row, &layout.rows))
        InvalidateRect(hwnd, &shown, FALSE);
}

// Any top may be asked for; it is clamped to the scroll range. The result tells whether the list
// moved, and only then is it repainted.
bool ScrollTo(HWND hwnd, ListView& lv, int top) {
    Layout layout = LayoutOf(hwnd, lv);
    top = std::clamp(top, 0, MaxTop(layout, lv));
    if (top == lv.top)
        return false;
    lv.top = top;
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

bool ScrollSideways(HWND hwnd, ListView& lv, int left) {
    Layout layout = LayoutOf(hwnd, lv);
    left = std::clamp(left, 0, MaxLeft(layout, lv));
    // Both values are compared because lv.left may be out of date. If it is 80 while the range has
    // shrunk to 50, asking for 60 gives 50: that is where the columns are shown, but it still has
    // to be stored.
    if (left == layout.left && left == lv.left)
        return false;
    lv.left = left;
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

// Scrolls as little as possible: with top 0 and 5 visible rows, item 7 makes the top 3, so rows 3
// to 7 show. An item already in view moves nothing. Where not even one row fits, the item itself
// becomes the top.
void EnsureVisible(HWND hwnd, ListView& lv, int index) {
    Layout layout = LayoutOf(hwnd, lv);
    if (index < lv.top)
        ScrollTo(hwnd, lv, index);
    else if (index >= lv.top + std::max(1, layout.visibleRows))
        ScrollTo(hwnd, lv, index - std::max(1, layout.visibleRows) + 1);
}

} // namespace ce::detail::list_view
