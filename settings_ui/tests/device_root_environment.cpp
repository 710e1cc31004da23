// Every test of this program sees a device root of its own, so the Startup
// folder the shortcut tests ask the device for is made in a scratch folder
// and never under the user's home.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/testing/scratch_folder.h"

namespace {

class DeviceRootEnvironment : public ::testing::Environment {
public:
    DeviceRootEnvironment() {
        if (root_.made())
            setenv("CE_DEVICE_ROOT", root_.string().c_str(), 1);
    }

private:
    // Named after the program, so that a folder left behind says whose it is.
    velmo_testing::ScratchFolder root_{program_invocation_short_name};
};

// Registered before main runs, so even objects built by test fixtures see it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DeviceRootEnvironment);

} // namespace
