#include "device/server/desktop_window.h"

#include "platform/link/device_socket.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace device {

bool DisplayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* s = std::getenv(v); s && *s)
            return true;
    return false;
}

namespace {

// The module stays loaded until the process ends: SDL keeps handlers and
// threads of the libraries it opened that must not lose their code.
void* LoadWindowModule(std::string* error) {
    const std::string path = ce::wire::ExecutableDirectory() + "/" + kWindowModuleName;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        module = ::dlopen(kWindowModuleName, RTLD_NOW | RTLD_LOCAL); // an installed copy
    if (!module && error)
        *error = ::dlerror();
    return module;
}

} // namespace

std::unique_ptr<DesktopWindow> OpenDesktopWindow(Server& server, int scale, std::string* error) {
    void* module = LoadWindowModule(error);
    if (!module)
        return nullptr;
    auto open = reinterpret_cast<OpenWindowEntry>(::dlsym(module, kOpenWindowSymbol));
    if (!open) {
        if (error)
            *error = std::string(kWindowModuleName) + " has no " + kOpenWindowSymbol;
        return nullptr;
    }
    return std::unique_ptr<DesktopWindow>(open(server, scale, error));
}

WindowOpening::WindowOpening(Server& server, int scale)
    : server_(server), done_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this, scale] {
        window_ = OpenDesktopWindow(server_, scale, &error_);
        const std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write(done_, &one, sizeof one);
    });
}

WindowOpening::~WindowOpening() {
    if (thread_.joinable())
        thread_.join();
    if (done_ >= 0)
        ::close(done_);
}

std::unique_ptr<DesktopWindow> WindowOpening::Finish(std::string* error) {
    if (thread_.joinable())
        thread_.join();
    if (!window_) {
        if (error)
            *error = error_;
        return nullptr;
    }
    window_->Attach();
    return std::move(window_);
}

} // namespace device
