// Message boxes on the screen: the buttons each kind offers and what they
// return, the box as a "Dialog" window above its owner, and the modal loop that
// keeps timers and posted messages going.

#include "platform/windowing/message_box.h"
#include "platform/windowing/message_box_ui.h"
#include "platform/windowing/tests/window_test_support.h"

using namespace window_tests;

namespace {

class ScreenMessageBoxTest : public WindowTest {
protected:
    // Taps button `index` of the box titled `caption` once the box waits.
    void TapButtonWhenIdle(const char16_t* caption, int index) {
        dev.WhenIdle([this, caption, index] {
            HWND box = FindWindow(u"Dialog", caption);
            ASSERT_NE(box, nullptr);
            RECT r = ce::MessageBoxButtonRect(box, index);
            ASSERT_FALSE(r.right <= r.left);
            int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            dev.device().StylusDown(x, y);
            dev.device().StylusUp(x, y);
        });
    }
};

TEST_F(ScreenMessageBoxTest, EachKindReturnsTheButtonTapped) {
    HWND owner = MakeWindow({0, 0, 240, 320});
    dev.Pump();
    struct Case {
        UINT type;
        int button;
        int expected;
    } cases[] = {
        {MB_OK, 0, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, 0, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, 1, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION, 0, IDYES},
        {MB_YESNO | MB_ICONEXCLAMATION, 1, IDNO},
        {MB_OK | MB_ICONERROR, 0, IDOK},
        {MB_OK | MB_ICONINFORMATION, 0, IDOK},
    };
    for (const auto& c : cases) {
        TapButtonWhenIdle(u"Velmo", c.button);
        EXPECT_EQ(MessageBox(owner, u"Exit and close Velmo?", u"Velmo", c.type), c.expected)
            << c.type;
        EXPECT_EQ(FindWindow(u"Dialog", u"Velmo"), nullptr); // gone again
    }
    // A box of one button has no second one to tap.
    dev.WhenIdle([] {
        HWND box = FindWindow(u"Dialog", u"Velmo");
        RECT r = ce::MessageBoxButtonRect(box, 1);
        EXPECT_TRUE(r.right <= r.left);
        PostMessage(box, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(MessageBox(owner, u"x", u"Velmo", MB_OK), IDOK);
}

TEST_F(ScreenMessageBoxTest, ATimerFiresInsideTheBoxAndCanBringItForward) {
    // The launcher's exit question: its 10 ms timer looks for the box while the
    // box's own loop runs, and raises it.
    HWND launcher = MakeWindow({188, 298, 204, 314}, WS_POPUP | WS_VISIBLE,
                               WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    dev.Pump();
    HWND found = nullptr;
    HWND foregroundAfter = nullptr;
    Record().handler = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_TIMER && wp == 10) {
            KillTimer(h, 10);
            found = FindWindow(u"Dialog", u"Velmo ");
            if (found != nullptr) {
                SetFocus(found);
                SetForegroundWindow(found);
                foregroundAfter = GetForegroundWindow();
            }
            return true;
        }
        return false;
    };
    SetTimer(launcher, 10, 10, nullptr);
    // The box waits: 10 ms pass (the timer fires inside the box's loop), then
    // the user taps OK.
    dev.WhenIdle([this] { dev.clock().Advance(10); });
    TapButtonWhenIdle(u"Velmo ", 0);
    int result =
        MessageBox(launcher, u"Exit and close Velmo?", u"Velmo ", MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(foregroundAfter, found);
    // Not the settings window's title: that one has no trailing space.
    EXPECT_EQ(FindWindow(u"Dialog", u"Velmo"), nullptr);
}

TEST_F(ScreenMessageBoxTest, TheBoxStandsAboveItsOwnerWhichTakesNoStylusMeanwhile) {
    HWND owner = MakeWindow({0, 0, 240, 320});
    dev.Pump();
    bool checked = false;
    dev.WhenIdle([&] {
        HWND box = FindWindow(u"Dialog", u"Question");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(GetForegroundWindow(), box);
        EXPECT_EQ(GetParent(box), owner);
        RECT r;
        GetWindowRect(box, &r);
        EXPECT_EQ(dev.device().WindowAt(r.left + 5, r.top + 5), box);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 240);
        // The caption bar and the button frame are drawn.
        EXPECT_NE(dev.ScreenPixel(r.left + 3, r.top + 3), 0xFFFFFFu);
        Record().seen.clear();
        dev.device().StylusDown(5, 5); // on the owner, outside the box
        dev.device().StylusUp(5, 5);
        PostMessage(owner, WM_USER + 5, 0, 0); // posted messages still arrive
        checked = true;
    });
    dev.WhenIdle([&] {
        EXPECT_TRUE(Record().Of(WM_LBUTTONDOWN).empty());
        EXPECT_EQ(Record().Of(WM_USER + 5).size(), 1u);
        PostMessage(FindWindow(u"Dialog", u"Question"), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(MessageBox(owner,
                         u"A question long enough to need a second line on this small screen?",
                         u"Question", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(IsWindowEnabled(owner));
    dev.Pump();
    EXPECT_EQ(GetForegroundWindow(), owner);
}

TEST_F(ScreenMessageBoxTest, APressSlidOffTheButtonChoosesNothing) {
    HWND owner = MakeWindow({0, 0, 240, 320});
    dev.Pump();
    dev.WhenIdle([this] {
        HWND box = FindWindow(u"Dialog", u"Velmo");
        RECT r = ce::MessageBoxButtonRect(box, 0);
        dev.device().StylusDown(r.left + 2, r.top + 2);
        dev.device().StylusMove(r.left - 30, r.top - 30);
        dev.device().StylusUp(r.left - 30, r.top - 30);
    });
    TapButtonWhenIdle(u"Velmo", 1);
    EXPECT_EQ(MessageBox(owner, u"Exit and close Velmo?", u"Velmo", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
}

} // namespace

namespace {

TEST_F(ScreenMessageBoxTest, ABoxWithoutOwnerShowsAboveTopmostWindows) {
    HWND floating = MakeWindow({0, 0, 240, 320}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    dev.Pump();
    bool onTop = false;
    dev.WhenIdle([&] {
        HWND box = FindWindow(u"Dialog", u"Error");
        RECT r;
        GetWindowRect(box, &r);
        onTop = dev.device().WindowAt(r.left + 2, r.top + 2) == box;
        PostMessage(box, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(
        MessageBox(nullptr, u"The file could not be written.", u"Error", MB_OK | MB_ICONERROR),
        IDOK);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(IsWindow(floating));
}

} // namespace
