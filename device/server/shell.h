#pragma once
// The handheld's shell, drawn by the device itself: the Today screen beneath
// every window, the navigation bar (y 0-25) with the foreground window's title
// and a clock, and the menu bar (y 294-319) with the input-panel button at its
// right, a device window of class "MS_SIPBUTTON" that programs can find and
// watch for being shown and hidden.

#include "device/core/device.h"
#include "device/server/shell_text.h"

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace device {

inline constexpr RECT kNavigationBarRect{0, 0, 240, 26};
inline constexpr RECT kMenuBarRect{0, 294, 240, 320};
inline constexpr RECT kSipButtonRect{204, 294, 240, 320};
inline constexpr char16_t kSipButtonClass[] = u"MS_SIPBUTTON";
inline constexpr char16_t kNavigationBarClass[] = u"DeviceNavigationBar";
inline constexpr char16_t kMenuBarClass[] = u"DeviceMenuBar";
// The input panel, a small keyboard above the menu bar that the button opens.
inline constexpr RECT kInputPanelRect{0, 214, 240, 294};
inline constexpr char16_t kInputPanelClass[] = u"DeviceInputPanel";

class Shell final : public ConnectionSink {
public:
    // `now` gives the wall-clock time for the clock (tests fix it).
    explicit Shell(Device& device, std::function<std::time_t()> now = nullptr);
    ~Shell() override;

    void ShowSip(bool show);
    void ShowInputPanel(bool show);

    // The notification area: icons of programs' windows between the title and
    // the clock. False when the icon is not there to change or take away, or a
    // program would have too many.
    bool NotifyIcon(std::uint32_t connection, ce::NotifyIconAction action,
                    const ce::NotifyIconData& icon);
    static constexpr std::size_t kIconsPerProgram = 16;

    // Milliseconds until the clock shows another minute.
    int MsUntilNextMinute() const;
    // Redraws what time or the foreground window changed; cheap when nothing did.
    void Refresh();
    // Draws every bar and the Today screen again (their fonts have arrived).
    void Repaint();

private:
    bool Deliver(const ce::Event& event) override;
    void PaintNavigationBar();
    void PaintMenuBar();
    void PaintSipButton();
    void PaintInputPanel();
    void PanelStylus(const ce::Event& e);
    void PaintToday(ce::PixelView screen, const RECT& area);
    struct TrayIcon {
        std::uint32_t connection = 0;
        HWND hwnd = nullptr;
        UINT id = 0;
        UINT callback = 0;
        bool hasPixels = false;
        std::array<std::uint32_t, 256> pixels{};
    };
    // Icons are laid out right to left from the clock, the first added nearest it.
    int IconLeft(std::size_t index) const;
    int clockLeft_ = 240;
    std::vector<TrayIcon> icons_;
    std::optional<std::size_t> pressedIcon_;

    Device& device_;
    std::function<std::time_t()> now_;
    std::uint32_t connection_ = 0;
    HWND navBar_ = nullptr;
    HWND menuBar_ = nullptr;
    HWND sip_ = nullptr;
    bool sipVisible_ = true;
    HWND panel_ = nullptr;
    bool panelVisible_ = false;
    int pressedKey_ = -1; // on the input panel, row * 10 + column
    std::u16string shownTitle_;
    std::u16string shownClock_;
    std::u16string shownDate_;
    ShellFont bold_;
    ShellFont regular_;
};

} // namespace device
