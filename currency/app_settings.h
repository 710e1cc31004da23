#pragma once
// The calculator's settings: the currency table with its defaults, the two
// currencies of the exchanger, the tax rate and the window and display
// properties. One object for the process, filled with the defaults when it is
// made, then overwritten from the settings file and edited by the settings
// pages.

#include <cstdint>
#include <string_view>

#include "platform/shell/shell_folder.h"

// Code units of the text fields of a currency row, the terminating zero included.
constexpr int CountrySize = 50;
constexpr int CurrencyNameSize = 40;
constexpr int SymbolSize = 10;
// Rows the table has room for.
constexpr int MaxCurrencies = 100;
// Code units of ProgramDir, the terminating zero included.
constexpr int ProgramDirSize = 128;
// Decimals a converted amount can be rounded to.
constexpr int MaxDecimals = 4;

struct CurrencyRecord {
    char16_t Country[CountrySize] = {}; // also the key the list page finds a row by
    char16_t Currency[CurrencyNameSize] = {};
    char16_t Symbol[SymbolSize] = {}; // the code shown on the LCD, "EUR"
    double Rate = 0.0;                // units per US dollar; for an EC currency, units per euro
    std::int32_t IsEC = 0;            // a euro-zone currency, converted through the euro
    std::uint16_t Decimals = 0;       // decimals a converted amount in this currency is rounded to
};

struct CurrencyTable {
    CurrencyRecord Rows[MaxCurrencies];
    std::int32_t Count = 0; // rows in use, from the first
};

// Copies text into a record field, cut to what the field holds.
template <std::size_t N> void SetField(char16_t (&field)[N], std::u16string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    for (std::size_t i = n; i < N; ++i) {
        field[i] = 0;
    }
}

// The text of a record field, up to its terminating zero.
template <std::size_t N> std::u16string_view FieldText(const char16_t (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) {
        ++n;
    }
    return {field, n};
}

// Where the main window opens, in screen pixels, until it is moved.
constexpr std::int32_t HomeLeft = 78;
constexpr std::int32_t HomeTop = 72;

// Colour schemes of the LCD.
constexpr std::int32_t ScreenLcdClassic = 0;
constexpr std::int32_t ScreenIndigoBlue = 1;
constexpr std::int32_t ScreenYellow = 2;
constexpr std::int32_t ScreenWhite = 3;

struct AppSettings {
    std::int32_t OnTop = 0;    // the main window stays above other windows
    std::int32_t ShowIcon = 1; // the resident launcher runs beside the calculator
    std::int32_t ScreenColor = ScreenIndigoBlue;
    CurrencyTable Currencies;
    std::int32_t IndexCurrency1 = 0; // row of exchanger line 0
    std::int32_t IndexCurrency2 = 1; // row of exchanger line 1
    std::int32_t EuroIndex = 0;      // the euro, through which EC rows convert; not saved
    std::int32_t DollarIndex = 1;    // the US dollar, the base currency; not saved
    double TaxRate = 5.0;            // percent, for the tax keys
    std::int32_t Size = 1;           // which skin is shown, 1 or 2
    std::int32_t Top = HomeTop;      // main window position in screen pixels
    std::int32_t Left = HomeLeft;
    char16_t ProgramDir[ProgramDirSize] = {}; // the executable's directory, with its final '/'
    // The Startup folder followed by "/Velmo.lnk"; empty until the program
    // has asked its device for the folder, and when the device could not tell it.
    char16_t StartupShortcutPath[MAX_PATH + 16] = {};

    // Made with every default, as LoadDefaults gives them.
    AppSettings() { LoadDefaults(); }

    // The 29 built-in currencies and every default above. Touches no file:
    // ProgramDir and StartupShortcutPath are left empty for the main window,
    // which knows them once it has its device.
    void LoadDefaults();

    // Whether i is a row in use.
    bool IsRow(int i) const { return i >= 0 && i < Currencies.Count; }

    // Row i's rate in units per US dollar (EC rows through the euro row); 0
    // for an index that is not a row.
    double DollarRate(int i) const;

    // Adds the row after the last one. False, and nothing changes, when all
    // MaxCurrencies rows are in use.
    bool Append(const CurrencyRecord& row);

    // Removes row i, moving the rows after it up; nothing for an index that is
    // not a row. The chosen currencies and the euro and dollar rows are not
    // adjusted here.
    void Remove(int i);

    // The first row whose Country is exactly text (case-sensitive); Count when none.
    int FindByCountry(std::u16string_view text) const;

    // An amount v in the currency of exchanger line fromIndex converted into
    // that of the other line: ordinary currencies through the dollar, EC ones
    // through the euro with the euro amount cut to three decimals. 0 when a
    // row the conversion needs is not in the table.
    double ConvertAmount(double v, int fromIndex) const;
};

// x cut (toward zero, not rounded) to n decimals.
double TruncateDecimals(double x, int n);
