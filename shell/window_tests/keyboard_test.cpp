// The desktop keyboard on the main window, in this process on a device whose
// clock the test steps: what each key does to the calculator and the
// exchanger, that its key on the face shows pressed as under the stylus, and
// that a dialog in front keeps its own keys.

#include "shell/keyboard.h"
#include "shell/picker_request.h"
#include "shell/velmo_app.h"

#include "device/core/testing/test_device.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/process.h"
#include "platform/windowing/menu.h"
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the whole program once per test, on its own device and in its own temporary folder. Tests
// send keys with Press and then read either the global App or the window's pixels.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id and the counter keep folders apart, both between tests of one run and
        // between runs at the same time.
        dir = fs::temp_directory_path() /
              ("velmo-keyboard-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir);
        // This must come before StartVelmo, which looks for its settings file in the module's
        // folder. App is global, so Reset drops what the previous test left in it.
        ce::SetModulePathForTesting(ce::PathFromHost((dir / "Velmo").string()));
        App.Reset();

        // Without the resident icon the calculator shows itself at once.
        AppSettings s;
        s.ShowIcon = 0;
        // These two only supply the values to be saved; the running program uses the ones in App.
        CalculatorEngine e(s.TaxRate);
        Exchanger x(s);
        ASSERT_TRUE(SaveSettingsFile(s, x, false, e,
                                     ce::PathFromHost((dir / "calcSettings.dat").string())));
        hwnd = StartVelmo(nullptr);
        ASSERT_NE(hwnd, nullptr);
        dev.Pump();
        ASSERT_EQ(GetForegroundWindow(), hwnd);
    }
    // This runs even when an assertion in SetUp failed, so there may be no window. The folder goes
    // last, once the program using it has ended.
    void TearDown() override {
        if (hwnd != nullptr && IsWindow(hwnd))
            DestroyWindow(hwnd);
        EndVelmo();
        ce::SetModulePathForTesting(u"");
        fs::remove_all(dir);
    }

    // Keys written as the user types them: a plain character is its key's
    // press (key down, its character, key up); ^X is Ctrl+X; {NAME} a key
    // by name (DEL, F9, UP, DOWN, ESC, BS, ENTER).
    void Press(std::u16string_view keys) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            char16_t c = keys[i];
            // The letter is sent as a virtual key code, which for letters is the capital's
            // character code, so write ^C and not ^c. No character message is typed for it.
            if (c == u'^' && i + 1 < keys.size()) {
                char16_t letter = keys[++i];
                dev.device().Key(VK_CONTROL, true);
                dev.device().Key(letter, true);
                dev.device().Key(letter, false);
                dev.device().Key(VK_CONTROL, false);
            } else if (c == u'{') {
                // Each { needs its closing }. For {ESC} the name is the three characters between
                // them, and i is left on the } for the loop to step over.
                std::size_t end = keys.find(u'}', i);
                std::u16string_view name = keys.substr(i + 1, end - i - 1);
                i = end;
                Named(name, true);
                Named(name, false);
            } else {
                dev.device().Type(std::u16string(1, c));
            }
            // Each key is fully handled before the next is sent, but the clock does not move.
            dev.Pump();
        }
    }
    // Only the press types a character, and only for keys that have one; DEL, F9 and the arrows
    // send the key alone.
    void Named(std::u16string_view name, bool down) {
        struct Name {
            std::u16string_view name;
            UINT key;
            char16_t character;
        };
        static const Name names[] = {
            {u"DEL", VK_DELETE, 0},       {u"F9", VK_F9, 0},         {u"UP", VK_UP, 0},
            {u"DOWN", VK_DOWN, 0},        {u"ESC", VK_ESCAPE, 0x1B}, {u"BS", VK_BACK, u'\b'},
            {u"ENTER", VK_RETURN, u'\r'},
        };
        for (const Name& n : names) {
            if (n.name != name)
                continue;
            dev.device().Key(n.key, down);
            if (down && n.character != 0)
                dev.device().Type(std::u16string(1, n.character));
            return;
        }
        // FAIL returns from this function only, so Press goes on with the remaining keys and the
        // test is still marked failed.
        FAIL() << "no key named so in the test";
    }

    // Reads the engine and not the painted display. Lines of the exchanger have to be read from
    // App.Exchange.
    std::u16string Shown() const { return App.Engine.CurrentRegister().SignedText(); }

    std::vector<std::uint32_t> Pixels(const RECT& r) {
        std::vector<std::uint32_t> p;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                p.push_back(dev.WindowPixel(hwnd, x, y));
        return p;
    }
    // A skin button's right and bottom are its last pixels, while a RECT ends one past them, hence
    // the + 1.
    static RECT KeyRect(int entry) {
        const SkinButton& b = App.Panel.skin->buttons[entry];
        return RECT{b.left, b.top, b.right + 1, b.bottom + 1};
    }
    // The large skin's whole face, row by row: pixel x, y is at index y * 160 + x.
    std::vector<std::uint32_t> Window() { return Pixels(RECT{0, 0, 160, 220}); }

    device::testing::TestDevice dev;
    fs::path dir;
    HWND hwnd = nullptr;
};

struct TypedCase {
    const char* name;
    std::u16string_view keys;
    std::u16string_view shown;
};

TEST_F(KeyboardTest, TypedKeysWorkTheCalculatorAsTheirKeysDo) {
    const TypedCase cases[] = {
        {"sum with equals", u"12+7=", u"19"},
        {"Enter is equals", u"6*7{ENTER}", u"42"},
        {"comma is the point", u"1,5+1.25=", u"2.75"},
        {"divide and percent", u"50/200%", u"25"},
        {"backspace", u"123{BS}", u"12"},
        {"F9 changes the sign", u"5{F9}", u"-5"},
        {"at sign is the root", u"81@", u"9"},
        {"r is the root", u"16r", u"4"},
        {"Esc clears the entry", u"12+5{ESC}", u"0"},
        {"Esc twice clears all", u"12+5{ESC}{ESC}3=", u"3"},
        {"Delete clears only the entry", u"12+5{DEL}{DEL}3=", u"15"},
        {"Esc after an error", u"2/0={ESC}", u"0"},
        {"Ctrl+P and Ctrl+R", u"5^P3^P^R", u"8"},
        {"Ctrl+M adds to memory", u"5^M^M^R", u"10"},
        {"Ctrl+Q subtracts", u"9^P4^Q^R", u"5"},
        {"Ctrl letters type nothing", u"7^C^X^R", u"7"},
        {"keys that mean nothing", u"4a ?{UP}", u"4"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows must not inherit memory: the 5 left by the Ctrl+Q row would otherwise be recalled
        // by ^R in the next row, which expects 7.
        App.Engine.Reset();
        Press(c.keys);
        EXPECT_EQ(Shown(), std::u16string(c.shown));
        // A plain x opens the exchanger, so this also proves that Ctrl+X does not.
        EXPECT_FALSE(App.Panel.exchangerMode);
    }
}

TEST_F(KeyboardTest, CtrlRTwiceRecallsAndClearsTheMemory) {
    Press(u"8^P^R");
    EXPECT_TRUE(App.Engine.MemoryFull);
    // The first recall keeps the memory; the second empties it but leaves the 8 on the display.
    Press(u"^R");
    EXPECT_FALSE(App.Engine.MemoryFull);
    EXPECT_EQ(Shown(), u"8");
}

// The entry is the key's index among the skin's buttons. Esc and Delete share entry 18.
struct LookCase {
    const char* name;
    std::u16string_view keys;
    int entry;
};

// The key's pressed look as a tap shows it while the pen is on the key.
TEST_F(KeyboardTest, EachKeyShowsItsKeyPressedForAMomentAsATapDoes) {
    const LookCase cases[] = {
        {"digit", u"5", 5},    {"point", u",", 10},      {"Enter", u"{ENTER}", 11},
        {"plus", u"+", 12},    {"percent", u"%", 16},    {"backspace", u"{BS}", 17},
        {"Esc", u"{ESC}", 18}, {"Delete", u"{DEL}", 18}, {"Ctrl+R", u"^R", 21},
        {"Ctrl+P", u"^P", 22}, {"Ctrl+Q", u"^Q", 23},    {"F9", u"{F9}", 25},
        {"root", u"@", 26},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT key = KeyRect(c.entry);
        const SkinButton& b = App.Panel.skin->buttons[c.entry];
        int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        RECT r;
        GetWindowRect(hwnd, &r);
        // The pen's own press supplies the reference picture, so no colours are written into the
        // test.
        dev.Down(r.left + cx, r.top + cy);
        std::vector<std::uint32_t> tapped = Pixels(key);
        dev.Up(r.left + cx, r.top + cy);
        // The tap has worked the calculator, so its effect is undone and the face repainted before
        // the released look is taken.
        App.Engine.Reset();
        App.Panel.Present(hwnd);
        dev.Pump();
        std::vector<std::uint32_t> up = Pixels(key);
        // If both looks were equal, the comparisons below would prove nothing.
        ASSERT_NE(tapped, up);
        std::vector<std::uint32_t> before = Window();

        Press(c.keys);
        EXPECT_EQ(Pixels(key), tapped);
        // Nothing else changed but the key and the display.
        std::vector<std::uint32_t> now = Window();
        // The display is left out because the key may change the number on it.
        const SkinButton& lcd = App.Panel.skin->buttons[DisplayEntry];
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 160; ++x) {
                bool inKey = x >= key.left && x < key.right && y >= key.top && y < key.bottom;
                bool inDisplay = x >= lcd.left && x <= lcd.right && y >= lcd.top && y <= lcd.bottom;
                if (!inKey && !inDisplay) {
                    ASSERT_EQ(now[y * 160 + x], before[y * 160 + x]) << x << "," << y;
                }
            }
        }
        // Press has already released the key, so only the timer holds the look: still there one
        // millisecond early, gone exactly on time.
        dev.Step(KeyLookTimerMs - 1);
        EXPECT_EQ(Pixels(key), tapped);
        dev.Step(1);
        EXPECT_EQ(Pixels(key), up);
    }
}

TEST_F(KeyboardTest, AKeyHeldDownStaysPressedUntilItComesUp) {
    RECT five = KeyRect(5);
    std::vector<std::uint32_t> up = Pixels(five);
    dev.device().Key('5', true);
    dev.device().Type(u"5");
    dev.Pump();
    // Five times the moment a short press is shown, so only the held key can be keeping the look.
    dev.Step(KeyLookTimerMs * 5);
    EXPECT_NE(Pixels(five), up);
    // The look ends with the release itself; the clock is not stepped again.
    dev.device().Key('5', false);
    dev.Pump();
    EXPECT_EQ(Pixels(five), up);
    EXPECT_EQ(Shown(), u"5");

    // A second key takes over at once: only one key shows pressed.
    RECT six = KeyRect(6);
    std::vector<std::uint32_t> sixUp = Pixels(six);
    // This 5 is not released before the 6, and it is typed after the first one, which gives 556
    // below.
    dev.device().Key('5', true);
    dev.device().Type(u"5");
    dev.Pump();
    Press(u"6");
    EXPECT_EQ(Pixels(five), up);
    EXPECT_NE(Pixels(six), sixUp);
    EXPECT_EQ(Shown(), u"556");
}

TEST_F(KeyboardTest, InTheExchangerDigitsGoToTheSourceLineAndUpDownChooseIt) {
    Press(u"12x");
    ASSERT_TRUE(App.Panel.exchangerMode);
    EXPECT_EQ(App.Exchange.FromIndex, 1);
    EXPECT_EQ(App.Exchange.Amounts[1].SignedText(), u"12");
    Press(u"{BS}{BS}25");
    EXPECT_EQ(App.Exchange.Amounts[1].SignedText(), u"25");
    Press(u"{UP}");
    EXPECT_EQ(App.Exchange.FromIndex, 0);
    Press(u"{ESC}3");
    EXPECT_EQ(App.Exchange.Amounts[0].SignedText(), u"3");
    // Operators mean nothing to the exchanger.
    Press(u"+*=");
    EXPECT_EQ(App.Exchange.Amounts[0].SignedText(), u"3");
    Press(u"{DOWN}7");
    EXPECT_EQ(App.Exchange.FromIndex, 1);
    DisplayNumber converted;
    // Read before leaving, because the converted amount is what the calculator must show after the
    // switch back.
    App.Exchange.GetTarget(converted);
    Press(u"X");
    EXPECT_FALSE(App.Panel.exchangerMode);
    EXPECT_EQ(Shown(), converted.SignedText());
    // Without the exchanger the arrows choose nothing.
    Press(u"{UP}");
    EXPECT_EQ(App.Exchange.FromIndex, 1);
}

TEST_F(KeyboardTest, CtrlCAndCtrlVCopyAndPasteAsTheMenuDoes) {
    Press(u"42{F9}^C");
    std::u16string text;
    ASSERT_TRUE(GetClipboardText(text));
    EXPECT_EQ(text, u"-42");

    ASSERT_TRUE(PutClipboardText(u"250"));
    Press(u"^V");
    EXPECT_EQ(Shown(), u"250");
    // A pasted number counts as an entry in progress, as if it had been typed.
    EXPECT_EQ(App.Engine.State, StateEntering);

    Press(u"x");
    ASSERT_TRUE(PutClipboardText(u"12.5"));
    Press(u"{UP}^V");
    EXPECT_EQ(App.Exchange.Amounts[0].SignedText(), u"12.5");
    Press(u"{DOWN}^C");
    ASSERT_TRUE(GetClipboardText(text));
    EXPECT_EQ(text, App.Exchange.Amounts[1].SignedText());
}

// With the icon option off the close icon asks first. The box waits for its answer inside the tap,
// so its keys have to be queued beforehand to run when the program next waits.
TEST_F(KeyboardTest, AMessageBoxInFrontKeepsItsKeys) {
    Press(u"12");
    RECT r;
    GetWindowRect(hwnd, &r);
    bool boxInFront = false;
    dev.WhenIdle([&] {
        boxInFront = GetForegroundWindow() != hwnd;
        // Esc in the box is its Cancel, not the calculator's clear.
        dev.device().Key(VK_ESCAPE, true);
        dev.device().Type(u"\x1b");
        dev.device().Key(VK_ESCAPE, false);
    });
    dev.Tap(r.left + 147, r.top + 9); // the close icon asks first
    EXPECT_TRUE(boxInFront);
    // Nothing left in the queue means the keys above were really sent.
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(Shown(), u"12");
    Press(u"3");
    // The 3 joins the 12: the entry was still open and the keyboard is the calculator's again.
    EXPECT_EQ(Shown(), u"123");
}

TEST_F(KeyboardTest, KeysTypedAtTheLongPressMenuAreTheMenus) {
    Press(u"12");
    bool menuOpen = false;
    // The menu runs inside the Step that opens it, so its keys are queued first.
    dev.WhenIdle([&] {
        menuOpen = ce::OpenMenuWindow() != nullptr;
        // A digit means nothing to the menu; Esc closes it.
        dev.device().Type(u"5");
        dev.device().Key(VK_ESCAPE, true);
        dev.device().Type(u"\x1b");
        dev.device().Key(VK_ESCAPE, false);
    });
    RECT r;
    GetWindowRect(hwnd, &r);
    dev.Down(r.left + 100, r.top + 40); // on the display
    dev.Step(LongPressTimerMs);
    EXPECT_TRUE(menuOpen);
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
    EXPECT_EQ(ce::OpenMenuWindow(), nullptr);
    // The pen is lifted only after the menu has closed, and this late release must not change the
    // entry either.
    dev.Up(r.left + 100, r.top + 40);
    EXPECT_EQ(Shown(), u"12");
    Press(u"3");
    EXPECT_EQ(Shown(), u"123");
}

} // namespace
