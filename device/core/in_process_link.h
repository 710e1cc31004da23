#pragma once
// A program and the device in one process: the link hands the program's calls
// straight to a Device and queues the device's events for the program. Time is
// a clock the caller steps, so a program that would sleep instead moves the
// clock to its next timer: a test runs as fast as the machine goes and always
// sees the same order of events.

#include "device/core/device.h"
#include "platform/windowing/window.h"

#include <deque>
#include <functional>
#include <memory>

namespace device {

class ManualClock final : public ce::Clock {
public:
    std::uint64_t NowMs() override { return now_; }
    void Advance(std::uint64_t ms) { now_ += ms; }
    void Set(std::uint64_t ms) { now_ = ms; }

private:
    std::uint64_t now_ = 1000;
};

class InProcessLink final : public ce::DeviceLink, private ConnectionSink {
public:
    // Called when the program would wait with nothing to do (timeoutMs negative:
    // no timer is set). It may press the stylus, post, or step the clock; it says
    // whether it did anything. When it did not, a finite wait moves the clock to
    // the end of the wait, and an endless one is an error: nothing could ever
    // wake the program.
    using IdleHandler = std::function<bool(int timeoutMs)>;

    InProcessLink(std::shared_ptr<Device> device, std::shared_ptr<ManualClock> clock, int pid);
    ~InProcessLink() override;

    void SetIdleHandler(IdleHandler handler) { idle_ = std::move(handler); }
    static constexpr std::size_t QueueLimit = 4096;

    std::uint32_t ConnectionId() const override { return id_; }
    ce::PixelView CreateTopLevel(HWND hwnd, const ce::TopLevelAttributes& attributes) override;
    void DestroyTopLevel(HWND hwnd) override;
    ce::Configured ConfigureTopLevel(HWND hwnd, const RECT& rect, HWND insertAfter,
                                     UINT flags) override;
    void SetTitle(HWND hwnd, std::u16string_view title) override;
    void SetExStyle(HWND hwnd, DWORD exStyle) override;
    void Damage(HWND hwnd, const RECT& surfaceRect) override;
    HWND FindWindow(const std::optional<std::u16string>& className,
                    const std::optional<std::u16string>& title) override;
    std::optional<ce::WindowInfo> GetWindowInfo(HWND hwnd) override;
    std::vector<ce::WindowInfo> ListWindows() override;
    HWND GetForeground() override;
    bool SetForeground(HWND hwnd) override;
    void SetCapture(HWND hwnd) override;
    void ReleaseCapture() override;
    HWND GetCapture() override;
    bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetClipboardText(std::u16string_view text) override;
    std::optional<std::u16string> GetClipboardText() override;
    void Watch(HWND hwnd, bool watch) override;
    bool NotifyIcon(ce::NotifyIconAction action, const ce::NotifyIconData& icon) override;
    void DoneButton(HWND target, HWND topLevel, bool show) override;
    void SetMenuBar(const ce::MenuBarData& bar) override;
    void RemoveMenuBar(HWND menuBar) override;
    void LowerInputPanel() override;
    void InputDone() override;
    std::optional<bool> OpenNamedObject(std::u16string_view name) override {
        return device_->OpenNamedObject(id_, name);
    }
    void CloseNamedObject(std::u16string_view name) override {
        device_->CloseNamedObject(id_, name);
    }
    std::u16string DeviceRoot() override;
    SIZE ScreenSize() override;
    std::vector<ce::Event> WaitForEvents(int timeoutMs) override;
    void Wake() override {}

    // An event as the device would send it, past the device's own checks (a
    // test of what the program's layer checks on its own).
    bool Inject(const ce::Event& event) { return Deliver(event); }

private:
    bool Deliver(const ce::Event& event) override;

    std::shared_ptr<Device> device_;
    std::shared_ptr<ManualClock> clock_;
    std::uint32_t id_ = 0;
    std::deque<ce::Event> events_;
    IdleHandler idle_;
};

} // namespace device
