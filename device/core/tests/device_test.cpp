// The device core on its own: composition of the surfaces, what gets composed,
// the stack with its topmost band and owned windows, activation, the stylus,
// connections coming and going, and the screenshot.

#include "device/core/device.h"
#include "device/core/in_process_link.h"
#include "device/core/tests/recording_sink.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

namespace {

using device::Device;

using Sink = device_tests::RecordingSink;

// Two programs, a and b, connect to one device through separate sinks, so a test can tell which of
// them heard an event. The sinks record from the start, which is why tests clear them before the
// step they check.
class DeviceTest : public ::testing::Test {
protected:
    DeviceTest() {
        a = dev.Connect(&sinkA, 100);
        b = dev.Connect(&sinkB, 200);
    }
    // Creates a visible popup of one colour and reports its whole surface as changed. The index
    // must be unused on that connection, since a handle already in use is refused. A window made
    // later starts above the earlier ones of its band.
    HWND Make(std::uint32_t conn, std::uint32_t index, RECT r, std::uint32_t colour,
              DWORD exStyle = 0, HWND owner = nullptr) {
        HWND h = ce::MakeWindowHandle(conn, index);
        ce::TopLevelAttributes at;
        at.className = u"Test";
        // Index 1 gives the title "w1"; one digit is enough for indices 0 to 9.
        at.title = u"w" + std::u16string(1, static_cast<char16_t>(u'0' + index));
        at.rect = r;
        at.style = WS_POPUP | WS_VISIBLE;
        at.exStyle = exStyle;
        at.owner = owner;
        ce::PixelView s = dev.CreateTopLevel(conn, h, at);
        for (int y = 0; y < s.height; ++y)
            std::fill(s.row(y), s.row(y) + s.width, colour);
        dev.Damage(h, {0, 0, s.width, s.height});
        return h;
    }
    Device dev;
    Sink sinkA, sinkB;
    std::uint32_t a = 0, b = 0;
};

constexpr std::uint32_t Desktop = 0xFFFFFF, Red = 0xFF0000, Blue = 0x0000FF, Green = 0x00FF00;

TEST_F(DeviceTest, ComposesWindowsInStackingOrderOverTheDesktop) {
    Make(a, 1, {10, 10, 110, 110}, Red);
    Make(b, 1, {60, 60, 160, 160}, Blue);
    // The probes sit on both sides of the edges. Right and bottom are exclusive, so (159, 159) is
    // the last blue pixel and (160, 160) is desktop; (60, 60) lies in both windows and shows the
    // later one.
    struct Probe {
        int x, y;
        std::uint32_t colour;
    } probes[] = {{5, 5, Desktop},  {10, 10, Red},    {59, 59, Red},       {60, 60, Blue},
                  {109, 109, Blue}, {159, 159, Blue}, {160, 160, Desktop}, {239, 319, Desktop}};
    for (const auto& p : probes)
        EXPECT_EQ(dev.ScreenPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(DeviceTest, ComposesOnlyWhatWasReportedChanged) {
    HWND w = Make(a, 1, {10, 10, 110, 110}, Red);
    // Uses up the damage from creation, so the next Compose has nothing to do and returns an empty
    // rectangle.
    dev.Compose();
    EXPECT_TRUE(device::RectEmpty(dev.Compose())); // nothing new
    // Two pixels change, but the damage reported below covers only the one at (5, 5), not the one
    // at (50, 50).
    ce::PixelView s = dev.SurfaceOf(w);
    s.row(5)[5] = Green;
    s.row(50)[50] = Green;
    dev.Damage(w, {0, 0, 10, 10});
    // The result is in screen coordinates: surface 0 to 10 of a window at (10, 10) becomes 10 to
    // 20.
    RECT composed = dev.Compose();
    EXPECT_EQ(composed.left, 10);
    EXPECT_EQ(composed.top, 10);
    EXPECT_EQ(composed.right, 20);
    EXPECT_EQ(composed.bottom, 20);
    EXPECT_EQ(dev.ScreenPixel(15, 15), Green);
    EXPECT_EQ(dev.ScreenPixel(60, 60), Red); // changed but never reported
    // Damage past the window's edge stays inside the window.
    dev.Damage(w, {90, 90, 500, 500});
    // The surface is 100 wide, so 500 is cut to 100, which is 110 on the screen.
    composed = dev.Compose();
    EXPECT_EQ(composed.right, 110);
    EXPECT_EQ(composed.bottom, 110);
}

TEST_F(DeviceTest, MovingAndHidingUncoverWhatWasBeneath) {
    HWND w = Make(a, 1, {0, 0, 50, 50}, Red);
    dev.Compose();
    // With SWP_NOSIZE only the position counts, so the zero right and bottom do not shrink the
    // window.
    dev.ConfigureTopLevel(a, w, {100, 100, 0, 0}, nullptr, SWP_NOSIZE | SWP_NOZORDER);
    // No Compose call comes before this: ScreenPixel is expected to take pending changes into
    // account.
    EXPECT_EQ(dev.ScreenPixel(10, 10), Desktop);
    EXPECT_EQ(dev.ScreenPixel(110, 110), Red);
    dev.ConfigureTopLevel(a, w, {}, nullptr,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_EQ(dev.ScreenPixel(110, 110), Desktop);
    EXPECT_EQ(dev.WindowAt(110, 110), nullptr);
}

TEST_F(DeviceTest, TopmostBandAndOwnedWindowsKeepTheirPlaces) {
    HWND top = Make(a, 1, {0, 0, 240, 320}, Green, WS_EX_TOPMOST);
    HWND owner = Make(a, 2, {0, 0, 240, 320}, Red);
    HWND owned = Make(a, 3, {0, 0, 100, 100}, Blue, 0, owner);
    HWND other = Make(b, 1, {0, 0, 240, 320}, Desktop);
    // Lists the windows from the top of the stack down.
    auto order = [&] {
        std::vector<HWND> out;
        for (const auto& i : dev.ListWindows())
            out.push_back(i.hwnd);
        return out;
    };
    // The last window made lies above the owner and its owned window, but still below the topmost
    // one.
    EXPECT_EQ(order(), (std::vector<HWND>{top, other, owned, owner}));
    dev.SetForeground(owner); // the owned window comes along, above its owner
    EXPECT_EQ(order(), (std::vector<HWND>{top, owned, owner, other}));
    // Only the owner is named, yet the owned window enters the topmost band with it, and both land
    // above the window already there.
    dev.ConfigureTopLevel(a, owner, {}, HWND_TOPMOST, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{owned, owner, top, other}));
    // Leaving the band puts the pair at the head of the ordinary windows, not back where it was
    // created.
    dev.ConfigureTopLevel(a, owner, {}, HWND_NOTOPMOST, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{top, owned, owner, other}));
    // Placed below a given window.
    dev.SetForeground(other);
    EXPECT_EQ(order(), (std::vector<HWND>{top, other, owned, owner}));
    // insertAfter names the window that ends up directly above, so this one goes to the bottom,
    // under the owner.
    dev.ConfigureTopLevel(b, other, {}, owner, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{top, owned, owner, other}));
}

TEST_F(DeviceTest, ActivationNewsGoesToBothPrograms) {
    HWND wa = Make(a, 1, {0, 0, 100, 100}, Red);
    HWND wb = Make(b, 1, {120, 0, 220, 100}, Blue);
    EXPECT_EQ(dev.Foreground(), wb); // shown last
    // Creating the windows may already have sent activations, which would spoil the counts below.
    sinkA.events.clear();
    sinkB.events.clear();
    dev.StylusDown(10, 10);
    dev.StylusUp(10, 10);
    EXPECT_EQ(dev.Foreground(), wa);
    ASSERT_EQ(sinkB.Of(WM_ACTIVATE).size(), 1u);
    EXPECT_EQ(LOWORD(sinkB.Of(WM_ACTIVATE)[0].wParam), WA_INACTIVE);
    // The window losing the activation is told which one takes over, even though that one belongs
    // to another program.
    EXPECT_EQ(reinterpret_cast<HWND>(sinkB.Of(WM_ACTIVATE)[0].lParam), wa);
    ASSERT_EQ(sinkA.Of(WM_ACTIVATE).size(), 1u);
    // WA_CLICKACTIVE and not WA_ACTIVE, because the stylus caused the change.
    EXPECT_EQ(LOWORD(sinkA.Of(WM_ACTIVATE)[0].wParam), WA_CLICKACTIVE);
    // Activation comes before the pen that caused it.
    EXPECT_EQ(sinkA.events.front().message, WM_ACTIVATE);
    EXPECT_EQ(sinkA.Of(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(DeviceTest, CaptureSendsThePenToTheWindowInSigned16BitCoordinates) {
    HWND wa = Make(a, 1, {100, 100, 150, 150}, Red);
    Make(b, 1, {0, 0, 50, 50}, Blue);
    dev.SetCapture(b, wa); // another program cannot take it for this window
    EXPECT_EQ(dev.Capture(), nullptr);
    dev.SetCapture(a, wa);
    sinkA.events.clear();
    sinkB.events.clear();
    dev.StylusDown(10, 20);
    ASSERT_EQ(sinkA.Of(WM_LBUTTONDOWN).size(), 1u);
    // The window's origin is (100, 100), so the pen at (10, 20) gives 10 - 100 = -90 and 20 - 100
    // = -80. GET_X_LPARAM keeps the sign, which LOWORD would lose.
    EXPECT_EQ(GET_X_LPARAM(sinkA.Of(WM_LBUTTONDOWN)[0].lParam), -90);
    EXPECT_EQ(GET_Y_LPARAM(sinkA.Of(WM_LBUTTONDOWN)[0].lParam), -80);
    EXPECT_TRUE(sinkB.events.empty()); // neither the pen nor an activation
    dev.ReleaseCapture(b);             // not its capture to release
    EXPECT_EQ(dev.Capture(), wa);
    dev.ReleaseCapture(a);
    EXPECT_EQ(dev.Capture(), nullptr);
}

// The pen down at (50, 50) on A; then something happens, then a fast move to
// (150, 50) over B and the up there. Who hears the move and the up.
struct GrabCase {
    const char* name;
    // What happens while the pen is down, after the press and before the move.
    enum Between { Nothing, CaptureOther, CaptureAndRelease, DestroyTarget, HideTarget } between;
    // OtherOfA is the second window of the same program. The other program has no value here,
    // because it must not hear the stroke in any case.
    enum Hears { A, OtherOfA, Nobody } hears;
};

TEST_F(DeviceTest, ThePenDownGivesItsWindowEveryMoveAndTheUpUntilTheUp) {
    const GrabCase cases[] = {
        {"a fast drag stays with the window of the press", GrabCase::Nothing, GrabCase::A},
        {"a capture says otherwise", GrabCase::CaptureOther, GrabCase::OtherOfA},
        {"a capture given back returns the pen to the press's window", GrabCase::CaptureAndRelease,
         GrabCase::A},
        {"a window that goes takes the rest of the stroke with it", GrabCase::DestroyTarget,
         GrabCase::Nobody},
        {"so does a window that hides", GrabCase::HideTarget, GrabCase::Nobody},
    };
    // Each case makes its windows anew and destroys them at the end: the same handles are used
    // again, and creating one that still exists is refused.
    for (const GrabCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND wa = Make(a, 1, {0, 0, 100, 100}, Red);
        HWND other = Make(a, 2, {0, 200, 50, 250}, Green);
        HWND wb = Make(b, 1, {100, 0, 200, 100}, Blue);
        dev.StylusDown(50, 50);
        switch (c.between) {
        case GrabCase::Nothing:
            break;
        case GrabCase::CaptureOther:
            // This window lies at y 200 to 250, away from the pen's path at y 50, so only the
            // capture can bring it the stroke.
            dev.SetCapture(a, other);
            break;
        case GrabCase::CaptureAndRelease:
            dev.SetCapture(a, other);
            dev.ReleaseCapture(a);
            break;
        case GrabCase::DestroyTarget:
            dev.DestroyTopLevel(a, wa);
            break;
        case GrabCase::HideTarget:
            dev.ConfigureTopLevel(a, wa, {}, nullptr,
                                  SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
            break;
        }
        // Drops the press and whatever the switch caused, so that only the move and the up are
        // counted.
        sinkA.events.clear();
        sinkB.events.clear();
        dev.StylusMove(150, 50);
        dev.StylusUp(150, 50);
        EXPECT_TRUE(sinkB.Of(WM_MOUSEMOVE).empty() && sinkB.Of(WM_LBUTTONUP).empty())
            << "the window under the pen never had the press";
        const auto moves = sinkA.Of(WM_MOUSEMOVE), ups = sinkA.Of(WM_LBUTTONUP);
        if (c.hears == GrabCase::Nobody) {
            EXPECT_TRUE(moves.empty());
            EXPECT_TRUE(ups.empty());
        } else {
            HWND want = c.hears == GrabCase::A ? wa : other;
            ASSERT_EQ(moves.size(), 1u);
            ASSERT_EQ(ups.size(), 1u);
            EXPECT_EQ(moves[0].hwnd, want);
            EXPECT_EQ(moves[0].wParam, WPARAM{MK_LBUTTON});
            EXPECT_EQ(ups[0].hwnd, want);
            const RECT r = dev.GetWindowInfo(want)->rect;
            // Both possible windows have their left edge at 0, so x is 150, beyond their right
            // edges: the coordinate is not cut to the window.
            EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 150 - r.left)
                << "in the window's own coordinates";
        }
        // Once the pen is up, a move goes to the window under it again.
        dev.ReleaseCapture(a);
        sinkB.events.clear();
        dev.StylusMove(150, 50);
        EXPECT_EQ(sinkB.Of(WM_MOUSEMOVE).size(), 1u);
        // In the DestroyTarget case the first window is already gone, so destroying it again has
        // to be harmless.
        for (HWND h : {wa, other})
            dev.DestroyTopLevel(a, h);
        dev.DestroyTopLevel(b, wb);
    }
}

TEST_F(DeviceTest, AProgramThatGoesTakesItsWindowsAndNothingElse) {
    HWND wa = Make(a, 1, {0, 0, 100, 100}, Red);
    HWND wb = Make(b, 1, {0, 0, 100, 100}, Blue);
    // This window exactly covers the other program's and holds both foreground and capture, so the
    // disconnect has to give back the picture, the activation and the capture.
    dev.SetCapture(b, wb);
    EXPECT_EQ(dev.Foreground(), wb);
    dev.Disconnect(b);
    EXPECT_EQ(dev.Foreground(), wa);
    EXPECT_EQ(dev.Capture(), nullptr);
    EXPECT_FALSE(dev.GetWindowInfo(wb).has_value());
    EXPECT_EQ(dev.ScreenPixel(50, 50), Red);
    EXPECT_FALSE(dev.Post(wb, WM_USER, 0, 0));
    EXPECT_TRUE(dev.Post(wa, WM_USER, 0, 0));
}

TEST_F(DeviceTest, RefusesHandlesThatAreNotTheProgramsOwn) {
    ce::TopLevelAttributes at;
    at.rect = {0, 0, 10, 10};
    // A handle carries the id of its connection, so a cannot create a window under b's. The
    // refusal shows as an empty surface view, and no window is left behind.
    EXPECT_TRUE(dev.CreateTopLevel(a, ce::MakeWindowHandle(b, 7), at).empty());
    EXPECT_FALSE(dev.GetWindowInfo(ce::MakeWindowHandle(b, 7)).has_value());
    HWND w = Make(a, 1, {0, 0, 10, 10}, Red);
    EXPECT_TRUE(dev.CreateTopLevel(a, w, at).empty()); // already there
    dev.DestroyTopLevel(b, w);                         // not b's to destroy
    EXPECT_TRUE(dev.GetWindowInfo(w).has_value());
}

TEST(InProcessLink, KeepsAtMostABoundedQueue) {
    auto dev = std::make_shared<Device>();
    auto clock = std::make_shared<device::ManualClock>();
    device::InProcessLink link(dev, clock, 1);
    HWND target = ce::MakeWindowHandle(link.ConnectionId(), 1);
    std::size_t accepted = 0;
    // Post's true adds 1, so this counts successes: of 4096 + 10 posts, 10 are turned away. wParam
    // carries i so the order can be checked afterwards.
    for (std::size_t i = 0; i < device::InProcessLink::QueueLimit + 10; ++i)
        accepted += link.Post(target, WM_USER, i, 0);
    EXPECT_EQ(accepted, device::InProcessLink::QueueLimit);
    // One call takes the whole queue, which is why the next wait finds it empty.
    auto events = link.WaitForEvents(0);
    ASSERT_EQ(events.size(), device::InProcessLink::QueueLimit);
    EXPECT_EQ(events[5].wParam, 5u); // in order
    // Waiting with nothing queued: the clock runs to the end of the wait.
    std::uint64_t before = clock->NowMs();
    // No idle handler is set, so nothing can act during the wait and the clock moves by exactly 40
    // ms.
    EXPECT_TRUE(link.WaitForEvents(40).empty());
    EXPECT_EQ(clock->NowMs() - before, 40u);
}

TEST_F(DeviceTest, ScreenshotIsAPngOfTheComposedScreen) {
    // The three bytes of this colour differ, so swapped channels would show.
    Make(a, 1, {10, 20, 30, 40}, 0x123456);
    std::vector<unsigned char> png = dev.ScreenshotPng();
    // A PNG starts with an eight-byte signature, so a picture must be longer than that.
    ASSERT_GT(png.size(), 8u);
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    EXPECT_EQ(image.width, 240u);
    EXPECT_EQ(image.height, 320u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // Rebuilds a colour from rows packed without padding, which is what the stride of 0 above asks
    // for. Pixel (15, 25) starts at byte (25 * 240 + 15) * 3 = 18045.
    auto at = [&](int x, int y) {
        const unsigned char* p =
            &rgb[(static_cast<std::size_t>(y) * 240 + static_cast<std::size_t>(x)) * 3];
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    };
    EXPECT_EQ(at(15, 25), 0x123456u);
    EXPECT_EQ(at(0, 0), Desktop);
}

} // namespace

namespace {

TEST_F(DeviceTest, TheDesktopIsPaintedOnlyWhereNoWindowCoversIt) {
    std::vector<RECT> painted;
    // Recording the areas lets the test see whether the desktop was painted at all, which the
    // final pixels cannot tell when a window covers it.
    dev.SetDesktopPainter([&](ce::PixelView screen, const RECT& area) {
        painted.push_back(area);
        for (int y = area.top; y < area.bottom; ++y)
            std::fill(screen.row(y) + area.left, screen.row(y) + area.right, 0x336699u);
    });
    HWND below = Make(a, 1, {0, 0, 240, 320}, Red);
    // Covers rows 26 to 293, leaving red strips above and below; together the two windows hide the
    // whole desktop.
    HWND cover = Make(b, 1, {0, 26, 240, 294}, Blue);
    dev.Compose();
    // Forgets anything painted for the first frame, so later entries come from the changes below.
    painted.clear();
    // A change under the covering window shows nothing and needs no desktop.
    dev.SurfaceOf(below).row(100)[100] = Green;
    dev.Damage(below, {100, 100, 101, 101});
    dev.Damage(cover, {10, 10, 20, 20});
    EXPECT_EQ(dev.ScreenPixel(100, 100), Blue);
    EXPECT_TRUE(painted.empty());
    // Hiding both shows the desktop again, painted where it shows.
    dev.ConfigureTopLevel(b, cover, {}, nullptr,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    // The green pixel was written while covered; it appears now because the window's surface kept
    // it.
    EXPECT_EQ(dev.ScreenPixel(100, 100), Green);
    EXPECT_TRUE(painted.empty()); // the red window still covers the screen
    dev.ConfigureTopLevel(a, below, {}, nullptr,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_EQ(dev.ScreenPixel(100, 100), 0x336699u);
    // The single ScreenPixel call above composes the exposed screen in one piece, at its full
    // width of 240.
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].right, 240);
}

} // namespace

namespace {

TEST_F(DeviceTest, APopupThatHidesOrGoesHandsTheActivationToItsOwner) {
    HWND owner = Make(a, 1, {0, 0, 100, 100}, Red);
    HWND popup = Make(a, 2, {10, 10, 50, 50}, Blue, 0, owner);
    Make(b, 1, {120, 0, 220, 100}, Green, WS_EX_TOPMOST); // above all of them
    HWND popup2 = Make(a, 3, {10, 10, 50, 50}, Blue, 0, owner);
    // The second popup was made after this one, so this one has to take the foreground before it
    // is hidden.
    dev.SetForeground(popup);
    dev.ConfigureTopLevel(a, popup, {}, nullptr,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    // The topmost window of the other program stands highest in the stack, so choosing by stacking
    // order alone would pick it; ownership decides instead.
    EXPECT_EQ(dev.Foreground(), owner); // not the topmost window of another program
    // The same rule for a window that is destroyed while it has the foreground.
    dev.SetForeground(popup2);
    dev.DestroyTopLevel(a, popup2);
    EXPECT_EQ(dev.Foreground(), owner);
}

} // namespace
