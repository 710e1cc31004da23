/*
 * Checks the arithmetic functions against hand-worked results down to the last displayed digit.
 * Two tables hold the cases, one for the general operations and one for the tax functions; each
 * feeds a parameterized test that builds the numbers, calls the function pointer from the case and
 * compares digits, sign, error flag and return value. Two plain tests cover a target that is also
 * the operand and a tax result too large for the display.
 */
#include "engine/arithmetic.h"

#include <gtest/gtest.h>

#include <string>

#include "test_text.h"

namespace {

using BinaryOp = bool (*)(DisplayNumber&, const DisplayNumber&);
using TaxOp = bool (*)(DisplayNumber&, const DisplayNumber&, double);

// Text and sign are separate because DisplayNumber keeps them apart. For SquareRoot and Reciprocal
// the expected result depends on b alone, and a is merely a target to be overwritten: "sqrt 9"
// starts with 5 in it and must end as 3. The digits are checked for failing cases too: 2/0 leaves
// 0, while an overflow leaves the twelve-digit mantissa.
struct BinaryCase {
    const char* name;
    BinaryOp op;
    const char* a;
    int aSign;
    const char* b;
    int bSign;
    const char* digits;
    int sign;
    bool ok;
};

// Results worked out by hand; the last-digit cases note the double that the
// written order of steps gives, next to the one a reordering would give.
const BinaryCase kBinary[] = {
    {"2+3", Add, "2", 1, "3", 1, "5", 1, true},
    {"2-3", Subtract, "2", 1, "3", 1, "1", -1, true},
    {"(-2)*3", Multiply, "2", -1, "3", 1, "6", -1, true},
    {"1/3", Divide, "1", 1, "3", 1, "0.33333333333", 1, true},
    {"2/3", Divide, "2", 1, "3", 1, "0.66666666667", 1, true},
    {"0.1+0.2", Add, "0.1", 1, "0.2", 1, "0.3", 1, true},
    {"2/0", Divide, "2", 1, "0", 1, "0", 1, false},
    {"2/0.000", Divide, "2", 1, "0.000", 1, "0", 1, false},
    {"2/0.", Divide, "2", 1, "0.", -1, "0", 1, false},
    // A tiny divisor is not zero.
    {"2/0.00000000001", Divide, "2", 1, "0.00000000001", 1, "200000000000", 1, true},
    {"999999*9999999", Multiply, "999999", 1, "9999999", 1, "9.99998900000", 1, false},
    {"-(999999*9999999)", Multiply, "999999", -1, "9999999", 1, "9.99998900000", -1, false},
    {"999999999999+1", Add, "999999999999", 1, "1", 1, "1.00000000000", 1, false},
    {"sqrt 2", SquareRoot, "0", 1, "2", 1, "1.41421356237", 1, true},
    {"sqrt 9", SquareRoot, "5", 1, "9", 1, "3", 1, true},
    {"sqrt -9", SquareRoot, "0", 1, "9", -1, "3", 1, false},
    {"1/4", Reciprocal, "7", 1, "4", 1, "0.25", 1, true},
    {"1/-8", Reciprocal, "7", 1, "8", -1, "0.125", -1, true},
    {"1/0", Reciprocal, "7", 1, "0", 1, "0", 1, false},
    {"1/0.00", Reciprocal, "7", 1, "0.00", 1, "0", 1, false},
    {"200 +10%", PercentAdd, "200", 1, "10", 1, "220", 1, true},
    {"200 -10%", PercentSubtract, "200", 1, "10", 1, "180", 1, true},
    {"200 *10%", PercentOf, "200", 1, "10", 1, "20", 1, true},
    {"50 /200%", PercentRatio, "50", 1, "200", 1, "25", 1, true},
    {"50 /0%", PercentRatio, "50", 1, "0", 1, "0", 1, false},
    {"477524.6 -100%", PercentSubtract, "477524.6", 1, "100", 1, "0", 1, true},
    // ((4.35 + 100) * 9775.7327) * 0.01 = 10200.97707244999946...; the
    // same percentage added as a + a * b / 100 gives 10200.9770725.
    {"9775.7327 +4.35%", PercentAdd, "9775.7327", 1, "4.35", 1, "10200.9770724", 1, true},
    // (980341.82 / 25.6) * 100 = 3829460.23437499953...; with the factor
    // 100 taken first it would be 3829460.23438.
    {"980341.82 /25.6%", PercentRatio, "980341.82", 1, "25.6", 1, "3829460.23437", 1, true},
    // 3 * 356588483985 = 1069765451955, times 0.01 is 10697654519.55000114...;
    // divided by 100 it would be 10697654519.54999923 and show ...519.5.
    {"356588483985 *3%", PercentOf, "356588483985", 1, "3", 1, "10697654519.6", 1, true},
    // 115 * 36307167873 = 4175324305395, times 0.01 is 41753243053.95000457...,
    // which carries; divided by 100 it would show 41753243053.9.
    {"36307167873 +15%", PercentAdd, "36307167873", 1, "15", 1, "41753243054", 1, true},
};

// GoogleTest finds this function by the type of its argument, so a failing case is reported by its
// name and not as a dump of bytes.
void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << c.name;
}

class Binary : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(Binary, StoresTheRoundedResult) {
    const BinaryCase& c = GetParam();
    DisplayNumber a = MakeNumber(c.a, c.aSign, 1); // an old Error does not survive
    const DisplayNumber b = MakeNumber(c.b, c.bSign);
    EXPECT_EQ(c.op(a, b), c.ok);
    EXPECT_EQ(DigitsOf(a), c.digits);
    EXPECT_EQ(a.Sign, c.sign);
    // Error and the return value must agree, as the engine relies on either: it reads X.Error
    // after ApplyPending, but the returned flag after SquareRoot and the tax functions.
    EXPECT_EQ(a.Error, c.ok ? 0 : 1);
    EXPECT_EQ(DigitsOf(b), c.b) << "the second operand is only read";
}

INSTANTIATE_TEST_SUITE_P(Operations, Binary, ::testing::ValuesIn(kBinary),
                         [](const ::testing::TestParamInfo<BinaryCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "2+3" cannot serve as one. The index can, which means
                             // that a case inserted in the middle renumbers those after it.
                             return "Case" + std::to_string(info.index);
                         });

// No sign or success field is needed, since these cases are all expected to succeed with Sign +1;
// the overflowing one has its own test below. The rate is in percent.
struct TaxCase {
    const char* name;
    TaxOp op;
    const char* b;
    double rate;
    const char* digits;
};

const TaxCase kTax[] = {
    {"100 +5%", AddTax, "100", 5, "105"},
    {"105 -5%", RemoveTax, "105", 5, "100"},
    {"tax on 100 at 5%", TaxOfNet, "100", 5, "5"},
    {"tax in 105 at 5%", TaxOfGross, "105", 5, "5"},
    {"19.99 +7.7%", AddTax, "19.99", 7.7, "21.52923"},
    {"tax on 19.99 at 7.7%", TaxOfNet, "19.99", 7.7, "1.53923"},
    {"100 at 0%", AddTax, "100", 0, "100"},
    {"tax in 100 at 0%", TaxOfGross, "100", 0, "0"},
    // 604786.54 - 604786.54 / 1.077 = 43239.14909934997558...; computed as
    // b * r / (100 + r) it would be 43239.1490994.
    {"tax in 604786.54 at 7.7%", TaxOfGross, "604786.54", 7.7, "43239.1490993"},
    // 26.9 * 0.01 + 1 is 1.26900000000000012790, and the tax included in
    // 30475.391 comes to 6460.110464145000150...; with 26.9 / 100 the factor is
    // 1.26899999999999990585 and the result 6460.11046414.
    {"tax in 30475.391 at 26.9%", TaxOfGross, "30475.391", 26.9, "6460.11046415"},
};

void PrintTo(const TaxCase& c, std::ostream* os) {
    *os << c.name;
}

class Tax : public ::testing::TestWithParam<TaxCase> {};

TEST_P(Tax, MatchesToTheLastDigit) {
    const TaxCase& c = GetParam();
    // The target starts as -999 with Error set, so a function that left the old digits, sign or
    // flag behind would fail the checks below.
    DisplayNumber a = MakeNumber("999", -1, 1);
    const DisplayNumber b = MakeNumber(c.b);
    EXPECT_TRUE(c.op(a, b, c.rate));
    EXPECT_EQ(DigitsOf(a), c.digits);
    EXPECT_EQ(a.Sign, 1);
    EXPECT_EQ(a.Error, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, Tax, ::testing::ValuesIn(kTax),
                         [](const ::testing::TestParamInfo<TaxCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// The engine calls Reciprocal and SquareRoot with one number in both places, so the operand must
// be read before the target is written. An Add that cleared its target first would give 0 here and
// not 14. The first three steps build on each other: 7 + 7 = 14, 14 * 14 = 196, 196 - 196 = 0.
TEST(Arithmetic, TargetAndOperandMayBeTheSameNumber) {
    DisplayNumber n = MakeNumber("7");
    EXPECT_TRUE(Add(n, n));
    EXPECT_EQ(DigitsOf(n), "14");
    EXPECT_TRUE(Multiply(n, n));
    EXPECT_EQ(DigitsOf(n), "196");
    EXPECT_TRUE(Subtract(n, n));
    EXPECT_EQ(DigitsOf(n), "0");
    n = MakeNumber("4");
    EXPECT_TRUE(Reciprocal(n, n));
    EXPECT_EQ(DigitsOf(n), "0.25");
    n = MakeNumber("200");
    // Both the amount and the percentage are 200 here: 200 * 200 * 0.01 = 400.
    EXPECT_TRUE(PercentOf(n, n));
    EXPECT_EQ(DigitsOf(n), "400");
    n = MakeNumber("100");
    EXPECT_TRUE(AddTax(n, n, 5));
    EXPECT_EQ(DigitsOf(n), "105");
}

TEST(Arithmetic, OverflowingTaxIsAnError) {
    DisplayNumber a;
    const DisplayNumber b = MakeNumber("999999999999");
    // The call reports failure although it stores a mantissa; PressTax turns that false into
    // StateError.
    EXPECT_FALSE(AddTax(a, b, 5));
    EXPECT_EQ(a.Error, 1);
    // 1049999999998.95 scaled is 1.04999999999895, which rounds up.
    EXPECT_EQ(DigitsOf(a), "1.05000000000");
}

} // namespace
