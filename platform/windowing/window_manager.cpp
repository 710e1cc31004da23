// Window classes, creating and destroying windows, their geometry, data,
// activation, focus and capture.

#include "platform/kernel/error.h"
#include "platform/windowing/system_classes.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

using namespace ce;
using namespace ce::detail;

namespace ce::detail {

// Keeps this program's windows and window classes, and implements the window calls on top of them.
// One shared state maps plain handles to records; the calls look a record up, change it and tell
// the window's procedure by message. Top-level windows are mirrored on the device through Link(),
// while child windows exist only here, placed inside their top-level window's surface. Questions
// about windows of other programs go to the link instead of the records. A message handler may
// destroy the window it is called for, so code that goes on after sending one has to look the
// record up again by handle.
WindowManager& State() {
    static WindowManager state;
    return state;
}

// The connection id is part of the handle itself, so this also holds for a window that was
// destroyed already. Callers use that to answer for a stale handle of their own without asking the
// device.
bool IsOwnHandle(HWND hwnd) {
    return hwnd != nullptr && ConnectionOf(hwnd) == Link().ConnectionId();
}

// Records are keyed by the plain handle, so a handle that carries a flag in its low bit finds the
// same window. The pointer stays good while other windows come and go, since each record has its
// own allocation, and ends when its own window is erased.
WindowRecord* FindAny(HWND hwnd) {
    if (hwnd == nullptr)
        return nullptr;
    auto& windows = State().windows;
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(PlainHandle(hwnd)));
    return it == windows.end() ? nullptr : it->second.get();
}

// Hides the foreign records, which carry little more than a handle and a procedure. Code that
// needs a rectangle, style or children goes through here and not through FindAny.
WindowRecord* Find(HWND hwnd) {
    WindowRecord* w = FindAny(hwnd);
    return w != nullptr && !w->foreign ? w : nullptr;
}

// Climbs until a window without WS_CHILD. A child whose parent has no record yields null, and a
// window that is top-level already yields itself.
WindowRecord* TopLevelOf(WindowRecord* w) {
    while (w != nullptr && (w->style & WS_CHILD))
        w = Find(w->parent);
    return w;
}

int BorderOf(const WindowRecord& w) {
    return (w.style & WS_BORDER) ? 1 : 0;
}
// The caption counts at the top only. With a border and a caption of 20 the inset is 21 above the
// client area, but 1 on the other three sides.
int TopInsetOf(const WindowRecord& w) {
    return BorderOf(w) + w.captionHeight;
}
bool HasFrame(const WindowRecord& w) {
    return BorderOf(w) != 0 || w.captionHeight > 0;
}

// Works together with ClientOriginInSurface: a child's origin is its parent's client origin plus
// its own offset, and the two call each other up to the top-level window, which starts at 0,0.
// With a border and a caption of 20 on the top-level window, a child at 5,5 starts at 6,26.
POINT WindowOriginInSurface(const WindowRecord& w) {
    if (!(w.style & WS_CHILD))
        return {0, 0};
    const WindowRecord* parent = Find(w.parent);
    if (parent == nullptr)
        return {0, 0};
    POINT p = ClientOriginInSurface(*parent);
    return {p.x + w.rect.left, p.y + w.rect.top};
}

POINT ClientOriginInSurface(const WindowRecord& w) {
    POINT p = WindowOriginInSurface(w);
    int b = BorderOf(w);
    return {p.x + b, p.y + TopInsetOf(w)};
}

// The top-level rectangle is the only one in screen coordinates, so its corner is added once,
// after the walk through the parents. The const_cast only serves the signature of TopLevelOf,
// which changes nothing.
POINT ClientOriginOnScreen(const WindowRecord& w) {
    WindowRecord* top = TopLevelOf(const_cast<WindowRecord*>(&w));
    POINT p = ClientOriginInSurface(w);
    if (top != nullptr) {
        p.x += top->rect.left;
        p.y += top->rect.top;
    }
    return p;
}

// The border is taken off both sides and the caption once. A window of 100 by 80 with a border and
// a caption of 20 has a client area of 98 by 58. A window smaller than its frame gets a size of 0,
// not a negative one.
RECT ClientRectOf(const WindowRecord& w) {
    int b = BorderOf(w);
    LONG width = std::max<LONG>(w.rect.right - w.rect.left - 2 * b, 0);
    LONG height = std::max<LONG>(w.rect.bottom - w.rect.top - 2 * b - w.captionHeight, 0);
    return {0, 0, width, height};
}

// WS_VISIBLE alone says only that the window itself is not hidden; a child of a hidden parent
// keeps the flag and is still not on screen. The climb ends with true at the top-level window, and
// with false at a missing parent or after 256 levels, so a loop in the parents cannot hang it.
bool ShownOnScreen(const WindowRecord& w) {
    const WindowRecord* cur = &w;
    for (int depth = 0; cur != nullptr && depth < 256; ++depth) {
        if (!(cur->style & WS_VISIBLE))
            return false;
        if (!(cur->style & WS_CHILD))
            return true;
        cur = Find(cur->parent);
    }
    return false;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that don't overlap would give crossed edges here, such as left 20 and right 10.
    // They come back as all zeros, so that there is one form of an empty result.
    return RectIsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

// An empty rectangle adds nothing, wherever it lies. Without these checks the 0,0,0,0 of a window
// with nothing to paint would stretch the result to the corner of the client area.
RECT Union(const RECT& a, const RECT& b) {
    if (RectIsEmpty(a))
        return RectIsEmpty(b) ? RECT{0, 0, 0, 0} : b;
    if (RectIsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

namespace {

// A token is an index into this table, so entries must never be removed or reordered: programs
// keep the tokens they were given. ResetWindowing leaves the table alone too.
std::vector<WNDPROC>& ProcTable() {
    static std::vector<WNDPROC> table;
    return table;
}
constexpr LONG TokenBase = 0x7FFE0000;

} // namespace

// The same procedure gets the same token each time, since the table is searched before it grows.
// The first one registered becomes 0x7FFE0000, the second 0x7FFE0001. Null stays 0, so that a
// caller can still test for it.
LONG ProcToken(WNDPROC proc) {
    if (proc == nullptr)
        return 0;
    auto& table = ProcTable();
    auto it = std::find(table.begin(), table.end(), proc);
    if (it == table.end()) {
        table.push_back(proc);
        it = table.end() - 1;
    }
    return TokenBase + static_cast<LONG>(it - table.begin());
}

WNDPROC ProcFromToken(LONG_PTR value) {
    auto& table = ProcTable();
    // Only values within the part of the table in use count as tokens. Anything else is taken as a
    // real procedure address and returned as it is, so callers may pass either form, or convert
    // twice.
    if (value >= TokenBase && value < TokenBase + static_cast<LONG_PTR>(table.size()))
        return table[static_cast<std::size_t>(value - TokenBase)];
    return reinterpret_cast<WNDPROC>(value);
}

// Uses FindAny, so that a foreign window's replaced procedure is reached as well. A record without
// a procedure falls back to DefWindowProc, and an unknown handle answers 0.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = FindAny(hwnd);
    if (w == nullptr)
        return 0;
    WNDPROC proc = w->proc != nullptr ? w->proc : DefWindowProc;
    // The record may be gone when the procedure returns (it may destroy its window).
    return proc(w->hwnd, msg, wParam, lParam);
}

} // namespace ce::detail

namespace {

// Class names compare without regard to ASCII case, as they always have.
bool SameName(std::u16string_view a, std::u16string_view b) {
    return ce::detail::SameClassName(a, b);
}

// The counter is not set back by ResetWindowing, so an atom kept from before a reset does not at
// once name some other class.
ATOM NextAtom() {
    static ATOM next = 0xC000;
    return next++;
}

// The returned pointer goes into the vector of classes and is good only until a class is added or
// removed. Even a lookup can add one, when it brings in a system class by name.
ClassRecord* FindClass(LPCWSTR name) {
    if (name == nullptr)
        return nullptr;
    auto& classes = State().classes;
    for (auto& c : classes) {
        // A name in the resource range is really an atom in pointer form and must not be read as
        // text. It is compared by number, and it never brings in a system class, which can have an
        // atom only once it has been found by name.
        if (IS_INTRESOURCE(name)
                ? c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))
                : SameName(c.name, name))
            return &c;
    }
    // The standard controls are registered on first use, so that a reset of the
    // window manager brings them back like any other class.
    if (IS_INTRESOURCE(name))
        return nullptr;
    const WNDCLASS* system = ce::detail::FindSystemClass(name);
    if (system == nullptr)
        return nullptr;
    ClassRecord c;
    c.atom = NextAtom();
    c.name = system->lpszClassName;
    c.wc = *system;
    // The caller's name pointer is not kept; the record owns a copy in its name field.
    // GetClassInfo fills the pointer in again from its own argument.
    c.wc.lpszClassName = nullptr;
    classes.push_back(std::move(c));
    return &classes.back();
}

// Resource numbers give an empty text, as null does: they are not pointers to characters.
std::u16string TextOf(LPCWSTR s) {
    return s == nullptr || IS_INTRESOURCE(s) ? std::u16string() : std::u16string(s);
}

// Indexes run from 1 to 0x7FFF and then start again at 1, skipping 0. Going round instead of
// taking the lowest free index keeps a handle just destroyed from being given out again soon. One
// full round without a free index returns null.
HWND AllocateHandle() {
    auto& st = State();
    std::uint32_t connection = Link().ConnectionId();
    for (std::uint32_t tries = 0; tries < 0x7FFF; ++tries) {
        std::uint32_t index = st.nextIndex;
        st.nextIndex = st.nextIndex >= 0x7FFF ? 1 : st.nextIndex + 1;
        HWND h = MakeWindowHandle(connection, index);
        // After the counter has wrapped, a long-lived window may still hold this index, so the map
        // is asked before the handle is given out.
        if (!st.windows.contains(reinterpret_cast<std::uintptr_t>(h)))
            return h;
    }
    return nullptr;
}

// The window's rectangle in its parent's client coordinates (screen for top-level).
RECT ScreenRectOf(const WindowRecord& w) {
    // The result is in screen coordinates for both kinds: a top-level rectangle is so already, a
    // child's is shifted by its parent's client origin on the screen.
    if (!(w.style & WS_CHILD))
        return w.rect;
    const WindowRecord* parent = Find(w.parent);
    POINT o = parent != nullptr ? ClientOriginOnScreen(*parent) : POINT{0, 0};
    return Shift(w.rect, o.x, o.y);
}

// The area is in the parent's client coordinates, which is how a child's rect is stored, so
// callers pass that directly. Without a parent record nothing happens.
void InvalidateParentArea(WindowRecord& child, const RECT& areaInParent) {
    if (WindowRecord* parent = Find(child.parent))
        InvalidateRect(parent->hwnd, &areaInParent, TRUE);
}

// A top-level window that goes or moves away hands the screen area it covered
// back to the program's other windows there, which paint it again: what they
// show may have changed while it lay on top (a page that took a popup's
// choice), and the handheld has them repaint what comes to light.
void ExposeArea(HWND leaving, const RECT& area) {
    // Walks a copy of the list, so that changes to the list on the way don't upset the loop. The
    // order is that of creation, not of stacking: each visible window that meets the area is
    // marked, whether it lay under the leaving one or over it.
    for (HWND h : std::vector<HWND>(State().topLevels)) {
        WindowRecord* o = Find(h);
        if (o == nullptr || o->hwnd == leaving || !(o->style & WS_VISIBLE))
            continue;
        RECT r = Intersect(area, o->rect);
        if (RectIsEmpty(r))
            continue;
        // The client invalidation below does not cover border and caption, so they are marked on
        // their own. The whole frame is redrawn even if only a corner was covered.
        if (HasFrame(*o))
            o->frameDirty = true;
        // The overlap is in screen coordinates while InvalidateRect takes client ones. If the
        // client area starts at 11,31 on the screen, an overlap from 20,40 becomes one from 9,9.
        POINT origin = ClientOriginOnScreen(*o);
        RECT client = Shift(r, -origin.x, -origin.y);
        InvalidateRect(o->hwnd, &client, TRUE);
    }
}

} // namespace

// --- classes -------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    // A class must have a textual name; a number in the name's place is refused together with
    // null.
    if (wc == nullptr || wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(87);
        return 0;
    }
    // FindClass knows the system classes too, so a program cannot register a class under the name
    // of a standard control. Upper and lower case make no difference.
    if (FindClass(wc->lpszClassName) != nullptr) {
        SetLastError(1410); // the class already exists
        return 0;
    }
    auto& classes = State().classes;
    ClassRecord c;
    c.atom = NextAtom();
    c.name = wc->lpszClassName;
    c.wc = *wc;
    c.wc.lpszClassName = nullptr;
    classes.push_back(std::move(c));
    return classes.back().atom;
}

BOOL UnregisterClass(LPCWSTR className, HINSTANCE) {
    auto& classes = State().classes;
    ClassRecord* c = FindClass(className);
    if (c == nullptr)
        return FALSE;
    // A class can't go while a window made from it exists. Foreign records are passed over, as
    // they have no class name here. Windows made by CreateWindowOfClass under the same name do
    // count, even though they never used the registered record.
    for (auto& [key, w] : State().windows)
        if (!w->foreign && SameName(w->className, c->name))
            return FALSE; // still in use
    classes.erase(classes.begin() + (c - classes.data()));
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCWSTR className, WNDCLASS* wc) {
    ClassRecord* c = FindClass(className);
    if (c == nullptr || wc == nullptr)
        return FALSE;
    *wc = c->wc;
    // The stored class has a null name pointer, so the caller gets back the pointer it passed in,
    // which may also be an atom.
    wc->lpszClassName = className;
    return TRUE;
}

// --- creation and destruction --------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
    ClassRecord* cls = FindClass(className);
    if (cls == nullptr) {
        SetLastError(1407); // no such class
        return nullptr;
    }
    return ce::detail::CreateWindowOfClass(cls->name, cls->wc, exStyle, windowName, style, x, y,
                                           width, height, parent, menu, instance, param);
}

HWND ce::detail::CreateWindowOfClass(const std::u16string& className, const WNDCLASS& wc,
                                     DWORD exStyle, LPCWSTR windowName, DWORD style, int x, int y,
                                     int width, int height, HWND parent, HMENU menu,
                                     HINSTANCE instance, LPVOID param) {
    LPCWSTR classText = className.c_str();
    bool child = (style & WS_CHILD) != 0;
    // The parent may be null, one of this program's windows or another program's. Only a child
    // needs a record here; for a top-level window the parent merely decides the owner.
    WindowRecord* parentRecord = Find(parent);
    if (child && parentRecord == nullptr) {
        SetLastError(1400); // invalid window handle
        return nullptr;
    }
    HWND hwnd = AllocateHandle();
    if (hwnd == nullptr) {
        SetLastError(8);
        return nullptr;
    }
    auto record = std::make_unique<WindowRecord>();
    WindowRecord& w = *record;
    w.hwnd = hwnd;
    w.className = className;
    w.wc = wc;
    w.proc = wc.lpfnWndProc;
    w.title = TextOf(windowName);
    // The window starts hidden whatever the caller asked for. WM_NCCREATE and WM_CREATE then run
    // before it can be seen, and the showing at the end is a real change from hidden to visible
    // that sends its messages.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    SIZE screen = Link().ScreenSize();
    // A default x drops the caller's y as well, and a default width drops the height. A top-level
    // window then fills the screen, while a child gets size 0 and has to be sized later.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : screen.cx;
        height = child ? 0 : screen.cy;
    }
    w.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (child) {
        w.parent = parentRecord->hwnd;
        w.id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parentRecord != nullptr) {
        // Owners are always top-level windows. If the caller names a button in a dialog as the
        // parent, the dialog becomes the owner.
        w.owner = TopLevelOf(parentRecord)->hwnd;
    } else if (parent != nullptr && !IsOwnHandle(parent) && IsWindow(parent)) {
        w.owner = PlainHandle(parent);
    }
    auto& st = State();
    // The record goes into the map before any message is sent, since the procedure is found
    // through it. The reference w stays good after the move, as only the owning pointer moves and
    // not the record.
    st.windows.emplace(reinterpret_cast<std::uintptr_t>(hwnd), std::move(record));
    if (child) {
        // The end of the list is the top of the stacking order, so a new child lies over its older
        // siblings.
        parentRecord->children.push_back(hwnd);
    } else {
        TopLevelAttributes a;
        a.className = w.className;
        a.title = w.title;
        a.rect = w.rect;
        a.style = w.style;
        a.exStyle = w.exStyle;
        a.owner = w.owner;
        a.pid = static_cast<int>(getpid());
        w.surface = Link().CreateTopLevel(hwnd, a);
        st.topLevels.push_back(hwnd);
    }
    // The whole client area starts out as needing paint, background included, so that the first
    // showing draws everything.
    w.update = ClientRectOf(w);
    w.erase = true;
    w.frameDirty = BorderOf(w) != 0;

    CREATESTRUCT cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, classText, exStyle};
    // The program can refuse the window with 0 from WM_NCCREATE, in which case WM_CREATE is not
    // sent, or with -1 from WM_CREATE. Either way the window is taken apart by DestroyWindow, so
    // the procedure still gets WM_DESTROY and WM_NCDESTROY.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(1400);
        return nullptr;
    }
    if (Find(hwnd) == nullptr)
        return nullptr; // WM_CREATE destroyed it
    if (style & WS_VISIBLE) {
        if (child)
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        else
            ShowWindow(hwnd, SW_SHOW);
    }
    // Showing the window sends messages too, and one of them may have destroyed it. The caller
    // gets null then and not a dead handle.
    return Find(hwnd) != nullptr ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr) {
        SetLastError(1400);
        return FALSE;
    }
    // A procedure that calls DestroyWindow again from WM_DESTROY ends here, so the teardown runs
    // only once per window.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    // The caller's handle may carry the flag bit. From here on the plain one is used, as it is
    // compared with the owners, the focus and the capture and serves as the key for erasing.
    hwnd = w->hwnd;
    auto& st = State();
    bool topLevel = !(w->style & WS_CHILD);
    if (topLevel) {
        // Owned windows go first, as the user would expect of a closing owner.
        std::vector<HWND> owned;
        // Handles are gathered first, because each DestroyWindow below takes its window out of
        // topLevels, which would upset a loop over that list.
        for (HWND h : st.topLevels)
            if (WindowRecord* o = Find(h); o && o->owner == hwnd)
                owned.push_back(h);
        for (HWND h : owned)
            DestroyWindow(h);
    } else if (ShownOnScreen(*w)) {
        InvalidateParentArea(*w, w->rect);
    }
    // The window is hidden through the link directly and not by SetWindowPos, so the procedure
    // gets no WM_SHOWWINDOW or WM_WINDOWPOSCHANGED on the way out. Clearing the style first keeps
    // the later steps from treating it as visible.
    if (topLevel && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        Link().ConfigureTopLevel(hwnd, w->rect, nullptr,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                     SWP_HIDEWINDOW);
        if ((w = Find(hwnd)) == nullptr)
            return TRUE;
        ExposeArea(hwnd, w->rect);
    }
    // The order is fixed: WM_DESTROY comes while the children still exist, so the procedure can
    // read their contents; then the children go; WM_NCDESTROY comes last, when the window has none
    // left and the procedure can free its data.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if ((w = Find(hwnd)) == nullptr)
        return TRUE;
    // A copy, since each child removes itself from the parent's list as it goes.
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        DestroyWindow(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    if ((w = Find(hwnd)) == nullptr)
        return TRUE;
    KillTimersOf(hwnd);
    // The focus is simply cleared here. WM_KILLFOCUS is not sent, as the window has had its
    // WM_NCDESTROY and should get no more messages.
    if (st.focus != nullptr && (st.focus == hwnd || IsChild(hwnd, st.focus)))
        st.focus = nullptr;
    if (st.capture == hwnd) {
        st.capture = nullptr;
        Link().ReleaseCapture();
    }
    if (topLevel) {
        Link().DestroyTopLevel(hwnd);
        std::erase(st.topLevels, hwnd);
    } else if (WindowRecord* parent = Find(w->parent)) {
        std::erase(parent->children, hwnd);
    }
    // This frees the record, so w must not be used after it.
    st.windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    if (hwnd == nullptr)
        return FALSE;
    // For this program's handles the records decide alone. Only a handle with another connection
    // id costs a question to the device.
    if (Find(hwnd) != nullptr)
        return TRUE;
    if (IsOwnHandle(hwnd))
        return FALSE;
    return Link().GetWindowInfo(PlainHandle(hwnd)).has_value() ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    if (WindowRecord* w = Find(hwnd))
        return ShownOnScreen(*w) ? TRUE : FALSE;
    if (hwnd == nullptr || IsOwnHandle(hwnd))
        return FALSE;
    auto info = Link().GetWindowInfo(PlainHandle(hwnd));
    return info && info->visible ? TRUE : FALSE;
}

// True for grandchildren and deeper too, but not for the window itself or for windows it merely
// owns: the climb stops at the first top-level window.
BOOL IsChild(HWND parent, HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    for (int depth = 0; w != nullptr && (w->style & WS_CHILD) && depth < 256; ++depth) {
        if (w->parent == PlainHandle(parent))
            return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return nullptr;
    // For a top-level window this gives its owner, which may be a window of another program, or
    // null.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return nullptr;
    switch (relation) {
    case GW_OWNER:
        return (w->style & WS_CHILD) ? nullptr : w->owner;
    case GW_CHILD:
        // The list runs from bottom to top, so its last entry is the topmost child.
        return w->children.empty() ? nullptr : w->children.back();
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        if (!(w->style & WS_CHILD))
            return nullptr;
        WindowRecord* parent = Find(w->parent);
        if (parent == nullptr)
            return nullptr;
        // Siblings from the top of the stacking order down.
        std::vector<HWND> order(parent->children.rbegin(), parent->children.rend());
        auto it = std::find(order.begin(), order.end(), w->hwnd);
        // In the reversed list the first is the topmost. With children A, B, C created in that
        // order, the first is C, the next after B is A, and the one before B is C. Past either end
        // the answer is null.
        if (relation == GW_HWNDFIRST)
            return order.front();
        if (relation == GW_HWNDLAST)
            return order.back();
        if (relation == GW_HWNDNEXT)
            return it + 1 < order.end() ? *(it + 1) : nullptr;
        return it > order.begin() ? *(it - 1) : nullptr;
    }
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND parent, int id) {
    WindowRecord* p = Find(parent);
    if (p == nullptr)
        return nullptr;
    // Looks at direct children only. With duplicate ids the lowest in the stacking order wins,
    // which is the one created first unless the order was changed.
    for (HWND c : p->children)
        if (WindowRecord* w = Find(c); w && w->id == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    return w != nullptr && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Nothing changed, so no WM_ENABLE is sent: disabling a disabled window or enabling an enabled
    // one ends here. The result tells the former state, not success.
    if (static_cast<bool>(wasDisabled) == !enable)
        return wasDisabled;
    // A disabled window must not go on taking keys or the pen, so focus and capture are given up
    // before it hears of the change.
    if (!enable) {
        auto& st = State();
        if (st.focus == w->hwnd || IsChild(w->hwnd, st.focus))
            SetFocus(nullptr);
        if (st.capture == w->hwnd)
            ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// --- text ----------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, LPCWSTR text) {
    // Goes by WM_SETTEXT and not straight to the title, so that a procedure which handles the
    // message itself, as a control may, sees the new text. A null text is sent as an empty one.
    // Other programs' windows are refused.
    if (Find(hwnd) == nullptr)
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowText(HWND hwnd, LPWSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    if (Find(hwnd) != nullptr)
        return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                            reinterpret_cast<LPARAM>(buffer)));
    buffer[0] = 0;
    if (hwnd == nullptr || IsOwnHandle(hwnd))
        return 0;
    auto info = Link().GetWindowInfo(PlainHandle(hwnd));
    if (!info)
        return 0;
    // The size includes the closing zero. With a size of 5 a title of 8 characters is cut to 4,
    // and 4 is returned.
    int n = std::min<int>(static_cast<int>(info->title.size()), size - 1);
    std::copy_n(info->title.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

int GetWindowTextLength(HWND hwnd) {
    if (Find(hwnd) != nullptr)
        return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    if (hwnd == nullptr || IsOwnHandle(hwnd))
        return 0;
    auto info = Link().GetWindowInfo(PlainHandle(hwnd));
    return info ? static_cast<int>(info->title.size()) : 0;
}

int GetClassName(HWND hwnd, LPWSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    std::u16string name;
    // The name comes from the record as it was registered, so its upper and lower case may differ
    // from what the program passed when creating the window.
    if (WindowRecord* w = Find(hwnd))
        name = w->className;
    else if (auto info = hwnd && !IsOwnHandle(hwnd) ? Link().GetWindowInfo(PlainHandle(hwnd))
                                                    : std::nullopt)
        name = info->className;
    else
        return 0;
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::copy_n(name.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

// --- geometry ------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    if (rect == nullptr)
        return FALSE;
    if (WindowRecord* w = Find(hwnd)) {
        *rect = ScreenRectOf(*w);
        return TRUE;
    }
    if (hwnd == nullptr || IsOwnHandle(hwnd))
        return FALSE;
    auto info = Link().GetWindowInfo(PlainHandle(hwnd));
    if (!info)
        return FALSE;
    *rect = info->rect;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    if (rect == nullptr)
        return FALSE;
    if (WindowRecord* w = Find(hwnd)) {
        *rect = ClientRectOf(*w);
        return TRUE;
    }
    RECT r;
    // Nothing is known here of another program's frame, so the size of its whole window stands for
    // the client area.
    if (!GetWindowRect(hwnd, &r))
        return FALSE;
    *rect = {0, 0, r.right - r.left, r.bottom - r.top};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr || point == nullptr)
        return FALSE;
    POINT o = ClientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr || point == nullptr)
        return FALSE;
    POINT o = ClientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

// A null window means the screen, whose origin is 0,0. If one client area starts at 10,50 and the
// other at 4,20, each point moves by 6,30. That shift is also the result, x in the low word and y
// in the high one, so 0 comes back both for a failure and for two equal origins.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from != nullptr && !ClientToScreen(from, &a))
        return 0;
    if (to != nullptr && !ClientToScreen(to, &b))
        return 0;
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr) {
        // Another program's window (the device's input-panel button, say).
        if (hwnd == nullptr || IsOwnHandle(hwnd))
            return FALSE;
        return Link().ConfigureTopLevel(PlainHandle(hwnd), RECT{x, y, x + cx, y + cy}, insertAfter,
                                        flags)
                       .ok
                   ? TRUE
                   : FALSE;
    }
    hwnd = w->hwnd;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Visible is the window's own flag, shown also counts its parents. Top-level windows are
    // handled by the first, children by the second, since a child under a hidden parent has
    // nothing on screen to repaint.
    bool wasShown = ShownOnScreen(*w);
    RECT oldRect = w->rect;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE))
        r = Shift(r, x - r.left, y - r.top);
    // Position and size are worked out apart, so either can be kept. From 10,10 to 50,30, a move
    // to 0,0 without a size gives 0,0 to 40,20. Negative sizes become 0.
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    bool moved = r.left != oldRect.left || r.top != oldRect.top;
    bool sized = (r.right - r.left) != (oldRect.right - oldRect.left) ||
                 (r.bottom - r.top) != (oldRect.bottom - oldRect.top);
    if (flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    bool nowVisible = (w->style & WS_VISIBLE) != 0;
    // Sent before the new rectangle is stored, so the procedure still finds the old place and size
    // if it asks.
    if (wasVisible != nowVisible)
        SendMessage(hwnd, WM_SHOWWINDOW, nowVisible ? TRUE : FALSE, 0);
    if ((w = Find(hwnd)) == nullptr)
        return FALSE;
    w->rect = r;

    if (!(w->style & WS_CHILD)) {
        if (!(flags & SWP_NOZORDER)) {
            // The topmost flag is kept in the record as well, so that GetWindowLong answers
            // correctly without the device. Only the two special handles change it.
            if (insertAfter == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            if (insertAfter == HWND_NOTOPMOST)
                w->exStyle &= ~WS_EX_TOPMOST;
        }
        // The device may hand out other pixels for the window, so the surface it returns replaces
        // the old one before anything is painted. If the call fails, the old surface stays, though
        // the new rectangle has been stored.
        Configured c = Link().ConfigureTopLevel(hwnd, r, insertAfter, flags);
        if ((w = Find(hwnd)) == nullptr)
            return FALSE;
        if (c.ok)
            w->surface = c.surface;
        // Only a window that was on screen uncovers something. The old rectangle is passed, as
        // that is the area that comes to light.
        if (wasVisible && (!nowVisible || moved || sized)) {
            ExposeArea(hwnd, oldRect);
            if ((w = Find(hwnd)) == nullptr)
                return FALSE;
        }
        if (sized || (!wasVisible && nowVisible) || (flags & SWP_FRAMECHANGED)) {
            // SWP_NOREDRAW is not honoured when the size changes: the old pixels don't fit the new
            // size, so everything is painted again.
            if (!(flags & SWP_NOREDRAW) || sized)
                InvalidateRect(hwnd, nullptr, TRUE);
            w->frameDirty = HasFrame(*w);
        }
    } else {
        if (!(flags & SWP_NOZORDER)) {
            if (WindowRecord* parent = Find(w->parent)) {
                auto& kids = parent->children;
                // The child is taken out first, so the place to insert it is looked up in a list
                // without it. In A, B, C, putting A after C leaves B, C, and A goes in before C:
                // B, A, C, just under C as the list runs from bottom to top.
                std::erase(kids, hwnd);
                if (insertAfter == HWND_BOTTOM) {
                    kids.insert(kids.begin(), hwnd);
                } else if (auto at = std::find(kids.begin(), kids.end(), PlainHandle(insertAfter));
                           insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST &&
                           insertAfter != HWND_NOTOPMOST && at != kids.end()) {
                    kids.insert(at, hwnd); // below the window named
                } else {
                    // Also the way for a window named that is not a sibling: the child goes on
                    // top.
                    kids.push_back(hwnd);
                }
            }
        }
        bool nowShown = ShownOnScreen(*w);
        if (!(flags & SWP_NOREDRAW) &&
            (moved || sized || wasShown != nowShown || !(flags & SWP_NOZORDER))) {
            // Both the old and the new place are invalidated in the parent, so that it repaints
            // what the child left and what lies around it now. A change of stacking order counts
            // as a change even if the rectangle is the same.
            if (wasShown)
                InvalidateParentArea(*w, oldRect);
            if (nowShown) {
                InvalidateParentArea(*w, r);
                if ((w = Find(hwnd)) == nullptr)
                    return FALSE;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        } else if (sized || (!wasShown && nowShown)) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        if ((w = Find(hwnd)) == nullptr)
            return FALSE;
        w->frameDirty = HasFrame(*w);
    }
    if (!nowVisible) {
        auto& st = State();
        // The control losing the focus hears of it, so that it stops showing it.
        if (st.focus != nullptr && (st.focus == hwnd || IsChild(hwnd, st.focus)))
            SetFocus(nullptr);
        if (st.capture == hwnd)
            ReleaseCapture();
        if (Find(hwnd) == nullptr)
            return FALSE;
    }
    // Carries the rectangle that resulted and not the arguments, which mean nothing when
    // SWP_NOMOVE or SWP_NOSIZE is set. It is sent even if nothing changed.
    WINDOWPOS pos{hwnd, insertAfter, r.left, r.top, r.right - r.left, r.bottom - r.top, flags};
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // Without repaint the parent is not invalidated, but a window whose size changes is painted
    // again all the same, as SetWindowPos insists on it.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int command) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    constexpr UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    switch (command) {
    case SW_HIDE:
    // Minimizing is the same as hiding here. A window already hidden is left alone, whereas the
    // showing commands go through SetWindowPos even for a visible one.
    case SW_MINIMIZE:
        if (wasVisible)
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, keep | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, keep | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        break;
    // All other commands, SW_SHOW among them, show the window and let it be activated; the absence
    // of SWP_NOACTIVATE makes the difference from the cases above.
    default:
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
        break;
    }
    return wasVisible;
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
    WindowRecord* p = Find(parent);
    if (p == nullptr)
        return nullptr;
    RECT client = ClientRectOf(*p);
    // The right and bottom edges don't belong to the area: in a client area 100 wide, x 99 is
    // inside and x 100 is not. A point outside gives null, a point inside that no child covers
    // gives the parent itself.
    if (clientPoint.x < client.left || clientPoint.y < client.top ||
        clientPoint.x >= client.right || clientPoint.y >= client.bottom)
        return nullptr;
    // From the top of the stacking order down, so the child that covers the others at this point
    // wins. Hidden children are passed over, disabled ones are not.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        WindowRecord* c = Find(*it);
        if (c != nullptr && (c->style & WS_VISIBLE) && clientPoint.x >= c->rect.left &&
            clientPoint.x < c->rect.right && clientPoint.y >= c->rect.top &&
            clientPoint.y < c->rect.bottom)
            return c->hwnd;
    }
    return p->hwnd;
}

HWND WindowFromPoint(POINT screenPoint) {
    HWND top = nullptr;
    // Takes the first visible window that holds the point, so the order of the link's list decides
    // between windows that overlap.
    for (const WindowInfo& info : Link().ListWindows()) {
        if (info.visible && screenPoint.x >= info.rect.left && screenPoint.x < info.rect.right &&
            screenPoint.y >= info.rect.top && screenPoint.y < info.rect.bottom) {
            top = info.hwnd;
            break;
        }
    }
    WindowRecord* w = Find(top);
    if (w == nullptr)
        return top;
    // Down through the children under the point.
    HWND at = w->hwnd;
    for (int depth = 0; depth < 64; ++depth) {
        POINT p = screenPoint;
        ScreenToClient(at, &p);
        HWND next = ChildWindowFromPoint(at, p);
        // The same window back means no child lies there; null means the point is on the frame,
        // outside the client area. Both end the search at the window reached so far.
        if (next == nullptr || next == at)
            break;
        at = next;
    }
    return at;
}

// --- activation, focus, capture --------------------------------------------------

BOOL SetForegroundWindow(HWND hwnd) {
    // The low bit of the handle is a flag, not part of the window's identity. It is read before
    // PlainHandle takes it off, and put back on the top-level handle for the device. A child
    // handle brings its top-level window forward.
    bool withOwned = (reinterpret_cast<std::uintptr_t>(hwnd) & 1) != 0;
    HWND plain = PlainHandle(hwnd);
    if (WindowRecord* w = Find(plain))
        plain = TopLevelOf(w)->hwnd;
    if (plain == nullptr)
        return FALSE;
    HWND target =
        withOwned ? reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(plain) | 1) : plain;
    return Link().SetForeground(target) ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
    return Link().GetForeground();
}

HWND GetActiveWindow() {
    HWND fg = Link().GetForeground();
    // The foreground window counts as active only if it belongs to this program; otherwise the
    // answer is null.
    return Find(fg) != nullptr ? fg : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    if (Find(hwnd) == nullptr)
        return nullptr;
    SetForegroundWindow(hwnd);
    return old;
}

HWND SetFocus(HWND hwnd) {
    auto& st = State();
    HWND old = st.focus;
    if (hwnd != nullptr) {
        WindowRecord* w = Find(hwnd);
        // A disabled window can't take the focus, and the old focus stays where it is. Null comes
        // back then, as it does when nothing had the focus before.
        if (w == nullptr || (w->style & WS_DISABLED))
            return nullptr;
        hwnd = w->hwnd;
    }
    if (hwnd == old)
        return old;
    // Stored before the messages go out, so that a procedure asking GetFocus during WM_KILLFOCUS
    // already sees the new window.
    st.focus = hwnd;
    if (old != nullptr && Find(old) != nullptr)
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The handler of WM_KILLFOCUS may have moved the focus on or destroyed the new window.
    // WM_SETFOCUS is sent only if this window still has it, so that two windows don't both believe
    // they do.
    if (hwnd != nullptr && Find(hwnd) != nullptr && st.focus == hwnd)
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    auto& st = State();
    if (st.focus != nullptr && Find(st.focus) == nullptr)
        st.focus = nullptr;
    return st.focus;
}

HWND SetCapture(HWND hwnd) {
    auto& st = State();
    HWND old = GetCapture();
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return old;
    st.capture = w->hwnd;
    // The device knows only top-level windows, so it captures for that one; which window inside it
    // gets the pen is kept in st.capture.
    Link().SetCapture(TopLevelOf(w)->hwnd);
    if (old != nullptr && old != st.capture)
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    auto& st = State();
    HWND old = st.capture;
    // Cleared before WM_CAPTURECHANGED is sent, so that a procedure that answers the message by
    // releasing again finds no capture and the messages don't go round in circles.
    st.capture = nullptr;
    Link().ReleaseCapture();
    if (old != nullptr && Find(old) != nullptr)
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    auto& st = State();
    if (st.capture == nullptr)
        return nullptr;
    WindowRecord* w = Find(st.capture);
    // The device drops capture when the window is hidden or another program takes it.
    if (w == nullptr || Link().GetCapture() != TopLevelOf(w)->hwnd)
        st.capture = nullptr;
    return st.capture;
}

HWND FindWindow(LPCWSTR className, LPCWSTR windowName) {
    std::optional<std::u16string> cls, title;
    if (className != nullptr) {
        if (IS_INTRESOURCE(className)) {
            // An atom means something only in this program, so it is turned into its class name
            // before the device searches all windows.
            ClassRecord* c = FindClass(className);
            if (c == nullptr)
                return nullptr;
            cls = c->name;
        } else {
            cls = std::u16string(className);
        }
    }
    if (windowName != nullptr)
        title = std::u16string(windowName);
    return Link().FindWindow(cls, title);
}

// --- window data -----------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    WindowRecord* w = FindAny(hwnd);
    if (w == nullptr || w->foreign) {
        // For a foreign window with a replaced procedure this is the procedure set by this
        // program, which lives in the record and not on the device.
        if (index == GWL_WNDPROC && w != nullptr)
            return reinterpret_cast<LONG_PTR>(w->proc);
        if (hwnd == nullptr || IsOwnHandle(hwnd))
            return 0;
        auto info = Link().GetWindowInfo(PlainHandle(hwnd));
        if (!info)
            return 0;
        if (index == GWL_STYLE)
            return static_cast<LONG>(info->style);
        if (index == GWL_EXSTYLE)
            return static_cast<LONG>(info->exStyle);
        if (index == GWL_WNDPROC)
            return reinterpret_cast<LONG_PTR>(&DefWindowProc);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA:
        return w->userData;
    case GWL_ID:
        return w->id;
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->wc.hInstance);
    default:
        // An extra slot is 4 bytes wide for this check: with cbWndExtra 8, offsets 0 to 4 are
        // accepted and 5 is refused. The values themselves are kept whole in a map under their
        // offset, so 0 and 2 are separate values that don't overlap. One never set reads as 0.
        if (index < 0 || index + 4 > std::max(w->wc.cbWndExtra, 0)) {
            SetLastError(1413); // invalid index
            return 0;
        }
        auto it = w->extra.find(index);
        return it == w->extra.end() ? 0 : it->second;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    WindowRecord* w = FindAny(hwnd);
    // Only a first replacement makes a foreign record. Later calls find it through FindAny, and it
    // stays until ResetWindowing, even if the program puts the default procedure back.
    if (index == GWL_WNDPROC && w == nullptr && hwnd != nullptr && !IsOwnHandle(hwnd) &&
        IsWindow(hwnd)) {
        // Replacing the procedure of another program's window: this program then
        // sees that window's changes of place and visibility through its own
        // procedure, which passes them on to DefWindowProc at the end of the chain.
        auto proxy = std::make_unique<WindowRecord>();
        proxy->hwnd = PlainHandle(hwnd);
        proxy->foreign = true;
        proxy->proc = DefWindowProc;
        // Taken before the proxy is moved into the map, which leaves the proxy pointer empty.
        w = proxy.get();
        State().windows.emplace(reinterpret_cast<std::uintptr_t>(proxy->hwnd), std::move(proxy));
        Link().Watch(w->hwnd, true);
    }
    if (w == nullptr) {
        SetLastError(1400);
        return 0;
    }
    // Read before the change, as it is what the caller gets back and, for a procedure, what it
    // passes to CallWindowProc later.
    LONG_PTR old = GetWindowLongPtr(w->hwnd, index);
    if (w->foreign) {
        if (index != GWL_WNDPROC)
            return 0;
        w->proc = ProcFromToken(value) != nullptr ? ProcFromToken(value) : DefWindowProc;
        return old;
    }
    switch (index) {
    case GWL_WNDPROC:
        w->proc = ProcFromToken(value);
        break;
    case GWL_STYLE:
        // WS_VISIBLE keeps its present state whatever the caller passes. Showing and hiding has to
        // go through SetWindowPos, which also tells the device, repaints and sends the messages.
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        break;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        // The device holds a copy of this style for top-level windows only, so a child's change
        // stays in the record.
        if (!(w->style & WS_CHILD))
            Link().SetExStyle(w->hwnd, w->exStyle);
        break;
    case GWL_USERDATA:
        w->userData = value;
        break;
    case GWL_ID:
        w->id = value;
        break;
    case GWL_HWNDPARENT:
    case GWL_HINSTANCE:
        return old; // fixed at creation on this platform
    default:
        if (index < 0 || index + 4 > std::max(w->wc.cbWndExtra, 0)) {
            SetLastError(1413);
            return 0;
        }
        w->extra[index] = value;
        break;
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    // The real address does not fit a LONG, so it leaves as a token. A program that calls
    // GetWindowLongPtr gets the address itself.
    if (index == GWL_WNDPROC)
        return ProcToken(reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, index)));
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (index == GWL_WNDPROC) {
        // The caller may pass a token from an earlier call or 0. The resolved address passes
        // through ProcFromToken once more in SetWindowLongPtr, which leaves it unchanged, and the
        // old procedure goes back as a token.
        WNDPROC proc = ProcFromToken(value);
        return ProcToken(reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(hwnd, index, reinterpret_cast<LONG_PTR>(proc))));
    }
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A program that replaced a procedure usually holds a token for the old one, in the shape of a
    // pointer. It has to be turned back before the call, as a token is not an address that can be
    // run.
    WNDPROC real = ProcFromToken(reinterpret_cast<LONG_PTR>(proc));
    if (real == nullptr)
        return 0;
    return real(hwnd, msg, wParam, lParam);
}

// --- reset ---------------------------------------------------------------------

namespace ce {

void ResetWindowing() {
    auto& st = State();
    // Works on a copy, newest first, because destroying a window shortens the list and may take
    // owned windows along. A handle that went that way is simply not found when its turn comes.
    std::vector<HWND> tops = st.topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        DestroyWindow(*it);
    // Foreign windows are not destroyed, as they belong to other programs. This program only stops
    // watching them before their records go.
    for (auto& [key, w] : st.windows)
        if (w->foreign)
            Link().Watch(w->hwnd, false);
    // The procedures have run by now, and whatever they posted, created or set on the way out is
    // dropped here. The counters for handles and thread timers are left running, so old numbers
    // are not reused at once.
    st.windows.clear();
    st.topLevels.clear();
    st.classes.clear();
    st.focus = nullptr;
    st.capture = nullptr;
    st.posted.clear();
    st.releaseToAnswer = true; // the next device hears again that this program answers
    st.quitPending = false;
    st.quitCode = 0;
    st.timers.clear();
    st.modalDepth = 0;
}

} // namespace ce
