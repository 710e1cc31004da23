// The stylus, keys and activation as a program sees them: routing to the window
// under the pen or to the capturing one, child windows, activation and the
// foreground, z-order, and windows of other programs.

#include "platform/windowing/tests/window_test_support.h"

#include <gmock/gmock.h>

using namespace window_tests;
using ::testing::ElementsAre;

namespace {

// Holds either a client position unpacked from a mouse message, which At compares, or the screen
// position of a tap in the activation test.
struct Point {
    int x, y;
};

// Keeps the order of the messages, so an ElementsAre over the result checks the path of the pen as
// well as its points. The GET_X_LPARAM and GET_Y_LPARAM macros sign-extend each 16-bit half; with
// LOWORD and HIWORD a position left of or above the window, such as -30, would come out as 65506.
std::vector<Point> PointsOf(const std::vector<Seen>& seen) {
    std::vector<Point> out;
    for (const auto& s : seen)
        out.push_back({GET_X_LPARAM(s.lParam), GET_Y_LPARAM(s.lParam)});
    return out;
}

// Works on anything with x and y members and compares both exactly.
MATCHER_P2(At, x, y, "") {
    return arg.x == x && arg.y == y;
}

class WindowInputTest : public WindowTest {
protected:
    // A window that holds the pen from its press to its release, as a button
    // does, and another window below it.
    std::pair<HWND, HWND> CapturingWindowAndAnother() {
        // The rectangles give left, top, right and bottom. This window begins at (50, 50), so a
        // press at screen (60, 60) is (10, 10) in it.
        HWND w = MakeWindow({50, 50, 100, 100});
        // Covers rows 150 to 249 over the width of the screen: a pen at (120, 200) is over it,
        // while (60, 60) and (200, 300) are not.
        HWND other = MakeWindow({0, 150, 240, 250});
        dev.Pump();
        // Captures for whichever window got the press, so a tap on the second window takes and
        // drops a capture of its own.
        Record().handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m == WM_LBUTTONDOWN)
                SetCapture(h);
            if (m == WM_LBUTTONUP)
                ReleaseCapture();
            return false;
        };
        return {w, other};
    }
};

TEST_F(WindowInputTest, CaptureKeepsTheStylusWithTheWindowInItsOwnCoordinates) {
    const auto [w, other] = CapturingWindowAndAnother();
    // Drops what the setup recorded, since the lists below must match this one stroke exactly.
    Record().seen.clear();
    dev.Down(60, 60);
    dev.Move(20, 30);   // left of and above the window
    dev.Move(120, 200); // over the other window
    dev.Up(200, 300);
    EXPECT_THAT(PointsOf(Record().Of(WM_LBUTTONDOWN)), ElementsAre(At(10, 10)));
    // Captured moves are still measured from the window's corner at (50, 50): (20, 30) becomes
    // (-30, -20) and (120, 200) becomes (70, 150), although both lie outside it.
    EXPECT_THAT(PointsOf(Record().Of(WM_MOUSEMOVE)), ElementsAre(At(-30, -20), At(70, 150)));
    EXPECT_THAT(PointsOf(Record().Of(WM_LBUTTONUP)), ElementsAre(At(150, 250)));
    // The lists above compare positions only; this checks that no mouse message of the stroke went
    // to another window.
    for (const auto& s : Record().seen)
        if (s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST) {
            EXPECT_EQ(s.hwnd, w);
        }

    // Released: the pen goes to whatever is under it again.
    Record().seen.clear();
    // The same point that went to the capturing window during the stroke now belongs to the window
    // beneath it.
    dev.Move(120, 200);
    ASSERT_EQ(Record().Of(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(Record().Of(WM_MOUSEMOVE)[0].hwnd, other);
    EXPECT_EQ(GetCapture(), nullptr);
}

// A tap that reaches the device before the program has handled the release
// that ends its capture goes to the window under it, not to the capture: the
// device waits for the program to say it is done with the release. Whether
// the capture reached the device before the release or only after it.
TEST_F(WindowInputTest, ATapRightBehindTheReleaseThatEndsACaptureGoesWhereItIs) {
    const auto [w, other] = CapturingWindowAndAnother();
    // Both orders must end alike. In the first the program has made its capture before the pen
    // lifts; in the second the press and the release are both under way before the program reads
    // either.
    for (bool captureFirst : {true, false}) {
        SCOPED_TRACE(captureFirst ? "the capture came before the release"
                                  : "the capture came after it");
        Record().seen.clear();
        // Goes straight to the device, which sends the input without letting the program handle
        // it. The test decides with its own pumping when that happens.
        dev.device().StylusDown(60, 60);
        if (captureFirst)
            dev.Pump();
        dev.device().StylusUp(60, 60);
        if (!captureFirst) {
            // Only the press is read: its capture reaches the device after
            // the release was sent.
            MSG msg;
            // The filter takes out the press alone and leaves the release waiting. Dispatching the
            // press runs the handler and so SetCapture, while the release that will end the
            // capture is still unread.
            ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
            DispatchMessage(&msg);
        }
        // Sent while the first release is still unhandled, so the first window holds the capture
        // at this moment. Judged by that capture, this tap would go to the wrong window.
        dev.device().StylusDown(120, 200);
        dev.device().StylusUp(120, 200);
        dev.Pump();
        std::vector<HWND> downs, ups;
        for (const auto& s : Record().Of(WM_LBUTTONDOWN))
            downs.push_back(s.hwnd);
        for (const auto& s : Record().Of(WM_LBUTTONUP))
            ups.push_back(s.hwnd);
        // One press and one release each, in this order: nothing is lost, doubled or given to the
        // first window by its old capture.
        EXPECT_THAT(downs, ElementsAre(w, other));
        EXPECT_THAT(ups, ElementsAre(w, other));
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(WindowInputTest, TheStylusReachesTheChildUnderThePenInItsClientCoordinates) {
    // The one-pixel border puts the parent's client origin at screen (21, 41).
    HWND parent = MakeWindow({20, 40, 120, 140}, WS_POPUP | WS_VISIBLE | WS_BORDER);
    // Child positions count from the parent's client origin, so the child's frame starts at (31,
    // 51) and, past its own border, its client area at (32, 52).
    HWND child = MakeChild(parent, {10, 10, 40, 40}, 5, WS_CHILD | WS_VISIBLE | WS_BORDER);
    // Created without WS_VISIBLE. It covers the parent's client point (60, 60), which the third
    // case taps.
    HWND hidden = MakeChild(parent, {50, 50, 90, 90}, 6, WS_CHILD);
    dev.Pump();
    Record().seen.clear();
    // A tap in screen coordinates, the window that must get it and the position that window must
    // see. The sums spell out origin, border, child offset, child border and distance inside: the
    // first case taps (36, 55), which is (4, 3) in the child.
    struct Case {
        int x, y;
        HWND target;
        int cx, cy;
    } cases[] = {
        {20 + 1 + 10 + 1 + 4, 40 + 1 + 10 + 1 + 3, child, 4, 3}, // inside the child's client area
        {20 + 1 + 5, 40 + 1 + 6, parent, 5, 6},                  // parent's client area
        {20 + 1 + 60, 40 + 1 + 60, parent, 60, 60},              // a hidden child takes nothing
    };
    for (const auto& c : cases) {
        Record().seen.clear();
        dev.Tap(c.x, c.y);
        auto downs = Record().Of(WM_LBUTTONDOWN);
        // Exactly one press: the parent must not get a copy of what its child received.
        ASSERT_EQ(downs.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(downs[0].hwnd, c.target);
        EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), c.cx);
        EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), c.cy);
    }
    // Looking up a child by its id works for the hidden one too.
    EXPECT_EQ(GetDlgItem(parent, 5), child);
    EXPECT_EQ(GetDlgItem(parent, 6), hidden);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 20 + 1 + 10 + 1);
    EXPECT_EQ(p.y, 40 + 1 + 10 + 1);
    // The child's client origin (32, 52) less the parent's (21, 41) leaves (11, 11): the child's
    // offset of 10 and its border of 1.
    ScreenToClient(parent, &p);
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 11);
}

TEST_F(WindowInputTest, ADisabledWindowGetsNoStylus) {
    HWND w = MakeWindow({0, 0, 50, 50});
    dev.Pump();
    EnableWindow(w, FALSE);
    Record().seen.clear();
    dev.Tap(10, 10);
    EXPECT_TRUE(Record().Of(WM_LBUTTONDOWN).empty());
    // The same tap must arrive once the window is enabled. This shows that the first one was held
    // back by the disabled state and did not simply miss.
    EnableWindow(w, TRUE);
    dev.Tap(10, 10);
    EXPECT_EQ(Record().Of(WM_LBUTTONDOWN).size(), 1u);
}

// A popup owned by a main window is the active window; where the stylus lands
// decides whether the popup hears that it lost the activation.
struct ActivationCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and must differ between the cases.
    const char* name;
    enum Target { OwnerWindow, ForeignWindow, NoActivateWindow, Desktop } target;
    // False for the window with WS_EX_NOACTIVATE alone; the desktop takes the activation away
    // although no window there receives it.
    bool popupLosesActivation;
};

class WindowActivationTest : public WindowTest,
                             public ::testing::WithParamInterface<ActivationCase> {};

// Lays out four places to tap that do not hide each other, makes the owned popup the foreground
// window, taps one place and then checks WM_ACTIVATE, the foreground window and, for two of the
// cases, the z-order or the press.
TEST_P(WindowActivationTest, TapsElsewhere) {
    const ActivationCase& c = GetParam();
    HWND main = MakeWindow({0, 0, 200, 150});
    HWND popup = MakeWindow({20, 20, 80, 80}, WS_POPUP | WS_VISIBLE, 0, main);
    HWND noActivate =
        MakeWindow({188, 298, 204, 314}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    // Ends at row 290, above the no-activate window, and leaves (100, 310) free of any window for
    // the desktop case.
    HWND foreign = dev.AddForeignWindow(u"OTHER", u"Other", {0, 160, 240, 290});
    dev.Pump();
    // Windows were made after the popup, so the test brings it forward explicitly; the assertion
    // below makes sure that every case starts from the same state.
    SetForegroundWindow(popup);
    dev.Pump();
    ASSERT_EQ(GetForegroundWindow(), popup);
    Record().seen.clear();

    Point at{};
    // Stays null for the desktop, where the popup's WM_ACTIVATE must name no other window. The
    // no-activate case never compares it.
    HWND expectedOther = nullptr;
    switch (c.target) {
    case ActivationCase::OwnerWindow:
        // Inside the owner but clear of the popup, which ends at 80.
        at = {150, 100};
        expectedOther = main;
        break;
    case ActivationCase::ForeignWindow:
        at = {100, 200};
        expectedOther = foreign;
        break;
    case ActivationCase::NoActivateWindow:
        at = {190, 300};
        break;
    case ActivationCase::Desktop:
        at = {100, 310};
        break;
    }
    dev.Tap(at.x, at.y);

    std::vector<Seen> toPopup;
    // Other windows of this program may get WM_ACTIVATE as well, the owner among them, so only the
    // popup's messages are kept.
    for (const auto& s : Record().Of(WM_ACTIVATE))
        if (s.hwnd == popup)
            toPopup.push_back(s);
    if (c.popupLosesActivation) {
        ASSERT_EQ(toPopup.size(), 1u);
        // The low word of wParam holds the activation state; lParam names the window on the other
        // side of the change.
        EXPECT_EQ(LOWORD(toPopup[0].wParam), WA_INACTIVE);
        EXPECT_EQ(reinterpret_cast<HWND>(toPopup[0].lParam), expectedOther);
        EXPECT_NE(GetForegroundWindow(), popup);
    } else {
        EXPECT_TRUE(toPopup.empty());
        EXPECT_EQ(GetForegroundWindow(), popup);
    }
    if (c.target == ActivationCase::OwnerWindow) {
        auto toMain = Record().Of(WM_ACTIVATE);
        // Order matters: the popup hears first that it lost the activation, and then the owner
        // hears that a click gave it.
        ASSERT_EQ(toMain.size(), 2u);
        EXPECT_EQ(toMain[1].hwnd, main);
        EXPECT_EQ(LOWORD(toMain[1].wParam), WA_CLICKACTIVE);
        // The owned popup stays above its owner.
        EXPECT_EQ(dev.device().WindowAt(30, 30), popup);
    }
    // Declining the activation does not cost the window its input: the press still arrives there.
    if (c.target == ActivationCase::NoActivateWindow) {
        ASSERT_EQ(Record().Of(WM_LBUTTONDOWN).size(), 1u);
        EXPECT_EQ(Record().Of(WM_LBUTTONDOWN)[0].hwnd, noActivate);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stylus, WindowActivationTest,
    ::testing::Values(ActivationCase{"owner", ActivationCase::OwnerWindow, true},
                      ActivationCase{"foreign", ActivationCase::ForeignWindow, true},
                      ActivationCase{"noactivate", ActivationCase::NoActivateWindow, false},
                      ActivationCase{"desktop", ActivationCase::Desktop, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowInputTest, ForegroundWithOwnedWindowsActivatesTheOwnedOne) {
    HWND main = MakeWindow({0, 0, 200, 200});
    HWND dialog = MakeWindow({10, 10, 100, 100}, WS_POPUP | WS_VISIBLE, 0, main);
    // Covers the whole screen, so both windows of this program are hidden until they are raised.
    HWND foreign = dev.AddForeignWindow(u"OTHER", u"Other", {0, 0, 240, 320});
    dev.device().SetForeground(foreign);
    dev.Pump();
    ASSERT_EQ(dev.device().WindowAt(50, 50), foreign);

    // Bit 0 of the handle is no part of the window's identity here. It asks that the owned windows
    // come forward too, and the activation then goes to the dialog instead of the window named.
    EXPECT_TRUE(
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(main) | 1)));
    dev.Pump();
    EXPECT_EQ(GetForegroundWindow(), dialog);
    EXPECT_EQ(dev.device().WindowAt(50, 50), dialog);
    // Only the main window covers (150, 150), as the dialog ends at 100. Together with the line
    // above this shows that both rose above the foreign window.
    EXPECT_EQ(dev.device().WindowAt(150, 150), main);

    // Without the bit only the window itself comes forward and takes the activation.
    dev.device().SetForeground(foreign);
    SetForegroundWindow(main);
    dev.Pump();
    EXPECT_EQ(GetForegroundWindow(), main);
}

TEST_F(WindowInputTest, TopmostWindowsStayAboveTheRest) {
    HWND top = MakeWindow({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    // Made later and with the same rectangle, so it would cover the first window if that one were
    // not topmost.
    HWND normal = MakeWindow({0, 0, 100, 100});
    dev.Pump();
    EXPECT_EQ(dev.device().WindowAt(50, 50), top);
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; these calls
    // change the z-order only.
    SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(normal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(dev.device().WindowAt(50, 50), normal);
    SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // HWND_TOP raises a normal window only to the top of the normal ones, so it stays below the
    // topmost window.
    SetWindowPos(normal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(dev.device().WindowAt(50, 50), top);
    // Changing the z-order group through SetWindowPos also keeps the extended style in step.
    EXPECT_TRUE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowInputTest, WindowPosChangedCarriesTheFlagsAndMovesTheWindow) {
    HWND w = MakeWindow({0, 0, 50, 50});
    dev.Pump();
    Record().seen.clear();
    // Holds copies, because the WINDOWPOS behind lParam can be relied on only while the message is
    // being handled.
    std::vector<WINDOWPOS> changes;
    Record().handler = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        if (m == WM_WINDOWPOSCHANGED)
            changes.push_back(*reinterpret_cast<const WINDOWPOS*>(lp));
        return false;
    };
    // The null handle has no meaning here, since SWP_NOZORDER leaves the z-order alone.
    SetWindowPos(w, nullptr, 30, 40, 60, 70, SWP_NOZORDER);
    MoveWindow(w, 5, 6, 60, 70, TRUE);
    ShowWindow(w, SW_HIDE);
    ASSERT_EQ(changes.size(), 3u);
    // An exact comparison: the caller's flags must arrive with nothing added. The hiding below is
    // tested by its bit only.
    EXPECT_EQ(changes[0].flags, SWP_NOZORDER);
    EXPECT_EQ(changes[0].x, 30);
    EXPECT_EQ(changes[0].cy, 70);
    EXPECT_TRUE(changes[2].flags & SWP_HIDEWINDOW);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    // The move to (5, 6) keeps the size of 60 by 70, which gives the edges 65 and 76.
    EXPECT_EQ(r.right, 65);
    EXPECT_EQ(r.bottom, 76);
    // Two WM_SIZE messages for three calls, although only the first call changes the size, from 50
    // by 50 to 60 by 70.
    ASSERT_EQ(Record().Of(WM_SIZE).size(), 2u);
    EXPECT_EQ(LOWORD(Record().Of(WM_SIZE)[0].lParam), 60);
    EXPECT_EQ(HIWORD(Record().Of(WM_SIZE)[0].lParam), 70);
    // Asks the device as well: its record of the rectangle and the visibility must agree with what
    // the program sees, and the surface must have followed the new width.
    auto info = dev.device().GetWindowInfo(w);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rect.left, 5);
    EXPECT_FALSE(info->visible);
    EXPECT_EQ(dev.device().SurfaceOf(w).width, 60);
}

TEST_F(WindowInputTest, KeysGoToTheFocusWithinTheForegroundWindow) {
    HWND w = MakeWindow({0, 0, 100, 100});
    HWND child = MakeChild(w, {0, 0, 50, 20}, 1);
    dev.Pump();
    // The foreground window is the parent; the focus inside it decides which window gets the keys.
    SetFocus(child);
    Record().seen.clear();
    dev.device().Type(u"7");
    dev.device().Key(VK_RETURN, true);
    dev.Pump();
    // The two counts also show that typed text brings no WM_KEYDOWN and that pressing Return adds
    // no WM_CHAR.
    ASSERT_EQ(Record().Of(WM_CHAR).size(), 1u);
    EXPECT_EQ(Record().Of(WM_CHAR)[0].hwnd, child);
    EXPECT_EQ(Record().Of(WM_CHAR)[0].wParam, u'7');
    ASSERT_EQ(Record().Of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Record().Of(WM_KEYDOWN)[0].wParam, VK_RETURN);
}

TEST_F(WindowInputTest, ShowingAndHidingMovesTheActivation) {
    HWND a = MakeWindow({0, 0, 100, 100});
    HWND b = MakeWindow({0, 0, 100, 100});
    dev.Pump();
    // The window shown last has the activation, and hiding it hands the activation back to the one
    // before.
    EXPECT_EQ(GetForegroundWindow(), b);
    ShowWindow(b, SW_HIDE);
    dev.Pump();
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_FALSE(IsWindowVisible(b));
    HWND c = MakeWindow({0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
    dev.Pump();
    EXPECT_EQ(GetForegroundWindow(), a); // a no-activate window never takes it
    DestroyWindow(a);
    dev.Pump();
    // Nothing is left that could take the activation: one window is hidden and the other declines
    // it.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_TRUE(IsWindow(c));
}

// --- other programs ---

TEST_F(WindowInputTest, WindowsOfOtherProgramsAreFoundAndPostedTo) {
    HWND foreign = dev.AddForeignWindow(u"VELMO_RESIDENT", u"", {188, 298, 204, 314});
    // Has no WS_VISIBLE, so the searches below also show that FindWindow finds hidden windows.
    HWND mine = CreateWindowEx(0, RecordingClass, u"Velmo", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    EXPECT_EQ(FindWindow(u"VELMO_RESIDENT", nullptr), foreign);
    EXPECT_EQ(FindWindow(RecordingClass, u"Velmo"), mine);
    // Class and title must both match. A null argument matches anything, as the searches around
    // this one show.
    EXPECT_EQ(FindWindow(RecordingClass, u"Other"), nullptr);
    EXPECT_EQ(FindWindow(nullptr, u"Velmo"), mine);
    EXPECT_TRUE(IsWindow(foreign));
    RECT r;
    ASSERT_TRUE(GetWindowRect(foreign, &r));
    EXPECT_EQ(r.left, 188);

    // Empties the list so that the counts below cover only the posted and the sent message.
    dev.ClearForeignEvents();
    EXPECT_TRUE(PostMessage(foreign, WM_USER + 13, 0, 0));
    ASSERT_EQ(dev.ForeignEvents().size(), 1u);
    EXPECT_EQ(dev.ForeignEvents()[0].message, WM_USER + 13u);
    EXPECT_EQ(dev.ForeignEvents()[0].hwnd, foreign);
    EXPECT_EQ(SendMessage(foreign, WM_USER + 13, 0, 0), 0); // nothing crosses synchronously
    // Still one: the SendMessage above returned 0 and left nothing with the other program.
    EXPECT_EQ(dev.ForeignEvents().size(), 1u);

    // The other program posts back.
    Record().seen.clear();
    EXPECT_TRUE(dev.device().Post(mine, WM_USER + 14, 1, 2));
    dev.Pump();
    ASSERT_EQ(Record().Of(WM_USER + 14).size(), 1u);
    EXPECT_EQ(Record().Of(WM_USER + 14)[0].lParam, 2);
    // To a window that has gone: lost, and nobody fails.
    DestroyWindow(mine);
    dev.device().Post(mine, WM_USER + 14, 1, 2);
    dev.Pump();
    // The record was not cleared, so the one message is the earlier one and the second post
    // reached nobody.
    EXPECT_EQ(Record().Of(WM_USER + 14).size(), 1u);
}

// At namespace scope because a window procedure is a plain function and cannot carry the test's
// own variables. The test empties it before installing the hook.
std::vector<UINT> hookFlags;
WNDPROC hookPrevious = nullptr;
// Notes the flags of each position change and passes every message on to the procedure it
// replaced, so the window goes on behaving as before.
LRESULT ButtonHook(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_WINDOWPOSCHANGED)
        hookFlags.push_back(reinterpret_cast<const WINDOWPOS*>(lp)->flags);
    return CallWindowProc(hookPrevious, h, m, wp, lp);
}

TEST_F(WindowInputTest, AReplacedProcedureOfAnotherProgramsWindowSeesItShownAndHidden) {
    HWND button = dev.AddForeignWindow(u"MS_SIPBUTTON", u"", {204, 296, 240, 320});
    hookFlags.clear();
    // The call returns the procedure that was in place. It is needed twice: the hook forwards to
    // it, and the end of the test puts it back.
    hookPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(button, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonHook)));
    ASSERT_NE(hookPrevious, nullptr);
    EXPECT_TRUE(SetWindowPos(button, nullptr, 0, 0, 0, 0,
                             SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    auto& d = dev.device();
    // Acts as the other program, over its own connection. The empty rectangle and the null handle
    // are ignored because of the flags, and the hook hears of the change only when this program
    // pumps.
    d.ConfigureTopLevel(dev.ForeignConnection(), button, {}, nullptr,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    d.ConfigureTopLevel(dev.ForeignConnection(), button, {}, nullptr,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    dev.Pump();
    ASSERT_EQ(hookFlags.size(), 3u);
    // SWP_FRAMECHANGED 0x20, SWP_NOZORDER 0x04, SWP_NOMOVE 0x02 and SWP_NOSIZE 0x01 add up to
    // 0x27, exactly what this program passed.
    EXPECT_EQ(hookFlags[0], 0x27u);
    EXPECT_TRUE(hookFlags[1] & SWP_HIDEWINDOW);
    EXPECT_TRUE(hookFlags[2] & SWP_SHOWWINDOW);
    EXPECT_TRUE(IsWindowVisible(button));

    // Put back, the program no longer hears of it.
    SetWindowLongPtr(button, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(hookPrevious));
    d.ConfigureTopLevel(dev.ForeignConnection(), button, {}, nullptr,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    dev.Pump();
    // The hiding just above would have made a fourth entry if the hook were still in place.
    EXPECT_EQ(hookFlags.size(), 3u);
}

} // namespace

namespace {

TEST_F(WindowInputTest, AWindowPartlyOffTheScreenGetsThePenAtItsOwnCoordinates) {
    HWND w = MakeWindow({78, 72, 78 + 180, 72 + 230});
    dev.Pump();
    // The size stays 180 by 230, so the part left on the screen ends at column 55 and row 45, and
    // the tap at (30, 15) falls inside it.
    SetWindowPos(w, nullptr, -125, -185, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    Record().seen.clear();
    dev.Tap(30, 15);
    auto downs = Record().Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    // 30 - (-125) = 155 and 15 - (-185) = 200: the negative origin must neither be clipped to zero
    // nor lose its sign.
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 155);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 200);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, -125);
    // The device must hold the negative position as well, since it is the one that routes the pen.
    EXPECT_EQ(dev.device().GetWindowInfo(w)->rect.top, -185);
}

} // namespace
