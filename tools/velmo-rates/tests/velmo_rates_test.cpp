// velmo-rates as a user runs it, on a settings file the calculator's own
// writer made: which rows change and to what, that nothing else in the file
// moves, and every refusal leaves the file as it was and says why.

#include "tools/velmo-rates/velmo_rates.h"

#include "device/automation/automation.h"
#include "platform/kernel/host_path.h"
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace rates {
namespace {

namespace fs = std::filesystem;

// At 1.10 dollars per euro the pound comes to 0.88 / 1.10 = 0.8, a value that six decimals hold in
// full. ZAR is not among the rows the tests expect to change: the plan walks the table and not the
// sheet, so a currency without a row is passed over.
constexpr const char* Daily = R"(<?xml version="1.0" encoding="UTF-8"?>
<gesmes:Envelope xmlns:gesmes="http://www.gesmes.org/xml/2002-08-01" xmlns="http://www.ecb.int/vocabulary/2002-08-01/eurofxref">
	<gesmes:subject>Reference rates</gesmes:subject>
	<Cube>
		<Cube time='2026-12-21'>
			<Cube currency='USD' rate='1.10'/>
			<Cube currency='JPY' rate='160.00'/>
			<Cube currency='GBP' rate='0.88'/>
			<Cube currency='CHF' rate='0.9350'/>
			<Cube currency='ZAR' rate='19.8'/>
		</Cube>
	</Cube>
</gesmes:Envelope>
)";

std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a stream written by the program says.
std::string Text(std::FILE* f)
{
    // The program leaves the stream at the end of what it wrote, so reading has to go back to the
    // start first.
    std::rewind(f);
    std::string s;
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;)
        s.append(b, n);
    return s;
}

// Gives each test its own folder, settings file and pair of output streams. The member before
// holds the settings file's bytes as first written, against which "nothing changed" is measured.
// Run takes settingsFile and socket afresh at each call, so a test can point them elsewhere in
// between.
class VelmoRatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter the tests
        // within one program.
        dir = fs::temp_directory_path() /
              ("velmo-rates-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir);
        // No device runs at this socket.
        socket = (dir / "no-device").string();
        settingsFile = dir / "calcSettings.dat";
        // A calculator that was used: a number typed, the exchanger on line 0.
        AppSettings s;
        s.ShowIcon = 0;
        s.TaxRate = 7.5;
        // The tax rate is set before this line because the engine is constructed from it.
        CalculatorEngine e(s.TaxRate);
        // Each press is given the key before it, which the loop records itself: '2' is pressed
        // with '4' as LastKey.
        for (int key : {'4', '2', '+', '1'})
            e.PressKey(key, e.LastKey), e.LastKey = key;
        Exchanger x(s);
        x.FromIndex = 0;
        // The true is the exchanger mode, so the file describes a calculator left in the
        // exchanger. The reference bytes are read only after this save.
        ASSERT_TRUE(SaveSettingsFile(s, x, true, e, ce::PathFromHost(settingsFile.string())));
        before = ReadBytes(settingsFile);
        out = std::tmpfile();
        err = std::tmpfile();
    }
    void TearDown() override
    {
        std::fclose(out);
        std::fclose(err);
        fs::remove_all(dir);
    }

    fs::path RateFile(std::string_view text, const char* name = "rates.xml")
    {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Returns the exit code: 0 for done, 1 for a refusal, 2 for wrong arguments. The test's own
    // settings file and socket are passed so that the defaults, which could be a real
    // calculator's, are not used.
    int Run(const fs::path& rates, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--settings", settingsFile.string(), "--socket", socket};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(rates.string());
        // Starts this run's output at the front of both streams, where Text begins to read.
        std::rewind(out);
        std::rewind(err);
        return RunVelmoRates(args, out, err);
    }

    // Reads the file with the calculator's own loader into fresh objects, so the tests see the
    // rates as they come back from six decimals and not as the update computed them.
    AppSettings After()
    {
        AppSettings s;
        CalculatorEngine e(s.TaxRate);
        Exchanger x(s);
        bool mode = false;
        LoadSettingsFile(s, x, mode, e, ce::PathFromHost(settingsFile.string()));
        return s;
    }

    // The rate of the row with this symbol, as the file now holds it.
    static double RateOf(const AppSettings& s, std::u16string_view symbol)
    {
        for (int i = 0; i < s.Currencies.Count; ++i)
            if (FieldText(s.Currencies.Rows[i].Symbol) == symbol)
                return s.Currencies.Rows[i].Rate;
        // Records the failure without ending the test; the 0 is there because a value has to be
        // returned.
        ADD_FAILURE() << "no such row";
        return 0;
    }

    // The file's lines (UTF-16 as bytes, split at CR LF).
    static std::vector<std::string> Lines(const std::string& bytes)
    {
        std::vector<std::string> lines;
        std::string line;
        // Goes two bytes at a time, low byte first, so a line feed is the byte 0x0A followed by 0.
        // The CR stays at the end of its line, which does not matter as both files are split
        // alike.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == '\n' && bytes[i + 1] == 0) {
                lines.push_back(line);
                line.clear();
            } else {
                line += bytes.substr(i, 2);
            }
        }
        return lines;
    }

    fs::path dir;
    fs::path settingsFile;
    std::string socket;
    std::string before;
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
};

TEST_F(VelmoRatesTest, OrdinaryRowsGetTheirDollarRateAndTheEuroRowTheEurosRate)
{
    ASSERT_EQ(Run(RateFile(Daily)), 0) << Text(err);
    AppSettings s = After();
    EXPECT_DOUBLE_EQ(RateOf(s, u"GBP"), 0.8);
    // The tolerance is half of the sixth decimal: 1 / 1.10 = 0.90909090... comes back from the
    // file as 0.909091, about 0.00000009 away.
    EXPECT_NEAR(RateOf(s, u"EUR"), 1 / 1.10, 5e-7);
    EXPECT_NEAR(RateOf(s, u"JPY"), 160.0 / 1.10, 5e-7);
    EXPECT_NEAR(RateOf(s, u"CHF"), 0.935 / 1.10, 5e-7);
    // The base, the euro zone and the rows the file does not name stay.
    EXPECT_DOUBLE_EQ(RateOf(s, u"USD"), 1.0);
    EXPECT_DOUBLE_EQ(RateOf(s, u"DEM"), 1.95583);
    EXPECT_DOUBLE_EQ(RateOf(s, u"ITL"), 1936.27);
    EXPECT_DOUBLE_EQ(RateOf(s, u"AUD"), 1.8864);

    std::string said = Text(out);
    EXPECT_NE(said.find("GBP"), std::string::npos);
    EXPECT_NE(said.find("0.7005"), std::string::npos);  // the old GBP rate
    EXPECT_NE(said.find("0.8000"), std::string::npos);
    // The euro row's new rate, 1 / 1.10, in the four decimals the report prints.
    EXPECT_NE(said.find("0.9091"), std::string::npos);
    // The searches below start at this heading, so AUD and Brazil must stand after it and not
    // merely somewhere in the report.
    std::size_t kept = said.find("Not in the rate file");
    ASSERT_NE(kept, std::string::npos);
    EXPECT_NE(said.find("AUD", kept), std::string::npos);
    EXPECT_NE(said.find("Brazil", kept), std::string::npos);

    // Only the four changed rows' lines differ.
    std::vector<std::string> was = Lines(before), now = Lines(ReadBytes(settingsFile));
    // Lines are compared by index, which makes sense only while both files have equally many.
    ASSERT_EQ(was.size(), now.size());
    int differing = 0;
    for (std::size_t i = 0; i < was.size(); ++i)
        differing += was[i] != now[i];
    // The four are EUR, GBP, JPY and CHF. USD is in the rate file too, but its row is the base and
    // is skipped.
    EXPECT_EQ(differing, 4);
    // The scratch copy is gone.
    EXPECT_FALSE(fs::exists(settingsFile.string() + ".new"));
}

TEST_F(VelmoRatesTest, TheCsvFormDoesTheSame)
{
    // The file's name does not matter: RunVelmoRates hands only the text to ReadRateSheet.
    ASSERT_EQ(Run(RateFile("Date, USD, JPY, GBP, \n21 December 2026, 1.10, 160.00, 0.88, \n", "rates.csv")), 0)
        << Text(err);
    AppSettings s = After();
    EXPECT_DOUBLE_EQ(RateOf(s, u"GBP"), 0.8);
    EXPECT_NEAR(RateOf(s, u"EUR"), 1 / 1.10, 5e-7);
    EXPECT_DOUBLE_EQ(RateOf(s, u"DEM"), 1.95583);
}

TEST_F(VelmoRatesTest, ADryRunShowsTheRatesAndWritesNothing)
{
    ASSERT_EQ(Run(RateFile(Daily), {"--dry-run"}), 0) << Text(err);
    EXPECT_EQ(ReadBytes(settingsFile), before);
    std::string said = Text(out);
    EXPECT_NE(said.find("0.8000"), std::string::npos);
    EXPECT_NE(said.find("Dry run"), std::string::npos);
}

struct Refusal {
    const char* name;
    std::string_view rates;
    std::string_view reason;
};

TEST_F(VelmoRatesTest, MissingOrJunkRatesChangeNothingAndSayWhy)
{
    // The first two have a good dollar rate beside a bad pound, so they show that good rates are
    // not applied alone. In the last, no row but the euro's is needed to refuse: 1 / 1000000000 is
    // far below the smallest rate that six decimals can hold.
    const Refusal cases[] = {
        {"junk rate", "<Cube><Cube time='d'><Cube currency='USD' rate='1.10'/><Cube currency='GBP' rate='n/a'/></Cube></Cube>",
         "GBP's rate 'n/a' is not a positive number"},
        {"missing rate", "<Cube><Cube time='d'><Cube currency='USD' rate='1.10'/><Cube currency='GBP'/></Cube></Cube>",
         "GBP has no rate"},
        {"no dollar", "<Cube><Cube time='d'><Cube currency='GBP' rate='0.88'/></Cube></Cube>", "no USD rate"},
        {"not a rate file", "[CURRENCYLIST]\nEuro Union@Euro@EUR@1.1334@0@2@\n", "not a rate file"},
        {"a rate too small to keep", "<Cube><Cube time='d'><Cube currency='USD' rate='1000000000'/></Cube></Cube>",
         "cannot keep"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(RateFile(c.rates)), 1);
        EXPECT_EQ(ReadBytes(settingsFile), before);
        std::string said = Text(err);
        EXPECT_NE(said.find(std::string(c.reason)), std::string::npos) << said;
        EXPECT_NE(said.find("nothing changed"), std::string::npos) << said;
    }
}

TEST_F(VelmoRatesTest, ASettingsFileTheCalculatorWouldNotWriteIsLeftAlone)
{
    // Cut in the middle of the view section: the reader would keep defaults
    // for the rest, and a rewrite would change them.
    std::string cut = before.substr(0, before.size() / 2);
    // Opening the stream this way empties the file first, so it then holds just the cut text.
    std::ofstream(settingsFile, std::ios::binary) << cut;
    EXPECT_EQ(Run(RateFile(Daily)), 1);
    // Compared with the cut text and not with before: the tool must not repair the file either.
    EXPECT_EQ(ReadBytes(settingsFile), cut);
    EXPECT_NE(Text(err).find("not a settings file as the calculator writes it"), std::string::npos);

    // With no settings file at all the run must refuse, and must not create one filled with
    // defaults.
    fs::remove(settingsFile);
    EXPECT_EQ(Run(RateFile(Daily)), 1);
    EXPECT_FALSE(fs::exists(settingsFile));
}

TEST_F(VelmoRatesTest, WrongArgumentsAreUsageErrors)
{
    // In turn: no rate file, an unknown option, and two rate files. They call the program directly
    // because Run would add a rate file and options of its own. Code 2 tells wrong arguments from
    // the refusals, which give 1.
    EXPECT_EQ(RunVelmoRates({}, out, err), 2);
    EXPECT_EQ(RunVelmoRates({"--frobnicate", "x.xml"}, out, err), 2);
    EXPECT_EQ(RunVelmoRates({"a.xml", "b.xml"}, out, err), 2);
    EXPECT_EQ(ReadBytes(settingsFile), before);
}

#ifdef VELMO_EXECUTABLE
TEST_F(VelmoRatesTest, ARunningCalculatorMakesItRefuse)
{
    std::string error;
    auto device = automation::TestDevice::Start({}, &error);
    ASSERT_TRUE(device) << error;
    // A copy of the calculator in a folder of its own, so its settings file is the test's.
    fs::path program = dir / "program";
    fs::create_directories(program);
    fs::copy_file(VELMO_EXECUTABLE, program / "Velmo");
    fs::copy_file(settingsFile, program / "calcSettings.dat");
    // From here Run and the byte checks use the copy beside the spawned program, which still has
    // the same bytes as before.
    settingsFile = program / "calcSettings.dat";
    pid_t velmo = device->Spawn((program / "Velmo").string());
    ASSERT_GT(velmo, 0);
    // The tool recognises a running calculator by its window, so the test waits up to ten seconds
    // for that window; a run before it appears would find no calculator and go ahead.
    ASSERT_TRUE(device->session().WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Visible,
                                             std::chrono::milliseconds(10000)));
    // Replaces the path where no device runs, so that Run now reaches the device with the
    // calculator on it.
    socket = device->socketPath();

    EXPECT_EQ(Run(RateFile(Daily)), 1);
    EXPECT_EQ(ReadBytes(settingsFile), before);
    EXPECT_NE(Text(err).find("a calculator is running"), std::string::npos) << Text(err);

    // A dry run still shows what would change.
    EXPECT_EQ(Run(RateFile(Daily), {"--dry-run"}), 0);
    EXPECT_NE(Text(out).find("an update would be refused"), std::string::npos);
    EXPECT_EQ(ReadBytes(settingsFile), before);
    ::kill(velmo, SIGTERM);
    ::waitpid(velmo, nullptr, 0);
    // The calculator has been ended and waited for by now, so the device is not stopped under it.
    device->Stop();
}
#endif

} // namespace
} // namespace rates
