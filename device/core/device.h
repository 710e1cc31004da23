#pragma once
// The handheld itself: one 240 x 320 screen, the top-level windows of every
// connected program with their surfaces, the stacking order (a topmost band,
// owned windows kept above their owner), the foreground window, stylus capture,
// the clipboard, and the composition of the surfaces onto the screen.
//
// Programs talk to it through their connection (a ce::DeviceLink on their side);
// the presenter and automation feed it the stylus and keys. It runs on one
// thread: whoever owns it calls it from that thread only.

#include "platform/link/device_link.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace device {

// Memory of one window's pixels. The socket server hands programs shared
// memory; in one process a plain buffer will do.
class SurfaceBuffer {
public:
    virtual ~SurfaceBuffer() = default;
    virtual ce::PixelView View() = 0;
    // The descriptor a program maps the memory by; -1 for memory of the
    // device's own.
    virtual int SharedFd() const { return -1; }
};
using SurfaceAllocator = std::function<std::unique_ptr<SurfaceBuffer>(int width, int height)>;
std::unique_ptr<SurfaceBuffer> AllocateHeapSurface(int width, int height);

// Where a connection's events go. False when its queue is full.
class ConnectionSink {
public:
    virtual ~ConnectionSink() = default;
    virtual bool Deliver(const ce::Event& event) = 0;
};

// The handheld's shell, when the device has one: it lives beside the core
// (device/server) and offers programs its notification area, the navigation
// bar's ok button, menu bars and the input panel through this.
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual bool NotifyIcon(std::uint32_t connection, ce::NotifyIconAction action,
                            const ce::NotifyIconData& icon) = 0;
    virtual void DoneButton(std::uint32_t connection, HWND target, HWND topLevel, bool show) = 0;
    virtual void SetMenuBar(std::uint32_t connection, const ce::MenuBarData& bar) = 0;
    virtual void RemoveMenuBar(std::uint32_t connection, HWND menuBar) = 0;
    virtual void LowerInputPanel() = 0;
    // While the shell shows a menu of its own, the keys are its, whichever
    // window has the foreground: true when it takes this key or this text.
    virtual bool TakeKey(UINT /*virtualKey*/, bool /*down*/) { return false; }
    virtual bool TakeTyping(std::u16string_view /*text*/) { return false; }
};

// A window's surface as a request left it, and the descriptor of the memory
// the request made for it (a new window, a new size): -1 when it made none, or
// memory of the device's own.
struct CreatedSurface : ce::PixelView {
    int madeFd = -1;
};
struct ConfiguredSurface : ce::Configured {
    int madeFd = -1;
};

struct DeviceOptions {
    int width = 240;
    int height = 320;
    std::u16string root;
    SurfaceAllocator allocator; // empty: heap buffers
    COLORREF desktop = RGB(255, 255, 255);
    // Milliseconds on a steady clock; empty: the system's.
    std::function<std::uint64_t()> clock;
    // How long a window that was shown (or resized) waits for its program's
    // first frame before it is shown as it is.
    std::uint64_t firstFrameWaitMs = 250;
};

class Device {
public:
    explicit Device(DeviceOptions options = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Connections. A connection's windows go when it does.
    std::uint32_t Connect(ConnectionSink* sink, int pid);
    void Disconnect(std::uint32_t connection);

    // Requests of a connection (see ce::DeviceLink for their meaning).
    CreatedSurface CreateTopLevel(std::uint32_t connection, HWND hwnd,
                                  const ce::TopLevelAttributes& attributes);
    void DestroyTopLevel(std::uint32_t connection, HWND hwnd);
    ConfiguredSurface ConfigureTopLevel(std::uint32_t connection, HWND hwnd, const RECT& rect,
                                        HWND insertAfter, UINT flags);
    void SetTitle(HWND hwnd, std::u16string_view title);
    void SetExStyle(HWND hwnd, DWORD exStyle);
    void Damage(HWND hwnd, const RECT& surfaceRect);
    HWND FindWindow(const std::optional<std::u16string>& className,
                    const std::optional<std::u16string>& title) const;
    std::optional<ce::WindowInfo> GetWindowInfo(HWND hwnd) const;
    bool HasWindow(HWND hwnd) const { return Find(hwnd) != nullptr; }
    std::vector<ce::WindowInfo> ListWindows() const; // top of the stack first
    // A digest of what someone waiting for windows cares about: the stack, each
    // window's place, visibility and title, and the foreground window. It
    // changes when any of them does.
    std::size_t WindowsDigest() const;
    HWND Foreground() const { return foreground_; }
    bool SetForeground(HWND hwnd);
    void SetCapture(std::uint32_t connection, HWND hwnd);
    void ReleaseCapture(std::uint32_t connection);
    HWND Capture() const { return capture_; }
    // A message from a program (or the shell) to a window; false when that
    // program cannot take it or no program may send it another.
    bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void SetClipboardText(std::u16string_view text) { clipboard_ = std::u16string(text); }
    std::optional<std::u16string> ClipboardText() const { return clipboard_; }
    void Watch(std::uint32_t connection, HWND hwnd, bool watch);
    // Named objects (a named mutex): a connection opens and closes a name as
    // often as it likes; the name is taken while any connection holds it open
    // and free again once the last has closed it or gone. Open says whether the
    // name was free.
    bool OpenNamedObject(std::uint32_t connection, std::u16string_view name);
    void CloseNamedObject(std::uint32_t connection, std::u16string_view name);
    const std::u16string& Root() const { return options_.root; }
    SIZE ScreenSize() const { return {options_.width, options_.height}; }
    // The shell registers itself here while it lives; null when there is none.
    void SetShellService(ShellService* shell) { shell_ = shell; }
    ShellService* Shell() const { return shell_; }

    // Input from the presenter or automation, in screen pixels.
    void StylusDown(int x, int y);
    void StylusMove(int x, int y);
    void StylusUp(int x, int y);
    void Key(UINT virtualKey, bool down);
    void Type(std::u16string_view text);
    // A program has handled the pen's release the device sent it, and told
    // the device whatever that changed of its capture.
    void InputDone(std::uint32_t connection);
    // Milliseconds until input held for a program's answer goes on without
    // it; nullopt when none is held.
    std::optional<std::uint64_t> NextHeldInputDeadlineMs() const;

    // The screen. Compose brings the damaged part up to date and says which part
    // that was (empty when nothing changed); ScreenPixel and the screenshots
    // compose first.
    RECT Compose();
    // What composing changed since the last call, whoever composed it (a
    // screenshot composes too): what a presenter still has to show.
    RECT TakeUnpresented();
    ce::PixelView Screen() {
        return {screen_.data(), options_.width, options_.height, options_.width};
    }
    std::uint32_t ScreenPixel(int x, int y);
    std::vector<unsigned char> ScreenshotPng();
    // Paints the desktop (below every window) into a part of the screen.
    void SetDesktopPainter(std::function<void(ce::PixelView screen, const RECT& area)> painter);
    void DamageScreen(const RECT& screenRect);
    // Milliseconds until a window that still waits for its first frame is
    // shown anyway; nullopt when none waits.
    std::optional<std::uint64_t> NextFirstFrameDeadlineMs() const;

    // The surface of a window (for tests and the presenter); empty if unknown.
    ce::PixelView SurfaceOf(HWND hwnd) const;
    // The top-level window under a screen point, or nullptr for the desktop.
    HWND WindowAt(int x, int y) const;

private:
    struct Window {
        HWND hwnd = nullptr;
        std::uint32_t connection = 0;
        ce::TopLevelAttributes attributes;
        RECT rect{0, 0, 0, 0};
        bool visible = false;
        bool topmost = false;
        // The part of the surface the program has painted since it was made
        // or resized, in surface pixels; only that part is composed, so a
        // window never shows an unpainted (black) rectangle.
        RECT painted{0, 0, 0, 0};
        std::optional<std::uint64_t> showDeadline; // waiting for its first frame
        std::unique_ptr<SurfaceBuffer> surface;
        std::set<std::uint32_t> watchers;
    };
    struct Connection {
        ConnectionSink* sink = nullptr;
        int pid = 0;
    };

    Window* Find(HWND hwnd);
    const Window* Find(HWND hwnd) const;
    ce::WindowInfo InfoOf(const Window& w) const;
    bool Deliver(std::uint32_t connection, const ce::Event& event);
    bool Activatable(const Window& w) const;
    void Activate(HWND hwnd, WORD how);
    void ActivateNextAfterLoss(HWND lost);
    void Raise(HWND hwnd);
    void Restack();
    bool OwnedBy(const Window& w, HWND owner) const;
    void SendStylus(HWND target, UINT message, int x, int y, WPARAM keys);
    HWND StylusTarget(int x, int y) const;
    void NotifyWatchers(const Window& w, UINT flags);
    void RemoveWindow(HWND hwnd);
    bool Covers(const Window& w, const RECT& area) const;
    std::uint64_t Now() const;
    void AwaitFrame(Window& w);
    void ShowUnpaintedPastDeadline();
    static RECT ShownPart(const Window& w);
    struct HeldInput {
        enum class Kind { Down, Move, Up, Key, Type } kind = Kind::Down;
        int x = 0, y = 0;
        UINT virtualKey = 0;
        bool down = false;
        std::u16string text;

        static HeldInput Pen(Kind kind, int x, int y) {
            HeldInput in;
            in.kind = kind;
            in.x = x;
            in.y = y;
            return in;
        }
        static HeldInput KeyPress(UINT virtualKey, bool down) {
            HeldInput in;
            in.kind = Kind::Key;
            in.virtualKey = virtualKey;
            in.down = down;
            return in;
        }
        static HeldInput Typed(std::u16string_view text) {
            HeldInput in;
            in.kind = Kind::Type;
            in.text = std::u16string(text);
            return in;
        }
    };
    bool Hold(HeldInput input);
    void Replay();
    void ReplayPastDeadline();

    DeviceOptions options_;
    std::vector<std::uint32_t> screen_;
    RECT dirty_{0, 0, 0, 0};
    RECT unpresented_{0, 0, 0, 0};
    std::function<void(ce::PixelView, const RECT&)> desktopPainter_;
    std::unordered_map<std::uint32_t, Connection> connections_;
    std::uint32_t nextConnection_ = 1;
    std::unordered_map<std::uintptr_t, Window> windows_;
    std::vector<HWND> stack_; // bottom first
    HWND foreground_ = nullptr;
    HWND capture_ = nullptr;
    // The implicit grab: the window the pen went down on hears every move and
    // the up, wherever the pen goes, unless a capture says otherwise. Null
    // while down when that was the desktop or the window has gone.
    HWND penTarget_ = nullptr;
    bool penDown_ = false;
    bool strokeKeepsItsWindow_ = false; // a capture came from another program mid-stroke
    // A program may give up its capture as it handles the pen's release.
    // Until it says it has handled it (programs that say so at all), a press
    // that would go to its capture waits, and the input after it, so that a
    // tap right behind a release goes where the program's capture leaves it.
    // A program that does not answer in time is not waited for.
    std::set<std::uint32_t> answering_; // connections that say when input is done
    std::uint32_t awaited_ = 0;
    std::uint64_t awaitedUntil_ = 0;
    std::deque<HeldInput> held_;
    bool replaying_ = false;
    std::optional<std::u16string> clipboard_;
    ShellService* shell_ = nullptr;
    // Per name, how often each connection holds it open.
    std::map<std::u16string, std::map<std::uint32_t, int>, std::less<>> namedObjects_;
};

// Rectangle helpers shared by the device and its tests.
bool RectEmpty(const RECT& r);
RECT RectIntersect(const RECT& a, const RECT& b);
RECT RectUnion(const RECT& a, const RECT& b);

} // namespace device
