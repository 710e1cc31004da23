/*
 * Turns the command line into one device command, connects to the socket and runs it, in that
 * order, so help and bad usage need no device. The exit code is 2 when parsing fails, 1 when the
 * socket's folder is refused or the connection fails, and otherwise 0 for help or what Run
 * returns.
 */
#include "tools/ce-ctl/ctl.h"

int main(int argc, char** argv) {
    ctl::Parsed p = ctl::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!p.command) {
        std::fprintf(stderr, "ce-ctl: %s\n\n%s", p.error.c_str(), ctl::Usage().c_str());
        return 2;
    }
    if (p.command->verb == ctl::Verb::Help) {
        std::fputs(ctl::Usage().c_str(), stdout);
        return 0;
    }
    if (p.command->socket.empty()) {
        // The default socket only in a folder nobody else can enter, as for programs.
        if (auto problem = ce::wire::CheckDefaultSocketDirectory(false)) {
            std::fprintf(stderr, "ce-ctl: %s\n", problem->c_str());
            return 1;
        }
    }
    const std::string socket =
        p.command->socket.empty() ? ce::wire::SocketPath() : p.command->socket;
    std::string error;
    auto session = automation::Session::Connect(socket, &error);
    if (!session) {
        std::fprintf(stderr, "ce-ctl: %s\n", error.c_str());
        return 1;
    }
    return ctl::Run(*p.command, *session, stdout, stderr);
}
