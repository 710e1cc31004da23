// velmo-rates as a user runs it, on a settings file the calculator's own
// writer made: which rows change and to what, that nothing else in the file
// moves, and every refusal leaves the file as it was and says why. Downloads
// go to a server of the test's own on 127.0.0.1, never to the network.

#include "tools/velmo-rates/velmo_rates.h"

#include "tools/velmo-rates/calculator_hand_over.h"

#include "local_http_server.h"
#ifdef VELMO_EXECUTABLE
#include "velmo_session.h"
#endif

#include "common/testing/environment.h"
#include "common/testing/scratch_folder.h"
#include "common/testing/wait.h"
#include "common/window_ids.h"
#include "device/automation/automation.h"
#include "platform/kernel/host_path.h"
#include "platform/link/device_link.h"
#include "platform/link/device_socket.h"
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rates {
namespace {

namespace fs = std::filesystem;
using rates_testing::Answer;
using rates_testing::LocalHttpServer;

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

// Binary, so that comparisons are of the exact bytes. A file that cannot be opened reads as an
// empty string, so a test that cares whether it exists has to ask that separately.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a stream written by the program says.
std::string Text(std::FILE* f) {
    // The program leaves the stream at its end. The reading ends there too, so Text can be called
    // again on the same output, as the failure messages do.
    std::rewind(f);
    std::string s;
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;)
        s.append(b, n);
    return s;
}

void Clear(std::FILE* f) {
    // What is still buffered has to go out before the cut, and the position back to the start, or
    // the next run's output would begin after a gap.
    std::fflush(f);
    std::rewind(f);
    EXPECT_EQ(::ftruncate(::fileno(f), 0), 0);
}

// Every file under a folder with what it holds (a link: where it points).
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Folders are entries too, so even an empty one that was added makes two snapshots differ. A
    // folder that does not exist gives an empty map.
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return files;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        // Asked first, of the link itself: is_regular_file() follows links and would record the
        // target's content in place of the link.
        if (fs::is_symlink(it->symlink_status()))
            files[p.string()] = "-> " + fs::read_symlink(p).string();
        else if (it->is_regular_file())
            files[p.string()] = ReadBytes(p);
        else
            files[p.string()] = "(folder)";
    }
    return files;
}

// Gives each test a folder of its own with a settings file in it, and runs velmo-rates inside the
// test process on that file. Run and Fetch return its exit code and leave its output in out and
// err. The tests expect 0 for success, 1 for a refusal that changes nothing and 2 for wrong
// arguments. A test that needs a device or another file sets socket or settingsFile before it
// calls them.
class VelmoRatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.made());
        dir = scratch_.path();
        // The cache and the scratch folder are the test's; no device is started for the layer.
        fs::create_directories(dir / "tmp");
        setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        setenv("CE_DEVICE", "none", 1);
        // No device runs at this socket.
        socket = (dir / "no-device").string();
        settingsFile = dir / "calcSettings.dat";
        // A calculator that was used: a number typed, the exchanger on line 0.
        AppSettings s;
        s.ShowIcon = 0;
        s.TaxRate = 7.5;
        CalculatorEngine e(s.TaxRate);
        // Each press is told the key before it, so LastKey moves on only after the call.
        for (int key : {'4', '2', '+', '1'})
            e.PressKey(key, e.LastKey), e.LastKey = key;
        Exchanger x(s);
        x.FromIndex = 0;
        ASSERT_TRUE(SaveSettingsFile(s, x, true, e, ce::PathFromHost(settingsFile.string())));
        before = ReadBytes(settingsFile);
        out = std::tmpfile();
        err = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(out);
        std::fclose(err);
    }

    fs::path RateFile(std::string_view text, const char* name = "rates.xml") {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    int Run(const fs::path& rates, std::vector<std::string> extra = {}) {
        // The settings file and the socket are passed each time; extra options go before the rate
        // file, which comes last. A socket with nothing behind it stands for a machine where no
        // device runs.
        std::vector<std::string> args{"--settings", settingsFile.string(), "--socket", socket};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(rates.string());
        Clear(out);
        Clear(err);
        return RunVelmoRates(args, out, err);
    }

    int Fetch(const std::string& url, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{
            "--settings", settingsFile.string(), "--socket", socket, "--fetch", url};
        args.insert(args.end(), extra.begin(), extra.end());
        Clear(out);
        Clear(err);
        return RunVelmoRates(args, out, err);
    }

    // Reads the file back through LoadSettingsFile. The engine, the exchanger and the mode are
    // there because that call takes them as well; they are dropped.
    AppSettings After() {
        AppSettings s;
        CalculatorEngine e(s.TaxRate);
        Exchanger x(s);
        bool mode = false;
        LoadSettingsFile(s, x, mode, e, ce::PathFromHost(settingsFile.string()));
        return s;
    }

    // The rate of the row with this symbol, as the file now holds it.
    static double RateOf(const AppSettings& s, std::u16string_view symbol) {
        for (int i = 0; i < s.Currencies.Count; ++i)
            if (FieldText(s.Currencies.Rows[i].Symbol) == symbol)
                return s.Currencies.Rows[i].Rate;
        // A missing row fails the test but does not stop it; the 0 returned then matches none of
        // the expected rates.
        ADD_FAILURE() << "no such row";
        return 0;
    }

    // The file's lines (UTF-16 as bytes, split at CR LF).
    static std::vector<std::string> Lines(const std::string& bytes) {
        // Steps through the file two bytes at a time, low byte first, so a line feed is 0A 00. The
        // carriage return stays at the end of its line, and text after the last line feed is not
        // returned.
        std::vector<std::string> lines;
        std::string line;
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

private:
    // Put back after the folder has gone: the folder is made under the
    // temporary folder the test found, not the one it sets.
    velmo_testing::EnvironmentGuard environment_{"XDG_CACHE_HOME", "TMPDIR", "CE_DEVICE"};
    velmo_testing::ScratchFolder scratch_{"velmo-rates-test"};
};

TEST_F(VelmoRatesTest, OrdinaryRowsGetTheirDollarRateAndTheEuroRowTheEurosRate) {
    ASSERT_EQ(Run(RateFile(Daily)), 0) << Text(err);
    AppSettings s = After();
    EXPECT_DOUBLE_EQ(RateOf(s, u"GBP"), 0.8);
    // The tolerance is half of the last of the six decimals the file keeps: 0.9090909... is stored
    // as 0.909091, about 1e-7 off. The pound's 0.8 needs no such room.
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
    EXPECT_NE(said.find("0.7005"), std::string::npos); // the old GBP rate
    EXPECT_NE(said.find("0.8000"), std::string::npos);
    EXPECT_NE(said.find("0.9091"), std::string::npos);
    // AUD and Brazil are looked for after this heading, so a mention among the changed rows would
    // not count.
    std::size_t kept = said.find("Not in the rate file");
    ASSERT_NE(kept, std::string::npos);
    EXPECT_NE(said.find("AUD", kept), std::string::npos);
    EXPECT_NE(said.find("Brazil", kept), std::string::npos);

    // Only the four changed rows' lines differ.
    std::vector<std::string> was = Lines(before), now = Lines(ReadBytes(settingsFile));
    ASSERT_EQ(was.size(), now.size());
    int differing = 0;
    for (std::size_t i = 0; i < was.size(); ++i)
        differing += was[i] != now[i];
    // The pound, euro, yen and franc. The dollar is in the sheet too, but as the base its row
    // stays 1.
    EXPECT_EQ(differing, 4);
    // The scratch copy is gone.
    EXPECT_FALSE(fs::exists(settingsFile.string() + ".new"));
}

TEST_F(VelmoRatesTest, TheCsvFormDoesTheSame) {
    ASSERT_EQ(Run(RateFile("Date, USD, JPY, GBP, \n21 December 2026, 1.10, 160.00, 0.88, \n",
                           "rates.csv")),
              0)
        << Text(err);
    AppSettings s = After();
    EXPECT_DOUBLE_EQ(RateOf(s, u"GBP"), 0.8);
    EXPECT_NEAR(RateOf(s, u"EUR"), 1 / 1.10, 5e-7);
    EXPECT_DOUBLE_EQ(RateOf(s, u"DEM"), 1.95583);
}

TEST_F(VelmoRatesTest, ADryRunShowsTheRatesAndWritesNothing) {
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

TEST_F(VelmoRatesTest, MissingOrJunkRatesChangeNothingAndSayWhy) {
    const Refusal cases[] = {
        {"junk rate",
         "<Cube><Cube time='d'><Cube currency='USD' rate='1.10'/><Cube currency='GBP' "
         "rate='n/a'/></Cube></Cube>",
         "GBP's rate 'n/a' is not a positive number"},
        {"missing rate",
         "<Cube><Cube time='d'><Cube currency='USD' rate='1.10'/><Cube "
         "currency='GBP'/></Cube></Cube>",
         "GBP has no rate"},
        {"no dollar", "<Cube><Cube time='d'><Cube currency='GBP' rate='0.88'/></Cube></Cube>",
         "no USD rate"},
        {"not a rate file", "[CURRENCYLIST]\nEuro Union@Euro@EUR@1.1334@0@2@\n", "not a rate file"},
        {"a rate too small to keep",
         "<Cube><Cube time='d'><Cube currency='USD' rate='1000000000'/></Cube></Cube>",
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

TEST_F(VelmoRatesTest, ASettingsFileTheCalculatorWouldNotWriteIsLeftAlone) {
    // Cut in the middle of the view section: the reader would keep defaults
    // for the rest, and a rewrite would change them.
    std::string cut = before.substr(0, before.size() / 2);
    std::ofstream(settingsFile, std::ios::binary) << cut;
    EXPECT_EQ(Run(RateFile(Daily)), 1);
    EXPECT_EQ(ReadBytes(settingsFile), cut);
    EXPECT_NE(Text(err).find("not a settings file as the calculator writes it"), std::string::npos);

    fs::remove(settingsFile);
    EXPECT_EQ(Run(RateFile(Daily)), 1);
    EXPECT_FALSE(fs::exists(settingsFile));
}

// The code 2 is for arguments that make no sense: none at all, an unknown option, two rate files.
// No helper is used, as the arguments themselves are the test.
TEST_F(VelmoRatesTest, WrongArgumentsAreUsageErrors) {
    EXPECT_EQ(RunVelmoRates({}, out, err), 2);
    EXPECT_EQ(RunVelmoRates({"--frobnicate", "x.xml"}, out, err), 2);
    EXPECT_EQ(RunVelmoRates({"a.xml", "b.xml"}, out, err), 2);
    EXPECT_EQ(ReadBytes(settingsFile), before);
}

// The day's file as the bank's server gives it, with validators; unchanged
// (304) when asked with them.
Answer DailyServer(const std::string& request) {
    // Goes by the ETag alone; an If-Modified-Since header is not looked at here, so the test
    // checks for it in the recorded request.
    if (request.find("If-None-Match: \"day-1\"") != std::string::npos)
        return {LocalHttpServer::Response(304, "Not Modified", "", {"ETag: \"day-1\""}), false};
    return {LocalHttpServer::Response(200, "OK", Daily,
                                      {"ETag: \"day-1\"",
                                       "Last-Modified: Mon, 21 Dec 2026 15:00:00 GMT",
                                       "Content-Type: text/xml"}),
            false};
}

TEST_F(VelmoRatesTest, AFetchedFileIsPutInPlaceAndKeptAndAnUnchangedOneIsNotTakenTwice) {
    // The server records what it is asked, and the count tells the ways apart: two requests after
    // an answer of unchanged, three when the kept copy fills a settings file made anew, still
    // three when the copy is young enough, four when it is not.
    LocalHttpServer server(DailyServer);
    const std::string url = server.Url("/stats/eurofxref-daily.xml");
    ASSERT_EQ(Fetch(url), 0) << Text(err);
    EXPECT_DOUBLE_EQ(RateOf(After(), u"GBP"), 0.8);
    EXPECT_NE(Text(out).find("updated"), std::string::npos);
    // The last good file, with where it came from and when.
    EXPECT_EQ(ReadBytes(dir / "cache/velmo/eurofxref.xml"), Daily);
    std::string info = ReadBytes(dir / "cache/velmo/eurofxref.info");
    EXPECT_NE(info.find("url " + url + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("etag \"day-1\"\n"), std::string::npos) << info;

    // Asked again, with the validators: the server says unchanged and nothing moves.
    const auto settingsBefore = ReadBytes(settingsFile);
    const auto cacheBefore = Snapshot(dir / "cache");
    ASSERT_EQ(Fetch(url), 0) << Text(err);
    ASSERT_EQ(server.Requests().size(), 2u);
    // [1] is the second request; the first had no earlier download to take validators from.
    EXPECT_NE(server.Requests()[1].find("If-None-Match: \"day-1\""), std::string::npos);
    EXPECT_NE(server.Requests()[1].find("If-Modified-Since: Mon, 21 Dec 2026 15:00:00 GMT"),
              std::string::npos)
        << server.Requests()[1];
    EXPECT_NE(Text(out).find("unchanged"), std::string::npos) << Text(out);
    EXPECT_EQ(ReadBytes(settingsFile), settingsBefore);
    EXPECT_EQ(Snapshot(dir / "cache"), cacheBefore);

    // A settings file that does not hold them yet (made anew) gets the kept
    // copy when the server says unchanged.
    std::ofstream(settingsFile, std::ios::binary) << before;
    // The answer is unchanged again, with no body, so the pound's 0.8 can come from the kept copy
    // alone.
    ASSERT_EQ(Fetch(url), 0) << Text(err);
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_DOUBLE_EQ(RateOf(After(), u"GBP"), 0.8);

    // Younger than --if-older: the server is not asked at all.
    ASSERT_EQ(Fetch(url, {"--if-older", "20"}), 0) << Text(err);
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_NE(Text(out).find("not fetched again"), std::string::npos) << Text(out);
    // Older than it (0 hours): asked.
    ASSERT_EQ(Fetch(url, {"--if-older", "0"}), 0) << Text(err);
    EXPECT_EQ(server.Requests().size(), 4u);
}

struct FailedFetch {
    const char* name;
    const char* path;
    const char* reason;
};

TEST_F(VelmoRatesTest, EveryFailedFetchChangesNothingKeepsTheCacheAndSaysWhyInOneLine) {
    // 1100 KiB are 1126400 bytes, above the cap of 1 << 20 = 1048576.
    std::string huge(LocalHttpServer::Response(200, "OK", std::string(1100 * 1024, ' ')));
    // Needed inside the answering function for the redirect, but known only once the server is up.
    // It is captured by reference and set below, before the first request.
    int port = 0;
    LocalHttpServer server([&](const std::string& request) -> Answer {
        auto asked = [&](const char* path) {
            // The space after the path makes it a whole match: "GET /good " does not fit "/goods".
            return request.find(std::string("GET ") + path + " ") == 0;
        };
        if (asked("/good"))
            return {LocalHttpServer::Response(200, "OK", Daily), false};
        if (asked("/hang"))
            return {"", true};
        // Promises 900 bytes and sends 200, so the connection ends with the body unfinished.
        if (asked("/cut"))
            return {LocalHttpServer::Response(200, "OK", std::string(Daily).substr(0, 200),
                                              {"Content-Length: 900"}),
                    false};
        if (asked("/huge"))
            return {huge, false};
        // Complete as a download, with a length that fits; just the XML ends in the middle of an
        // element.
        if (asked("/damaged"))
            return {LocalHttpServer::Response(200, "OK",
                                              "<Envelope><Cube><Cube time='2026-12-21'>"
                                              "<Cube currency='USD' rate='1.1'"),
                    false};
        // Leads to /good on this very server, which is accepted when asked for directly. What is
        // refused is a redirect to plain http, even on loopback.
        if (asked("/to-http"))
            return {LocalHttpServer::Response(
                        302, "Found", "",
                        {"Location: http://127.0.0.1:" + std::to_string(port) + "/good"}),
                    false};
        return {LocalHttpServer::Response(404, "Not Found", "no such file"), false};
    });
    port = server.port();
    // A port nobody listens on.
    int closedPort = 0;
    {
        // Takes a port the system had free and gives it up at the end of the block, so a
        // connection to it is refused.
        LocalHttpServer gone([](const std::string&) { return Answer{}; });
        closedPort = gone.port();
    }

    // The cache holds a good file first, as it would after an earlier day.
    ASSERT_EQ(Fetch(server.Url("/good")), 0) << Text(err);
    const std::string settingsBefore = ReadBytes(settingsFile);
    const auto cacheBefore = Snapshot(dir / "cache");
    ASSERT_FALSE(cacheBefore.empty());

    const FailedFetch cases[] = {
        {"404", "/missing.xml", "HTTP 404"},
        {"a server that never answers", "/hang", "timeout"},
        {"a body cut short", "/cut", "broke off"},
        {"a body over the cap", "/huge", "larger than a rate file"},
        {"damaged XML", "/damaged", "damaged"},
        {"a redirect to plain http", "/to-http", "not https"},
        {"nothing listening", nullptr, "refused"},
    };
    for (const FailedFetch& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = c.path != nullptr
                                    ? server.Url(c.path)
                                    : "http://127.0.0.1:" + std::to_string(closedPort) + "/x";
        // The short timeout is for /hang, which would otherwise hold the test until the default
        // ran out.
        EXPECT_EQ(Fetch(url, {"--timeout", "0.5"}), 1);
        const std::string said = Text(err);
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("nothing changed"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(ReadBytes(settingsFile), settingsBefore);
        EXPECT_EQ(Snapshot(dir / "cache"), cacheBefore);
    }
}

// A server of the test's own with TLS: openssl's own s_server, with a
// certificate made for 127.0.0.1 that no system trusts.
class TlsServer {
public:
    explicit TlsServer(const fs::path& folder) : folder_(folder) {
        const std::string make =
            std::string(OPENSSL_PROGRAM) +
            " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
            " -keyout '" +
            (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() +
            "' -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
            " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        // The child's standard output comes back through this pipe, as port 0 leaves the choice of
        // port to the system and s_server prints what it got.
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 2);
            // -WWW serves files from the current folder, and the names of the certificate and the
            // key are relative to it as well.
            if (::chdir(folder.c_str()) != 0)
                ::_exit(127);
            ::execlp(OPENSSL_PROGRAM, OPENSSL_PROGRAM, "s_server", "-accept", "127.0.0.1:0",
                     "-cert", "cert.pem", "-key", "key.pem", "-WWW", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        // It says its port once it listens.
        std::string said;
        // Reads byte by byte up to the end of the line that begins with ACCEPT; earlier lines are
        // dropped as the next one starts. If the child ends first, the read gives nothing and
        // port_ stays 0, which works because the parent has closed its own copy of the writing end
        // just above.
        for (char c; said.rfind("ACCEPT", 0) != 0 || said.back() != '\n';) {
            if (::read(pipeFds[0], &c, 1) != 1)
                break;
            said = !said.empty() && said.back() == '\n' ? std::string(1, c) : said + c;
        }
        // Held open until the server has ended, so that its later output does not hit a closed
        // pipe.
        reader_ = pipeFds[0];
        std::size_t colon = said.rfind(':');
        if (said.rfind("ACCEPT", 0) == 0 && colon != std::string::npos)
            port_ = std::atoi(said.c_str() + colon + 1);
    }
    ~TlsServer() {
        // Waited for after the signal, so that no zombie stays and the port is free again.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_ >= 0)
            ::close(reader_);
    }
    int port() const { return port_; }
    std::string authority() const { return (folder_ / "cert.pem").string(); }

private:
    fs::path folder_;
    pid_t pid_ = -1;
    int reader_ = -1;
    int port_ = 0;
};

TEST_F(VelmoRatesTest, TlsIsVerifiedAndOnlyATestsOwnAuthorityIsAddedForItsOwnServer) {
    fs::path site = dir / "site";
    fs::create_directories(site);
    std::ofstream(site / "daily.xml", std::ios::binary) << Daily;
    TlsServer tls(site);
    ASSERT_GT(tls.port(), 0) << "openssl s_server did not start";
    const std::string url = "https://127.0.0.1:" + std::to_string(tls.port()) + "/daily.xml";

    // The same address is fetched twice. Without the authority it fails, and with it succeeds, so
    // the failure is one of trust and not of the connection.
    EXPECT_EQ(Fetch(url, {"--timeout", "5"}), 1);
    EXPECT_NE(Text(err).find("TLS"), std::string::npos) << Text(err);
    EXPECT_EQ(ReadBytes(settingsFile), before);
    EXPECT_TRUE(Snapshot(dir / "cache").empty() || !fs::exists(dir / "cache/velmo/eurofxref.xml"));

    ASSERT_EQ(Fetch(url, {"--timeout", "5", "--test-ca", tls.authority()}), 0) << Text(err);
    EXPECT_DOUBLE_EQ(RateOf(After(), u"GBP"), 0.8);

    // The authority is taken for a server on this machine only, and plain
    // http from nowhere else (a name that looks like an address is a name).
    EXPECT_EQ(Fetch("https://www.ecb.europa.eu/x.xml", {"--test-ca", tls.authority()}), 2);
    EXPECT_EQ(Fetch("https://127.0.0.1.example/x.xml", {"--test-ca", tls.authority()}), 2);
    // The run with the authority has changed the file, so before no longer serves for the
    // comparison.
    const std::string fetched = ReadBytes(settingsFile);
    EXPECT_EQ(Fetch("http://127.0.0.1.example/x.xml"), 1);
    EXPECT_NE(Text(err).find("over https"), std::string::npos) << Text(err);
    EXPECT_EQ(ReadBytes(settingsFile), fetched);
}

TEST_F(VelmoRatesTest, StatusTellsTheDayWhereTheRatesCameFromAndWarnsWhenTheyAreOld) {
    EXPECT_EQ(RunVelmoRates({"--status"}, out, err), 0);
    EXPECT_NE(Text(out).find("has not put rates"), std::string::npos) << Text(out);

    // The daily file is of 2026-12-21, long before today.
    ASSERT_EQ(Run(RateFile(Daily)), 0) << Text(err);
    // RunVelmoRates is called directly here, so the streams, which Run would clear, are cleared by
    // hand.
    Clear(out);
    Clear(err);
    EXPECT_EQ(RunVelmoRates({"--status"}, out, err), 0);
    EXPECT_NE(Text(out).find("Rates of 2026-12-21"), std::string::npos) << Text(out);
    EXPECT_NE(Text(out).find((dir / "rates.xml").string()), std::string::npos) << Text(out);
    EXPECT_NE(Text(err).find("more than five working days old"), std::string::npos) << Text(err);

    // Today's rates: no warning.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // In UTC, and in the ten characters of the file's own day, so it can take the place of
    // 2026-12-21 without changing anything else.
    gmtime_r(&now, &tm);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
    std::string fresh = Daily;
    fresh.replace(fresh.find("2026-12-21"), 10, today);
    ASSERT_EQ(Run(RateFile(fresh)), 0) << Text(err);
    Clear(out);
    Clear(err);
    EXPECT_EQ(RunVelmoRates({"--status"}, out, err), 0);
    EXPECT_NE(Text(out).find(std::string("Rates of ") + today), std::string::npos) << Text(out);
    EXPECT_NE(Text(out).find("0 working days"), std::string::npos) << Text(out);
    EXPECT_EQ(Text(err), "");
}

TEST_F(VelmoRatesTest, NoLinkPlantedInTheScratchFolderIsFollowedAndADryRunWritesNothingAnywhere) {
    fs::path victim = dir / "victim";
    std::ofstream(victim) << "someone else's file";
    // velmo-rates runs inside the test process, so getpid() is its process number too, and these
    // are names it could be expected to use. Anything written through such a link would end in
    // victim.
    for (const char* name : {".dat", ".dat.new"})
        fs::create_symlink(victim,
                           dir / "tmp" / ("velmo-rates-" + std::to_string(getpid()) + name));
    fs::path rates = RateFile(Daily);

    // Taken of the whole folder: settings, cache, links and scratch folder. The rate file is
    // written before it, or it would count as a change.
    const auto everything = Snapshot(dir);
    ASSERT_EQ(Run(rates, {"--dry-run"}), 0) << Text(err);
    EXPECT_EQ(Snapshot(dir), everything);

    ASSERT_EQ(Run(rates), 0) << Text(err);
    EXPECT_EQ(ReadBytes(victim), "someone else's file");
    EXPECT_DOUBLE_EQ(RateOf(After(), u"GBP"), 0.8);
    // Nothing in the scratch folder, nothing left beside the settings file.
    EXPECT_EQ(
        Snapshot(dir / "tmp"),
        (std::map<std::string, std::string>{
            {(dir / "tmp" / ("velmo-rates-" + std::to_string(getpid()) + ".dat")).string(),
             "-> " + victim.string()},
            {(dir / "tmp" / ("velmo-rates-" + std::to_string(getpid()) + ".dat.new")).string(),
             "-> " + victim.string()}}));
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && !fs::is_symlink(e.symlink_status()))
            beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"calcSettings.dat", "rates.xml", "victim"}));
}

// Waits for a file whose name starts with prefix in a folder; its path.
std::optional<fs::path> WaitForFile(const fs::path& folder, const std::string& prefix) {
    // Stays empty when no such file turns up in time. The caller checks that itself, after it has
    // joined its thread.
    std::optional<fs::path> found;
    velmo_testing::WaitUntil(
        [&] {
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().rfind(prefix, 0) == 0)
                    found = e.path();
            return found.has_value();
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5));
    return found;
}

bool AnyFileStartingWith(const fs::path& folder, const std::string& prefix) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST_F(VelmoRatesTest, ADeviceThatDoesNotAnswerIsRefusedNotTakenForOneWithoutACalculator) {
    std::string error;
    auto device = automation::TestDevice::Start({}, &error);
    ASSERT_TRUE(device) << error;
    socket = device->socketPath();
    // A stopped process still exists and keeps its socket, so a connection can be made but is not
    // answered. That differs from no device at all, where the rates go straight into the file.
    ASSERT_EQ(::kill(device->pid(), SIGSTOP), 0);
    const int code = Run(RateFile(Daily));
    // The same device named by $CE_DEVICE, as a program on it would find it.
    setenv("CE_DEVICE", socket.c_str(), 1);
    // Cleared so that the message checked below is from the run that found the device through the
    // environment.
    Clear(err);
    const int byEnvironment =
        RunVelmoRates({"--settings", settingsFile.string(), RateFile(Daily).string()}, out, err);
    ::kill(device->pid(), SIGCONT);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(byEnvironment, 1);
    EXPECT_EQ(ReadBytes(settingsFile), before);
    EXPECT_NE(Text(err).find("does not answer"), std::string::npos) << Text(err);
    EXPECT_FALSE(AnyFileStartingWith(dir, "velmoRates-"));
    device->Stop();
}

TEST_F(VelmoRatesTest, ACalculatorThatEndsBeforeItTakesTheRatesLeavesThemInTheFile) {
    std::string error;
    auto device = automation::TestDevice::Start({}, &error);
    ASSERT_TRUE(device) << error;
    socket = device->socketPath();
    // A calculator as velmo-rates sees one: it holds the claim of its one copy.
    std::shared_ptr<ce::DeviceLink> calculator = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(socket, ce::wire::Role::Program, &error));
    ASSERT_TRUE(calculator) << error;
    // True says that the claim was free and is now held here; in the next test a false means
    // someone else has it.
    ASSERT_EQ(calculator->OpenNamedObject(CalculatorClaim), std::optional<bool>(true));

    int code = -1;
    // On a thread of its own, as Run waits for the calculator while the test has to play that
    // calculator.
    std::thread update([&] { code = Run(RateFile(Daily)); });
    // The rates are handed over beside the settings file; the calculator
    // ends (having written its file) before it takes them.
    std::optional<fs::path> handed = WaitForFile(dir, "velmoRates-");
    // Given up once the hand-over file is there (or the wait for it is over), so velmo-rates has
    // already chosen to hand over and must change its way.
    calculator->CloseNamedObject(CalculatorClaim);
    // Joined before anything more is asserted: code is written by the thread, and an ASSERT that
    // left the function with the thread still joinable would end the program.
    update.join();
    ASSERT_TRUE(handed);
    EXPECT_EQ(code, 0) << Text(err);
    EXPECT_DOUBLE_EQ(RateOf(After(), u"GBP"), 0.8);
    EXPECT_NE(Text(out).find("updated"), std::string::npos) << Text(out);
    EXPECT_FALSE(AnyFileStartingWith(dir, "velmoRates-"));
    calculator.reset();
    device->Stop();
}

TEST_F(VelmoRatesTest, TheFileIsWrittenWhileHoldingTheClaimNoCalculatorCanStartWithout) {
    std::string error;
    auto device = automation::TestDevice::Start({}, &error);
    ASSERT_TRUE(device) << error;
    std::shared_ptr<ce::DeviceLink> starting = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device->socketPath(), ce::wire::Role::Program, &error));
    ASSERT_TRUE(starting) << error;
    // Starts empty, so the check for false below also fails if the write step was not called.
    std::optional<bool> freeDuringWrite;
    DeliveryPlace place{device->socketPath(), dir.string() + "/"};
    Delivery done =
        DeliverRates(place, RateSheet{"d", {{"USD", 1.1}}}, [&]() -> std::optional<std::string> {
            // A calculator starting now asks for its claim as this does.
            freeDuringWrite = starting->OpenNamedObject(CalculatorClaim);
            // Closed again whatever the answer, so that the probe does not itself hold the claim
            // when it is asked for afterwards.
            starting->CloseNamedObject(CalculatorClaim);
            return std::nullopt;
        });
    EXPECT_EQ(done.way, DeliveryWay::Written) << done.problem;
    EXPECT_EQ(freeDuringWrite, std::optional<bool>(false));
    // And given up afterwards (the device hears of that on the other
    // connection, so a moment later, which a starting calculator waits for).
    std::optional<bool> freeAfter;
    velmo_testing::WaitUntil(
        [&] {
            freeAfter = starting->OpenNamedObject(CalculatorClaim);
            starting->CloseNamedObject(CalculatorClaim);
            return freeAfter == std::optional<bool>(true);
        },
        std::chrono::seconds(5), std::chrono::milliseconds(1));
    EXPECT_EQ(freeAfter, std::optional<bool>(true));
    starting.reset();
    device->Stop();
}

TEST_F(VelmoRatesTest, ACalculatorThatDoesNotTakeTheRatesInTimeHasThemTakenBackAndNothingWritten) {
    std::string error;
    auto device = automation::TestDevice::Start({}, &error);
    ASSERT_TRUE(device) << error;
    // A calculator that holds its claim and never answers (stopped, or busy).
    std::shared_ptr<ce::DeviceLink> calculator = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device->socketPath(), ce::wire::Role::Program, &error));
    ASSERT_TRUE(calculator) << error;
    ASSERT_EQ(calculator->OpenNamedObject(CalculatorClaim), std::optional<bool>(true));
    bool wrote = false;
    // The 300 milliseconds are the time the calculator is given, so the test need not sit out a
    // longer wait.
    DeliveryPlace place{device->socketPath(), dir.string() + "/", std::chrono::milliseconds(300)};
    Delivery done =
        DeliverRates(place, RateSheet{"d", {{"USD", 1.1}}}, [&]() -> std::optional<std::string> {
            wrote = true;
            return std::nullopt;
        });
    EXPECT_EQ(done.way, DeliveryWay::Refused);
    EXPECT_NE(done.problem.find("did not take the rates"), std::string::npos) << done.problem;
    EXPECT_FALSE(wrote);
    // The file handed over is taken back, or a calculator that came round later could still find
    // rates reported as refused.
    EXPECT_FALSE(AnyFileStartingWith(dir, "velmoRates-"));
    calculator.reset();
    device->Stop();
}

#ifdef VELMO_EXECUTABLE
constexpr int KeyZero = 0, KeyOne = 1, KeyExchanger = 31;

// Runs velmo-rates against the real calculator. Prepare points settingsFile and socket at the
// session, so Run and Fetch of the base class work on the calculator's own file and device.
class RunningCalculator : public VelmoRatesTest {
protected:
    // A calculator whose exchanger converts US dollars (line 0) into pounds
    // (line 1), with a rate of its own the person set for the Australian dollar.
    void Prepare(velmo_e2e::VelmoSession& session) {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        velmo_e2e::SavedState state;
        state.settings.ShowIcon = 0;
        state.settings.ScreenColor = 0;
        state.settings.IndexCurrency1 = state.settings.FindByCountry(u"United States");
        // Has to be spelled as the table spells it, or the row is not found.
        state.settings.IndexCurrency2 = state.settings.FindByCountry(u"Greate Britain");
        // Differs from the 1.8864 that the table starts with, so a rate put back to the default
        // would show.
        state.settings.Currencies.Rows[state.settings.FindByCountry(u"Australia")].Rate = 1.25;
        state.exchanger.FromIndex = 0;
        ASSERT_TRUE(session.WriteSettings(state));
        settingsFile = session.settingsPath();
        socket = session.testDevice().socketPath();
    }

    // A separate process, unlike Run, so that it can race the calculator. It inherits the
    // environment and with it the test's cache folder. Returns -1 when it cannot be started;
    // otherwise the caller has to wait for it.
    static pid_t SpawnVelmoRates(const std::vector<std::string>& args) {
        std::vector<char*> argv{const_cast<char*>(VELMO_RATES_EXECUTABLE)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, VELMO_RATES_EXECUTABLE, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        return pid;
    }

    // Closes the window as a person would and waits for the exit with code 0. The calculator saves
    // as it ends, so its settings are to be read after this and not before.
    static void Close(velmo_e2e::VelmoSession& session, pid_t pid) {
        std::optional<automation::WindowEntry> window = session.Calculator();
        ASSERT_TRUE(window);
        ASSERT_TRUE(session.device().Post(window->hwnd, WM_CLOSE, 0, 0));
        EXPECT_EQ(session.WaitExit(pid, std::chrono::milliseconds(5000)), 0);
    }
};

TEST_F(RunningCalculator, ShowsTheFetchedRateAtOnceAndItsCloseSavesIt) {
    velmo_e2e::VelmoSession session;
    // An ASSERT inside Prepare leaves Prepare alone; this carries the failure on to the test.
    ASSERT_NO_FATAL_FAILURE(Prepare(session));
    ASSERT_TRUE(session.Start());
    session.TapKey(KeyExchanger);
    for (int key : {KeyOne, KeyZero, KeyZero})
        session.TapKey(key);
    using velmo_e2e::OtherLine;
    auto shows = [&](const std::u16string& amount) {
        std::vector<std::uint32_t> expected = velmo_e2e::RenderAmount(
            amount, velmo_e2e::LargeLineOneAmount, OtherLine.amountBack, OtherLine.amountText);
        automation::Picture screen = session.ScreenWhen([&](const automation::Picture& p) {
            return session.Area(p, velmo_e2e::LargeLineOneAmount) == expected;
        });
        return session.Area(screen, velmo_e2e::LargeLineOneAmount) == expected;
    };
    // 100 dollars at the table's 0.7005 pounds per dollar.
    ASSERT_TRUE(shows(u"70.05"));
    const std::string fileBefore = ReadBytes(settingsFile);

    LocalHttpServer server(DailyServer);
    ASSERT_EQ(Fetch(server.Url("/daily.xml")), 0) << Text(err);
    EXPECT_NE(Text(out).find("Handed to the calculator"), std::string::npos) << Text(out);
    // At 0.88 / 1.10 = 0.8 pounds per dollar, without a restart.
    EXPECT_TRUE(shows(u"80.00"));
    // The calculator has them; the file gets them from its save.
    EXPECT_EQ(ReadBytes(settingsFile), fileBefore);
    EXPECT_FALSE(AnyFileStartingWith(session.programDir(), "velmoRates-"));

    Close(session, session.pid());
    velmo_e2e::SavedState saved;
    ASSERT_TRUE(session.ReadSettings(saved));
    EXPECT_DOUBLE_EQ(RateOf(saved.settings, u"GBP"), 0.8);
    EXPECT_NEAR(RateOf(saved.settings, u"EUR"), 1 / 1.10, 5e-7);
    // The person's own rate for a currency the bank does not name, and the
    // rest of what the calculator held, stay.
    EXPECT_DOUBLE_EQ(RateOf(saved.settings, u"AUD"), 1.25);
    EXPECT_EQ(saved.settings.IndexCurrency2, saved.settings.FindByCountry(u"Greate Britain"));
    // The amount typed in before the rates came, 100 dollars, has to outlive the change.
    DisplayNumber source;
    saved.exchanger.GetSource(source);
    EXPECT_EQ(source.SignedText(), u"100");
}

TEST_F(RunningCalculator, OneStartedDuringTheUpdateEndsWithTheNewRatesToo) {
    LocalHttpServer server(DailyServer);
    // Both orders, because which of the two gets the claim first decides the way: the rates are
    // handed to the calculator, or written to the file before it starts. The end result must be
    // the same.
    for (bool calculatorFirst : {true, false}) {
        SCOPED_TRACE(calculatorFirst ? "the calculator started first"
                                     : "velmo-rates started first");
        velmo_e2e::VelmoSession session;
        ASSERT_NO_FATAL_FAILURE(Prepare(session));
        // Each round downloads anew, with no copy kept from the round before.
        // (Only velmo-rates' own files go: the device the session started may
        // be writing the faces' cache into the same folder.)
        for (const char* kept : {"eurofxref.xml", "eurofxref.info", "rates-in-table.info"})
            fs::remove(dir / "cache" / "velmo" / kept);
        const std::vector<std::string> args{"--fetch",    server.Url("/daily.xml"),
                                            "--settings", settingsFile.string(),
                                            "--socket",   socket};
        pid_t calculator = -1, update = -1;
        if (calculatorFirst) {
            calculator = session.Spawn();
            update = SpawnVelmoRates(args);
        } else {
            update = SpawnVelmoRates(args);
            calculator = session.Spawn();
        }
        ASSERT_GT(update, 0);
        int status = -1;
        // velmo-rates has to end first; closing the calculator earlier could cut off the
        // hand-over.
        ASSERT_EQ(::waitpid(update, &status, 0), update);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(session.device().WaitWindow(CalculatorClass, std::u16string(CalculatorTitle),
                                                automation::WindowState::Visible,
                                                std::chrono::milliseconds(10000)));
        Close(session, calculator);
        velmo_e2e::SavedState saved;
        ASSERT_TRUE(session.ReadSettings(saved));
        EXPECT_DOUBLE_EQ(RateOf(saved.settings, u"GBP"), 0.8);
        EXPECT_DOUBLE_EQ(RateOf(saved.settings, u"AUD"), 1.25);
        EXPECT_FALSE(AnyFileStartingWith(session.programDir(), "velmoRates-"));
    }
}
#endif

} // namespace
} // namespace rates
