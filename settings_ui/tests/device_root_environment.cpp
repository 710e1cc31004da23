// Every test of this program sees a device root of its own, so the Startup
// folder the shortcut tests ask the device for is made in a scratch folder
// and never under the user's home.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

class DeviceRootEnvironment : public ::testing::Environment {
public:
    DeviceRootEnvironment() {
        // Named after the program, so that a folder left behind says whose it is.
        std::string pattern = (std::filesystem::temp_directory_path() /
                               (std::string(program_invocation_short_name) + "-XXXXXX"))
                                  .string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
            setenv("CE_DEVICE_ROOT", root_.c_str(), 1);
        }
    }
    ~DeviceRootEnvironment() override {
        if (!root_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
        }
    }

private:
    std::string root_;
};

// Registered before main runs, so even objects built by test fixtures see it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DeviceRootEnvironment);

} // namespace
