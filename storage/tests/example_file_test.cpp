// The file a fresh start writes after 2 + 3 = and closing.

#include <clocale>

#include "settings_test_support.h"

#include "common/testing/comma_locale.h"

namespace settings_test {
namespace {

using ExampleFileTest = SettingsFileTest;

// Pins both the format and the default values: a changed default, key or number format makes the
// bytes differ from the stored example.
TEST_F(ExampleFileTest, IsWhatAFreshStartWritesAfterTwoPlusThreeEquals) {
    Program program;
    program.Type("2+3=");
    ASSERT_TRUE(program.Save(path));
    EXPECT_EQ(ReadBytes(path), ReadBytes(ExampleFile()));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExampleFileTest, ReadsBackIntoTheStateThatWroteIt) {
    Program written;
    written.Type("2+3=");
    Program program;
    program.Load(ExampleFile());
    ExpectSameState(written, program);
    EXPECT_EQ(program.engine.State, StateResult);
    EXPECT_EQ(Narrow(program.engine.CurrentRegister().PaddedText()), "            5.");
    EXPECT_EQ(program.engine.PendingOp, '+');
    EXPECT_EQ(Narrow(program.engine.Y.SignedText()), "3");
    EXPECT_EQ(program.engine.LastKey, '=');
    // A repeated '=' applies the last operation again, 5 + 3 = 8. That works only if the pending
    // '+', the 3 in Y and the last key all came back from the file.
    program.Press('=');
    EXPECT_EQ(Narrow(program.engine.CurrentRegister().PaddedText()), "            8.");
}

// Loading must lose nothing that saving writes, otherwise each start and close would shift the
// values a little.
TEST_F(ExampleFileTest, IsWrittenAgainByteForByteAfterReading) {
    Program program;
    program.Load(ExampleFile());
    ASSERT_TRUE(program.Save(path));
    EXPECT_EQ(ReadBytes(path), ReadBytes(ExampleFile()));
}

TEST_F(ExampleFileTest, KeepsItsSequenceOfSectionsAndKeys) {
    const auto lines = FileLines(ReadBytes(ExampleFile()));
    // The header, 29 currency rows, then four sections of a title and three keys each, and the
    // calculator title with its two lines: 4 * 4 + 3 = 19.
    ASSERT_EQ(lines.size(), 1u + 29u + 19u);
    EXPECT_EQ(Narrow(lines[0]), "[CURRENCYLIST]");
    EXPECT_EQ(Narrow(lines[1]), "Euro Union@Euro@EUR@1.133400@0@2@");
    EXPECT_EQ(Narrow(lines[3]), "Austria@Schilling@ATS@13.760300@1@2@");
    EXPECT_EQ(Narrow(lines[30]), "[SETTINGS]");
    EXPECT_EQ(Narrow(lines[31]), "TaxRate=5.000000");
    EXPECT_EQ(Narrow(lines[47]), "3 43 0 5.000000 3.000000 0.000000 0.000000 1 1 0 61 0");
    EXPECT_EQ(Narrow(lines[48]), "            5.");
    // No byte-order mark.
    const auto bytes = ReadBytes(ExampleFile());
    EXPECT_EQ(bytes[0], '[');
    EXPECT_EQ(bytes[1], 0);
}

TEST_F(ExampleFileTest, NumbersKeepTheirPointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string the pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    velmo_testing::CommaLocale commaLocale;
    if (commaLocale.name().empty() ||
        std::setlocale(LC_ALL, commaLocale.name().c_str()) == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    Program program;
    program.Load(ExampleFile());
    program.Type("2.5+");
    const bool ok = program.Save(path);
    Program read;
    read.Load(path);
    // The locale is put back before the ASSERT lines, because a failing ASSERT leaves the function
    // and the comma locale would stay on for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok);
    const auto lines = FileLines(ReadBytes(path));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(Narrow(lines[1]), "Euro Union@Euro@EUR@1.133400@0@2@");
    ExpectSameState(program, read);
    // Parsing that followed the locale would stop at the point and give 1.
    EXPECT_EQ(read.settings.Currencies.Rows[0].Rate, 1.1334);
}

} // namespace
} // namespace settings_test
