#pragma once
// The holder of an owner-drawn currency list (the picker's and the currency
// list page's): each item's data value is its CurrencyRecord, and the rows
// are drawn here, alternate rows shaded, euro-zone currencies bold and blue,
// the focused row highlighted.

#include <cstdint>

#include "holders/window_holder.h"
#include "platform/windows.h"

// The shade of odd rows and the colour of euro-zone rows' text.
constexpr COLORREF ShadedRowColour = RGB(0xF7, 0xF8, 0xF3);
constexpr COLORREF EuroZoneTextColour = RGB(0x37, 0x6E, 0xA5);
// The item state bits SelectItem sets or clears: selected and 0x20.
constexpr UINT SelectItemBits = 0x22;

class ListViewHolder : public WindowHolder {
public:
    explicit ListViewHolder(HINSTANCE instance, std::uint16_t columnCount = 4)
        : WindowHolder(instance), columnCount(columnCount) {}

    // The text of one cell; the list's answer.
    virtual LRESULT SetItemText(int item, int subItem, LPCWSTR text);
    // Sets or clears the item's SelectItemBits; false when the list refuses.
    // A list that keeps its selection shown gets the item drawn again.
    virtual bool SelectItem(int item, bool select);
    // Draws one row of the list on WM_DRAWITEM.
    virtual void DrawItem(const DRAWITEMSTRUCT& drawItem);
    // The item's state bits under the mask; the list's answer.
    virtual LRESULT SetItemState(int item, UINT state, UINT mask);

    // A WM_DRAWITEM of the held list, while it lives, is drawn here (true);
    // any other message, and another control's drawing, is left to the
    // caller (false).
    bool HandleDrawItem(UINT message, const DRAWITEMSTRUCT* drawItem);

    std::int32_t currentItem = -1; // the item its owner remembers
    std::uint16_t columnCount;     // columns the rows show
};
