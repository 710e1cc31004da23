#pragma once
// The settings file, calcSettings.dat in the program directory: everything the
// calculator remembers between runs. UTF-16 little-endian text without a
// byte-order mark, CR LF line ends, a fixed sequence of sections and keys that
// is written in order and read back in the same order.

#include <string_view>
#include <vector>

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "engine/calculator_engine.h"
#include "platform/types.h"

// Writes the whole file from the settings, the exchanger, whether the display
// is in exchanger mode, and the calculator engine. The file is replaced only
// once every line has reached the storage: on any failure the system error is
// shown (ShowSystemError) and the file that was there stays as it was. True
// when the new file is in place.
bool SaveSettingsFile(const AppSettings& settings, const Exchanger& exchanger, bool exchangerMode,
                      const CalculatorEngine& engine, std::u16string_view path);

// The bytes SaveSettingsFile writes for these objects, for a tool that must
// know what the calculator would write without writing anything.
std::vector<unsigned char> SettingsFileBytes(const AppSettings& settings,
                                             const Exchanger& exchanger, bool exchangerMode,
                                             const CalculatorEngine& engine);

// Reads the file back into the same objects, in the file's order, up to the
// first line that does not fit: what was read before it is kept, everything
// else keeps its current value. A missing or unreadable file changes nothing
// and shows nothing. Values outside what the program can use are limited on
// the way in (see settings_reader.cpp), so nothing read can reach outside the
// currency table, the skins or the colour schemes, or put the engine into a
// state its keys could never reach.
void LoadSettingsFile(AppSettings& settings, Exchanger& exchanger, bool& exchangerMode,
                      CalculatorEngine& engine, std::u16string_view path);

// The view and calculator as after a fresh start: the large skin (Size 1) at
// its home position, calculator mode, the engine reset.
void ResetStartupState(AppSettings& settings, bool& exchangerMode, CalculatorEngine& engine);

// The system's text for an error number (0: the calling thread's last error)
// in a box titled "Error".
void ShowSystemError(DWORD code);
