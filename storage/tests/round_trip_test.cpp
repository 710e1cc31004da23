// Whatever state the program can be in comes back from the file: generated
// tables (rows added, edited and removed, every field length up to what the
// record holds, any character a field can keep), every engine state the keys
// reach, and both exchanger lines.

#include <random>
#include <set>

#include "settings_test_support.h"

namespace settings_test {
namespace {

// Random program states are drawn here, saved, loaded into a second Program and compared through
// ExpectSameState. A Generator takes every draw from one random stream, so its seed and the order
// of its calls together fix the state. ChangeTable has to run before ChangeSettings, which picks
// currency indexes below the row count it finds. PressKeys comes before UseExchanger, which may
// take over the engine's value. The later tests replace chance with a walk over key sequences and
// with fixed inputs whose shown text matters.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    // A text of up to capacity characters, mostly letters, sometimes with the
    // row separator, line breaks, the escape character, non-ASCII letters or
    // a surrogate pair in it.
    std::u16string Text(int capacity) {
        // One text in five is filled to capacity on purpose; the others may have any length from
        // empty up to capacity.
        const int length = Chance(20) ? capacity : Between(0, capacity);
        static constexpr char16_t specials[] = {u'@', u'\r', u'\n',     u'\x10',   u' ',
                                                u'=', u'[',  u'\u00fc', u'\u20ac', u'\t',
                                                u'%', u'\\', u'\x01',   u'\u00a0'};
        std::u16string text;
        while (static_cast<int>(text.size()) < length) {
            const int pick = Between(0, 99);
            if (pick < 80) {
                // A pair adds two units, so with one unit left a single special is taken instead.
                // At length 5 with 4 units written, 4 + 2 > 5 rules the pair out, and the text
                // never outgrows capacity.
                text += static_cast<char16_t>(u'a' + Between(0, 25));
            } else if (pick < 97 || static_cast<int>(text.size()) + 2 > length) {
                text += specials[Between(0, static_cast<int>(std::size(specials)) - 1)];
            } else {
                text += u'\xD83D';
                text += u'\xDE00';
            }
        }
        return text;
    }

    // Six decimals at most, as the file keeps them; now and then zero or huge.
    double Rate() {
        // Seven draws in ten reach the default, which gives 0.000001 to 2000. Case 1 gives whole
        // millions up to 1e15, and 1e300 needs 301 digits before the point when written without an
        // exponent.
        switch (Between(0, 9)) {
        case 0:
            return 0.0;
        case 1:
            return static_cast<double>(Between(1, 1000000000)) * 1e6;
        case 2:
            return 1e300;
        default:
            return static_cast<double>(Between(1, 2000000000)) / 1e6;
        }
    }

    CurrencyRecord Row() {
        CurrencyRecord row;
        SetField(row.Country, Text(CountrySize - 1));
        SetField(row.Currency, Text(CurrencyNameSize - 1));
        SetField(row.Symbol, Text(SymbolSize - 1));
        row.Rate = Rate();
        row.IsEC = Between(0, 1);
        row.Decimals = static_cast<std::uint16_t>(Between(0, MaxDecimals));
        return row;
    }

    // About half the changes append, three in ten overwrite a row and the rest remove one. While
    // the table is empty the overwriting share falls through to Remove. The result of Append is
    // ignored, so a refused row just uses up one change.
    void ChangeTable(AppSettings& settings) {
        const int changes = Between(0, 140);
        for (int i = 0; i < changes; ++i) {
            const int what = Between(0, 9);
            if (what < 5) {
                settings.Append(Row());
            } else if (what < 8 && settings.Currencies.Count > 0) {
                settings.Currencies.Rows[Between(0, settings.Currencies.Count - 1)] = Row();
            } else {
                // Valid rows are 0 to Count - 1, so both ends of this range miss the table and
                // Remove is also tried with indexes that name no row.
                settings.Remove(Between(-1, settings.Currencies.Count));
            }
        }
    }

    void ChangeSettings(AppSettings& settings) {
        const int count = settings.Currencies.Count;
        // With no rows the range would be 0 to -1, which the distribution does not allow, so an
        // empty table gets index 0.
        settings.IndexCurrency1 = count > 0 ? Between(0, count - 1) : 0;
        settings.IndexCurrency2 = count > 0 ? Between(0, count - 1) : 0;
        settings.OnTop = Between(0, 1);
        settings.ShowIcon = Between(0, 1);
        settings.ScreenColor = Between(0, 3);
        settings.Size = Between(1, 2);
        settings.Left = Between(-100000, 100000);
        // The lowest int is written as a subtraction because 2147483648 does not fit in an int
        // before the minus is applied.
        settings.Top = Chance(10) ? Between(-2147483647 - 1, 2147483647) : Between(-320, 320);
        // Gives 0 to 100 in steps of a millionth, so no digit lies beyond the six decimals
        // compared later.
        settings.TaxRate = static_cast<double>(Between(0, 100000000)) / 1e6;
    }

    std::int32_t Key() {
        static constexpr std::int32_t keys[] = {KeyBackspace,
                                                KeySign,
                                                KeyClear,
                                                KeySqrt,
                                                KeyMemoryRecall,
                                                KeyMemoryAdd,
                                                KeyMemorySubtract,
                                                KeyTaxAdd,
                                                KeyTaxRemove,
                                                '.',
                                                '+',
                                                '-',
                                                '*',
                                                '/',
                                                '%',
                                                '='};
        // Digits get more than half the presses so that numbers grow long; the sixteen other keys
        // share the remaining 45 percent evenly.
        if (Chance(55)) {
            return '0' + Between(0, 9);
        }
        return keys[Between(0, static_cast<int>(std::size(keys)) - 1)];
    }

    void PressKeys(Program& program) {
        // One run in ten is long. The others may have no presses at all, which leaves the engine
        // as it was constructed.
        const int presses = Chance(10) ? Between(20, 80) : Between(0, 20);
        for (int i = 0; i < presses; ++i) {
            program.Press(Key());
        }
    }

    void UseExchanger(Program& program) {
        program.exchanger.FromIndex = Between(0, 1);
        program.exchanger.Refresh();
        if (Chance(30)) {
            // Switching to exchanger mode hands the calculator's value over.
            DisplayNumber value;
            program.engine.CurrentValue(value);
            program.exchanger.SetSource(value);
        }
        const int presses = Between(0, 16);
        for (int i = 0; i < presses; ++i) {
            static constexpr std::int32_t keys[] = {KeyBackspace, KeyClear, '.'};
            program.exchanger.PressKey(Chance(80) ? '0' + Between(0, 9) : keys[Between(0, 2)]);
        }
        // Drawn apart from the handover above, so either mode can be saved with or without a value
        // taken from the engine.
        program.exchangerMode = Chance(50);
        program.exchanger.Refresh();
    }

private:
    // Adding or reordering a draw changes everything a seed yields after it. The standard fixes
    // this engine's output but not that of uniform_int_distribution, so a seed can give another
    // state with a different standard library.
    std::mt19937 random_;
};

class RoundTripTest : public SettingsFileTest {
protected:
    // Asks for the memory-backed folder: the generated test alone saves twice for each of its 400
    // seeds.
    RoundTripTest() : SettingsFileTest(true) {}
};

// Everything of the engine that the next keys depend on, as text.
std::string EngineSignature(const CalculatorEngine& e) {
    std::string s;
    for (const DisplayNumber* n : {&e.X, &e.Y, &e.Memory, &e.TaxBase}) {
        // The sign is written separately from the digits, so a negative zero counts as a different
        // state from a plain zero.
        s += Narrow(n->Digits) + (n->Sign < 0 ? "-" : "+") + std::to_string(n->Error) + " ";
    }
    // LastKey belongs here because Press hands it to the engine along with the new key, so engines
    // alike in all else may still answer differently.
    s += std::to_string(e.State) + " " + std::to_string(e.PendingOp) + " " +
         std::to_string(e.TaxState) + " " + std::to_string(e.CurrentIsX()) +
         std::to_string(e.HasSecondOperand) + std::to_string(e.MemoryFull) + " " +
         std::to_string(e.LastKey);
    return s;
}

TEST_F(RoundTripTest, GeneratedStatesComeBackIntoFreshObjects) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator generate(seed);
        auto written = std::make_unique<Program>();
        generate.ChangeTable(written->settings);
        generate.ChangeSettings(written->settings);
        generate.PressKeys(*written);
        generate.UseExchanger(*written);
        // Emptied for each seed, so the check after the save sees only the boxes of that save.
        boxes.clear();
        ASSERT_TRUE(written->Save(path));
        ASSERT_TRUE(boxes.empty());

        auto read = std::make_unique<Program>();
        read->Load(path);
        ExpectSameState(*written, *read);
        // What was read writes the same file again.
        const auto first = ReadBytes(path);
        // This save goes over the same path, which is why the first bytes are read before it.
        // Comparing bytes covers the whole file, including anything ExpectSameState does not look
        // at.
        ASSERT_TRUE(read->Save(path));
        EXPECT_EQ(ReadBytes(path), first);
        // An ASSERT inside ExpectSameState leaves only that function, so the loop must look for
        // failures itself to stop at the first bad seed.
        if (HasFailure()) {
            break;
        }
    }
}

TEST_F(RoundTripTest, EveryEngineStateTheKeysReach) {
    // Every distinct state within four keys of a fresh start, over the whole
    // keypad (a few digits stand for all of them).
    const std::int32_t keys[] = {'1',
                                 '0',
                                 '.',
                                 '9',
                                 '+',
                                 '-',
                                 '*',
                                 '/',
                                 '%',
                                 '=',
                                 KeyBackspace,
                                 KeySign,
                                 KeyClear,
                                 KeySqrt,
                                 KeyMemoryRecall,
                                 KeyMemoryAdd,
                                 KeyMemorySubtract,
                                 KeyTaxAdd,
                                 KeyTaxRemove};
    // Sequences are kept rather than programs, and each is replayed from a fresh start. The single
    // empty sequence makes the first round press each key once.
    std::vector<std::vector<std::int32_t>> frontier{{}};
    std::set<std::string> seen;
    int checked = 0;
    // Depths 0 to 3 give sequences of one to four keys. Without dropping repeats, nineteen keys
    // would make 130321 sequences of length four alone.
    for (int depth = 0; depth < 4 && !frontier.empty(); ++depth) {
        std::vector<std::vector<std::int32_t>> next;
        for (const auto& sequence : frontier) {
            for (std::int32_t key : keys) {
                auto written = std::make_unique<Program>();
                std::vector<std::int32_t> pressed = sequence;
                pressed.push_back(key);
                for (std::int32_t k : pressed) {
                    written->Press(k);
                }
                // insert reports false for a signature already seen. Such a sequence is neither
                // saved nor extended, since the same keys would lead on from it to the same
                // states.
                if (!seen.insert(EngineSignature(written->engine)).second) {
                    continue;
                }
                next.push_back(pressed);
                ASSERT_TRUE(written->Save(path));
                auto read = std::make_unique<Program>();
                read->Load(path);
                std::string trace = "keys";
                for (std::int32_t k : pressed) {
                    trace += " " + std::to_string(k);
                }
                // Keys appear as their numbers, so 1 followed by + reads "keys 49 43".
                SCOPED_TRACE(trace);
                ExpectSameState(*written, *read);
                ++checked;
                if (HasFailure()) {
                    return;
                }
            }
        }
        frontier = std::move(next);
    }
    // The walk reaches the error state, the tax cycle and the memory.
    EXPECT_GT(checked, 1000) << checked;
}

TEST_F(RoundTripTest, RowsAtTheFullLengthOfEveryFieldKeepTheRestOfTheFile) {
    auto written = std::make_unique<Program>();
    CurrencyRecord row;
    SetField(row.Country, std::u16string(CountrySize - 1, u'C'));
    SetField(row.Currency, std::u16string(CurrencyNameSize - 1, u'N'));
    SetField(row.Symbol, std::u16string(SymbolSize - 1, u'S'));
    // Fifteen significant digits, which a double still carries, so all six decimals can be
    // compared.
    row.Rate = 123456789.123456;
    row.Decimals = 4;
    ASSERT_TRUE(written->settings.Append(row));
    // Only the country changes; the other fields stay at full length in the second row.
    SetField(row.Country, u"A @ sign, a\r\nbreak and \x10");
    ASSERT_TRUE(written->settings.Append(row));
    written->settings.TaxRate = 16.0;
    // The last of the 31 rows counted below, so the index is valid only after both appends.
    written->settings.IndexCurrency2 = 30;
    written->settings.ScreenColor = 3;
    written->Type("12.5*");
    ASSERT_TRUE(written->Save(path));

    auto read = std::make_unique<Program>();
    read->Load(path);
    ExpectSameState(*written, *read);
    EXPECT_EQ(read->settings.Currencies.Count, 31);
    // Compared exactly, not through six-decimal text, because 16 has an exact binary form.
    EXPECT_EQ(read->settings.TaxRate, 16.0);
    EXPECT_EQ(read->engine.State, StateOperator);
}

TEST_F(RoundTripTest, TypedZerosAndPointsShowAgain) {
    // As numbers "0.00" and "0." are equal, and 12.50 is just 12.5, so the test compares the shown
    // text instead of the value.
    const char* entries[] = {"0.00", "0.", "5.", "12.50", "0.0005"};
    for (const char* typed : entries) {
        auto written = std::make_unique<Program>();
        written->Type(typed);
        ASSERT_TRUE(written->Save(path));
        auto read = std::make_unique<Program>();
        read->Load(path);
        EXPECT_EQ(Narrow(read->engine.CurrentRegister().PaddedText()),
                  Narrow(written->engine.CurrentRegister().PaddedText()))
            << typed;
    }
    // A negative zero left by backspace.
    auto written = std::make_unique<Program>();
    written->Type("0.5");
    written->Press(KeySign);
    written->Press(KeyBackspace);
    // Checked before saving, so the test cannot pass without having produced the negative zero.
    ASSERT_EQ(Narrow(written->engine.CurrentRegister().PaddedText()), "           -0.");
    ASSERT_TRUE(written->Save(path));
    auto read = std::make_unique<Program>();
    read->Load(path);
    EXPECT_EQ(Narrow(read->engine.CurrentRegister().PaddedText()), "           -0.");
}

TEST_F(RoundTripTest, ExchangerAmountKeepsItsTypedDecimals) {
    auto written = std::make_unique<Program>();
    written->exchanger.FromIndex = 0;
    // These keys go straight to the exchanger, not through Program::Press, so the engine stays
    // fresh.
    for (char k : std::string("0.00")) {
        written->exchanger.PressKey(k);
    }
    ASSERT_EQ(Narrow(written->exchanger.SourceText()), "0.00");
    ASSERT_TRUE(written->Save(path));
    auto read = std::make_unique<Program>();
    read->Load(path);
    EXPECT_EQ(Narrow(read->exchanger.SourceText()), "0.00");
    EXPECT_EQ(read->exchanger.FromIndex, 0);
}

} // namespace
} // namespace settings_test
