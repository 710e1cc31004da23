/*
 * Runs a program against a device in the same process, on a clock the test steps. Stylus input
 * goes to the device, and Pump then dispatches the resulting events through the program's ordinary
 * message loop. The constructor installs the link and the clock process-wide and the destructor
 * takes them away, so the program's windows belong between the two. A second connection plays
 * another program and records what it is sent.
 */
#include "device/core/testing/test_device.h"

#include "platform/windowing/window.h"

#include <stdexcept>
#include <unistd.h>

namespace device::testing {

TestDevice::TestDevice(DeviceOptions options)
    : device_(std::make_shared<Device>(std::move(options))),
      clock_(std::make_shared<ManualClock>()), foreign_(std::make_unique<Recorder>()) {
    link_ = std::make_shared<InProcessLink>(device_, clock_, static_cast<int>(getpid()));
    // The action leaves the queue before it runs, because it may itself pump or wait and so come
    // back into this handler.
    link_->SetIdleHandler([this](int) {
        if (idle_.empty())
            return false;
        auto action = std::move(idle_.front());
        idle_.pop_front();
        action();
        return true;
    });
    // The neighbouring pid makes this connection look like a process other than the program's own.
    foreignId_ = device_->Connect(foreign_.get(), static_cast<int>(getpid()) + 1);
    ce::ResetWindowing();
    ce::SetClock(clock_);
    ce::SetDeviceLink(link_);
}

TestDevice::~TestDevice() {
    ce::ResetWindowing();
    ce::RunWithoutDevice();
    ce::SetClock(nullptr);
    device_->Disconnect(foreignId_);
}

void TestDevice::Pump() {
    MSG m;
    for (int guard = 0; PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (guard > 100000)
            throw std::runtime_error(
                "the program never runs out of messages (a paint that never validates?)");
        // PeekMessage returns true for WM_QUIT, unlike GetMessage, so the code is kept here and
        // the loop goes on with what is left.
        if (m.message == WM_QUIT) {
            quit_ = static_cast<int>(m.wParam);
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Goes from deadline to deadline, so a timer sees the clock at its due time: with a 30 ms timer
// just set, Step(100) stops at 30, 60 and 90 before 100.
void TestDevice::Step(std::uint64_t ms) {
    std::uint64_t end = clock_->NowMs() + ms;
    Pump();
    for (int guard = 0; guard < 1000000; ++guard) {
        auto next = ce::NextTimerDeadline();
        if (!next || *next > end)
            break;
        if (*next > clock_->NowMs())
            clock_->Set(*next);
        std::uint64_t before = clock_->NowMs();
        Pump();
        // A timer due now that nobody takes (filtered out) must not hold us here.
        if (auto again = ce::NextTimerDeadline(); again && *again <= before)
            clock_->Set(before + 1);
    }
    // A modal loop inside Pump may already have moved the clock past the end, and it must not go
    // back.
    if (clock_->NowMs() < end)
        clock_->Set(end);
    Pump();
}

void TestDevice::Down(int x, int y) {
    device_->StylusDown(x, y);
    Pump();
}

void TestDevice::Move(int x, int y) {
    device_->StylusMove(x, y);
    Pump();
}

void TestDevice::Up(int x, int y) {
    device_->StylusUp(x, y);
    Pump();
}

void TestDevice::Tap(int x, int y) {
    Down(x, y);
    Up(x, y);
}

void TestDevice::WhenIdle(std::function<void()> action) {
    idle_.push_back(std::move(action));
}

std::uint32_t TestDevice::ScreenPixel(int x, int y) {
    return device_->ScreenPixel(x, y);
}

std::uint32_t TestDevice::WindowPixel(HWND hwnd, int x, int y) {
    POINT p{x, y};
    if (!ClientToScreen(hwnd, &p))
        throw std::invalid_argument("not a window of this program");
    HWND top = hwnd;
    // GetParent returns the owner of an owned popup, so the WS_CHILD test ends the climb at the
    // top-level window, which has the surface.
    for (HWND parent = GetParent(top);
         parent != nullptr && (GetWindowLong(top, GWL_STYLE) & WS_CHILD); parent = GetParent(top))
        top = parent;
    RECT r;
    GetWindowRect(top, &r);
    ce::PixelView s = device_->SurfaceOf(top);
    // Screen to surface: a point at (35, 45) in a window at (20, 30) is surface pixel (15, 15).
    int sx = p.x - r.left, sy = p.y - r.top;
    if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height)
        throw std::out_of_range("outside the window's surface");
    return s.row(sy)[sx];
}

HWND TestDevice::AddForeignWindow(std::u16string className, std::u16string title, RECT rect,
                                  DWORD exStyle, bool visible) {
    HWND hwnd = ce::MakeWindowHandle(foreignId_, foreignIndex_++);
    ce::TopLevelAttributes a;
    a.className = std::move(className);
    a.title = std::move(title);
    a.rect = rect;
    a.exStyle = exStyle;
    a.style = WS_POPUP | (visible ? WS_VISIBLE : 0);
    a.pid = static_cast<int>(getpid()) + 1;
    device_->CreateTopLevel(foreignId_, hwnd, a);
    return hwnd;
}

} // namespace device::testing
