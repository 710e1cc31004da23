// The calculator among programs that mean it harm, and at the device's ends:
// hostile messages from another program, many copies started at once, no
// device to reach, and the device switched off under it.

#include "velmo_session.h"

#include "display/skin_tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Processes that each open connections and never say a word.
class SilentCrowd {
public:
    SilentCrowd(const std::string& socket, int processes, int each)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
        for (int p = 0; p < processes; ++p) {
            int ready[2];
            if (::pipe(ready) != 0)
                return;
            pid_t child = ::fork();
            if (child == 0) {
                // Only system calls from here on: the test's other threads stay behind.
                for (int i = 0; i < each; ++i) {
                    int s = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
                    ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                }
                char done = 1;
                [[maybe_unused]] auto w = ::write(ready[1], &done, 1);
                for (;;)
                    ::pause();
            }
            ::close(ready[1]);
            char done = 0;
            [[maybe_unused]] auto r = ::read(ready[0], &done, 1);
            ::close(ready[0]);
            if (child > 0)
                children_.push_back(child);
        }
    }
    ~SilentCrowd()
    {
        for (pid_t c : children_) {
            ::kill(c, SIGKILL);
            ::waitpid(c, nullptr, 0);
        }
    }
    std::size_t size() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

TEST_F(VelmoHardening, ThreeHundredSilentConnectionsLockNobodyOut)
{
    SilentCrowd crowd(session.testDevice().socketPath(), 10, 30);
    ASSERT_EQ(crowd.size(), 10u);
    // A person's tools and a new calculator get in at once.
    const std::string ctl = ce::wire::ExecutableDirectory() + "/ce-ctl --socket " +
                            session.testDevice().socketPath() + " windows >/dev/null 2>&1";
    EXPECT_EQ(std::system(ctl.c_str()), 0);
    ASSERT_TRUE(session.Start()) << "the calculator did not show";
    auto calculator = session.Calculator();
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->pid, session.pid()) << "it runs on this device, with its screen";
}

} // namespace
} // namespace velmo_e2e
