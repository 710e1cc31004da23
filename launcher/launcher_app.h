#pragma once
// The resident launcher: one window, which is both the 16 x 16 icon beside
// the input-panel button and the owner of the notification icon. Its state,
// what the taps, the menu and the exit question need, is one object, App.

#include <string>

#include "launcher/launcher_timers.h"
#include "platform/windows.h"

struct LauncherApp {
    HINSTANCE LauncherInstance = nullptr;
    HWND LauncherWindow = nullptr;
    // The launcher's own directory, with its trailing separator: the
    // calculator is started from here.
    std::u16string LauncherDirectory;
    HWND SipButtonWindow = nullptr;
    WNDPROC SipButtonPreviousProc = nullptr;
    NOTIFYICONDATA NotifyIcon{};
    bool MenuOpen = false;
    bool ExitQuestionOpen = false;
    bool StartedCalculatorForPage = false;
    int PendingTab = 0;

    // Everything as at the program's start (for tests that start it again).
    void Reset() { *this = LauncherApp{}; }
};

extern LauncherApp App;

// Where the icon window sits: on the menu bar, just left of the input-panel
// button, and where the menu's bottom-right corner goes.
constexpr int IconWindowLeft = 188;
constexpr int IconWindowTop = 298;
constexpr int IconWindowSize = 16;
constexpr int MenuCornerX = 188;
constexpr int MenuCornerY = 301;

// Menu commands.
constexpr UINT CommandOpen = 40106;
constexpr UINT CommandProperties = 40104;
constexpr UINT CommandAbout = 40109;
constexpr UINT CommandExit = 40105;

// Settings tabs the menu opens.
constexpr int PropertiesTab = 2;
constexpr int AboutTab = 3;

// Resources.
constexpr int IconLauncherClass = 101;
constexpr int IconNotify = 102;
constexpr int BitmapIconWindow = 103;

// The program: single copy, the window, the icon, the message loop.
int LauncherMain(HINSTANCE instance);
// Its parts: the entry up to the message loop (the launcher window, or null
// when another launcher runs or the window cannot be made), and the clean-up
// after it.
HWND StartLauncher(HINSTANCE instance);
void EndLauncher();

// The launcher window's procedure and its parts.
LRESULT CALLBACK LauncherWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void HookSipButton();
void UnhookSipButton();
