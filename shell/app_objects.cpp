// The process-wide objects, constructed before the main window exists and in
// this order: the engine reads its tax rate from the settings.

#include "shell/velmo_app.h"

AppSettings Settings;
CalculatorEngine Engine(Settings.TaxRate);
Exchanger Exchange(Settings);
DisplayPanel Panel;

HINSTANCE Instance = nullptr;
HWND MainWindow = nullptr;
std::u16string ProgramDirectory;
HWND LauncherWindow = nullptr;
bool ShowAtStart = false;
bool StartedLauncher = false;
bool LargeSkinAttached = false;
int SettingsInitialTab = 0;
