#pragma once
// Windows, window classes, the message queue and timers: the window manager of
// one program. Top-level windows live on the device (which composes them onto
// the screen and routes the stylus to them); child windows are the program's
// own and are drawn into their top-level window's surface at their offset.
//
// A window handle names its program: the device connection in bits 16 and up,
// the program's own index in bits 1 to 15, bit 0 always clear. Bit 0 set means
// "this window and the windows it owns" to SetForegroundWindow.

#include "platform/link/messages.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <optional>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr; // a brush, or (HBRUSH)(COLOR_xxx + 1)
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};
using WNDCLASSW = WNDCLASS;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{0, 0};
};
using LPMSG = MSG*;

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint{0, 0, 0, 0};
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32]{};
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Classes and windows.
ATOM RegisterClass(const WNDCLASS* wc);
inline ATOM RegisterClassW(const WNDCLASS* wc) {
    return RegisterClass(wc);
}
BOOL UnregisterClass(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCWSTR className, WNDCLASS* wc);
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param);
inline HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                          instance, param);
}
inline HWND CreateWindow(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                         LPVOID param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                          instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL UpdateWindow(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);

BOOL SetWindowText(HWND hwnd, LPCWSTR text);
int GetWindowText(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
int GetClassName(HWND hwnd, LPWSTR buffer, int size);

// Geometry. A window's client area is the window less its one-pixel border
// (WS_BORDER); top-level windows are placed in screen coordinates, child
// windows in their parent's client coordinates.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HWND WindowFromPoint(POINT screenPoint);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);

// Painting. WM_PAINT comes when the queue has nothing else and some part of a
// window is invalid; BeginPaint validates it.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Activation, focus and capture.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND FindWindow(LPCWSTR className, LPCWSTR windowName);
inline HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    return FindWindow(className, windowName);
}

// Window data and procedure replacement.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Messages.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL WaitMessage();
inline BOOL GetMessageW(LPMSG m, HWND h, UINT a, UINT b) {
    return GetMessage(m, h, a, b);
}
inline BOOL PostMessageW(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PostMessage(h, m, w, l);
}
inline LRESULT SendMessageW(HWND h, UINT m, WPARAM w, LPARAM l) {
    return SendMessage(h, m, w, l);
}
inline LRESULT DispatchMessageW(const MSG* m) {
    return DispatchMessage(m);
}

// Timers. A timer that is due produces one WM_TIMER when the queue is empty;
// KillTimer says whether the timer existed.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
DWORD GetTickCount();

namespace ce {

// The time the timers and GetTickCount run on, in milliseconds. Tests install a
// clock they step by hand; programs run on the host's monotonic clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMs() = 0;
};

// Runs nested message loops (menus, message boxes, dialogs): gets and dispatches
// messages, timers included, until `done` says so. A WM_QUIT met on the way ends
// the loop and is posted again for the outer loop; the result is false then.
template <typename Done> bool RunModalLoop(Done done);
// The same, with each message offered first to `take`, which returns true when
// it has handled the message itself (a dialog's keys); the others are
// dispatched as usual.
template <typename Done, typename Take> bool RunModalLoop(Done done, Take take);

// How many modal loops are running now, nested in one another.
int ModalDepth();

// The clock in use, and a new one (nullptr puts the host's clock back).
Clock& CurrentClock();
void SetClock(std::shared_ptr<Clock> clock);

// When the next timer of this program is due, on that clock; none when no
// timer is set.
std::optional<std::uint64_t> NextTimerDeadline();

// Ends every window of this program, empties the queue and forgets timers and
// classes: a fresh start for the next test or after the device went away.
void ResetWindowing();

} // namespace ce

// --- implementation of the template above ---
namespace ce::detail {
bool ModalStep(bool& quit);          // one message; false when it was WM_QUIT
bool ModalGet(MSG& msg, bool& quit); // the next message; false (posted again) when it was WM_QUIT
void EnterModal();
void LeaveModal();
} // namespace ce::detail

template <typename Done> bool ce::RunModalLoop(Done done) {
    struct Depth {
        Depth() { detail::EnterModal(); }
        ~Depth() { detail::LeaveModal(); }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth;
    bool quit = false;
    while (!done()) {
        if (!detail::ModalStep(quit))
            break;
    }
    return !quit;
}

template <typename Done, typename Take> bool ce::RunModalLoop(Done done, Take take) {
    struct Depth {
        Depth() { detail::EnterModal(); }
        ~Depth() { detail::LeaveModal(); }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth;
    bool quit = false;
    while (!done()) {
        MSG m;
        if (!detail::ModalGet(m, quit))
            break;
        if (take(m))
            continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return !quit;
}
