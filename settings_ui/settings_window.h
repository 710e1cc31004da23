#pragma once
// The settings window: one full-screen dialog with a tab for each page and
// no Cancel. Its ok has the pages store what they edit and writes the
// settings file.

#include "platform/windows.h"
#include "settings_ui/settings_ids.h"

// Tabs, by index.
constexpr int TabSettings = 0;
constexpr int TabCurrencies = 1;
constexpr int TabProperties = 2;
constexpr int TabAbout = 3;
constexpr int TabCount = 4;

// The procedure of template TemplateSettingsWindow; the window opens on the
// tab App.SettingsInitialTab names (app/velmo_state.h).
BOOL CALLBACK SettingsWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// There is only ever one settings window: a request while it is open brings
// it to the front on that tab (true). False when none is open.
bool FrontSettingsWindow(int tab);
