// The launcher's process-wide state, from start to exit.

#include "launcher/launcher_app.h"

HINSTANCE LauncherInstance = nullptr;
HWND LauncherWindow = nullptr;
std::u16string LauncherDirectory;
HWND SipButtonWindow = nullptr;
WNDPROC SipButtonPreviousProc = nullptr;
NOTIFYICONDATA NotifyIcon{};
bool MenuOpen = false;
bool ExitQuestionOpen = false;
bool StartedCalculatorForPage = false;
int PendingTab = 0;
