/*
 * Checks comparison, bounded copying and number reading on UTF-16 text. Number cases compare both
 * the value and how far reading got, since a right value with a wrong end would mislead a caller
 * that goes on from there. One test switches the process's numeric locale and has to put it back
 * for the tests after it.
 */
#include "platform/kernel/strings.h"

#include "common/testing/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Reduces a result to -1, 0 or 1, because the comparison promises a sign and no particular size.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(Strings, CompareWithoutCase) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"VELMO_CALCULATOR", u"velmo_calculator", 0},
        {u"Dialog", u"DIALOG", 0},
        {u"Velmo", u"Velmo ", -1}, // the trailing space makes a different title
        {u"abc", u"ABD", -1},
        {u"b", u"A", 1},
        {u"Ärger", u"äRGER", 0},
        {u"ДОЛЛАР", u"доллар", 0},
        {u"×", u"÷", -1}, // signs that only look like a case pair
        {u"", u"", 0},
        {u"", u"a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(lstrcmpiW(c.a, c.b)), c.sign) << (c.a - c.a);
        // Swapping the two texts must flip the sign, which catches a fold applied to one side
        // only.
        EXPECT_EQ(Sign(lstrcmpiW(c.b, c.a)), -c.sign);
    }
    EXPECT_LT(lstrcmpiW(nullptr, u""), 0);
    EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
    EXPECT_NE(lstrcmpW(u"Dialog", u"DIALOG"), 0);
}

TEST(Strings, LengthAndBoundedCopy) {
    EXPECT_EQ(lstrlenW(u"Velmo"), 5);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    // Filled with 'x' so that the terminator after "Vel" can only come from the copy.
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(lstrcpynW(buffer, u"Velmo", 4), buffer);
    EXPECT_EQ(std::u16string(buffer), u"Vel");
    EXPECT_EQ(lstrcpynW(buffer, u"Velmo", 0), nullptr);
}

struct Number {
    const char16_t* text;
    double value;
    // UTF-16 units consumed, leading spaces included: "  -1.5e3x" uses 2 + 6 = 8, and text without
    // a number uses 0.
    int used;
};

class ReadNumber : public ::testing::TestWithParam<Number> {};

TEST_P(ReadNumber, AsTheCLibraryReadsItInTheCLocale) {
    const Number& n = GetParam();
    char16_t* end = nullptr;
    double v = wcstod(n.text, &end);
    EXPECT_DOUBLE_EQ(v, n.value);
    EXPECT_EQ(end - n.text, n.used);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadNumber,
                         ::testing::Values(Number{u"19.6", 19.6, 4},
                                           Number{u"  -1.5e3x", -1500.0, 8}, Number{u"1,5", 1.0, 1},
                                           Number{u"abc", 0.0, 0}, Number{u"", 0.0, 0},
                                           Number{u"0.0000001", 1e-7, 9},
                                           Number{u"42\u00A0", 42.0, 2},
                                           Number{u"12\u0663", 12.0, 2}));

TEST(Strings, TheHostLocaleDoesNotChangeTheDecimalPoint) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale may overwrite the string that old points to.
    std::string saved = old ? old : "C";
    // A locale with a decimal comma, where the machine has one.
    velmo_testing::CommaLocale commaLocale;
    if (commaLocale.name().empty() ||
        std::setlocale(LC_NUMERIC, commaLocale.name().c_str()) == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    char16_t* end = nullptr;
    double v = wcstod(u"2.75", &end);
    char16_t* commaEnd = nullptr;
    double comma = wcstod(u"2,75", &commaEnd);
    // Restored before the checks, with the results already held in v and comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(v, 2.75);
    EXPECT_EQ(*end, 0);
    // Reading stops at the comma even while the host's locale treats it as the decimal point.
    EXPECT_DOUBLE_EQ(comma, 2.0);
}

TEST(Strings, IntegersAndOverflow) {
    char16_t* end = nullptr;
    EXPECT_EQ(wcstol(u"0x1F", &end, 16), 31);
    EXPECT_EQ(wcstol(u"-17 rest", &end, 10), -17);
    EXPECT_EQ(*end, u' ');
    // 1e999 exceeds the largest double, about 1.8e308, and becomes infinity. The end pointer may
    // be null.
    EXPECT_TRUE(std::isinf(wcstod(u"1e999", nullptr)));
}

} // namespace
