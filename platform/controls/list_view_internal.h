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

// The stylus's current gesture on the control.
enum class Gesture { None, Rows, Thumb };

struct ListView {
    std::vector<Column> columns;
    std::vector<Item> items;
    int selectionMark = -1;
    int top = 0; // first row shown
    DWORD exStyle = 0;
    HFONT font = nullptr;
    mutable int cellHeight = 0; // the font's, measured when first needed
    COLORREF background = CLR_INVALID;
    COLORREF text = CLR_INVALID;
    COLORREF textBackground = CLR_INVALID;

    Gesture gesture = Gesture::None;
    int thumbGrab = 0;       // pixels from the thumb's top to the pen
    bool stylusSelected = false;
    int lastTapItem = -1;    // for telling a double tap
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

// --- geometry (list_view_paint.cpp) ---
struct Layout {
    RECT client{0, 0, 0, 0};
    int headerHeight = 0;
    int rowHeight = 1;
    bool scrollBar = false;
    RECT rows{0, 0, 0, 0};   // where rows are shown (below the header, left of the bar)
    RECT bar{0, 0, 0, 0};    // the scroll bar, empty when the rows fit
    int visibleRows = 0;     // whole rows that fit
};
Layout LayoutOf(HWND hwnd, const ListView& lv);
int ColumnsWidth(const ListView& lv);
RECT RowBounds(const Layout& layout, const ListView& lv, int index);
RECT CellBounds(const Layout& layout, const ListView& lv, int index, int column);
int RowAt(const Layout& layout, const ListView& lv, POINT p);
int ColumnAt(const ListView& lv, int x);
// The scroll bar's parts: the two arrow boxes and the thumb.
RECT UpArrow(const Layout& layout);
RECT DownArrow(const Layout& layout);
RECT Thumb(const Layout& layout, const ListView& lv);
int MaxTop(const Layout& layout, const ListView& lv);

void Paint(HWND hwnd, ListView& lv);
void InvalidateRow(HWND hwnd, const ListView& lv, int index);
// Scrolls so the first row shown is `top` (kept in range); true when it moved.
bool ScrollTo(HWND hwnd, ListView& lv, int top);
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
void OnTimer(HWND hwnd, UINT_PTR id);

} // namespace ce::detail::list_view
