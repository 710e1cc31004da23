/*
 * Checks which receiver a key code is routed to in each of the two modes, and where the currency
 * picker is anchored. Both functions are called directly, without a window, so a changed code or
 * route shows as a failed row.
 */
#include "shell/key_dispatch.h"
#include "shell/picker_request.h"

#include <gtest/gtest.h>

namespace {

struct RouteCase {
    std::int32_t code;
    KeyRoute calculator;
    KeyRoute exchanger;
};

TEST(KeyRoute, WindowKeysAreTheWindowsInBothModes) {
    const RouteCase cases[] = {
        {0, KeyRoute::Nothing, KeyRoute::Nothing},
        {10, KeyRoute::ToggleExchanger, KeyRoute::ToggleExchanger},
        {11, KeyRoute::PostSettings, KeyRoute::PostSettings},
        {12, KeyRoute::PostSettingsTab, KeyRoute::PostSettingsTab},
        {14, KeyRoute::PostFrontOrResize, KeyRoute::PostFrontOrResize},
        {15, KeyRoute::CloseRequest, KeyRoute::CloseRequest},
        // The unlabelled title strip is an ordinary key.
        {13, KeyRoute::ToEngine, KeyRoute::ToExchanger},
        {1, KeyRoute::ToEngine, KeyRoute::ToExchanger},
        {9, KeyRoute::ToEngine, KeyRoute::ToExchanger},
        {'0', KeyRoute::ToEngine, KeyRoute::ToExchanger},
        {'=', KeyRoute::ToEngine, KeyRoute::ToExchanger},
        {'%', KeyRoute::ToEngine, KeyRoute::ToExchanger},
    };
    for (const RouteCase& c : cases) {
        // The second argument is the exchanger mode. Codes the window handles itself give the same
        // route for both values; the others change their receiver.
        EXPECT_EQ(RouteKey(c.code, false), c.calculator) << c.code;
        EXPECT_EQ(RouteKey(c.code, true), c.exchanger) << c.code;
    }
}

TEST(PickerAnchor, IsTheSymbolAreasCentreOnTheScreen) {
    SkinButton line0;
    line0.left = 8;
    line0.top = 21;
    line0.right = 43;
    line0.bottom = 38;
    RECT window{78, 72, 238, 292};
    // The centre is halved in whole numbers, (8 + 43) / 2 = 25 and (21 + 38) / 2 = 29, then added
    // to the window's top left corner.
    POINT at = PickerAnchorFor(window, line0);
    EXPECT_EQ(at.x, 78 + 25);
    EXPECT_EQ(at.y, 72 + 29);

    // A window partly left of the screen gives a negative anchor; the popup
    // keeps itself on the screen.
    RECT off{-125, -185, 35, 35};
    at = PickerAnchorFor(off, line0);
    EXPECT_EQ(at.x, -100);
    EXPECT_EQ(at.y, -156);
}

} // namespace
