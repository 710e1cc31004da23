/*
 * Overwrites size, position and mode in the caller's objects; other settings stay.
 */
#include "storage/settings_file.h"

void ResetStartupState(AppSettings& settings, bool& exchangerMode, CalculatorEngine& engine) {
    settings.Size = 1;
    settings.Left = HomeLeft;
    settings.Top = HomeTop;
    exchangerMode = false;
    engine.Reset();
}
