#pragma once
// The programs the device's end-to-end tests run, found beside the test
// program, and ce-ctl run on a device as a person types it.

#include "common/testing/command.h"
#include "platform/link/device_socket.h"

#include <string>

namespace peers {

inline std::string Program(const char* name) {
    return ce::wire::ExecutableDirectory() + "/" + name;
}

enum class CtlErrors { Dropped, Kept };
// What ce-ctl printed with these arguments on the device at `socket`, and its
// exit code; its complaints kept with what it printed, or dropped.
inline velmo_testing::CommandRun Ctl(const std::string& socket, const std::string& args,
                                     CtlErrors errors = CtlErrors::Dropped) {
    return velmo_testing::RunCommand(Program("ce-ctl") + " --socket " + socket + " " + args +
                                     (errors == CtlErrors::Kept ? " 2>&1" : " 2>/dev/null"));
}

} // namespace peers
