#pragma once
// What the settings window's end-to-end tests stand on: the real Velmo on a
// device of the test's own, started on a settings file of the test's making.

#include "velmo_session.h"

#include "platform/dialogs/dialog_units.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmo_e2e {

class SettingsE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        base = ce::BaseUnitsOfFont(u"Tahoma", 8);
    }

    // Starts Velmo on a settings file made from the defaults by change.
    void StartWith(const std::function<void(SavedState&)>& change = {}) {
        SavedState state;
        state.settings.ShowIcon = 0;
        if (change)
            change(state);
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
    }

    SavedState Saved() {
        SavedState state;
        EXPECT_TRUE(session.ReadSettings(state));
        return state;
    }

    // The screen as it is now.
    automation::Picture Shot() {
        auto shot = session.device().Screenshot();
        return shot ? *shot : automation::Picture{};
    }

    VelmoSession session;
    ce::DialogBaseUnits base;
};

} // namespace velmo_e2e
