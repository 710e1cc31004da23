// A window shown by a program on a real device reaches the screen with the
// program's first frame: every screenshot taken between the window becoming
// visible and its first paint shows what was beneath it, never the unpainted
// surface's black.
#include "device/automation/automation.h"
#include "platform/link/device_link.h"
#include "platform/link/device_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t Face = 0x00C03020u;

// Pixels of a screenshot inside `r` that differ from another screenshot.
int Differ(const automation::Picture& a, const automation::Picture& b, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

TEST(FirstFrameScreenshots, NoScreenshotBeforeTheFirstPaintHoldsTheUnpaintedWindow) {
    std::string error;
    // A wait longer than any test: the screenshots below can be as slow as
    // the machine likes.
    automation::DeviceStartOptions o;
    o.extraArgs = {"--first-frame-ms", "60000"};
    auto device = automation::TestDevice::Start(o, &error);
    ASSERT_TRUE(device) << error;
    automation::Session& s = device->session();
    auto link = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device->socketPath(), ce::wire::Role::Program));
    ASSERT_TRUE(link);
    auto before = s.Screenshot();
    ASSERT_TRUE(before);

    const RECT r{30, 60, 200, 260};
    HWND hwnd = ce::MakeWindowHandle(link->ConnectionId(), 1);
    ce::TopLevelAttributes a;
    a.className = u"LATE_PAINTER";
    a.title = u"late";
    a.rect = r;
    a.style = WS_VISIBLE;
    ce::PixelView surface = link->CreateTopLevel(hwnd, a);
    ASSERT_FALSE(surface.empty());
    ASSERT_TRUE(s.WaitWindow(u"LATE_PAINTER", u"late", automation::WindowState::Visible, 5000ms));
    // Shown and not painted: what the screen holds where the window is.
    for (int shot = 0; shot < 10; ++shot) {
        auto now = s.Screenshot();
        ASSERT_TRUE(now);
        EXPECT_EQ(Differ(*now, *before, r), 0)
            << "screenshot " << shot << " shows the unpainted window";
    }
    for (int y = 0; y < surface.height; ++y)
        std::fill(surface.row(y), surface.row(y) + surface.width, Face);
    link->Damage(hwnd, {0, 0, 4, 4}); // a corner is enough to say the frame is there
    ASSERT_TRUE(s.WaitPixel(r.left + 100, r.top + 100, Face, 5000ms))
        << "the whole window with its first frame";
    auto painted = s.Screenshot();
    ASSERT_TRUE(painted);
    int face = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            face += painted->At(x, y) == Face;
    EXPECT_EQ(face, (r.right - r.left) * (r.bottom - r.top));
}

} // namespace
