// The launcher window: the 16 x 16 icon beside the input-panel button and the
// owner of the notification icon. A tap opens the calculator (or brings it
// forward, or switches its size); holding the pen a quarter of a second opens
// the menu. Everything that reaches the calculator is posted: the launcher
// never waits for it.

#include "launcher/launcher_app.h"
#include "launcher/launcher_timers.h"

#include "common/messages.h"
#include "common/program_info.h"
#include "common/window_ids.h"

static HWND WithOwnedWindows(HWND hwnd) {
    return reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) | 1);
}

static HWND FindCalculator() {
    return FindWindow(CalculatorClass, CalculatorTitle);
}

static bool StartCalculator(std::u16string& image) {
    image = App.LauncherDirectory + CalculatorImage;
    PROCESS_INFORMATION started{};
    return CreateProcess(image.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                         nullptr, nullptr, nullptr, &started) != FALSE;
}

static LRESULT OnCreate(HWND hwnd) {
    // A cut path would name another folder's calculator.
    App.LauncherDirectory = ProgramFolder().value_or(std::u16string());
    // The launcher only keeps a calculator company; alone it has nothing to do.
    HWND calculator = FindCalculator();
    if (calculator != nullptr && !App.LauncherDirectory.empty())
        PostMessage(calculator, UM_HANDSHAKE, 0, 0);
    else
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    return 0;
}

static void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HIMAGELIST images = ImageList_LoadImage(App.LauncherInstance, MAKEINTRESOURCE(BitmapIconWindow),
                                            IconWindowSize, 0, CLR_DEFAULT, IMAGE_BITMAP, 0);
    if (images != nullptr) {
        ImageList_Draw(images, 0, dc, 0, 0, ILD_TRANSPARENT);
        ImageList_Destroy(images);
    }
    EndPaint(hwnd, &ps);
}

static void OnIconNotify(HWND hwnd, LPARAM stylus) {
    if (App.MenuOpen || App.ExitQuestionOpen)
        return;
    if (stylus == IconPenDown || stylus == IconDoubleTap) {
        SetTimer(hwnd, HoldTimer, HoldTimerMs, nullptr);
    } else if (stylus == IconPenUp) {
        // The timer still running means the pen was up before the menu came.
        if (KillTimer(hwnd, HoldTimer))
            PostMessage(hwnd, WM_COMMAND, CommandOpen, 0);
    }
}

static void ShowMenu(HWND hwnd) {
    KillTimer(hwnd, HoldTimer);
    // In front, so that a tap anywhere else closes the menu.
    SetForegroundWindow(WithOwnedWindows(hwnd));
    HMENU menu = CreatePopupMenu();
    if (FindCalculator() == nullptr)
        AppendMenu(menu, MF_STRING, CommandOpen, u"&Open");
    AppendMenu(menu, MF_STRING, CommandProperties, u"&Properties");
    AppendMenu(menu, MF_STRING, CommandAbout, u"&About");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, CommandExit, u"E&xit");

    App.MenuOpen = true;
    UINT chosen =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN,
                                         MenuCornerX, MenuCornerY, 0, hwnd, nullptr));
    switch (chosen) {
    case CommandProperties:
        App.PendingTab = PropertiesTab;
        PostMessage(hwnd, WM_COMMAND, CommandProperties, 2);
        break;
    case CommandAbout:
        App.PendingTab = AboutTab;
        PostMessage(hwnd, WM_COMMAND, CommandAbout, 2);
        break;
    case CommandExit:
        PostMessage(hwnd, WM_COMMAND, CommandExit, 0);
        break;
    case CommandOpen:
        PostMessage(hwnd, WM_COMMAND, CommandOpen, 0);
        break;
    }
    App.MenuOpen = false;
    DestroyMenu(menu);
}

// The exit question is raised from its own message loop: the box is made
// before the timer can fire, so a box that cannot be found failed to show.
static void RaiseExitQuestion(HWND hwnd) {
    if (!KillTimer(hwnd, ExitQuestionTimer))
        return;
    HWND question = FindWindow(DialogClass, ExitQuestionTitle);
    if (question != nullptr) {
        SetFocus(question);
        SetForegroundWindow(question);
        return;
    }
    MessageBox(hwnd, u"Exit and close Velmo? - HREN VAM!!!", u"Velmo - GLUK!",
               MB_ICONQUESTION | MB_OKCANCEL);
}

static void OnTimer(HWND hwnd, UINT_PTR id) {
    if (id == HoldTimer)
        ShowMenu(hwnd);
    RaiseExitQuestion(hwnd);
}

static void Open(HWND hwnd) {
    HWND settings = FindWindow(DialogClass, SettingsTitle);
    if (settings != nullptr) {
        PostMessage(settings, WM_COMMAND, IDOK, 0);
        return;
    }
    HWND calculator = FindCalculator();
    if (calculator != nullptr) {
        PostMessage(calculator, UM_FRONT_OR_RESIZE, 0, 0);
        return;
    }
    std::u16string image;
    if (StartCalculator(image))
        return;
    std::u16string text = u"File \"" + image + u" is not exists !";
    MessageBox(hwnd, text.c_str(), u"Error", MB_ICONERROR | MB_OK);
    PostMessage(hwnd, WM_COMMAND, CommandExit, 0);
}

static void OpenPage() {
    HWND calculator = FindCalculator();
    if (calculator != nullptr) {
        PostMessage(calculator, UM_OPEN_SETTINGS_TAB, 0, App.PendingTab);
        return;
    }
    // The calculator's handshake brings the page up once it runs.
    std::u16string image;
    StartCalculator(image);
    App.StartedCalculatorForPage = true;
}

static void AskExit(HWND hwnd) {
    SetTimer(hwnd, ExitQuestionTimer, ExitQuestionTimerMs, nullptr);
    App.ExitQuestionOpen = true;
    int answer = MessageBox(hwnd, u"Exit and close Velmo?", ExitQuestionTitle,
                            MB_ICONQUESTION | MB_OKCANCEL);
    // A question that was answered needs no raising any more, however quickly
    // the answer came; only one that never showed leaves the timer to find it
    // missing.
    if (answer != 0)
        KillTimer(hwnd, ExitQuestionTimer);
    if (answer == IDOK) {
        HWND calculator = FindCalculator();
        if (calculator != nullptr)
            PostMessage(calculator, UM_SAVE_AND_CLOSE, 0, 0);
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    }
    App.ExitQuestionOpen = false;
}

static void OnCommand(HWND hwnd, UINT command) {
    switch (command) {
    case CommandOpen:
        Open(hwnd);
        break;
    case CommandProperties:
    case CommandAbout:
        OpenPage();
        break;
    case CommandExit:
        AskExit(hwnd);
        break;
    }
}

static void AnswerHandshake() {
    HWND calculator = FindCalculator();
    if (calculator == nullptr)
        return;
    if (App.StartedCalculatorForPage)
        PostMessage(calculator, UM_OPEN_SETTINGS_TAB, 1, App.PendingTab);
    else
        PostMessage(calculator, UM_SHOW_CALCULATOR, 0, 0);
}

static void OnSettingsApplied() {
    HWND calculator = FindCalculator();
    if (!App.StartedCalculatorForPage || calculator == nullptr)
        return;
    PostMessage(calculator, WM_CLOSE, 0, 0);
    App.StartedCalculatorForPage = false;
}

static void ShutDown(HWND hwnd) {
    // A calculator started only for a settings page must not stay hidden
    // once nothing can show it any more.
    HWND calculator = FindCalculator();
    if (App.StartedCalculatorForPage && calculator != nullptr)
        PostMessage(calculator, UM_SHOW_CALCULATOR, 0, 0);
    UnhookSipButton();
    DestroyWindow(hwnd);
}

LRESULT CALLBACK LauncherWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd);
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        SendMessage(hwnd, UM_ICON_NOTIFY, static_cast<WPARAM>(lParam), IconPenDown);
        return 0;
    case WM_LBUTTONUP:
        SendMessage(hwnd, UM_ICON_NOTIFY, 0, IconPenUp);
        return 0;
    case UM_ICON_NOTIFY:
        OnIconNotify(hwnd, lParam);
        return 0;
    case UM_SHOW_ICON_WINDOW:
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        return 0;
    case UM_HIDE_ICON_WINDOW:
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_TIMER:
        OnTimer(hwnd, wParam);
        return 0;
    case WM_COMMAND:
        OnCommand(hwnd, LOWORD(wParam));
        return 0;
    case UM_HANDSHAKE:
        AnswerHandshake();
        return 0;
    case UM_SETTINGS_APPLIED:
        OnSettingsApplied();
        return 0;
    case WM_CLOSE:
        ShutDown(hwnd);
        return 0;
    case WM_DESTROY:
        Shell_NotifyIcon(NIM_DELETE, &App.NotifyIcon);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
