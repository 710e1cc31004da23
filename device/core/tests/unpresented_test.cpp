// What the desktop window still has to show: every part of the screen that
// composing changed, also when someone else composed it (a screenshot or a
// pixel read composes first).

#include "device/core/device.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Sink final : device::ConnectionSink {
    bool Deliver(const ce::Event&) override { return true; }
};

TEST(Unpresented, ChangesComposedByAScreenshotStillReachThePresenter) {
    device::Device dev;
    Sink sink;
    const std::uint32_t conn = dev.Connect(&sink, 1);
    dev.Compose();
    dev.TakeUnpresented();
    EXPECT_TRUE(device::RectEmpty(dev.TakeUnpresented()));

    HWND h = ce::MakeWindowHandle(conn, 1);
    ce::TopLevelAttributes a;
    a.className = u"T";
    a.rect = {10, 20, 60, 70};
    a.style = WS_POPUP | WS_VISIBLE;
    ce::PixelView s = dev.CreateTopLevel(conn, h, a);
    for (int y = 0; y < s.height; ++y)
        std::fill(s.row(y), s.row(y) + s.width, 0x123456u);
    dev.Damage(h, {0, 0, 50, 50});
    EXPECT_EQ(dev.ScreenPixel(30, 30), 0x123456u) << "composed by the pixel read";
    s.row(0)[0] = 0x654321u;
    dev.Damage(h, {0, 0, 1, 1});
    dev.ScreenshotPng();
    RECT r = dev.TakeUnpresented();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_TRUE(device::RectEmpty(dev.TakeUnpresented())) << "taken once";
}

} // namespace
