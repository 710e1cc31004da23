// Notification icons: added by a program through Shell_NotifyIcon, shown in
// the navigation bar, tapped there.

#include "platform/shell/tests/shell_test_support.h"

#include <cstring>
#include <functional>

namespace {

using shell_tests::ShellTest;
using window_tests::Record;

constexpr UINT Callback = WM_USER + 1;
constexpr std::uint32_t Green = 0x00C800u; // the test icon (503): green over blue

// Gives each test a top-level popup, a loaded icon and a complete record that has not been added
// yet; the tests add it themselves and spoil or change copies of it.
class NotifyIconTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = MakeWindow({188, 298, 204, 314}, WS_POPUP | WS_VISIBLE,
                            WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        icon = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(503), IMAGE_ICON, 16, 16, 0));
        ASSERT_NE(icon, nullptr);
        // NIF_TIP is not set, so the empty tip at the end is not read.
        data = NOTIFYICONDATA{
            sizeof(NOTIFYICONDATA), window, 5156, NIF_MESSAGE | NIF_ICON, Callback, icon, {}};
    }
    void TearDown() override {
        DestroyIcon(icon);
        ShellTest::TearDown();
    }
    // The lParam of each callback message in the order received, checking on the way that window
    // and identifier are those of the record.
    std::vector<LPARAM> Taps() const {
        std::vector<LPARAM> out;
        for (const auto& s : Record().Of(Callback)) {
            EXPECT_EQ(s.hwnd, window);
            EXPECT_EQ(s.wParam, WPARAM{5156});
            out.push_back(s.lParam);
        }
        return out;
    }
    HWND window = nullptr;
    HICON icon = nullptr;
    NOTIFYICONDATA data{};
};

TEST_F(NotifyIconTest, AnAddedIconShowsAndItsTapsComeAsDownThenUpOrDoubleTap) {
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    // The refusal must leave the first icon in place, since the rest of the test taps it.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "the same icon twice";
    Settle();
    auto box = FindInBar(Green);
    ASSERT_TRUE(box) << "no icon in the navigation bar";
    EXPECT_EQ(box->right - box->left, 16);
    EXPECT_EQ(box->bottom - box->top, 8) << "the icon's top half is green";
    // Four pixels down is the middle of the green half, well inside the icon.
    const int x = (box->left + box->right) / 2, y = box->top + 4;

    dev.Tap(x, y);
    Settle();
    EXPECT_EQ(Taps(), (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(WM_LBUTTONDOWN, 513u);
    EXPECT_EQ(WM_LBUTTONUP, 514u);

    // A second tap soon after is a double tap; a third starts again; one long
    // after is a single tap.
    Record().seen.clear();
    // This tap pairs with the one made before the record was cleared, so it arrives as 515. The
    // tap 100 ms later does not pair with it again, and the last one is a millisecond too late to
    // pair: three taps, six messages.
    dev.Step(100);
    dev.Tap(x, y);
    dev.Step(100);
    dev.Tap(x, y);
    dev.Step(device::kDoubleTapMs + 1);
    dev.Tap(x, y);
    Settle();
    EXPECT_EQ(Taps(), (std::vector<LPARAM>{515, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                           WM_LBUTTONDOWN, WM_LBUTTONUP}));

    // The pen comes up on the icon it went down on, wherever it is.
    Record().seen.clear();
    // Waits long enough for the press to count as a first tap and not as the second half of a
    // double tap.
    dev.Step(1000);
    dev.Down(x, y);
    dev.Move(120, 160);
    dev.Up(120, 160);
    Settle();
    EXPECT_EQ(Taps(), (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(NotifyIconTest, ModifyKeepsWhatItLeavesOutAndDeleteTakesTheIconAway) {
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    // A new callback only: the picture stays.
    NOTIFYICONDATA change = data;
    change.uFlags = NIF_MESSAGE;
    change.uCallbackMessage = Callback + 1;
    // A null icon would be refused if NIF_ICON were set; without the flag the handle is not looked
    // at.
    change.hIcon = nullptr;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &change));
    Settle();
    auto box = FindInBar(Green);
    ASSERT_TRUE(box);
    dev.Tap(box->left + 8, box->top + 4);
    Settle();
    EXPECT_TRUE(Record().Of(Callback).empty());
    // Two messages, down and up, for the one tap.
    EXPECT_EQ(Record().Of(Callback + 1).size(), 2u);

    // The record still carries NIF_ICON, and a delete checks the handle as an add does, so the
    // icon must not be destroyed before this call.
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    Settle();
    EXPECT_FALSE(FindInBar(Green));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
}

TEST_F(NotifyIconTest, RecordsThatDoNotReadAreRefused) {
    struct Case {
        const char* what;
        std::function<void(NOTIFYICONDATA&)> spoil;
        DWORD message;
    };
    HWND child = MakeChild(window, {0, 0, 4, 4}, 3);
    // Each case spoils one thing in a copy of a good record, so that thing alone accounts for the
    // refusal. Message 7 lies beyond NIM_DELETE, which is 2, and a cbSize of 8 ends before the
    // tip.
    const Case cases[] = {
        {"too small a record", [](NOTIFYICONDATA& d) { d.cbSize = 8; }, NIM_ADD},
        {"no window", [](NOTIFYICONDATA& d) { d.hWnd = nullptr; }, NIM_ADD},
        {"a child window", [&](NOTIFYICONDATA& d) { d.hWnd = child; }, NIM_ADD},
        {"an icon handle that is none",
         [](NOTIFYICONDATA& d) { d.hIcon = reinterpret_cast<HICON>(std::uintptr_t{0x1234}); },
         NIM_ADD},
        {"an unknown message", [](NOTIFYICONDATA&) {}, 7},
    };
    for (const Case& c : cases) {
        NOTIFYICONDATA d = data;
        c.spoil(d);
        EXPECT_FALSE(Shell_NotifyIcon(c.message, &d)) << c.what;
    }
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
    Settle();
    EXPECT_FALSE(FindInBar(Green)) << "nothing was added";
    // A record of the handheld's own size (up to the tip) is enough.
    NOTIFYICONDATA small = data;
    // The smallest size accepted, as only a cbSize below this offset is refused. That the add
    // succeeds also shows that none of the refused ones took this identifier.
    small.cbSize = offsetof(NOTIFYICONDATA, szTip);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &small));
}

TEST_F(NotifyIconTest, AnIconGoesWithItsWindow) {
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    Settle();
    ASSERT_TRUE(FindInBar(Green));
    // No NIM_DELETE is sent; destroying the window has to be enough.
    DestroyWindow(window);
    Settle();
    EXPECT_FALSE(FindInBar(Green));
}

} // namespace
