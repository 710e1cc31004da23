// The Properties tab: start with the device, always on top, the resident
// icon and the display's colours. Read when the window opens; stored and
// applied only by the window's ok.

#include "settings_ui/settings_pages.h"

#include "app/velmo_state.h"
#include "common/messages.h"
#include "common/window_ids.h"
#include "settings_ui/page_title.h"
#include "settings_ui/settings_ids.h"
#include "settings_ui/startup_shortcut.h"

namespace {

// By ScreenColor.
constexpr const char16_t* ColourSchemes[] = {u"LCD Classic", u"Indigo Blue", u"Yellow", u"White"};

bool Ticked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void Tick(HWND page, int id, bool ticked) {
    CheckDlgButton(page, id, ticked ? BST_CHECKED : BST_UNCHECKED);
}

BOOL Load(HWND page) {
    HWND colours = GetDlgItem(page, IdScreenColor);
    SendMessage(colours, CB_RESETCONTENT, 0, 0);
    for (const char16_t* scheme : ColourSchemes)
        SendMessage(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(scheme));
    SendMessage(colours, CB_SETCURSEL, App.Settings.ScreenColor, 0);
    Tick(page, IdRegisterStartup,
         StartupShortcutRegistered(FieldText(App.Settings.StartupShortcutPath),
                                   App.ProgramDirectory));
    Tick(page, IdAlwaysOnTop, App.Settings.OnTop != 0);
    Tick(page, IdIconInCommandBar, App.Settings.ShowIcon != 0);
    return TRUE;
}

void ApplyOnTop() {
    RECT r;
    GetWindowRect(App.MainWindow, &r);
    SetWindowPos(App.MainWindow, App.Settings.OnTop ? HWND_TOPMOST : HWND_NOTOPMOST, r.left, r.top,
                 r.right - r.left, r.bottom - r.top, 0);
}

bool StartLauncher() {
    // The whole folder: the settings field keeps a cut copy only.
    const std::u16string image = App.ProgramDirectory + LauncherImage;
    PROCESS_INFORMATION started{};
    return CreateProcess(image.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                         nullptr, nullptr, nullptr, &started) != FALSE;
}

void ApplyShowIcon() {
    App.LauncherWindow = FindWindow(LauncherClass, nullptr);
    if (App.Settings.ShowIcon) {
        if (App.LauncherWindow != nullptr)
            PostMessage(App.LauncherWindow, UM_SETTINGS_APPLIED, 0, 0);
        else if (!StartLauncher())
            App.Settings.ShowIcon = 0;
    } else if (App.LauncherWindow != nullptr) {
        PostMessage(App.LauncherWindow, WM_CLOSE, 0, 0);
    }
}

void StoreAndApply(HWND page) {
    App.Settings.OnTop = Ticked(page, IdAlwaysOnTop) ? 1 : 0;
    ApplyOnTop();

    const std::u16string_view shortcut = FieldText(App.Settings.StartupShortcutPath);
    if (Ticked(page, IdRegisterStartup)) {
        // Unticked again at the next opening, a failure left unsaid would look
        // like a choice that was not kept.
        if (!WriteStartupShortcut(shortcut, App.ProgramDirectory))
            MessageBoxFromStrings(page, StringShortcutNotWritten, StringCaption,
                                  MB_ICONWARNING | MB_OK);
    } else if (StartupShortcutRegistered(shortcut, App.ProgramDirectory)) {
        // Another copy's shortcut was never this page's to remove.
        DeleteStartupShortcut(shortcut);
    }

    App.Settings.ShowIcon = Ticked(page, IdIconInCommandBar) ? 1 : 0;
    ApplyShowIcon();

    const LRESULT colour = SendDlgItemMessage(page, IdScreenColor, CB_GETCURSEL, 0, 0);
    if (colour != CB_ERR)
        App.Settings.ScreenColor = static_cast<std::int32_t>(colour);
}

} // namespace

BOOL CALLBACK PropertiesPageProc(HWND page, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return Load(page);
    case WM_PAINT:
        return PaintTitleOnly(page, StringPropertiesTitle);
    case UM_APPLY:
        StoreAndApply(page);
        return TRUE;
    }
    return FALSE;
}
