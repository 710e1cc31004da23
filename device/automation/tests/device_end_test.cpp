// A program whose device is gone has nothing left to show or be told: it ends
// by itself, at once, instead of waiting for events that cannot come.
#include "common/testing/wait.h"
#include "device/automation/automation.h"
#include "device/automation/testing/peers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using automation::TestDevice;
using automation::WindowState;

// The exit status of pid once it ends, or -1 when it is still running at the deadline.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
    return velmo_testing::WaitForExit(pid, timeout).value_or(-1);
}

TEST(DeviceEnd, AProgramEndsWhenItsDeviceDies) {
    std::string error;
    auto device = TestDevice::Start({}, &error);
    ASSERT_TRUE(device) << error;
    pid_t peer = device->Spawn(ce::wire::ExecutableDirectory() + "/ce-test-peer",
                               {"A", "B", "10", "40", "100", "100", "C8C8C8"});
    ASSERT_GT(peer, 0);
    ASSERT_TRUE(
        device->session().WaitWindow(peers::kPeerClass, u"A", WindowState::Visible, 5000ms));

    // No orderly end: the program only learns that its socket has closed.
    ASSERT_EQ(::kill(device->pid(), SIGKILL), 0);
    int status = WaitExit(peer, 5000ms);
    if (status == -1) {
        ::kill(peer, SIGKILL);
        ::waitpid(peer, nullptr, 0);
    }
    EXPECT_NE(status, -1) << "the program still runs 5 s after its device died";
    device->Stop();
}

} // namespace
