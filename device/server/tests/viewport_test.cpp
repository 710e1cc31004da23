// Where the handheld's screen sits in a desktop window of any size, and which
// screen pixel a point of the window is.
#include "device/server/viewport.h"

#include <gtest/gtest.h>

namespace {

using namespace device;

constexpr SIZE Screen{240, 320};

TEST(Viewport, TheScreenKeepsAWholeScaleAndIsCentredInAnyWindow) {
    struct Case {
        int width, height;
        int scale, left, top;
    } cases[] = {
        {480, 640, 2, 0, 0},     // exactly twice
        {720, 960, 3, 0, 0},     // exactly three times
        {719, 960, 2, 119, 160}, // one pixel short of 3x: 2x, letterboxed
        {1000, 640, 2, 260, 0},  // wider: bars left and right
        {480, 1000, 2, 0, 180},  // taller: bars above and below
        {1200, 961, 3, 240, 0},  // the height limits
        {239, 100, 1, 0, 0},     // smaller than the screen: 1x, cut
        {0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        Viewport v = FitScreen(Screen, c.width, c.height);
        EXPECT_EQ(v.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(v.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(v.top, c.top) << c.width << "x" << c.height;
        if (c.width >= Screen.cx && c.height >= Screen.cy) {
            RECT p = v.Picture(Screen);
            EXPECT_LE(p.right, c.width);
            EXPECT_LE(p.bottom, c.height);
            EXPECT_EQ((p.right - p.left) % Screen.cx, 0);
        }
    }
}

TEST(Viewport, AWindowPointIsTheScreenPixelUnderIt) {
    const Viewport v = FitScreen(Screen, 1000, 640); // 2x, 260 pixels of bar on the left
    struct Case {
        int x, y;
        LONG sx, sy;
    } cases[] = {
        {260, 0, 0, 0},       {261, 1, 0, 0},    {262, 2, 1, 1},
        {739, 639, 239, 319}, {259, 0, -1, 0}, // in the bar: left of the screen
        {740, 640, 240, 320}, {0, -3, -130, -2},
    };
    for (const auto& c : cases) {
        POINT p = WindowToScreen(v, c.x, c.y);
        EXPECT_EQ(p.x, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.sy) << c.x << "," << c.y;
    }
}

TEST(Viewport, ANewWindowOpensAtTheLargestScaleThatFitsTheDesktop) {
    struct Case {
        int width, height, scale;
    } cases[] = {
        {1920, 1080, 3}, // 1080 - 48 = 1032 = 3 x 320 + 72
        {3840, 2160, 6}, {1280, 1008, 3}, {1280, 1007, 2}, {800, 600, 2}, {0, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultScale(Screen, c.width, c.height), c.scale) << c.width << "x" << c.height;
}

} // namespace
