// The number fields' filter and how their texts become stored values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "settings_ui/numeric_filter.h"
#include "settings_ui/rate_text.h"
#include "settings_ui/tax_page_store.h"

namespace {

// One keystroke: the text already in the field, the character typed and the one let through, where
// 0 means it is dropped.
struct FilterCase {
    const char16_t* text;
    char16_t typed;
    char16_t passed;
};

TEST(NumericFilter, PassesDigitsBackspaceAndOnePoint) {
    // In the last two rows the point is the 25th character, out of the filter's sight, and then
    // the 24th, the last one it sees.
    const FilterCase cases[] = {
        {u"", u'0', u'0'},
        {u"12", u'9', u'9'},
        {u"12", u'\b', u'\b'},
        {u"1", u',', u'.'}, // a comma is the point
        {u"1", u'.', u'.'},
        {u"1.5", u'.', 0}, // a second point is dropped
        {u"1.5", u',', 0},
        {u"1.5", u'7', u'7'},
        {u"", u'-', 0},
        {u"", u'+', 0},
        {u"", u'a', 0},
        {u"", u'e', 0},
        {u"", u' ', 0},
        {u"", u'\r', 0},
        {u"", u'\x663', 0}, // a digit of another script
        // Only the first 24 characters are looked at for a point.
        {u"111111111111111111111111.", u'.', u'.'},
        {u"11111111111111111111111.", u'.', 0},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(NumericFieldChar(c.typed, c.text), WPARAM(c.passed))
            << "typed " << int(c.typed) << " into \"" << std::u16string(c.text).size()
            << " chars\"";
    }
}

// The comma goes in as a point, so the field grows 1, 1., 1.5; the later point and comma are
// dropped because it has one by then, and x and - because they are never taken.
TEST(NumericFilter, TypingOneCommaFiveAndMoreGivesOneAndAHalf) {
    std::u16string field;
    for (char16_t typed : std::u16string(u"1,5.,x-")) {
        WPARAM passed = NumericFieldChar(typed, field);
        if (passed != 0)
            field += static_cast<char16_t>(passed);
    }
    EXPECT_EQ(field, u"1.5");
}

TEST(FourDecimals, RoundsAndKeepsEveryDigitOfALargeValue) {
    EXPECT_EQ(FormatFourDecimals(15.59592402), u"15.5959");
    EXPECT_EQ(FormatFourDecimals(1.0), u"1.0000");
    EXPECT_EQ(FormatFourDecimals(1.23456), u"1.2346");
    EXPECT_EQ(FormatFourDecimals(0.0), u"0.0000");
    std::u16string large = FormatFourDecimals(1e300);
    // 1e300 has 301 digits before the point; the point and four decimals add 5.
    EXPECT_EQ(large.size(), 301u + 5u);
    EXPECT_EQ(large.substr(large.size() - 5), u".0000");
}

// The value counts only where read is true.
struct ReadCase {
    const char16_t* text;
    bool read;
    double value;
};

TEST(FieldNumber, ReadsTheLeadingNumberAndRefusesWhatIsNoFiniteNumber) {
    const ReadCase cases[] = {
        {u"12.5", true, 12.5},  {u"12.5abc", true, 12.5}, {u"  7", true, 7.0},
        {u"-3", true, -3.0},    {u".5", true, 0.5},       {u"5.", true, 5.0},
        {u"1e3", true, 1000.0}, {u"", false, 0},          {u".", false, 0},
        {u"abc", false, 0},     {u"-", false, 0},         {u"inf", false, 0},
        {u"nan", false, 0},     {u"1e999", false, 0},     {u"-1e999", false, 0},
    };
    for (const ReadCase& c : cases) {
        // 42 is in none of the texts, so finding it afterwards shows that a refused text left the
        // caller's variable alone.
        double value = 42.0;
        EXPECT_EQ(ReadFieldNumber(c.text, value), c.read)
            << std::string(c.text, c.text + std::u16string(c.text).size());
        EXPECT_EQ(value, c.read ? c.value : 42.0);
    }
}

struct TaxCase {
    const char16_t* text;
    double stored;
};

// The number must lead: 8x stores 8, while x8 stores nothing. 1e400 is too large for a double and
// counts as no number.
TEST(TaxPageStore, TheTaxRateTakesANumberAndKeepsItsValueOtherwise) {
    const TaxCase cases[] = {
        {u"12.5", 12.5}, {u"", 5.0},
        {u".", 5.0},     {u"0", 0.0},
        {u"-2", -2.0},   {u"8x", 8.0},
        {u"x8", 5.0},    {u"nan", 5.0},
        {u"1e400", 5.0}, {u"1234567890123", 1234567890123.0},
    };
    for (const TaxCase& c : cases) {
        // New settings have a tax rate of 5.0, so 5.0 in the table means the old value was kept.
        // The empty rate texts leave the rows out of it.
        AppSettings s;
        StoreTaxPage(s, c.text, u"", u"");
        EXPECT_EQ(s.TaxRate, c.stored);
    }
}

TEST(TaxPageStore, RatesGoToOrdinaryChosenRowsOnly) {
    AppSettings s;
    s.IndexCurrency1 = 6;  // Germany, an EC row: its field only shows the rate
    s.IndexCurrency2 = 14; // Australia
    // Row 6 must ignore the 99 and keep its 1.95583, while row 14 takes the 2.5.
    StoreTaxPage(s, u"", u"99", u"2.5");
    EXPECT_EQ(s.Currencies.Rows[6].Rate, 1.95583);
    EXPECT_EQ(s.Currencies.Rows[14].Rate, 2.5);

    // The base row's hidden field holds its own rate and is stored too.
    s.IndexCurrency1 = 1;
    // The lone point is no number, so row 14 still has the 2.5 of the call before.
    StoreTaxPage(s, u"", u"1.0000", u".");
    EXPECT_EQ(s.Currencies.Rows[1].Rate, 1.0);
    EXPECT_EQ(s.Currencies.Rows[14].Rate, 2.5);

    // One row chosen twice: the second field wins.
    s.IndexCurrency1 = 19;
    s.IndexCurrency2 = 19;
    // The first field is stored and then overwritten: 0.7, then 0.8.
    StoreTaxPage(s, u"", u"0.7", u"0.8");
    EXPECT_EQ(s.Currencies.Rows[19].Rate, 0.8);
}

TEST(TaxPageStore, AChosenIndexOutsideTheTableTouchesNoRow) {
    AppSettings s;
    AppSettings before;
    // The table starts with 29 rows, 0 to 28, so 29 is the first index past its end and -1 the
    // last before its start.
    s.IndexCurrency1 = 29;
    s.IndexCurrency2 = -1;
    StoreTaxPage(s, u"3", u"7", u"7");
    EXPECT_EQ(s.TaxRate, 3.0);
    for (int i = 0; i < s.Currencies.Count; ++i)
        EXPECT_EQ(s.Currencies.Rows[i].Rate, before.Currencies.Rows[i].Rate) << i;
    // Slot 29 exists in the array but lies beyond Count, where the loop above does not look; a
    // rate of 7 here would mean the index was checked against the array and not the count.
    EXPECT_EQ(s.Currencies.Rows[29].Rate, 0.0);
}

TEST(EffectiveRate, AnEcRecordGoesThroughTheEuroRow) {
    AppSettings s;
    // A copy, so changing IsEC below leaves the table as it was.
    CurrencyRecord r = s.Currencies.Rows[2];
    // The record's 13.7603 to the euro times the euro row's 1.1334 is 15.59592402, shown as
    // 15.5959. Without the EC mark its own rate is returned unchanged.
    EXPECT_DOUBLE_EQ(EffectiveRate(s, r), 1.1334 * 13.7603);
    EXPECT_EQ(FormatFourDecimals(EffectiveRate(s, r)), u"15.5959");
    r.IsEC = 0;
    EXPECT_EQ(EffectiveRate(s, r), 13.7603);
    s.Currencies.Count = 0; // no euro row to go through
    r.IsEC = 1;
    EXPECT_EQ(EffectiveRate(s, r), 0.0);
}

} // namespace
