/*
 * Types key strings into a calculator engine and compares the shown number and the engine's state
 * fields with what is expected. A key string goes through KeyCode to PressKey one character at a
 * time, and whether the key is accepted is checked on the way. The table covers final states; the
 * tests after it look into single registers, copies, Reset and LoadEntry. The engine holds the
 * address of the fixture's rate, so a test can change the rate between keys.
 */
#include "engine/calculator_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "test_text.h"

namespace {

// Keys are written as a user presses them: digits, '.', operators, '%' and
// '=' as themselves, and the function keys as letters. A '!' before a key
// says that the engine must refuse it.
std::int32_t KeyCode(char c) {
    // The default passes a character on as its own code, so the table can send 'a' or the control
    // characters 0x0a and 0x0f and expect a refusal.
    switch (c) {
    case 'B':
        return KeyBackspace;
    case 'S':
        return KeySign;
    case 'C':
        return KeyClear;
    case 'R':
        return KeySqrt;
    case 'M':
        return KeyMemoryRecall;
    case 'P':
        return KeyMemoryAdd;
    case 'N':
        return KeyMemorySubtract;
    case 'T':
        return KeyTaxAdd;
    case 'U':
        return KeyTaxRemove;
    default:
        return c;
    }
}

class Keypad : public ::testing::Test {
protected:
    // Presses keys the way the main window does: the last key goes along as
    // the previous one and is stored afterwards, refused or not.
    void Press(const std::string& keys) {
        bool refuse = false;
        for (char c : keys) {
            // Belongs to the next key alone, so "2/0=!5!+" needs one mark for each refused key.
            // The mark itself presses nothing and leaves LastKey as it was.
            if (c == '!') {
                refuse = true;
                continue;
            }
            const std::int32_t key = KeyCode(c);
            // The previous key is what tells CC, which resets the engine, from C5C, which clears
            // the entry. A mismatch doesn't stop the remaining keys.
            EXPECT_EQ(engine.PressKey(key, engine.LastKey), !refuse)
                << "key '" << c << "' of " << keys;
            engine.LastKey = key;
            refuse = false;
        }
    }

    // SignedText drops a final point but keeps typed zeros and a minus on zero: "123456789012."
    // shows without the point, 0.5SB shows "-0".
    std::string Shown() const { return Narrow(engine.CurrentRegister().SignedText()); }

    // Must stay declared before engine, which is initialised from it and keeps its address. It is
    // a percentage: 5 turns 100 into 105.
    double rate = 5;
    CalculatorEngine engine{rate};
};

struct SequenceCase {
    const char* keys;
    const char* shown; // SignedText of Current
    int error;
    std::int32_t state;
    // The operator's own character, or 0 for none. It outlives '=', so that 2+3== can add the 3
    // once more and show 8; 200+10% leaves 0.
    std::int32_t pendingOp;
    std::int32_t taxState;
    int memoryFull;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SequenceCase. It makes a failing row readable by its keys.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << '"' << c.keys << '"';
}

// With a tax rate of 5, from a fresh engine.
const SequenceCase kSequences[] = {
    // Left to right, with repeated '='.
    {"2+3=", "5", 0, StateResult, '+', 0, 0},
    {"2+3==", "8", 0, StateResult, '+', 0, 0},
    {"2+3==10=", "13", 0, StateResult, '+', 0, 0},
    {"4/=", "0.25", 0, StateResult, '/', 0, 0},
    {"4/==", "0.0625", 0, StateResult, '/', 0, 0},
    {"3*=", "9", 0, StateResult, '*', 0, 0},
    {"3*==", "27", 0, StateResult, '*', 0, 0},
    {"5+=", "10", 0, StateResult, '+', 0, 0},
    {"5+3*4=", "32", 0, StateResult, '*', 0, 0},
    {"5+3*", "8", 0, StateOperator, '*', 0, 0},
    {"5+*3=", "15", 0, StateResult, '*', 0, 0},
    {"1.5-2.25=", "-0.75", 0, StateResult, '-', 0, 0},
    {"!=", "0", 0, StateStart, 0, 0, 0},
    // Percentages.
    {"200+10%", "220", 0, StateResult, 0, 0, 0},
    {"200-10%", "180", 0, StateResult, 0, 0, 0},
    {"200*10%", "20", 0, StateResult, 0, 0, 0},
    {"50/200%", "25", 0, StateResult, 0, 0, 0},
    {"356588483985*3%", "10697654519.6", 0, StateResult, 0, 0, 0},
    {"200+!%", "200", 0, StateOperator, '+', 0, 0},
    {"!%", "0", 0, StateStart, 0, 0, 0},
    {"5%", "5", 0, StateResult, 0, 0, 0},
    {"200+10%!%", "220", 0, StateResult, 0, 0, 0},
    // Errors: only KeyClear is accepted, and it keeps the value.
    {"2/0=", "0", 1, StateError, '/', 0, 0},
    {"2/0=!5!+!=!%!S!B!R!M!P!N!T!U", "0", 1, StateError, '/', 0, 0},
    {"2/0=C", "0", 0, StateResult, '/', 0, 0},
    {"2/0=CC", "0", 0, StateStart, 0, 0, 0},
    {"2/0+", "0", 1, StateError, '/', 0, 0},
    {"50/0%", "0", 1, StateError, '/', 0, 0},
    {"9SR", "3", 1, StateError, 0, 0, 0},
    {"9SRC", "3", 0, StateResult, 0, 0, 0},
    {"999999999999*10=", "9.99999999999", 1, StateError, '*', 0, 0},
    {"999999999999*10=C-9=", "0.99999999999", 0, StateResult, '-', 0, 0},
    // Square root.
    {"!R", "0", 0, StateStart, 0, 0, 0},
    {"9R", "3", 0, StateFunction, 0, 0, 0},
    {"9R4", "4", 0, StateEntering, 0, 0, 0},
    {"2+3=R", "2.2360679775", 0, StateResult, '+', 0, 0}, // 2.23606797749979
    {"2+3=R=", "5.2360679775", 0, StateResult, '+', 0, 0},
    {"5+9R=", "8", 0, StateResult, '+', 0, 0},
    // Memory.
    {"5P3PM", "8", 0, StateFunction, 0, 0, 1},
    {"5P3PMM", "8", 0, StateFunction, 0, 0, 0},
    {"5PMMM", "5", 0, StateFunction, 0, 0, 0},
    {"M", "0", 0, StateStart, 0, 0, 0},
    {"5+3P", "8", 0, StateFunction, 0, 0, 1},
    {"5+3PM", "8", 0, StateFunction, 0, 0, 1},
    {"5NM", "-5", 0, StateFunction, 0, 0, 1},
    {"5P2N3NM", "0", 0, StateFunction, 0, 0, 1},
    {"4/P", "0.25", 0, StateFunction, 0, 0, 1},
    {"2+3=P", "5", 0, StateResult, '+', 0, 1},
    {"7P5+M=", "12", 0, StateResult, '+', 0, 1},
    {"!P", "0", 0, StateStart, 0, 0, 0},
    {"5PCC", "0", 0, StateStart, 0, 0, 0},
    {"999999999999PP", "2.00000000000", 1, StateError, 0, 0, 1},
    {"999999999999PPC", "2.00000000000", 0, StateResult, 0, 0, 1},
    // A recalled value over a result is a fresh entry: the operator that
    // follows does not repeat the last addition on it.
    {"5P2+3=M*2=", "10", 0, StateResult, '*', 0, 1},
    {"5P2+3=M+", "5", 0, StateOperator, '+', 0, 1},
    // Tax keys cycle through gross, tax, gross or net, tax, net.
    {"100T", "105", 0, StateFunction, 0, TaxStateGross, 0},
    {"100TT", "5", 0, StateFunction, 0, TaxStateOfNet, 0},
    {"100TTT", "105", 0, StateFunction, 0, TaxStateGross, 0},
    {"105U", "100", 0, StateFunction, 0, TaxStateNet, 0},
    {"105UU", "5", 0, StateFunction, 0, TaxStateOfGross, 0},
    {"105UUU", "100", 0, StateFunction, 0, TaxStateNet, 0},
    {"100TU", "100", 0, StateFunction, 0, TaxStateNet, 0}, // 105 without its tax
    {"100T+", "105", 0, StateOperator, '+', TaxStateNone, 0},
    {"100T!%", "105", 0, StateFunction, 0, TaxStateNone, 0},
    {"100TST", "-110.25", 0, StateFunction, 0, TaxStateGross, 0}, // a new cycle on -105
    {"!T", "0", 0, StateStart, 0, 0, 0},
    {"2+3=T", "5.25", 0, StateResult, 0, TaxStateGross, 0},
    {"2+3=TT", "0.25", 0, StateResult, 0, TaxStateOfNet, 0},
    {"100+T", "105", 0, StateFunction, '+', TaxStateGross, 0},
    {"100+T=", "205", 0, StateResult, '+', TaxStateNone, 0},
    // The taxed second operand is applied by the next operator too.
    {"100+T*2=", "410", 0, StateResult, '*', TaxStateNone, 0},
    {"5+100T", "105", 0, StateFunction, '+', TaxStateGross, 0},
    {"5+100T=", "110", 0, StateResult, '+', TaxStateNone, 0},
    {"5+100TT+", "10", 0, StateOperator, '+', TaxStateNone, 0},
    {"5+100U", "95.2380952381", 0, StateFunction, '+', TaxStateNet, 0}, // 95.238095238095...
    {"2+3=100T=", "105", 0, StateResult, 0, TaxStateNone, 0},
    {"999999999999T", "1.05000000000", 1, StateError, 0, TaxStateNone, 0},
    {"999999999999TC", "1.05000000000", 0, StateResult, 0, TaxStateNone, 0},
    // Entry, backspace, sign and clear.
    {"123456789012!3", "123456789012", 0, StateEntering, 0, 0, 0},
    {"123456789012.", "123456789012", 0, StateEntering, 0, 0, 0},
    {"5+!B", "5", 0, StateOperator, '+', 0, 0},
    {"!B", "0", 0, StateStart, 0, 0, 0},
    {"12+3=B", "1", 0, StateResult, '+', 0, 0},
    {"0.5SB", "-0", 0, StateEntering, 0, 0, 0},
    {"12+34C", "0", 0, StateEntering, '+', 0, 0},
    {"12+34C5=", "17", 0, StateResult, '+', 0, 0},
    {"5S", "-5", 0, StateEntering, 0, 0, 0},
    {"5SS", "5", 0, StateEntering, 0, 0, 0},
    {"!S", "0", 0, StateStart, 0, 0, 0},
    {"0!S", "0", 0, StateEntering, 0, 0, 0},
    {"5+S", "-5", 0, StateOperator, '+', 0, 0},
    {"007", "7", 0, StateEntering, 0, 0, 0},
    {".!.5", "0.5", 0, StateEntering, 0, 0, 0},
    {"!a!\x0a!\x0f", "0", 0, StateStart, 0, 0, 0},
};

class Sequence : public Keypad, public ::testing::WithParamInterface<SequenceCase> {};

// With no second operand typed, '=' works with the first: 3*= gives 9 and 3*== 27, while 4/= gives
// 1/4. A percent after '+' or '-' is taken of the first operand: 200+10% is 200 + 20.
TEST_P(Sequence, ShowsWhatTheUserExpects) {
    const SequenceCase& c = GetParam();
    Press(c.keys);
    EXPECT_EQ(Shown(), c.shown);
    // Checked beside the text because an overflow still shows digits: 999999999999*10= shows
    // 9.99999999999 with the flag at 1. KeyClear lowers the flag and keeps the digits.
    EXPECT_EQ(engine.CurrentRegister().Error, c.error);
    EXPECT_EQ(engine.State, c.state);
    EXPECT_EQ(engine.PendingOp, c.pendingOp);
    EXPECT_EQ(engine.TaxState, c.taxState);
    EXPECT_EQ(engine.MemoryFull, c.memoryFull);
}

INSTANTIATE_TEST_SUITE_P(Keys, Sequence, ::testing::ValuesIn(kSequences));

// CurrentRegister returns a reference, so comparing addresses tells which register is on show,
// even if both held the same digits.
TEST_F(Keypad, SecondOperandGoesIntoY) {
    Press("12+34");
    EXPECT_EQ(&engine.CurrentRegister(), &engine.Y);
    EXPECT_EQ(DigitsOf(engine.X), "12");
    EXPECT_EQ(DigitsOf(engine.Y), "34");
    EXPECT_EQ(engine.HasSecondOperand, 1);
    Press("=");
    EXPECT_EQ(&engine.CurrentRegister(), &engine.X);
    EXPECT_EQ(DigitsOf(engine.X), "46");
    // The 34 stays in Y while the result is in X, which is what another '=' needs to add it again.
    EXPECT_EQ(DigitsOf(engine.Y), "34");
}

// No second operand was typed, so T taxes the shown 100 and puts 105 into Y. X keeps its 100, so
// 100+T= gives 205.
TEST_F(Keypad, TaxOnTheFirstOperandBecomesTheSecond) {
    Press("100+T");
    EXPECT_EQ(&engine.CurrentRegister(), &engine.Y);
    EXPECT_EQ(DigitsOf(engine.X), "100");
    EXPECT_EQ(DigitsOf(engine.Y), "105");
    EXPECT_EQ(DigitsOf(engine.TaxBase), "100");
}

// The first M shows 8, the second empties the memory. The shown 8 has to survive that as an
// operand, so +1= gives 9.
TEST_F(Keypad, DoubleRecallEmptiesTheMemory) {
    Press("5P3PMM");
    EXPECT_EQ(DigitsOf(engine.Memory), "0");
    Press("+1=");
    EXPECT_EQ(Shown(), "9");
}

TEST_F(Keypad, OverflowingMemoryIsKeptAsItWas) {
    // The second P would make 1999999999998, thirteen digits. The display carries the overflow as
    // 2.00000000000 with its error flag, and the sum isn't stored.
    Press("999999999999PP");
    EXPECT_EQ(DigitsOf(engine.Memory), "999999999999");
    EXPECT_EQ(engine.Memory.Error, 0);
    Press("CM");
    EXPECT_EQ(Shown(), "999999999999");
}

TEST_F(Keypad, ClearAllEmptiesEveryRegister) {
    Press("7P2+3=T");
    Press("CC");
    for (const DisplayNumber* n : {&engine.X, &engine.Y, &engine.Memory, &engine.TaxBase}) {
        EXPECT_EQ(DigitsOf(*n), "0");
        EXPECT_EQ(n->Sign, 1);
        EXPECT_EQ(n->Error, 0);
    }
    EXPECT_EQ(&engine.CurrentRegister(), &engine.X);
    EXPECT_EQ(engine.HasSecondOperand, 0);
    EXPECT_EQ(engine.MemoryFull, 0);
    EXPECT_EQ(engine.LastKey, KeyClear) << "the main window stores the key after the reset";
    EXPECT_EQ(engine.TaxRateSource, &rate);
}

TEST_F(Keypad, ClearWithAnotherKeyBetweenClearsOnlyTheEntry) {
    // The 5 between the two C keys makes the second C clear just the entry again; the 12 and the
    // memory stay.
    Press("7P12+34C5C");
    EXPECT_EQ(engine.State, StateEntering);
    EXPECT_EQ(DigitsOf(engine.X), "12");
    EXPECT_EQ(engine.MemoryFull, 1);
}

TEST_F(Keypad, TaxRateIsReadAtEveryTaxKey) {
    Press("100T");
    EXPECT_EQ(Shown(), "105");
    rate = 16;
    // The rate changed in mid-cycle. This T shows the tax alone, worked from the 100 in TaxBase:
    // 16 percent of it is 16, where the shown 105 would give 16.8.
    Press("T");
    EXPECT_EQ(Shown(), "16");
    Press("T");
    EXPECT_EQ(Shown(), "116");
    rate = 7.7;
    // The '+' ends the cycle, so T starts a new one on 19.99: 19.99 * 1.077 = 21.52923.
    Press("+19.99T");
    EXPECT_EQ(Shown(), "21.52923");
}

TEST_F(Keypad, RefusedKeyStillEndsATaxCycle) {
    Press("100T");
    // The key is unknown and refused, yet the cycle ends. The 105 stays as a plain number that a
    // further T would tax afresh, as 100TST does with -105.
    EXPECT_FALSE(engine.PressKey(10, engine.LastKey));
    EXPECT_EQ(engine.TaxState, TaxStateNone);
    EXPECT_EQ(Shown(), "105");
}

TEST_F(Keypad, ResetStartsAfresh) {
    Press("7P2+3=T");
    engine.Reset();
    EXPECT_EQ(engine.State, StateStart);
    EXPECT_EQ(engine.PendingOp, 0);
    EXPECT_EQ(engine.TaxState, TaxStateNone);
    EXPECT_EQ(engine.MemoryFull, 0);
    EXPECT_EQ(engine.HasSecondOperand, 0);
    EXPECT_EQ(engine.LastKey, 0);
    EXPECT_EQ(&engine.CurrentRegister(), &engine.X);
    EXPECT_EQ(DigitsOf(engine.Memory), "0");
    EXPECT_EQ(engine.TaxRateSource, &rate);
    Press("100T");
    EXPECT_EQ(Shown(), "105");
}

TEST_F(Keypad, CurrentValueHandsOverTheShownNumber) {
    DisplayNumber out;
    Press("12+3.50");
    EXPECT_TRUE(engine.CurrentValue(out));
    EXPECT_EQ(DigitsOf(out), "3.50");
    Press("S");
    EXPECT_TRUE(engine.CurrentValue(out));
    EXPECT_EQ(out.Sign, -1);

    out = MakeNumber("9", -1);
    // C empties the second operand, '=' makes 12 + 0, and /0= brings the error. CurrentValue then
    // hands over a plain 0 without the flag.
    Press("C=/0=");
    EXPECT_FALSE(engine.CurrentValue(out));
    EXPECT_EQ(DigitsOf(out), "0");
    EXPECT_EQ(out.Sign, 1);
    EXPECT_EQ(out.Error, 0);
}

TEST_F(Keypad, LoadEntryIsAFreshlyTypedX) {
    Press("7P2+3");
    engine.LoadEntry(MakeNumber("12.5", -1));
    EXPECT_EQ(&engine.CurrentRegister(), &engine.X);
    EXPECT_EQ(Shown(), "-12.5");
    EXPECT_EQ(engine.State, StateEntering);
    EXPECT_EQ(engine.HasSecondOperand, 0);
    // The '+' typed before stays pending, but with HasSecondOperand at 0 it has nothing to add:
    // the '*' below replaces it, and -12.50 * 2 gives -25.
    EXPECT_EQ(engine.PendingOp, '+');
    EXPECT_EQ(engine.MemoryFull, 1);
    Press("0");
    EXPECT_EQ(Shown(), "-12.50") << "typing goes on after the loaded text";
    Press("*2=");
    EXPECT_EQ(Shown(), "-25");

    engine.LoadEntry(MakeNumber("1.00000000000", 1, 1));
    EXPECT_EQ(engine.CurrentRegister().Error, 1) << "the error comes along";
}

TEST_F(Keypad, CopyShowsItsOwnRegister) {
    Press("12+34");
    CalculatorEngine copy(engine);
    // A copied engine must show its own Y. Had it kept the address of the original's register, '='
    // on the copy would still show 34.
    EXPECT_EQ(&copy.CurrentRegister(), &copy.Y);
    EXPECT_EQ(copy.TaxRateSource, &rate);
    copy.PressKey('=', copy.LastKey);
    EXPECT_EQ(Narrow(copy.CurrentRegister().SignedText()), "46");
    EXPECT_EQ(Shown(), "34") << "the original is untouched";

    CalculatorEngine other(rate);
    other = engine;
    EXPECT_EQ(&other.CurrentRegister(), &other.Y);
    Press("=");
    other = engine;
    EXPECT_EQ(&other.CurrentRegister(), &other.X);
}

TEST_F(Keypad, DisplayFieldsAfterEquals) {
    Press("2+3=");
    EXPECT_EQ(engine.LastKey, '=');
    // Twelve spaces and "5." fill the 14 characters; PaddedText shows the point that SignedText
    // leaves out.
    EXPECT_EQ(Narrow(engine.CurrentRegister().PaddedText()), "            5.");
    Press("200+10%");
    EXPECT_EQ(engine.LastKey, '%');
    EXPECT_EQ(Narrow(engine.CurrentRegister().PaddedText()), "          220.");
}

} // namespace
