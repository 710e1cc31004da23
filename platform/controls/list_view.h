/*
 * Defines the vocabulary a program and a list view use to talk to each other. Requests travel
 * through SendMessage as LVM_ numbers, with an index or flag in WPARAM and a value or record
 * pointer in LPARAM; replies come back as the return value or in the same record. The control's
 * own events go to its parent as WM_NOTIFY codes with records that begin with an NMHDR. The inline
 * functions at the end keep no state: they pack arguments for one message and narrow its result.
 */
#pragma once
// The list view control (class "SysListView32"): styles, messages, notifications
// and the records they carry. Text is UTF-16, so each message's generic name is
// its wide form.

#include "platform/controls/common_controls.h"
#include "platform/types.h"
#include "platform/windowing/window.h"

// Window styles.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The view types are values of a two-bit field, not separate flags: LVS_LIST (3) contains the bits
// of both LVS_REPORT (1) and LVS_SMALLICON (2). Compare (style & LVS_TYPEMASK) == LVS_REPORT,
// because style & LVS_REPORT is also nonzero for LVS_LIST.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
// Zero, so there is no bit to test: top alignment is the absence of LVS_ALIGNLEFT.
constexpr DWORD LVS_ALIGNTOP = 0x0000;
constexpr DWORD LVS_ALIGNLEFT = 0x0800;
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
// Stops a header tap from sending LVN_COLUMNCLICK; dragging a divider to resize a column still
// works.
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// Extended list view styles (LVM_SETEXTENDEDLISTVIEWSTYLE).
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x00000002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
// When the pen lifts after choosing a row, this style starts a 300 ms timer, whose WM_TIMER
// commits the choice.
constexpr DWORD LVS_EX_TRACKSELECT = 0x00000008;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x00000040;
constexpr DWORD LVS_EX_TWOCLICKACTIVATE = 0x00000080;

// Messages.
constexpr UINT LVM_FIRST = 0x1000;
// Offsets are fixed message numbers with gaps between them, so never renumber to close a gap. For
// example, LVM_GETITEMW is 0x1000 + 75 = 0x104B.
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_GETVIEWRECT = LVM_FIRST + 34;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
constexpr UINT LVM_FINDITEMW = LVM_FIRST + 83;
constexpr UINT LVM_GETCOLUMNW = LVM_FIRST + 95;
constexpr UINT LVM_SETCOLUMNW = LVM_FIRST + 96;
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;
// Each generic name has the same value as its wide form, so one switch cannot have a case for
// both.
constexpr UINT LVM_GETITEM = LVM_GETITEMW;
constexpr UINT LVM_SETITEM = LVM_SETITEMW;
constexpr UINT LVM_INSERTITEM = LVM_INSERTITEMW;
constexpr UINT LVM_FINDITEM = LVM_FINDITEMW;
constexpr UINT LVM_GETCOLUMN = LVM_GETCOLUMNW;
constexpr UINT LVM_SETCOLUMN = LVM_SETCOLUMNW;
constexpr UINT LVM_INSERTCOLUMN = LVM_INSERTCOLUMNW;
constexpr UINT LVM_GETITEMTEXT = LVM_GETITEMTEXTW;
constexpr UINT LVM_SETITEMTEXT = LVM_SETITEMTEXTW;

// Notifications (WM_NOTIFY codes).
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
// The record carries -1 in iItem and the tapped column's index in iSubItem. A divider tapped
// without being moved reports the column under the pen.
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
// Sent for a second tap on the same row within 500 ms, ahead of NM_DBLCLK, and for Enter when an
// item has the focus.
constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
// Sent before the list acts on the key, even when the list is empty. The parent may destroy the
// list while handling it; the list checks for that before moving the focus.
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;

// Item fields that count (LVITEM::mask).
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIF_INDENT = 0x0010;
constexpr UINT LVIF_NORECOMPUTE = 0x0800;

// Item state bits.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_ACTIVATING = 0x0020;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
// A four-bit image index rather than flags: shift it by 12, so state image 2 is 0x2000. The
// overlay index above works the same way with a shift of 8.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

// LVM_GETNEXTITEM's relations and states.
constexpr UINT LVNI_ALL = 0x0000;
// The four state filters have the same values as their LVIS_ counterparts.
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_CUT = 0x0004;
constexpr UINT LVNI_DROPHILITED = 0x0008;
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;
constexpr UINT LVNI_TOLEFT = 0x0400;
constexpr UINT LVNI_TORIGHT = 0x0800;

// Column fields that count (LVCOLUMN::mask).
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_IMAGE = 0x0010;
constexpr UINT LVCF_ORDER = 0x0020;

// Column text alignment (LVCOLUMN::fmt).
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
// Alignment is a two-bit value, so mask fmt and compare; LVCFMT_LEFT is zero and cannot be tested
// as a bit.
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// LVM_GETITEMRECT's portions (RECT::left on the way in).
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// LVM_HITTEST's answers (LVHITTESTINFO::flags).
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
// Shares 0x0008 with LVHT_ONITEMSTATEICON and so also overlaps LVHT_ONITEM (0x000E). The bit alone
// cannot tell a state icon from a point above the list.
constexpr UINT LVHT_ABOVE = 0x0008;
constexpr UINT LVHT_BELOW = 0x0010;
constexpr UINT LVHT_TORIGHT = 0x0020;
constexpr UINT LVHT_TOLEFT = 0x0040;

// LVM_FINDITEM's ways of finding (LVFINDINFO::flags).
constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
constexpr UINT LVFI_PARTIAL = 0x0008;
constexpr UINT LVFI_WRAP = 0x0020;

// LVM_SETCOLUMNWIDTH's automatic widths.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// Text and image supplied later by the parent (not kept by the control).
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<std::intptr_t>(-1)))
// A marker, not an address: compare against it before reading any text through the pointer. It has
// to be a macro because a constexpr initializer cannot contain reinterpret_cast.
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
constexpr int I_IMAGECALLBACK = -1;

// One item or sub-item, for the item messages; mask says which fields count.
struct LVITEMW {
    // Zero selects no fields, so set the matching LVIF_ bit along with each field filled in.
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    // Names the bits of state that count. A bit set here but clear in state is turned off: state 0
    // with LVIS_SELECTED here deselects.
    UINT stateMask = 0;
    LPWSTR pszText = nullptr;
    // Room in the caller's buffer when text is read, in UTF-16 units rather than bytes: 260 for a
    // char16_t[260], which occupies 520 bytes.
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
    int iIndent = 0;
};
using LVITEM = LVITEMW;
using LPLVITEM = LVITEM*;

// One column, for the column messages; mask says which fields count.
struct LVCOLUMNW {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    LPWSTR pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
    int iImage = 0;
    int iOrder = 0;
};
using LVCOLUMN = LVCOLUMNW;
using LPLVCOLUMN = LVCOLUMN*;

// LVM_HITTEST and LVM_SUBITEMHITTEST: a client point in, the item out.
struct LVHITTESTINFO {
    POINT pt{0, 0};
    UINT flags = 0;
    // Starts at -1 because 0 is a valid item.
    int iItem = -1;
    int iSubItem = 0;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

// LVM_FINDITEM: what to look for.
struct LVFINDINFOW {
    UINT flags = 0;
    LPCWSTR psz = nullptr;
    LPARAM lParam = 0;
    POINT pt{0, 0};
    UINT vkDirection = 0;
};
using LVFINDINFO = LVFINDINFOW;

// What the item notifications point at (LVN_ITEMCHANGED, LVN_COLUMNCLICK, ...).
struct NMLISTVIEW {
    // Must stay first: the parent receives a pointer to the NMHDR, checks its code, then casts to
    // the full record. Create the record with {} so that the header is zeroed too.
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using NM_LISTVIEW = NMLISTVIEW;

// What LVN_ITEMACTIVATE points at.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    // The column under the pen for a double tap, or 0 when there is none; Enter also gives 0, with
    // ptAction at {0, 0}.
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

// What LVN_KEYDOWN points at.
struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN*;

// LVM_SORTITEMS' comparison: the two items' data values and the caller's value;
// negative when the first goes before the second.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortParam);

// The usual shorthands for the messages above.
inline int ListView_GetItemCount(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
}
// Only state and stateMask are filled in, since this message does not consult LVITEM::mask.
// Passing a local's address works because SendMessage returns only after the message is handled.
// An item of -1 means all items.
inline BOOL ListView_SetItemState(HWND list, int item, UINT state, UINT mask) {
    LVITEM lvi;
    lvi.state = state;
    lvi.stateMask = mask;
    return static_cast<BOOL>(SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                                         reinterpret_cast<LPARAM>(&lvi)));
}
// Returns just the bits asked for: with LVIS_SELECTED the answer is 2 or 0.
inline UINT ListView_GetItemState(HWND list, int item, UINT mask) {
    return static_cast<UINT>(SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
}
// The search begins after start, so -1 includes item 0, and the result is -1 when nothing matches.
// Feeding each result back as start walks all the selected items.
inline int ListView_GetNextItem(HWND list, int start, UINT flags) {
    return static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
inline DWORD ListView_SetExtendedListViewStyle(HWND list, DWORD style) {
    // A WPARAM of 0 means that style replaces the whole set: passing only LVS_EX_FULLROWSELECT
    // drops LVS_EX_GRIDLINES. To add one style, read the current set and OR it in. The previous
    // set is returned.
    return static_cast<DWORD>(SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
}
inline int ListView_GetSelectionMark(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETSELECTIONMARK, 0, 0));
}
inline BOOL ListView_GetItemRect(HWND list, int item, RECT* rect, int portion) {
    // The message reads the wanted LVIR_ portion from left, then overwrites the rectangle with the
    // answer, so left must be set again before every call.
    if (rect != nullptr)
        rect->left = portion;
    return static_cast<BOOL>(SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                                         reinterpret_cast<LPARAM>(rect)));
}
inline BOOL ListView_EnsureVisible(HWND list, int item, BOOL partialOk) {
    return static_cast<BOOL>(
        SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk));
}
