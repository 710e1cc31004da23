#include "display/display_panel.h"

#include <gtest/gtest.h>

namespace {

struct SwitchCase {
    RECT old;
    int width, height;
    LONG x, y;
};

TEST(SkinSwitch, KeepsTheBottomRightCornerWithinReach) {
    const SwitchCase cases[] = {
        // Large at (50, 60) to small, and back.
        {RECT{50, 60, 210, 280}, 110, 150, 100, 130},
        {RECT{100, 130, 210, 280}, 160, 220, 50, 60},
        // Right edge at 20: the new right edge goes to 35.
        {RECT{-140, 60, 20, 280}, 110, 150, 35 - 110, 130},
        // Bottom edge above 35 likewise.
        {RECT{50, -200, 210, 20}, 110, 150, 100, 35 - 150},
        // Far right and far down: capped at 205 and 285.
        {RECT{205, 285, 365, 505}, 110, 150, 205, 285},
        {RECT{200, 280, 310, 430}, 160, 220, 150, 210},
    };
    for (const SwitchCase& c : cases) {
        POINT at = SwitchedSkinPosition(c.old, c.width, c.height);
        EXPECT_EQ(at.x, c.x) << c.old.left << "," << c.old.top;
        EXPECT_EQ(at.y, c.y) << c.old.left << "," << c.old.top;
    }
}

} // namespace
