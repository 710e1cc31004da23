#pragma once
// The list view's own record and the parts its files share: the items and
// columns (list_view.cpp), where things are and how they are drawn
// (list_view_paint.cpp), and the stylus and keys (list_view_input.cpp).

#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"

#include <string>
#include <vector>

namespace ce::detail::list_view {

struct Column {
    std::u16string text;
    int width = 0;
    int format = LVCFMT_LEFT;
    int subItem = 0;
};

struct Item {
    std::vector<std::u16string> texts; // by sub-item; missing ones are empty
    UINT state = 0;
    LPARAM param = 0;
    int image = 0;
    const std::u16string& Text(int subItem) const;
};

// The stylus's current gesture on the control: choosing rows, dragging a
// scroll bar's thumb, pressing a header item, or dragging the divider after
// a column to change its width.
enum class Gesture { None, Rows, Thumb, SideThumb, Header, Divider };

struct ListView {
    std::vector<Column> columns;
    std::vector<Item> items;
    int selectionMark = -1;
    int top = 0;  // first row shown
    int left = 0; // pixels of the columns scrolled out on the left
    DWORD exStyle = 0;
    HFONT font = nullptr;
    mutable int cellHeight = 0; // the font's, measured when first needed
    COLORREF background = CLR_INVALID;
    COLORREF text = CLR_INVALID;
    COLORREF textBackground = CLR_INVALID;

    Gesture gesture = Gesture::None;
    int thumbGrab = 0;     // pixels from the thumb's top (or left) edge to the pen
    int headerColumn = -1; // the header item pressed, or the column whose divider is dragged
    int dividerGrab = 0;   // pixels from the divider to the pen
    bool dividerMoved = false;
    bool stylusSelected = false;
    bool penFocusing = false; // the focus comes with a pen down, which chooses the row itself
    int lastTapItem = -1;     // for telling a double tap
    DWORD lastTapTime = 0;

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
};

ListView& Of(HWND hwnd);

// The timer by which a list with track selection commits a row the stylus
// chose, and how long after the tap it comes.
inline constexpr UINT_PTR TrackTimerId = 0x4C56;
inline constexpr UINT TrackDelayMs = 300;
// Two taps on one row within this time are a double tap.
inline constexpr DWORD DoubleTapMs = 500;
inline constexpr int ScrollBarWidth = 13;
// How far from a divider between header items the pen still takes it, and
// how many pixels an arrow of the horizontal scroll bar moves the columns.
inline constexpr int DividerReach = 3;
inline constexpr int SideStep = 8;

// --- geometry (list_view_paint.cpp) ---
struct Layout {
    RECT client{0, 0, 0, 0};
    int headerHeight = 0;
    int rowHeight = 1;
    bool scrollBar = false;
    bool sideBar = false;  // the horizontal scroll bar, when the columns are wider than the rows
    RECT rows{0, 0, 0, 0}; // where rows are shown (below the header, left of and above the bars)
    RECT bar{0, 0, 0, 0};  // the vertical scroll bar, empty when the rows fit
    RECT sideBarRect{0, 0, 0, 0}; // the horizontal one, empty when the columns fit
    int visibleRows = 0;          // whole rows that fit
    int left = 0;                 // the list's horizontal scroll, kept in range
};
Layout LayoutOf(HWND hwnd, const ListView& lv);
int ColumnsWidth(const ListView& lv);
RECT RowBounds(const Layout& layout, const ListView& lv, int index);
RECT CellBounds(const Layout& layout, const ListView& lv, int index, int column);
int RowAt(const Layout& layout, const ListView& lv, POINT p);
// The column under a client x, counting the horizontal scroll.
int ColumnAt(const Layout& layout, const ListView& lv, int x);
// The column whose right-hand divider in the header is within reach of a
// client x, or -1.
int DividerAt(const Layout& layout, const ListView& lv, int x);
// The scroll bar's parts: the two arrow boxes and the thumb.
RECT UpArrow(const Layout& layout);
RECT DownArrow(const Layout& layout);
RECT Thumb(const Layout& layout, const ListView& lv);
int MaxTop(const Layout& layout, const ListView& lv);
// The horizontal scroll bar's parts.
RECT LeftArrow(const Layout& layout);
RECT RightArrow(const Layout& layout);
RECT SideThumb(const Layout& layout, const ListView& lv);
int MaxLeft(const Layout& layout, const ListView& lv);

void Paint(HWND hwnd, ListView& lv);
void InvalidateRow(HWND hwnd, const ListView& lv, int index);
// Scrolls so the first row shown is `top` (kept in range); true when it moved.
bool ScrollTo(HWND hwnd, ListView& lv, int top);
// Scrolls the columns sideways so `left` pixels are out on the left (kept in
// range); the header moves with them. True when they moved.
bool ScrollSideways(HWND hwnd, ListView& lv, int left);
void EnsureVisible(HWND hwnd, ListView& lv, int index);

// --- items (list_view.cpp) ---
// Changes the item's state bits under the mask, keeping one focused item and,
// in a single-selection list, one selected item; tells the parent.
bool SetState(HWND hwnd, ListView& lv, int index, UINT state, UINT mask);
// Makes the item the only selected one and the focused one, and the mark.
void SelectOnly(HWND hwnd, ListView& lv, int index);
void Notify(HWND hwnd, UINT code, int item, int subItem, POINT at = {0, 0});

// --- input (list_view_input.cpp) ---
void OnPenDown(HWND hwnd, ListView& lv, POINT p);
void OnPenMove(HWND hwnd, ListView& lv, POINT p);
void OnPenUp(HWND hwnd, ListView& lv, POINT p);
void OnKeyDown(HWND hwnd, ListView& lv, UINT key);
// The focus arrived (by Tab or from the program): a list with nothing
// selected selects its focused row, or its first, so the keys have a row to
// act on and the focus shows.
void OnFocus(HWND hwnd, ListView& lv);
void OnTimer(HWND hwnd, UINT_PTR id);

} // namespace ce::detail::list_view
