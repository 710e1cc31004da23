/*
 * Polls a condition against a steady-clock deadline, and waits for a child process with the same
 * loop.
 */
#include "common/testing/wait.h"

#include <sys/wait.h>
#include <thread>

namespace velmo_testing {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds pace) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // Checked only after a failed ask, so done runs at least once even with a zero timeout.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(pace);
    }
    return true;
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    std::optional<int> ended;
    WaitUntil(
        [&] {
            int status = 0;
            // A match also reaps the child, so its status can be fetched only once.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                ended = status;
            return ended.has_value();
        },
        timeout, 5ms);
    return ended;
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace velmo_testing
