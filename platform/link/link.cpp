// Which device this program talks to.

#include "platform/kernel/host_path.h"
#include "platform/link/device_link.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce {

namespace detail {
// The screenless stand-in for a device, used when none can be reached.
std::shared_ptr<DeviceLink> MakeScreenlessLink();
} // namespace detail

namespace {

// The process's one link, and whether a real device is behind it. The flag is kept apart because a
// screenless link is also non-null, so the pointer alone cannot answer HasDevice().
struct LinkSlot {
    std::shared_ptr<DeviceLink> link;
    bool device = false;
};

LinkSlot& Slot() {
    static LinkSlot slot;
    return slot;
}

// The named objects of a program with no device to share them with.
struct OwnNames {
    std::mutex lock;
    // Opens per name. An entry is erased when its count reaches zero, so a name found here is held
    // at least once.
    std::map<std::u16string, int> held;
};
OwnNames& Own() {
    static OwnNames own;
    return own;
}

// Packed as count << 1 | device, so that the two are read together.
std::atomic<unsigned> lastChange{0};

// Shifts the flag out, adds one to the count and packs the new flag in. From 5 (count 2, device),
// CountChange(false) stores 3 << 1 | 0 = 6.
void CountChange(bool device) {
    const unsigned count = (lastChange.load() >> 1) + 1;
    lastChange.store(count << 1 | (device ? 1u : 0u));
}

} // namespace

// True for the open that brings a name into being: operator[] starts a new entry at 0 and the
// increment makes it 1. Opening a name twice gives true, then false; after two closes the next
// open gives true again.
std::optional<bool> DeviceLink::OpenNamedObject(std::u16string_view name) {
    OwnNames& own = Own();
    std::lock_guard guard(own.lock);
    return ++own.held[std::u16string(name)] == 1;
}

// An unknown name is ignored. The order of the conditions matters: the count may be decremented
// only once the iterator is known to be valid.
void DeviceLink::CloseNamedObject(std::u16string_view name) {
    OwnNames& own = Own();
    std::lock_guard guard(own.lock);
    if (auto it = own.held.find(std::u16string(name)); it != own.held.end() && --it->second == 0)
        own.held.erase(it);
}

// A null link is allowed: it empties the slot, counts as a change to no device, and makes the next
// Link() look for a device again.
void SetDeviceLink(std::shared_ptr<DeviceLink> link) {
    LinkSlot& slot = Slot();
    slot.link = std::move(link);
    slot.device = slot.link != nullptr;
    CountChange(slot.device);
}

DeviceLink& Link() {
    LinkSlot& slot = Slot();
    if (!slot.link) {
        if (auto link = ConnectToDevice()) {
            // Stored through SetDeviceLink so that it is counted: as the first change it takes
            // lastChange from 0 to 3, which is count 1 with a device.
            SetDeviceLink(std::move(link));
        } else if (DeviceWanted()) {
            // Running on with no screen would look to the person who started
            // the program as if nothing had happened; ConnectToDevice said why.
            std::exit(1);
        } else {
            // Written straight into the slot, so starting out screenless is not counted as a
            // change, whereas RunWithoutDevice() is.
            slot.link = detail::MakeScreenlessLink();
            slot.device = false;
        }
    }
    return *slot.link;
}

// Replaces whatever link is in use. A reference obtained earlier from Link() stays valid only
// while someone else still owns the old link.
void RunWithoutDevice() {
    LinkSlot& slot = Slot();
    slot.link = detail::MakeScreenlessLink();
    slot.device = false;
    CountChange(false);
}

LinkChange LastLinkChange() {
    // Loaded once, so the count and the flag returned belong to the same change.
    const unsigned change = lastChange.load();
    return {change >> 1, (change & 1u) != 0};
}

bool HasDevice() {
    // Called for its effect: it fills an empty slot, without which the flag would still be false
    // before first use. It may therefore connect, or end the program.
    Link();
    return Slot().device;
}

} // namespace ce

namespace ce::detail {

namespace {

// Keeps a program's top-level windows when no device can be reached, so that
// the program runs as it would with one, without a screen: its windows paint
// into their own buffers and find one another, its messages to itself arrive.
class ScreenlessLink final : public DeviceLink {
public:
    std::uint32_t ConnectionId() const override { return 1; }

    // The returned view points into the window's own pixel vector. References to unordered_map
    // elements survive rehashing, so creating other windows leaves it valid; resizing or
    // destroying this window does not.
    PixelView CreateTopLevel(HWND hwnd, const TopLevelAttributes& attributes) override {
        std::lock_guard lock(mutex_);
        Window& w = windows_[hwnd];
        w.attributes = attributes;
        w.rect = attributes.rect;
        w.visible = (attributes.style & WS_VISIBLE) != 0;
        Resize(w);
        return View(w);
    }
    // Clears the foreground and the capture so that neither names a window that is gone. No
    // WM_ACTIVATE is queued, and events already queued for the window stay.
    void DestroyTopLevel(HWND hwnd) override {
        std::lock_guard lock(mutex_);
        windows_.erase(hwnd);
        if (foreground_ == hwnd)
            foreground_ = nullptr;
        if (capture_ == hwnd)
            capture_ = nullptr;
    }
    // Applies position, then size, then order and visibility. Given {20,30,70,70}, a window at
    // {10,10,110,60} first moves to {20,30,120,80}, then shrinks to {20,30,70,70}; with SWP_NOMOVE
    // it becomes {10,10,60,50}. An unknown window yields a default Configured.
    Configured ConfigureTopLevel(HWND hwnd, const RECT& rect, HWND insertAfter,
                                 UINT flags) override {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return {};
        Window& w = it->second;
        if (!(flags & SWP_NOMOVE)) {
            const LONG width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
            w.rect = {rect.left, rect.top, rect.left + width, rect.top + height};
        }
        if (!(flags & SWP_NOSIZE)) {
            // An inverted rectangle is clamped to zero size; a negative extent would turn into a
            // huge element count in Resize.
            w.rect.right = w.rect.left + std::max<LONG>(rect.right - rect.left, 0);
            w.rect.bottom = w.rect.top + std::max<LONG>(rect.bottom - rect.top, 0);
        }
        if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOPMOST)
            w.attributes.exStyle |= WS_EX_TOPMOST;
        if (!(flags & SWP_NOZORDER) && insertAfter == HWND_NOTOPMOST)
            w.attributes.exStyle &= ~WS_EX_TOPMOST;
        if (flags & SWP_SHOWWINDOW)
            w.visible = true;
        if (flags & SWP_HIDEWINDOW) {
            w.visible = false;
            if (foreground_ == hwnd)
                foreground_ = nullptr;
        }
        // Must come before View(w) below, because a change of size can move the pixel buffer.
        Resize(w);
        if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) &&
            !(w.attributes.exStyle & WS_EX_NOACTIVATE))
            ActivateLocked(hwnd);
        return {true, View(w)};
    }
    void SetTitle(HWND hwnd, std::u16string_view title) override {
        std::lock_guard lock(mutex_);
        if (auto it = windows_.find(hwnd); it != windows_.end())
            it->second.attributes.title = std::u16string(title);
    }
    void SetExStyle(HWND hwnd, DWORD exStyle) override {
        std::lock_guard lock(mutex_);
        if (auto it = windows_.find(hwnd); it != windows_.end())
            it->second.attributes.exStyle = exStyle;
    }
    void Damage(HWND, const RECT&) override {}
    // An absent class name or title matches any window; a given one must match exactly. The map is
    // unordered, so which of several matches is returned is unspecified.
    HWND FindWindow(const std::optional<std::u16string>& className,
                    const std::optional<std::u16string>& title) override {
        std::lock_guard lock(mutex_);
        for (auto& [hwnd, w] : windows_) {
            if (className && w.attributes.className != *className)
                continue;
            if (title && w.attributes.title != *title)
                continue;
            return hwnd;
        }
        return nullptr;
    }
    std::optional<WindowInfo> GetWindowInfo(HWND hwnd) override {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return std::nullopt;
        return InfoOf(hwnd, it->second);
    }
    std::vector<WindowInfo> ListWindows() override {
        std::lock_guard lock(mutex_);
        std::vector<WindowInfo> out;
        for (auto& [hwnd, w] : windows_)
            out.push_back(InfoOf(hwnd, w));
        return out;
    }
    HWND GetForeground() override {
        std::lock_guard lock(mutex_);
        return foreground_;
    }
    // The result says whether the window exists, not whether it came to the front: one with
    // WS_EX_NOACTIVATE gives true and leaves the foreground alone.
    bool SetForeground(HWND hwnd) override {
        std::lock_guard lock(mutex_);
        HWND plain = PlainHandle(hwnd);
        auto it = windows_.find(plain);
        if (it == windows_.end())
            return false;
        if (!(it->second.attributes.exStyle & WS_EX_NOACTIVATE))
            ActivateLocked(plain);
        return true;
    }
    void SetCapture(HWND hwnd) override {
        std::lock_guard lock(mutex_);
        capture_ = hwnd;
    }
    void ReleaseCapture() override {
        std::lock_guard lock(mutex_);
        capture_ = nullptr;
    }
    HWND GetCapture() override {
        std::lock_guard lock(mutex_);
        return capture_;
    }
    // Accepts only handles belonging to connection 1, this program itself. The window is not
    // looked up, so a message to one already destroyed is queued too.
    bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (ConnectionOf(hwnd) != ConnectionId())
            return false;
        std::lock_guard lock(mutex_);
        events_.push_back({hwnd, message, wParam, lParam, {}});
        wake_.notify_all();
        return true;
    }
    void SetClipboardText(std::u16string_view text) override {
        std::lock_guard lock(mutex_);
        clipboard_ = std::u16string(text);
    }
    std::optional<std::u16string> GetClipboardText() override {
        std::lock_guard lock(mutex_);
        return clipboard_;
    }
    void Watch(HWND, bool) override {}
    std::u16string DeviceRoot() override {
        const char* root = std::getenv("CE_DEVICE_ROOT");
        return root != nullptr ? PathFromHost(root) : std::u16string();
    }
    SIZE ScreenSize() override { return {240, 320}; }
    // Hands over the whole queue in order of arrival. Negative waits without limit, zero only
    // collects what is there, and the result is empty after a timeout or a bare Wake().
    std::vector<Event> WaitForEvents(int timeoutMs) override {
        std::unique_lock lock(mutex_);
        auto ready = [this] { return !events_.empty() || woken_; };
        if (timeoutMs < 0)
            wake_.wait(lock, ready);
        else if (timeoutMs > 0)
            wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        // The flag lets a Wake() that came before the wait still end it; clearing it here merges
        // several wakes into one.
        woken_ = false;
        std::vector<Event> out(events_.begin(), events_.end());
        events_.clear();
        return out;
    }
    void Wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        wake_.notify_all();
    }

private:
    struct Window {
        TopLevelAttributes attributes;
        RECT rect{0, 0, 0, 0};
        bool visible = false;
        // The size `pixels` was allocated for. Resize compares it with `rect`, which has already
        // changed by then.
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

    // Keeps the pixels when only the position changed; any change of size discards them and starts
    // from zeros, so 100 by 50 gives 5000 fresh entries.
    static void Resize(Window& w) {
        int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
        if (width == w.width && height == w.height)
            return;
        w.width = width;
        w.height = height;
        w.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    }
    static PixelView View(Window& w) {
        return {w.pixels.empty() ? nullptr : w.pixels.data(), w.width, w.height, w.width};
    }
    static WindowInfo InfoOf(HWND hwnd, const Window& w) {
        return {hwnd,
                w.rect,
                w.visible,
                (w.attributes.exStyle & WS_EX_TOPMOST) != 0,
                w.attributes.style,
                w.attributes.exStyle,
                w.attributes.owner,
                w.attributes.pid,
                w.attributes.className,
                w.attributes.title};
    }
    // The caller must hold mutex_, which is not recursive. The old window's WA_INACTIVE is queued
    // before the new one's WA_ACTIVE, each carrying the other window in lParam; that is null for
    // the new one when nothing was in front.
    void ActivateLocked(HWND hwnd) {
        if (hwnd == foreground_)
            return;
        HWND old = foreground_;
        foreground_ = hwnd;
        if (old != nullptr)
            events_.push_back(
                {old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd), {}});
        events_.push_back(
            {hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old), {}});
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    std::unordered_map<HWND, Window> windows_;
    std::deque<Event> events_;
    HWND foreground_ = nullptr;
    HWND capture_ = nullptr;
    std::optional<std::u16string> clipboard_;
};

} // namespace

std::shared_ptr<DeviceLink> MakeScreenlessLink() {
    return std::make_shared<ScreenlessLink>();
}

} // namespace ce::detail
