/*
 * Checks the two calculations behind dragging the window: whether the pen has moved far enough for
 * a step, and where the window then lands. Both are called directly with plain numbers, so no
 * window or device is needed.
 */
#include "shell/drag.h"

#include <gtest/gtest.h>

namespace {

struct DeadZoneCase {
    SHORT dx, dy;
    bool due;
};

TEST(DragDeadZone, AStepNeedsASquaredDisplacementOfSixteen) {
    // A step is due once dx * dx + dy * dy reaches 16, whatever the direction.
    const DeadZoneCase cases[] = {
        {0, 0, false},     {3, 0, false}, {-3, 0, false}, {0, 3, false},
        {2, 2, false},     {3, 2, false}, {3, -2, false}, // 13
        {4, 0, true},      {0, -4, true}, {3, 3, true},   // 18
        {-400, 300, true},                                // squares beyond 16 bits must not wrap
    };
    for (const DeadZoneCase& c : cases)
        EXPECT_EQ(DragStepDue(c.dx, c.dy), c.due) << c.dx << ", " << c.dy;
}

struct BoundsCase {
    RECT window;
    SHORT dx, dy;
    LONG x, y;
};

TEST(DragBounds, KeepsThirtyFivePixelsOfTheWindowOnTheScreen) {
    const RECT large{78, 72, 238, 292};   // 160 x 220
    const RECT small{100, 130, 210, 280}; // 110 x 150
    // The left edge may run from 35 minus the width to 205, the top from 35 minus the height to
    // 285. For large that is -125 and -185 at the low end, for small -75 and -115.
    const BoundsCase cases[] = {
        {large, 4, 0, 82, 72},
        {large, -1000, 0, -125, 72}, // right edge stops at 35
        {large, 1000, 0, 205, 72},
        {large, 0, -1000, 78, -185}, // bottom edge stops at 35
        {large, 0, 1000, 78, 285},
        {large, -203, -257, -125, -185},
        {large, -202, -256, -124, -184},
        {small, -1000, -1000, -75, -115},
        {small, 1000, 1000, 205, 285},
        // Already beyond a bound (a saved position), the bound still wins.
        {RECT{230, 300, 390, 520}, -1, -1, 205, 285},
    };
    for (const BoundsCase& c : cases) {
        POINT to = BoundedDragPosition(c.window, c.dx, c.dy);
        EXPECT_EQ(to.x, c.x) << c.window.left << " + " << c.dx;
        EXPECT_EQ(to.y, c.y) << c.window.top << " + " << c.dy;
    }
}

// Below 35 pixels the low bound turns positive: 35 - 20 = 15 and 35 - 10 = 25.
TEST(DragBounds, ANarrowWindowStopsWithItsFarEdgeAtThirtyFive) {
    RECT wide{0, 0, 20, 10};
    POINT to = BoundedDragPosition(wide, 300, 400);
    EXPECT_EQ(to.x, 205);
    EXPECT_EQ(to.y, 285);
    to = BoundedDragPosition(wide, -300, -400);
    EXPECT_EQ(to.x, 15);
    EXPECT_EQ(to.y, 25);
}

} // namespace
