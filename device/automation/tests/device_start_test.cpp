// A program that starts the device beside it learns from the device itself
// when it listens, and at once when it never will.
#include "common/testing/environment.h"
#include "common/testing/scratch_folder.h"
#include "platform/link/device_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

TEST(DeviceStart, ADeviceThatCannotListenIsReportedWithoutWaitingOutTheTimeout) {
    const velmo_testing::ScratchFolder scratch("ce-nostart", velmo_testing::SocketBase);
    ASSERT_TRUE(scratch.made());
    const std::string folder = scratch.string();
    velmo_testing::EnvironmentGuard environment{"CE_DEVICE", "DISPLAY", "WAYLAND_DISPLAY"};
    // A socket in a folder that does not exist: the device fails to bind and
    // ends. Were the program to wait for the socket, it would wait an hour.
    ::setenv("CE_DEVICE", (folder + "/missing/socket").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::string error;
    auto c = ce::wire::DeviceConnection::ConnectOrStart(ce::wire::Role::Program, &error, 1h);
    EXPECT_FALSE(c);
    EXPECT_NE(error.find("started ce-device"), std::string::npos) << error;
}

} // namespace
