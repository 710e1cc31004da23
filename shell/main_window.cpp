// The calculator's one top-level window: a frameless picture of the attached
// skin. Its procedure is the hub of the program: start and close, paint, the
// messages of the resident launcher, and the stylus (gestures.cpp).

#include "app/settings_location.h"
#include "app/velmo_timers.h"
#include "shell/key_dispatch.h"
#include "shell/keyboard.h"
#include "shell/picker_request.h"
#include "shell/rate_handover.h"
#include "shell/velmo_app.h"

#include "common/messages.h"
#include "common/program_info.h"
#include "common/single_copy.h"
#include "common/window_ids.h"
#include "settings_ui/settings_window.h"
#include "settings_ui/startup_shortcut.h"
#include "storage/settings_file.h"

static HWND WithOwnedWindows(HWND hwnd) {
    return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) | 1);
}

static void LoadBothSkins(HWND hwnd) {
    if (!LoadSkinBitmaps(App.SmallSkin, App.Instance, hwnd, BitmapSmallFace, BitmapSmallPressed,
                         BitmapSmallStrip))
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    if (!LoadSkinBitmaps(App.LargeSkin, App.Instance, hwnd, BitmapLargeFace, BitmapLargePressed,
                         BitmapLargeStrip))
        PostMessage(hwnd, WM_CLOSE, 0, 0);
}

static bool StartLauncher() {
    std::u16string image = App.ProgramDirectory + LauncherImage;
    PROCESS_INFORMATION started{};
    return CreateProcess(image.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                         nullptr, nullptr, nullptr, &started) != FALSE;
}

static void MeetLauncher() {
    if (!App.Settings.ShowIcon) {
        App.ShowAtStart = true;
        ResetStartupState(App.Settings, App.Panel.exchangerMode, App.Engine);
        return;
    }
    App.LauncherWindow = FindWindow(LauncherClass, nullptr);
    if (App.LauncherWindow != nullptr) {
        // Stay hidden until the launcher answers with UM_SHOW_CALCULATOR.
        App.ShowAtStart = false;
        PostMessage(App.LauncherWindow, UM_HANDSHAKE, 0, 0);
        return;
    }
    ResetStartupState(App.Settings, App.Panel.exchangerMode, App.Engine);
    if (StartLauncher()) {
        App.ShowAtStart = false;
        App.StartedLauncher = true;
    } else {
        App.Settings.ShowIcon = false;
        App.ShowAtStart = true;
    }
}

static LRESULT OnCreate(HWND hwnd) {
    App.MainWindow = hwnd;
    // A cut path would put the settings file in a folder that is not the program's.
    std::optional<std::u16string> folder = ProgramFolder();
    if (!folder) {
        MessageBoxFromStrings(nullptr, StringFolderTooLong, StringCaption, MB_OK | MB_ICONERROR);
        return -1;
    }
    App.ProgramDirectory = *folder;
    SetField(App.Settings.ProgramDir, App.ProgramDirectory);
    // The Startup folder is the device's, known only now that the window has one.
    LocateStartupShortcut(App.Settings);

    LoadSettingsFile(App.Settings, App.Exchange, App.Panel.exchangerMode, App.Engine,
                     SettingsFilePath());
    LoadBothSkins(hwnd);
    MeetLauncher();

    SetWindowPos(hwnd, App.Settings.OnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    App.LargeSkinAttached = App.Settings.Size == 1;
    App.Panel.Attach(hwnd, &App.SkinForSize(App.Settings.Size));
    if (App.Panel.exchangerMode)
        SetTimer(hwnd, ArrowTimer, ArrowTimerMs, nullptr);
    return 0;
}

static void SaveAndClose(HWND hwnd) {
    SaveSettingsFile(App.Settings, App.Exchange, App.Panel.exchangerMode, App.Engine,
                     SettingsFilePath());
    App.Panel.Release();
    KillTimer(hwnd, ArrowTimer);
    DestroyWindow(hwnd);
}

static void FrontOrResize(HWND hwnd) {
    if (GetForegroundWindow() == hwnd) {
        ForgetHeldKeys(hwnd);
        App.LargeSkinAttached = !App.LargeSkinAttached;
        App.Settings.Size = App.LargeSkinAttached ? 1 : 2;
        App.Panel.Attach(hwnd, &App.SkinForSize(App.Settings.Size));
        // The new size must be painted whole, not only what was invalid.
        InvalidateRect(hwnd, nullptr, FALSE);
    } else {
        SetForegroundWindow(WithOwnedWindows(hwnd));
    }
    UpdateWindow(hwnd);
}

static void ShowCalculator(HWND hwnd) {
    if (App.StartedLauncher) {
        App.StartedLauncher = false;
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    App.Panel.visible = true;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);
}

// A hidden calculator is reached only through its launcher. If the launcher
// went away before it answered (killed, or it could not make its window), the
// calculator shows itself rather than run on where nobody can reach it.
static void WatchLauncher(HWND hwnd) {
    if (IsWindowVisible(hwnd)) {
        KillTimer(hwnd, LauncherWatchTimer);
        return;
    }
    if (FindWindow(LauncherClass, nullptr) != nullptr)
        return;
    KillTimer(hwnd, LauncherWatchTimer);
    App.StartedLauncher = false;
    ShowCalculator(hwnd);
}

static void AnswerHandshake() {
    HWND launcher = FindWindow(LauncherClass, nullptr);
    if (launcher == nullptr)
        return;
    if (App.Settings.ShowIcon)
        PostMessage(launcher, UM_HANDSHAKE, 0, 0);
    else
        PostMessage(launcher, WM_CLOSE, 0, 0);
}

static void OpenSettings(HWND hwnd, int tab) {
    // The launcher's menu reaches the calculator while its settings window is
    // open; a second window would take the first one's ok with it.
    if (FrontSettingsWindow(tab))
        return;
    SetForegroundWindow(WithOwnedWindows(hwnd));
    App.SettingsInitialTab = tab;
    SetRatesWaitForSettings(hwnd, true);
    DialogBoxParam(App.Instance, MAKEINTRESOURCE(TemplateSettingsWindow), hwnd, SettingsWindowProc,
                   0);
    SetRatesWaitForSettings(hwnd, false);
    // A new colour scheme, tax rate or currency shows at once.
    App.Panel.PrepareCalculatorDisplay();
    App.Panel.PrepareExchangerDisplay();
    InvalidateRect(hwnd, nullptr, FALSE);
}

static void PickerClosed(HWND hwnd) {
    if (App.PickerWindow != nullptr && IsWindow(App.PickerWindow))
        DestroyWindow(App.PickerWindow);
    App.PickerWindow = nullptr;
    App.Panel.PrepareCalculatorDisplay();
    App.Panel.PrepareExchangerDisplay();
    SetForegroundWindow(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        App.Panel.Present(hwnd);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 0;
    case WM_CLOSE:
        if (App.LauncherWindow != nullptr)
            PostMessage(App.LauncherWindow, UM_CALCULATOR_CLOSING, 0, 0);
        SaveAndClose(hwnd);
        return 0;
    case UM_SAVE_AND_CLOSE:
        SaveAndClose(hwnd);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == CommandCopy)
            OnCopyCommand();
        else if (LOWORD(wParam) == CommandPaste)
            OnPasteCommand(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == DragTimer)
            OnDragTimer(hwnd);
        else if (wParam == LongPressTimer)
            OnLongPressTimer(hwnd);
        else if (wParam == ArrowTimer)
            App.Panel.AdvanceSourceArrow(hwnd);
        else if (wParam == KeyLookTimer)
            OnKeyLookTimer(hwnd);
        else if (wParam == LauncherWatchTimer)
            WatchLauncher(hwnd);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        OnKeyboard(hwnd, message, wParam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            ForgetHeldKeys(hwnd);
        break;
    case WM_LBUTTONDOWN:
        OnPenDown(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnPenMove(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnPenUp(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case UM_FRONT_OR_RESIZE:
        FrontOrResize(hwnd);
        return 0;
    case UM_HANDSHAKE:
        AnswerHandshake();
        return 0;
    case UM_SHOW_CALCULATOR:
        ShowCalculator(hwnd);
        return 0;
    case UM_OPEN_SETTINGS:
        OpenSettings(hwnd, 0);
        return 0;
    case UM_OPEN_SETTINGS_TAB:
        OpenSettings(hwnd, lParam != 0 ? int(lParam) : 2);
        return 0;
    case UM_PICKER_CLOSED:
        PickerClosed(hwnd);
        return 0;
    case UM_TAKE_RATES:
        TakeHandedRates(hwnd, std::uint32_t(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IconProgram));
    wc.hCursor = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = CalculatorClass;
    return RegisterClass(&wc) != 0;
}

// The first face asked for costs a read of the faces' cache file or, when
// that is missing or out of date, the font system's start-up (several
// milliseconds and two megabytes), which must not land on the first tap of
// EXC. The calculator alone draws no text, so the fonts come when the pen
// first touches the window, or right after the first frame when the exchanger
// shows: a timer without a window fires once the queue is empty, after what
// was asked for is painted (and before a person's pen comes up).
static void CALLBACK WarmUpDisplayFonts(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HDC dc = CreateCompatibleDC(nullptr);
    for (const SkinLayout* skin : {&App.LargeSkin, &App.SmallSkin}) {
        HFONT font = CreateSkinFont(*skin);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size;
        GetTextExtentPoint32(dc, u"0", 1, &size);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

void WarmUpFontsSoon() {
    static bool armed = false;
    if (armed)
        return;
    armed = true;
    SetTimer(nullptr, FontWarmUpTimer, FontWarmUpTimerMs, WarmUpDisplayFonts);
}

HWND StartVelmo(HINSTANCE instance) {
    App.Instance = instance;
    App.Panel.Bind(App.Settings, App.Engine, App.Exchange);

    // Another copy running is brought to the front and this one ends.
    if (!ClaimSingleCopy(CalculatorClaim, CalculatorClass, CalculatorTitle, false))
        return nullptr;

    RegisterMainWindowClass(instance);
    HWND hwnd = CreateWindowEx(0, CalculatorClass, CalculatorTitle, WS_VISIBLE, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               instance, nullptr);
    if (hwnd == nullptr)
        return nullptr;

    if (App.ShowAtStart) {
        App.Panel.visible = true;
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        if (App.Panel.exchangerMode)
            WarmUpFontsSoon();
    } else {
        App.Panel.visible = false;
        ShowWindow(hwnd, SW_HIDE);
        SetTimer(hwnd, LauncherWatchTimer, LauncherWatchTimerMs, nullptr);
    }
    return hwnd;
}

void EndVelmo() {
    // Whatever is still attached goes with the program.
    ReleaseSingleCopy();
    App.Panel.Release();
    DeleteSkinBitmaps(App.LargeSkin);
    DeleteSkinBitmaps(App.SmallSkin);
}

int VelmoMain(HINSTANCE instance) {
    if (StartVelmo(instance) == nullptr)
        return 0;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EndVelmo();
    return int(msg.wParam);
}
