// Where the settings file goes: beside the program when its folder can be
// written, else in the device's Program Files/Velmo. A folder root could
// write anyway is tried as an ordinary user, in a child process.

#include "storage/settings_location.h"

#include "common/testing/environment.h"
#include "common/testing/scratch_folder.h"
#include "platform/kernel/host_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Asks SettingsFolderFor for a folder inside a scratch tree, where CE_DEVICE_ROOT names the device
// root. One test leaves the program's folder writable. The other goes through
// ChosenWithoutWriting, which withdraws write permission and, when run as root, asks from a child
// that has taken this user and group number and sends its answer through a pipe.
constexpr uid_t Nobody = 65534;

class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.made());
        dir = scratch_.path();
        fs::create_directories(dir / "program");
        fs::create_directories(dir / "root");
        // An ordinary user must reach both.
        fs::permissions(dir, fs::perms::all);
        fs::permissions(dir / "root", fs::perms::all);
        setenv("CE_DEVICE_ROOT", (dir / "root").c_str(), 1);
    }
    std::u16string Program() const { return ce::PathFromHost((dir / "program").string() + "/"); }

    // The folder chosen by a process that cannot write the program's folder.
    std::string ChosenWithoutWriting() {
        fs::permissions(dir / "program", fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        // Permission bits already stop an ordinary user, so no child is needed.
        if (geteuid() != 0)
            return ce::PathToHost(SettingsFolderFor(Program()));
        int pipe_[2];
        if (pipe(pipe_) != 0)
            return "no pipe";
        pid_t child = fork();
        if (child == 0) {
            close(pipe_[0]);
            // The group must change first: once the user is no longer root, setgid would be
            // refused.
            if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
                _exit(2);
            std::string chosen = ce::PathToHost(SettingsFolderFor(Program()));
            ssize_t n = write(pipe_[1], chosen.data(), chosen.size());
            // _exit ends the child without running the exit handlers and buffered output it
            // inherited from the test process.
            _exit(n == ssize_t(chosen.size()) ? 0 : 3);
        }
        // While the parent held this end open, read would never report the end of the data and the
        // loop would hang.
        close(pipe_[1]);
        std::string chosen;
        char buffer[512];
        for (ssize_t n; (n = read(pipe_[0], buffer, sizeof buffer)) > 0;)
            chosen.append(buffer, std::size_t(n));
        close(pipe_[0]);
        int status = 0;
        // Waiting comes after draining the pipe, so the child cannot be stuck writing to a full
        // one.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return chosen;
    }

    fs::path dir;

private:
    velmo_testing::EnvironmentGuard environment_{"CE_DEVICE_ROOT"};
    velmo_testing::ScratchFolder scratch_{"velmo-location"};
};

TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsTheFile) {
    EXPECT_EQ(SettingsFolderFor(Program()), Program());
    // Choosing the program's folder must not create the fallback as a side effect.
    EXPECT_FALSE(fs::exists(dir / "root" / "Program Files"));
}

TEST_F(SettingsLocationTest, AReadOnlyProgramFolderSendsItToTheDevicesProgramFiles) {
    EXPECT_EQ(ChosenWithoutWriting(), (dir / "root" / "Program Files" / "Velmo").string() + "/");
    // SetUp leaves the root empty, so the folder's presence shows that the choice also created it.
    EXPECT_TRUE(fs::is_directory(dir / "root" / "Program Files" / "Velmo"));
}

} // namespace
