// The drop-down list combo box: a field showing the chosen item with an arrow
// button, and a list that a tap drops below it. The list is a top-level popup
// of the program (so it may reach outside a dialog) holding the stylus while
// it is open: a tap on an item chooses it, a tap anywhere else closes it.

#include "platform/controls/combo_box.h"

#include "platform/controls/system_classes.h"
#include "platform/controls/text_control_state.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/link/device_link.h"
#include "platform/windowing/ui_style.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Runs two windows over one shared Combo record: ComboBoxProc serves the field, ListProc the popup
// list, which finds the record through the field's handle in its user data. OpenList sizes and
// places the popup, gives it the capture and shows it; CloseList takes it down, stores the choice
// and tells the parent. A non-null list handle in the record means open, and keys and item
// messages act differently by it. Notices run the parent's code, which may destroy the box, so the
// record is held by shared_ptr and IsWindow is asked before going on.
constexpr const char16_t* ListClass = u"ce_ComboList";
constexpr std::size_t MaxItems = 32767;
constexpr int TextMargin = 2;
constexpr int ButtonWidth = 13;
constexpr int ScrollWidth = 11;

struct Item {
    std::u16string text;
    LPARAM data = 0;
};

// The state of one box. The selection and the highlight are indexes into items with -1 for none,
// and must be put right whenever items come or go. The row and scroll fields have meaning only
// while the list is open; OpenList sets them anew each time.
struct Combo {
    std::vector<Item> items;
    int selected = -1;
    int dropHeight = 0;      // the whole height when dropped, as the creator gave it
    HFONT font = nullptr;    // given by WM_SETFONT, owned by the caller
    HFONT ownFont = nullptr; // the handheld's face, while none was given
    bool gone = false;       // the window is destroyed; a message to it may still be running
    bool focused = false;
    bool fitting = false; // resizing itself to its field
    int fittedHeight = 0; // the height it last gave itself

    // The open list.
    HWND list = nullptr;
    int rows = 0; // rows the list shows
    int rowHeight = 1;
    int top = 0;  // the first row shown
    // Moves with pen and keys without touching the selection; CloseList makes it the selection
    // only when it is chosen.
    int hot = -1; // the highlighted item
    // Set when a pen goes down on the items, so the release of the tap that opened the list does
    // not choose one.
    bool penInList = false;
    bool draggingThumb = false;
    int thumbGrab = 0; // where on the thumb the pen holds it

    int Count() const { return static_cast<int>(items.size()); }
    // Takes the wide signed type so that a message's index is checked before it is narrowed to
    // int.
    bool Valid(std::intptr_t i) const { return i >= 0 && i < Count(); }
};

using ce::detail::FontOf;

ce::detail::TextControlStates<Combo>& Combos() {
    static ce::detail::TextControlStates<Combo> combos;
    return combos;
}

void Notify(HWND hwnd, WORD code) {
    // A box without a parent tells no one. For the others this call may run any code of the
    // parent's, including code that destroys the box.
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                reinterpret_cast<LPARAM>(hwnd));
}

char16_t Folded(char16_t c) {
    // Only A to Z are folded, 'A' (65) becoming 'a' (97); all other characters compare as they
    // stand.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Gives the order for sorted boxes and the equality for exact searches. "PEN" equals "pen", and a
// text that is the start of another comes first: "pen" before "Pencil".
int CompareFolded(std::u16string_view a, std::u16string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return Folded(a[i]) < Folded(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int LineHeight(HFONT font) {
    // A memory DC is enough to measure a font, so no window is needed. The old font is put back
    // before the DC goes.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight;
}

int ItemHeight(Combo& c) {
    return LineHeight(FontOf(c)) + 2;
}
int FieldHeight(Combo& c) {
    // Builds on the row height: text 12 high gives rows of 14 and a field of 18.
    return ItemHeight(c) + 4;
}

// The field keeps its own height; the height its creator gave is the room
// of the dropped list. A height the box gave itself (for the font it had
// then) is no new room: a font given later would otherwise shrink the list
// to the old field.
void FitField(HWND hwnd, Combo& c) {
    // SetWindowPos below sends WM_SIZE, which calls back in here; the flag ends that second round
    // at once.
    if (c.fitting)
        return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    int height = r.bottom - r.top;
    int field = FieldHeight(c);
    // Created 100 high with a field of 18, the box notes 100 as room and shrinks to 18. If a later
    // font needs only 16, the present 18 equals the height it gave itself, so the room stays 100.
    if (height != c.fittedHeight && height > field)
        c.dropHeight = height;
    c.fittedHeight = field;
    if (height == field)
        return;
    c.fitting = true;
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, field,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    c.fitting = false;
}

// --- the dropped list ---

bool Scrolls(const Combo& c) {
    return c.Count() > c.rows;
}

RECT ListClient(HWND list) {
    RECT r{};
    GetClientRect(list, &r);
    return r;
}

// The x where the items end and the scroll bar, if there is one, begins. Painting and pen tests
// both use it, so what is seen and what is hit agree.
int ItemsRight(const Combo& c, HWND list) {
    RECT r = ListClient(list);
    return Scrolls(c) ? std::max<int>(0, r.right - ScrollWidth) : r.right;
}

int MaxTop(const Combo& c) {
    // With 20 items and 8 rows the last possible top is 12, which puts the last item on the bottom
    // row; it is 0 when all fit.
    return std::max(0, c.Count() - c.rows);
}

void ScrollTo(Combo& c, int top) {
    // Callers may ask for any row, such as one above the first, and leave the limits to this.
    top = std::clamp(top, 0, MaxTop(c));
    if (top == c.top)
        return;
    c.top = top;
    InvalidateRect(c.list, nullptr, FALSE);
}

// Scrolls by the least that brings the item into view: with 8 rows from 0, item 10 gives a top of
// 3, showing 3 to 10. No item, -1, leaves the list alone.
void ShowRow(Combo& c, int item) {
    if (item < 0)
        return;
    if (item < c.top)
        ScrollTo(c, item);
    else if (item >= c.top + c.rows)
        ScrollTo(c, item - c.rows + 1);
}

void SetHot(Combo& c, int item) {
    // Only the upper end is held here. On an empty list the result is -1, no highlight.
    if (item >= c.Count())
        item = c.Count() - 1;
    if (item == c.hot)
        return;
    c.hot = item;
    InvalidateRect(c.list, nullptr, FALSE);
}

// The scroll bar's parts: the two arrow buttons and the thumb, in the
// list's client coordinates.
struct ScrollParts {
    RECT up, down, track, thumb;
};

// Works out the bar from the scroll position each time, so painting, taps and dragging share one
// geometry. With a client 112 high, 8 rows, 20 items and top 6: the buttons are 11 high, the track
// runs 11 to 101, the thumb is 90 * 8 / 20 = 36 high and starts at 11 + 54 * 6 / 12 = 38.
ScrollParts PartsOf(const Combo& c, HWND list) {
    RECT r = ListClient(list);
    ScrollParts p{};
    LONG left = r.right - ScrollWidth;
    // On a very low list each button takes at most a third, which leaves room for a track.
    int button = std::min<int>(ScrollWidth, r.bottom / 3);
    p.up = {left, 0, r.right, button};
    p.down = {left, r.bottom - button, r.right, r.bottom};
    p.track = {left, button, r.right, r.bottom - button};
    int trackHeight = p.track.bottom - p.track.top;
    // At least 1, as it divides below and the list may be empty.
    int count = std::max(1, c.Count());
    // The thumb stays at least 6 pixels high to be held by a pen. On a track shorter than that the
    // lower bound shrinks with it, since clamp needs its bounds in order.
    int thumbHeight =
        std::clamp(trackHeight * c.rows / count, std::min(6, trackHeight), trackHeight);
    int range = MaxTop(c);
    int thumbTop = p.track.top + (range == 0 ? 0 : (trackHeight - thumbHeight) * c.top / range);
    p.thumb = {left, thumbTop, r.right, thumbTop + thumbHeight};
    return p;
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void DrawArrow(HDC dc, const RECT& box, bool down) {
    // A solid triangle seven pixels wide, four high, centred in the box.
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2 - 2;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int row = 0; row < 4; ++row) {
        // The rows of a down arrow are 7, 5, 3 and 1 pixels wide; an up arrow has them the other
        // way round.
        int half = down ? 3 - row : row;
        RECT line{cx - half, cy + row, cx + half + 1, cy + row + 1};
        FillRect(dc, &line, black);
    }
}

void DrawScrollBar(HDC dc, const Combo& c, HWND list) {
    ScrollParts p = PartsOf(c, list);
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    // The track is filled first, as the thumb is drawn on top of it.
    FillRect(dc, &p.track, GetSysColorBrush(COLOR_SCROLLBAR));
    for (const RECT* box : {&p.up, &p.down, &p.thumb}) {
        FillRect(dc, box, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, box, frame);
    }
    DrawArrow(dc, p.up, false);
    DrawArrow(dc, p.down, true);
    RECT edge{p.track.left, 0, p.track.left + 1, p.down.bottom};
    FillRect(dc, &edge, frame);
}

void PaintList(HWND list, Combo& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    if (dc == nullptr)
        return;
    RECT client = ListClient(list);
    // The items keep to the left of the scroll bar, which is drawn last in its own strip. The two
    // together must cover the client, for WM_ERASEBKGND clears nothing.
    client.right = ItemsRight(c, list);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, FontOf(c));
    SetBkMode(dc, TRANSPARENT);
    int height = c.rowHeight;
    // Both limits are needed: items deleted while the list is open can leave fewer than the rows
    // it was sized for.
    for (int row = 0; row < c.rows && c.top + row < c.Count(); ++row) {
        int item = c.top + row;
        RECT r{0, row * height, client.right, (row + 1) * height};
        bool hot = item == c.hot;
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text{r.left + TextMargin, r.top, r.right - TextMargin, r.bottom};
        const std::u16string& s = c.items[static_cast<std::size_t>(item)].text;
        // DT_NOPREFIX shows an ampersand in an item as it is and not as an underline mark.
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    if (Scrolls(c))
        DrawScrollBar(dc, c, list);
    EndPaint(list, &ps);
}

void CloseList(HWND combo, const std::shared_ptr<Combo>& c, int chosen);

int ItemAt(const Combo& c, int y) {
    // With rows of 14 and top 3, y 30 gives item 5. A y above the list counts as the first row,
    // but the result can lie past the last item, so callers check or limit it.
    return c.top + std::max(0, y) / std::max(1, c.rowHeight);
}

// A pen going down on the scroll bar: a step with an arrow, a page on the
// track, or a hold on the thumb.
void ScrollBarDown(HWND list, Combo& c, int y) {
    ScrollParts p = PartsOf(c, list);
    // The arrow buttons are tested before the track and thumb. A page is the number of rows shown,
    // and ScrollTo stops each step at the ends.
    if (y < p.up.bottom)
        ScrollTo(c, c.top - 1);
    else if (y >= p.down.top)
        ScrollTo(c, c.top + 1);
    else if (y < p.thumb.top)
        ScrollTo(c, c.top - c.rows);
    else if (y >= p.thumb.bottom)
        ScrollTo(c, c.top + c.rows);
    else {
        c.draggingThumb = true;
        c.thumbGrab = y - p.thumb.top;
    }
}

void DragThumb(HWND list, Combo& c, int y) {
    ScrollParts p = PartsOf(c, list);
    // The pixels the thumb can move; none when it fills the track, and then there is nothing to
    // divide by.
    int travel = (p.track.bottom - p.track.top) - (p.thumb.bottom - p.thumb.top);
    if (travel <= 0)
        return;
    int at = std::clamp(y - c.thumbGrab - static_cast<int>(p.track.top), 0, travel);
    // The reverse of the thumb placing in PartsOf, rounded to the nearest row by adding half the
    // travel. With a travel of 54 and a last top of 12, 27 pixels down gives row 6 and 30 gives
    // row 7.
    ScrollTo(c, (at * MaxTop(c) + travel / 2) / travel);
}

// While the pen is held in the list, the highlight follows it, and the list
// scrolls a row for each move beyond its top or bottom.
void TrackPen(HWND list, Combo& c, int x, int y) {
    RECT client = ListClient(list);
    if (y < 0) {
        ScrollTo(c, c.top - 1);
        // The scroll has already moved the top, so this lights the row that just came into view.
        SetHot(c, c.top);
    } else if (y >= client.bottom) {
        ScrollTo(c, c.top + 1);
        SetHot(c, std::min(c.top + c.rows, c.Count()) - 1);
    } else if (x >= 0 && x < ItemsRight(c, list)) {
        // Held to the last row shown, so a pen on the bottom edge does not light an item below the
        // view. Over the scroll bar or beside the list the highlight stays where it was.
        SetHot(c, std::min(ItemAt(c, y), c.top + c.rows - 1));
    }
}

LRESULT CALLBACK ListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND combo = reinterpret_cast<HWND>(GetWindowLongPtr(list, GWL_USERDATA));
    std::shared_ptr<Combo> c = Combos().Find(combo);
    // True while the popup is being created, before the record knows it, and again while it is
    // destroyed, after CloseList has let go of it. Those messages get the default handling and
    // cannot start a second close.
    if (c == nullptr || c->list != list)
        return DefWindowProc(list, msg, wParam, lParam);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    RECT client = ListClient(list);
    switch (msg) {
    case WM_PAINT:
        PaintList(list, *c);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        // The list has the capture, so taps elsewhere on the program's windows arrive here too,
        // with coordinates outside the client.
        if (!Inside(client, x, y)) {
            // A tap outside closes the list unchanged, and goes no further.
            CloseList(combo, c, -1);
            return 0;
        }
        // The pen is not marked as in the list, so releasing it after scrolling chooses nothing.
        if (x >= ItemsRight(*c, list)) {
            ScrollBarDown(list, *c, y);
            return 0;
        }
        c->penInList = true;
        TrackPen(list, *c, x, y);
        return 0;
    case WM_MOUSEMOVE:
        if (c->draggingThumb)
            DragThumb(list, *c, y);
        else if (c->penInList)
            TrackPen(list, *c, x, y);
        return 0;
    case WM_LBUTTONUP: {
        c->draggingThumb = false;
        // The pen that opened the list comes up here too: that is no choice.
        if (!c->penInList)
            return 0;
        c->penInList = false;
        // The choice is made where the pen comes up, not where it went down. A release outside, on
        // the bar or below the last item leaves the list open.
        bool onItem = Inside(client, x, y) && x < ItemsRight(*c, list) && c->Valid(ItemAt(*c, y));
        if (onItem)
            CloseList(combo, c, ItemAt(*c, y));
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Someone else took the stylus: the list cannot go on.
        if (reinterpret_cast<HWND>(lParam) != list)
            CloseList(combo, c, -1);
        return 0;
    default:
        return DefWindowProc(list, msg, wParam, lParam);
    }
}

void EnsureListClass() {
    WNDCLASS wc{};
    // The class is registered on first need and shared by all boxes after that.
    if (GetClassInfo(nullptr, ListClass, &wc))
        return;
    wc.lpfnWndProc = ListProc;
    wc.lpszClassName = ListClass;
    RegisterClass(&wc);
}

HWND TopLevelOf(HWND hwnd) {
    // A popup is owned by a top-level window, not by a child, so this climbs out of the dialog or
    // panels that hold the box.
    while (hwnd != nullptr && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

void OpenList(HWND combo, const std::shared_ptr<Combo>& c) {
    if (c->list != nullptr || !IsWindowVisible(combo) || !IsWindowEnabled(combo))
        return;
    // Sent before anything is measured, so the parent can still fill the items in answer and they
    // count below. It may also destroy the box or open the list itself, hence the second test.
    Notify(combo, CBN_DROPDOWN);
    if (!IsWindow(combo) || c->list != nullptr)
        return;
    EnsureListClass();

    RECT field{};
    GetWindowRect(combo, &field);
    int height = ItemHeight(*c);
    c->rowHeight = height;
    // The creator's height covers field and list together. With 100 given, a field of 18 and 2 for
    // the borders, 80 is left, which is 5 rows of 14 and a popup 72 high; three items would make
    // it 44.
    int room = std::max(height, c->dropHeight - (field.bottom - field.top) - 2);
    c->rows = std::max(1, std::min(c->Count(), room / height));
    int outerHeight = c->rows * height + 2;
    int width = field.right - field.left;
    SIZE screen = ce::Link().ScreenSize();
    int top = field.bottom;
    // The list goes above the field only if it would run off the bottom and fits above; otherwise
    // it stays below.
    if (top + outerHeight > screen.cy && field.top - outerHeight >= 0)
        top = field.top - outerHeight;
    // Pushed back onto the screen at the right; a box wider than the screen starts at 0.
    int left = std::clamp<int>(field.left, 0, std::max<int>(0, screen.cx - width));

    c->hot = c->selected;
    c->top = 0;
    c->penInList = c->draggingThumb = false;
    // The popup does not take activation, so the focus stays on the field, and it is the field's
    // KeyDown that moves the highlight.
    HWND list = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, ListClass, u"",
                               WS_POPUP | WS_BORDER, left, top, width, outerHeight,
                               TopLevelOf(combo), nullptr, nullptr, nullptr);
    if (list == nullptr)
        return;
    // Ties the popup to its field; ListProc finds the record through this handle.
    SetWindowLongPtr(list, GWL_USERDATA, reinterpret_cast<LONG_PTR>(combo));
    c->list = list;
    // Needs the list handle stored above, as scrolling invalidates that window.
    ShowRow(*c, c->selected);
    // The stylus is the list's before anyone can see it, so a quick second
    // tap cannot reach the window beneath.
    SetCapture(list);
    ShowWindow(list, SW_SHOWNA);
    UpdateWindow(list);
    // The field drops its highlight while the list is open, so it must be drawn again.
    InvalidateRect(combo, nullptr, FALSE);
}

// Closes the open list; a chosen item (or -1: none) becomes the selection,
// and the parent hears of it.
void CloseList(HWND combo, const std::shared_ptr<Combo>& c, int chosen) {
    HWND list = c->list;
    if (list == nullptr)
        return;
    // Cleared before the capture is released and the window destroyed. Both send messages that
    // could lead back here, and a second call then returns at once.
    c->list = nullptr;
    c->penInList = c->draggingThumb = false;
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
    InvalidateRect(combo, nullptr, FALSE);
    // Worked out before the selection is overwritten. Choosing the item already selected closes
    // the list with CBN_SELENDOK but without CBN_SELCHANGE.
    bool changed = c->Valid(chosen) && chosen != c->selected;
    if (c->Valid(chosen))
        c->selected = chosen;
    // The selection is already stored, so the parent reads the new one from the first notice on.
    // Each notice may destroy the box, so the window is tested before the next; the record itself
    // lives on through the caller's pointer.
    Notify(combo, CBN_CLOSEUP);
    if (!IsWindow(combo))
        return;
    Notify(combo, c->Valid(chosen) ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (changed && IsWindow(combo))
        Notify(combo, CBN_SELCHANGE);
}

// --- the field ---

void PaintField(HWND hwnd, Combo& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));

    // In a very narrow box the button takes at most half the width.
    int button = std::min<int>(ButtonWidth, client.right / 2);
    RECT arrow{client.right - button, 0, client.right, client.bottom};
    RECT line{arrow.left, 0, arrow.left + 1, client.bottom};
    FillRect(dc, &line, GetSysColorBrush(COLOR_WINDOWFRAME));
    DrawArrow(dc, {arrow.left + 1, 0, arrow.right - 1, arrow.bottom}, true);

    RECT field{1, 1, arrow.left, client.bottom - 1};
    // The highlight marks where the keys go, so it shows only on a focused, enabled box whose list
    // is closed.
    bool marked = c.focused && c.list == nullptr && enabled;
    if (marked)
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (c.Valid(c.selected)) {
        HGDIOBJ oldFont = SelectObject(dc, FontOf(c));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                     : marked ? COLOR_HIGHLIGHTTEXT
                                              : COLOR_WINDOWTEXT));
        RECT text{field.left + TextMargin - 1, field.top, field.right - 1, field.bottom};
        const std::u16string& s = c.items[static_cast<std::size_t>(c.selected)].text;
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
}

void Select(HWND hwnd, const std::shared_ptr<Combo>& c, int item, bool tell) {
    if (c->items.empty())
        return;
    // Stepping past either end lands on the item already selected, so holding an arrow key there
    // sends no more notices.
    item = std::clamp(item, 0, c->Count() - 1);
    if (item == c->selected)
        return;
    c->selected = item;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (tell)
        Notify(hwnd, CBN_SELCHANGE);
}

void KeyDown(HWND hwnd, const std::shared_ptr<Combo>& c, UINT key) {
    // With the list open the keys move only the highlight, and Enter or Esc settles it. With the
    // list closed they change the selection at once and the parent hears of each change.
    if (c->list != nullptr) {
        // One row less than a full page, so a row of the old view stays in sight.
        int page = std::max(1, c->rows - 1);
        int hot = c->hot;
        switch (key) {
        case VK_UP:
            hot = hot < 0 ? 0 : hot - 1;
            break;
        case VK_DOWN:
            hot = hot < 0 ? 0 : hot + 1;
            break;
        case VK_PRIOR:
            hot -= page;
            break;
        case VK_NEXT:
            hot += page;
            break;
        case VK_HOME:
            hot = 0;
            break;
        case VK_END:
            hot = c->Count() - 1;
            break;
        case VK_RETURN:
            // With nothing highlighted this passes -1 and so closes as a cancel.
            CloseList(hwnd, c, c->hot);
            return;
        case VK_ESCAPE:
            CloseList(hwnd, c, -1);
            return;
        default:
            return;
        }
        // The upper bound is kept at 0 or more, since clamp needs its bounds in order; on an empty
        // list the test below then turns 0 away.
        hot = std::clamp(hot, 0, std::max(0, c->Count() - 1));
        if (!c->Valid(hot))
            return;
        SetHot(*c, hot);
        ShowRow(*c, hot);
        return;
    }
    switch (key) {
    case VK_UP:
        Select(hwnd, c, c->selected < 0 ? 0 : c->selected - 1, true);
        return;
    case VK_DOWN:
        Select(hwnd, c, c->selected + 1, true);
        return;
    case VK_HOME:
        Select(hwnd, c, 0, true);
        return;
    case VK_END:
        Select(hwnd, c, c->Count() - 1, true);
        return;
    default:
        return;
    }
}

// A typed letter picks the next item that begins with it.
void TypeChar(HWND hwnd, const std::shared_ptr<Combo>& c, char16_t ch) {
    // Control characters such as Enter, Esc and Backspace arrive as WM_CHAR too and name no item.
    if (ch < 0x20 || c->items.empty())
        return;
    for (int step = 1; step <= c->Count(); ++step) {
        // Starts after the selection and wraps round, coming to the selected item last: with 5
        // items and 3 selected it tries 4, 0, 1, 2, 3. With none selected it starts at 0.
        int i = (std::max(c->selected, -1) + step) % c->Count();
        const std::u16string& s = c->items[static_cast<std::size_t>(i)].text;
        if (s.empty() || Folded(s[0]) != Folded(ch))
            continue;
        if (c->list != nullptr) {
            SetHot(*c, i);
            ShowRow(*c, i);
        } else {
            Select(hwnd, c, i, true);
        }
        return;
    }
}

void PenDown(HWND hwnd, const std::shared_ptr<Combo>& c) {
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    // Taking the focus runs the parent's code, which may destroy the box or pass the focus on. The
    // list opens only if the box still has it, since losing the focus is what closes the list.
    if (IsWindow(hwnd) && GetFocus() == hwnd)
        OpenList(hwnd, c);
}

LRESULT Insert(HWND hwnd, Combo& c, std::intptr_t at, LPCWSTR text, bool sorted) {
    if (c.items.size() >= MaxItems)
        return CB_ERRSPACE;
    Item item;
    // A null text gives an item with an empty one.
    if (text != nullptr)
        item.text = text;
    // A negative place means the end. A place equal to the count is also allowed and appends; one
    // beyond it fails.
    if (at < 0)
        at = c.Count();
    if (at > c.Count())
        return CB_ERR;
    if (sorted) {
        // An equal text goes after those already there: "pear" added to "apple", "Pear" lands at
        // 2. The search relies on the items being in order, which CB_INSERTSTRING does not look
        // after.
        auto place = std::upper_bound(
            c.items.begin(), c.items.end(), item,
            [](const Item& a, const Item& b) { return CompareFolded(a.text, b.text) < 0; });
        at = place - c.items.begin();
    }
    c.items.insert(c.items.begin() + at, std::move(item));
    // Keeps the same item selected when one goes in at or before it: 2 becomes 3 after an insert
    // at 2. No selection, -1, stays as it is.
    if (c.selected >= at)
        ++c.selected;
    if (c.list != nullptr)
        InvalidateRect(c.list, nullptr, FALSE);
    InvalidateRect(hwnd, nullptr, FALSE);
    return at;
}

LRESULT Delete(HWND hwnd, Combo& c, std::intptr_t at) {
    if (!c.Valid(at))
        return CB_ERR;
    c.items.erase(c.items.begin() + at);
    // Deleting the selected item leaves none selected; deleting one before it moves the index down
    // so it still names the same item. The parent gets no notice of either.
    if (c.selected == at)
        c.selected = -1;
    else if (c.selected > at)
        --c.selected;
    if (c.hot >= c.Count())
        c.hot = c.Count() - 1;
    if (c.list != nullptr) {
        // With fewer items the last possible top may have dropped below the present one.
        c.top = std::clamp(c.top, 0, MaxTop(c));
        InvalidateRect(c.list, nullptr, FALSE);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return c.Count();
}

LRESULT FindExact(const Combo& c, std::intptr_t after, LPCWSTR text) {
    if (text == nullptr || c.items.empty())
        return CB_ERR;
    // The search begins after this item and wraps round to it last. -1, or any index that names no
    // item, starts it at 0.
    int start = c.Valid(after) ? static_cast<int>(after) : -1;
    for (int step = 1; step <= c.Count(); ++step) {
        int i = (start + step) % c.Count();
        if (CompareFolded(c.items[static_cast<std::size_t>(i)].text, text) == 0)
            return i;
    }
    return CB_ERR;
}

LRESULT CopyItemText(const Combo& c, std::intptr_t index, LPWSTR buffer) {
    if (!c.Valid(index) || buffer == nullptr)
        return CB_ERR;
    const std::u16string& s = c.items[static_cast<std::size_t>(index)].text;
    // The message carries no buffer size: the caller must provide room for the length
    // CB_GETLBTEXTLEN gives plus the terminator.
    std::copy(s.begin(), s.end(), buffer);
    buffer[s.size()] = 0;
    return static_cast<LRESULT>(s.size());
}

LRESULT GetText(const Combo& c, WPARAM size, LPWSTR buffer) {
    if (buffer == nullptr || size == 0)
        return 0;
    std::u16string_view s =
        c.Valid(c.selected)
            ? std::u16string_view(c.items[static_cast<std::size_t>(c.selected)].text)
            : std::u16string_view();
    // The size counts the terminator, so a buffer of 4 gets "Pen" from "Pencil" and 3 is returned.
    // With nothing selected it gets an empty text.
    std::size_t n = std::min<std::size_t>(s.size(), size - 1);
    std::copy_n(s.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT SetCurSel(HWND hwnd, Combo& c, std::intptr_t index) {
    // An index that names no item clears the selection.
    c.selected = c.Valid(index) ? static_cast<int>(index) : -1;
    // An open list follows, but no CBN_SELCHANGE is sent: the program made this change, not the
    // user.
    if (c.list != nullptr) {
        SetHot(c, c.selected);
        ShowRow(c, c.selected);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // Clearing with -1 also returns CB_ERR, though it has done what was asked.
    return c.Valid(index) ? index : CB_ERR;
}

void DroppedRect(HWND hwnd, const Combo& c, RECT* r) {
    if (r == nullptr)
        return;
    GetWindowRect(hwnd, r);
    // Reports the room the creator gave, from the field's top, not the size of the list as it is
    // open now; never less than the field itself.
    r->bottom = r->top + std::max<LONG>(c.dropHeight, r->bottom - r->top);
}

void Create(HWND hwnd, const CREATESTRUCT* cs) {
    auto c = std::make_shared<Combo>();
    if (cs != nullptr)
        c->dropHeight = cs->cy;
    Combos().Add(hwnd, std::move(c));
}

} // namespace

LRESULT ce::detail::ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The record is made on the first of these messages and removed on the last, both ahead of the
    // lookup that the others rely on.
    if (msg == WM_NCCREATE) {
        Create(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        Combos().Remove(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Held for the whole message: a parent told of a change may destroy the box.
    std::shared_ptr<Combo> c = Combos().Of(hwnd);
    // Read as signed, so that -1 can stand for no item, or for the field in CB_GETITEMHEIGHT.
    auto index = static_cast<std::intptr_t>(wParam);
    switch (msg) {
    case WM_CREATE:
        FitField(hwnd, *c);
        return 0;
    case WM_SIZE:
        FitField(hwnd, *c);
        return 0;
    case WM_DESTROY:
        // Takes the list down without CloseList, so a box being destroyed sends no closing
        // notices. The handle is cleared first, so ListProc leaves the popup's last messages to
        // the default.
        if (HWND list = c->list) {
            c->list = nullptr;
            DestroyWindow(list);
        }
        return 0;
    case WM_PAINT:
        PaintField(hwnd, *c);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
        c->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        CloseList(hwnd, c, -1);
        // Closing the list may have told the parent, whose code can destroy the box.
        if (!IsWindow(hwnd))
            return 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (!wParam)
            CloseList(hwnd, c, -1);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Arrows and characters are the box's; while its list is open, Enter
        // and Esc are too.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->list != nullptr ? DLGC_WANTALLKEYS : 0);
    case WM_LBUTTONDOWN:
        PenDown(hwnd, c);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, c, static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        TypeChar(hwnd, c, static_cast<char16_t>(wParam));
        return 0;
    case WM_SETFONT:
        c->font = reinterpret_cast<HFONT>(wParam);
        // Another font means another field height, so the box is fitted again at once.
        FitField(hwnd, *c);
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c->font);
    case WM_GETTEXT:
        return GetText(*c, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return c->Valid(c->selected)
                   ? static_cast<LRESULT>(
                         c->items[static_cast<std::size_t>(c->selected)].text.size())
                   : 0;
    case WM_SETTEXT: {
        // Setting the text means selecting the item that has it, ignoring the case of A to Z. If
        // none matches, the selection stays and the caller gets CB_ERR.
        LRESULT found = FindExact(*c, -1, reinterpret_cast<LPCWSTR>(lParam));
        if (found == CB_ERR)
            return CB_ERR;
        SetCurSel(hwnd, *c, found);
        return TRUE;
    }
    case CB_ADDSTRING:
        return Insert(hwnd, *c, -1, reinterpret_cast<LPCWSTR>(lParam),
                      (GetWindowLong(hwnd, GWL_STYLE) & CBS_SORT) != 0);
    case CB_INSERTSTRING:
        return Insert(hwnd, *c, index, reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_DELETESTRING:
        return Delete(hwnd, *c, index);
    case CB_RESETCONTENT:
        // The list closes while its items still exist; the parent may get the closing notices
        // before they are cleared.
        CloseList(hwnd, c, -1);
        c->items.clear();
        c->selected = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return c->Count();
    case CB_GETCURSEL:
        return c->Valid(c->selected) ? c->selected : CB_ERR;
    case CB_SETCURSEL:
        return SetCurSel(hwnd, *c, index);
    case CB_GETLBTEXT:
        return CopyItemText(*c, index, reinterpret_cast<LPWSTR>(lParam));
    case CB_GETLBTEXTLEN:
        return c->Valid(index)
                   ? static_cast<LRESULT>(c->items[static_cast<std::size_t>(index)].text.size())
                   : CB_ERR;
    case CB_FINDSTRINGEXACT:
        return FindExact(*c, index, reinterpret_cast<LPCWSTR>(lParam));
    case CB_GETITEMDATA:
        return c->Valid(index) ? c->items[static_cast<std::size_t>(index)].data : CB_ERR;
    case CB_SETITEMDATA:
        if (!c->Valid(index))
            return CB_ERR;
        c->items[static_cast<std::size_t>(index)].data = lParam;
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam) {
            // The focus comes first, as with a tap: an open list is closed by the field losing the
            // focus and gets its keys through it.
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            if (IsWindow(hwnd))
                OpenList(hwnd, c);
        } else {
            CloseList(hwnd, c, -1);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->list != nullptr ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        DroppedRect(hwnd, *c, reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case CB_GETITEMHEIGHT:
        // -1 asks for the field's height; any other index gives the row height, the same for all
        // items.
        return index == -1 ? FieldHeight(*c) : ItemHeight(*c);
    case CB_GETTOPINDEX:
        return c->list != nullptr ? c->top : 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
