#include "storage/settings_file.h"

void ResetStartupState(AppSettings& settings, bool& exchangerMode, CalculatorEngine& engine) {
    settings.Size = 1;
    settings.Left = 78;
    settings.Top = 72;
    exchangerMode = false;
    engine.Reset();
}
