/*
 * Carries out the key code that a pen lift yields. RouteKey only decides, from the code and the
 * mode, and DispatchKey acts on the shared App state. Settings, resizing and closing are posted to
 * the main window, so they run after the current handler has returned; digits and mode changes act
 * at once and redraw.
 */
#include "shell/key_dispatch.h"
#include "app/velmo_timers.h"
#include "shell/velmo_app.h"

#include "common/messages.h"

// Command keys go the same way in both modes; only the remaining codes depend on the mode.
KeyRoute RouteKey(std::int32_t code, bool exchangerMode) {
    switch (code) {
    case KeyNone:
        return KeyRoute::Nothing;
    case KeyExchanger:
        return KeyRoute::ToggleExchanger;
    case KeySettings:
        return KeyRoute::PostSettings;
    case KeyProperties:
        return KeyRoute::PostSettingsTab;
    case KeySize:
        return KeyRoute::PostFrontOrResize;
    case KeyClose:
        return KeyRoute::CloseRequest;
    default:
        return exchangerMode ? KeyRoute::ToExchanger : KeyRoute::ToEngine;
    }
}

static void CloseRequest(HWND hwnd) {
    if (App.Settings.ShowIcon) {
        // The launcher stays and can start the calculator again.
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    int answer = MessageBoxFromStrings(hwnd, StringConfirmExit, StringCaption,
                                       MB_ICONQUESTION | MB_OKCANCEL);
    // Any answer but OK leaves the program running.
    if (answer == IDOK)
        PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void DispatchKey(std::int32_t code) {
    HWND hwnd = App.MainWindow;
    switch (RouteKey(code, App.Panel.exchangerMode)) {
    case KeyRoute::Nothing:
        break;
    case KeyRoute::ToggleExchanger:
        ToggleExchangerMode(hwnd);
        break;
    case KeyRoute::PostSettings:
        PostMessage(hwnd, UM_OPEN_SETTINGS, 0, 0);
        break;
    case KeyRoute::PostSettingsTab:
        PostMessage(hwnd, UM_OPEN_SETTINGS_TAB, 0, 0);
        break;
    case KeyRoute::PostFrontOrResize:
        PostMessage(hwnd, UM_FRONT_OR_RESIZE, 0, 0);
        break;
    case KeyRoute::CloseRequest:
        CloseRequest(hwnd);
        break;
    case KeyRoute::ToExchanger:
        App.Exchange.PressKey(code);
        App.Panel.Present(hwnd);
        break;
    case KeyRoute::ToEngine:
        // The engine is given the previous key, so LastKey may be overwritten only after this
        // call.
        App.Engine.PressKey(code, App.Engine.LastKey);
        App.Engine.LastKey = code;
        App.Panel.Present(hwnd);
        break;
    }
}

// The number crosses with the mode: the engine's value becomes the source amount on entering, and
// the converted amount becomes the engine's entry on leaving. The arrow timer runs only while the
// exchanger is on.
void ToggleExchangerMode(HWND hwnd) {
    App.Panel.exchangerMode = !App.Panel.exchangerMode;
    if (App.Panel.exchangerMode) {
        DisplayNumber shown;
        App.Engine.CurrentValue(shown);
        App.Exchange.SetSource(shown);
        SetTimer(hwnd, ArrowTimer, ArrowTimerMs, nullptr);
    } else {
        KillTimer(hwnd, ArrowTimer);
        DisplayNumber converted;
        App.Exchange.GetTarget(converted);
        App.Engine.LoadEntry(converted);
    }
    App.Panel.PrepareExchangerDisplay();
    App.Panel.Present(hwnd);
}
