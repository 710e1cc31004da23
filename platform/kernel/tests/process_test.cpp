/*
 * Checks how a program learns its own path and how it starts others. The path tests compare the
 * layer's answer with /proc/self/exe and with a deliberately short buffer. The StartProgram tests
 * write a shell script into a temporary folder, start it, and learn that it ran only from the
 * marker file it writes, so they poll with a time limit.
 */
#include "platform/kernel/error.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(ModulePath, IsThisExecutable) {
    WCHAR path[1024];
    DWORD n = GetModuleFileName(nullptr, path, 1024);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(ce::PathToHost(path), std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
}

TEST(ModulePath, IsCutToTheBufferAndSaysSo) {
    WCHAR full[1024];
    DWORD n = GetModuleFileName(nullptr, full, 1024);
    ASSERT_GT(n, 5u);
    WCHAR cut[5];
    SetLastError(0);
    // With room for 5 the result is four characters and a terminator, yet the call returns 5, the
    // buffer's size.
    EXPECT_EQ(GetModuleFileName(nullptr, cut, 5), 5u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(cut), std::u16string(full, 4));
}

// The folder is named after the process id, so tests of one process reuse it. TearDown must remove
// it, or a marker left by one test would satisfy the next one's wait.
class StartProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ce-process-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        marker = dir / "ran";
        script = dir / "Prog";
        // The temporary stream closes here, before the script is started: Linux refuses to execute
        // a file that is still open for writing.
        std::ofstream(script) << "#!/bin/sh\necho ran > '" << marker.string() << "'\n";
        chmod(script.c_str(), 0755);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Polls up to 200 times 10 ms, about two seconds, and returns at the first sighting.
    bool WaitForMarker() {
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists(marker))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::filesystem::path dir, marker, script;
};

TEST_F(StartProgram, RunsTheImageWithItsExeDropped) {
    PROCESS_INFORMATION info{};
    // Only "Prog" exists on disk, so starting "Prog.exe" can succeed only if the suffix is
    // dropped.
    std::u16string image = ce::PathFromHost(script.string() + ".exe");
    ASSERT_TRUE(CreateProcess(image.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                              nullptr, nullptr, nullptr, &info));
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_TRUE(WaitForMarker());
}

TEST_F(StartProgram, AFinishedProgramIsCollected) {
    PROCESS_INFORMATION info{};
    std::u16string image = ce::PathFromHost(script.string());
    ASSERT_TRUE(CreateProcess(image.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                              nullptr, nullptr, nullptr, &info));
    ASSERT_TRUE(WaitForMarker());
    // Once collected, the process is gone from /proc rather than left a zombie.
    const std::filesystem::path entry = "/proc/" + std::to_string(info.dwProcessId);
    bool gone = false;
    // The marker appears before the shell has exited, so this waits again, up to about three
    // seconds. A zombie would keep its /proc entry.
    for (int i = 0; i < 300 && !gone; ++i) {
        gone = !std::filesystem::exists(entry);
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

TEST_F(StartProgram, AMissingImageFailsAtOnce) {
    std::u16string image = ce::PathFromHost((dir / "Absent").string());
    SetLastError(0);
    EXPECT_FALSE(CreateProcess(image.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                               nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A folder is no program either.
    std::u16string folder = ce::PathFromHost(dir.string());
    EXPECT_FALSE(CreateProcess(folder.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, nullptr, nullptr));
}

} // namespace
