// Reading files that are not quite what the writer makes: the sequence broken
// somewhere, values outside what the program can use, rows and fields longer
// than the table holds.

#include <functional>

#include "settings_test_support.h"

namespace settings_test {
namespace {

// Each call reads the file anew, so a test may change its copy freely. Index 0 is the table
// header, 1 to 29 are the currency rows, 30 is [SETTINGS], and the last two are the calculator
// line and its display line.
std::vector<std::u16string> ExampleLines() {
    return FileLines(ReadBytes(ExampleFile()));
}

// The index of the first line that starts with prefix.
std::size_t LineStarting(const std::vector<std::u16string>& lines, std::string_view prefix) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, prefix.size(), Wide(prefix)) == 0) {
            return i;
        }
    }
    // The failure is recorded but does not stop the test. The 0 returned keeps the index usable
    // for a list that is not empty, so Replace would then overwrite the header line.
    ADD_FAILURE() << "no line starts with " << prefix;
    return 0;
}

// Finds the line by how it starts, not by its index. The calculator line has no key, so the tests
// reach it by its first numbers, "3 43 0".
void Replace(std::vector<std::u16string>& lines, std::string_view prefix,
             std::u16string_view line) {
    lines[LineStarting(lines, prefix)] = line;
}

// Each test loads a file into program and looks at what changed. The program is held by pointer so
// that a test with many cases can swap in a fresh one between two loads.
class ReaderTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        program = std::make_unique<Program>();
    }

    // Loads into the program as it stands, without resetting it first. Values the reader does not
    // reach therefore keep what the test gave them, and a second call shows how a load acts on an
    // already loaded state.
    void LoadLines(const std::vector<std::u16string>& lines) {
        WriteBytes(path, FileBytes(lines));
        program->Load(path);
    }

    // A state unlike the example file's, to see what the reader leaves alone.
    void MakeEveryValueDifferent() {
        AppSettings& s = program->settings;
        // Drops the last of the 29 rows, so a Count of 28 afterwards means the table was not read
        // and 29 means it was.
        s.Remove(28);
        s.TaxRate = 7.5;
        s.IndexCurrency1 = 3;
        s.IndexCurrency2 = 4;
        s.OnTop = 1;
        s.ShowIcon = 0;
        s.ScreenColor = 2;
        s.Size = 2;
        s.Left = 5;
        s.Top = 6;
        program->exchangerMode = true;
        program->exchanger.FromIndex = 0;
        // Leaves the engine entering a second operand with '*' pending, while the example file
        // holds a finished result with '+'. Either value shows whether the calculator line was
        // applied.
        program->Type("9*4");
    }

    std::unique_ptr<Program> program;
};

TEST_F(ReaderTest, MissingFileChangesNothing) {
    MakeEveryValueDifferent();
    auto before = std::make_unique<Program>();
    before->settings = program->settings;
    program->Load(dir / "no such file");
    // A missing parent folder has to act like a missing file: no value changes and no error box
    // appears.
    program->Load(dir / "no such folder" / "calcSettings.dat");
    program->Load(dir); // a folder is not a file either
    EXPECT_EQ(program->settings.TaxRate, 7.5);
    EXPECT_EQ(program->settings.Currencies.Count, 28);
    EXPECT_EQ(program->engine.State, StateEntering);
    EXPECT_TRUE(program->exchangerMode);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReaderTest, FileThatStartsWithAByteOrderMarkChangesNothing) {
    MakeEveryValueDifferent();
    auto lines = ExampleLines();
    // With the mark in front, the first line no longer equals the header the reader looks for, so
    // nothing after it is read either.
    lines[0] = u"\xFEFF" + lines[0];
    LoadLines(lines);
    EXPECT_EQ(program->settings.TaxRate, 7.5);
    EXPECT_EQ(program->settings.Currencies.Count, 28);
    EXPECT_EQ(program->settings.Size, 2);
    EXPECT_EQ(program->engine.State, StateEntering);
}

TEST_F(ReaderTest, HeaderFollowedBySettingsGivesAnEmptyTable) {
    auto lines = ExampleLines();
    // Takes out indexes 1 to 29, all the rows, so that [SETTINGS] follows the header directly.
    lines.erase(lines.begin() + 1, lines.begin() + 30);
    LoadLines(lines);
    EXPECT_EQ(program->settings.Currencies.Count, 0);
    // The indexes in the file have no row to point at any more, and 0 is the value kept for an
    // empty table.
    EXPECT_EQ(program->settings.IndexCurrency1, 0);
    EXPECT_EQ(program->settings.IndexCurrency2, 0);
    // The rest of the file is read, and the exchanger copes with no rows.
    EXPECT_EQ(program->engine.State, StateResult);
    EXPECT_TRUE(program->exchanger.Refresh());
}

TEST_F(ReaderTest, RowWithARateThatIsNoNumberEndsTheTableAndTheReading) {
    MakeEveryValueDifferent();
    auto lines = ExampleLines();
    // The fourth row has a word where the rate belongs. The three rows before it stay in the
    // table, but reading ends there, so the tax rate, size and engine keep the values set above.
    lines[4] = u"Belgium@Franc@BEF@many@1@0@";
    LoadLines(lines);
    EXPECT_EQ(program->settings.Currencies.Count, 3);
    EXPECT_EQ(FieldText(program->settings.Currencies.Rows[2].Country), u"Austria");
    EXPECT_EQ(program->settings.TaxRate, 7.5);
    EXPECT_EQ(program->settings.IndexCurrency1, 0); // 3 is no longer a row
    EXPECT_EQ(program->settings.IndexCurrency2, 1); // nor is 4
    EXPECT_EQ(program->settings.Size, 2);
    EXPECT_EQ(program->engine.State, StateEntering);
}

TEST_F(ReaderTest, DisplayWithATypedPointShowsItAgain) {
    auto lines = ExampleLines();
    // X is 12.000000 here, which says nothing about a typed point. The last key 46 is the code of
    // '.', and the point itself comes from the display line below.
    Replace(lines, "3 43 0", u"1 0 0 12.000000 0.000000 0.000000 0.000000 1 0 0 46 0");
    lines.back() = u"           12.";
    LoadLines(lines);
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().PaddedText()), "           12.");
    // A digit typed next must go on behind the point: 12.5, not 125.
    program->Press('5');
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().PaddedText()), "          12.5");
}

TEST_F(ReaderTest, NegativeDisplayComesBackNegative) {
    auto lines = ExampleLines();
    Replace(lines, "3 43 0", u"3 0 0 -42.500000 0.000000 0.000000 0.000000 1 0 0 61 0");
    lines.back() = u"        -42.5";
    LoadLines(lines);
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().SignedText()), "-42.5");
    // The sign is held apart from the digits, so the minus in the display text has to end up in
    // Sign as well.
    EXPECT_EQ(program->engine.CurrentRegister().Sign, -1);
}

TEST_F(ReaderTest, RegisterThatIsNotShownKeepsSixDecimals) {
    auto written = std::make_unique<Program>();
    written->Type("1/3=");
    // The second operand is typed into the other register, so the result of 1/3 is no longer the
    // one shown. It reaches the file only through the calculator line, which has six decimals.
    written->Type("+2");
    ASSERT_FALSE(written->engine.CurrentIsX());
    ASSERT_TRUE(written->Save(path));
    program->Load(path);
    EXPECT_EQ(Narrow(program->engine.X.SignedText()), "0.333333");
    // The display line belongs to the register that is current after loading, so it fills in the 2
    // and leaves X alone.
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().PaddedText()), "            2.");
}

TEST_F(ReaderTest, AmountWithoutANumberStopsBeforeTheCalculator) {
    MakeEveryValueDifferent();
    auto lines = ExampleLines();
    // The break comes at the last key of its section. Whatever stands before it has already been
    // applied, the mode and the source line included, while the calculator section is never
    // reached.
    Replace(lines, "FromValue=", u"FromValue=none");
    LoadLines(lines);
    EXPECT_EQ(program->settings.TaxRate, 5.0);
    EXPECT_EQ(program->settings.Size, 1);
    EXPECT_FALSE(program->exchangerMode);
    EXPECT_EQ(program->exchanger.FromIndex, 1);
    EXPECT_EQ(program->engine.State, StateEntering);
    EXPECT_EQ(program->engine.PendingOp, '*');
}

TEST_F(ReaderTest, ErrorStateComesBackWithItsMantissa) {
    auto written = std::make_unique<Program>();
    // The product is 9999989000001, thirteen digits, one more than the display text checked below
    // holds. The engine goes into its error state and shows the leading twelve as 9.99998900000.
    written->Type("999999*9999999=");
    ASSERT_EQ(written->engine.State, StateError);
    ASSERT_TRUE(written->Save(path));
    program->Load(path);
    EXPECT_EQ(program->engine.State, StateError);
    EXPECT_EQ(program->engine.CurrentRegister().Error, 1);
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().SignedText()), "9.99998900000");
    // The error still blocks digits after loading, as it did before saving.
    EXPECT_FALSE(program->engine.PressKey('1', program->engine.LastKey));
}

// Every case starts from the values of MakeEveryValueDifferent, so a check can tell three outcomes
// apart: the file's value taken, a default or limit put in its place, or the earlier value kept.
struct RangeCase {
    const char* name;
    const char* prefix;   // the line replaced
    const char16_t* line; // what replaces it
    // Runs after the load and may look at other values too, to show whether reading went on past
    // the changed line.
    std::function<void(const Program&)> check;
};

// One rule per value, each case a file with one line changed.
const RangeCase rangeCases[] = {
    {"currency index past the table", "IndexCurrency1=", u"IndexCurrency1=29",
     [](const Program& p) { EXPECT_EQ(p.settings.IndexCurrency1, 0); }},
    {"negative currency index", "IndexCurrency1=", u"IndexCurrency1=-1",
     [](const Program& p) { EXPECT_EQ(p.settings.IndexCurrency1, 0); }},
    {"second currency index far out", "IndexCurrency2=", u"IndexCurrency2=2147483647",
     [](const Program& p) { EXPECT_EQ(p.settings.IndexCurrency2, 1); }},
    {"currency index on the last row", "IndexCurrency2=", u"IndexCurrency2=28",
     [](const Program& p) { EXPECT_EQ(p.settings.IndexCurrency2, 28); }},
    {"source line 2", "FromIndex=", u"FromIndex=2",
     [](const Program& p) { EXPECT_EQ(p.exchanger.FromIndex, 1); }},
    {"source line -1", "FromIndex=", u"FromIndex=-1",
     [](const Program& p) { EXPECT_EQ(p.exchanger.FromIndex, 1); }},
    {"source line 0", "FromIndex=", u"FromIndex=0",
     [](const Program& p) { EXPECT_EQ(p.exchanger.FromIndex, 0); }},
    {"size 3", "Size=", u"Size=3", [](const Program& p) { EXPECT_EQ(p.settings.Size, 1); }},
    {"size 0", "Size=", u"Size=0", [](const Program& p) { EXPECT_EQ(p.settings.Size, 1); }},
    {"size 2", "Size=", u"Size=2", [](const Program& p) { EXPECT_EQ(p.settings.Size, 2); }},
    {"colour 4", "ScreenColor=", u"ScreenColor=4",
     [](const Program& p) { EXPECT_EQ(p.settings.ScreenColor, 1); }},
    {"colour -1", "ScreenColor=", u"ScreenColor=-1",
     [](const Program& p) { EXPECT_EQ(p.settings.ScreenColor, 1); }},
    {"colour 3", "ScreenColor=", u"ScreenColor=3",
     [](const Program& p) { EXPECT_EQ(p.settings.ScreenColor, 3); }},
    {"colour 0", "ScreenColor=", u"ScreenColor=0",
     [](const Program& p) { EXPECT_EQ(p.settings.ScreenColor, 0); }},
    {"on top 5", "OnTop=", u"OnTop=5", [](const Program& p) { EXPECT_EQ(p.settings.OnTop, 1); }},
    {"icon -3", "ShowIcon=", u"ShowIcon=-3",
     [](const Program& p) { EXPECT_EQ(p.settings.ShowIcon, 1); }},
    {"exchanger mode 7", "IsExchanger=", u"IsExchanger=7",
     [](const Program& p) { EXPECT_TRUE(p.exchangerMode); }},
    {"decimals 7", "Germany@", u"Germany@Mark@DEM@1.955830@1@7@",
     [](const Program& p) { EXPECT_EQ(p.settings.Currencies.Rows[6].Decimals, 4); }},
    {"decimals -1", "Germany@", u"Germany@Mark@DEM@1.955830@1@-1@",
     [](const Program& p) { EXPECT_EQ(p.settings.Currencies.Rows[6].Decimals, 0); }},
    {"decimals 65536", "Germany@", u"Germany@Mark@DEM@1.955830@1@65536@",
     [](const Program& p) { EXPECT_EQ(p.settings.Currencies.Rows[6].Decimals, 4); }},
    {"EC flag 2", "Germany@", u"Germany@Mark@DEM@1.955830@2@2@",
     [](const Program& p) { EXPECT_EQ(p.settings.Currencies.Rows[6].IsEC, 1); }},
    {"fields longer than the record", "Germany@",
     u"GermanyGermanyGermanyGermanyGermanyGermanyGermanyGermany@"
     u"MarkMarkMarkMarkMarkMarkMarkMarkMarkMarkMark@"
     u"DEMDEMDEMDEM@1.955830@1@2@",
     [](const Program& p) {
         const CurrencyRecord& row = p.settings.Currencies.Rows[6];
         // Eight times "Germany" is 56 characters, of which 49 are kept, exactly seven times the
         // word.
         EXPECT_EQ(Narrow(FieldText(row.Country)),
                   std::string("GermanyGermanyGermanyGermanyGermanyGermanyGerman"
                               "y")
                       .substr(0, 49));
         // Eleven times "Mark" is 44 characters, cut to 39; the symbol below goes from 12 to 9.
         EXPECT_EQ(FieldText(row.Currency).size(), 39u);
         EXPECT_EQ(Narrow(FieldText(row.Symbol)), "DEMDEMDEM");
         // An overlong field is only cut: the row still counts, and the rows and sections after it
         // are read.
         EXPECT_EQ(p.settings.Currencies.Count, 29);
         EXPECT_EQ(p.engine.State, StateResult);
     }},
    {"keypad state 6", "3 43 0", u"6 43 0 5.000000 3.000000 0.000000 0.000000 1 1 0 61 0",
     [](const Program& p) { EXPECT_EQ(p.engine.State, StateEntering); }},
    {"keypad state -1", "3 43 0", u"-1 43 0 5.000000 3.000000 0.000000 0.000000 1 1 0 61 0",
     [](const Program& p) { EXPECT_EQ(p.engine.State, StateEntering); }},
    {"tax state 5", "3 43 0", u"3 43 5 5.000000 3.000000 0.000000 0.000000 1 1 0 61 0",
     [](const Program& p) { EXPECT_EQ(p.engine.State, StateEntering); }},
    {"pending operator x", "3 43 0", u"3 120 0 5.000000 3.000000 0.000000 0.000000 1 1 0 61 0",
     [](const Program& p) {
         // 120 is the code of 'x', which is no operator. The line is refused as a whole: even its
         // valid state 3 is not taken, and the '*' from before stays.
         EXPECT_EQ(p.engine.PendingOp, '*');
         EXPECT_EQ(p.engine.State, StateEntering);
     }},
    {"every operator and state in range", "3 43 0",
     u"5 47 4 5.000000 3.000000 0.000000 0.000000 0 1 1 9 1",
     [](const Program& p) {
         // State 5 and tax state 4 are the highest accepted, since the cases above show 6 and 5
         // refused. The 0 after the four amounts makes Y the current register, and the final 1 is
         // its error flag.
         EXPECT_EQ(p.engine.State, StateError);
         EXPECT_EQ(p.engine.PendingOp, '/');
         EXPECT_EQ(p.engine.TaxState, TaxStateOfGross);
         EXPECT_FALSE(p.engine.CurrentIsX());
         EXPECT_EQ(p.engine.CurrentRegister().Error, 1);
     }},
    {"number too big for 32 bits", "Left=", u"Left=99999999999",
     [](const Program& p) {
         // Size stands before Left in the file and is taken. Left does not fit an int, so reading
         // stops there and both Left and Top keep their earlier values.
         EXPECT_EQ(p.settings.Size, 1); // read before the break
         EXPECT_EQ(p.settings.Left, 5);
         EXPECT_EQ(p.settings.Top, 6);
     }},
    {"number with white space and a tail", "TaxRate=", u"TaxRate=  16.5%",
     [](const Program& p) {
         // Leading spaces are skipped and the number ends at the first character that cannot
         // belong to it, so the '%' does no harm and reading goes on.
         EXPECT_EQ(p.settings.TaxRate, 16.5);
         EXPECT_EQ(p.engine.State, StateResult);
     }},
    {"key in lower case", "TaxRate=", u"taxrate=16",
     [](const Program& p) {
         // Keys are compared with their case. The table before this line has been loaded, but
         // nothing from here on is, so the index keeps its 3.
         EXPECT_EQ(p.settings.TaxRate, 7.5);
         EXPECT_EQ(p.settings.Currencies.Count, 29);
         EXPECT_EQ(p.settings.IndexCurrency1, 3);
     }},
};

TEST_F(ReaderTest, ValuesOutsideTheirRangeFollowOneRuleEach) {
    for (const auto& c : rangeCases) {
        SCOPED_TRACE(c.name);
        // A fresh program for every case, otherwise a value left by the case before could pass for
        // one read from the file.
        program = std::make_unique<Program>();
        MakeEveryValueDifferent();
        auto lines = ExampleLines();
        Replace(lines, c.prefix, c.line);
        LoadLines(lines);
        c.check(*program);
    }
}

TEST_F(ReaderTest, RowsBeyondTheHundredthArePassedOver) {
    auto lines = ExampleLines();
    std::vector<std::u16string> rows;
    // The first two rows of the example stay and 110 new ones take the place of the other 27,
    // which makes 112 rows for a table of 100.
    for (int i = 0; i < 110; ++i) {
        rows.push_back(u"Row " + Wide(std::to_string(i)) + u"@Coin@C" + Wide(std::to_string(i)) +
                       u"@2.500000@0@2@");
    }
    lines.erase(lines.begin() + 3, lines.begin() + 30);
    lines.insert(lines.begin() + 3, rows.begin(), rows.end());
    LoadLines(lines);
    EXPECT_EQ(program->settings.Currencies.Count, MaxCurrencies);
    // Two rows come first, so Row 0 is at index 2 and Row 97 at index 99, the last place in the
    // table.
    EXPECT_EQ(Narrow(FieldText(program->settings.Currencies.Rows[99].Country)), "Row 97");
    // FindByCountry answers with the number of rows when there is no match, here the full table
    // size, so Row 98 was dropped.
    EXPECT_EQ(program->settings.FindByCountry(u"Row 98"), MaxCurrencies);
    // Everything after the table is still read.
    EXPECT_EQ(program->engine.State, StateResult);
    EXPECT_EQ(program->settings.TaxRate, 5.0);
}

TEST_F(ReaderTest, IndexesBeyondAShorterTableAreLimitedEvenWhenNotReached) {
    program->settings.IndexCurrency1 = 20;
    program->settings.IndexCurrency2 = 1;
    auto lines = ExampleLines();
    lines.erase(lines.begin() + 2, lines.begin() + 30); // only the euro row is left
    lines.resize(3);                                    // and the file ends after [SETTINGS]
    LoadLines(lines);
    EXPECT_EQ(program->settings.Currencies.Count, 1);
    // No index line is reached, yet both indexes are checked against the new table. 20 is no row
    // and becomes 0. The second falls back to 1 elsewhere, but with a single row 1 is no row
    // either, so it becomes 0 too.
    EXPECT_EQ(program->settings.IndexCurrency1, 0);
    EXPECT_EQ(program->settings.IndexCurrency2, 0);
}

TEST_F(ReaderTest, LinesWithinTheOldLimitsReadAsTheyAlwaysDid) {
    // 79 characters of row, fields of 29: the longest the file ever carried.
    const std::u16string country(29, u'c');
    const std::u16string currency(29, u'n');
    std::u16string row = country + u"@" + currency + u"@SYM@1.500000@1@3@";
    // The row has 29 + 1 + 29 + 18 = 77 characters so far, so two are added. They stand behind the
    // sixth separator, where the reader must ignore them.
    row += std::u16string(79 - row.size(), u'x'); // what a row never had after its last '@'
    ASSERT_EQ(row.size(), 79u);
    auto lines = ExampleLines();
    lines[2] = row;
    LoadLines(lines);
    const CurrencyRecord& read = program->settings.Currencies.Rows[1];
    EXPECT_EQ(FieldText(read.Country), country);
    EXPECT_EQ(FieldText(read.Currency), currency);
    EXPECT_EQ(FieldText(read.Symbol), u"SYM");
    EXPECT_EQ(read.Rate, 1.5);
    EXPECT_EQ(read.Decimals, 3);
    EXPECT_EQ(program->settings.Currencies.Count, 29);
    EXPECT_EQ(program->engine.State, StateResult);
}

TEST_F(ReaderTest, DisplayLineCountsFifteenCharacters) {
    auto lines = ExampleLines();
    // Twelve spaces and "5.1" make fifteen characters; the digits after that are not looked at.
    // The padding counts towards the limit.
    lines.back() = u"            5.123456789";
    LoadLines(lines);
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().SignedText()), "5.1");
}

TEST_F(ReaderTest, CalculatorLineWithoutItsDisplayLineLeavesTheEngine) {
    MakeEveryValueDifferent();
    auto lines = ExampleLines();
    // The calculator line itself is still whole, but it is applied only together with the display
    // line. Settings read earlier in the file stay applied.
    lines.pop_back();
    LoadLines(lines);
    EXPECT_EQ(program->engine.State, StateEntering);
    EXPECT_EQ(program->settings.TaxRate, 5.0);
}

TEST_F(ReaderTest, TruncatedFilesKeepWhatWasReadBeforeTheBreak) {
    // Cut the example file at every byte: nothing may crash, and each value
    // is either the file's or the one from before.
    const auto bytes = ReadBytes(ExampleFile());
    // Steps of seven alternate between even and odd offsets, so some cuts also fall in the middle
    // of a two-byte character.
    for (std::size_t cut = 0; cut <= bytes.size(); cut += 7) {
        program = std::make_unique<Program>();
        MakeEveryValueDifferent();
        WriteBytes(path, std::vector<unsigned char>(bytes.begin(),
                                                    bytes.begin() + static_cast<long>(cut)));
        program->Load(path);
        const double tax = program->settings.TaxRate;
        // There must be no third value, such as zero from a line cut right after its '='.
        EXPECT_TRUE(tax == 5.0 || tax == 7.5) << cut;
        EXPECT_TRUE(program->engine.State == StateEntering || program->engine.State == StateResult)
            << cut;
        const AppSettings& s = program->settings;
        // Holds wherever the cut falls: an index names an existing row, or is 0 when the table is
        // empty. Code that looks up the chosen currency depends on this.
        EXPECT_TRUE(s.IsRow(s.IndexCurrency1) || (s.Currencies.Count == 0 && s.IndexCurrency1 == 0))
            << cut;
        EXPECT_TRUE(s.IsRow(s.IndexCurrency2) || (s.Currencies.Count == 0 && s.IndexCurrency2 == 0))
            << cut;
    }
}

TEST_F(ReaderTest, LineEndsAsTheyAlwaysWere) {
    // Whatever follows a CR is skipped with it; a lone LF is part of the line;
    // the last line needs no CR LF; an odd byte at the end is no character.
    auto lines = ExampleLines();
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // The last line gets no line end at all, and the line at index 1 gets a CR followed by
        // some other character.
        if (i + 1 < lines.size()) {
            text += i == 1 ? u"\rX" : u"\r\n";
        }
    }
    std::vector<unsigned char> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    // Makes the length odd. Had this byte been taken for a character, it would have come right
    // after the display text.
    bytes.push_back('!');
    WriteBytes(path, bytes);
    program->Load(path);
    EXPECT_EQ(program->settings.Currencies.Count, 29);
    // The full count shows that the row after the odd line end was still found at its proper
    // start.
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().PaddedText()), "            5.");

    // An LF inside a row is kept in its field.
    lines[2] = u"United\nStates@Dollar@USD@1.000000@0@2@";
    LoadLines(lines);
    EXPECT_EQ(FieldText(program->settings.Currencies.Rows[1].Country), u"United\nStates");
    EXPECT_EQ(program->engine.State, StateResult);
}

TEST_F(ReaderTest, RowWithFewerFieldsEndsTheTable) {
    auto lines = ExampleLines();
    // The sixth field is missing, so the row is not taken and the table ends with the two rows
    // before it.
    lines[3] = u"Austria@Schilling@ATS@13.760300@1";
    LoadLines(lines);
    EXPECT_EQ(program->settings.Currencies.Count, 2);
    // Empty text fields are fields all the same.
    lines[3] = u"@@@13.760300@1@2@";
    LoadLines(lines);
    // Loading again into the same program gives 29, not 31: the table is replaced, not added to.
    EXPECT_EQ(program->settings.Currencies.Count, 29);
    EXPECT_EQ(FieldText(program->settings.Currencies.Rows[2].Country), u"");
}

// Fills the memory, leaves an operation pending and moves the window first, so that each value
// checked after the reset really had something to undo.
TEST(StartupState, GoesBackToTheSmallSkinAtHomeAndResetsTheEngine) {
    auto program = std::make_unique<Program>();
    program->settings.Size = 2;
    program->settings.Left = 1;
    program->settings.Top = 2;
    program->settings.TaxRate = 8.0;
    program->exchangerMode = true;
    program->Type("5");
    program->Press(KeyMemoryAdd);
    program->Type("*3");
    ResetStartupState(program->settings, program->exchangerMode, program->engine);
    EXPECT_EQ(program->settings.Size, 1);
    EXPECT_EQ(program->settings.Left, 78);
    EXPECT_EQ(program->settings.Top, 72);
    EXPECT_FALSE(program->exchangerMode);
    EXPECT_EQ(program->engine.State, StateStart);
    EXPECT_EQ(program->engine.MemoryFull, 0);
    EXPECT_EQ(program->engine.LastKey, 0);
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().PaddedText()), "            0.");
    // The rest of the settings stay.
    EXPECT_EQ(program->settings.TaxRate, 8.0);
    // The engine still reads the settings' rate.
    program->Type("100");
    program->Press(KeyTaxAdd);
    // 8 percent on 100 gives 108. A result of 105 would mean the engine had gone back to the
    // default rate of 5.
    EXPECT_EQ(Narrow(program->engine.CurrentRegister().SignedText()), "108");
}

} // namespace
} // namespace settings_test
