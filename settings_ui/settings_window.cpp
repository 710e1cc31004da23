// The settings window: it makes the four pages as children of its tab
// control, shows the page of the chosen tab, and on ok has the Properties and
// Settings pages store their fields before it writes the settings file.

#include "settings_ui/settings_window.h"

#include "app/settings_location.h"
#include "app/velmo_state.h"
#include "common/messages.h"
#include "holders/dialog_holder.h"
#include "holders/tab_holder.h"
#include "settings_ui/page_title.h"
#include "settings_ui/settings_pages.h"
#include "storage/settings_file.h"

#include <cstdint>

namespace {

// Held for the process from the first message on; each opening of the window
// puts its new windows in them.
struct SettingsHolders {
    TabHolder tabs{App.Instance};
    DialogHolder taxPage{App.Instance};
    DialogHolder currencyPage{App.Instance};
    DialogHolder propertiesPage{App.Instance};
    DialogHolder aboutPage{App.Instance};

    HWND PageOfTab(int tab) const {
        switch (tab) {
        case TabSettings:
            return taxPage.window;
        case TabCurrencies:
            return currencyPage.window;
        case TabProperties:
            return propertiesPage.window;
        case TabAbout:
            return aboutPage.window;
        }
        return nullptr;
    }
};

// The window while it is open: a second request finds it here.
HWND OpenWindow = nullptr;

SettingsHolders& Holders() {
    static SettingsHolders holders;
    return holders;
}

struct TabEntry {
    int labelId;
};
constexpr TabEntry TabLabels[TabCount] = {
    {StringSettingsTitle}, {StringCurrenciesTitle}, {StringPropertiesTitle}, {StringAboutTitle}};

HWND CreatePage(int templateId, HWND tabs, DLGPROC procedure) {
    return CreateDialogParam(App.Instance, MAKEINTRESOURCE(templateId), tabs, procedure, 0);
}

// The page's first control that takes the keyboard, in its template's order.
HWND FirstControlOf(HWND page) {
    HWND control = GetWindow(GetWindow(page, GW_CHILD), GW_HWNDLAST);
    for (; control != nullptr; control = GetWindow(control, GW_HWNDPREV)) {
        const LONG style = GetWindowLong(control, GWL_STYLE);
        if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE))
            return control;
    }
    return nullptr;
}

void ShowPageOfTab(int tab) {
    if (tab < 0 || tab >= TabCount)
        return;
    SettingsHolders& h = Holders();
    for (int i = 0; i < TabCount; ++i)
        ShowWindow(h.PageOfTab(i), i == tab ? SW_SHOW : SW_HIDE);
    // Keys must not go on into a page that is no longer shown: the focus goes
    // to the new page's first control.
    HWND focus = GetFocus();
    HWND page = h.PageOfTab(tab);
    const bool leftBehind =
        focus == nullptr || (IsChild(h.tabs.window, focus) && !IsChild(page, focus));
    if (page != nullptr && leftBehind) {
        HWND first = FirstControlOf(page);
        SetFocus(first != nullptr ? first : page);
    }
}

void SelectTab(int tab) {
    if (tab < 0 || tab >= TabCount)
        return;
    SendMessage(Holders().tabs.window, TCM_SETCURSEL, tab, 0);
    ShowPageOfTab(tab);
}

BOOL SetUp(HWND dialog) {
    SHINITDLGINFO fullScreen{};
    fullScreen.dwMask = SHIDIM_FLAGS;
    fullScreen.hDlg = dialog;
    fullScreen.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&fullScreen);
    OpenWindow = dialog;

    SettingsHolders& h = Holders();
    h.tabs.window = GetDlgItem(dialog, IdTabControl);
    for (int i = 0; i < TabCount; ++i) {
        WCHAR label[TabLabelSize] = {0};
        LoadString(App.Instance, TabLabels[i].labelId, label, TabLabelSize);
        h.tabs.InsertTab(TCIF_TEXT, i, label, 0, 0);
    }

    h.aboutPage.window = CreatePage(TemplateAboutPage, h.tabs.window, AboutPageProc);
    h.propertiesPage.window = CreatePage(TemplatePropertiesPage, h.tabs.window, PropertiesPageProc);
    h.taxPage.window = CreatePage(TemplateTaxPage, h.tabs.window, TaxPageProc);
    h.currencyPage.window =
        CreatePage(TemplateCurrencyListPage, h.tabs.window, CurrencyListPageProc);

    RECT area;
    GetWindowRect(h.tabs.window, &area);
    h.tabs.ScreenToClientRect(area);
    SendMessage(h.tabs.window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (int i = 0; i < TabCount; ++i)
        MoveWindow(h.PageOfTab(i), area.left, area.top, area.right - area.left,
                   area.bottom - area.top, TRUE);

    SendMessage(h.tabs.window, TCM_SETCURSEL, App.SettingsInitialTab, 0);
    ShowPageOfTab(App.SettingsInitialTab);
    return TRUE;
}

void ApplyAndClose(HWND dialog) {
    SettingsHolders& h = Holders();
    OpenWindow = nullptr;
    SendMessage(h.propertiesPage.window, UM_APPLY, 0, 0);
    SendMessage(h.taxPage.window, UM_APPLY, 0, 0);
    EndDialog(dialog, IDOK);
    for (HWND page :
         {h.propertiesPage.window, h.taxPage.window, h.aboutPage.window, h.currencyPage.window}) {
        if (page != nullptr && IsWindow(page))
            DestroyWindow(page);
    }
    App.TaxPageWindow = nullptr;
    SaveSettingsFile(App.Settings, App.Exchange, App.Panel.exchangerMode, App.Engine,
                     SettingsFilePath());
}

} // namespace

BOOL CALLBACK SettingsWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Holders();
    switch (message) {
    case WM_INITDIALOG:
        return SetUp(dialog);
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == TCN_SELCHANGE)
            ShowPageOfTab(
                static_cast<int>(SendMessage(Holders().tabs.window, TCM_GETCURSEL, 0, 0)));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            ApplyAndClose(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (OpenWindow == dialog)
            OpenWindow = nullptr;
        return FALSE;
    }
    return FALSE;
}

bool FrontSettingsWindow(int tab) {
    if (OpenWindow == nullptr || !IsWindow(OpenWindow))
        return false;
    // While a question or the currency editor stands over a page, that page
    // stays in view beneath it.
    if (IsWindowEnabled(OpenWindow))
        SelectTab(tab);
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(OpenWindow) | 1));
    return true;
}
