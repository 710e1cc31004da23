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

// A module stays loaded until the process ends: SDL keeps handlers and
// threads of the libraries it opened that must not lose their code.
void* LoadModule(const char* name, std::string* error) {
    const std::string path = ce::wire::ExecutableDirectory() + "/" + name;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        module = ::dlopen(name, RTLD_NOW | RTLD_LOCAL); // an installed copy
    // dlerror describes the latest failure, so when both attempts fail the message is about the
    // installed copy, not the one beside the executable.
    if (!module && error)
        *error = ::dlerror();
    return module;
}

std::unique_ptr<DesktopWindow> OpenFrom(const char* moduleName, const char* symbol, Server& server,
                                        int scale, std::string* error) {
    void* module = LoadModule(moduleName, error);
    if (!module)
        return nullptr;
    auto open = reinterpret_cast<OpenWindowEntry>(::dlsym(module, symbol));
    if (!open) {
        if (error)
            *error = std::string(moduleName) + " has no " + symbol;
        return nullptr;
    }
    return std::unique_ptr<DesktopWindow>(open(server, scale, error));
}

// The window straight on the X server, unless an SDL video driver is asked for.
bool WantsX11Window() {
    const char* x = std::getenv("DISPLAY");
    const char* sdl = std::getenv("SDL_VIDEODRIVER");
    return x && *x && !(sdl && *sdl);
}

// The module OpenDesktopWindow tries first, loaded ahead of it: it stays
// loaded, and OpenDesktopWindow then finds it at once.
void LoadFirstModule() {
    LoadModule(WantsX11Window() ? kX11WindowModuleName : kWindowModuleName, nullptr);
}

} // namespace

std::unique_ptr<DesktopWindow> OpenDesktopWindow(Server& server, int scale, std::string* error) {
    if (WantsX11Window()) {
        std::string why;
        if (auto w = OpenFrom(kX11WindowModuleName, kOpenX11WindowSymbol, server, scale, &why))
            return w;
    }
    return OpenFrom(kWindowModuleName, kOpenWindowSymbol, server, scale, error);
}

WindowOpening::WindowOpening(int scale) : done_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this, scale, server = server_.get_future()]() mutable {
        LoadFirstModule();
        if (Server* s = server.get())
            window_ = OpenDesktopWindow(*s, scale, &error_);
        const std::uint64_t one = 1;
        [[maybe_unused]] auto w = ::write(done_, &one, sizeof one);
    });
}

void WindowOpening::Open(Server& server) {
    given_ = true;
    server_.set_value(&server);
}

WindowOpening::~WindowOpening() {
    if (!given_)
        server_.set_value(nullptr); // the device ends before it served: no window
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
