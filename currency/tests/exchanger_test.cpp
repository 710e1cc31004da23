/*
 * Checks the two-line currency converter by typing keys into it and comparing the text it shows.
 * The fixture gives each test its own settings and exchanger: the settings hold the rates and the
 * row chosen for each line, the exchanger holds the two amounts and the number of the source line.
 * A key changes the source amount and the other line is converted from it, so the tests read both
 * texts after typing. After changing the settings or FromIndex directly, they call Refresh before
 * reading the amounts.
 */
#include "currency/exchanger.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/calculator_engine.h"

namespace {

// Turns each code unit into one char, so it suits only ASCII text such as digits, the point and
// "Too Long".
std::string Narrow(std::u16string_view text) {
    return {text.begin(), text.end()};
}

// Default rows.
constexpr int EUR = 0;
constexpr int USD = 1;
constexpr int ATS = 2;
constexpr int FRF = 5;
constexpr int DEM = 6;
constexpr int ITL = 8;
constexpr int AUD = 14;
constexpr int GBP = 19;

class ExchangerTest : public ::testing::Test {
protected:
    // Must stay above the exchanger: members are built in declaration order, and the exchanger is
    // constructed from these settings. It also sees later changes to them, which the tests with
    // altered rates rely on.
    AppSettings settings;
    Exchanger exchanger{settings};

    // Source line from, typed into with keys.
    void Choose(int line0, int line1, int from) {
        settings.IndexCurrency1 = line0;
        settings.IndexCurrency2 = line1;
        exchanger.FromIndex = from;
        // Converts the present source amount under the new choice. Amounts typed earlier stay, so
        // a test that wants an empty line presses KeyClear.
        exchanger.Refresh();
    }
    void Type(const char* keys) {
        for (const char* k = keys; *k != 0; ++k) {
            // The result is dropped, so a refused key goes unnoticed here; tests about refusal
            // call PressKey themselves. The cast keeps a char above 127 from becoming a negative
            // key.
            exchanger.PressKey(static_cast<unsigned char>(*k));
        }
    }
};

// The rows are named by their part in the conversion, not by line; the test decides which line
// each one goes on.
struct Conversion {
    int sourceRow;
    int targetRow;
    const char* typed;
    const char* converted;
};

// Every conversion is checked with the source on line 0 and on line 1.
constexpr Conversion conversions[] = {
    {DEM, EUR, "100", "51.13"}, // 51.129 euros, cut to three decimals, then rounded
    {USD, EUR, "100", "113.34"}, {EUR, USD, "100", "88.23"},  {EUR, DEM, "100", "195.58"},
    {DEM, FRF, "100", "335.38"}, {USD, DEM, "100", "221.67"}, {DEM, USD, "100", "45.11"},
    {ITL, EUR, "1000", "0.52"},  {EUR, ITL, "1", "1936"}, // ITL has no decimals
    {USD, USD, "5", "5.00"}, // no conversion, only the target's decimals
    {GBP, GBP, "12.5", "12.50"}, {AUD, GBP, "100", "37.13"}, // 0.7005 x (100 / 1.8864)
    {ATS, ATS, "7", "6.99"}, // an EC currency still goes through the cut euro amount
};

TEST_F(ExchangerTest, ConvertsBetweenTheChosenCurrenciesOnEitherLine) {
    for (const auto& c : conversions) {
        for (int from : {0, 1}) {
            SCOPED_TRACE(std::string(c.typed) + " from line " + std::to_string(from) + ", rows " +
                         std::to_string(c.sourceRow) + " -> " + std::to_string(c.targetRow));
            if (from == 0) {
                Choose(c.sourceRow, c.targetRow, 0);
            } else {
                Choose(c.targetRow, c.sourceRow, 1);
            }
            // One exchanger serves the whole loop, so the digits of the previous case must go
            // before new ones are typed.
            exchanger.PressKey(KeyClear);
            Type(c.typed);
            EXPECT_EQ(Narrow(exchanger.SourceText()), c.typed);
            EXPECT_EQ(Narrow(exchanger.TargetText()), c.converted);
            EXPECT_EQ(Narrow(exchanger.Amounts[1 - from].SignedText()), c.converted);
        }
    }
}

TEST_F(ExchangerTest, ConvertAmountFollowsTheTableOfCases) {
    Choose(DEM, EUR, 0);
    // The second argument is the line the amount comes from. EXPECT_EQ compares doubles exactly,
    // so the expected value repeats the steps in order; shortening 1.1334 * (x / 1.1334) to x
    // could change the last bit.
    EXPECT_EQ(settings.ConvertAmount(100.0, 0),
              1.1334 * (TruncateDecimals(100.0 / 1.95583, 3) / 1.1334));
    // The amount goes to dollars and back before the cut to three decimals. A product a hair below
    // 100 would be cut to 99.999, so the round trip has to stay in the expected value.
    EXPECT_EQ(settings.ConvertAmount(100.0, 1),
              1.95583 * TruncateDecimals((100.0 / 1.1334) * 1.1334, 3));
    Choose(DEM, FRF, 0);
    EXPECT_EQ(settings.ConvertAmount(100.0, 0), 6.55957 * TruncateDecimals(100.0 / 1.95583, 3));
    Choose(AUD, GBP, 1);
    // Neither currency takes the euro path, so nothing is cut: the amount is divided by the
    // source's rate and multiplied by the target's.
    EXPECT_EQ(settings.ConvertAmount(100.0, 1), 1.8864 * (100.0 / 0.7005));
}

TEST_F(ExchangerTest, SourceTakesTwoDecimalsAndTwelveDigits) {
    Choose(USD, USD, 0);
    Type("1.23");
    EXPECT_FALSE(exchanger.PressKey('4'));
    EXPECT_EQ(Narrow(exchanger.SourceText()), "1.23");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "1.23");

    exchanger.PressKey(KeyClear);
    Type("123456789012");
    // The limit of twelve digits holds even when no point has been typed.
    EXPECT_FALSE(exchanger.PressKey('3'));
    EXPECT_EQ(Narrow(exchanger.SourceText()), "123456789012");
}

TEST_F(ExchangerTest, ClearGivesZeroInTheTargetsFormat) {
    Choose(USD, EUR, 0);
    Type("42");
    EXPECT_TRUE(exchanger.PressKey(KeyClear));
    EXPECT_EQ(Narrow(exchanger.SourceText()), "0");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "0.00");
    Choose(USD, ITL, 0);
    // The source is still 0; only the target's number of decimals changes, from two to none.
    EXPECT_EQ(Narrow(exchanger.TargetText()), "0");
}

TEST_F(ExchangerTest, BackspaceAndPointConvertAgain) {
    Choose(USD, EUR, 0);
    Type("10");
    EXPECT_TRUE(exchanger.PressKey(KeyBackspace));
    // 1 x 1.1334 is shown as 1.13; once ".5" is added below, 1.5 x 1.1334 = 1.7001 is shown as
    // 1.70.
    EXPECT_EQ(Narrow(exchanger.TargetText()), "1.13");
    EXPECT_TRUE(exchanger.PressKey('.'));
    EXPECT_FALSE(exchanger.PressKey('.'));
    EXPECT_TRUE(exchanger.PressKey('5'));
    EXPECT_EQ(Narrow(exchanger.SourceText()), "1.5");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "1.70");
    exchanger.PressKey(KeyClear);
    // With the source already at 0 there is nothing to delete, which counts as a refused key.
    EXPECT_FALSE(exchanger.PressKey(KeyBackspace));
}

TEST_F(ExchangerTest, OtherKeysAreRefusedAndChangeNothing) {
    Choose(USD, EUR, 0);
    Type("12");
    const std::int32_t keys[] = {'+',
                                 '-',
                                 '*',
                                 '/',
                                 '=',
                                 '%',
                                 KeySign,
                                 KeySqrt,
                                 KeyMemoryRecall,
                                 KeyMemoryAdd,
                                 KeyMemorySubtract,
                                 KeyTaxAdd,
                                 KeyTaxRemove,
                                 10,
                                 0,
                                 -1};
    for (std::int32_t key : keys) {
        EXPECT_FALSE(exchanger.PressKey(key)) << key;
        EXPECT_EQ(Narrow(exchanger.SourceText()), "12");
        EXPECT_EQ(Narrow(exchanger.TargetText()), "13.60");
    }
}

TEST_F(ExchangerTest, DigitThatMakesTheTargetTooLongIsRefused) {
    // One dollar now gives a million units, so 999999 fills exactly twelve digits in the target
    // and a seventh 9 would need thirteen. The refused key must leave both lines as they were.
    settings.Currencies.Rows[AUD].Rate = 1000000.0;
    Choose(USD, AUD, 0);
    Type("999999");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "999999000000");
    EXPECT_FALSE(exchanger.PressKey('9'));
    EXPECT_EQ(Narrow(exchanger.SourceText()), "999999");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "999999000000");
}

TEST_F(ExchangerTest, SetSourceTakesTheNumberOrZeroOnError) {
    Choose(USD, USD, 1);
    DisplayNumber third;
    third.SetFromDouble(1.0 / 3.0);
    EXPECT_TRUE(exchanger.SetSource(third));
    // The zero before the point counts as a digit: with eleven threes it makes twelve. SetSource
    // is not bound by the two decimals that typing allows.
    EXPECT_EQ(Narrow(exchanger.SourceText()), "0.33333333333");
    EXPECT_EQ(Narrow(exchanger.Amounts[1].SignedText()), "0.33333333333");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "0.33");
    EXPECT_FALSE(exchanger.PressKey('3'));

    DisplayNumber broken;
    broken.SetFromDouble(5e15);
    // Ends the test if 5e15 sets no error, since the checks below would then say nothing about the
    // error path.
    ASSERT_NE(broken.Error, 0);
    EXPECT_TRUE(exchanger.SetSource(broken));
    EXPECT_EQ(Narrow(exchanger.SourceText()), "0");
    EXPECT_EQ(exchanger.Source().Error, 0);
}

TEST_F(ExchangerTest, GetSourceAndTargetGiveZeroForAnAmountWithError) {
    Choose(USD, EUR, 0);
    Type("8");
    DisplayNumber out;
    EXPECT_TRUE(exchanger.GetSource(out));
    EXPECT_EQ(Narrow(out.SignedText()), "8");
    EXPECT_TRUE(exchanger.GetTarget(out));
    EXPECT_EQ(Narrow(out.SignedText()), "9.07");

    // Written straight into the amounts, past the limits that PressKey keeps, and with no
    // conversion afterwards, so both lines hold an error at once.
    exchanger.Target().SetFromDouble(5e15);
    exchanger.Source().SetFromDouble(7e15);
    EXPECT_EQ(Narrow(exchanger.SourceText()), "Too Long");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "Too Long");
    EXPECT_FALSE(exchanger.GetTarget(out));
    // out held 9.07 before, so this shows that a failed call overwrites it with a zero that
    // carries no error.
    EXPECT_EQ(Narrow(out.SignedText()), "0");
    EXPECT_EQ(out.Error, 0);
    EXPECT_FALSE(exchanger.GetSource(out));
    EXPECT_EQ(Narrow(out.SignedText()), "0");
}

TEST_F(ExchangerTest, RefreshDropsABrokenSourceAndShowsNewRates) {
    Choose(USD, EUR, 0);
    Type("100");
    settings.Currencies.Rows[EUR].Rate = 2.0;
    EXPECT_TRUE(exchanger.Refresh());
    EXPECT_EQ(Narrow(exchanger.TargetText()), "200.00");
    // Switching the source line converts the other way.
    exchanger.FromIndex = 1;
    EXPECT_TRUE(exchanger.Refresh());
    EXPECT_EQ(Narrow(exchanger.SourceText()), "200.00");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "100.00");

    exchanger.Source().SetFromDouble(5e15);
    EXPECT_TRUE(exchanger.Refresh());
    EXPECT_EQ(Narrow(exchanger.SourceText()), "0");
}

TEST_F(ExchangerTest, ZeroRateShowsTooLongExceptForZero) {
    // Amounts in this currency are divided by its rate, so a source of 0 gives NaN and a source of
    // 5 gives infinity, and the two end differently on the display.
    settings.Currencies.Rows[AUD].Rate = 0.0;
    Choose(AUD, USD, 0);
    EXPECT_TRUE(exchanger.Refresh());
    EXPECT_EQ(Narrow(exchanger.TargetText()), "0.00"); // 0 / 0 is no number: 0
    exchanger.Source().SetFromDouble(5.0);
    EXPECT_FALSE(exchanger.Convert());
    EXPECT_EQ(Narrow(exchanger.TargetText()), "Too Long");
    // Typing into it is refused since the target would be too long.
    exchanger.PressKey(KeyClear);
    EXPECT_FALSE(exchanger.PressKey('5'));
}

TEST_F(ExchangerTest, ChosenRowOutsideTheTableConvertsToZero) {
    Choose(USD, EUR, 0);
    Type("5");
    settings.Remove(0);
    // Emptying the table leaves both chosen rows outside it, whatever the indexes hold.
    while (settings.Currencies.Count > 0) {
        settings.Remove(0);
    }
    EXPECT_TRUE(exchanger.Refresh());
    EXPECT_EQ(Narrow(exchanger.SourceText()), "5");
    EXPECT_EQ(Narrow(exchanger.TargetText()), "0.00");
}

TEST_F(ExchangerTest, StartsWithZerosTypingIntoLineOne) {
    EXPECT_EQ(exchanger.FromIndex, 1);
    EXPECT_EQ(Narrow(exchanger.Amounts[0].SignedText()), "0");
    EXPECT_EQ(Narrow(exchanger.Amounts[1].SignedText()), "0");
    exchanger.PressKey('7');
    EXPECT_EQ(Narrow(exchanger.Amounts[1].SignedText()), "7");
    // Line 1 is in US dollars, line 0 in euros.
    EXPECT_EQ(Narrow(exchanger.Amounts[0].SignedText()), "7.93");
}

} // namespace
