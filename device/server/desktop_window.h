#pragma once
// The device's screen in a desktop window. The window's code and the desktop
// libraries it needs (SDL2 and what that pulls in) live in a module of their
// own beside ce-device, loaded only when a window is wanted: a headless
// device never maps them.

#include "device/server/server.h"

#include <memory>
#include <string>

namespace device {

class DesktopWindow : public Presentation {
public:
    // Runs until the server is asked to quit or the window is closed.
    virtual void Run() = 0;
};

// Whether a desktop window can be tried at all (a display is named, or an SDL
// video driver is chosen explicitly).
bool DisplayAvailable();

// Loads the window module and opens the window; nullptr (with `error`) when
// the module or the display cannot be had. scale 0: the largest that fits.
std::unique_ptr<DesktopWindow> OpenDesktopWindow(Server& server, int scale, std::string* error);

// The module's one entry point, looked up by this name.
using OpenWindowEntry = DesktopWindow* (*)(Server& server, int scale, std::string* error);
inline constexpr const char* kOpenWindowSymbol = "ce_device_open_window";
inline constexpr const char* kWindowModuleName = "libce-device-window.so";

} // namespace device
