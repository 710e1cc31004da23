#pragma once
// The shortcut in the device's Startup folder that starts the calculator
// with the device: one line of 8-bit characters naming the executable.

#include <string>
#include <string_view>

#include "currency/app_settings.h"

// `17#"` + the program directory + `Velmo.exe"` in UTF-8, which the device
// reads its paths in (an ASCII folder gives one byte a character); no
// byte-order mark, no line end, no terminating zero.
std::string StartupShortcutBytes(std::u16string_view programDir);

// Creates or replaces the file whole, never writing through a link planted at
// its name; false when it could not be written.
bool WriteStartupShortcut(std::u16string_view path, std::u16string_view programDir);
// Whether the file is there and starts the calculator of programDir: a
// shortcut of another copy, or one the device cannot read, is not this one's.
bool StartupShortcutRegistered(std::u16string_view path, std::u16string_view programDir);
void DeleteStartupShortcut(std::u16string_view path);

// Asks the device the program is connected to for its Startup folder (made
// when missing) and keeps the shortcut's path in the settings. Run once the
// program has its device: before that the folder would be the one of the
// environment's default root.
void LocateStartupShortcut(AppSettings& settings);
