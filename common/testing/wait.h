#pragma once
// Waiting for a state a test needs (a window, a file, a pixel, an ended
// program) instead of for a time: asked again and again, paced, up to a bound.

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace velmo_testing {

using namespace std::chrono_literals;

// True once `done` says so; false when it still does not at the timeout.
// `pace` is only how often it is asked.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms,
               std::chrono::milliseconds pace = 10ms);

// The wait status (as waitpid gives it) of a child once it has ended, or
// nothing when it still runs at the timeout.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

// A wait status as a shell tells it: the exit code, or 128 and the signal.
int ExitCode(int status);

} // namespace velmo_testing
