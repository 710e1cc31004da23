// The calculator's state object: its skins by size, and a Reset() that leaves
// the engine and the exchanger on the settings beside them, not on the ones
// they were built with.

#include "app/velmo_state.h"

#include <gtest/gtest.h>

namespace {

TEST(VelmoApp, SizeOnePicksTheLargeSkinAndEveryOtherValueTheSmall) {
    EXPECT_EQ(&App.SkinForSize(1), &App.LargeSkin);
    for (int size : {2, 0, -1, 3, 100})
        EXPECT_EQ(&App.SkinForSize(size), &App.SmallSkin) << size;
    EXPECT_TRUE(App.LargeSkin.large);
    EXPECT_FALSE(App.SmallSkin.large);
}

TEST(VelmoApp, AfterResetTheEngineAndTheExchangerUseTheSettingsBesideThem) {
    App.Settings.TaxRate = 3.0;
    App.Engine.LastKey = 42;
    App.SettingsInitialTab = 2;
    App.Reset();
    EXPECT_EQ(App.Engine.LastKey, 0);
    EXPECT_EQ(App.SettingsInitialTab, 0);
    App.Settings.TaxRate = 7.5;
    EXPECT_EQ(App.Engine.TaxRateSource, &App.Settings.TaxRate);
    EXPECT_EQ(*App.Engine.TaxRateSource, 7.5);
    EXPECT_EQ(App.Exchange.Settings, &App.Settings);
    App.Reset();
}

} // namespace
