#pragma once
// The handheld's shell, drawn by the device itself: the Today screen beneath
// every window, the navigation bar (y 0-25) with the foreground window's title
// and a clock, and the menu bar (y 294-319) with the input-panel button at its
// right, a device window of class "MS_SIPBUTTON" that programs can find and
// watch for being shown and hidden.

#include "device/core/device.h"
#include "device/server/shell_text.h"

#include <ctime>
#include <functional>
#include <string>

namespace device {

inline constexpr RECT kNavigationBarRect{0, 0, 240, 26};
inline constexpr RECT kMenuBarRect{0, 294, 240, 320};
inline constexpr RECT kSipButtonRect{204, 294, 240, 320};
inline constexpr char16_t kSipButtonClass[] = u"MS_SIPBUTTON";
inline constexpr char16_t kNavigationBarClass[] = u"DeviceNavigationBar";
inline constexpr char16_t kMenuBarClass[] = u"DeviceMenuBar";

class Shell final : public ConnectionSink {
public:
    // `now` gives the wall-clock time for the clock (tests fix it).
    explicit Shell(Device& device, std::function<std::time_t()> now = nullptr);
    ~Shell() override;

    HWND SipButton() const { return sip_; }
    bool SipVisible() const { return sipVisible_; }
    void ShowSip(bool show);

    // Milliseconds until the clock shows another minute.
    int MsUntilNextMinute() const;
    // Redraws what time or the foreground window changed; cheap when nothing did.
    void Refresh();

private:
    bool Deliver(const ce::Event& event) override;
    void PaintNavigationBar();
    void PaintMenuBar();
    void PaintSipButton();
    void PaintToday(ce::PixelView screen, const RECT& area);
    std::u16string ClockText() const;

    Device& device_;
    std::function<std::time_t()> now_;
    std::uint32_t connection_ = 0;
    HWND navBar_ = nullptr;
    HWND menuBar_ = nullptr;
    HWND sip_ = nullptr;
    bool sipVisible_ = true;
    std::u16string shownTitle_;
    std::u16string shownClock_;
    std::u16string shownDate_;
    ShellFont bold_;
    ShellFont regular_;
};

} // namespace device
