// The launcher on a device in this process, with a clock the test steps: the
// hold timer to the millisecond, the menu and the exit question answered while
// their loops wait, and a stand-in calculator window that records what the
// launcher posts it.

#include "launcher/launcher_app.h"

#include "common/messages.h"
#include "device/core/testing/test_device.h"
#include "platform/kernel/host_path.h"
#include "platform/windowing/menu.h"
#include "platform/windowing/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int IconX = 196, IconY = 306;

struct ShownBox {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
};

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("velmo-launcher-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir);
        // No calculator beside this launcher: a start of one fails.
        ce::SetModulePathForTesting(ce::PathFromHost((dir / "VelmoIcon").string()));
        App.Reset();
        previousPresenter = ce::SetMessageBoxPresenter(
            [this](HWND, std::u16string_view text, std::u16string_view caption, UINT type) {
                boxes.push_back({std::u16string(text), std::u16string(caption), type});
                int answer = answers.empty() ? IDCANCEL : answers.front();
                if (!answers.empty())
                    answers.erase(answers.begin());
                return answer;
            });
    }
    void TearDown() override {
        if (App.LauncherWindow != nullptr && IsWindow(App.LauncherWindow))
            DestroyWindow(App.LauncherWindow);
        EndLauncher();
        ce::SetMessageBoxPresenter(previousPresenter);
        ce::SetModulePathForTesting(u"");
        fs::remove_all(dir);
    }

    void StartBesideCalculator() {
        sipButton = dev.AddForeignWindow(u"MS_SIPBUTTON", u"", RECT{204, 294, 240, 320});
        calculator = dev.AddForeignWindow(u"VELMO_CALCULATOR", u"Velmo", RECT{78, 72, 238, 292});
        ASSERT_NE(StartLauncher(nullptr), nullptr);
        dev.Pump();
        dev.ClearForeignEvents();
    }

    int PostedToCalculator(UINT message, std::optional<LPARAM> lParam = std::nullopt) {
        int n = 0;
        for (const ce::Event& e : dev.ForeignEvents())
            n += e.message == message && (!lParam || e.lParam == *lParam);
        return n;
    }

    // Chooses the menu row whose command is `command` once the menu waits
    // (0: a tap outside), and records which commands it offered.
    void ChooseWhenOpen(UINT command, std::vector<UINT>* offered = nullptr) {
        dev.WhenIdle([this, command, offered] {
            ASSERT_NE(ce::OpenMenuWindow(), nullptr);
            std::vector<UINT> rows = {CommandProperties, CommandAbout, 0, CommandExit};
            // With "&Open" the menu has a fifth row.
            bool withOpen = ce::MenuItemRect(4).bottom > ce::MenuItemRect(4).top;
            if (withOpen)
                rows.insert(rows.begin(), CommandOpen);
            if (offered != nullptr)
                *offered = rows;
            auto at = std::find(rows.begin(), rows.end(), command);
            POINT p{5, 40};
            if (command != 0 && at != rows.end()) {
                RECT r = ce::MenuItemRect(int(at - rows.begin()));
                p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            }
            dev.device().StylusDown(p.x, p.y);
            dev.device().StylusUp(p.x, p.y);
        });
    }

    device::testing::TestDevice dev;
    fs::path dir;
    HWND calculator = nullptr;
    HWND sipButton = nullptr;
    std::vector<ShownBox> boxes;
    std::vector<int> answers;
    ce::MessageBoxPresenter previousPresenter;
};

TEST_F(LauncherTest, AtItsStartItGreetsTheCalculatorAndAloneItCloses) {
    calculator = dev.AddForeignWindow(u"VELMO_CALCULATOR", u"Velmo", RECT{78, 72, 238, 292});
    ASSERT_NE(StartLauncher(nullptr), nullptr);
    dev.Pump();
    EXPECT_EQ(PostedToCalculator(UM_HANDSHAKE), 1);
    EXPECT_TRUE(IsWindow(App.LauncherWindow));

    // Without a calculator the window closes itself once the loop runs.
    DestroyWindow(App.LauncherWindow);
    dev.Pump();
    EndLauncher();
    dev.device().DestroyTopLevel(dev.ForeignConnection(), calculator);
    ASSERT_NE(StartLauncher(nullptr), nullptr);
    HWND alone = App.LauncherWindow;
    dev.Pump();
    EXPECT_FALSE(IsWindow(alone));
    EXPECT_EQ(dev.QuitCode(), std::optional<int>(0));
}

TEST_F(LauncherTest, ItsWindowSitsBesideTheInputPanelButtonAndTakesNoActivation) {
    StartBesideCalculator();
    RECT r;
    GetWindowRect(App.LauncherWindow, &r);
    EXPECT_EQ(r.left, 188);
    EXPECT_EQ(r.top, 298);
    EXPECT_EQ(r.right - r.left, 16);
    EXPECT_EQ(r.bottom - r.top, 16);
    LONG ex = GetWindowLong(App.LauncherWindow, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    // The picture's top-left colour is transparent: the window's own
    // background shows there, and the emblem's dark body in the middle.
    EXPECT_NE(dev.WindowPixel(App.LauncherWindow, 8, 8), dev.WindowPixel(App.LauncherWindow, 0, 0));
}

TEST_F(LauncherTest, AQuickTapOpensAndAQuarterSecondHoldShowsTheMenu) {
    StartBesideCalculator();
    // A tap shorter than 250 ms: Open, which finds the calculator and asks
    // it to come forward.
    dev.Down(IconX, IconY);
    dev.Step(249);
    dev.Up(IconX, IconY);
    dev.Pump();
    EXPECT_EQ(PostedToCalculator(UM_FRONT_OR_RESIZE), 1);

    // Held 250 ms: the menu, without "&Open" while the calculator runs;
    // the pen coming up afterwards does nothing more.
    dev.ClearForeignEvents();
    std::vector<UINT> offered;
    ChooseWhenOpen(0, &offered);
    dev.Down(IconX, IconY);
    dev.Step(250);
    dev.Up(IconX, IconY);
    dev.Pump();
    EXPECT_EQ(offered, (std::vector<UINT>{CommandProperties, CommandAbout, 0, CommandExit}));
    EXPECT_EQ(PostedToCalculator(UM_FRONT_OR_RESIZE), 0);
    EXPECT_FALSE(App.MenuOpen);
}

TEST_F(LauncherTest, PropertiesAndAboutAskTheCalculatorForTheirTabs) {
    StartBesideCalculator();
    struct Case {
        UINT command;
        LPARAM tab;
    } cases[] = {{CommandProperties, 2}, {CommandAbout, 3}};
    for (const Case& c : cases) {
        dev.ClearForeignEvents();
        ChooseWhenOpen(c.command);
        dev.Down(IconX, IconY);
        dev.Step(250);
        dev.Up(IconX, IconY);
        dev.Pump();
        EXPECT_EQ(PostedToCalculator(UM_OPEN_SETTINGS_TAB, c.tab), 1) << c.command;
        EXPECT_EQ(App.PendingTab, c.tab);
    }
}

TEST_F(LauncherTest, ExitAsksAndOnlyOkClosesBoth) {
    StartBesideCalculator();
    answers = {IDCANCEL};
    PostMessage(App.LauncherWindow, WM_COMMAND, CommandExit, 0);
    dev.Pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Exit and close Velmo?");
    EXPECT_EQ(boxes[0].caption, u"Velmo ");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_TRUE(IsWindow(App.LauncherWindow));
    EXPECT_EQ(PostedToCalculator(UM_SAVE_AND_CLOSE), 0);
    EXPECT_FALSE(App.ExitQuestionOpen);
    // Answered before the timer could raise it, the question asks no more.
    dev.Step(ExitQuestionTimerMs * 5);
    EXPECT_EQ(boxes.size(), 1u);

    answers = {IDOK};
    PostMessage(App.LauncherWindow, WM_COMMAND, CommandExit, 0);
    dev.Pump();
    EXPECT_EQ(PostedToCalculator(UM_SAVE_AND_CLOSE), 1);
    EXPECT_FALSE(IsWindow(App.LauncherWindow));
    EXPECT_EQ(dev.QuitCode(), std::optional<int>(0));
}

TEST_F(LauncherTest, OpenWithNoCalculatorToStartNamesThePathThenOffersExit) {
    StartBesideCalculator();
    dev.device().DestroyTopLevel(dev.ForeignConnection(), calculator);
    answers = {IDOK, IDCANCEL};
    PostMessage(App.LauncherWindow, WM_COMMAND, CommandOpen, 0);
    dev.Pump();
    ASSERT_EQ(boxes.size(), 2u);
    std::u16string path = ce::PathFromHost((dir / "Velmo").string());
    EXPECT_EQ(boxes[0].text, u"File \"" + path + u" is not exists !");
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONERROR | MB_OK));
    EXPECT_EQ(boxes[1].caption, u"Velmo ");
}

TEST_F(LauncherTest, TheHandshakeIsAnsweredByWhatTheLauncherStartedTheCalculatorFor) {
    StartBesideCalculator();
    PostMessage(App.LauncherWindow, UM_HANDSHAKE, 0, 0);
    dev.Pump();
    EXPECT_EQ(PostedToCalculator(UM_SHOW_CALCULATOR), 1);

    dev.ClearForeignEvents();
    App.StartedCalculatorForPage = true;
    App.PendingTab = 3;
    PostMessage(App.LauncherWindow, UM_HANDSHAKE, 0, 0);
    dev.Pump();
    ASSERT_EQ(PostedToCalculator(UM_OPEN_SETTINGS_TAB, 3), 1);
    EXPECT_EQ(dev.ForeignEvents().back().wParam, WPARAM(1));

    // The page applied with the icon on: the calculator started for it goes.
    dev.ClearForeignEvents();
    PostMessage(App.LauncherWindow, UM_SETTINGS_APPLIED, 0, 0);
    dev.Pump();
    EXPECT_EQ(PostedToCalculator(WM_CLOSE), 1);
    EXPECT_FALSE(App.StartedCalculatorForPage);
}

TEST_F(LauncherTest, ClosingWhileACalculatorWasStartedForAPageShowsIt) {
    StartBesideCalculator();
    App.StartedCalculatorForPage = true;
    PostMessage(App.LauncherWindow, WM_CLOSE, 0, 0);
    dev.Pump();
    EXPECT_EQ(PostedToCalculator(UM_SHOW_CALCULATOR), 1);
    EXPECT_FALSE(IsWindow(App.LauncherWindow));
}

TEST_F(LauncherTest, AnExitQuestionThatCannotBeFoundGetsTheSecondBox) {
    StartBesideCalculator();
    // The question is answered at once by the stand-in presenter, so it is
    // gone when the timer looks for it.
    answers = {IDCANCEL, IDCANCEL};
    SetTimer(App.LauncherWindow, ExitQuestionTimer, ExitQuestionTimerMs, nullptr);
    dev.Step(ExitQuestionTimerMs);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Exit and close Velmo? - HREN VAM!!!");
    EXPECT_EQ(boxes[0].caption, u"Velmo - GLUK!");
    // The timer is stopped: no second box follows.
    dev.Step(100);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LauncherTest, TheIconWindowFollowsTheInputPanelButton) {
    StartBesideCalculator();
    ASSERT_TRUE(IsWindowVisible(App.LauncherWindow));
    const RECT button{204, 294, 240, 320};
    constexpr UINT Keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    dev.device().ConfigureTopLevel(dev.ForeignConnection(), sipButton, button, nullptr,
                                   Keep | SWP_HIDEWINDOW);
    dev.Pump();
    EXPECT_FALSE(IsWindowVisible(App.LauncherWindow));
    dev.device().ConfigureTopLevel(dev.ForeignConnection(), sipButton, button, nullptr,
                                   Keep | SWP_SHOWWINDOW);
    dev.Pump();
    EXPECT_TRUE(IsWindowVisible(App.LauncherWindow));

    // On the way out the button gets its own procedure back.
    PostMessage(App.LauncherWindow, WM_CLOSE, 0, 0);
    dev.Pump();
    EXPECT_EQ(App.SipButtonWindow, nullptr);
}

TEST_F(LauncherTest, TapsWhileTheMenuIsOpenAreIgnored) {
    StartBesideCalculator();
    App.MenuOpen = true;
    SendMessage(App.LauncherWindow, UM_ICON_NOTIFY, LauncherIconId, IconPenDown);
    dev.Step(300);
    SendMessage(App.LauncherWindow, UM_ICON_NOTIFY, LauncherIconId, IconPenUp);
    dev.Pump();
    EXPECT_EQ(PostedToCalculator(UM_FRONT_OR_RESIZE), 0);
    EXPECT_FALSE(KillTimer(App.LauncherWindow, HoldTimer));
}

} // namespace
