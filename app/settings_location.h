#pragma once
// The running calculator's settings file (see storage/settings_location.h for
// where it goes).

#include "storage/settings_location.h"

#include <string>

// Decided at the first use from the program's folder, the same for every
// later load and save: the main window's and the settings window's.
std::u16string SettingsFilePath();
