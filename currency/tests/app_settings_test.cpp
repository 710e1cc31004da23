/*
 * Checks the settings object on its own: its defaults, the edits of the currency table, the dollar
 * rate, the cutting of text fields and TruncateDecimals. Tests that need settings make a fresh
 * AppSettings, whose constructor loads the defaults, so no test depends on the edits of another.
 * Many expectations are row numbers in the built-in table of 29 rows, so adding or moving a
 * default row means changing them along with expectedDefaults. One test changes an environment
 * variable of the whole process and puts it back before it ends.
 */
#include "currency/app_settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Converts code unit by code unit, which is right for ASCII only. It is used on paths that are
// expected to be empty, so that a failure prints readable text.
std::string Narrow(std::u16string_view text) {
    return {text.begin(), text.end()};
}

struct ExpectedRow {
    const char16_t* country;
    const char16_t* currency;
    const char16_t* symbol;
    double rate;
    int isEC;
    int decimals;
};

// A second copy of the built-in table, kept apart from the code under test. Order, spelling and
// rates are compared exactly, so a changed default has to be changed here too. Rates of rows with
// isEC 1 are per euro, the others per dollar.
constexpr ExpectedRow expectedDefaults[] = {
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
};

// The defaults describe an ordinary currency with two decimals. Texts go through SetField, so one
// that is too long is cut here as well.
CurrencyRecord MakeRow(std::u16string_view country, std::u16string_view currency,
                       std::u16string_view symbol, double rate, int isEC = 0, int decimals = 2) {
    CurrencyRecord row;
    SetField(row.Country, country);
    SetField(row.Currency, currency);
    SetField(row.Symbol, symbol);
    row.Rate = rate;
    row.IsEC = isEC;
    row.Decimals = static_cast<std::uint16_t>(decimals);
    return row;
}

// Texts are compared up to their terminating zero, so code units behind it do not matter. Rates
// must be the same double, with no tolerance.
bool SameRow(const CurrencyRecord& a, const CurrencyRecord& b) {
    return FieldText(a.Country) == FieldText(b.Country) &&
           FieldText(a.Currency) == FieldText(b.Currency) &&
           FieldText(a.Symbol) == FieldText(b.Symbol) && a.Rate == b.Rate && a.IsEC == b.IsEC &&
           a.Decimals == b.Decimals;
}

TEST(AppSettingsDefaults, HoldTheBuiltInTableRowByRow) {
    AppSettings settings;
    // An assertion, not an expectation: with another count the row-by-row comparison below would
    // only add noise.
    ASSERT_EQ(settings.Currencies.Count, 29);
    for (int i = 0; i < 29; ++i) {
        const auto& want = expectedDefaults[i];
        const auto& row = settings.Currencies.Rows[i];
        // Adds the row number to whatever fails inside this pass of the loop.
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(FieldText(row.Country), std::u16string_view(want.country));
        EXPECT_EQ(FieldText(row.Currency), std::u16string_view(want.currency));
        EXPECT_EQ(FieldText(row.Symbol), std::u16string_view(want.symbol));
        EXPECT_EQ(row.Rate, want.rate);
        EXPECT_EQ(row.IsEC, want.isEC);
        EXPECT_EQ(row.Decimals, want.decimals);
    }
    // The rows beyond Count are empty.
    EXPECT_EQ(FieldText(settings.Currencies.Rows[29].Country), u"");
}

TEST(AppSettingsDefaults, HoldEveryDefaultOfTheSettings) {
    AppSettings settings;
    EXPECT_EQ(settings.OnTop, 0);
    EXPECT_EQ(settings.ShowIcon, 1);
    EXPECT_EQ(settings.ScreenColor, 1);
    EXPECT_EQ(settings.IndexCurrency1, 0);
    EXPECT_EQ(settings.IndexCurrency2, 1);
    // These two name rows 0 and 1 of the table above, the euro and the US dollar; the conversions
    // depend on the match.
    EXPECT_EQ(settings.EuroIndex, 0);
    EXPECT_EQ(settings.DollarIndex, 1);
    EXPECT_EQ(settings.TaxRate, 5.0);
    EXPECT_EQ(settings.Size, 1);
    EXPECT_EQ(settings.Top, 72);
    EXPECT_EQ(settings.Left, 78);
    EXPECT_EQ(Narrow(FieldText(settings.ProgramDir)), "");
}

TEST(AppSettingsDefaults, LoadDefaultsUndoesEveryChange) {
    AppSettings settings;
    // Removing row 3 and appending one brings Count back to 29, so the count alone cannot show the
    // edit. Rows 3 to 27 now hold their successors and row 28 holds Atlantis, which the row
    // comparison below would notice.
    settings.Remove(3);
    settings.Append(MakeRow(u"Atlantis", u"Shell", u"ATL", 3.0));
    settings.Currencies.Rows[0].Rate = 2.0;
    settings.OnTop = 1;
    settings.ShowIcon = 0;
    settings.ScreenColor = 3;
    settings.IndexCurrency1 = 5;
    settings.IndexCurrency2 = 6;
    settings.TaxRate = 19.0;
    settings.Size = 2;
    settings.Top = 1;
    settings.Left = 2;
    settings.LoadDefaults();
    const AppSettings fresh;
    ASSERT_EQ(settings.Currencies.Count, fresh.Currencies.Count);
    // Runs over all the rows there is room for, so leftovers behind Count would show too.
    for (int i = 0; i < MaxCurrencies; ++i) {
        EXPECT_TRUE(SameRow(settings.Currencies.Rows[i], fresh.Currencies.Rows[i])) << "row " << i;
    }
    EXPECT_EQ(settings.OnTop, 0);
    EXPECT_EQ(settings.ShowIcon, 1);
    EXPECT_EQ(settings.ScreenColor, 1);
    EXPECT_EQ(settings.IndexCurrency1, 0);
    EXPECT_EQ(settings.IndexCurrency2, 1);
    EXPECT_EQ(settings.TaxRate, 5.0);
    EXPECT_EQ(settings.Size, 1);
    EXPECT_EQ(settings.Top, 72);
    EXPECT_EQ(settings.Left, 78);
}

// Settings are made before the program has a device, so they must not ask
// for its folders: those would be the environment's, not the device's.
TEST(AppSettingsDefaults, AreMadeWithoutTouchingTheDeviceRoot) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "settings-root-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's, so it needs the string's own buffer. A
    // failure ends the test here, before the environment is touched.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    const char* before = std::getenv("CE_DEVICE_ROOT");
    // The value is copied because the pointer from getenv may no longer hold once setenv replaces
    // the variable.
    const std::optional<std::string> previous =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv("CE_DEVICE_ROOT", root.c_str(), 1);

    // Made only now, with the variable already pointing at the empty folder, so a file or folder
    // created there would be seen by is_empty. The checks are EXPECT, not ASSERT, so the restoring
    // below runs even when one fails.
    AppSettings settings;
    settings.LoadDefaults();
    EXPECT_EQ(Narrow(FieldText(settings.StartupShortcutPath)), "");
    EXPECT_EQ(Narrow(FieldText(settings.ProgramDir)), "");
    EXPECT_TRUE(std::filesystem::is_empty(root));

    // A variable that was not set before is removed again rather than set to something, so later
    // tests in this process find the environment as it was.
    if (previous) {
        setenv("CE_DEVICE_ROOT", previous->c_str(), 1);
    } else {
        unsetenv("CE_DEVICE_ROOT");
    }
    std::filesystem::remove_all(root);
}

TEST(AppSettingsDollarRate, EcRowsGoThroughTheEuro) {
    AppSettings settings;
    struct Case {
        int row;
        double rate;
        const char* shown;
    } cases[] = {
        {2, 1.1334 * 13.7603, "15.5959"}, // ATS, against the euro
        {0, 1.1334, "1.1334"},            // EUR itself is an ordinary row
        {14, 1.8864, "1.8864"},           // AUD
        {8, 1.1334 * 1936.27, "2194.5684"},
    };
    for (const auto& c : cases) {
        const double rate = settings.DollarRate(c.row);
        // Exact equality: an EC row must give the plain product of the two rates. For the
        // schilling that is 1.1334 * 13.7603 = 15.59592402, shown as 15.5959.
        EXPECT_EQ(rate, c.rate) << "row " << c.row;
        char text[32];
        std::snprintf(text, sizeof text, "%.4lf", rate);
        EXPECT_STREQ(text, c.shown) << "row " << c.row;
    }
    EXPECT_NEAR(settings.DollarRate(2), 15.59592402, 1e-12);
    // Row 29 is the first behind the last one in use, so both ends of the valid range are tried.
    EXPECT_EQ(settings.DollarRate(29), 0.0);
    EXPECT_EQ(settings.DollarRate(-1), 0.0);
}

TEST(AppSettingsFindByCountry, MatchesExactlyAndCaseSensitively) {
    AppSettings settings;
    EXPECT_EQ(settings.FindByCountry(u"Germany"), 6);
    // 29 is Count, the answer for "not found". Another case or a mere beginning of the name is no
    // match.
    EXPECT_EQ(settings.FindByCountry(u"germany"), 29);
    EXPECT_EQ(settings.FindByCountry(u"Germ"), 29);
    EXPECT_EQ(settings.FindByCountry(u""), 29);
    // The first of two rows with one country.
    settings.Append(MakeRow(u"Germany", u"Euro", u"EUR", 1.0));
    EXPECT_EQ(settings.FindByCountry(u"Germany"), 6);
    // Rows past Count do not count.
    settings.Remove(29);
    settings.Currencies.Rows[29] = MakeRow(u"Ghost", u"G", u"G", 1.0);
    EXPECT_EQ(settings.FindByCountry(u"Ghost"), 29);
}

TEST(AppSettingsRemove, MovesTheRestUp) {
    AppSettings settings;
    settings.Remove(2);
    EXPECT_EQ(settings.Currencies.Count, 28);
    // Belgium moves from row 3 into the gap Austria left, Switzerland from 28 to 27, and row 1,
    // before the gap, stays.
    EXPECT_EQ(FieldText(settings.Currencies.Rows[2].Country), u"Belgium");
    EXPECT_EQ(FieldText(settings.Currencies.Rows[27].Country), u"Switzerland");
    EXPECT_EQ(FieldText(settings.Currencies.Rows[1].Country), u"United States");
    // The indexes are the list page's business.
    EXPECT_EQ(settings.IndexCurrency1, 0);
    EXPECT_EQ(settings.IndexCurrency2, 1);
}

TEST(AppSettingsRemove, OutsideTheRowsChangesNothing) {
    // One past the last row, a negative index, the size of the array and an index far beyond it.
    for (int index : {29, -1, 100, 1000}) {
        AppSettings settings;
        const AppSettings before = settings;
        settings.Remove(index);
        EXPECT_EQ(settings.Currencies.Count, 29) << index;
        for (int i = 0; i < MaxCurrencies; ++i) {
            EXPECT_TRUE(SameRow(settings.Currencies.Rows[i], before.Currencies.Rows[i])) << index;
        }
    }
}

TEST(AppSettingsRemove, LastRowAndEmptyTable) {
    AppSettings settings;
    // The last row has no followers to move up.
    settings.Remove(28);
    EXPECT_EQ(settings.Currencies.Count, 28);
    EXPECT_EQ(FieldText(settings.Currencies.Rows[27].Country), u"Sweden");
    while (settings.Currencies.Count > 0) {
        settings.Remove(0);
    }
    // On an empty table row 0 is no row either, so Count must stay 0 and not turn negative.
    settings.Remove(0);
    EXPECT_EQ(settings.Currencies.Count, 0);
}

TEST(AppSettingsAppend, AddsAfterTheLastRowUntilTheTableIsFull) {
    AppSettings settings;
    // Rate, EC flag and decimals all differ from MakeRow's defaults, so a field that Append lost
    // would show.
    const CurrencyRecord atlantis = MakeRow(u"Atlantis", u"Shell", u"ATL", 3.5, 1, 4);
    ASSERT_TRUE(settings.Append(atlantis));
    EXPECT_EQ(settings.Currencies.Count, 30);
    EXPECT_TRUE(SameRow(settings.Currencies.Rows[29], atlantis));
    EXPECT_EQ(settings.FindByCountry(u"Atlantis"), settings.Currencies.Count - 1);

    while (settings.Currencies.Count < MaxCurrencies) {
        ASSERT_TRUE(settings.Append(MakeRow(u"Filler", u"F", u"F", 1.0)));
    }
    // A copy, not a reference: it has to keep the old content to reveal whether the refused Append
    // overwrote the last row.
    const CurrencyRecord last = settings.Currencies.Rows[MaxCurrencies - 1];
    EXPECT_FALSE(settings.Append(MakeRow(u"One too many", u"X", u"X", 2.0)));
    EXPECT_EQ(settings.Currencies.Count, MaxCurrencies);
    EXPECT_TRUE(SameRow(settings.Currencies.Rows[MaxCurrencies - 1], last));
    EXPECT_EQ(settings.FindByCountry(u"One too many"), MaxCurrencies);
    // Room again after a removal.
    settings.Remove(50);
    // The removal left 99 rows, so the new one lands at index 99.
    EXPECT_TRUE(settings.Append(MakeRow(u"One too many", u"X", u"X", 2.0)));
    EXPECT_EQ(settings.FindByCountry(u"One too many"), MaxCurrencies - 1);
}

TEST(RecordFields, AreCutToWhatTheyHold) {
    CurrencyRecord row;
    const std::u16string longText(80, u'x');
    SetField(row.Country, longText);
    SetField(row.Currency, longText);
    SetField(row.Symbol, longText);
    // One less than each array size (50, 40 and 10), as the last code unit is kept for the
    // terminating zero.
    EXPECT_EQ(FieldText(row.Country).size(), 49u);
    EXPECT_EQ(FieldText(row.Currency).size(), 39u);
    EXPECT_EQ(FieldText(row.Symbol).size(), 9u);
    // A short text after a long one: SetField fills the rest with zeros, so none of the old x's
    // may reappear.
    SetField(row.Country, u"ab");
    EXPECT_EQ(FieldText(row.Country), u"ab");
}

TEST(TruncateDecimals, CutsTowardZero) {
    struct Case {
        double x;
        int n;
        double expected;
    } cases[] = {
        {51.129188, 3, 51.129}, {51.1299999, 3, 51.129}, {-1.23456, 3, -1.234},
        {2.999, 0, 2.0},        {-2.999, 0, -2.0},       {0.0005, 3, 0.0},
        {1.0, 3, 1.0},          {12.34567, 2, 12.34},
    };
    for (const auto& c : cases) {
        // The negative cases separate cutting from rounding down: -1.23456 must give -1.234, where
        // rounding down would give -1.235. 51.1299999 must stay 51.129 although it is nearly
        // 51.13.
        EXPECT_EQ(TruncateDecimals(c.x, c.n), c.expected) << c.x << " to " << c.n;
    }
}

} // namespace
