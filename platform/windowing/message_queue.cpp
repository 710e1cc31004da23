// The program's message queue: posted messages first, then the quit message,
// then WM_PAINT and WM_TIMER, which are made only when nothing else waits. The
// device's events join the queue in the order they came.

#include "platform/gdi/gdi.h"
#include "platform/windowing/foreign_messages.h"
#include "platform/windowing/menu.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cstring>

using namespace ce;
using namespace ce::detail;

namespace {

bool InRange(UINT message, UINT low, UINT high) {
    if (low == 0 && high == 0)
        return true;
    return message >= low && message <= high;
}

bool Matches(HWND filter, UINT low, UINT high, HWND hwnd, UINT message) {
    if (!InRange(message, low, high))
        return false;
    if (filter == nullptr)
        return true;
    return hwnd == filter || IsChild(filter, hwnd);
}

LPARAM PointParam(LONG x, LONG y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

// A child that lets the pen through to the windows beneath it (a group box
// over the controls it holds) answers WM_NCHITTEST with HTTRANSPARENT.
bool TransparentToPen(const WindowRecord& parent, const WindowRecord& child, POINT point) {
    POINT origin = ClientOriginOnScreen(parent);
    LPARAM screen = PointParam(origin.x + point.x, origin.y + point.y);
    return SendMessage(child.hwnd, WM_NCHITTEST, 0, screen) == HTTRANSPARENT;
}

// The deepest shown, enabled child under a point of w's client area.
WindowRecord* TargetAt(WindowRecord* w, POINT& point) {
    for (int depth = 0; depth < 64; ++depth) {
        WindowRecord* hit = nullptr;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            WindowRecord* c = Find(*it);
            if (c != nullptr && (c->style & WS_VISIBLE) && point.x >= c->rect.left &&
                point.x < c->rect.right && point.y >= c->rect.top && point.y < c->rect.bottom &&
                !TransparentToPen(*w, *c, point)) {
                hit = c;
                break;
            }
        }
        if (hit == nullptr)
            return w;
        point.x -= hit->rect.left + BorderOf(*hit);
        point.y -= hit->rect.top + TopInsetOf(*hit);
        w = hit;
    }
    return w;
}

bool Disabled(WindowRecord* w) {
    for (int depth = 0; w != nullptr && depth < 256; ++depth) {
        if (w->style & WS_DISABLED)
            return true;
        if (!(w->style & WS_CHILD))
            return false;
        w = Find(w->parent);
    }
    return false;
}

void PostLocal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Input input = Input::None) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    State().posted.push_back({m, input});
}

// The window a key for this top-level window goes to now.
HWND KeyTarget(HWND topLevel) {
    auto& st = State();
    WindowRecord* top = Find(topLevel);
    if (top == nullptr)
        return nullptr;
    // While a popup menu is open the keyboard is the menu's, as the stylus
    // is: the window beneath must not act on keys typed at the menu.
    if (HWND menu = ce::OpenMenuWindow(); menu != nullptr)
        return menu;
    if (WindowRecord* f = Find(st.focus); f != nullptr && TopLevelOf(f) == top)
        return f->hwnd;
    return top->hwnd;
}

// Where a pen message for a top-level window (at a point in its window
// coordinates) goes now: the window holding the capture, or the window under
// the pen, in its client coordinates. False when it goes nowhere.
bool RouteStylus(MSG& m) {
    auto& st = State();
    WindowRecord* top = Find(m.hwnd);
    if (top == nullptr)
        return false;
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    WindowRecord* target = nullptr;
    WindowRecord* capture = Find(st.capture);
    if (capture != nullptr && TopLevelOf(capture) == top) {
        POINT o = ClientOriginInSurface(*capture);
        p.x -= o.x;
        p.y -= o.y;
        target = capture;
    } else {
        p.x -= BorderOf(*top);
        p.y -= TopInsetOf(*top);
        target = TargetAt(top, p);
        if (Disabled(target))
            return false;
    }
    m.hwnd = target->hwnd;
    m.lParam = PointParam(p.x, p.y);
    return true;
}

// The link's news that the device is gone: the handheld switched off, so
// every window of the program is asked to close as the device would have
// asked, the ones on top (its dialogs) first. With none there is nothing to
// save and the program ends.
void CloseEveryWindow() {
    auto& st = State();
    bool asked = false;
    for (auto it = st.topLevels.rbegin(); it != st.topLevels.rend(); ++it) {
        if (Find(*it) == nullptr)
            continue;
        PostLocal(*it, WM_CLOSE, 0, 0);
        asked = true;
    }
    if (!asked)
        PostQuitMessage(0);
}

void TakeEvent(const Event& e) {
    if (e.message == WM_CLOSE && e.hwnd == nullptr) {
        // (The device posts no message to no window: this is the link's own.)
        CloseEveryWindow();
        return;
    }
    switch (e.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        if (Find(e.hwnd) != nullptr)
            PostLocal(e.hwnd, e.message, e.wParam, e.lParam, Input::Stylus);
        return;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        if (Find(e.hwnd) == nullptr)
            return;
        // A key that comes while a popup menu is open is the menu's all
        // through, its character and its release too, even when its press
        // closes the menu.
        if (HWND menu = ce::OpenMenuWindow(); menu != nullptr) {
            PostLocal(menu, e.message, e.wParam, e.lParam);
            return;
        }
        PostLocal(e.hwnd, e.message, e.wParam, e.lParam, Input::Key);
        return;
    }
    case WM_QUIT:
        // The link's own news that the device is gone and its grace time for
        // closing is over (the device passes no system message from one
        // program to another): the program ends.
        if (e.hwnd == nullptr)
            PostQuitMessage(static_cast<int>(e.wParam));
        return;
    case WM_ACTIVATE:
        // Activation is news the window must hear before anything queued after it.
        if (Find(e.hwnd) != nullptr)
            SendMessage(e.hwnd, WM_ACTIVATE, e.wParam, e.lParam);
        return;
    case WM_WINDOWPOSCHANGED: {
        WindowRecord* w = FindAny(e.hwnd);
        if (w == nullptr || !w->foreign)
            return;
        WINDOWPOS pos = e.pos;
        pos.hwnd = w->hwnd;
        CallProc(w->hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
        return;
    }
    default: {
        // A message another program posted. One for a window that has gone is
        // lost; one that no program may send another is refused, as is one for a
        // child window, which only its own program knows of. The exception is
        // a command by its number: the shell's menu bar gives its owner (a page
        // of a dialog, say) the command of a tapped button, and a number is
        // all it carries.
        if (!MayCrossBetweenPrograms(e.message, e.wParam, e.lParam))
            return;
        if (e.hwnd == nullptr) {
            PostLocal(nullptr, e.message, e.wParam, e.lParam);
            return;
        }
        WindowRecord* w = Find(e.hwnd);
        if (w != nullptr && (!(w->style & WS_CHILD) || e.message == WM_COMMAND))
            PostLocal(w->hwnd, e.message, e.wParam, e.lParam);
        return;
    }
    }
}

// One message if there is one; the loop's sleep when asked to wait.
bool NextMessage(MSG* msg, HWND filter, UINT low, UINT high, bool remove, bool wait) {
    auto& st = State();
    if (st.releaseToAnswer) {
        st.releaseToAnswer = false;
        ce::Link().InputDone();
    }
    for (;;) {
        TakeEvents(0);
        for (auto it = st.posted.begin(); it != st.posted.end();) {
            MSG m = it->msg;
            const bool delivered = it->input == Input::Key ? (m.hwnd = KeyTarget(m.hwnd)) != nullptr
                                   : it->input == Input::Stylus ? RouteStylus(m)
                                                                : true;
            const bool release = it->input == Input::Stylus && it->msg.message == WM_LBUTTONUP;
            if (!delivered) {
                if (release)
                    st.releaseToAnswer = true;
                it = st.posted.erase(it); // its window has gone
                continue;
            }
            if (!Matches(filter, low, high, m.hwnd, m.message)) {
                ++it;
                continue;
            }
            *msg = m;
            if (remove) {
                if (release)
                    st.releaseToAnswer = true;
                st.posted.erase(it);
            }
            return true;
        }
        if (st.quitPending) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(st.quitCode);
            msg->time = GetTickCount();
            if (remove)
                st.quitPending = false;
            return true;
        }
        if (InRange(WM_PAINT, low, high)) {
            if (HWND h = NextWindowToPaint(filter)) {
                *msg = MSG{};
                msg->hwnd = h;
                msg->message = WM_PAINT;
                msg->time = GetTickCount();
                return true;
            }
        }
        std::uint64_t now = CurrentClock().NowMs();
        if (InRange(WM_TIMER, low, high)) {
            if (const Timer* t = DueTimer(now, filter)) {
                *msg = MSG{};
                msg->hwnd = t->hwnd;
                msg->message = WM_TIMER;
                msg->wParam = t->id;
                msg->lParam = reinterpret_cast<LPARAM>(t->proc);
                msg->time = static_cast<DWORD>(now);
                if (remove)
                    RescheduleTimer(t->hwnd, t->id, now);
                return true;
            }
        }
        if (!wait)
            return false;
        int timeout = -1;
        if (auto due = NextTimerDue())
            timeout =
                *due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(*due - now, 0x7FFFFFFF));
        TakeEvents(timeout == 0 ? 1 : timeout);
    }
}

} // namespace

namespace ce::detail {

void TakeEvents(int timeoutMs) {
    for (const Event& e : Link().WaitForEvents(timeoutMs))
        TakeEvent(e);
}

bool ModalGet(MSG& m, bool& quit) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
        quit = true;
        PostQuitMessage(static_cast<int>(m.wParam));
        return false;
    }
    return true;
}

bool ModalStep(bool& quit) {
    MSG m;
    if (!ModalGet(m, quit))
        return false;
    TranslateMessage(&m);
    DispatchMessage(&m);
    return true;
}

void EnterModal() {
    ++State().modalDepth;
}
void LeaveModal() {
    --State().modalDepth;
}

} // namespace ce::detail

namespace ce {
int ModalDepth() {
    return State().modalDepth;
}
} // namespace ce

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG local;
    if (msg == nullptr)
        msg = &local;
    NextMessage(msg, hwnd, filterMin, filterMax, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    MSG local;
    if (msg == nullptr)
        msg = &local;
    return NextMessage(msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0, false) ? TRUE
                                                                                          : FALSE;
}

BOOL WaitMessage() {
    MSG m;
    NextMessage(&m, nullptr, 0, 0, false, true);
    return TRUE;
}

BOOL TranslateMessage(const MSG*) {
    // Keys arrive from the device already as characters (WM_CHAR); there is
    // nothing left to translate.
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a callback this program gave SetTimer is ever called: anything
        // else in lParam is an address somebody chose.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        HWND owner = msg->hwnd != nullptr ? PlainHandle(msg->hwnd) : nullptr;
        if (IsTimerCallback(owner, msg->wParam, proc))
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr || Find(msg->hwnd) == nullptr)
        return 0;
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == nullptr) {
        PostLocal(nullptr, message, wParam, lParam);
        return TRUE;
    }
    HWND plain = PlainHandle(hwnd);
    if (IsOwnHandle(plain)) {
        if (Find(plain) == nullptr)
            return FALSE;
        PostLocal(plain, message, wParam, lParam);
        return TRUE;
    }
    return Link().Post(plain, message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window of this program (or a foreign one whose procedure this program
    // replaced) runs its procedure now. Other programs' windows cannot be sent
    // to: what crosses between programs is posted.
    if (FindAny(hwnd) == nullptr)
        return 0;
    return CallProc(PlainHandle(hwnd), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    auto& st = State();
    st.quitPending = true;
    st.quitCode = exitCode;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = FindAny(hwnd);
    if (w == nullptr || w->foreign)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->wc.hbrBackground;
        if (brush == nullptr || wParam == 0)
            return 0;
        RECT client = ClientRectOf(*w);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETTEXT: {
        auto text = reinterpret_cast<LPCWSTR>(lParam);
        w->title = text != nullptr ? std::u16string(text) : std::u16string();
        if (!(w->style & WS_CHILD))
            Link().SetTitle(w->hwnd, w->title);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto buffer = reinterpret_cast<LPWSTR>(lParam);
        if (buffer == nullptr || wParam == 0)
            return 0;
        std::size_t n = std::min<std::size_t>(w->title.size(), wParam - 1);
        std::copy_n(w->title.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->title.size());
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos == nullptr)
            return 0;
        if (!(pos->flags & SWP_NOMOVE))
            SendMessage(hwnd, WM_MOVE, 0, PointParam(pos->x, pos->y));
        if (!(pos->flags & SWP_NOSIZE) && (w = Find(hwnd)) != nullptr) {
            RECT c = ClientRectOf(*w);
            SendMessage(hwnd, WM_SIZE, 0,
                        MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus == nullptr || (focus != hwnd && !IsChild(hwnd, focus)))
                SetFocus(hwnd);
        }
        return 0;
    default:
        return 0;
    }
}
