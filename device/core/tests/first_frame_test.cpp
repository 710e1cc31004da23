// A window reaches the screen with its program's first frame: every screen
// composed between the window becoming visible (or growing) and that frame
// shows what was there before, never the surface's unpainted black; a program
// that does not paint in time is shown anyway.

#include "device/core/device.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using device::Device;

struct Sink final : device::ConnectionSink {
    bool Deliver(const ce::Event&) override { return true; }
};

constexpr std::uint32_t Desktop = 0xFFFFFF, Face = 0x2040C0;
constexpr std::uint64_t Wait = 250;

class FirstFrameTest : public ::testing::Test {
protected:
    FirstFrameTest() : dev(Options()) { conn = dev.Connect(&sink, 1); }
    device::DeviceOptions Options() {
        device::DeviceOptions o;
        o.clock = [this] { return now; };
        o.firstFrameWaitMs = Wait;
        return o;
    }
    HWND Create(RECT r, bool visible) {
        HWND h = ce::MakeWindowHandle(conn, 1);
        ce::TopLevelAttributes a;
        a.className = u"T";
        a.rect = r;
        a.style = WS_POPUP | (visible ? WS_VISIBLE : 0);
        dev.CreateTopLevel(conn, h, a);
        return h;
    }
    void Show(HWND h) {
        dev.ConfigureTopLevel(conn, h, {}, nullptr,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    void Paint(HWND h, RECT surfaceRect) {
        ce::PixelView s = dev.SurfaceOf(h);
        for (int y = surfaceRect.top; y < surfaceRect.bottom; ++y)
            std::fill(s.row(y) + surfaceRect.left, s.row(y) + surfaceRect.right, Face);
        dev.Damage(h, surfaceRect);
    }
    // Pixels inside `area` of the composed screen that are not `colour`.
    int Differ(RECT area, std::uint32_t colour) {
        dev.Compose();
        ce::PixelView s = dev.Screen();
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += s.row(y)[x] != colour;
        return n;
    }

    std::uint64_t now = 1000;
    Sink sink;
    Device dev;
    std::uint32_t conn = 0;
};

TEST_F(FirstFrameTest, EveryFrameBeforeTheFirstPaintShowsWhatWasBeneath) {
    const RECT r{20, 30, 180, 230};
    // Shown at creation or afterwards, the first paint covering all of it or
    // only a corner: before it, nothing of the window; with it, all of it.
    struct Case {
        bool visibleAtCreation;
        RECT firstPaint; // surface pixels
    } cases[] = {{true, {0, 0, 160, 200}}, {false, {0, 0, 160, 200}}, {true, {0, 0, 10, 10}}};
    for (const auto& c : cases) {
        HWND h = Create(r, c.visibleAtCreation);
        if (!c.visibleAtCreation) {
            EXPECT_EQ(Differ(r, Desktop), 0);
            Show(h);
        }
        for (int frame = 0; frame < 5; ++frame) {
            EXPECT_EQ(Differ(r, Desktop), 0) << "frame " << frame;
            now += Wait / 10;
        }
        ce::PixelView s = dev.SurfaceOf(h);
        for (int y = 0; y < s.height; ++y)
            std::fill(s.row(y), s.row(y) + s.width, Face);
        dev.Damage(h, c.firstPaint);
        EXPECT_EQ(Differ(r, Face), 0);
        EXPECT_FALSE(dev.NextFirstFrameDeadlineMs());
        dev.DestroyTopLevel(conn, h);
        EXPECT_EQ(Differ(r, Desktop), 0);
    }
}

TEST_F(FirstFrameTest, AWindowPaintedBeforeItIsShownAppearsAtOnce) {
    const RECT r{0, 0, 100, 100};
    HWND h = Create(r, false);
    Paint(h, {0, 0, 100, 100});
    EXPECT_EQ(Differ(r, Desktop), 0) << "still hidden";
    Show(h);
    EXPECT_EQ(Differ(r, Face), 0);
}

TEST_F(FirstFrameTest, AProgramThatNeverPaintsIsShownAtTheDeadline) {
    const RECT r{10, 10, 60, 60};
    HWND h = Create(r, true);
    ASSERT_EQ(dev.NextFirstFrameDeadlineMs(), Wait);
    now += Wait - 1;
    EXPECT_EQ(dev.NextFirstFrameDeadlineMs(), 1u);
    EXPECT_EQ(Differ(r, Desktop), 0);
    now += 1;
    EXPECT_EQ(dev.NextFirstFrameDeadlineMs(), 0u);
    EXPECT_EQ(Differ(r, 0x000000), 0) << "its surface as it is";
    EXPECT_FALSE(dev.NextFirstFrameDeadlineMs());
    // Hidden and shown again, it has been seen: no new wait.
    dev.ConfigureTopLevel(conn, h, {}, nullptr,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    Show(h);
    EXPECT_FALSE(dev.NextFirstFrameDeadlineMs());
}

TEST_F(FirstFrameTest, AGrownWindowKeepsItsOldPictureUntilItPaintsTheNewSize) {
    const RECT small{40, 40, 100, 100}, large{40, 40, 160, 200};
    HWND h = Create(small, true);
    Paint(h, {0, 0, 60, 60});
    dev.Compose();
    dev.ConfigureTopLevel(conn, h, large, nullptr, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Differ(small, Face), 0);
    EXPECT_EQ(Differ({100, 40, 160, 200}, Desktop), 0) << "the new part shows what is beneath";
    EXPECT_EQ(Differ({40, 100, 100, 200}, Desktop), 0);
    Paint(h, {0, 0, 120, 160});
    EXPECT_EQ(Differ(large, Face), 0);
    // Shrinking leaves nothing unpainted: no wait.
    dev.ConfigureTopLevel(conn, h, small, nullptr, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(dev.NextFirstFrameDeadlineMs());
    EXPECT_EQ(Differ(small, Face), 0);
    EXPECT_EQ(Differ({100, 40, 160, 200}, Desktop), 0);
}

} // namespace
