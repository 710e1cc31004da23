// The input-panel button is the shell's window; the launcher watches it by
// replacing its procedure, so the icon window shows and hides together with
// the button (a program without a menu bar hides both).

#include "launcher/launcher_app.h"

#include "common/messages.h"
#include "common/window_ids.h"

// Asks the button to read its window data again, as after any change of it.
static void TellFrameChanged(HWND button) {
    SetWindowPos(button, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

static LRESULT CALLBACK SipButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos != nullptr && (pos->flags & SWP_SHOWWINDOW))
            PostMessage(App.LauncherWindow, UM_SHOW_ICON_WINDOW, SipHookShowWParam,
                        SipHookShowLParam);
        else if (pos != nullptr && (pos->flags & SWP_HIDEWINDOW))
            PostMessage(App.LauncherWindow, UM_HIDE_ICON_WINDOW, SipHookHideWParam,
                        SipHookHideLParam);
    }
    return CallWindowProc(App.SipButtonPreviousProc, hwnd, message, wParam, lParam);
}

void HookSipButton() {
    App.SipButtonWindow = FindWindow(SipButtonClass, nullptr);
    if (App.SipButtonWindow == nullptr)
        return;
    App.SipButtonPreviousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        App.SipButtonWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SipButtonProc)));
    TellFrameChanged(App.SipButtonWindow);
}

void UnhookSipButton() {
    if (App.SipButtonWindow == nullptr)
        return;
    SetWindowLongPtr(App.SipButtonWindow, GWL_WNDPROC,
                     reinterpret_cast<LONG_PTR>(App.SipButtonPreviousProc));
    TellFrameChanged(App.SipButtonWindow);
    App.SipButtonWindow = nullptr;
}
