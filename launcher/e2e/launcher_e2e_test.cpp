// The two programs together, as a person meets them: the real Velmo and
// VelmoIcon side by side on a headless device, watched through the window
// list, the notification area, the processes that run and the settings file.

#include "shell/e2e/velmo_session.h"

#include "common/messages.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velmo_e2e {
namespace {

using automation::WindowEntry;
using automation::WindowState;
using std::chrono::milliseconds;

constexpr milliseconds Patience{8000};
// How often a wait looks again: a round trip to the device and a breath.
constexpr milliseconds Look{1};

bool WaitUntil(const std::function<bool()>& done) {
    return velmo_testing::WaitUntil(done, Patience, Look);
}
// The icon window, beside the input-panel button.
constexpr int IconX = 188 + 8, IconY = 298 + 8;
constexpr char16_t LauncherClassName[] = u"VELMO_RESIDENT";
constexpr char16_t CalculatorClassName[] = u"VELMO_CALCULATOR";
constexpr char16_t MenuClassName[] = u"ce_PopupMenu";

// The processes running one executable, by the path they were started from.
std::vector<pid_t> ProcessesOf(const std::string& path) {
    std::vector<pid_t> found;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::error_code gone;
        auto exe = std::filesystem::read_symlink(entry.path() / "exe", gone);
        if (!gone && exe == path)
            found.push_back(pid_t(std::stoi(name)));
    }
    return found;
}

// How many times the settings file was put in place: the writer renames a
// finished scratch file over it, once per save.
class SettingsWrites {
public:
    explicit SettingsWrites(const std::string& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~SettingsWrites() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len > 0 && std::string(e->name) == "calcSettings.dat")
                    ++count_;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return count_;
    }

private:
    int fd_ = -1;
    int count_ = 0;
};

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        ASSERT_TRUE(session.CopyProgram(VELMO_ICON_EXECUTABLE, "VelmoIcon"));
    }

    automation::Session& device() { return session.device(); }
    std::string LauncherPath() { return session.programDir() + "/VelmoIcon"; }
    std::string CalculatorPath() { return session.programDir() + "/Velmo"; }

    void WriteSettings(bool showIcon, int size = 1, int left = 78, int top = 72) {
        SavedState state;
        state.settings.ShowIcon = showIcon ? 1 : 0;
        state.settings.Size = size;
        state.settings.Left = left;
        state.settings.Top = top;
        ASSERT_TRUE(session.WriteSettings(state));
    }

    SavedState ReadSettings() {
        SavedState state;
        EXPECT_TRUE(session.ReadSettings(state));
        return state;
    }

    std::optional<WindowEntry> Window(std::u16string_view className,
                                      const std::optional<std::u16string>& title = std::nullopt) {
        for (const WindowEntry& w : device().Windows())
            if (w.className == className && (!title || w.title == *title))
                return w;
        return std::nullopt;
    }

    bool WaitWindow(std::u16string_view className, WindowState state,
                    const std::optional<std::u16string>& title = std::nullopt,
                    std::optional<WindowEntry>* found = nullptr) {
        return device().WaitWindow(className, title, state, Patience, found);
    }

    // Waits until a window of the class exists and is hidden (a window that
    // is not there yet is not hidden).
    bool WaitHiddenWindow(std::u16string_view className) {
        return WaitUntil([&] {
            auto w = Window(className);
            return w && !w->visible;
        });
    }

    // Waits until the calculator is on the screen: listed as visible and its
    // face composed where it is. A calculator that waits for its launcher is
    // made visible and hidden again at once, which the list alone may catch.
    std::optional<WindowEntry> WaitCalculatorShown() {
        auto large = LoadArtwork(104), small = LoadArtwork(143);
        if (!large || !small)
            return std::nullopt;
        std::optional<WindowEntry> shown;
        WaitUntil([&] {
            auto w = Window(CalculatorClassName);
            if (!w || !w->visible)
                return false;
            const Bitmap& face = w->rect.right - w->rect.left == large->width ? *large : *small;
            if (device().Pixel(w->rect.left + 5, w->rect.top + 5) == face.At(5, 5))
                shown = w;
            return shown.has_value();
        });
        return shown;
    }

    // Starts a calculator and waits until it is on the screen.
    bool StartShown() {
        calculatorPid = session.Spawn();
        return WaitCalculatorShown().has_value();
    }

    // Waits until the window of the class is the foreground one (it is made so
    // a moment after it shows).
    bool WaitForeground(std::u16string_view className) {
        return WaitUntil([&] {
            auto w = Window(className);
            return w && w->foreground;
        });
    }

    // Waits until no process runs from that path any more.
    bool WaitNoProcess(const std::string& path) {
        return WaitUntil([&] { return ProcessesOf(path).empty(); });
    }

    // Sequence C: the calculator starts the launcher and leaves it alone on
    // screen. The common start of most tests.
    void LeaveOnlyTheLauncher() {
        WriteSettings(true);
        pid_t calculator = session.Spawn();
        ASSERT_TRUE(WaitWindow(LauncherClassName, WindowState::Visible));
        ASSERT_EQ(session.WaitExit(calculator, Patience), 0);
        ASSERT_FALSE(Window(CalculatorClassName));
    }

    // Holds the pen on the icon until the menu shows; the pen comes up
    // outside the menu, which is no choice.
    RECT OpenMenu() {
        device().Press(IconX, IconY);
        std::optional<WindowEntry> menu;
        bool shown = WaitWindow(MenuClassName, WindowState::Visible, std::nullopt, &menu);
        device().Release(IconX, IconY);
        EXPECT_TRUE(shown) << "the menu did not open";
        return menu ? menu->rect : RECT{0, 0, 0, 0};
    }

    // Taps row `index` of the open launcher menu; `withOpen` says whether the
    // menu starts with "&Open". Rows are 20 pixels, the separator 7, inside
    // a one-pixel frame.
    void Choose(const RECT& menu, int index, bool withOpen) {
        std::vector<int> heights = {20, 20, 7, 20};
        if (withOpen)
            heights.insert(heights.begin(), 20);
        int top = menu.top + 1;
        for (int i = 0; i < index; ++i)
            top += heights[std::size_t(i)];
        device().Tap((menu.left + menu.right) / 2, top + heights[std::size_t(index)] / 2);
    }

    // Answers the message box with that caption: Enter gives its default
    // (first) button, Esc its cancelling one.
    void Answer(const std::u16string& caption, bool ok) {
        ASSERT_TRUE(WaitWindow(u"Dialog", WindowState::Visible, caption))
            << "no box captioned " << automation::Narrow(caption);
        auto key = automation::KeyByName(ok ? "RETURN" : "ESCAPE");
        ASSERT_TRUE(key);
        device().Key(key->virtualKey, key->character);
        ASSERT_TRUE(WaitWindow(u"Dialog", WindowState::Gone, caption));
    }

    // Opens the settings window on the Properties tab from the calculator's
    // side, as its window icon does.
    std::optional<POINT> OpenPropertiesOfTheCalculator() {
        auto calculator = Window(CalculatorClassName);
        if (!calculator)
            return std::nullopt;
        device().Post(calculator->hwnd, UM_OPEN_SETTINGS_TAB, 0, 2);
        return session.WaitSettingsPage();
    }

    // Taps the Properties page's "Icon in command bar" box.
    void TapIconBox(POINT page) {
        const ce::DialogBaseUnits base = ce::BaseUnitsOfFont(u"Tahoma", 8);
        device().Tap(page.x + ce::DialogUnitsToPixelsX(15, base),
                     page.y + ce::DialogUnitsToPixelsY(64, base));
    }

    // Taps the Properties page's "Always on top" box and waits for the box to
    // show it.
    void TickAlwaysOnTop(POINT page) {
        const ce::DialogBaseUnits base = ce::BaseUnitsOfFont(u"Tahoma", 8);
        const int left = page.x + ce::DialogUnitsToPixelsX(10, base);
        const int top = page.y + ce::DialogUnitsToPixelsY(41, base);
        const int bottom = page.y + ce::DialogUnitsToPixelsY(52, base);
        auto box = [&] {
            std::vector<std::uint32_t> pixels;
            if (auto shot = device().Screenshot())
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < left + 14; ++x)
                        pixels.push_back(shot->At(x, y));
            return pixels;
        };
        const std::vector<std::uint32_t> before = box();
        device().Tap(page.x + ce::DialogUnitsToPixelsX(15, base),
                     page.y + ce::DialogUnitsToPixelsY(46, base));
        WaitUntil([&] { return box() != before; });
        EXPECT_NE(box(), before) << "the box did not take the tick";
    }

    int SettingsWindows() {
        int n = 0;
        for (const WindowEntry& w : device().Windows())
            n += w.className == u"Dialog" && w.title == u"Velmo";
        return n;
    }

    VelmoSession session;
    pid_t calculatorPid = -1;
};

// D: a launcher with no calculator to keep company ends at once.
TEST_F(Launcher, StartedAloneItEndsAtOnce) {
    pid_t launcher = session.SpawnProgram("VelmoIcon");
    EXPECT_EQ(session.WaitExit(launcher, Patience), 0);
    EXPECT_FALSE(Window(LauncherClassName));
}

// A: with the icon option off nothing is exchanged; the calculator shows its
// reset view and no launcher is started.
TEST_F(Launcher, IconOffTheCalculatorRunsAlone) {
    WriteSettings(false, 2, 10, 20);
    ASSERT_TRUE(StartShown());
    auto calculator = Window(CalculatorClassName);
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->rect.left, 78);
    EXPECT_EQ(calculator->rect.top, 72);
    EXPECT_TRUE(ProcessesOf(LauncherPath()).empty());
    EXPECT_FALSE(Window(LauncherClassName));
}

// C, then E: the calculator starts the launcher and goes; a tap on the icon
// brings it back with the view written at the end of C.
TEST_F(Launcher, StartingWithTheIconLeavesTheLauncherAndATapBringsTheCalculatorBack) {
    WriteSettings(true, 2, 10, 20);
    SettingsWrites writes(session.programDir());
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    EXPECT_EQ(writes.Count(), 1);
    SavedState afterC = ReadSettings();
    EXPECT_EQ(afterC.settings.Size, 1);
    EXPECT_EQ(afterC.settings.Left, 78);
    EXPECT_EQ(afterC.settings.Top, 72);
    EXPECT_EQ(afterC.settings.ShowIcon, 1);

    device().Tap(IconX, IconY);
    std::optional<WindowEntry> calculator = WaitCalculatorShown();
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->rect.left, 78);
    EXPECT_EQ(calculator->rect.top, 72);
    EXPECT_EQ(calculator->rect.right - calculator->rect.left, 160); // the large face
    EXPECT_TRUE(Window(LauncherClassName));
}

// B: with the launcher running, the calculator waits hidden for its answer
// and then shows the view it saved.
TEST_F(Launcher, WithTheLauncherRunningTheSavedViewComesBack) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    WriteSettings(true, 2, 40, 90);
    ASSERT_TRUE(StartShown());
    auto calculator = Window(CalculatorClassName);
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->rect.left, 40);
    EXPECT_EQ(calculator->rect.top, 90);
    EXPECT_LT(calculator->rect.right - calculator->rect.left, 160); // the small face
    EXPECT_TRUE(WaitForeground(CalculatorClassName));
}

// D with the option on: a launcher started beside a running calculator greets
// it, the calculator answers, and both stay.
TEST_F(Launcher, ALauncherStartedBesideACalculatorWithTheIconOnStays) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    auto first = ProcessesOf(LauncherPath());
    ASSERT_EQ(first.size(), 1u);
    ::kill(first[0], SIGKILL);
    ASSERT_TRUE(WaitWindow(LauncherClassName, WindowState::Gone));

    session.SpawnProgram("VelmoIcon");
    ASSERT_TRUE(WaitWindow(LauncherClassName, WindowState::Visible));
    auto calculator = Window(CalculatorClassName);
    ASSERT_TRUE(calculator);
    EXPECT_TRUE(calculator->visible);
    EXPECT_EQ(ProcessesOf(LauncherPath()).size(), 1u);
}

// A second launcher brings the first forward and ends.
TEST_F(Launcher, ASecondLauncherEndsAndTheFirstStays) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    pid_t second = session.SpawnProgram("VelmoIcon");
    EXPECT_EQ(session.WaitExit(second, Patience), 0);
    EXPECT_EQ(ProcessesOf(LauncherPath()).size(), 1u);
    EXPECT_TRUE(Window(LauncherClassName));
}

// D with the option off: the calculator answers the greeting with a close.
TEST_F(Launcher, ALauncherStartedBesideACalculatorWithTheIconOffEnds) {
    WriteSettings(false);
    ASSERT_TRUE(StartShown());
    pid_t launcher = session.SpawnProgram("VelmoIcon");
    EXPECT_EQ(session.WaitExit(launcher, Patience), 0);
    EXPECT_TRUE(Window(CalculatorClassName)->visible);
}

// H: a tap with the calculator in front switches its size, and back.
TEST_F(Launcher, ATapWithTheCalculatorInFrontSwitchesItsSize) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    ASSERT_TRUE(WaitForeground(CalculatorClassName));
    device().Tap(IconX, IconY);
    RECT small = session.RectWhenWidth(110);
    EXPECT_EQ(small.right - small.left, 110);
    device().Tap(IconX, IconY);
    RECT large = session.RectWhenWidth(160);
    EXPECT_EQ(large.right - large.left, 160);
}

// A hold shorter than the menu's quarter second is a tap: it opens the
// calculator, and no menu.
TEST_F(Launcher, AShortHoldOpensNoMenu) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    device().Press(IconX, IconY);
    device().Release(IconX, IconY);
    ASSERT_TRUE(WaitCalculatorShown());
    EXPECT_FALSE(Window(MenuClassName));
}

// I: Exit, then Cancel, changes nothing; Exit, then OK, closes both, the
// calculator writes its file once and the notification icon goes.
TEST_F(Launcher, ExitAsksFirstAndThenClosesBoth) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    pid_t calculator = calculatorPid;

    RECT menu = OpenMenu();
    Choose(menu, 3, false);
    ASSERT_NO_FATAL_FAILURE(Answer(u"Velmo ", false));
    EXPECT_TRUE(Window(LauncherClassName));
    EXPECT_TRUE(Window(CalculatorClassName));

    SettingsWrites writes(session.programDir());
    menu = OpenMenu();
    Choose(menu, 3, false);
    ASSERT_NO_FATAL_FAILURE(Answer(u"Velmo ", true));
    EXPECT_EQ(session.WaitExit(calculator, Patience), 0);
    EXPECT_TRUE(WaitNoProcess(LauncherPath()));
    EXPECT_FALSE(Window(LauncherClassName));
    EXPECT_EQ(writes.Count(), 1);
}

// Taps while the menu or the exit question is open are not taps on the icon.
TEST_F(Launcher, TapsWhileTheMenuOrTheQuestionIsOpenAreIgnored) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    RECT menu = OpenMenu();
    Choose(menu, 4, true); // Exit
    ASSERT_TRUE(WaitWindow(u"Dialog", WindowState::Visible, u"Velmo "));
    device().Tap(IconX, IconY);
    ASSERT_NO_FATAL_FAILURE(Answer(u"Velmo ", false));
    // The tap came while the question was open: no calculator was started.
    EXPECT_FALSE(Window(CalculatorClassName));
    EXPECT_TRUE(ProcessesOf(CalculatorPath()).empty());
}

// J: the close key with the option on closes the calculator without asking;
// the launcher stays and starts it again.
TEST_F(Launcher, TheCloseKeyLeavesTheLauncher) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    ASSERT_TRUE(WaitForeground(CalculatorClassName));
    pid_t calculator = calculatorPid;
    session.TapKey(29); // the close icon
    EXPECT_EQ(session.WaitExit(calculator, Patience), 0);
    EXPECT_TRUE(Window(LauncherClassName));
    device().Tap(IconX, IconY);
    EXPECT_TRUE(WaitCalculatorShown());
}

// The icon window follows the input-panel button: hidden with it, shown again
// with it.
TEST_F(Launcher, TheIconWindowShowsAndHidesWithTheInputPanelButton) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(Window(LauncherClassName)->visible);
    ASSERT_TRUE(device().Sip(false));
    EXPECT_TRUE(WaitWindow(LauncherClassName, WindowState::Hidden));
    ASSERT_TRUE(device().Sip(true));
    EXPECT_TRUE(WaitWindow(LauncherClassName, WindowState::Visible));
}

// Open with the calculator's executable missing names the path it tried, then
// asks whether to exit.
TEST_F(Launcher, AMissingCalculatorIsReportedThenExitIsOffered) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    std::filesystem::remove(CalculatorPath());
    device().Tap(IconX, IconY);
    ASSERT_NO_FATAL_FAILURE(Answer(u"Error", true));
    ASSERT_NO_FATAL_FAILURE(Answer(u"Velmo ", true));
    EXPECT_TRUE(WaitNoProcess(LauncherPath()));
}

// Killing the launcher takes its windows and its icon with it, and the
// calculator goes on.
TEST_F(Launcher, KillingTheLauncherLeavesTheCalculatorWorking) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    auto launchers = ProcessesOf(LauncherPath());
    ASSERT_EQ(launchers.size(), 1u);
    ::kill(launchers[0], SIGKILL);
    EXPECT_TRUE(WaitWindow(LauncherClassName, WindowState::Gone));
    auto calculator = Window(CalculatorClassName);
    ASSERT_TRUE(calculator);
    EXPECT_TRUE(calculator->visible);
}

// F: About from the menu with no calculator running opens the settings window
// with no calculator to be seen; its ok, the icon option on, leaves only the
// launcher.
TEST_F(Launcher, AboutWithNoCalculatorShowsOnlyTheSettingsAndOkLeavesTheLauncher) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    Choose(OpenMenu(), 2, true);
    std::optional<POINT> page = session.WaitSettingsPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(session.WaitAboutIcon(*page)) << "the window is not open on About";
    auto calculator = Window(CalculatorClassName);
    ASSERT_TRUE(calculator);
    EXPECT_FALSE(calculator->visible);
    ASSERT_TRUE(session.ConfirmSettings());
    EXPECT_TRUE(WaitNoProcess(CalculatorPath()));
    EXPECT_TRUE(Window(LauncherClassName));
    EXPECT_EQ(ReadSettings().settings.ShowIcon, 1);
}

// F with the icon option cleared: the launcher shows the calculator it
// started and ends.
TEST_F(Launcher, PropertiesWithNoCalculatorAndTheIconClearedLeavesTheCalculatorShown) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    Choose(OpenMenu(), 1, true);
    std::optional<POINT> page = session.WaitSettingsPage();
    ASSERT_TRUE(page);
    TapIconBox(*page);
    ASSERT_TRUE(session.ConfirmSettings());
    EXPECT_TRUE(WaitCalculatorShown());
    EXPECT_TRUE(WaitNoProcess(LauncherPath()));
    EXPECT_EQ(ReadSettings().settings.ShowIcon, 0);
}

// G, then H: Properties with the calculator running opens its settings
// window; Open while it is open confirms it, and the calculator stays.
TEST_F(Launcher, PropertiesBesideTheCalculatorOpensItsSettingsAndOpenConfirmsThem) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    Choose(OpenMenu(), 0, false);
    ASSERT_TRUE(session.WaitSettingsPage());
    std::filesystem::remove(session.settingsPath());
    device().Tap(IconX, IconY);
    EXPECT_TRUE(WaitWindow(u"Dialog", WindowState::Gone, u"Velmo"));
    WaitUntil([&] { return session.SettingsFileExists(); });
    EXPECT_TRUE(session.SettingsFileExists()) << "the settings window's ok writes the file";
    EXPECT_TRUE(WaitCalculatorShown());
    EXPECT_TRUE(Window(LauncherClassName));
}

// G while the settings window is open: the launcher's About brings that one
// window to the front on its About tab, and the box ticked on Properties
// before is what its ok stores.
TEST_F(Launcher, ASecondRequestBringsTheOneSettingsWindowToTheAskedTab) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    Choose(OpenMenu(), 0, false); // Properties
    std::optional<POINT> page = session.WaitSettingsPage();
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(TickAlwaysOnTop(*page));

    Choose(OpenMenu(), 1, false); // About
    page = session.WaitSettingsPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(session.WaitAboutIcon(*page)) << "the window is not on About";
    ASSERT_TRUE(WaitWindow(u"Dialog", WindowState::Visible, u"Velmo"));
    EXPECT_EQ(SettingsWindows(), 1);
    ASSERT_TRUE(session.ConfirmSettings());
    // The window writes the file before it goes.
    ASSERT_TRUE(WaitWindow(u"Dialog", WindowState::Gone, u"Velmo"));
    EXPECT_EQ(ReadSettings().settings.OnTop, 1) << "the tick on Properties was lost";
}

// K: the icon option ticked while the calculator runs alone starts the
// launcher, and the calculator stays on the screen.
TEST_F(Launcher, TickingTheIconStartsTheLauncherAndTheCalculatorStays) {
    WriteSettings(false);
    ASSERT_TRUE(StartShown());
    std::optional<POINT> page = OpenPropertiesOfTheCalculator();
    ASSERT_TRUE(page);
    TapIconBox(*page);
    ASSERT_TRUE(session.ConfirmSettings());
    EXPECT_TRUE(WaitWindow(LauncherClassName, WindowState::Visible));
    EXPECT_EQ(ProcessesOf(LauncherPath()).size(), 1u);
    EXPECT_TRUE(WaitCalculatorShown());
    EXPECT_EQ(ReadSettings().settings.ShowIcon, 1);
}

// L: the icon option cleared ends the launcher; the calculator stays.
TEST_F(Launcher, ClearingTheIconEndsTheLauncher) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnlyTheLauncher());
    ASSERT_TRUE(StartShown());
    std::optional<POINT> page = OpenPropertiesOfTheCalculator();
    ASSERT_TRUE(page);
    TapIconBox(*page);
    ASSERT_TRUE(session.ConfirmSettings());
    EXPECT_TRUE(WaitNoProcess(LauncherPath()));
    EXPECT_FALSE(Window(LauncherClassName));
    EXPECT_TRUE(WaitCalculatorShown());
    EXPECT_EQ(ReadSettings().settings.ShowIcon, 0);
}

} // namespace
} // namespace velmo_e2e
