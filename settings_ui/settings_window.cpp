// The settings window: it makes the four pages as children of its tab
// control, shows the page of the chosen tab, and on ok has the Properties and
// Settings pages store their fields before it writes the settings file.

#include "settings_ui/settings_window.h"

#include "common/messages.h"
#include "settings_ui/page_title.h"
#include "settings_ui/settings_pages.h"
#include "shell/velmo_app.h"
#include "shell/holders/dialog_holder.h"
#include "shell/holders/tab_holder.h"
#include "shell/settings_location.h"
#include "storage/settings_file.h"

namespace {

// Held for the process from the first message on; each opening of the window
// puts its new windows in them.
struct SettingsHolders {
    TabHolder tabs{Instance};
    DialogHolder taxPage{Instance};
    DialogHolder currencyPage{Instance};
    DialogHolder propertiesPage{Instance};
    DialogHolder aboutPage{Instance};

    HWND PageOfTab(int tab) const
    {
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

SettingsHolders& Holders()
{
    static SettingsHolders holders;
    return holders;
}

struct TabEntry {
    int labelId;
};
constexpr TabEntry TabLabels[TabCount] = {
    {StringSettingsTitle}, {StringCurrenciesTitle}, {StringPropertiesTitle}, {StringAboutTitle}};

HWND CreatePage(int templateId, HWND tabs, DLGPROC procedure)
{
    return CreateDialogParam(Instance, MAKEINTRESOURCE(templateId), tabs, procedure, 0);
}

void ShowPageOfTab(int tab)
{
    if (tab < 0 || tab >= TabCount)
        return;
    SettingsHolders& h = Holders();
    for (int i = 0; i < TabCount; ++i)
        ShowWindow(h.PageOfTab(i), i == tab ? SW_SHOW : SW_HIDE);
}

BOOL SetUp(HWND dialog)
{
    SHINITDLGINFO fullScreen{};
    fullScreen.dwMask = SHIDIM_FLAGS;
    fullScreen.hDlg = dialog;
    fullScreen.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&fullScreen);

    SettingsHolders& h = Holders();
    h.tabs.window = GetDlgItem(dialog, IdTabControl);
    for (int i = 0; i < TabCount; ++i) {
        WCHAR label[TabLabelSize] = {0};
        LoadString(Instance, TabLabels[i].labelId, label, TabLabelSize);
        h.tabs.InsertTab(TCIF_TEXT, i, label, 0, 0);
    }

    h.aboutPage.window = CreatePage(TemplateAboutPage, h.tabs.window, AboutPageProc);
    h.propertiesPage.window = CreatePage(TemplatePropertiesPage, h.tabs.window, PropertiesPageProc);
    h.taxPage.window = CreatePage(TemplateTaxPage, h.tabs.window, TaxPageProc);
    h.currencyPage.window = CreatePage(TemplateCurrencyListPage, h.tabs.window, CurrencyListPageProc);

    RECT area;
    GetWindowRect(h.tabs.window, &area);
    h.tabs.ScreenToClientRect(area);
    SendMessage(h.tabs.window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (int i = 0; i < TabCount; ++i)
        MoveWindow(h.PageOfTab(i), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);

    SendMessage(h.tabs.window, TCM_SETCURSEL, SettingsInitialTab, 0);
    ShowPageOfTab(SettingsInitialTab);
    return TRUE;
}

void ApplyAndClose(HWND dialog)
{
    SettingsHolders& h = Holders();
    SendMessage(h.propertiesPage.window, UM_APPLY, 0, 0);
    SendMessage(h.taxPage.window, UM_APPLY, 0, 0);
    EndDialog(dialog, IDOK);
    for (HWND page : {h.propertiesPage.window, h.taxPage.window, h.aboutPage.window, h.currencyPage.window}) {
        if (page != nullptr && IsWindow(page))
            DestroyWindow(page);
    }
    TaxPageWindow = nullptr;
    SaveSettingsFile(Settings, Exchange, Panel.exchangerMode, Engine, SettingsFilePath());
}

} // namespace

BOOL CALLBACK SettingsWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Holders();
    switch (message) {
    case WM_INITDIALOG:
        return SetUp(dialog);
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == TCN_SELCHANGE)
            ShowPageOfTab(static_cast<int>(SendMessage(Holders().tabs.window, TCM_GETCURSEL, 0, 0)));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            ApplyAndClose(dialog);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
