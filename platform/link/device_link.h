#pragma once
// The one way a program reaches the device: the screen with every program's
// top-level windows, the stylus and keys, the foreground window, capture, the
// clipboard and the messages other programs post. Two transports implement it:
// the device core linked into the same process (tests), and a socket to the
// ce-device program. Nothing above this interface knows which one it talks to.
//
// Window handles are made by the program (see window.h): the connection id in
// bits 16 and up, so the device finds a window's program by its handle alone.

#include "platform/link/messages.h"
#include "platform/link/surface.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

// Bits of a window handle.
constexpr unsigned HandleConnectionShift = 16;
constexpr std::uintptr_t HandleIndexMask = 0xFFFE;
constexpr std::uint32_t MaxConnectionId = 0x7FFF;

inline std::uint32_t ConnectionOf(HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) >>
                                      HandleConnectionShift);
}
inline HWND MakeWindowHandle(std::uint32_t connection, std::uint32_t index) {
    return reinterpret_cast<HWND>(
        (static_cast<std::uintptr_t>(connection) << HandleConnectionShift) |
        ((static_cast<std::uintptr_t>(index) << 1) & HandleIndexMask));
}
// The handle without its "and the windows it owns" bit.
inline HWND PlainHandle(HWND hwnd) {
    return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) & ~std::uintptr_t{1});
}

// A top-level window as the program creates it.
struct TopLevelAttributes {
    std::u16string className;
    std::u16string title;
    RECT rect{0, 0, 0, 0}; // screen coordinates
    DWORD style = 0;       // WS_VISIBLE is honoured; the rest is kept for queries
    DWORD exStyle = 0;     // WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE
    HWND owner = nullptr;  // owned windows stay above their owner
    int pid = 0;
};

// A top-level window of any program, as the device knows it.
struct WindowInfo {
    HWND hwnd = nullptr;
    RECT rect{0, 0, 0, 0};
    bool visible = false;
    bool topmost = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    int pid = 0;
    std::u16string className;
    std::u16string title;
};

// Something the device tells a program. Stylus messages carry window
// coordinates (relative to the top-left of the top-level window) as signed
// 16-bit halves of lParam; keys go to the foreground window; WM_ACTIVATE
// carries WA_INACTIVE / WA_ACTIVE / WA_CLICKACTIVE in the low word of wParam and
// the other window in lParam; WM_WINDOWPOSCHANGED (for watched windows of other
// programs) carries its data in `pos`, since a pointer cannot cross.
struct Event {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    WINDOWPOS pos{};
};

// ConfigureTopLevel's answer: the window's surface, which is new after a resize.
struct Configured {
    bool ok = false;
    PixelView surface;
};

// An icon of the notification area, in the navigation bar.
enum class NotifyIconAction { Add, Modify, Delete };
constexpr int NotifyIconSize = 16;
struct NotifyIconData {
    HWND hwnd = nullptr; // its window, which hears of taps on it
    UINT id = 0;
    UINT callbackMessage = 0; // 0: taps are not told
    // 16 x 16 pixels 0xAARRGGBB, alpha 0 transparent; empty: no picture (on
    // Modify: keep the one it has).
    std::vector<std::uint32_t> pixels;
};

// A menu bar on the device's bottom bar: text buttons that post their command
// to the owner. It shows while `topLevel` (the owner's top-level window) is in
// front; `menuBar` names it.
struct MenuBarButton {
    UINT command = 0;
    bool enabled = true;
    std::u16string label;
};
struct MenuBarData {
    HWND menuBar = nullptr;
    HWND owner = nullptr;
    HWND topLevel = nullptr;
    std::vector<MenuBarButton> buttons;
};
constexpr std::size_t MaxMenuBarButtons = 16;
constexpr std::size_t MaxMenuBarLabel = 32;

class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // This program's connection, the high bits of its window handles.
    virtual std::uint32_t ConnectionId() const = 0;

    // Top-level windows of this program. The surface stays valid until the
    // window is destroyed or resized; pixels start black.
    virtual PixelView CreateTopLevel(HWND hwnd, const TopLevelAttributes& attributes) = 0;
    virtual void DestroyTopLevel(HWND hwnd) = 0;
    // Moves, sizes, restacks, shows or hides a window (SWP_ flags; insertAfter
    // as SetWindowPos takes it). Windows of other programs may be configured too.
    virtual Configured ConfigureTopLevel(HWND hwnd, const RECT& rect, HWND insertAfter,
                                         UINT flags) = 0;
    virtual void SetTitle(HWND hwnd, std::u16string_view title) = 0;
    virtual void SetExStyle(HWND hwnd, DWORD exStyle) = 0;
    // New pixels in this rectangle of the window's surface.
    virtual void Damage(HWND hwnd, const RECT& surfaceRect) = 0;

    // Queries over the windows of every program (and the device's own).
    // A class or title left out matches any.
    virtual HWND FindWindow(const std::optional<std::u16string>& className,
                            const std::optional<std::u16string>& title) = 0;
    virtual std::optional<WindowInfo> GetWindowInfo(HWND hwnd) = 0;
    virtual std::vector<WindowInfo> ListWindows() = 0; // top of the stack first

    // Activation: bit 0 of the handle set brings the windows it owns along.
    virtual HWND GetForeground() = 0;
    virtual bool SetForeground(HWND hwnd) = 0;

    // The stylus goes to the capturing window, wherever the pen is.
    virtual void SetCapture(HWND hwnd) = 0;
    virtual void ReleaseCapture() = 0;
    virtual HWND GetCapture() = 0;

    // A message for a window of another program. False when that program or
    // its queue cannot take it.
    virtual bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    virtual void SetClipboardText(std::u16string_view text) = 0;
    virtual std::optional<std::u16string> GetClipboardText() = 0;

    // Changes of place and visibility of a window of another program (or of the
    // device) arrive as WM_WINDOWPOSCHANGED events while watched.
    virtual void Watch(HWND hwnd, bool watch) = 0;

    // The notification area. A tap on an icon posts its callback message to its
    // window, wParam the icon's id and lParam WM_LBUTTONDOWN or WM_LBUTTONUP.
    // False when the icon cannot be added or found (or there is no such area).
    virtual bool NotifyIcon(NotifyIconAction, const NotifyIconData&) { return false; }

    // The rest of the handheld's shell; a device without one shows none of it.
    // The navigation bar's "ok" for a dialog: shown while `topLevel` is the
    // foreground window, a tap posts `target` WM_COMMAND IDOK.
    virtual void DoneButton(HWND /*target*/, HWND /*topLevel*/, bool /*show*/) {}
    // Puts up (or replaces) a menu bar, or takes it away.
    virtual void SetMenuBar(const MenuBarData&) {}
    virtual void RemoveMenuBar(HWND /*menuBar*/) {}
    // Lowers the input panel.
    virtual void LowerInputPanel() {}
    // Says that the pen's release the device sent has been handled, and with
    // it whatever that did to the capture: input the device held back behind
    // it may go on.
    virtual void InputDone() {}
    // Named kernel objects (a named mutex) shared by the device's programs:
    // Open says whether the name was free (empty when the device cannot be
    // asked); the name stays taken until every holder closed it or went.
    // Without a device to ask, the names are this program's own.
    virtual std::optional<bool> OpenNamedObject(std::u16string_view name);
    virtual void CloseNamedObject(std::u16string_view name);

    // The device's root folder (its Startup folder is <root>/Windows/StartUp).
    virtual std::u16string DeviceRoot() = 0;
    virtual SIZE ScreenSize() = 0;

    // Blocks at most timeoutMs (negative: until something arrives) and returns
    // what arrived, in order. The message loop sleeps here.
    virtual std::vector<Event> WaitForEvents(int timeoutMs) = 0;
    // Ends a WaitForEvents running on another thread.
    virtual void Wake() = 0;
};

// The link of this process. When none was installed, the first call asks
// ConnectToDevice(); without a device the program runs with no screen: its
// windows exist and paint, nothing shows, and message boxes go to stderr.
void SetDeviceLink(std::shared_ptr<DeviceLink> link);
DeviceLink& Link();
// Whether a device (rather than the screenless stand-in) is connected.
bool HasDevice();
// From now on the process runs with no screen, whatever CE_DEVICE says: for a
// test whose own device has gone, so that what is left (a holder that looks at
// its window once more as the process ends) reaches no other device and
// starts none.
void RunWithoutDevice();

// The latest of SetDeviceLink and RunWithoutDevice, counted from 1 (0: none
// yet), and whether it left a device connected. What a program shows on the
// screen (its message boxes) follows the device it was given last.
struct LinkChange {
    unsigned count = 0;
    bool device = false;
};
LinkChange LastLinkChange();

// Opens the socket to the ce-device program; nullptr when there is none (it
// says why on stderr). Lives with the socket transport. A program whose
// device cannot be reached or started ends there with exit code 1, unless
// CE_DEVICE=none asked for no device (DeviceWanted false): it then runs with
// no screen.
std::shared_ptr<DeviceLink> ConnectToDevice();
bool DeviceWanted();

} // namespace ce
