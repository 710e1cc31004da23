// The navigation bar's ok button, full-screen dialogs, menu bars and the input
// panel, driven through the platform's calls and tapped on the device's screen.

#include "platform/shell/tests/shell_test_support.h"

#include <cstring>
#include <functional>

namespace {

using shell_tests::ShellTest;
using window_tests::Record;

// Middle of the ok button across, and row 13, halfway down the 26-pixel navigation bar.
constexpr int OkX = (device::kDoneButtonRect.left + device::kDoneButtonRect.right) / 2;
constexpr int OkY = 13;

// Walks one ok button through its whole life on a single device: shown, tapped, covered, hidden,
// shown again and destroyed with its window. Settle runs before each look at the button because
// the bar follows the foreground window only when the shell refreshes.
TEST_F(ShellTest, TheOkShowsOnlyWhileItsWindowIsInFrontAndOneTapGivesOneIdok) {
    HWND dialog = MakeWindow({20, 40, 200, 200});
    HWND other = MakeWindow({0, 60, 100, 120});
    SetForegroundWindow(dialog);
    ASSERT_TRUE(SHDoneButton(dialog, SHDB_SHOW));
    Settle();
    EXPECT_TRUE(shell.DoneButtonShown());
    // The frame of the button is white on the bar's blue.
    EXPECT_EQ(dev.ScreenPixel(device::kDoneButtonRect.left + 2, OkY), 0xFFFFFFu);

    dev.Tap(OkX, OkY);
    Settle();
    ASSERT_EQ(Commands(dialog).size(), 1u);
    // The whole wParam is compared, so the notification half in the high word must be zero as well
    // as the low word being IDOK.
    EXPECT_EQ(Commands(dialog)[0].wParam, WPARAM{IDOK});
    EXPECT_EQ(Commands(dialog)[0].lParam, LPARAM{0});

    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool shown;
    };
    // The cases run in this order and each starts from the state the one before left. "Back in
    // front" makes no new SHDoneButton call, so it passes only if the request outlived the time
    // its window spent behind the other.
    const Case cases[] = {
        {"another window in front", [&] { SetForegroundWindow(other); }, false},
        {"back in front", [&] { SetForegroundWindow(dialog); }, true},
        {"taken away", [&] { SHDoneButton(dialog, SHDB_HIDE); }, false},
        {"asked for again", [&] { SHDoneButton(dialog, SHDB_SHOW); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        Settle();
        EXPECT_EQ(shell.DoneButtonShown(), c.shown);
        // Drops what earlier cases recorded, so the count of 1 or 0 belongs to this tap alone.
        Record().seen.clear();
        dev.Tap(OkX, OkY);
        Settle();
        EXPECT_EQ(Commands(dialog).size(), c.shown ? 1u : 0u);
        EXPECT_TRUE(Commands(other).empty());
    }

    // A pen that goes down on the ok and comes up off it is no tap.
    Record().seen.clear();
    dev.Down(OkX, OkY);
    dev.Move(100, 100);
    dev.Up(100, 100);
    Settle();
    EXPECT_TRUE(Commands(dialog).empty());

    // The button goes with its window.
    DestroyWindow(dialog);
    Settle();
    EXPECT_FALSE(shell.DoneButtonShown());
    EXPECT_FALSE(SHDoneButton(dialog, SHDB_SHOW));
}

// Checks each SHInitDialog flag by its effect on the window rectangle, the ok button and the input
// panel, then the calls that must be refused.
TEST_F(ShellTest, InitDialogWithDoneFullScreenAndPanelDownFlags) {
    HWND dialog = MakeWindow({30, 60, 150, 160});
    HWND child = MakeChild(dialog, {5, 5, 50, 30}, 7);
    // The panel has to be up beforehand, or finding it down at the end would prove nothing about
    // SHIDIF_SIPDOWN.
    shell.ShowInputPanel(true);
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                       SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    ASSERT_TRUE(SHInitDialog(&info));
    SetForegroundWindow(dialog);
    Settle();
    RECT r{};
    GetWindowRect(dialog, &r);
    // The window began as 120 by 100 pixels at (30, 60); full screen makes it 240 wide and 268
    // high, from row 26 to row 294.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 26);
    EXPECT_EQ(r.right, 240);
    EXPECT_EQ(r.bottom, 294) << "down to the menu bar";
    EXPECT_TRUE(shell.DoneButtonShown());
    EXPECT_FALSE(shell.InputPanelShown());

    // A child asks for the ok of the window it is in; a child is not resized.
    SHDoneButton(dialog, SHDB_HIDE);
    // The ok was hidden just above, so only this request made through the child can bring it back.
    SHINITDLGINFO childInfo{SHIDIM_FLAGS, child, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
    ASSERT_TRUE(SHInitDialog(&childInfo));
    Settle();
    EXPECT_TRUE(shell.DoneButtonShown());
    GetWindowRect(child, &r);
    // The child still has its first width, 50 - 5 = 45, although its flags asked for full screen.
    EXPECT_EQ(r.right - r.left, 45);

    // How far down a dialog goes, with the input panel up.
    struct Sizing {
        DWORD flags;
        LONG bottom;
    };
    // Full screen ignores a raised panel and reaches 294. SHIDIF_SIZEDLG stops at the panel's top
    // edge, unless SHIDIF_SIPDOWN in the same call lowers the panel, which gives 294 again.
    const Sizing sizings[] = {
        {SHIDIF_SIZEDLGFULLSCREEN, 294},
        {SHIDIF_SIZEDLG, device::kInputPanelRect.top},
        {SHIDIF_SIZEDLG | SHIDIF_SIPDOWN, 294},
    };
    for (const Sizing& c : sizings) {
        // Raised anew for each case, since a case with SHIDIF_SIPDOWN lowers it. The rectangle is
        // read without a Settle, so the sizing must be done by the time SHInitDialog returns.
        shell.ShowInputPanel(true);
        SHINITDLGINFO sized{SHIDIM_FLAGS, dialog, c.flags};
        ASSERT_TRUE(SHInitDialog(&sized));
        GetWindowRect(dialog, &r);
        EXPECT_EQ(r.top, 26) << c.flags;
        EXPECT_EQ(r.bottom, c.bottom) << c.flags;
    }

    // The flags count only when the mask names them: with a mask of 0 the call fails even though
    // the window is good.
    SHINITDLGINFO noMask{0, dialog, SHIDIF_DONEBUTTON};
    EXPECT_FALSE(SHInitDialog(&noMask));
    SHINITDLGINFO noWindow{SHIDIM_FLAGS, nullptr, SHIDIF_DONEBUTTON};
    EXPECT_FALSE(SHInitDialog(&noWindow));
    EXPECT_FALSE(SHInitDialog(nullptr));
    EXPECT_FALSE(SHDoneButton(dialog, 7));
}

// A menu bar resource of the platform tests: "Velmo" (string 303) 40001,
// "Edit" 40002, and "Off" 40003 greyed.
constexpr UINT TestMenuBar = 701;

TEST_F(ShellTest, MenuBarResourceReadsItsButtons) {
    auto buttons = ce::LoadMenuBarResource(TestMenuBar);
    ASSERT_TRUE(buttons);
    ASSERT_EQ(buttons->size(), 3u);
    EXPECT_EQ((*buttons)[0].label, u"Velmo");
    EXPECT_EQ((*buttons)[0].command, 40001u);
    EXPECT_TRUE((*buttons)[0].enabled);
    EXPECT_EQ((*buttons)[1].label, u"Edit");
    EXPECT_FALSE((*buttons)[2].enabled);

    // Each text breaks one rule of the format. 70000 is refused as a command because WM_COMMAND
    // carries its number in 16 bits, which end at 65535.
    const char* bad[] = {
        "BUTTON 40001\n",            // no label
        "BUTTON 70000 \"x\"\n",      // not a command
        "BUTTON 1 \"open\n",         // a text without an end
        "KNOB 1 \"x\"\n",            // not a button
        "BUTTON 1 \"x\" GRAYED 3\n", // something after it
    };
    // A fresh id per text, 7100 to 7104, so that no load can find the entry of an earlier case.
    int id = 7100;
    for (const char* text : bad) {
        const ce::ResourceEntry entry{ce::ResourceKind::MenuBar, id,
                                      reinterpret_cast<const unsigned char*>(text),
                                      std::strlen(text)};
        ce::RegisterResources({&entry, 1});
        EXPECT_FALSE(ce::LoadMenuBarResource(id)) << text;
        ++id;
    }
    EXPECT_FALSE(ce::LoadMenuBarResource(702)) << "a label string the table lacks";
}

// The bar's owner is a child page, while the foreground window is the dialog around it. The bar
// must therefore show by the owner's top-level window and still send its commands to the page.
TEST_F(ShellTest, MenuBarShowsWhileItsOwnersWindowIsInFrontAndTapsGiveItsCommands) {
    HWND dialog = MakeWindow({0, 26, 240, 294});
    HWND page = MakeChild(dialog, {0, 20, 240, 200}, 1);
    HWND other = MakeWindow({0, 60, 100, 120});
    SetForegroundWindow(dialog);

    SHMENUBARINFO missing{sizeof(SHMENUBARINFO), page, 0, 9999, nullptr, 0, 0, nullptr};
    EXPECT_FALSE(SHCreateMenuBar(&missing));
    EXPECT_EQ(missing.hwndMB, nullptr);
    SHMENUBARINFO wrongSize{
        sizeof(SHMENUBARINFO) - 4, page, 0, TestMenuBar, nullptr, 0, 0, nullptr};
    EXPECT_FALSE(SHCreateMenuBar(&wrongSize));
    SHMENUBARINFO info{sizeof(SHMENUBARINFO), page, 0, TestMenuBar, nullptr, 0, 0, nullptr};
    ASSERT_TRUE(SHCreateMenuBar(&info));
    ASSERT_NE(info.hwndMB, nullptr);
    // The returned window stands for the bar as a child of its owner but is not itself visible;
    // the buttons are looked for through the shell and in the screen's pixels.
    EXPECT_EQ(GetParent(info.hwndMB), page);
    EXPECT_FALSE(IsWindowVisible(info.hwndMB));
    Settle();

    std::vector<RECT> buttons = shell.MenuBarButtonRects();
    ASSERT_EQ(buttons.size(), 3u);
    for (const RECT& b : buttons) {
        EXPECT_GE(b.top, 294);
        EXPECT_LE(b.right, device::kSipButtonRect.left);
    }
    // Each label is drawn in its button: black for the enabled, grey for the other.
    auto inkIn = [&](const RECT& b, std::uint32_t ink) {
        int n = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right - 1; ++x)
                n += dev.ScreenPixel(x, y) == ink;
        return n;
    };
    EXPECT_GT(inkIn(buttons[1], 0x000000u), 0);
    EXPECT_EQ(inkIn(buttons[2], 0x000000u), 0);
    EXPECT_GT(inkIn(buttons[2], 0x808080u), 0);

    // Taps the middle of a button and returns the commands the page got from that tap alone.
    auto tap = [&](const RECT& b) {
        Record().seen.clear();
        dev.Tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        Settle();
        return Commands(page);
    };
    auto got = tap(buttons[1]);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(LOWORD(got[0].wParam), 40002);
    EXPECT_EQ(got[0].lParam, LPARAM{0});
    EXPECT_TRUE(tap(buttons[2]).empty()) << "a greyed button gives nothing";

    SetForegroundWindow(other);
    Settle();
    EXPECT_TRUE(shell.MenuBarButtonRects().empty());
    // The shell lists no buttons now, so the tap uses the rectangle saved while the bar was
    // showing.
    EXPECT_TRUE(tap(buttons[0]).empty());
    SetForegroundWindow(dialog);
    Settle();
    EXPECT_EQ(shell.MenuBarButtonRects().size(), 3u);

    // An empty bar takes the place of the other while it lives.
    SHMENUBARINFO empty{sizeof(SHMENUBARINFO), dialog, SHCMBF_EMPTYBAR, 0, nullptr, 0, 0, nullptr};
    ASSERT_TRUE(SHCreateMenuBar(&empty));
    Settle();
    EXPECT_TRUE(shell.MenuBarButtonRects().empty());
    // Nothing creates the first bar again: destroying the empty one is enough to bring its three
    // buttons back.
    DestroyWindow(empty.hwndMB);
    Settle();
    EXPECT_EQ(shell.MenuBarButtonRects().size(), 3u);

    // The bar goes with its owner.
    DestroyWindow(page);
    Settle();
    EXPECT_TRUE(shell.MenuBarButtonRects().empty());
}

TEST_F(ShellTest, TypingOnTheInputPanelFillsTheFocusedControlOfTheForegroundWindow) {
    HWND window = MakeWindow({0, 40, 240, 200});
    HWND field = MakeChild(window, {10, 10, 100, 30}, 5);
    SetForegroundWindow(window);
    SetFocus(field);
    dev.Tap(222, 307); // the input-panel button
    Settle();
    ASSERT_TRUE(shell.InputPanelShown());
    // Clears the record after the panel is open, so that only the key taps below are looked at.
    Record().seen.clear();
    // Keys of 24 x 20 pixels from (0, 214): 7, '.', 5, then backspace.
    auto key = [&](int row, int col) { dev.Tap(col * 24 + 12, 214 + row * 20 + 10); };
    // Row 0, column 6 is tapped at (156, 224), the middle of its key.
    key(0, 6);
    key(3, 7);
    key(0, 4);
    key(3, 9);
    Settle();
    std::u16string typed;
    for (const auto& s : Record().Of(WM_CHAR)) {
        EXPECT_EQ(s.hwnd, field) << "the focused control, not its window";
        typed += static_cast<char16_t>(s.wParam);
    }
    // Backspace arrives as a character of its own, so four taps give four characters and nothing
    // is erased from the text collected here.
    EXPECT_EQ(typed, u"7.5\b");
    auto downs = Record().Of(WM_KEYDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs.back().hwnd, field);
    EXPECT_EQ(downs.back().wParam, WPARAM{VK_BACK});
    EXPECT_EQ(GetForegroundWindow(), window) << "the panel never takes the foreground";
}

} // namespace
