// Popup menus: the item lists, and the window that shows and tracks one.

#include "platform/windowing/menu.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/ui_style.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce::ui {

// Makes a new font on each call, and the caller must delete it, as PaintMenu and TrackPopupMenu do
// after selecting the old font back.
HFONT CreateUiFont(bool bold) {
    return CreateFont(-TextHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, FaceName);
}

// One font shared by all callers, made on first use and kept, so callers must not delete it.
HFONT ControlFont() {
    static HFONT font =
        CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, FaceName);
    return font;
}

} // namespace ce::ui

namespace {

// One line of a menu. Greyed and disabled both make it unchoosable, and a separator is never
// choosable whatever its other flags say.
struct Item {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::u16string text;
    bool separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)) && !separator(); }
};

struct Menu {
    std::vector<Item> items;
};

// Owns the menus by handle value. Each Menu has its own heap block, so a Menu* stays good while
// others are added or removed, until its own entry is erased.
struct Menus {
    std::unordered_map<std::uintptr_t, std::unique_ptr<Menu>> table;
    std::uintptr_t next = 0x4D000;
};

Menus& TheMenus() {
    static Menus menus;
    return menus;
}

Menu* Lookup(HMENU menu) {
    auto& t = TheMenus().table;
    auto it = t.find(reinterpret_cast<std::uintptr_t>(menu));
    return it == t.end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
    auto& m = TheMenus();
    // The counter only goes up, so the first handle is 0x4D002, the next 0x4D004, and the handle
    // of a destroyed menu finds nothing instead of a newer menu.
    m.next += 2;
    m.table.emplace(m.next, std::make_unique<Menu>());
    return reinterpret_cast<HMENU>(m.next);
}

// The position an item is named by, or -1.
int Position(const Menu& m, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION)
        return item < m.items.size() ? static_cast<int>(item) : -1;
    // By command the first match wins. Separators are passed over, so one stored with id 0 is not
    // found when 0 is looked up.
    for (std::size_t i = 0; i < m.items.size(); ++i)
        if (!m.items[i].separator() && m.items[i].id == item)
            return static_cast<int>(i);
    return -1;
}

Item MakeItem(UINT flags, UINT_PTR id, LPCWSTR text) {
    Item item;
    item.flags = flags;
    item.id = id;
    // The text is copied, so the caller's buffer may go afterwards. A value below 0x10000 is a
    // resource number, not a pointer, and must not be read as text; such an item keeps an empty
    // label.
    if (!(flags & MF_SEPARATOR) && text != nullptr && !IS_INTRESOURCE(text))
        item.text = text;
    return item;
}

// --- the menu window ---

constexpr const char16_t* MenuClass = u"ce_PopupMenu";

// State of the one menu being shown. It lives on TrackPopupMenu's stack; rows[i] is the place of
// menu->items[i], and hot is an index into both, or -1 for none.
struct Tracking {
    Menu* menu = nullptr;
    HWND window = nullptr;
    std::vector<RECT> rows; // client coordinates
    int hot = -1;
    bool penDownInside = false;
    bool done = false;
    UINT_PTR chosen = 0;
};

// The open menu, or null. It lets MenuProc reach the state, stops a second menu from opening, and
// keeps DestroyMenu from freeing the items in use.
Tracking* current = nullptr;

int RowAt(const Tracking& t, int x, int y) {
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const RECT& r = t.rows[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Moves the highlight, turning a row that cannot be chosen into no highlight. Only the old and the
// new row are invalidated, and nothing is when the highlight stays where it was.
void SetHot(Tracking& t, int row) {
    if (row >= 0 && !t.menu->items[static_cast<std::size_t>(row)].enabled())
        row = -1;
    if (row == t.hot)
        return;
    if (t.hot >= 0)
        InvalidateRect(t.window, &t.rows[static_cast<std::size_t>(t.hot)], FALSE);
    t.hot = row;
    if (t.hot >= 0)
        InvalidateRect(t.window, &t.rows[static_cast<std::size_t>(t.hot)], FALSE);
}

// The next item that can be chosen after (or before) the highlighted one,
// going round; -1 when none can.
int NextChoosable(const Tracking& t, int step) {
    int count = static_cast<int>(t.rows.size());
    // With no highlight the search starts just outside the list, so Down comes first to row 0 and
    // Up to the last row.
    int row = t.hot >= 0 ? t.hot : (step > 0 ? -1 : count);
    for (int i = 0; i < count; ++i) {
        // Adding count keeps the remainder from going negative: in three rows, Up from row 0 gives
        // (0 - 1 + 3) % 3 = 2. The highlighted row is tried last, so it is returned when it is the
        // only choosable one.
        row = (row + step + count) % count;
        if (t.menu->items[static_cast<std::size_t>(row)].enabled())
            return row;
    }
    return -1;
}

// The keys of an open menu: the arrows move the highlight, Enter chooses the
// highlighted item, Esc closes the menu with no choice.
void MenuKey(Tracking& t, WPARAM key) {
    switch (key) {
    case VK_ESCAPE:
        t.done = true;
        break;
    case VK_DOWN:
    case VK_UP:
        SetHot(t, NextChoosable(t, key == VK_DOWN ? 1 : -1));
        break;
    case VK_RETURN:
        if (t.hot >= 0 && t.menu->items[static_cast<std::size_t>(t.hot)].enabled()) {
            t.chosen = t.menu->items[static_cast<std::size_t>(t.hot)].id;
            t.done = true;
        }
        break;
    default:
        break;
    }
}

// While a menu is open the keys are its own, whichever window of the program
// they were meant for (the menu never takes the focus).
bool TakeKey(Tracking& t, const MSG& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_KEYUP && m.message != WM_CHAR)
        return false;
    // Only the key going down acts; its release and its character are still taken, so they do not
    // reach the focused window.
    if (m.message == WM_KEYDOWN)
        MenuKey(t, m.wParam);
    return true;
}

void PaintMenu(HWND hwnd, Tracking& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    HFONT font = ce::ui::CreateUiFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const Item& item = t.menu->items[i];
        RECT r = t.rows[i];
        if (item.separator()) {
            RECT line{r.left + 2, r.top + (r.bottom - r.top) / 2, r.right - 2,
                      r.top + (r.bottom - r.top) / 2 + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            // A separator row gets its one-pixel line and nothing else: no highlight, mark or
            // text.
            continue;
        }
        bool hot = static_cast<int>(i) == t.hot;
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!item.enabled() ? COLOR_GRAYTEXT
                                     : hot           ? COLOR_HIGHLIGHTTEXT
                                                     : COLOR_MENUTEXT));
        RECT text{r.left + ce::ui::MenuTextMargin, r.top, r.right - ce::ui::MenuTextMargin,
                  r.bottom};
        if (item.flags & MF_CHECKED) {
            // The check mark goes in the left margin, which every item's text leaves free, so
            // checked and unchecked labels line up.
            RECT mark{r.left + 2, r.top, r.left + ce::ui::MenuTextMargin, r.bottom};
            DrawText(dc, u"\u221A", 1, &mark, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

// Window procedure of the menu. Stylus positions are in client coordinates and can lie outside the
// window because the menu holds the capture. A choice only sets chosen and done; TrackPopupMenu's
// loop sees done and closes the window.
LRESULT CALLBACK MenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Tracking* t = current;
    // Messages sent while the window is being created, or after tracking has ended, find no
    // matching state and get the default handling.
    if (t == nullptr || t->window != hwnd)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    RECT client;
    GetClientRect(hwnd, &client);
    bool inside = x >= client.left && x < client.right && y >= client.top && y < client.bottom;
    switch (msg) {
    case WM_PAINT:
        PaintMenu(hwnd, *t);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done, because PaintMenu fills the whole client area itself.
        return 1;
    case WM_LBUTTONDOWN:
        if (!inside) {
            // A tap outside closes the menu, and is not passed on.
            t->done = true;
            return 0;
        }
        t->penDownInside = true;
        SetHot(*t, RowAt(*t, x, y));
        return 0;
    case WM_MOUSEMOVE:
        // The highlight follows the pen only after a press that began in the menu, and goes out
        // while the pen is outside.
        if (t->penDownInside)
            SetHot(*t, inside ? RowAt(*t, x, y) : -1);
        return 0;
    case WM_LBUTTONUP: {
        // The pen that opened the menu (a long press) comes up outside it:
        // that is not a choice.
        if (!t->penDownInside)
            return 0;
        t->penDownInside = false;
        int row = inside ? RowAt(*t, x, y) : -1;
        if (row >= 0 && t->menu->items[static_cast<std::size_t>(row)].enabled()) {
            t->chosen = t->menu->items[static_cast<std::size_t>(row)].id;
            t->done = true;
        } else {
            // Lifting on a separator, on a greyed item or outside chooses nothing and leaves the
            // menu open for another try.
            SetHot(*t, -1);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Someone else took the stylus: the menu cannot go on.
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            t->done = true;
        return 0;
    case WM_KEYDOWN:
        MenuKey(*t, wParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void EnsureMenuClass() {
    WNDCLASS wc{};
    // Registers the class on the first menu only; later calls find it there.
    if (GetClassInfo(nullptr, MenuClass, &wc))
        return;
    wc.lpfnWndProc = MenuProc;
    wc.lpszClassName = MenuClass;
    RegisterClass(&wc);
}

// DT_CALCRECT makes DrawText work out the rectangle without drawing. The prefix handling is the
// same as in PaintMenu, so the measured width matches what is painted.
SIZE MeasureText(HDC dc, const std::u16string& text) {
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

HMENU CreatePopupMenu() {
    return NewMenu();
}
HMENU CreateMenu() {
    return NewMenu();
}

BOOL DestroyMenu(HMENU menu) {
    if (current != nullptr && current->menu == Lookup(menu))
        return FALSE; // being shown
    return TheMenus().table.erase(reinterpret_cast<std::uintptr_t>(menu)) ? TRUE : FALSE;
}

BOOL IsMenu(HMENU menu) {
    return Lookup(menu) != nullptr ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    Menu* m = Lookup(menu);
    if (m == nullptr)
        return FALSE;
    m->items.push_back(MakeItem(flags, id, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    Menu* m = Lookup(menu);
    if (m == nullptr)
        return FALSE;
    // The new item goes before the one named. When none is found, such as position 5 in a menu of
    // three, it is added at the end and the call still succeeds.
    int at = Position(*m, position, flags);
    // MF_BYPOSITION says how to read the position argument and is not a property of the item, so
    // it is not stored.
    Item item = MakeItem(flags & ~MF_BYPOSITION, id, text);
    if (at < 0)
        m->items.push_back(item);
    else
        m->items.insert(m->items.begin() + at, item);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return RemoveMenu(menu, position, flags);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Menu* m = Lookup(menu);
    if (m == nullptr)
        return FALSE;
    int at = Position(*m, position, flags);
    if (at < 0)
        return FALSE;
    m->items.erase(m->items.begin() + at);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = Lookup(menu);
    return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = Lookup(menu);
    if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const Item& item = m->items[static_cast<std::size_t>(position)];
    return item.separator() ? 0 : static_cast<UINT>(item.id);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Menu* m = Lookup(menu);
    int at = m ? Position(*m, item, flags) : -1;
    if (at < 0)
        return static_cast<UINT>(-1);
    Item& it = m->items[static_cast<std::size_t>(at)];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    // Replaces both state bits with those passed in, so flags holding neither enable the item. The
    // bits it had before are returned, and -1 means no such item.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Menu* m = Lookup(menu);
    int at = m ? Position(*m, item, flags) : -1;
    if (at < 0)
        return static_cast<DWORD>(-1);
    Item& it = m->items[static_cast<std::size_t>(at)];
    DWORD old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Shows the menu and returns only when it has closed. The order is: let the owner update the
// items, lay them out, place the window, take the stylus, run the modal loop, clean up, then
// report the choice.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    Menu* m = Lookup(menu);
    if (m == nullptr || m->items.empty() || current != nullptr)
        return FALSE;
    if (owner != nullptr && !IsWindow(owner))
        return FALSE;
    if (owner != nullptr)
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // The owner's handler may have destroyed the menu while handling the message, so the pointer
    // is looked up again before use.
    if ((m = Lookup(menu)) == nullptr)
        return FALSE;

    EnsureMenuClass();
    Tracking t;
    t.menu = m;

    // Lay the items out: one stylus-sized row per item, as wide as the widest text.
    HDC measure = CreateCompatibleDC(nullptr);
    HFONT font = ce::ui::CreateUiFont();
    HGDIOBJ oldFont = SelectObject(measure, font);
    int width = ce::ui::MenuMinWidth, height = 0;
    for (const Item& item : m->items) {
        int h = item.separator() ? ce::ui::MenuSeparatorHeight : ce::ui::MenuItemHeight;
        if (!item.separator())
            width = std::max<int>(width,
                                  MeasureText(measure, item.text).cx + 2 * ce::ui::MenuTextMargin);
        t.rows.push_back({0, height, 0, height + h});
        height += h;
    }
    SelectObject(measure, oldFont);
    DeleteObject(font);
    DeleteDC(measure);
    // The common width is known only after every label has been measured, so the right edges are
    // filled in by a second pass.
    for (RECT& r : t.rows)
        r.right = width;
    int outerW = width + 2, outerH = height + 2; // the frame

    int left = x, top = y;
    if (flags & TPM_RIGHTALIGN)
        left = x - outerW;
    else if (flags & TPM_CENTERALIGN)
        left = x - outerW / 2;
    if (flags & TPM_BOTTOMALIGN)
        top = y - outerH;
    else if (flags & TPM_VCENTERALIGN)
        top = y - outerH / 2;
    SIZE screen = ce::Link().ScreenSize();
    // Pushes the menu back onto the screen: on a 240-pixel-wide screen, a menu 100 wide asked for
    // at 200 opens at 140. The inner max keeps the upper bound from falling below 0 when the menu
    // is larger than the screen, which std::clamp does not allow.
    left = std::clamp(left, 0, std::max<int>(0, screen.cx - outerW));
    top = std::clamp(top, 0, std::max<int>(0, screen.cy - outerH));

    HWND topOwner = owner;
    // Climbs from a child control to the first window that is not a child, which becomes the
    // popup's owner. Commands still go to the owner passed in.
    for (HWND p = owner; p != nullptr && (GetWindowLong(p, GWL_STYLE) & WS_CHILD); p = GetParent(p))
        topOwner = GetParent(p);
    t.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MenuClass, u"",
                              WS_POPUP | WS_BORDER, left, top, outerW, outerH, topOwner, nullptr,
                              nullptr, nullptr);
    if (t.window == nullptr)
        return FALSE;
    current = &t;
    // The stylus is the menu's before anyone can see it: a pen that comes up
    // the moment the menu shows (the one of a long press) must reach the menu,
    // not the window beneath.
    SetCapture(t.window);
    ShowWindow(t.window, SW_SHOWNA);
    UpdateWindow(t.window);
    ce::RunModalLoop(
        [&] { return t.done || !IsWindow(t.window) || (owner != nullptr && !IsWindow(owner)); },
        [&](const MSG& m) { return TakeKey(t, m); });
    // Cleared before the capture and the window are given up, so the messages these cause no
    // longer reach the tracking state, and before t goes out of scope.
    current = nullptr;
    if (GetCapture() == t.window)
        ReleaseCapture();
    // The window may be gone already, since the loop also ends when it or the owner is destroyed.
    if (IsWindow(t.window))
        DestroyWindow(t.window);

    // With TPM_RETURNCMD the result is the chosen id itself, 0 when nothing was chosen, and no
    // command is posted.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(t.chosen);
    // Posted, not sent, so the call does not wait for the owner to handle the command. Only the
    // low 16 bits of the id travel, with the high word and lParam zero.
    if (t.chosen != 0 && owner != nullptr && !(flags & TPM_NONOTIFY))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.chosen), 0), 0);
    return t.chosen != 0 ? TRUE : FALSE;
}

namespace ce {

HWND OpenMenuWindow() {
    return current != nullptr ? current->window : nullptr;
}

// Screen rectangle of a row in the open menu, found by shifting its client rectangle by the
// window's origin; all zeros when no menu is open or the position is out of range.
RECT MenuItemRect(int position) {
    if (current == nullptr || position < 0 || position >= static_cast<int>(current->rows.size()))
        return {0, 0, 0, 0};
    RECT r = current->rows[static_cast<std::size_t>(position)];
    POINT p{r.left, r.top};
    ClientToScreen(current->window, &p);
    return {p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
}

} // namespace ce
