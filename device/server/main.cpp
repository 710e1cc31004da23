// ce-device: the handheld as a program of its own. Programs connect to its
// socket and share its screen; it shows that screen in a desktop window, or
// runs headless for tests and automation.

#include "common/program_info.h"
#include "device/server/options.h"
#include "device/server/presenter.h"
#include "device/server/server.h"
#include "device/server/startup.h"
#include "platform/kernel/host_path.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM end the device the orderly way (the socket file goes).
int QuitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // Every window's surface is a descriptor the device keeps: allow as many as
    // the system lets this user have.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (AsksForVersion(argc, argv)) {
        PrintVersion("ce-device");
        return 0;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    device::ParsedArgs parsed = device::ParseServerArgs(args);
    if (!parsed.args) {
        std::fprintf(stderr, "ce-device: %s\n\n%s", parsed.error.c_str(),
                     device::ServerUsage().c_str());
        return 2;
    }
    const device::ServerArgs& a = *parsed.args;
    if (a.help) {
        std::fputs(device::ServerUsage().c_str(), stdout);
        return 0;
    }

    std::string socketPath = a.socket;
    if (socketPath.empty()) {
        socketPath = ce::wire::SocketPath();
        if (!std::getenv("CE_DEVICE") || !*std::getenv("CE_DEVICE")) {
            if (auto problem =
                    ce::wire::CheckPrivateDirectory(ce::wire::DefaultSocketDirectory(), true)) {
                std::fprintf(stderr, "ce-device: %s\n", problem->c_str());
                return 1;
            }
        }
    }
    const std::string root = a.root.empty() ? device::DefaultDeviceRoot() : a.root;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(root) / "Windows" / "StartUp", ec);
    if (ec)
        std::fprintf(stderr, "ce-device: cannot create the device root %s: %s\n", root.c_str(),
                     ec.message().c_str());

    device::ServerConfig config;
    config.root = ce::PathFromHost(root);
    device::Server server(config);
    if (auto error = server.Listen(socketPath)) {
        std::fprintf(stderr, "ce-device: %s\n", error->c_str());
        return 1;
    }
    server.AddFd(QuitSignals(), [&server] { server.RequestQuit(); });

    std::unique_ptr<device::Presenter> presenter;
    if (!a.headless) {
        if (!device::DisplayAvailable()) {
            std::fprintf(stderr, "ce-device: no display, running headless\n");
        } else {
            std::string error;
            presenter = device::Presenter::Open(server, a.scale, &error);
            if (!presenter)
                std::fprintf(stderr, "ce-device: no desktop window (%s), running headless\n",
                             error.c_str());
        }
    }

    // The programs of the Startup folder connect once the loop below runs.
    device::RunStartup(root, socketPath);

    if (presenter) {
        presenter->Run();
    } else {
        while (!server.QuitRequested()) {
            server.Process(server.NextTimeoutMs());
            server.Compose();
        }
    }
    return 0;
}
