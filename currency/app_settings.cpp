/*
 * Fills the settings with defaults, edits the currency table and converts amounts between the two
 * chosen currencies. A row with IsEC 0 holds its rate in units per dollar, the other rows hold
 * theirs in units per euro, and the euro row's own rate links the two groups. The rows in use are
 * the first Count of the table, which Append and Remove keep without gaps.
 */
#include "currency/app_settings.h"

#include <array>
#include <cmath>

namespace {

struct DefaultCurrency {
    std::u16string_view country;
    std::u16string_view currency;
    std::u16string_view symbol;
    double rate;
    std::int32_t isEC;
    std::uint16_t decimals;
};

// Rows 0 and 1 must stay the euro and the US dollar: the conversion goes
// through them.
constexpr std::array<DefaultCurrency, 29> defaultCurrencies{{
    {u"Euro Union", u"Euro", u"EUR", 1.1334, 0, 2},
    {u"United States", u"Dollar", u"USD", 1.0, 0, 2},
    {u"Austria", u"Schilling", u"ATS", 13.7603, 1, 2},
    {u"Belgium", u"Franc", u"BEF", 40.3399, 1, 0},
    {u"Finland", u"Markka", u"FIM", 5.94573, 1, 2},
    {u"France", u"Franc", u"FRF", 6.55957, 1, 2},
    {u"Germany", u"Mark", u"DEM", 1.95583, 1, 2},
    {u"Ireland", u"Punt", u"IEP", 0.787564, 1, 2},
    {u"Italy", u"Lira", u"ITL", 1936.27, 1, 0},
    {u"Luxembourgh", u"Franc", u"LUF", 40.3399, 1, 0},
    {u"Netherlands", u"Guilder", u"NLG", 2.20371, 1, 2},
    {u"Portugal", u"Escudo", u"PTE", 200.482, 1, 0},
    {u"Spain", u"Peseta", u"ESP", 166.386, 1, 0},
    {u"Greece", u"Drachma", u"GRD", 340.75, 1, 0},
    {u"Australia", u"Dollar", u"AUD", 1.8864, 0, 2},
    {u"Brazil", u"Real", u"BRL", 2.342, 0, 2},
    {u"Canada", u"Dollar", u"CAD", 1.5572, 0, 2},
    {u"China", u"Yuan", u"CNY", 8.2772, 0, 2},
    {u"Denmark", u"Krone", u"DKK", 8.4277, 0, 2},
    {u"Greate Britain", u"Pound", u"GBP", 0.7005, 0, 2},
    {u"Hong Kong", u"Dollar", u"HKD", 7.7993, 0, 2},
    {u"India", u"Rupee", u"INR", 48.75, 0, 2},
    {u"Japan", u"Yen", u"JPY", 132.24, 0, 2},
    {u"Mexico", u"Peso", u"MXP", 9.045, 0, 2},
    {u"Norway", u"Kroner", u"NOK", 8.7354, 0, 2},
    {u"Russia", u"Ruble", u"RUR", 31.182, 0, 2},
    {u"Singapore", u"Dollar", u"SGD", 1.8298, 0, 2},
    {u"Sweden", u"Krona", u"SEK", 10.2139, 0, 2},
    {u"Switzerland", u"Franc", u"CHF", 1.6597, 0, 2},
}};

} // namespace

void AppSettings::LoadDefaults() {
    OnTop = 0;
    ShowIcon = 1;
    ScreenColor = ScreenIndigoBlue;
    // The loop below appends at Count, so it has to start from an empty table.
    Currencies = CurrencyTable{};
    for (const auto& d : defaultCurrencies) {
        CurrencyRecord& row = Currencies.Rows[Currencies.Count++];
        SetField(row.Country, d.country);
        SetField(row.Currency, d.currency);
        SetField(row.Symbol, d.symbol);
        row.Rate = d.rate;
        row.IsEC = d.isEC;
        row.Decimals = d.decimals;
    }
    IndexCurrency1 = 0;
    IndexCurrency2 = 1;
    EuroIndex = 0;
    DollarIndex = 1;
    TaxRate = 5.0;
    Size = 1;
    Top = HomeTop;
    Left = HomeLeft;
    SetField(ProgramDir, u"");
    SetField(StartupShortcutPath, u"");
}

double AppSettings::DollarRate(int i) const {
    if (!IsRow(i)) {
        return 0.0;
    }
    const CurrencyRecord& row = Currencies.Rows[i];
    if (row.IsEC == 0) {
        return row.Rate;
    }
    if (!IsRow(EuroIndex)) {
        return 0.0;
    }
    // Euros per dollar times units per euro: for the default schilling, 1.1334 * 13.7603 gives
    // about 15.596 to the dollar.
    return Currencies.Rows[EuroIndex].Rate * row.Rate;
}

bool AppSettings::Append(const CurrencyRecord& row) {
    // Count is checked at both ends before it serves as an index.
    if (Currencies.Count < 0 || Currencies.Count >= MaxCurrencies) {
        return false;
    }
    Currencies.Rows[Currencies.Count] = row;
    ++Currencies.Count;
    return true;
}

void AppSettings::Remove(int i) {
    if (!IsRow(i)) {
        return;
    }
    for (int k = i; k + 1 < Currencies.Count; ++k) {
        Currencies.Rows[k] = Currencies.Rows[k + 1];
    }
    --Currencies.Count;
    // After the shift the last row exists twice, so the slot just given up is blanked.
    Currencies.Rows[Currencies.Count] = CurrencyRecord{};
}

int AppSettings::FindByCountry(std::u16string_view text) const {
    for (int i = 0; i < Currencies.Count; ++i) {
        if (FieldText(Currencies.Rows[i].Country) == text) {
            return i;
        }
    }
    // Without a match the answer is Count, one past the last row, so it must be checked before it
    // is used as an index.
    return Currencies.Count;
}

double AppSettings::ConvertAmount(double v, int fromIndex) const {
    const int source = fromIndex == 0 ? IndexCurrency1 : IndexCurrency2;
    const int target = fromIndex == 0 ? IndexCurrency2 : IndexCurrency1;
    if (!IsRow(source) || !IsRow(target)) {
        return 0.0;
    }
    const CurrencyRecord& from = Currencies.Rows[source];
    const CurrencyRecord& to = Currencies.Rows[target];
    const double rf = from.Rate;
    const double rt = to.Rate;
    const bool fromEC = from.IsEC != 0;
    const bool toEC = to.IsEC != 0;
    if (!fromEC && !toEC) {
        // The same row on both sides gives the amount back untouched; dividing and multiplying by
        // its rate could round it.
        if (IndexCurrency1 == IndexCurrency2) {
            return v;
        }
        return rt * (v / rf);
    }
    if (!IsRow(EuroIndex)) {
        return 0.0;
    }
    const double re = Currencies.Rows[EuroIndex].Rate;
    if (fromEC && toEC) {
        // Between two euro-based rows the amount passes through euros cut to three decimals: 100
        // schillings are 7.26728 euros, cut to 7.267, which gives about 14.213 marks.
        return rt * TruncateDecimals(v / rf, 3);
    }
    if (fromEC) {
        // The euro amount is cut before it is turned into dollars, so the order of the two
        // divisions matters.
        return rt * (TruncateDecimals(v / rf, 3) / re);
    }
    // Here v / rf is in dollars, and re turns it into euros before the cut.
    return rt * TruncateDecimals((v / rf) * re, 3);
}

double TruncateDecimals(double x, int n) {
    // Ten to the power n as an integer; 10^18 is the largest a long long holds.
    long long p = 1;
    for (int i = 0; i < n && i < 18; ++i) {
        p *= 10;
    }
    double whole = 0.0;
    // modf cuts toward zero, for negative amounts too: -1.2399 with n = 3 becomes -1239.9, then
    // -1239, then -1.239.
    std::modf(static_cast<double>(p) * x, &whole);
    return whole / static_cast<double>(p);
}
