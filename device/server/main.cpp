// ce-device: the handheld as a program of its own. Programs connect to its
// socket and share its screen; it shows that screen in a desktop window, or
// runs headless for tests and automation.

#include "common/program_info.h"
#include "device/server/desktop_window.h"
#include "device/server/options.h"
#include "device/server/server.h"
#include "device/server/shell_text.h"
#include "device/server/start_menu.h"
#include "device/server/startup.h"
#include "platform/kernel/host_path.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM end the device the orderly way: the programs are asked to
// close, and the socket file goes.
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
    // Blocked before any thread starts (the fonts', the window's), so that
    // every thread leaves the quit signals to the loop's descriptor.
    const int signals = QuitSignals();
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
    // The window opens while the device already serves (see WindowOpening),
    // its module loading from here on: loading the desktop libraries is the
    // longest part of the start. It shows only with the first composed frame
    // in it.
    std::unique_ptr<device::WindowOpening> opening;
    if (!a.headless) {
        if (!device::DisplayAvailable())
            std::fprintf(stderr, "ce-device: no display, running headless\n");
        else
            opening = std::make_unique<device::WindowOpening>(a.scale);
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
    if (!ec)
        std::filesystem::create_directories(device::RootStartMenuFolder(root), ec);
    if (ec)
        std::fprintf(stderr, "ce-device: cannot create the device root %s: %s\n", root.c_str(),
                     ec.message().c_str());

    // The shell's fonts load while the device already listens and serves; the
    // bars get their text when they have arrived.
    const int fontsReady = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fontsReady >= 0)
        device::LoadShellFontsInBackground(fontsReady);

    device::ServerConfig config;
    config.root = ce::PathFromHost(root);
    config.automation = a.automation;
    config.firstFrameWaitMs = static_cast<std::uint64_t>(a.firstFrameMs);
    device::Server server(config);
    // The opening's window refers to the server: let go of before it.
    struct ClosedFirst {
        std::unique_ptr<device::WindowOpening>& opening;
        ~ClosedFirst() { opening.reset(); }
    } closedFirst{opening};
    bool opened = false;
    if (opening) {
        opening->Open(server);
        const int done = ::dup(opening->fd());
        server.AddFd(done, [done, &opened] {
            std::uint64_t n;
            [[maybe_unused]] auto r = ::read(done, &n, sizeof n);
            opened = true;
        });
    }
    if (auto error = server.Listen(socketPath)) {
        std::fprintf(stderr, "ce-device: %s\n", error->c_str());
        return 1;
    }
    // The Start menu: the person's shortcuts in the root, then those
    // installed with the device.
    if (device::Shell* shell = server.shell()) {
        std::vector<std::string> folders{device::RootStartMenuFolder(root)};
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            for (std::string& f : device::InstalledStartMenuFolders(self.string()))
                folders.push_back(std::move(f));
        shell->SetStartMenu(std::move(folders), [socketPath](const std::string& program) {
            return device::StartProgram(program, socketPath);
        });
    }

    // A signal is the handheld switched off: the programs close first. (Read
    // it, or it would wake the loop again and again.)
    server.AddFd(signals, [&server, signals] {
        signalfd_siginfo info;
        [[maybe_unused]] auto n = ::read(signals, &info, sizeof info);
        server.Shutdown();
    });
    if (fontsReady >= 0) {
        server.AddFd(fontsReady, [&server, fontsReady] {
            std::uint64_t n;
            [[maybe_unused]] auto r = ::read(fontsReady, &n, sizeof n);
            if (device::ShellFont::AdoptLoaded() && server.shell())
                server.shell()->Repaint();
        });
    }

    // Whoever started the device may connect from now on.
    if (a.readyFd >= 0) {
        const char ready = 1;
        [[maybe_unused]] auto w = ::write(a.readyFd, &ready, 1);
        ::close(a.readyFd);
    }

    // The programs of the Startup folder connect once the loop below runs.
    device::RunStartup(root, socketPath);

    auto serveHeadless = [&server](const bool& until) {
        while (!server.QuitRequested() && !until) {
            server.Process(server.NextTimeoutMs());
            server.Compose();
        }
    };
    if (opening) {
        serveHeadless(opened);
        std::string error;
        std::unique_ptr<device::DesktopWindow> presenter = opening->Finish(&error);
        if (presenter) {
            presenter->Run();
            return 0;
        }
        if (!server.QuitRequested())
            std::fprintf(stderr, "ce-device: no desktop window (%s), running headless\n",
                         error.c_str());
    }
    const bool never = false;
    serveHeadless(never);
    return 0;
}
