// The currency list's order, its protected rows, how the chosen currencies
// follow a deletion, and the editor's check.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "settings_ui/currency_order.h"
#include "settings_ui/currency_rules.h"

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

struct CompareCase {
    int a;
    int b;
    int column;
    int sign;
};

TEST(CurrencyOrder, ComparesTheTappedColumn) {
    AppSettings s;
    const CurrencyRecord* rows = s.Currencies.Rows;
    const CompareCase cases[] = {
        {14, 2, SortByCountry, -1}, // Australia before Austria
        {0, 5, SortByCountry, -1},  // Euro Union before France
        {6, 6, SortByCountry, 0},
        {3, 5, SortByCurrency, 0},    // Franc and Franc
        {1, 14, SortByCurrency, 0},   // Dollar and Dollar
        {18, 17, SortByCurrency, -1}, // Krone before Yuan
        {0, 1, SortBySymbol, -1},     // EUR before USD
        {8, 22, SortByRate, 1},       // 1936.27 above 132.24
        {2, 14, SortByRate, 1},       // ATS by its rate against the euro, 13.7603
        {7, 1, SortByRate, -1},       // IEP 0.787564 below 1.0
        {3, 9, SortByRate, 0},        // BEF and LUF, both 40.3399
        {0, 1, 4, 0},                 // no such column
        {0, 1, -1, 0},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(Sign(CompareCurrencyRows(&rows[c.a], &rows[c.b], c.column)), c.sign)
            << c.a << " vs " << c.b << " by " << c.column;
    }
}

TEST(CurrencyOrder, TextsCompareWithoutRegardToCaseAndAMissingRowIsEqual) {
    CurrencyRecord a, b;
    SetField(a.Country, u"germany");
    SetField(b.Country, u"GERMANY");
    EXPECT_EQ(CompareCurrencyRows(&a, &b, SortByCountry), 0);
    SetField(b.Country, u"Greece");
    EXPECT_LT(CompareCurrencyRows(&a, &b, SortByCountry), 0);
    EXPECT_EQ(CompareCurrencyRows(nullptr, &b, SortByCountry), 0);
    EXPECT_EQ(CompareCurrencyRows(&a, nullptr, SortByRate), 0);
}

TEST(CurrencyRules, OnlyOrdinaryRowsOtherThanTheBaseHaveARateField) {
    AppSettings s;
    EXPECT_TRUE(RateFieldShown(s, 0));  // the euro row is an ordinary row
    EXPECT_FALSE(RateFieldShown(s, 1)); // the base currency
    EXPECT_FALSE(RateFieldShown(s, 6)); // Germany, EC
    EXPECT_TRUE(RateFieldShown(s, 14));
    EXPECT_FALSE(RateFieldShown(s, 29));
    EXPECT_FALSE(RateFieldShown(s, -1));
}

TEST(CurrencyRules, TheEuroAndTheBaseRowAreProtected) {
    AppSettings s;
    EXPECT_EQ(DeleteVerdictFor(s, 0), DeleteVerdict::EuroRow);
    EXPECT_EQ(DeleteVerdictFor(s, 1), DeleteVerdict::BaseRow);
    EXPECT_EQ(DeleteVerdictFor(s, 2), DeleteVerdict::Allowed);
    EXPECT_EQ(DeleteVerdictFor(s, 28), DeleteVerdict::Allowed);
    EXPECT_EQ(DeleteVerdictFor(s, 29), DeleteVerdict::NoRow);
    EXPECT_TRUE(EditAllowed(s, 0)); // the euro's rate can be edited
    EXPECT_FALSE(EditAllowed(s, 1));
    EXPECT_TRUE(EditAllowed(s, 6));
    EXPECT_FALSE(EditAllowed(s, 29));
}

struct DeleteCase {
    int chosen1;
    int chosen2;
    int deleted;
    int after1;
    int after2;
};

TEST(CurrencyRules, ChosenCurrenciesKeepNamingTheirRowsAfterADeletion) {
    const DeleteCase cases[] = {
        {5, 20, 5, 1, 19}, // the deleted row becomes the base; a later one moves up
        {20, 5, 5, 19, 1},   {0, 1, 10, 0, 1}, // rows before the deleted one stay
        {28, 28, 2, 27, 27},                   // the last row moves up with the rest
        {28, 3, 28, 1, 3},   {6, 7, 7, 6, 1},
    };
    for (const DeleteCase& c : cases) {
        AppSettings s;
        s.IndexCurrency1 = c.chosen1;
        s.IndexCurrency2 = c.chosen2;
        // A deleted choice becomes the base currency; any other keeps its currency.
        auto nameAfter = [&](int chosen) {
            return std::u16string(
                FieldText(s.Currencies.Rows[chosen == c.deleted ? s.DollarIndex : chosen].Country));
        };
        const std::u16string name1 = nameAfter(c.chosen1);
        const std::u16string name2 = nameAfter(c.chosen2);
        DeleteCurrencyRow(s, c.deleted);
        EXPECT_EQ(s.Currencies.Count, 28);
        EXPECT_EQ(s.IndexCurrency1, c.after1) << "deleting " << c.deleted;
        EXPECT_EQ(s.IndexCurrency2, c.after2) << "deleting " << c.deleted;
        EXPECT_EQ(FieldText(s.Currencies.Rows[s.IndexCurrency1].Country), name1);
        EXPECT_EQ(FieldText(s.Currencies.Rows[s.IndexCurrency2].Country), name2);
        EXPECT_TRUE(s.IsRow(s.IndexCurrency1) && s.IsRow(s.IndexCurrency2));
    }
}

TEST(CurrencyRules, DeletingNoRowChangesNothing) {
    AppSettings s;
    s.IndexCurrency1 = 28;
    DeleteCurrencyRow(s, 29);
    DeleteCurrencyRow(s, -1);
    EXPECT_EQ(s.Currencies.Count, 29);
    EXPECT_EQ(s.IndexCurrency1, 28);
}

struct RateCase {
    const char16_t* text;
    double rate;
};

TEST(CurrencyEditor, TheRateIsTheLeadingNumberOrZero) {
    const RateCase cases[] = {
        {u"1.5", 1.5}, {u"0.7013x", 0.7013}, {u"", 0.0},       {u".", 0.0},
        {u"abc", 0.0}, {u"12.", 12.0},       {u"0.0000", 0.0},
    };
    for (const RateCase& c : cases)
        EXPECT_EQ(EditorRate(c.text), c.rate);
}

struct CompleteCase {
    const char16_t* country;
    const char16_t* currency;
    const char16_t* symbol;
    double rate;
    bool complete;
};

TEST(CurrencyEditor, EveryFieldAndARateOtherThanZeroAreNeeded) {
    const double inf = std::numeric_limits<double>::infinity();
    const CompleteCase cases[] = {
        {u"Poland", u"Zloty", u"PLN", 3.9, true},
        {u"", u"Zloty", u"PLN", 3.9, false},
        {u"Poland", u"", u"PLN", 3.9, false},
        {u"Poland", u"Zloty", u"", 3.9, false},
        {u"Poland", u"Zloty", u"PLN", 0.0, false},
        {u"Poland", u"Zloty", u"PLN", -2.0, true}, // cannot be typed, but is accepted
        {u"Poland", u"Zloty", u"PLN", 0.000001, true},
        // The file keeps six decimals: these would come back as a zero rate.
        {u"Poland", u"Zloty", u"PLN", 0.0000001, false},
        {u"Poland", u"Zloty", u"PLN", -0.0000004, false},
        {u"Poland", u"Zloty", u"PLN", inf, false},
        {u"Poland", u"Zloty", u"PLN", std::nan(""), false},
    };
    for (const CompleteCase& c : cases)
        EXPECT_EQ(EditorFieldsComplete(c.country, c.currency, c.symbol, c.rate), c.complete)
            << c.rate;
}

} // namespace
