// The entry point of the window module that ce-device loads when it shows a
// window (see desktop_window.h).
#include "device/server/presenter.h"

extern "C" __attribute__((visibility("default"))) device::DesktopWindow*
ce_device_open_window(device::Server& server, int scale, std::string* error) {
    return device::Presenter::OpenDetached(server, scale, error).release();
}
