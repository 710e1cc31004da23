// The entry point of the X11 window module that ce-device loads when it shows
// a window on an X server (see desktop_window.h).
#include "device/server/x11_window.h"

extern "C" __attribute__((visibility("default"))) device::DesktopWindow*
ce_device_open_x11_window(device::Server& server, int scale, std::string* error) {
    return device::X11Window::OpenDetached(server, scale, error).release();
}
