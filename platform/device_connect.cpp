// Reaching the ce-device program over its socket is the socket transport's
// part; until a program is built with it, there is no device to reach and the
// program runs without a screen.

#include "platform/device_link.h"

namespace ce {

std::shared_ptr<DeviceLink> ConnectToDevice() { return nullptr; }

} // namespace ce
