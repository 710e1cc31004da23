#pragma once
// The device's screen in a desktop window. The window's code and the desktop
// libraries it needs live in modules of their own beside ce-device, loaded
// only when a window is wanted, so a headless device never maps them: on an X
// server libce-device-x11 (Xlib, its shared memory and RENDER), elsewhere, or
// when an SDL video driver is asked for, libce-device-window (SDL2 and what
// that pulls in).

#include "device/server/server.h"

#include <future>
#include <memory>
#include <string>
#include <thread>

namespace device {

class DesktopWindow : public Presentation {
public:
    // Becomes the server's presentation (on the server's thread).
    virtual void Attach() = 0;
    // Runs until the server is asked to quit or the window is closed.
    virtual void Run() = 0;
};

// Whether a desktop window can be tried at all (a display is named, or an SDL
// video driver is chosen explicitly).
bool DisplayAvailable();

// Loads the window module and opens the window; nullptr (with `error`) when
// the module or the display cannot be had. scale 0: the largest that fits.
std::unique_ptr<DesktopWindow> OpenDesktopWindow(Server& server, int scale, std::string* error);

// Opening a window takes milliseconds (the desktop libraries load, the
// display is set up): it runs on a thread of its own while the device already
// serves its programs, so that a program started with the device has painted
// its window by the time the desktop window shows. The thread touches nothing
// of the server but its screen size.
class WindowOpening {
public:
    // Starts at once with the part that needs nothing of the device, the
    // longest: loading the window's module. The window opens once Open
    // names the server.
    explicit WindowOpening(int scale);
    // Let go of before the server it was given.
    ~WindowOpening();
    void Open(Server& server);
    // Readable once the window is open or has failed.
    int fd() const { return done_; }
    // Waits for the thread; the window, attached to the server, or nullptr
    // (with `error`).
    std::unique_ptr<DesktopWindow> Finish(std::string* error);

private:
    std::promise<Server*> server_;
    bool given_ = false;
    int done_ = -1;
    std::unique_ptr<DesktopWindow> window_;
    std::string error_;
    std::thread thread_;
};

// The module's one entry point, looked up by this name.
using OpenWindowEntry = DesktopWindow* (*)(Server& server, int scale, std::string* error);
inline constexpr const char* kOpenWindowSymbol = "ce_device_open_window";
inline constexpr const char* kWindowModuleName = "libce-device-window.so";
// On an X server the window needs nothing but Xlib: a module of its own,
// tried first unless an SDL video driver is asked for.
inline constexpr const char* kOpenX11WindowSymbol = "ce_device_open_x11_window";
inline constexpr const char* kX11WindowModuleName = "libce-device-x11.so";

} // namespace device
