#pragma once
// The handheld's shell, drawn by the device itself: the Today screen beneath
// every window, the navigation bar (y 0-25) with the foreground window's title
// and a clock, and the menu bar (y 294-319) with the input-panel button at its
// right, a device window of class "MS_SIPBUTTON" that programs can find and
// watch for being shown and hidden.

#include "device/core/device.h"
#include "device/server/shell_text.h"
#include "device/server/start_menu.h"
#include "platform/link/device_protocol.h"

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
// The Start menu, which a tap on the navigation bar's title drops below it.
inline constexpr char16_t kStartMenuClass[] = u"DeviceStartMenu";
// The navigation bar's "ok" for the foreground dialog that asked for one.
inline constexpr RECT kDoneButtonRect{210, 0, 240, 26};
// Two taps on one notification icon this close together are a double tap.
inline constexpr std::uint64_t kDoubleTapMs = 500;

class Shell final : public ConnectionSink, public ShellService {
public:
    // `now` gives the wall-clock time for the clock (tests fix it), `nowMs` a
    // steady clock in milliseconds for telling a double tap.
    explicit Shell(Device& device, std::function<std::time_t()> now = nullptr,
                   std::function<std::uint64_t()> nowMs = nullptr);
    ~Shell() override;

    void ShowSip(bool show);
    void ShowInputPanel(bool show);

    // The notification area: icons of programs' windows between the title and
    // the clock. False when the icon is not there to change or take away, or a
    // program would have too many.
    bool NotifyIcon(std::uint32_t connection, ce::NotifyIconAction action,
                    const ce::NotifyIconData& icon) override;
    static constexpr std::size_t kIconsPerProgram = 16;

    // A dialog's ok button and a window's menu bar show while their top-level
    // window is the foreground one; they go with it, or with their program.
    void DoneButton(std::uint32_t connection, HWND target, HWND topLevel, bool show) override;
    void SetMenuBar(std::uint32_t connection, const ce::MenuBarData& bar) override;
    void RemoveMenuBar(std::uint32_t connection, HWND menuBar) override;
    void LowerInputPanel() override { ShowInputPanel(false); }
    // Bounds on what one program may ask for: menu bars, and dialogs with an ok.
    static constexpr std::size_t kMenuBarsPerProgram = 64;

    // The Start menu lists the shortcuts of these folders (see
    // StartMenuShortcuts) and starts the one tapped with `start`.
    using ProgramStarter = std::function<bool(const std::string& program)>;
    void SetStartMenu(std::vector<std::string> folders, ProgramStarter start);
    void OpenStartMenu();
    void CloseStartMenu();
    bool StartMenuShown() const { return startMenu_ != nullptr; }
    // What it lists now, in its order.
    const std::vector<StartShortcut>& StartMenuItems() const { return startItems_; }
    bool TakeKey(UINT virtualKey, bool down) override;
    bool TakeTyping(std::u16string_view text) override;

    // What the bars show now (after the last Refresh).
    bool DoneButtonShown() const { return shownDone_ != nullptr; }
    bool InputPanelShown() const { return panelVisible_; }
    // The title the navigation bar shows; empty for "Today".
    const std::u16string& TitleShown() const { return shownTitle_; }
    // The shown menu bar's buttons, in screen pixels; empty when none shows.
    std::vector<RECT> MenuBarButtonRects() const;
    // Everything the bars offer to tap now (for automation): icons, the ok
    // and the shown menu bar's buttons, in screen pixels.
    struct Part {
        ce::wire::ShellPartKind kind;
        HWND hwnd;
        UINT id;
        RECT rect;
        bool enabled;
        std::u16string label;
    };
    std::vector<Part> Parts() const;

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
    // The last pen down on an icon, for the double tap.
    HWND lastTapHwnd_ = nullptr;
    UINT lastTapId_ = 0;
    std::uint64_t lastTapMs_ = 0;

    struct DoneEntry {
        std::uint32_t connection = 0;
        HWND target = nullptr;
        HWND topLevel = nullptr;
    };
    std::vector<DoneEntry> doneButtons_;
    HWND shownDone_ = nullptr; // the target of the ok shown now
    bool donePressed_ = false;
    void NavigationStylus(const ce::Event& e);

    struct MenuBarEntry {
        std::uint32_t connection = 0;
        ce::MenuBarData bar;
    };
    std::vector<MenuBarEntry> menuBars_; // the newest last
    const MenuBarEntry* ShownMenuBar() const;
    HWND BarWindow() const;
    HWND shownMenuBar_ = nullptr;
    int pressedButton_ = -1;
    std::vector<RECT> ButtonRects(const ce::MenuBarData& bar) const; // menu bar coordinates
    void MenuBarStylus(const ce::Event& e);
    void RefreshBars();

    std::vector<std::string> startFolders_;
    ProgramStarter start_;
    HWND startMenu_ = nullptr;
    std::vector<StartShortcut> startItems_;
    int startHot_ = -1;
    bool startPenDown_ = false; // a press that may end on an item
    bool escapeClosed_ = false; // the Esc that closed it has yet to come up
    int titleRight_ = 0;        // the title's room in the navigation bar: the Start place
    bool titlePressed_ = false;
    RECT StartMenuRow(std::size_t row) const; // menu coordinates
    int StartMenuRowAt(LPARAM lParam) const;
    void StartMenuStylus(const ce::Event& e);
    void PaintStartMenu();

    Device& device_;
    std::function<std::time_t()> now_;
    std::function<std::uint64_t()> nowMs_;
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
    ShellFont menuFont_;
};

} // namespace device
