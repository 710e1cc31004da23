#pragma once
// A command run through the shell as a person types it, with what it printed.

#include <string>

namespace velmo_testing {

struct CommandRun {
    int status = -1; // the exit code; -1 when it did not run or did not exit
    std::string out;
};
CommandRun RunCommand(const std::string& command);

} // namespace velmo_testing
