/*
 * Connects a program to a Device living in the same process, with plain calls in place of a
 * socket. Requests go straight to the device, carrying the connection id where the device has to
 * know who asks; those for the shell go to the device's shell service and are dropped when there
 * is none. Events travel the other way: the device pushes them through Deliver into a bounded
 * queue, and WaitForEvents hands the whole queue to the program. Time is a manual clock, which a
 * wait moves forward itself instead of sleeping.
 */
#include "device/core/in_process_link.h"

#include <stdexcept>

namespace device {

InProcessLink::InProcessLink(std::shared_ptr<Device> device, std::shared_ptr<ManualClock> clock,
                             int pid)
    : device_(std::move(device)), clock_(std::move(clock)) {
    // The device gets a bare pointer to this link as its sink, so the link must stay at its
    // address until the destructor disconnects it.
    id_ = device_->Connect(this, pid);
}

InProcessLink::~InProcessLink() {
    // Runs before the members are destroyed, so the queue still exists should the device deliver
    // something while it removes this connection's windows.
    device_->Disconnect(id_);
}

bool InProcessLink::Deliver(const ce::Event& event) {
    // A full queue refuses the new event and keeps the older ones; the false tells the device that
    // it was not taken.
    if (events_.size() >= QueueLimit)
        return false;
    events_.push_back(event);
    return true;
}

ce::PixelView InProcessLink::CreateTopLevel(HWND hwnd, const ce::TopLevelAttributes& attributes) {
    // Only the PixelView part of the result is kept: madeFd is for mapping memory into another
    // process, and here the pixels are directly reachable.
    return device_->CreateTopLevel(id_, hwnd, attributes);
}
void InProcessLink::DestroyTopLevel(HWND hwnd) {
    device_->DestroyTopLevel(id_, hwnd);
}
ce::Configured InProcessLink::ConfigureTopLevel(HWND hwnd, const RECT& rect, HWND insertAfter,
                                                UINT flags) {
    return device_->ConfigureTopLevel(id_, hwnd, rect, insertAfter, flags);
}
void InProcessLink::SetTitle(HWND hwnd, std::u16string_view title) {
    device_->SetTitle(hwnd, title);
}
void InProcessLink::SetExStyle(HWND hwnd, DWORD exStyle) {
    device_->SetExStyle(hwnd, exStyle);
}
void InProcessLink::Damage(HWND hwnd, const RECT& surfaceRect) {
    device_->Damage(hwnd, surfaceRect);
}
HWND InProcessLink::FindWindow(const std::optional<std::u16string>& className,
                               const std::optional<std::u16string>& title) {
    return device_->FindWindow(className, title);
}
std::optional<ce::WindowInfo> InProcessLink::GetWindowInfo(HWND hwnd) {
    return device_->GetWindowInfo(hwnd);
}
std::vector<ce::WindowInfo> InProcessLink::ListWindows() {
    return device_->ListWindows();
}
HWND InProcessLink::GetForeground() {
    return device_->Foreground();
}
bool InProcessLink::SetForeground(HWND hwnd) {
    return device_->SetForeground(hwnd);
}
void InProcessLink::SetCapture(HWND hwnd) {
    device_->SetCapture(id_, hwnd);
}
void InProcessLink::ReleaseCapture() {
    device_->ReleaseCapture(id_);
}
HWND InProcessLink::GetCapture() {
    // The device has a single capture for all connections, so this may be another program's
    // window.
    return device_->Capture();
}
bool InProcessLink::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return device_->Post(hwnd, message, wParam, lParam);
}
void InProcessLink::SetClipboardText(std::u16string_view text) {
    device_->SetClipboardText(text);
}
std::optional<std::u16string> InProcessLink::GetClipboardText() {
    return device_->ClipboardText();
}
void InProcessLink::Watch(HWND hwnd, bool watch) {
    device_->Watch(id_, hwnd, watch);
}
// The shell's parts go to the device's shell when it has one, as the socket
// server hands them on; the ownership checks are the server's too.
bool InProcessLink::NotifyIcon(ce::NotifyIconAction action, const ce::NotifyIconData& icon) {
    ShellService* shell = device_->Shell();
    // The tests run left to right, so the shell is asked only about an existing window of this
    // connection; otherwise the answer is false.
    return shell != nullptr && ce::ConnectionOf(icon.hwnd) == id_ &&
           device_->HasWindow(icon.hwnd) && shell->NotifyIcon(id_, action, icon);
}
void InProcessLink::DoneButton(HWND target, HWND topLevel, bool show) {
    ShellService* shell = device_->Shell();
    if (shell != nullptr && ce::ConnectionOf(target) == id_ && ce::ConnectionOf(topLevel) == id_)
        shell->DoneButton(id_, target, topLevel, show);
}
void InProcessLink::SetMenuBar(const ce::MenuBarData& bar) {
    ShellService* shell = device_->Shell();
    // All three handles must belong to this connection; if one does not, the request is dropped
    // without a report.
    if (shell != nullptr && ce::ConnectionOf(bar.menuBar) == id_ &&
        ce::ConnectionOf(bar.owner) == id_ && ce::ConnectionOf(bar.topLevel) == id_)
        shell->SetMenuBar(id_, bar);
}
void InProcessLink::RemoveMenuBar(HWND menuBar) {
    if (ShellService* shell = device_->Shell())
        shell->RemoveMenuBar(id_, menuBar);
}
void InProcessLink::InputDone() {
    // Lets input held back for this program's answer go on, so any capture change made while
    // handling the pen's release has to be sent first.
    device_->InputDone(id_);
}

void InProcessLink::LowerInputPanel() {
    if (ShellService* shell = device_->Shell())
        shell->LowerInputPanel();
}
std::u16string InProcessLink::DeviceRoot() {
    return device_->Root();
}
SIZE InProcessLink::ScreenSize() {
    return device_->ScreenSize();
}

std::vector<ce::Event> InProcessLink::WaitForEvents(int timeoutMs) {
    // A timeout of 0 only polls: neither the idle hook nor the clock is touched.
    if (events_.empty() && timeoutMs != 0) {
        bool acted = idle_ && idle_(timeoutMs);
        // The queue is looked at again because the hook may have caused events even when it
        // returns false. If it returns true without any, the result is empty and the clock is not
        // advanced here.
        if (!acted && events_.empty()) {
            if (timeoutMs < 0)
                throw std::runtime_error(
                    "the program waits for input with no timer set, and nothing will come");
            // With a timeout of 50 and nothing happening, the clock moves on 50 ms at once and the
            // caller gets an empty list. Negative timeouts have thrown above, so the cast cannot
            // wrap.
            clock_->Advance(static_cast<std::uint64_t>(timeoutMs));
        }
    }
    std::vector<ce::Event> out(events_.begin(), events_.end());
    events_.clear();
    return out;
}

} // namespace device
