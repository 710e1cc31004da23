#pragma once
// The window manager's own records, shared by its files (windows, the message
// queue, timers, painting). Not for the programs.

#include "platform/link/device_link.h"
#include "platform/link/surface.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/window.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce::detail {

struct ClassRecord {
    ATOM atom = 0;
    std::u16string name;
    WNDCLASS wc{};
};

struct WindowRecord {
    HWND hwnd = nullptr;
    // A window of another program, known here only because this program
    // replaced its procedure: it gets the watched changes, nothing else.
    bool foreign = false;
    std::u16string className;
    WNDCLASS wc{};
    WNDPROC proc = nullptr;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // child windows
    HWND owner = nullptr;  // top-level windows
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::map<int, LONG_PTR> extra;
    RECT rect{0, 0, 0, 0};      // top-level: screen; child: parent's client coordinates
    PixelView surface;          // top-level only
    std::vector<HWND> children; // bottom first: later children cover earlier ones
    RECT update{0, 0, 0, 0};    // client coordinates
    bool erase = false;
    bool frameDirty = false;
    bool destroying = false;
    // A caption bar above the client area, inside the border (dialogs draw it
    // when they get WM_NCPAINT).
    int captionHeight = 0;
    bool framePaint = false; // a window DC draws on the whole window, frame included (WM_NCPAINT)
    std::optional<RECT> paintClip; // client coordinates, while painting
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    std::uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

// A message waiting in the program's queue. The keys and pen messages the
// device sends name only their top-level window: which of its windows gets
// one is decided as it leaves the queue, as the focus and the capture are
// then. So a key that moves the focus (a tab, say) sends the keys after it
// to the window it moved to, and a tap that comes behind another's release
// is not taken by the capture that release ends.
enum class Input { None, Key, Stylus };
struct QueuedMessage {
    MSG msg;
    Input input = Input::None;
};

struct WindowManager {
    std::unordered_map<std::uintptr_t, std::unique_ptr<WindowRecord>> windows;
    std::vector<HWND> topLevels; // in creation order
    std::vector<ClassRecord> classes;
    std::uint32_t nextIndex = 1;
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::deque<QueuedMessage> posted;
    // A pen release from the device has been taken: the device hears so the
    // next time the program asks for a message, when handling it is over
    // (or a loop inside it runs) and any capture it gave up is given up.
    // True at the start: the first request tells the device that this
    // program answers, so that it waits for the answers from then on.
    bool releaseToAnswer = true;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = 0x7F00;
    int modalDepth = 0;
};

WindowManager& State();

WindowRecord* Find(HWND hwnd);    // this program's windows only
WindowRecord* FindAny(HWND hwnd); // also foreign windows with a replaced procedure
WindowRecord* TopLevelOf(WindowRecord* w);
bool IsOwnHandle(HWND hwnd);           // carries this program's connection id
int BorderOf(const WindowRecord& w);   // pixels of frame on each side
int TopInsetOf(const WindowRecord& w); // the frame above the client area: border and caption
bool HasFrame(const WindowRecord& w);  // a border or a caption to draw
// The window's top-left and its client area's top-left in its top-level
// surface's coordinates.
POINT WindowOriginInSurface(const WindowRecord& w);
POINT ClientOriginInSurface(const WindowRecord& w);
POINT ClientOriginOnScreen(const WindowRecord& w);
RECT ClientRectOf(const WindowRecord& w);
bool ShownOnScreen(const WindowRecord& w); // the window and all its parents are visible

// Painting state.
HWND NextWindowToPaint(HWND filter);
void DrawFrameIfDirty(WindowRecord& w);

// Timers.
const Timer* DueTimer(std::uint64_t now, HWND filter);
void RescheduleTimer(HWND hwnd, UINT_PTR id, std::uint64_t now);
std::optional<std::uint64_t> NextTimerDue();
void KillTimersOf(HWND hwnd);
// Whether this program gave SetTimer this callback for this timer.
bool IsTimerCallback(HWND hwnd, UINT_PTR id, TIMERPROC proc);

// The device's events become messages (stylus, keys) or run at once
// (activation, watched windows' changes).
void TakeEvents(int timeoutMs);

// Window procedures are too wide for a LONG on this host; GetWindowLong hands
// out a small token for them instead, which CallWindowProc and SetWindowLong
// take back.
LONG ProcToken(WNDPROC proc);
WNDPROC ProcFromToken(LONG_PTR value);

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

inline bool RectIsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
RECT Intersect(const RECT& a, const RECT& b);
RECT Union(const RECT& a, const RECT& b);
inline RECT Shift(RECT r, LONG dx, LONG dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Creates a window of a class that need not be registered (the layer's own
// windows that carry a class name programs look for, such as "Dialog").
HWND CreateWindowOfClass(const std::u16string& className, const WNDCLASS& wc, DWORD exStyle,
                         LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// The on-screen message box (message_box_ui.cpp), which boxes use while a
// device is connected and no other presenter was set since.
MessageBoxPresenter OnScreenMessageBoxPresenter();

} // namespace ce::detail
