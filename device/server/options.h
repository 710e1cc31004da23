#pragma once
// The command line of ce-device.

#include <optional>
#include <string>
#include <vector>

namespace device {

struct ServerArgs {
    bool help = false;
    bool headless = false;
    int scale = 0; // 0: the largest that fits the desktop, at least 2
    std::string root;
    std::string socket;
    bool automation = true; // --no-automation: no client may drive the device
    // A descriptor to write one byte to (and close) once programs can connect.
    int readyFd = -1;
    // How long a shown window waits for its first frame before it shows.
    int firstFrameMs = 250;
};

// The parsed arguments, or the reason they are wrong.
struct ParsedArgs {
    std::optional<ServerArgs> args;
    std::string error;
};
ParsedArgs ParseServerArgs(const std::vector<std::string>& argv);
std::string ServerUsage();

// --root when given; else $CE_DEVICE_ROOT, $XDG_DATA_HOME/ce-device or
// ~/.local/share/ce-device.
std::string DefaultDeviceRoot();

} // namespace device
