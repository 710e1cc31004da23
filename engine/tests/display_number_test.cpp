/*
 * Checks DisplayNumber, which holds up to twelve digits as text with a separate sign and error
 * flag. Tables of worked cases cover rounding a double with free or fixed decimals, parsing and
 * extracting text, typing, and the text forms for display and clipboard. The conversion and
 * parsing tests start from a number with old digits, a minus and a set error, so a call that
 * leaves one of these fields behind is noticed. After a check under a locale with a decimal comma,
 * generated doubles are held against general rules instead of fixed texts.
 */
#include "engine/display_number.h"

#include "common/testing/comma_locale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "test_text.h"

namespace {

struct FormatCase {
    double input;
    // The text without its sign, so the row for -1234.5 expects "1234.5" here and -1 in sign.
    const char* digits;
    int sign;
    int error;
};

// A stream prints six significant digits by default, so 999999999999.4 and 999999999999.5 both
// appear as 1e+12; the expected digits tell such rows apart.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.input << " -> " << c.digits;
}

// Texts worked out by hand from the decimal expansion of each double; where a
// value lies close to a rounding boundary the expansion is noted.
const FormatCase kFreeForm[] = {
    {0.0, "0", 1, 0},
    {-0.0, "0", 1, 0},
    {std::numeric_limits<double>::quiet_NaN(), "0", 1, 0},
    {-std::numeric_limits<double>::quiet_NaN(), "0", 1, 0},
    // Below 1e-11 everything is zero, with a positive sign.
    {0.000000000005, "0", 1, 0},
    {-0.000000000005, "0", 1, 0},
    {0.0000000000099, "0", 1, 0},
    {std::numeric_limits<double>::denorm_min(), "0", 1, 0},
    // From 1e-11 on the eleven decimals show it.
    {0.00000000001, "0.00000000001", 1, 0},
    {0.00000000002, "0.00000000002", 1, 0},
    {0.0000000000149, "0.00000000001", 1, 0},
    {0.0000000000151, "0.00000000002", 1, 0},
    {-0.00000000002, "0.00000000002", -1, 0},
    // Around 1.
    {1.0, "1", 1, 0},
    {1.5, "1.5", 1, 0},
    {0.1, "0.1", 1, 0},
    {0.1 + 0.2, "0.3", 1, 0}, // 0.30000000000000004
    {1.0 / 3.0, "0.33333333333", 1, 0},
    {2.0 / 3.0, "0.66666666667", 1, 0},
    {-1234.5, "1234.5", -1, 0},
    {100.0, "100", 1, 0}, // no point, so no zeros are trimmed
    {1020.0, "1020", 1, 0},
    {0.999999999994, "0.99999999999", 1, 0},
    // The fraction rounds up to a whole unit and carries into the integer part.
    {0.999999999999, "1", 1, 0},
    {9.9999999999996, "10", 1, 0},
    {-9.9999999999996, "10", -1, 0},
    {9.99999999999, "9.99999999999", 1, 0},
    {99999999999.96, "100000000000", 1, 0},  // the carry makes twelve digits
    {12345678901.26, "12345678901.3", 1, 0}, // 12345678901.2600002...
    {123456789012.0, "123456789012", 1, 0},
    // The twelve-digit boundary.
    {999999999999.4, "999999999999", 1, 0},
    {-999999999999.4, "999999999999", -1, 0},
    {999999999999.5, "1.00000000000", 1, 1}, // 0.99999999999949995... after scaling
    {-999999999999.5, "1.00000000000", -1, 1},
    // Above it: the mantissa with twelve digits and the error mark.
    {1000000000000.0, "1.00000000000", 1, 1},
    {1234567890123.0, "1.23456789012", 1, 1}, // 1.23456789012299994...
    {-1234567890123.0, "1.23456789012", -1, 1},
    {9999989000001.0, "9.99998900000", 1, 1}, // 9.99998900000099943...
    {9999999999990.0, "9.99999999999", 1, 1}, // 9.99999999998999911...
    {1999999999998.0, "2.00000000000", 1, 1}, // 1.99999999999800004...
    {5e22, "50000000000.0", 1, 1},            // 49999999999.9999923...
    {1e23, "100000000000", 1, 1},             // 99999999999.9999847... carries to 12 digits
    {2.5e30, "25000000000.0", 1, 1},          // scaled by 0.1 eight times
    {1e30, "10000000000.0", 1, 1},
    {DBL_MAX, "17976931348.6", 1, 1}, // 286 scalings: 17976931348.62344
    {-DBL_MAX, "17976931348.6", -1, 1},
    // An infinity cannot be scaled into range: 0 with the error mark.
    {std::numeric_limits<double>::infinity(), "0", 1, 1},
    {-std::numeric_limits<double>::infinity(), "0", 1, 1},
};

class FreeForm : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FreeForm, ShowsTwelveSignificantDigits) {
    const FormatCase& c = GetParam();
    DisplayNumber n = MakeNumber("77.7", -1, 1); // left over from before
    n.SetFromDouble(c.input);
    EXPECT_EQ(DigitsOf(n), c.digits);
    // Zero is always expected with a positive sign, also for -0.0 and for negative values too
    // small to show.
    EXPECT_EQ(n.Sign, c.sign);
    EXPECT_EQ(n.Error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Range, FreeForm, ::testing::ValuesIn(kFreeForm));

struct FixedCase {
    double input;
    // A wish rather than a promise: fewer decimals appear when the integer part needs the room,
    // and a negative count is taken as 0.
    int decimals;
    const char* digits;
    int sign;
    int error;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << c.input << " with " << c.decimals << " -> " << c.digits;
}

// The decimals shown are the smaller of the number asked for and the room left by the integer
// part. 1234567890.5678 with 4 has ten integer digits, so two decimals remain and it becomes
// 1234567890.57. Values that count as zero are a plain "0" without padding.
const FixedCase kFixedForm[] = {
    {12.5, 2, "12.50", 1, 0},
    {12.7, 0, "13", 1, 0}, // carry with no decimals at all
    {12.3, 0, "12", 1, 0},
    {123456789012.345, 2, "123456789012", 1, 0},
    {1234567890.5678, 4, "1234567890.57", 1, 0}, // only two decimals fit
    {1.005, 2, "1.00", 1, 0},                    // 1.00499999999999989...
    {2.675, 2, "2.67", 1, 0},                    // 2.67499999999999982...
    {9.999, 2, "10.00", 1, 0},
    {0.6, 0, "1", 1, 0},
    {99999999999.96, 2, "100000000000", 1, 0}, // one decimal before the carry, none after
    {-3.14159, 4, "3.1416", -1, 0},
    {1.0 / 3.0, 4, "0.3333", 1, 0},
    {1.0 / 3.0, 20, "0.33333333333", 1, 0}, // never more than twelve digits
    {0.0, 2, "0", 1, 0},
    {0.000000000005, 4, "0", 1, 0},
    {std::numeric_limits<double>::quiet_NaN(), 2, "0", 1, 0},
    {12.7, -3, "13", 1, 0}, // a negative count means none
    // The exponent form does not change with the decimals asked for.
    {1234567890123.0, 2, "1.23456789012", 1, 1},
    {999999999999.5, 0, "1.00000000000", 1, 1},
    {std::numeric_limits<double>::infinity(), 2, "0", 1, 1},
};

class FixedForm : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedForm, KeepsTheDecimalsAskedFor) {
    const FixedCase& c = GetParam();
    DisplayNumber n = MakeNumber("5", -1, 1);
    // Zeros at the end stay here, so 12.5 with 2 gives "12.50" where SetFromDouble gives "12.5".
    n.SetFromDoubleFixed(c.input, c.decimals);
    EXPECT_EQ(DigitsOf(n), c.digits);
    EXPECT_EQ(n.Sign, c.sign);
    EXPECT_EQ(n.Error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Range, FixedForm, ::testing::ValuesIn(kFixedForm));

struct ParseCase {
    const char16_t* text;
    // The expected return value. When it is false the number must become 0 with Error 1, not keep
    // its old content.
    bool ok;
    const char* digits;
    int sign;
    int error;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << Narrow(c.text) << '"';
}

// Reading stops at the first character that can't continue the number, so "1e5" and "1,5" both
// give 1. Zeros and a point at the end stay as written, as in "12.50" and "5.". Decimals that
// don't fit are dropped from the text but still count for the range: 999999999999.4 passes as
// 999999999999, while 999999999999.5 is refused. A lone sign is no number, but "-." is read as
// zero.
const ParseCase kParse[] = {
    {u"  -12.50xyz", true, "12.50", -1, 0},
    {u"abc", false, "0", 1, 1},
    {u"", false, "0", 1, 1},
    {u"   ", false, "0", 1, 1},
    {u"-", false, "0", 1, 1},
    {u"+-5", false, "0", 1, 1},
    {u"1234567890123", false, "0", 1, 1},
    {u"999999999999.5", false, "0", 1, 1},
    {u"-999999999999.5", false, "0", 1, 1},
    {u"12345678901234567", false, "0", 1, 1}, // the digits do not even fit
    {u"0.1234567890123", true, "0.12345678901", 1, 0},
    {u"999999999999.4", true, "999999999999", 1, 0},
    {u"-.", true, "0", 1, 0},
    {u".5", true, "0.5", 1, 0},
    {u"-.5", true, "0.5", -1, 0},
    {u"12abc", true, "12", 1, 0},
    {u"1e5", true, "1", 1, 0},
    {u"+7", true, "7", 1, 0},
    {u"\t42\n", true, "42", 1, 0},
    {u"5.", true, "5.", 1, 0},
    {u"-0", true, "0", 1, 0},
    {u"0.000000000001", true, "0", 1, 0},
    {u"0.00000000001", true, "0.00000000001", 1, 0},
    {u"123456789012", true, "123456789012", 1, 0},
    {u"1,5", true, "1", 1, 0},
};

class ParseText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseText, ReadsTheLeadingNumber) {
    const ParseCase& c = GetParam();
    DisplayNumber n = MakeNumber("31", -1, 1);
    EXPECT_EQ(n.Parse(c.text), c.ok);
    EXPECT_EQ(DigitsOf(n), c.digits);
    EXPECT_EQ(n.Sign, c.sign);
    EXPECT_EQ(n.Error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseText, ::testing::ValuesIn(kParse));

struct ExtractCase {
    const char16_t* text;
    // Counts characters, not digits: the minus, the point and a zero put before a leading point
    // take up room too.
    int capacity;
    bool ok;
    const char* result;
};

void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << '"' << Narrow(c.text) << "\" into " << c.capacity;
}

// With room for 3, "-123" fails because its sign uses one place, while "123.4" loses its fraction
// and still succeeds. ".5" is written as "0.5", so 2 places hold "0." and a single place is too
// few.
const ExtractCase kExtract[] = {
    {u"12abc", 16, true, "12"},       {u"1e5", 16, true, "1"},
    {u".5", 16, true, "0.5"},         {u"-.", 16, true, "-0."},
    {u"  +3.25  ", 16, true, "3.25"}, {u"- 5", 16, false, ""},
    {u"x1", 16, false, ""},           {u"123", 3, true, "123"},
    {u"1234", 3, false, ""}, // an integer digit that does not fit fails
    {u"-123", 3, false, ""},          {u"12.345", 4, true, "12.3"}, // decimals are cut off
    {u"123.4", 3, true, "123"},                                     // even the point
    {u".5", 2, true, "0."},           {u".5", 1, false, ""},
};

class Extract : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(Extract, CopiesWhatFits) {
    const ExtractCase& c = GetParam();
    std::u16string out = u"junk";
    EXPECT_EQ(DisplayNumber::ExtractNumber(c.text, c.capacity, out), c.ok);
    // The content after a failure isn't compared, so the empty results in the failing rows are
    // placeholders.
    if (c.ok) {
        EXPECT_EQ(Narrow(out), c.result);
    }
    // Also holds after a failure: "junk" has four characters, so a refused text with a capacity of
    // 3 or 1 can't leave it in place.
    EXPECT_LE(out.size(), static_cast<std::size_t>(c.capacity));
}

INSTANTIATE_TEST_SUITE_P(Texts, Extract, ::testing::ValuesIn(kExtract));

// Entry: each step is a character, or 'b' for backspace and 'n' for negate;
// the text after every step is checked, and '!' marks a refused step.
struct EntryCase {
    const char* start;
    int startSign;
    const char* steps;
    const char* digits;
    int sign;
};

// The limit is on digits: after twelve of them a point is still accepted but another digit isn't.
// Backspace on "123." removes the point together with the 3, and so "12.50" needs four steps to
// reach "0". Arriving at plain "0" also drops the minus, whereas "0." keeps it. Negate refuses
// whatever has the value zero, however many decimals were typed.
const EntryCase kEntry[] = {
    {"0", 1, "7", "7", 1},
    {"7", 1, ".", "7.", 1},
    {"7.", 1, "!.", "7.", 1},
    {"0", 1, "0", "0", 1},
    {"0", 1, ".5", "0.5", 1},
    {"0", 1, "!x", "0", 1},
    {"123456789012", 1, "!3", "123456789012", 1},
    {"123456789012", 1, ".", "123456789012.", 1},
    {"123456789012.", 1, "!3", "123456789012.", 1},
    {"0.0000000001", 1, "2", "0.00000000012", 1},
    {"0.00000000012", 1, "!3", "0.00000000012", 1},
    {"123.", 1, "b", "12", 1},
    {"0.5", 1, "b", "0.", 1},
    {"0.5", -1, "b", "0.", -1}, // shown as -0.
    {"5.", 1, "b", "0", 1},
    {"5", 1, "b", "0", 1},
    {"5", -1, "b", "0", 1},
    {"0", 1, "!b", "0", 1},
    {"12.50", 1, "bbbb", "0", 1},
    {"5", 1, "n", "5", -1},
    {"5", -1, "n", "5", 1},
    {"0", 1, "!n", "0", 1},
    {"0.", 1, "!n", "0.", 1},
    {"0.000", 1, "!n", "0.000", 1},
};

TEST(DisplayNumberEntry, EditsTheText) {
    for (const EntryCase& c : kEntry) {
        // The rows share one test, so this trace is what names the row in a failure message.
        SCOPED_TRACE(std::string(c.start) + " then " + c.steps);
        DisplayNumber n = MakeNumber(c.start, c.startSign);
        bool expectRefused = false;
        for (const char* p = c.steps; *p != 0; ++p) {
            if (*p == '!') {
                expectRefused = true;
                continue;
            }
            bool accepted = false;
            if (*p == 'b') {
                accepted = n.Backspace();
            } else if (*p == 'n') {
                accepted = n.Negate();
            } else {
                // Other characters are typed as they are, including 'x', which AppendChar must
                // refuse.
                accepted = n.AppendChar(static_cast<char16_t>(*p));
            }
            EXPECT_EQ(accepted, !expectRefused) << "at step " << *p;
            // The mark is valid for one step, so the step after a refused one is expected to
            // succeed again.
            expectRefused = false;
        }
        EXPECT_EQ(DigitsOf(n), c.digits);
        EXPECT_EQ(n.Sign, c.sign);
    }
}

// Editing changes digits and sign but not Error, unlike the conversions, Parse and Clear, which
// set it anew. The steps go from 12 to 123, to -123 and back to -12, and the digits are compared
// without the sign.
TEST(DisplayNumberEntry, LeavesTheErrorFlagAlone) {
    DisplayNumber n = MakeNumber("12", 1, 1);
    EXPECT_TRUE(n.AppendChar(u'3'));
    EXPECT_TRUE(n.Negate());
    EXPECT_TRUE(n.Backspace());
    EXPECT_EQ(DigitsOf(n), "12");
    EXPECT_EQ(n.Error, 1);
}

struct TextCase {
    const char* digits;
    int sign;
    // Leaves out a point at the end, so "12." and "12" look the same.
    const char* signedText;
    // Right-aligned in 14 places, enough for a sign, twelve digits and a point. Whole numbers get
    // a point at the end.
    const char* padded;
    int decimals;
    // Counts the digits on both sides of the point, including a leading zero: "0.000" has four.
    int digitCount;
    bool isZero;
    // Narrower than isZero: "0.000" has the value zero but isn't the plain "0".
    bool isPlainZero;
};

const TextCase kText[] = {
    {"1234.5", -1, "-1234.5", "       -1234.5", 1, 5, false, false},
    {"12", 1, "12", "           12.", 0, 2, false, false},
    {"12.", 1, "12", "           12.", 0, 2, false, false},
    {"12.50", 1, "12.50", "         12.50", 2, 4, false, false},
    {"0", 1, "0", "            0.", 0, 1, true, true},
    {"0.", -1, "-0", "           -0.", 0, 1, true, false},
    {"0.000", 1, "0.000", "         0.000", 3, 4, true, false},
    {"123456789012", 1, "123456789012", " 123456789012.", 0, 12, false, false},
    {"123456789012", -1, "-123456789012", "-123456789012.", 0, 12, false, false},
    {"1.00000000000", 1, "1.00000000000", " 1.00000000000", 11, 12, false, false},
    {"0.00000000001", -1, "-0.00000000001", "-0.00000000001", 11, 12, false, false},
};

TEST(DisplayNumberText, ForTheDisplayAndTheClipboard) {
    for (const TextCase& c : kText) {
        SCOPED_TRACE(std::string(c.sign < 0 ? "-" : "+") + c.digits);
        const DisplayNumber n = MakeNumber(c.digits, c.sign);
        EXPECT_EQ(Narrow(n.SignedText()), c.signedText);
        EXPECT_EQ(Narrow(n.PaddedText()), c.padded);
        EXPECT_EQ(n.PaddedText().size(), static_cast<std::size_t>(PaddedWidth));
        EXPECT_EQ(n.DecimalCount(), c.decimals);
        EXPECT_EQ(n.DigitCount(), c.digitCount);
        EXPECT_EQ(n.IsZero(), c.isZero);
        EXPECT_EQ(n.IsPlainZero(), c.isPlainZero);
    }
}

// Neither text shows the error, so whoever displays the number has to look at Error separately.
TEST(DisplayNumberText, ErrorIsNotPartOfTheText) {
    const DisplayNumber n = MakeNumber("7", -1, 1);
    EXPECT_EQ(Narrow(n.SignedText()), "-7");
    EXPECT_EQ(Narrow(n.PaddedText()), "           -7.");
}

TEST(DisplayNumberValue, ReadsTheSignedText) {
    EXPECT_EQ(MakeNumber("12.50", -1).ToDouble(), -12.5);
    // Compared exactly, so the conversion has to give the very double that the compiler makes of
    // 0.1.
    EXPECT_EQ(MakeNumber("0.1").ToDouble(), 0.1);
    EXPECT_EQ(MakeNumber("123456789012").ToDouble(), 123456789012.0);
    EXPECT_EQ(MakeNumber("5.").ToDouble(), 5.0);
    const double negativeZero = MakeNumber("0.", -1).ToDouble();
    EXPECT_EQ(negativeZero, 0.0);
    // The comparison above can't see the sign, because -0.0 equals 0.0.
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(DisplayNumberValue, ClearGivesPlainZero) {
    DisplayNumber n = MakeNumber("123.45", -1, 1);
    n.Clear();
    EXPECT_EQ(DigitsOf(n), "0");
    EXPECT_EQ(n.Sign, 1);
    EXPECT_EQ(n.Error, 0);
    // A const object without an initialiser compiles only if the class sets up its own members,
    // and the values must match those after Clear.
    const DisplayNumber fresh;
    EXPECT_EQ(DigitsOf(fresh), "0");
    EXPECT_EQ(fresh.Sign, 1);
    EXPECT_EQ(fresh.Error, 0);
}

TEST(DisplayNumberValue, TextRoundTripsThroughParse) {
    const char* texts[] = {"12.50", "0.00000000001", "999999999999", "5.", "0.5"};
    for (const char* t : texts) {
        for (int sign : {1, -1}) {
            SCOPED_TRACE(std::string(t) + (sign < 0 ? " negative" : ""));
            const DisplayNumber original = MakeNumber(t, sign);
            DisplayNumber back;
            EXPECT_TRUE(back.Parse(original.SignedText()));
            EXPECT_EQ(back.ToDouble(), original.ToDouble());
            EXPECT_EQ(back.Sign, sign);
            // The padded form adds leading blanks and, for whole numbers, a point, and Parse has
            // to accept both. It may keep that point, as it does for "5.", so values are compared
            // here and not digits.
            EXPECT_TRUE(back.Parse(original.PaddedText()));
            EXPECT_EQ(back.ToDouble(), original.ToDouble());
        }
    }
}

class DisplayNumberLocale : public ::testing::Test {
protected:
    // The locale belongs to the whole process and would leak into later tests. TearDown also runs
    // when an ASSERT has ended the test early.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    velmo_testing::CommaLocale comma;
};

TEST_F(DisplayNumberLocale, IgnoresTheProcessLocale) {
    const std::string& name = comma.name();
    if (name.empty()) {
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    // Without the switch the checks below would pass and prove nothing, so the test stops here.
    ASSERT_NE(std::setlocale(LC_ALL, name.c_str()), nullptr);
    char probe[16];
    // Shows through the C library itself that numbers are now printed with a comma.
    std::snprintf(probe, sizeof probe, "%.1lf", 2.5);
    ASSERT_STREQ(probe, "2,5") << "the locale did not switch the decimal point";

    DisplayNumber n;
    n.SetFromDouble(1234.5);
    EXPECT_EQ(DigitsOf(n), "1234.5");
    n.SetFromDoubleFixed(12.5, 2);
    EXPECT_EQ(DigitsOf(n), "12.50");
    // A value above the range takes the mantissa route, so its formatting is checked on its own.
    n.SetFromDouble(1234567890123.0);
    EXPECT_EQ(DigitsOf(n), "1.23456789012");
    // A read that followed the locale would stop at the point and return 3.
    EXPECT_TRUE(n.Parse(u"3.25"));
    EXPECT_EQ(n.ToDouble(), 3.25);
    EXPECT_EQ(MakeNumber("0.1").ToDouble(), 0.1);
}

} // namespace

namespace {

// Doubles from every corner: raw bit patterns (NaN, infinities, subnormals
// included) and decimal-looking values of every magnitude.
std::vector<double> SampleDoubles() {
    std::vector<double> values;
    // The fixed seed repeats the raw bit patterns on every run. The distributions further down are
    // left to the standard library, so those values can differ between platforms.
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double x;
        // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a
        // pointer cast would.
        std::memcpy(&x, &bits, sizeof x);
        values.push_back(x);
    }
    // Random bits rarely give a value the display can show: 1e-11 to 1e12 covers about 76 of the
    // 2048 binary exponents, some 750 of the 20000 samples. This second half fills that range and
    // reaches past both ends, with magnitudes up to 1e15.
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-14, 14);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    }
    return values;
}

void ExpectWellFormed(const DisplayNumber& n) {
    std::size_t length = 0;
    int points = 0;
    // The bound keeps the loop inside the array when the terminator is absent; the assertion after
    // it then reports that.
    while (length < DigitsSize && n.Digits[length] != 0) {
        const char16_t c = n.Digits[length];
        EXPECT_TRUE((c >= u'0' && c <= u'9') || c == u'.');
        points += c == u'.';
        ++length;
    }
    // A failed ASSERT leaves this function but not the calling test. It has to come before
    // DigitCount and PaddedText, which are meant for terminated text.
    ASSERT_LT(length, static_cast<std::size_t>(DigitsSize)) << "Digits is not terminated";
    EXPECT_GE(length, 1u);
    EXPECT_LE(points, 1);
    // A fraction below 1 has its zero written out, so the text begins with a digit.
    EXPECT_NE(n.Digits[0], u'.');
    EXPECT_LE(n.DigitCount(), DigitCapacity);
    EXPECT_TRUE(n.Sign == 1 || n.Sign == -1);
    EXPECT_EQ(n.PaddedText().size(), static_cast<std::size_t>(PaddedWidth));
}

TEST(DisplayNumberRange, EveryDoubleGivesAWellFormedNumber) {
    for (double x : SampleDoubles()) {
        SCOPED_TRACE(x);
        // -1 is a marker of this loop for the free form; the other values go to
        // SetFromDoubleFixed.
        for (int decimals : {-1, 0, 2, 4}) {
            DisplayNumber n;
            if (decimals < 0) {
                n.SetFromDouble(x);
            } else {
                n.SetFromDoubleFixed(x, decimals);
            }
            ExpectWellFormed(n);
            const double a = std::fabs(x);
            // False for NaN, since comparisons with it fail, so NaN is expected to carry no error.
            const bool outOfRange = a >= OverflowThreshold;
            EXPECT_EQ(n.Error, outOfRange ? 1 : 0);
            if (outOfRange) {
                // Infinity has no mantissa to show and appears as "0", which is a single digit.
                if (!std::isinf(x)) {
                    EXPECT_EQ(n.DigitCount(), DigitCapacity) << "the mantissa shows all digits";
                }
                // The text is a scaled mantissa and no longer close to x, so the rounding check
                // doesn't apply.
                continue;
            }
            // Written as a negated >= so that NaN takes this branch too; a < ZeroThreshold would
            // let it through to the rounding check.
            if (!(a >= ZeroThreshold)) {
                EXPECT_TRUE(n.IsPlainZero());
                EXPECT_EQ(n.Sign, 1);
                continue;
            }
            // The text is x rounded to its last decimal.
            const double shown = n.ToDouble();
            // With two decimals this is 0.005: 12.345678 shows as 12.35, which is off by 0.004322.
            const double halfUnit = 0.5 * std::pow(10.0, -n.DecimalCount());
            // The small factor allows for ties and for inexact powers of ten, and the term with a
            // for the rounding error of doubles that large.
            EXPECT_LE(std::fabs(shown - x), halfUnit * (1 + 1e-9) + a * 1e-15) << DigitsOf(n);
            // The difference is the number of integer digits. With ten of them, two decimals fill
            // the twelve places and must all appear, while four wouldn't fit and aren't demanded.
            if (decimals > 0 && n.DigitCount() - n.DecimalCount() + decimals <= DigitCapacity) {
                EXPECT_EQ(n.DecimalCount(), decimals) << DigitsOf(n);
            }
            // And what the display shows reads back as the same number.
            DisplayNumber back;
            EXPECT_TRUE(back.Parse(n.SignedText()));
            // A small x can show as zero, such as 0.001 with two decimals, and Parse drops the
            // minus of a zero, so digits and sign are compared for other values only.
            if (!n.IsZero()) {
                // Compared with the text Parse was given, less its minus, because SignedText may
                // have dropped a point that Digits still has.
                EXPECT_EQ(DigitsOf(back), Narrow(n.SignedText().substr(n.Sign < 0 ? 1 : 0)));
                EXPECT_EQ(back.Sign, n.Sign);
            }
        }
    }
}

} // namespace
