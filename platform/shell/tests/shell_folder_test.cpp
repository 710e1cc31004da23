/*
 * Checks where SHGetSpecialFolderPath puts the special folders as the device root comes from a
 * resolver, from CE_DEVICE_ROOT or from the data folders. Each test points these sources into a
 * scratch folder, so that folders made on request land there. Variables and resolver are state of
 * the whole process, which is why the fixture restores the first and removes the second after each
 * test. Most tests go through the StartUp folder, two levels below the root, so making it also
 * shows that missing parents are made.
 */
#include "platform/shell/shell_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/testing/environment.h"
#include "common/testing/scratch_folder.h"
#include "platform/kernel/error.h"
#include "platform/kernel/host_path.h"

namespace {

std::string Narrow(std::u16string_view text) {
    return ce::PathToHost(text);
}

// Sets or removes environment variables for one test and puts them back after.
class ShellFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.made());
        dir = scratch_.path();
    }
    // A test's resolver may capture the fixture, so it must not outlive the test.
    void TearDown() override { ce::SetDeviceRootResolver({}); }

    // Failure comes back as a text that is no path, so a comparison in a test fails and shows it.
    std::string StartupFolder(BOOL create) {
        WCHAR path[MAX_PATH] = {};
        if (!SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, create)) {
            return "<failed>";
        }
        return Narrow(path);
    }

    std::filesystem::path dir;

private:
    velmo_testing::EnvironmentGuard environment_{"CE_DEVICE_ROOT", "XDG_DATA_HOME", "HOME"};
    velmo_testing::ScratchFolder scratch_{"ce-shell"};
};

TEST_F(ShellFolderTest, StartupFolderIsUnderTheDeviceRootAndIsMadeWhenAskedTo) {
    setenv("CE_DEVICE_ROOT", (dir / "device").c_str(), 1);
    EXPECT_EQ(StartupFolder(FALSE), (dir / "device" / "Windows" / "StartUp").string());
    // Asking without create must leave the disk alone, the root folder included.
    EXPECT_FALSE(std::filesystem::exists(dir / "device"));
    EXPECT_EQ(StartupFolder(TRUE), (dir / "device" / "Windows" / "StartUp").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "device" / "Windows" / "StartUp"));
    // Asking again when it is there.
    EXPECT_EQ(StartupFolder(TRUE), (dir / "device" / "Windows" / "StartUp").string());
}

TEST_F(ShellFolderTest, RootFallsBackToTheDataFolders) {
    unsetenv("CE_DEVICE_ROOT");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    EXPECT_EQ(StartupFolder(FALSE), (dir / "data" / "ce-device" / "Windows" / "StartUp").string());
    setenv("CE_DEVICE_ROOT", "", 1);
    setenv("XDG_DATA_HOME", "", 1);
    // HOME gets .local/share added before ce-device, whereas XDG_DATA_HOME is followed by
    // ce-device directly.
    setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(StartupFolder(FALSE),
              (dir / "home" / ".local" / "share" / "ce-device" / "Windows" / "StartUp").string());
    // A root given with a final separator does not double it.
    setenv("CE_DEVICE_ROOT", (dir.string() + "/root/").c_str(), 1);
    EXPECT_EQ(StartupFolder(FALSE), (dir / "root" / "Windows" / "StartUp").string());
}

TEST_F(ShellFolderTest, DeviceAnswerComesFirst) {
    setenv("CE_DEVICE_ROOT", (dir / "environment").c_str(), 1);
    // The variable is set at the same time, so this shows the resolver winning over it.
    ce::SetDeviceRootResolver([this]() -> std::optional<std::u16string> {
        return ce::PathFromHost((dir / "from-device").string());
    });
    EXPECT_EQ(StartupFolder(FALSE), (dir / "from-device" / "Windows" / "StartUp").string());
    // With no answer from the device the variable counts again, and at the very next call: the
    // earlier root is not held on to.
    ce::SetDeviceRootResolver([]() -> std::optional<std::u16string> { return std::nullopt; });
    EXPECT_EQ(StartupFolder(FALSE), (dir / "environment" / "Windows" / "StartUp").string());
}

TEST_F(ShellFolderTest, FailuresSayWhy) {
    WCHAR path[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A null buffer is refused even for a known folder.
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, nullptr, CSIDL_STARTUP, TRUE));

    // 250 characters and the 16 of "/Windows/StartUp" make 266, already over MAX_PATH (260) before
    // the scratch folder's own path is added.
    setenv("CE_DEVICE_ROOT", (dir.string() + "/" + std::string(250, 'r')).c_str(), 1);
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

    // The stream is a temporary, so the file is written and closed by the end of this statement. A
    // regular file as root means no folder can be made below it; the test asks only for some
    // error, not a particular one.
    std::ofstream(dir / "plain") << "x";
    setenv("CE_DEVICE_ROOT", (dir / "plain").c_str(), 1);
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, TRUE));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
}

TEST_F(ShellFolderTest, OtherFoldersHaveTheirPlaces) {
    setenv("CE_DEVICE_ROOT", dir.c_str(), 1);
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PROGRAMS, FALSE));
    // Programs lies inside the Start Menu under Windows, while the two folders checked next sit
    // directly under the root.
    EXPECT_EQ(Narrow(path), dir.string() + "/Windows/Start Menu/Programs");
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(Narrow(path), dir.string() + "/My Documents");
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PROGRAM_FILES, FALSE));
    EXPECT_EQ(Narrow(path), dir.string() + "/Program Files");
}

} // namespace
