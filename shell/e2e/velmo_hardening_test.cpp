// The calculator among programs that mean it harm, and at the device's ends:
// hostile messages from another program, many copies started at once, no
// device to reach, and the device switched off under it.

#include "velmo_session.h"

#include "display/skin_tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;

constexpr int Key7 = 7;
constexpr unsigned kWmUser = 0x0400;
constexpr unsigned kWmClose = 0x0010;
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kCopy = 161;

bool Running(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

class VelmoHardening : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        SavedState state;
        state.settings.ShowIcon = 0;
        ASSERT_TRUE(session.WriteSettings(state));
    }
    VelmoSession session;
};

TEST_F(VelmoHardening, EverySystemMessageWithHostileParametersLeavesItRunningAndAnswering)
{
    ASSERT_TRUE(session.Start());
    auto calculator = session.Calculator();
    ASSERT_TRUE(calculator);
    const std::int64_t hostile[] = {0x41414140, -1, 1, 0x7FFFFFFFFFFF};
    for (std::int64_t lParam : hostile) {
        for (unsigned m = 0; m < kWmUser; ++m) {
            if (m == kWmClose)
                continue; // closing is what another program may ask for
            const bool taken = session.device().Post(calculator->hwnd, m, 0x41414141, lParam);
            EXPECT_FALSE(taken) << "message " << m << " lParam " << lParam
                                << " crossed with a parameter the receiver would act on";
        }
        ASSERT_TRUE(Running(session.pid())) << "lParam " << lParam;
    }
    // Still answering: a key tap shows, and a copy by its command number comes back.
    session.TapKey(Key7);
    ASSERT_TRUE(session.device().SetClipboard(u"nothing"));
    ASSERT_TRUE(session.device().Post(calculator->hwnd, kWmCommand, kCopy, 0));
    EXPECT_EQ(session.WaitClipboard(u"7"), u"7");
    EXPECT_TRUE(Running(session.pid()));
}

} // namespace
} // namespace velmo_e2e
