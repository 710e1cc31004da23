// The launcher's entry: one copy per device, its window, its icon, and the
// message loop until it is closed.

#include "launcher/launcher_app.h"

#include "common/messages.h"
#include "common/window_ids.h"

// Starts the launcher, or brings forward one already running, then pumps messages until its window
// is destroyed. StartLauncher fills the shared globals in order: instance, window, button hook,
// notification icon. LauncherMain runs the loop only when that yields a window, and EndLauncher
// frees the icon afterwards.
static HWND WithOwnedWindows(HWND hwnd)
{
    return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) | 1);
}

static bool RegisterLauncherClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.style = 0;
    wc.lpfnWndProc = LauncherWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IconLauncherClass));
    wc.hCursor = nullptr;
    // A system colour index stands in for a brush here, and the + 1 keeps index 0 distinct from a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = LauncherClass;
    return RegisterClass(&wc) != 0;
}

static void AddNotifyIcon(HWND hwnd)
{
    NotifyIcon = NOTIFYICONDATA{};
    NotifyIcon.cbSize = sizeof(NOTIFYICONDATA);
    NotifyIcon.hWnd = hwnd;
    NotifyIcon.uID = LauncherIconId;
    NotifyIcon.uFlags = NIF_MESSAGE | NIF_ICON;
    NotifyIcon.uCallbackMessage = UM_ICON_NOTIFY;
    NotifyIcon.hIcon = static_cast<HICON>(
        LoadImage(LauncherInstance, MAKEINTRESOURCE(IconNotify), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    Shell_NotifyIcon(NIM_ADD, &NotifyIcon);
}

HWND StartLauncher(HINSTANCE instance)
{
    LauncherInstance = instance;
    HWND running = FindWindow(LauncherClass, nullptr);
    if (running != nullptr) {
        SetForegroundWindow(WithOwnedWindows(running));
        return nullptr;
    }

    RegisterLauncherClass(instance);
    // WM_CREATE runs inside this call, before LauncherWindow is assigned; the WM_CLOSE it may post
    // waits for the message loop.
    LauncherWindow = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, LauncherClass, nullptr,
                                    WS_POPUP, IconWindowLeft, IconWindowTop, IconWindowSize, IconWindowSize,
                                    nullptr, nullptr, instance, nullptr);
    if (LauncherWindow == nullptr)
        return nullptr;

    // Needs LauncherWindow set, since the hooked procedure posts to it.
    HookSipButton();
    AddNotifyIcon(LauncherWindow);
    ShowWindow(LauncherWindow, SW_HIDE);
    // The hook reports only later changes, so the button's present state is read once; with no
    // button the icon window stays hidden.
    bool buttonShown = SipButtonWindow != nullptr && IsWindowVisible(SipButtonWindow);
    SendMessage(LauncherWindow, buttonShown ? UM_SHOW_ICON_WINDOW : UM_HIDE_ICON_WINDOW, 0, 0);
    return LauncherWindow;
}

void EndLauncher()
{
    if (NotifyIcon.hIcon != nullptr)
        DestroyIcon(NotifyIcon.hIcon);
    // Cleared so that a second call destroys nothing.
    NotifyIcon.hIcon = nullptr;
}

int LauncherMain(HINSTANCE instance)
{
    if (StartLauncher(instance) == nullptr)
        return 0;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EndLauncher();
    return int(msg.wParam);
}
