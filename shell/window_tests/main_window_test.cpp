// The calculator's main window on a device in this process: the clock moves
// only when the test says so, so the gestures' timers can be checked to the
// millisecond, and a stand-in launcher window records what the calculator
// posts it.

#include "shell/picker_request.h"
#include "shell/velmo_app.h"

#include "common/messages.h"
#include "common/window_ids.h"
#include "currency/reference_rates.h"
#include "device/core/testing/test_device.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/process.h"
#include "platform/kernel/utf.h"
#include "platform/shell/shell_folder.h"
#include "platform/windowing/menu.h"
#include "platform/windowing/message_box.h"
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("velmo-window-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir);
        ce::SetModulePathForTesting(ce::PathFromHost((dir / "Velmo").string()));
        App.Reset();
    }
    void TearDown() override {
        if (hwnd != nullptr && IsWindow(hwnd))
            DestroyWindow(hwnd);
        EndVelmo();
        ce::SetModulePathForTesting(u"");
        fs::remove_all(dir);
    }

    std::u16string SettingsPath() const {
        return ce::PathFromHost((dir / "calcSettings.dat").string());
    }

    void WriteSettings(int showIcon, int size, int left, int top, bool exchangerMode) {
        AppSettings s;
        s.ShowIcon = showIcon;
        s.Size = size;
        s.Left = left;
        s.Top = top;
        CalculatorEngine e(s.TaxRate);
        Exchanger x(s);
        ASSERT_TRUE(SaveSettingsFile(s, x, exchangerMode, e, SettingsPath()));
    }

    void ReadSettings(AppSettings& s, bool& exchangerMode) {
        CalculatorEngine e(s.TaxRate);
        Exchanger x(s);
        LoadSettingsFile(s, x, exchangerMode, e, SettingsPath());
    }

    void Start() {
        hwnd = StartVelmo(nullptr);
        ASSERT_NE(hwnd, nullptr);
        dev.Pump();
    }

    RECT Rect() {
        RECT r{0, 0, 0, 0};
        GetWindowRect(hwnd, &r);
        return r;
    }

    // The stylus at a point of the main window.
    void Down(int x, int y) {
        RECT r = Rect();
        dev.Down(r.left + x, r.top + y);
    }
    void Move(int x, int y) {
        RECT r = Rect();
        dev.Move(r.left + x, r.top + y);
    }
    void Up(int x, int y) {
        RECT r = Rect();
        dev.Up(r.left + x, r.top + y);
    }
    void Tap(int x, int y) {
        Down(x, y);
        Up(x, y);
    }

    // What the stand-in launcher was sent, by message number.
    int PostedToLauncher(UINT message) {
        int n = 0;
        for (const ce::Event& e : dev.ForeignEvents())
            n += e.message == message;
        return n;
    }

    // The screen rectangle of the menu open when the program next waits, and
    // a tap outside it that closes it with no choice.
    void CloseMenuWhenOpen(std::optional<RECT>& menu) {
        dev.WhenIdle([this, &menu] {
            HWND m = ce::OpenMenuWindow();
            if (m != nullptr) {
                RECT r;
                GetWindowRect(m, &r);
                menu = r;
            }
            dev.device().StylusDown(0, 310);
            dev.device().StylusUp(0, 310);
        });
    }

    device::testing::TestDevice dev;
    fs::path dir;
    HWND hwnd = nullptr;
};

TEST_F(MainWindowTest, WithoutTheIconOptionItShowsTheLargeSkinAtHome) {
    WriteSettings(0, 2, 10, 20, true);
    Start();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT r = Rect();
    EXPECT_EQ(r.left, 78);
    EXPECT_EQ(r.top, 72);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 220);
    EXPECT_FALSE(App.Panel.exchangerMode);
    EXPECT_TRUE(App.LargeSkinAttached);
}

// The settings are made knowing no folder of the device: the window asks its
// device for the Startup folder before the Properties page can need it.
TEST_F(MainWindowTest, KnowsTheStartupShortcutOfItsDeviceOnceMade) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    const std::u16string folder = ce::DeviceRoot() + u"/Windows/StartUp";
    EXPECT_EQ(ce::Utf16ToUtf8(FieldText(App.Settings.StartupShortcutPath)),
              ce::Utf16ToUtf8(folder + u"/Velmo.lnk"));
    EXPECT_TRUE(fs::is_directory(ce::PathToHost(folder)));
}

// A program folder deeper than the handheld's 260 characters is still the
// program's own: its settings file is read and written there, not in a parent.
TEST_F(MainWindowTest, AFolderDeeperThanTheHandheldsLimitKeepsItsOwnSettings) {
    const fs::path deep = dir / std::string(150, 'a') / std::string(150, 'b');
    fs::create_directories(deep);
    ce::SetModulePathForTesting(ce::PathFromHost((deep / "Velmo").string()));
    AppSettings s;
    s.ShowIcon = 0;
    s.TaxRate = 9.0;
    CalculatorEngine e(s.TaxRate);
    Exchanger x(s);
    const std::u16string file = ce::PathFromHost((deep / "calcSettings.dat").string());
    ASSERT_TRUE(SaveSettingsFile(s, x, false, e, file));

    Start();
    EXPECT_EQ(App.ProgramDirectory, ce::PathFromHost(deep.string() + "/"));
    EXPECT_EQ(App.Settings.TaxRate, 9.0);
    App.Settings.TaxRate = 11.0;
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    dev.Pump();
    AppSettings read;
    bool exchangerMode = false;
    CalculatorEngine re(read.TaxRate);
    Exchanger rx(read);
    LoadSettingsFile(read, rx, exchangerMode, re, file);
    EXPECT_EQ(read.TaxRate, 11.0);
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename() == "calcSettings.dat") {
            EXPECT_EQ(e.path(), deep / "calcSettings.dat") << "a file outside the program's folder";
        }
    }
}

// A module path the program cannot have whole names no folder of its own: it
// says so and does not start, rather than use some other folder.
TEST_F(MainWindowTest, AModulePathThatCannotBeHadWholeIsRefusedWithAMessage) {
    ce::SetModulePathForTesting(u"/" + std::u16string(PATH_MAX + 10, u'p') + u"/Velmo");
    std::vector<std::u16string> texts;
    auto previous = ce::SetMessageBoxPresenter(
        [&texts](HWND, std::u16string_view text, std::u16string_view, UINT) {
            texts.emplace_back(text);
            return IDOK;
        });
    hwnd = StartVelmo(nullptr);
    ce::SetMessageBoxPresenter(previous);
    EXPECT_EQ(hwnd, nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(u"too long"), std::u16string::npos);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(MainWindowTest, ARunningLauncherIsGreetedAndItsAnswerShowsTheSavedView) {
    HWND launcher = dev.AddForeignWindow(u"VELMO_RESIDENT", u"", RECT{204, 278, 220, 294});
    WriteSettings(1, 2, 30, 40, true);
    Start();
    EXPECT_EQ(App.LauncherWindow, launcher);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(PostedToLauncher(UM_HANDSHAKE), 1);

    dev.device().Post(hwnd, UM_SHOW_CALCULATOR, 0, 0);
    dev.Pump();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    RECT r = Rect();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 110);
    EXPECT_TRUE(App.Panel.exchangerMode);

    // Timer 3 runs the arrow while the exchanger is shown.
    int phase = App.Panel.arrowPhase;
    dev.Step(100);
    EXPECT_EQ(App.Panel.arrowPhase, (phase + 1) % 9);

    // The launcher's own handshake is answered in kind.
    dev.ClearForeignEvents();
    dev.device().Post(hwnd, UM_HANDSHAKE, 0, 0);
    dev.Pump();
    EXPECT_EQ(PostedToLauncher(UM_HANDSHAKE), 1);

    // Closing tells the launcher and writes the file.
    dev.device().Post(hwnd, WM_CLOSE, 0, 0);
    dev.Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(PostedToLauncher(UM_CALCULATOR_CLOSING), 1);
    EXPECT_EQ(dev.QuitCode(), std::optional<int>(0));
    AppSettings saved;
    bool exchanger = false;
    ReadSettings(saved, exchanger);
    EXPECT_EQ(saved.Size, 2);
    EXPECT_EQ(saved.Left, 30);
    EXPECT_EQ(saved.Top, 40);
    EXPECT_TRUE(exchanger);
}

// A hidden calculator is reached only through its launcher: one whose
// launcher went away without answering shows itself rather than run on
// where nobody can reach it, and one whose launcher is there waits.
TEST_F(MainWindowTest, AHiddenCalculatorWhoseLauncherWentShowsItself) {
    HWND launcher = dev.AddForeignWindow(u"VELMO_RESIDENT", u"", RECT{204, 278, 220, 294});
    WriteSettings(1, 2, 30, 40, true);
    Start();
    ASSERT_FALSE(IsWindowVisible(hwnd));
    dev.Step(LauncherWatchTimerMs * 3);
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "the launcher is there to answer";

    dev.device().DestroyTopLevel(dev.ForeignConnection(), launcher);
    dev.Step(LauncherWatchTimerMs);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    EXPECT_EQ(Rect().left, 30);
}

TEST_F(MainWindowTest, WithTheIconOptionOffTheLaunchersHandshakeIsAnsweredWithClose) {
    HWND launcher = dev.AddForeignWindow(u"VELMO_RESIDENT", u"", RECT{204, 278, 220, 294});
    (void)launcher;
    WriteSettings(0, 1, 78, 72, false);
    Start();
    EXPECT_EQ(PostedToLauncher(UM_HANDSHAKE), 0); // not contacted at start
    dev.device().Post(hwnd, UM_HANDSHAKE, 0, 0);
    dev.Pump();
    EXPECT_EQ(PostedToLauncher(WM_CLOSE), 1);
    EXPECT_EQ(PostedToLauncher(UM_HANDSHAKE), 0);
}

TEST_F(MainWindowTest, ACalculatorThatStartedTheLauncherEndsAtItsAnswer) {
    std::ofstream(dir / "VelmoIcon") << "#!/bin/sh\nexit 0\n";
    chmod((dir / "VelmoIcon").c_str(), 0755);
    WriteSettings(1, 2, 30, 40, true);
    Start();
    EXPECT_TRUE(App.StartedLauncher);
    EXPECT_FALSE(IsWindowVisible(hwnd));

    dev.device().Post(hwnd, UM_SHOW_CALCULATOR, 0, 0);
    dev.Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(App.StartedLauncher);
    AppSettings saved;
    bool exchanger = true;
    ReadSettings(saved, exchanger);
    EXPECT_EQ(saved.ShowIcon, 1);
    EXPECT_EQ(saved.Size, 1);
    EXPECT_EQ(saved.Left, 78);
    EXPECT_EQ(saved.Top, 72);
    EXPECT_FALSE(exchanger);
}

TEST_F(MainWindowTest, TheCloseKeyWithTheIconOptionOnAsksNothing) {
    HWND launcher = dev.AddForeignWindow(u"VELMO_RESIDENT", u"", RECT{204, 278, 220, 294});
    (void)launcher;
    WriteSettings(1, 1, 78, 72, false);
    Start();
    dev.device().Post(hwnd, UM_SHOW_CALCULATOR, 0, 0);
    dev.Pump();
    ASSERT_TRUE(IsWindowVisible(hwnd));
    Tap(147, 9); // the close icon
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
}

TEST_F(MainWindowTest, TheSettingsKeysAskForTheirTabs) {
    // A tab no key asks for, so that each check sees what its key asked.
    App.SettingsInitialTab = -1;
    WriteSettings(0, 1, 78, 72, false);
    Start();
    // Each opening runs the settings window; its ok, as the launcher would
    // post it, ends it.
    auto confirmSettings = [this] {
        dev.WhenIdle([] {
            HWND settings = FindWindow(DialogClass, SettingsTitle);
            if (settings != nullptr)
                PostMessage(settings, WM_COMMAND, IDOK, 0);
        });
    };
    confirmSettings();
    Tap(25, 73); // Set
    EXPECT_EQ(App.SettingsInitialTab, 0);
    confirmSettings();
    Tap(11, 8); // the window icon
    EXPECT_EQ(App.SettingsInitialTab, 2);
    confirmSettings();
    dev.device().Post(hwnd, UM_OPEN_SETTINGS_TAB, 0, 3);
    dev.Pump();
    EXPECT_EQ(App.SettingsInitialTab, 3);
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
    EXPECT_EQ(FindWindow(DialogClass, SettingsTitle), nullptr);
}

TEST_F(MainWindowTest, ADragStepComesAtTheNextTickAndOnlyPastTheDeadZone) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    Down(155, 120);
    Move(158, 120);
    dev.Step(100);
    EXPECT_EQ(Rect().left, 78);
    Move(159, 120); // 4 pixels from the anchor
    dev.Step(99);
    EXPECT_EQ(Rect().left, 78);
    dev.Step(1);
    EXPECT_EQ(Rect().left, 82);
    EXPECT_EQ(App.Settings.Left, 82);
    Up(155, 120);
    EXPECT_FALSE(App.DragArmed);
}

TEST_F(MainWindowTest, TheMenuOpensHalfASecondAfterTheLastDragStep) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    Down(100, 40);
    Move(110, 40);
    dev.Step(100); // a drag step at 100 ms restarts the long press
    EXPECT_EQ(Rect().left, 88);
    std::optional<RECT> menu;
    CloseMenuWhenOpen(menu);
    dev.Step(499);
    EXPECT_FALSE(menu);
    dev.Step(1);
    ASSERT_TRUE(menu);
    // At the pen, bottom-right aligned.
    EXPECT_EQ(menu->right, 78 + 110); // where the pen is on the screen
    EXPECT_EQ(menu->bottom, 72 + 40);
    EXPECT_FALSE(App.DragArmed);
    EXPECT_FALSE(App.LongPressArmed);
}

TEST_F(MainWindowTest, ALongPressOnASymbolFillsThePickerRequest) {
    App.Picker.PickerLine = -1; // a line no symbol is
    WriteSettings(0, 1, 78, 72, false);
    Start();
    Tap(62, 73); // EXC
    ASSERT_TRUE(App.Panel.exchangerMode);
    Down(20, 50); // line 1's symbol
    dev.Step(500);
    EXPECT_FALSE(App.RegionPressPending);
    EXPECT_EQ(App.Picker.PickerOwner, hwnd);
    EXPECT_EQ(App.Picker.PickerLine, 1);
    EXPECT_EQ(App.Picker.PickerAnchor.x, 78 + 25);
    EXPECT_EQ(App.Picker.PickerAnchor.y, 72 + 49);
    Up(20, 50);
    // The later pen up finds no gesture: no line change, no move.
    EXPECT_EQ(Rect().left, 78);
}

TEST_F(MainWindowTest, AShortTapOnTheExchangerChoosesTheLineAndAReleaseElsewhereNothing) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    Tap(62, 73);
    App.Exchange.FromIndex = 0;
    Down(100, 50);
    dev.Step(200);
    Up(100, 30); // released on the other line
    EXPECT_EQ(App.Exchange.FromIndex, 0);
    Down(30, 50);
    dev.Step(200);
    Up(30, 50);
    EXPECT_EQ(App.Exchange.FromIndex, 1);
    Tap(100, 30);
    EXPECT_EQ(App.Exchange.FromIndex, 0);
}

TEST_F(MainWindowTest, TheArrowStaysInItsCellAfterTheWindowWasDragged) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    App.Exchange.FromIndex = 0;
    Tap(62, 73); // EXC
    ASSERT_TRUE(App.Panel.exchangerMode);
    // Dragged by the face beside the keys: moved, but not painted again.
    Down(155, 120);
    Move(175, 120);
    dev.Step(100);
    Up(175, 120);
    ASSERT_EQ(Rect().left, 98);
    std::uint32_t besideBefore = dev.WindowPixel(hwnd, 26, 24);
    for (int tick = 0; tick < 9; ++tick) {
        dev.Step(100);
        std::uint32_t arrow = ce::ToPixel(App.Panel.ArrowColour(App.Panel.arrowPhase));
        EXPECT_EQ(dev.WindowPixel(hwnd, 46, 24), arrow) << tick;
        EXPECT_EQ(dev.WindowPixel(hwnd, 51, 29), arrow) << tick;
        // Where a copy shifted by the distance dragged would land.
        EXPECT_EQ(dev.WindowPixel(hwnd, 26, 24), besideBefore) << tick;
    }
}

} // namespace

namespace {

TEST_F(MainWindowTest, ALongPressOnASymbolOpensThePickerAndEveryClosingNoticeEndsIt) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    Tap(62, 73); // EXC
    ASSERT_TRUE(App.Panel.exchangerMode);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Down(20, 30); // line 0's symbol
        dev.Step(500);
        Up(20, 30);
        ASSERT_NE(App.PickerWindow, nullptr);
        EXPECT_TRUE(IsWindowVisible(App.PickerWindow));
        HWND popup = App.PickerWindow;
        RECT r;
        GetWindowRect(popup, &r);
        // The anchor (78 + 25, 72 + 29) would take the popup past the right edge.
        ASSERT_GE(78 + 25 + (r.right - r.left), 240);
        EXPECT_EQ(r.right, 240);
        EXPECT_EQ(r.top, 72 + 29);

        // The notice sent, then posted and sent again after the popup is gone.
        SendMessage(hwnd, UM_PICKER_CLOSED, 1, 0);
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(App.PickerWindow, nullptr);
        EXPECT_EQ(GetForegroundWindow(), hwnd);
        PostMessage(hwnd, UM_PICKER_CLOSED, 0, 0);
        SendMessage(hwnd, UM_PICKER_CLOSED, 0, 0);
        dev.Pump();
        EXPECT_EQ(App.PickerWindow, nullptr);
        EXPECT_EQ(GetForegroundWindow(), hwnd);
        EXPECT_TRUE(IsWindow(hwnd));
    }
}

TEST_F(MainWindowTest, ARowTappedInThePickerBecomesTheLinesCurrencyAndThePopupGoes) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    Tap(62, 73);  // EXC
    Down(20, 50); // line 1's symbol
    dev.Step(500);
    Up(20, 50);
    ASSERT_NE(App.PickerWindow, nullptr);
    HWND list = GetDlgItem(App.PickerWindow, 1072);
    ASSERT_NE(list, nullptr);
    // The list's first row is the country that sorts first.
    char16_t first[100] = {};
    LVITEM item;
    item.iSubItem = 0;
    item.pszText = first;
    item.cchTextMax = 100;
    SendMessage(list, LVM_GETITEMTEXT, 0, LPARAM(&item));
    ListView_EnsureVisible(list, 0, FALSE);
    dev.Pump();
    RECT row;
    ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS);
    POINT p{row.left + 10, (row.top + row.bottom) / 2};
    ClientToScreen(list, &p);
    int before = App.Settings.IndexCurrency1;
    dev.Tap(p.x, p.y);
    dev.Step(1000);
    EXPECT_EQ(App.Settings.IndexCurrency2, App.Settings.FindByCountry(first));
    EXPECT_EQ(App.Settings.IndexCurrency1, before);
    EXPECT_EQ(App.PickerWindow, nullptr);
    EXPECT_EQ(GetForegroundWindow(), hwnd);
}

// velmo-rates hands new rates over as a file beside the settings file,
// named by the number the message carries.
class HandedRatesTest : public MainWindowTest {
protected:
    fs::path HandOver(std::uint32_t number, const rates::RateSheet& sheet) {
        fs::path p = dir / ce::PathToHost(rates::HandOverFileName(number));
        std::ofstream(p, std::ios::binary) << rates::HandOverText(sheet);
        return p;
    }
    static double Rate(std::u16string_view symbol) {
        for (int i = 0; i < App.Settings.Currencies.Count; ++i)
            if (FieldText(App.Settings.Currencies.Rows[i].Symbol) == symbol)
                return App.Settings.Currencies.Rows[i].Rate;
        return -1;
    }
    const rates::RateSheet daily{"2026-12-21", {{"USD", 1.10}, {"GBP", 0.88}}};
};

TEST_F(HandedRatesTest, TheCalculatorPutsHandedRatesIntoItsTableAndRemovesTheFile) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    fs::path handed = HandOver(7, daily);
    dev.device().Post(hwnd, UM_TAKE_RATES, 7, 0);
    dev.Pump();
    EXPECT_DOUBLE_EQ(Rate(u"GBP"), 0.8);
    EXPECT_NEAR(Rate(u"EUR"), 1 / 1.10, 1e-12);
    EXPECT_DOUBLE_EQ(Rate(u"AUD"), 1.8864);
    EXPECT_FALSE(fs::exists(handed));

    // A number whose file velmo-rates took back changes nothing.
    dev.device().Post(hwnd, UM_TAKE_RATES, 8, 0);
    dev.Pump();
    EXPECT_DOUBLE_EQ(Rate(u"GBP"), 0.8);
}

TEST_F(HandedRatesTest, RatesItCannotPutIntoItsTableAreSaidBackByTheFilesName) {
    WriteSettings(0, 1, 78, 72, false);
    Start();
    fs::path handed = HandOver(9, rates::RateSheet{"d", {{"GBP", 0.88}}}); // no dollar rate
    dev.device().Post(hwnd, UM_TAKE_RATES, 9, 0);
    dev.Pump();
    EXPECT_DOUBLE_EQ(Rate(u"GBP"), 0.7005);
    EXPECT_FALSE(fs::exists(handed));
    EXPECT_TRUE(fs::exists(dir / ce::PathToHost(rates::RefusedHandOverFileName(9))));
}

TEST_F(HandedRatesTest, WhileTheSettingsWindowIsOpenTheyWaitForItsOkWhichWouldStoreItsOwnRates) {
    // The Settings page shows (and at its ok stores) the pound's old rate.
    AppSettings s;
    s.ShowIcon = 0;
    s.IndexCurrency2 = s.FindByCountry(u"Greate Britain");
    CalculatorEngine e(s.TaxRate);
    Exchanger x(s);
    ASSERT_TRUE(SaveSettingsFile(s, x, false, e, SettingsPath()));
    Start();
    fs::path handed = HandOver(11, daily);
    double whileOpen = -1;
    dev.WhenIdle([this] { PostMessage(hwnd, UM_TAKE_RATES, 11, 0); });
    dev.WhenIdle([&] {
        whileOpen = Rate(u"GBP");
        HWND settings = FindWindow(DialogClass, SettingsTitle);
        if (settings != nullptr)
            PostMessage(settings, WM_COMMAND, IDOK, 0);
    });
    dev.device().Post(hwnd, UM_OPEN_SETTINGS, 0, 0);
    dev.Pump();
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
    EXPECT_EQ(FindWindow(DialogClass, SettingsTitle), nullptr);
    EXPECT_FALSE(fs::exists(handed));
    EXPECT_DOUBLE_EQ(whileOpen, 0.7005);
    EXPECT_DOUBLE_EQ(Rate(u"GBP"), 0.8);
}

} // namespace
