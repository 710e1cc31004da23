#pragma once
// New reference rates that velmo-rates hands a running calculator: the
// calculator puts them into its table with the rule velmo-rates uses, so its
// next save writes them instead of the table it read at its start.

#include "platform/windows.h"

#include <cstdint>

// UM_TAKE_RATES: the hand-over file `number` names beside the settings file.
// Taken only when this calculator removes the file: velmo-rates withdraws a
// hand-over by removing it first, and then nothing here changes.
void TakeHandedRates(HWND hwnd, std::uint32_t number);
// Whether the settings window is open: its pages hold the rates they show and
// would store them back at their ok, so rates that come meanwhile wait.
void SetRatesWaitForSettings(HWND hwnd, bool wait);
