#pragma once
// What the main window does with a key code that a tap on the face produced.
// A few keys belong to the window itself; every other code is a calculator or
// exchanger key.

#include <cstdint>

// The main window's own keys.
constexpr std::int32_t KeyNone = 0;
constexpr std::int32_t KeyExchanger = 10;
constexpr std::int32_t KeySettings = 11;
constexpr std::int32_t KeyProperties = 12;
constexpr std::int32_t KeyTitleStrip = 13;
constexpr std::int32_t KeySize = 14;
constexpr std::int32_t KeyClose = 15;

enum class KeyRoute {
    Nothing,         // released off the key
    ToggleExchanger, // EXC
    PostSettings,    // Set: the settings window on its first tab
    PostSettingsTab, // window icon: the settings window on Properties
    PostFrontOrResize,
    CloseRequest,
    ToExchanger, // any other code, exchanger mode on
    ToEngine,    // any other code, calculator mode
};

KeyRoute RouteKey(std::int32_t code, bool exchangerMode);

// Runs the key dispatch on the main window.
void DispatchKey(std::int32_t code);
