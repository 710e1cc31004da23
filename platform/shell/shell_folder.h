#pragma once
// The shell's special folders. They live under the device's root folder: the
// root the device reports once a device answers the question (see
// SetDeviceRootResolver), otherwise the folder named by the environment
// variable CE_DEVICE_ROOT, else $XDG_DATA_HOME/ce-device, else
// ~/.local/share/ce-device.

#include "platform/types.h"

#include <functional>
#include <optional>
#include <string>

constexpr DWORD MAX_PATH = 260;

// Folder identifiers.
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000B;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;

// Writes the folder's path (no trailing '/') into path, which holds MAX_PATH
// characters. With create, the folder and every missing folder above it are
// made; without, the path is given whether or not the folder exists. FALSE for
// an unknown folder (ERROR_INVALID_PARAMETER), a path that does not fit
// (ERROR_FILENAME_EXCED_RANGE) or a folder that could not be made.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

namespace ce {

// The device's root folder as it answers when asked; std::nullopt when no
// device can be reached, which leaves the environment's answer.
using DeviceRootResolver = std::function<std::optional<std::u16string>()>;

// Installed by the device connection; an empty function removes it. Returns
// the resolver it replaces.
DeviceRootResolver SetDeviceRootResolver(DeviceRootResolver resolver);

// The root folder the special folders are under, without a trailing '/'.
std::u16string DeviceRoot();

} // namespace ce
