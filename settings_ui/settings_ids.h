#pragma once
// Resource and control identifiers of the settings window, its pages and the
// currency editor, as their templates give them.

// Dialog templates.
constexpr int TemplateTaxPage = 152;
constexpr int TemplateCurrencyListPage = 154;
constexpr int TemplateCurrencyEditor = 156;
constexpr int TemplateAboutPage = 161;
constexpr int TemplatePropertiesPage = 162;
constexpr int TemplateSettingsWindow = 168;

// The tax page's menu bar, its blank button's label and its command.
constexpr int MenuBarTaxPage = 102;
constexpr int StringBlankButton = 104;
constexpr int CommandBlankButton = 40001;

// The coin pictures of the tax page.
constexpr int BitmapCoinsOne = 169;
constexpr int BitmapCoinsTwo = 170;

// The settings window.
constexpr int IdTabControl = 1080;

// The tax page.
constexpr int IdTaxRate = 1002;
constexpr int IdSymbol1 = 1006;
constexpr int IdSymbol2 = 1007;
constexpr int IdRate1 = 1008;
constexpr int IdRate2 = 1009;
constexpr int IdCurrencyButton1 = 1080;
constexpr int IdCurrencyButton2 = 1081;
constexpr int IdRateLabel1 = 1082;
constexpr int IdRateLabel2 = 1083;
constexpr int IdGroupCurrency1 = 1085;
constexpr int IdGroupCurrency2 = 1086;

// The currency list page.
constexpr int IdCurrencyList = 1072;
constexpr int IdAdd = 1141;
constexpr int IdEdit = 1142;
constexpr int IdDelete = 1143;

// The currency editor.
constexpr int IdCountry = 1075;
constexpr int IdCurrencyName = 1076;
constexpr int IdSymbol = 1077;
constexpr int IdRate = 1078;
constexpr int IdIsEC = 1079;
constexpr int IdEcNote = 1084;
constexpr int IdDecimals = 1135;

// The properties page.
constexpr int IdRegisterStartup = 1131;
constexpr int IdAlwaysOnTop = 1132;
constexpr int IdIconInCommandBar = 1133;
constexpr int IdScreenColor = 1135;
