#pragma once
// A device in the test's own process, on a clock the test steps: the program
// under test creates its windows as usual, and the test presses, moves and
// releases the stylus at screen points, lets time pass, and reads pixels of a
// window or of the composed screen.
//
// Only one TestDevice may exist at a time (the program's window manager is
// process-wide); it installs itself as the program's device and clock and
// takes both away again, with every window the test left, when it goes.

#include "device/core/device.h"
#include "device/core/in_process_link.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device::testing {

class TestDevice {
public:
    explicit TestDevice(DeviceOptions options = {});
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    Device& device() { return *device_; }
    ManualClock& clock() { return *clock_; }
    InProcessLink& link() { return *link_; }

    // Dispatches everything the program has to do now (posted messages, device
    // events, paints, due timers) without letting time pass.
    void Pump();
    // Lets ms milliseconds pass, firing each timer when it comes due.
    void Step(std::uint64_t ms);

    // The stylus, in screen pixels; each pumps afterwards.
    void Down(int x, int y);
    void Move(int x, int y);
    void Up(int x, int y);
    void Tap(int x, int y);

    // What the program does while it waits in a modal loop (a menu, a message
    // box): each action runs when the program next has nothing to do, in turn.
    // With none left, waiting lets the clock run to the next timer.
    void WhenIdle(std::function<void()> action);
    std::size_t IdleActionsLeft() const { return idle_.size(); }

    // Pixels as 0x00RRGGBB: of the composed screen, and of a window's client
    // area (child windows included) in its own client coordinates.
    std::uint32_t ScreenPixel(int x, int y);
    std::uint32_t WindowPixel(HWND hwnd, int x, int y);

    // A PostQuitMessage that Pump met, with its exit code.
    std::optional<int> QuitCode() const { return quit_; }

    // A top-level window of another program, with the events the device sent it.
    HWND AddForeignWindow(std::u16string className, std::u16string title, RECT rect,
                          DWORD exStyle = 0, bool visible = true);
    const std::vector<ce::Event>& ForeignEvents() const { return foreign_->events; }
    void ClearForeignEvents() { foreign_->events.clear(); }
    std::uint32_t ForeignConnection() const { return foreignId_; }

private:
    struct Recorder final : ConnectionSink {
        std::vector<ce::Event> events;
        bool Deliver(const ce::Event& e) override {
            events.push_back(e);
            return true;
        }
    };

    std::shared_ptr<Device> device_;
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<InProcessLink> link_;
    std::unique_ptr<Recorder> foreign_;
    std::uint32_t foreignId_ = 0;
    std::uint32_t foreignIndex_ = 1;
    std::deque<std::function<void()>> idle_;
    std::optional<int> quit_;
};

} // namespace device::testing
