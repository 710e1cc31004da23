// The tab control: a strip of labelled tabs along the top or the bottom edge
// and a framed display area above or below it, where the program shows the
// page of the selected tab (the pages are the control's child windows).

#include "platform/controls/tab_control.h"

#include "platform/controls/common_controls_state.h"
#include "platform/controls/system_classes.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ce::detail::ControlStates;

constexpr int TabPadding = 6;   // pixels each side of a label
constexpr int StripPadding = 6; // pixels added to the font's cell for the strip
constexpr int Frame = 1;        // the display area's frame line
constexpr int FocusInset = 2;   // the focus ring inside the focused tab

// The image and state are kept for the program to read back; drawing uses the text alone.
struct Tab {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

// Both selected and focused are positions in tabs, or -1 for none, so whatever inserts or removes
// a tab has to shift them along with it.
struct TabControl {
    std::vector<Tab> tabs;
    int selected = -1;
    int focused = -1;
    HFONT font = nullptr;
};

ControlStates<TabControl>& Records() {
    static ControlStates<TabControl> records;
    return records;
}

bool AlongBottom(HWND hwnd) {
    return (GetWindowLong(hwnd, GWL_STYLE) & TCS_BOTTOM) != 0;
}

// Measured from the current font on each call, so a new font moves the tabs, the display area and
// the hit testing together.
int StripHeight(const TabControl& tc) {
    return ce::detail::FontCellHeight(tc.font) + StripPadding;
}

// Display area of a rectangle the size of the control (either coordinates).
RECT DisplayArea(HWND hwnd, const TabControl& tc, RECT r) {
    // With a strip of 20, a control of 100 by 100 has its display area from 1,21 to 99,99 with the
    // tabs on top, and from 1,1 to 99,79 with them at the bottom.
    int strip = StripHeight(tc);
    if (AlongBottom(hwnd))
        r.bottom -= strip;
    else
        r.top += strip;
    InflateRect(&r, -Frame, -Frame);
    // In a control too small for the strip and frame the area shrinks to nothing instead of
    // turning inside out.
    if (r.bottom < r.top)
        r.bottom = r.top;
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

// The reverse of DisplayArea: adds the frame and the strip, so a program can find the control size
// for a page it wants to show. The two undo each other unless DisplayArea had to cut a side to
// zero.
RECT WindowAreaFor(HWND hwnd, const TabControl& tc, RECT r) {
    InflateRect(&r, Frame, Frame);
    int strip = StripHeight(tc);
    if (AlongBottom(hwnd))
        r.bottom += strip;
    else
        r.top -= strip;
    return r;
}

// Each tab's rectangle in client coordinates, left to right.
std::vector<RECT> TabRects(HWND hwnd, const TabControl& tc) {
    RECT client;
    GetClientRect(hwnd, &client);
    int strip = StripHeight(tc);
    int top = AlongBottom(hwnd) ? client.bottom - strip : 0;
    ce::detail::StepFont font(tc.font);
    // A memory context of its own serves for measuring, so that the tabs can be found outside
    // painting as well, for a tap or a message.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.get());
    std::vector<int> widths;
    int total = 0;
    for (const Tab& t : tc.tabs) {
        SIZE size{0, 0};
        GetTextExtentPoint32(dc, t.text.c_str(), static_cast<int>(t.text.size()), &size);
        widths.push_back(static_cast<int>(size.cx) + 2 * TabPadding);
        total += widths.back();
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // Tabs that would not fit in one row share the width in proportion, so
    // every tab stays on the screen to be tapped.
    int available = static_cast<int>(client.right);
    std::vector<RECT> out;
    int x = 0, natural = 0;
    for (int w : widths) {
        natural += w;
        // The running sum is scaled, not each width, so rounding does not add up and the last tab
        // ends exactly at the edge. Three tabs of 50 in a width of 100 end at 33, 66 and 100,
        // without gaps because each starts where the one before ended.
        int right = total > available && total > 0 ? natural * available / total : natural;
        out.push_back({x, top, right, top + strip});
        x = right;
    }
    return out;
}

// Uses the same rectangles as Paint, so a tap finds the tab that is drawn there. The display area
// and the empty end of the strip give -1.
int TabAt(HWND hwnd, const TabControl& tc, POINT p) {
    auto rects = TabRects(hwnd, tc);
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p))
            return static_cast<int>(i);
    return -1;
}

void DrawTab(HDC dc, const Tab& t, RECT r, bool selected, bool bottom) {
    // The selected tab is part of the page: it shares the page's colour and
    // has no line between them.
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_WINDOW : COLOR_BTNFACE));
    HBRUSH line = GetSysColorBrush(COLOR_WINDOWFRAME);
    RECT left{r.left, r.top, r.left + 1, r.bottom};
    RECT right{r.right - 1, r.top, r.right, r.bottom};
    // The outer edge faces away from the page and the inner one towards it; with the tabs at the
    // bottom the two change places.
    RECT outer = bottom ? RECT{r.left, r.bottom - 1, r.right, r.bottom}
                        : RECT{r.left, r.top, r.right, r.top + 1};
    RECT inner = bottom ? RECT{r.left, r.top, r.right, r.top + 1}
                        : RECT{r.left, r.bottom - 1, r.right, r.bottom};
    FillRect(dc, &left, line);
    FillRect(dc, &right, line);
    FillRect(dc, &outer, line);
    if (!selected)
        FillRect(dc, &inner, line);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, t.text.c_str(), static_cast<int>(t.text.size()), &r,
             DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

// Paints the whole control from back to front: the strip's ground, the framed page, the tabs and
// last the focus ring. Since the first fill covers all of the client area, WM_ERASEBKGND has
// nothing to do.
void Paint(HWND hwnd, TabControl& tc) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    bool bottom = AlongBottom(hwnd);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT page = DisplayArea(hwnd, tc, client);
    RECT framed = page;
    // Grown back from the page by the frame's width, so the line lies just outside the area that
    // programs are told they may use.
    InflateRect(&framed, Frame, Frame);
    FrameRect(dc, &framed, GetSysColorBrush(COLOR_WINDOWFRAME));
    FillRect(dc, &page, GetSysColorBrush(COLOR_WINDOW));
    ce::detail::StepFont font(tc.font);
    HGDIOBJ old = SelectObject(dc, font.get());
    auto rects = TabRects(hwnd, tc);
    for (std::size_t i = 0; i < rects.size(); ++i)
        DrawTab(dc, tc.tabs[i], rects[i], static_cast<int>(i) == tc.selected, bottom);
    // Reached by the keyboard, the tab row shows where the arrows start from.
    if (GetFocus() == hwnd && tc.focused >= 0 && tc.focused < static_cast<int>(rects.size())) {
        // The ring is drawn only while the control has the focus, so gaining or losing it must
        // cause a repaint.
        RECT ring = rects[static_cast<std::size_t>(tc.focused)];
        InflateRect(&ring, -FocusInset, -FocusInset);
        DrawFocusRect(dc, &ring);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The size counts the terminator: into a buffer of 4, "Pages" goes as "Pag" and a null. Text that
// is too long is cut without notice, and a missing or empty buffer is left alone.
void CopyText(const std::u16string& text, LPWSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
}

// Changes only what the mask names, so TCM_SETITEMW can set one field and keep the others; on a
// new tab the rest stay at their defaults.
void Assign(Tab& t, const TCITEM& item) {
    if ((item.mask & TCIF_TEXT) && item.pszText != nullptr)
        t.text = item.pszText;
    if (item.mask & TCIF_IMAGE)
        t.image = item.iImage;
    if (item.mask & TCIF_PARAM)
        t.param = item.lParam;
    // Only bits in dwStateMask change: state 5 with mask 3 and new bits 2 keeps the 4, takes the 2
    // and becomes 6.
    if (item.mask & TCIF_STATE)
        t.state = (t.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

LRESULT Insert(HWND hwnd, TabControl& tc, int index, const TCITEM* item) {
    if (item == nullptr || index < 0)
        return -1;
    // A position past the end appends the tab.
    index = std::min(index, static_cast<int>(tc.tabs.size()));
    Tab t;
    Assign(t, *item);
    tc.tabs.insert(tc.tabs.begin() + index, std::move(t));
    // A tab at or after the new one moves right, so its number grows: with tab 2 selected,
    // inserting at 2 makes it 3. A value of -1 stays, as index is not negative here, so inserting
    // the first tab does not select it.
    if (tc.selected >= index)
        ++tc.selected;
    if (tc.focused >= index)
        ++tc.focused;
    Redraw(hwnd);
    return index;
}

LRESULT Delete(HWND hwnd, TabControl& tc, int index) {
    if (index < 0 || index >= static_cast<int>(tc.tabs.size()))
        return FALSE;
    tc.tabs.erase(tc.tabs.begin() + index);
    // Deleting the selected tab leaves none selected: no neighbour takes over and the parent is
    // not notified. If a later tab was selected its number drops by one, so it stays the same tab.
    if (tc.selected == index)
        tc.selected = -1;
    else if (tc.selected > index)
        --tc.selected;
    if (tc.focused == index)
        tc.focused = -1;
    else if (tc.focused > index)
        --tc.focused;
    Redraw(hwnd);
    return TRUE;
}

LRESULT GetItem(const TabControl& tc, int index, TCITEM* item) {
    if (item == nullptr || index < 0 || index >= static_cast<int>(tc.tabs.size()))
        return FALSE;
    const Tab& t = tc.tabs[static_cast<std::size_t>(index)];
    // The text goes into the caller's own buffer, whose size is cchTextMax, and the item's text
    // pointer is not replaced.
    if (item->mask & TCIF_TEXT)
        CopyText(t.text, item->pszText, item->cchTextMax);
    if (item->mask & TCIF_IMAGE)
        item->iImage = t.image;
    if (item->mask & TCIF_PARAM)
        item->lParam = t.param;
    if (item->mask & TCIF_STATE)
        item->dwState = t.state & item->dwStateMask;
    return TRUE;
}

// The program's own selection, which sends no notifications, unlike Choose. It returns the tab
// selected before; -1 means either that there was none or that the index was out of range.
LRESULT SetCurSel(HWND hwnd, TabControl& tc, int index) {
    if (index < 0 || index >= static_cast<int>(tc.tabs.size()))
        return -1;
    int previous = tc.selected;
    tc.selected = index;
    tc.focused = index;
    if (previous != index)
        Redraw(hwnd);
    return previous;
}

// The user's choice of a tab: the parent may refuse it while the old page is
// still shown, and hears of it once the new tab is selected.
void Choose(HWND hwnd, TabControl& tc, int index) {
    // Tapping the tab already selected ends here, so the parent hears nothing of it.
    if (index < 0 || index == tc.selected)
        return;
    NMHDR changing{};
    changing.code = TCN_SELCHANGING;
    // Any answer but 0 to TCN_SELCHANGING keeps the old tab. At this point selected has not
    // changed, so the parent can still ask which page it is leaving.
    if (ce::detail::NotifyParent(hwnd, changing) != 0)
        return;
    // The parent ran its own code in the notification and may have destroyed the control or
    // deleted tabs, so both are checked again before tc is used.
    if (!IsWindow(hwnd) || index >= static_cast<int>(tc.tabs.size()))
        return;
    // Stored before TCN_SELCHANGE goes out, because a parent typically answers that by asking for
    // the current selection. Nothing here touches tc after that last notification.
    tc.selected = index;
    tc.focused = index;
    Redraw(hwnd);
    NMHDR change{};
    change.code = TCN_SELCHANGE;
    ce::detail::NotifyParent(hwnd, change);
}

void OnPenDown(HWND hwnd, TabControl& tc, LPARAM lParam) {
    // The coordinates are taken as signed values.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = TabAt(hwnd, tc, p);
    if (index < 0)
        return;
    // Only a tap on a tab takes the focus, even when that tab is already selected; TCS_FOCUSNEVER
    // prevents it. The focus moves before the parent is asked about the change.
    if (!(GetWindowLong(hwnd, GWL_STYLE) & TCS_FOCUSNEVER))
        SetFocus(hwnd);
    Choose(hwnd, tc, index);
}

// The arrows select the neighbouring tab straight away, by way of Choose, so the parent can refuse
// as it can for a tap. They stop at both ends instead of wrapping round. With nothing selected and
// at least two tabs, Right selects tab 0.
void OnKey(HWND hwnd, TabControl& tc, WPARAM key) {
    int count = static_cast<int>(tc.tabs.size());
    if (count == 0)
        return;
    int from = tc.selected < 0 ? 0 : tc.selected;
    if (key == VK_LEFT && from > 0)
        Choose(hwnd, tc, from - 1);
    if (key == VK_RIGHT && from + 1 < count)
        Choose(hwnd, tc, tc.selected < 0 ? 0 : from + 1);
}

LRESULT HitTest(HWND hwnd, const TabControl& tc, TCHITTESTINFO* info) {
    if (info == nullptr)
        return -1;
    int index = TabAt(hwnd, tc, info->pt);
    // The whole tab counts as its label, padding included.
    info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
    return index;
}

LRESULT ItemRect(HWND hwnd, const TabControl& tc, int index, RECT* out) {
    if (out == nullptr || index < 0 || index >= static_cast<int>(tc.tabs.size()))
        return FALSE;
    *out = TabRects(hwnd, tc)[static_cast<std::size_t>(index)];
    return TRUE;
}

} // namespace

LRESULT ce::detail::TabControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        // The record is set up in the window's first message here, before any other handler asks
        // for it.
        Records().Fresh(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        Records().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd, Records().Of(hwnd));
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole control
    case WM_SETFONT:
        Records().Of(hwnd).font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the redraw flag.
        if (LOWORD(static_cast<DWORD_PTR>(lParam)) != 0)
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Records().Of(hwnd).font);
    case WM_LBUTTONDOWN:
        OnPenDown(hwnd, Records().Of(hwnd), lParam);
        return 0;
    case WM_KEYDOWN:
        OnKey(hwnd, Records().Of(hwnd), wParam);
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog manager to leave the arrow keys to this control; otherwise they would
        // move between controls and OnKey would not see them.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw(hwnd); // the focus ring comes and goes
        return 0;
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(Records().Of(hwnd).tabs.size());
    case TCM_INSERTITEMW:
        return Insert(hwnd, Records().Of(hwnd), static_cast<int>(wParam),
                      reinterpret_cast<const TCITEM*>(lParam));
    case TCM_SETITEMW: {
        auto& tc = Records().Of(hwnd);
        auto* item = reinterpret_cast<const TCITEM*>(lParam);
        int index = static_cast<int>(wParam);
        if (item == nullptr || index < 0 || index >= static_cast<int>(tc.tabs.size()))
            return FALSE;
        Assign(tc.tabs[static_cast<std::size_t>(index)], *item);
        Redraw(hwnd);
        return TRUE;
    }
    case TCM_GETITEMW:
        return GetItem(Records().Of(hwnd), static_cast<int>(wParam),
                       reinterpret_cast<TCITEM*>(lParam));
    case TCM_DELETEITEM:
        return Delete(hwnd, Records().Of(hwnd), static_cast<int>(wParam));
    case TCM_DELETEALLITEMS: {
        auto& tc = Records().Of(hwnd);
        tc.tabs.clear();
        // With no tabs left, any other position would point outside the list.
        tc.selected = tc.focused = -1;
        Redraw(hwnd);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return Records().Of(hwnd).selected;
    case TCM_SETCURSEL:
        return SetCurSel(hwnd, Records().Of(hwnd), static_cast<int>(wParam));
    case TCM_GETCURFOCUS:
        return Records().Of(hwnd).focused;
    case TCM_SETCURFOCUS:
        // Moving the focus by message also selects the tab, again without notifying the parent.
        SetCurSel(hwnd, Records().Of(hwnd), static_cast<int>(wParam));
        return 0;
    case TCM_GETROWCOUNT:
        // There is one row however many tabs there are, since TabRects narrows them to fit.
        return 1;
    case TCM_HITTEST:
        return HitTest(hwnd, Records().Of(hwnd), reinterpret_cast<TCHITTESTINFO*>(lParam));
    case TCM_GETITEMRECT:
        return ItemRect(hwnd, Records().Of(hwnd), static_cast<int>(wParam),
                        reinterpret_cast<RECT*>(lParam));
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr)
            return 0;
        // A nonzero wParam turns a wanted display area into the control's rectangle, and zero does
        // the opposite. The caller's rectangle is overwritten with the result; the control itself
        // is not resized.
        const auto& tc = Records().Of(hwnd);
        *r = wParam != 0 ? WindowAreaFor(hwnd, tc, *r) : DisplayArea(hwnd, tc, *r);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
