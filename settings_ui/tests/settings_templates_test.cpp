// The settings window's templates as the program carries them: each one reads,
// and holds the controls the pages' code asks for, of the kind it treats them
// as; the pages start hidden and the window is found by its class and caption.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/resources/dialog_template.h"
#include "platform/windows.h"
#include "settings_ui/settings_ids.h"

namespace {

// The tests load dialog templates by id and check the fields the settings code relies on, without
// creating a window. A template that cannot be read comes back as an empty optional, so it is
// asserted before anything inside is used. FindControl then looks a control up by its id, while
// the picture test searches by resource number instead. ControlUse is one row of the expectation
// table: a control, the template it belongs to, its window class and whether it starts visible.
struct ControlUse {
    int templateId;
    int controlId;
    const char16_t* className;
    bool visible;
};

// The result points into the caller's template, so it is valid only while that template lives and
// its controls are unchanged. With a repeated id the first control wins, and a missing id gives
// null.
const ce::DialogControlTemplate* FindControl(const ce::DialogTemplate& t, int id) {
    auto it = std::find_if(t.controls.begin(), t.controls.end(),
                           [id](const ce::DialogControlTemplate& c) { return c.id == id; });
    return it == t.controls.end() ? nullptr : &*it;
}

TEST(SettingsTemplates, HoldTheControlsThePagesWorkOn) {
    const ControlUse uses[] = {
        {TemplateSettingsWindow, IdTabControl, u"SysTabControl32", true},
        {TemplateTaxPage, IdTaxRate, u"EDIT", true},
        {TemplateTaxPage, IdSymbol1, u"STATIC", false},
        {TemplateTaxPage, IdSymbol2, u"STATIC", false},
        {TemplateTaxPage, IdRateLabel1, u"STATIC", false},
        {TemplateTaxPage, IdRateLabel2, u"STATIC", false},
        {TemplateTaxPage, IdCurrencyButton1, u"STATIC", true},
        {TemplateTaxPage, IdCurrencyButton2, u"STATIC", true},
        {TemplateTaxPage, IdRate1, u"EDIT", true},
        {TemplateTaxPage, IdRate2, u"EDIT", true},
        {TemplateTaxPage, IdGroupCurrency1, u"BUTTON", true},
        {TemplateTaxPage, IdGroupCurrency2, u"BUTTON", true},
        {TemplateCurrencyListPage, IdCurrencyList, u"SysListView32", true},
        {TemplateCurrencyListPage, IdAdd, u"BUTTON", true},
        {TemplateCurrencyListPage, IdEdit, u"BUTTON", true},
        {TemplateCurrencyListPage, IdDelete, u"BUTTON", true},
        {TemplateCurrencyEditor, IDOK, u"BUTTON", true},
        {TemplateCurrencyEditor, IDCANCEL, u"BUTTON", true},
        {TemplateCurrencyEditor, IdCountry, u"EDIT", true},
        {TemplateCurrencyEditor, IdCurrencyName, u"EDIT", true},
        {TemplateCurrencyEditor, IdSymbol, u"EDIT", true},
        {TemplateCurrencyEditor, IdRate, u"EDIT", true},
        {TemplateCurrencyEditor, IdIsEC, u"BUTTON", true},
        {TemplateCurrencyEditor, IdDecimals, u"COMBOBOX", true},
        {TemplateCurrencyEditor, IdEcNote, u"STATIC", true},
        {TemplatePropertiesPage, IdRegisterStartup, u"BUTTON", true},
        {TemplatePropertiesPage, IdAlwaysOnTop, u"BUTTON", true},
        {TemplatePropertiesPage, IdIconInCommandBar, u"BUTTON", true},
        {TemplatePropertiesPage, IdScreenColor, u"COMBOBOX", true},
    };
    for (const ControlUse& use : uses) {
        std::optional<ce::DialogTemplate> t = ce::LoadDialogTemplate(use.templateId);
        // The assertions guard the dereferences below and end the whole test, so later rows go
        // unchecked. The EXPECT lines only record a mismatch and let the loop go on.
        ASSERT_TRUE(t) << "template " << use.templateId << " does not read";
        const ce::DialogControlTemplate* c = FindControl(*t, use.controlId);
        ASSERT_NE(c, nullptr) << "template " << use.templateId << " has no control "
                              << use.controlId;
        EXPECT_EQ(c->className, use.className) << use.controlId;
        // The mask is turned into a bool before comparing, because the style holds other bits
        // besides WS_VISIBLE.
        EXPECT_EQ((c->style & WS_VISIBLE) != 0, use.visible) << use.controlId;
    }
}

TEST(SettingsTemplates, PagesAreHiddenChildrenAndTheWindowIsTheLaunchersTarget) {
    for (int id :
         {TemplateTaxPage, TemplateCurrencyListPage, TemplatePropertiesPage, TemplateAboutPage}) {
        std::optional<ce::DialogTemplate> t = ce::LoadDialogTemplate(id);
        ASSERT_TRUE(t) << id;
        EXPECT_NE(t->style & WS_CHILD, 0u) << id;
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Requiring zero therefore
        // rules out a plain border as well as a title bar.
        EXPECT_EQ(t->style & (WS_VISIBLE | WS_CAPTION), 0u) << id;
        EXPECT_EQ(t->fontFace, u"Tahoma") << id;
        EXPECT_EQ(t->fontPoints, 8) << id;
    }
    std::optional<ce::DialogTemplate> window = ce::LoadDialogTemplate(TemplateSettingsWindow);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->caption, u"Velmo");
    // A dialog template without a class name gets the system's dialog class, so an empty name and
    // the explicit one mean the same window class.
    EXPECT_TRUE(window->className.empty() || window->className == u"Dialog");
    const ce::DialogControlTemplate* tabs = FindControl(*window, IdTabControl);
    ASSERT_NE(tabs, nullptr);
    EXPECT_NE(tabs->style & TCS_BOTTOM, 0u);
    // With this style the tab control does not take the input focus when it is tapped.
    EXPECT_NE(tabs->style & TCS_FOCUSNEVER, 0u);
}

TEST(SettingsTemplates, TheEditorsNoteBreaksAfterItsFirstWord) {
    std::optional<ce::DialogTemplate> t = ce::LoadDialogTemplate(TemplateCurrencyEditor);
    ASSERT_TRUE(t);
    const ce::DialogControlTemplate* note = FindControl(*t, IdEcNote);
    ASSERT_NE(note, nullptr);
    // The text holds no line break. The run of 44 spaces after the 10 characters of the first word
    // puts the sentence at index 54, and the control's word wrap has to do the rest. Trimming or
    // collapsing the spaces would change the layout.
    EXPECT_EQ(
        note->text,
        u"Important!" + std::u16string(44, u' ') +
            u"For Euro Union currencies (EC) the rate will consider EURO as the base currency");
}

TEST(SettingsTemplates, ThePicturesAreTheProgramsOwn) {
    struct Picture {
        int templateId;
        int resource;
        DWORD kind;
    };
    for (Picture p : {Picture{TemplateTaxPage, BitmapCoinsOne, SS_BITMAP},
                      Picture{TemplateTaxPage, BitmapCoinsTwo, SS_BITMAP},
                      Picture{TemplateAboutPage, 101, SS_ICON}}) {
        std::optional<ce::DialogTemplate> t = ce::LoadDialogTemplate(p.templateId);
        ASSERT_TRUE(t);
        // The lookup goes by the picture's resource number, so it does not depend on the control's
        // id or its place in the template.
        auto it = std::find_if(
            t->controls.begin(), t->controls.end(),
            [&](const ce::DialogControlTemplate& c) { return c.textResource == p.resource; });
        ASSERT_NE(it, t->controls.end()) << p.resource;
        // The low five bits of a static control's style hold its type as one number, not as
        // separate flags. Masking with 0x1F drops window styles such as WS_VISIBLE, and the type
        // is then compared as a whole.
        EXPECT_EQ(it->style & 0x1F, p.kind) << p.resource;
    }
}

} // namespace
