#pragma once
// The Startup folder: at start the device runs every shortcut in
// <root>/Windows/StartUp, as the handheld's shell does. A shortcut is one line,
// a number, '#', and the program's path, quoted or not ("17#\"/apps/Velmo.exe\"").

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace device {

// The program a shortcut names, with a trailing ".exe" dropped (programs carry
// no extension here); empty when the text is not a shortcut.
std::optional<std::string> ParseShortcut(std::string_view contents);

// The programs of the Startup folder, in the order of their file names.
std::vector<std::string> StartupPrograms(const std::string& root);

// Starts a program as the handheld's shell does, with CE_DEVICE naming this
// device's socket, detached from the device (no shell, no PATH search). False
// when it cannot be run.
bool StartProgram(const std::string& program, const std::string& socketPath);

// Starts each, with CE_DEVICE naming this device's socket, detached from the
// device (no shell, no PATH search). Says on stderr which could not be started.
void RunStartup(const std::string& root, const std::string& socketPath);

} // namespace device
