// The launcher's entry: one copy per device, its window, its icon, and the
// message loop until it is closed.

#include "launcher/launcher_app.h"

#include "common/messages.h"
#include "common/single_copy.h"
#include "common/window_ids.h"

static bool RegisterLauncherClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = 0;
    wc.lpfnWndProc = LauncherWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IconLauncherClass));
    wc.hCursor = nullptr;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = LauncherClass;
    return RegisterClass(&wc) != 0;
}

static void AddNotifyIcon(HWND hwnd) {
    App.NotifyIcon = NOTIFYICONDATA{};
    App.NotifyIcon.cbSize = sizeof(NOTIFYICONDATA);
    App.NotifyIcon.hWnd = hwnd;
    App.NotifyIcon.uID = LauncherIconId;
    App.NotifyIcon.uFlags = NIF_MESSAGE | NIF_ICON;
    App.NotifyIcon.uCallbackMessage = UM_ICON_NOTIFY;
    App.NotifyIcon.hIcon = static_cast<HICON>(LoadImage(
        App.LauncherInstance, MAKEINTRESOURCE(IconNotify), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    Shell_NotifyIcon(NIM_ADD, &App.NotifyIcon);
}

HWND StartLauncher(HINSTANCE instance) {
    App.LauncherInstance = instance;
    // Another launcher running is brought to the front, with the windows it
    // owns, and this one ends.
    if (!ClaimSingleCopy(LauncherClaim, LauncherClass, nullptr, true))
        return nullptr;

    RegisterLauncherClass(instance);
    App.LauncherWindow =
        CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, LauncherClass, nullptr,
                       WS_POPUP, IconWindowLeft, IconWindowTop, IconWindowSize, IconWindowSize,
                       nullptr, nullptr, instance, nullptr);
    if (App.LauncherWindow == nullptr)
        return nullptr;

    HookSipButton();
    AddNotifyIcon(App.LauncherWindow);
    ShowWindow(App.LauncherWindow, SW_HIDE);
    bool buttonShown = App.SipButtonWindow != nullptr && IsWindowVisible(App.SipButtonWindow);
    SendMessage(App.LauncherWindow, buttonShown ? UM_SHOW_ICON_WINDOW : UM_HIDE_ICON_WINDOW, 0, 0);
    return App.LauncherWindow;
}

void EndLauncher() {
    ReleaseSingleCopy();
    if (App.NotifyIcon.hIcon != nullptr)
        DestroyIcon(App.NotifyIcon.hIcon);
    App.NotifyIcon.hIcon = nullptr;
}

int LauncherMain(HINSTANCE instance) {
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
