/*
 * Runs a command through popen and gathers its standard output; standard error is left out unless
 * the command redirects it.
 */
#include "common/testing/command.h"

#include <cstdio>
#include <sys/wait.h>

namespace velmo_testing {

CommandRun RunCommand(const std::string& command) {
    CommandRun r;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    // Zero means end of output or a read error.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace velmo_testing
