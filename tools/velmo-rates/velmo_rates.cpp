/*
 * Runs one velmo-rates command from its arguments to an exit code. RunVelmoRates parses the
 * arguments into Options and hands them to Run, which reports status, reads a local rate file or
 * downloads one. Both rate paths end in Import, where Prepare loads the settings, proves that they
 * can be rewritten byte for byte and plans the new rates. DeliverRates then either hands the rates
 * to a running calculator or calls back to write the file. The cache folder carries state between
 * runs: the last download with its validators, and a record of what last went into the table.
 */
#include "tools/velmo-rates/velmo_rates.h"

#include "tools/velmo-rates/calculator_hand_over.h"
#include "tools/velmo-rates/rate_cache.h"
#include "tools/velmo-rates/rate_fetch.h"
#include "tools/velmo-rates/rate_sheet.h"

#include "currency/reference_rates.h"
#include "platform/kernel/host_path.h"
#include "platform/link/device_socket.h"
#include "storage/settings_file.h"
#include "storage/settings_location.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace rates {

// Printed on the error stream after the problem when the arguments are refused. The defaults named
// here repeat ones set in code, such as the 30 seconds in Options, so a change to one needs the
// other. The --test-ca option that ParseOptions takes is not listed.
const char* const Usage =
    "usage: velmo-rates [--dry-run] [--settings FILE] [--socket PATH] RATEFILE\n"
    "       velmo-rates --fetch [URL] [--if-older HOURS] [--timeout SECONDS] [--dry-run]\n"
    "                   [--settings FILE] [--socket PATH]\n"
    "       velmo-rates --status\n"
    "\n"
    "Puts the euro foreign-exchange reference rates of one day (the central bank's\n"
    "daily XML file, or its CSV form) into the calculator's calcSettings.dat. Each\n"
    "ordinary currency the file names gets its rate per US dollar from the two euro\n"
    "rates, the Euro Union row the euro's rate per dollar; the dollar row, the\n"
    "euro-zone rows (fixed against the euro) and the currencies the file does not\n"
    "name keep their rates. Nothing else in the file changes; it is replaced in\n"
    "one step. A calculator running on the device is handed the new rates: it\n"
    "shows them at once and its next save writes them.\n"
    "\n"
    "  --fetch [URL]    download the day's file first (default URL\n"
    "                   https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml);\n"
    "                   the last good one is kept in $XDG_CACHE_HOME/velmo\n"
    "  --if-older HOURS with --fetch: nothing to do when the last download is\n"
    "                   younger than this\n"
    "  --timeout SECONDS with --fetch: give up on the server after this (default 30)\n"
    "  --status         the day of the rates in the table, where they came from,\n"
    "                   and how old they are\n"
    "  --dry-run        show the old and new rates, write nothing\n"
    "  --settings FILE  the settings file (default: calcSettings.dat beside this\n"
    "                   program, or in the device root's Program Files/Velmo when\n"
    "                   that folder cannot be written, as the calculator keeps it)\n"
    "  --socket PATH    the device to hand a running calculator the rates on\n"
    "                   (default $CE_DEVICE, else the default socket)\n"
    "  --help, --version\n";

namespace {

// In bytes: 4 << 20 is 4194304. Prepare uses the same limit for the settings file, so it bounds
// both inputs.
constexpr std::size_t LargestRateFile = 4 << 20;

// What the command line asked for. ParseOptions checks the combinations, so Run can rely on
// exactly one of fetch, status and rateFile being set.
struct Options {
    bool dryRun = false;
    bool fetch = false;
    bool status = false;
    std::string url = DailyRatesUrl;
    // Unset means no age check at all, which differs from a given 0, an age no download is younger
    // than.
    std::optional<double> ifOlderHours;
    double timeoutSeconds = 30;
    // Accepted only together with --fetch and a loopback URL; ParseOptions refuses any other use.
    std::string testAuthority;
    // Empty means the default place, worked out by DefaultSettingsPath each time it is asked for.
    std::string settings;
    // Empty after parsing when not given; RunVelmoRates fills it before Run sees it.
    std::string socket;
    std::string rateFile;
};

// Takes the text only when strtod consumes all of it: "1.5" passes, while "30s" stops at the s and
// is refused. Zero passes; negative numbers, "inf", "nan" and overflowing values such as "1e999"
// do not.
std::optional<double> PositiveNumber(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The empty test is needed by itself: for an empty text strtod leaves end at the start, which
    // is also the end, so the length check alone would accept it as 0.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

// Walks the arguments once, then checks which options may stand together. On failure it returns
// nothing and leaves the reason in problem. An option given twice keeps its last value, but a
// second rate file is refused.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& problem) {
    Options o;
    // The url field starts out with a default, so its content cannot tell whether the user named
    // one; the check for a URL without --fetch needs this flag.
    bool urlGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes a value in either form, "--socket=PATH" or "--socket PATH". The second form
        // advances the loop's own index so that the value is not parsed again as an argument. The
        // following argument is taken even if it starts with a dash, and an empty value is refused
        // in both forms.
        auto value = [&](const char* name, std::string& into) {
            std::string prefix = std::string(name) + "=";
            if (a.rfind(prefix, 0) == 0) {
                into = a.substr(prefix.size());
            } else if (i + 1 < args.size()) {
                into = args[++i];
            } else {
                problem = std::string(name) + " needs a value";
                return false;
            }
            if (into.empty())
                problem = std::string(name) + " needs a value";
            return !into.empty();
        };
        // Matches the bare name or the name with "=", so a longer word that merely starts the
        // same, such as "--timeouts", falls through to the unknown options.
        auto is = [&](const char* name) {
            return a == name || a.rfind(std::string(name) + "=", 0) == 0;
        };
        // Builds on value, so a missing value and a malformed number give different problems. The
        // target is an optional so that a failed parse leaves it empty.
        auto number = [&](const char* name, std::optional<double>& into) {
            std::string text;
            if (!value(name, text))
                return false;
            into = PositiveNumber(text);
            if (!into)
                problem = std::string(name) + " needs a number, not '" + text + "'";
            return into.has_value();
        };
        if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--status") {
            o.status = true;
        } else if (a == "--fetch") {
            o.fetch = true;
            // The URL is optional, so the next argument is taken as one unless it is empty or
            // starts with a dash. "--fetch --dry-run" therefore keeps the default URL, while
            // "--fetch rates.xml" reads rates.xml as the URL.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                o.url = args[++i];
                urlGiven = true;
            }
        } else if (is("--if-older")) {
            if (!number("--if-older", o.ifOlderHours))
                return std::nullopt;
        } else if (is("--timeout")) {
            std::optional<double> t;
            if (!number("--timeout", t))
                return std::nullopt;
            o.timeoutSeconds = *t;
        } else if (is("--test-ca")) {
            // A test's own certificate authority for its own local server.
            if (!value("--test-ca", o.testAuthority))
                return std::nullopt;
        } else if (is("--settings")) {
            if (!value("--settings", o.settings))
                return std::nullopt;
        } else if (is("--socket")) {
            if (!value("--socket", o.socket))
                return std::nullopt;
        } else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option " + a;
            return std::nullopt;
        } else if (o.rateFile.empty()) {
            o.rateFile = a;
        } else {
            problem = "one rate file only";
            return std::nullopt;
        }
    }
    // These checks wait until the loop is over because options may come in any order.
    if (o.status && (o.fetch || !o.rateFile.empty() || o.dryRun)) {
        problem = "--status goes alone";
        return std::nullopt;
    }
    if (o.fetch && !o.rateFile.empty()) {
        problem = "a rate file or --fetch, not both";
        return std::nullopt;
    }
    if (!o.fetch && (o.ifOlderHours || !o.testAuthority.empty() || urlGiven)) {
        problem = "--if-older, --timeout and a URL go with --fetch";
        return std::nullopt;
    }
    if (!o.fetch && !o.status && o.rateFile.empty()) {
        problem = "no rate file given";
        return std::nullopt;
    }
    if (o.fetch) {
        std::string wrong;
        // Two answers come back: a non-empty wrong refuses the address outright, and the result
        // tells whether a test authority may be used with it.
        bool loopback = IsLoopbackAddress(o.url, wrong);
        if (!wrong.empty()) {
            problem = wrong;
            return std::nullopt;
        }
        if (!o.testAuthority.empty() && !loopback) {
            problem = "--test-ca is for a test's server on this machine only";
            return std::nullopt;
        }
    }
    return o;
}

// Reads a file's bytes unchanged. Nothing comes back when it cannot be opened or holds more than
// limit bytes; exactly limit bytes still pass, and an empty file gives an empty string.
std::optional<std::string> ReadWhole(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    // The last, partly filled block makes read fail although bytes arrived, so gcount is asked
    // too; without it the tail of the file would be lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, std::size_t(in.gcount()));
        if (text.size() > limit)
            return std::nullopt;
    }
    return text;
}

// Everything SaveSettingsFile needs to write the file again. The order of the members matters:
// engine and exchanger are built from settings, and members are initialized in the order they are
// declared.
struct LoadedSettings {
    AppSettings settings;
    CalculatorEngine engine{settings.TaxRate};
    Exchanger exchanger{settings};
    bool exchangerMode = false;
};

// Whether the file is exactly what the calculator would write for what was
// read from it: then rewriting it changes only what the update changes. The
// problem otherwise.
std::optional<std::string> RewritesUnchanged(const LoadedSettings& loaded,
                                             const std::string& original) {
    std::vector<unsigned char> bytes =
        SettingsFileBytes(loaded.settings, loaded.exchanger, loaded.exchangerMode, loaded.engine);
    const std::string again(bytes.begin(), bytes.end());
    if (again == original)
        return std::nullopt;
    // Where the two part, as a line number of the UTF-16 text.
    std::size_t line = 1;
    // Steps two bytes at a time, one UTF-16 unit with its low byte first. For "A", newline, "B"
    // the bytes are 41 00 0A 00 42 00; a difference at the B is met at i = 4, after the newline
    // has raised line to 2. When one text is the start of the other, the loop runs out and the
    // last line reached is named.
    for (std::size_t i = 0; i + 1 < original.size() && i + 1 < again.size(); i += 2) {
        if (original[i] != again[i] || original[i + 1] != again[i + 1])
            break;
        line += original[i] == '\n' && original[i + 1] == 0;
    }
    return "it is not a settings file as the calculator writes it (line " + std::to_string(line) +
           " is not what the calculator would write there)";
}

// The settings file read, checked and planned; the problem when it cannot be.
struct Prepared {
    // On the heap so that returning or moving a Prepared leaves the loaded objects at their
    // address.
    std::unique_ptr<LoadedSettings> loaded;
    // Set only when every step succeeded, so callers test this one. loaded may be set even on
    // failure.
    std::optional<UpdatePlan> plan;
    std::string problem;
};

// Changes nothing on disk, which lets Import run it once to show the plan and again just before
// writing. The steps stop at the first failure, and source only serves to name the rates in that
// problem.
Prepared Prepare(const std::string& settingsPath, const RateSheet& sheet,
                 const std::string& source) {
    Prepared p;
    // The raw bytes are kept beside the parsed settings because RewritesUnchanged compares against
    // them.
    std::optional<std::string> original = ReadWhole(settingsPath, LargestRateFile);
    if (!original) {
        p.problem = "cannot read the settings file " + settingsPath +
                    " (the calculator writes it when it first closes)";
        return p;
    }
    p.loaded = std::make_unique<LoadedSettings>();
    LoadedSettings& l = *p.loaded;
    LoadSettingsFile(l.settings, l.exchanger, l.exchangerMode, l.engine,
                     ce::PathFromHost(settingsPath));
    // Saving writes the whole file from the parsed settings, so anything the parser did not carry
    // over would vanish. Stopping here, before a plan exists, keeps such a file untouched.
    if (auto mismatch = RewritesUnchanged(l, *original)) {
        p.problem = settingsPath + ": " + *mismatch;
        return p;
    }
    PlanResult planned = PlanUpdate(l.settings, sheet);
    if (!planned.plan) {
        p.problem = source + ": " + planned.problem;
        return p;
    }
    p.plan = std::move(planned.plan);
    return p;
}

std::string Symbol(const AppSettings& s, int row) {
    return ce::Utf16ToUtf8(FieldText(s.Currencies.Rows[row].Symbol));
}

std::string Country(const AppSettings& s, int row) {
    return ce::Utf16ToUtf8(FieldText(s.Currencies.Rows[row].Country));
}

// Shows the plan against the settings as loaded, so s must not have had the plan applied yet. The
// sheet must hold a USD rate, as the heading prints it.
void PrintPlan(std::FILE* out, const RateSheet& sheet, const AppSettings& s,
               const UpdatePlan& plan) {
    std::fprintf(out, "Euro reference rates of %s: %.4f US dollars per euro.\n\n",
                 sheet.day.c_str(), sheet.Find("USD")->perEuro);
    std::fprintf(out, "  %-9s %-20s %14s %14s   (per US dollar)\n", "Symbol", "Country", "Old",
                 "New");
    for (const RowChange& c : plan.changes)
        std::fprintf(out, "  %-9s %-20s %14.4f %14.4f\n", Symbol(s, c.row).c_str(),
                     Country(s, c.row).c_str(), c.oldRate, c.newRate);
    // Prints nothing for an empty group, not even its heading. These rows show one rate only,
    // since the update leaves them alone.
    auto list = [&](const char* heading, const std::vector<int>& rows) {
        if (rows.empty())
            return;
        std::fprintf(out, "\n%s\n", heading);
        for (int row : rows)
            std::fprintf(out, "  %-9s %-20s %14.4f\n", Symbol(s, row).c_str(),
                         Country(s, row).c_str(), s.Currencies.Rows[row].Rate);
    };
    list("Not in the rate file, kept as they are:", plan.notInSheet);
    list("Euro-zone currencies, kept at their fixed rates per euro:", plan.euroZone);
}

// The path goes to the layer's UTF-16 form for SettingsFileFor and back to a host path, because
// the rest of this code opens and prints host paths. The added slash marks the program's place as
// a folder.
std::string DefaultSettingsPath() {
    const std::u16string programFolder = ce::PathFromHost(ce::wire::ExecutableDirectory() + "/");
    return ce::PathToHost(SettingsFileFor(programFolder));
}

// Keeps the trailing slash: "/a/b.dat" gives "/a/", and a bare "b.dat" gives "./", the current
// folder.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Gives an empty text when the time cannot be converted, as the buffer starts zeroed.
std::string LocalTime(std::int64_t when) {
    std::time_t t = std::time_t(when);
    std::tm tm{};
    char text[64] = {0};
    if (localtime_r(&t, &tm) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

// Carries out one command. The public commands return the process's exit code, and normal output
// is kept apart from refusals, notes and warnings. The options are held by reference and must
// outlive the object.
class Run {
public:
    Run(const Options& o, std::FILE* out, std::FILE* err) : o_(o), out_(out), err_(err) {}

    // Returns the exit code so that callers can refuse in one statement. Its text promises that
    // nothing changed, so use it only before anything has been written or handed over.
    int Refuse(const std::string& why) {
        std::fprintf(err_, "velmo-rates: %s; nothing changed.\n", why.c_str());
        return 1;
    }

    // Whether the settings file's table has these rates, as far as it keeps them.
    bool HoldsAlready(const RateSheet& sheet) const {
        Prepared p = Prepare(SettingsPath(), sheet, o_.url);
        if (!p.plan)
            return true; // nothing that could go in
        // Rates are compared as whole millionths, so differences beyond that do not cause another
        // import: 0.9250694 and 0.925069 both become 925069.
        for (const RowChange& c : p.plan->changes)
            if (std::llround(c.oldRate * 1e6) != std::llround(c.newRate * 1e6))
                return false;
        return true;
    }

    std::string SettingsPath() const {
        return o_.settings.empty() ? DefaultSettingsPath() : o_.settings;
    }

    // The sheet into the table (or shown, on a dry run); 0 when done.
    int Import(const RateSheet& sheet, const std::string& source) {
        const std::string settingsPath = SettingsPath();
        // This first pass is for showing the plan and refusing early. Its loaded settings are
        // never saved; writeFile prepares its own.
        Prepared first = Prepare(settingsPath, sheet, source);
        if (!first.plan)
            return Refuse(first.problem);
        PrintPlan(out_, sheet, first.loaded->settings, *first.plan);
        // Leaves before the delivery and before the table record, so a dry run touches neither the
        // settings nor what --status reports.
        if (o_.dryRun) {
            std::fprintf(out_, "\nDry run: %s not changed.\n", settingsPath.c_str());
            return 0;
        }

        DeliveryPlace place;
        place.socket = o_.socket;
        place.settingsFolder = FolderOf(settingsPath);
        // Read again under the claim: a calculator that just closed wrote its file.
        auto writeFile = [&]() -> std::optional<std::string> {
            Prepared now = Prepare(settingsPath, sheet, source);
            if (!now.plan)
                return now.problem;
            LoadedSettings& l = *now.loaded;
            ApplyUpdate(*now.plan, l.settings);
            if (!SaveSettingsFile(l.settings, l.exchanger, l.exchangerMode, l.engine,
                                  ce::PathFromHost(settingsPath)))
                return "cannot write " + settingsPath;
            return std::nullopt;
        };
        Delivery done = DeliverRates(place, sheet, writeFile);
        if (done.way == DeliveryWay::Refused)
            return Refuse(done.problem);
        if (done.way == DeliveryWay::HandedOver)
            std::fprintf(out_,
                         "\nHanded to the calculator running on the device at %s: it shows them"
                         " now, and its next save writes them to %s.\n",
                         place.socket.c_str(), settingsPath.c_str());
        else
            std::fprintf(out_, "\n%s updated.\n", settingsPath.c_str());
        if (!done.note.empty())
            std::fprintf(err_, "velmo-rates: note: %s\n", done.note.c_str());

        // The record is written after both ways of delivery, since --status reads it. Without a
        // cache folder it is skipped, and the import still counts as done.
        std::string cache = CacheFolder(true);
        if (!cache.empty())
            WriteTableRecord(cache,
                             TableRecord{sheet.day, source, settingsPath, std::time(nullptr)});
        return 0;
    }

    // Import gets the file's name as the source, which later appears in the table record and in
    // --status.
    int FromFile() {
        std::optional<std::string> rateText = ReadWhole(o_.rateFile, LargestRateFile);
        if (!rateText)
            return Refuse("cannot read " + o_.rateFile + " (missing, unreadable or too large)");
        ReadResult read = ReadRateSheet(*rateText);
        if (!read.sheet)
            return Refuse(o_.rateFile + ": " + read.problem);
        return Import(*read.sheet, o_.rateFile);
    }

    // Downloads only when needed, imports, and keeps the download last. The cache folder is asked
    // for with false while only reading, and with true once there is something to store.
    int Fetch() {
        const std::string cache = CacheFolder(false);
        std::optional<FetchRecord> last;
        if (!cache.empty())
            last = ReadFetchRecord(cache);
        // A record from another address says nothing about this one: its age must not suppress the
        // download, nor its validators be sent to a different server.
        if (last && last->url != o_.url)
            last.reset();
        // Taken before the download and stored with it, so the recorded age counts from the start
        // of the request.
        const std::int64_t now = std::time(nullptr);
        // Skips the download only if the kept file can still be read. With 12 hours the limit is
        // 43200 seconds: 43199 seconds ago is skipped, 43200 is fetched again. A record from the
        // future, as after the clock was set back, does not count as fresh.
        if (o_.ifOlderHours && last && ReadCachedRateFile(cache) &&
            double(now - last->fetched) < *o_.ifOlderHours * 3600 && now >= last->fetched) {
            std::fprintf(out_,
                         "The rates were fetched at %s, less than %g hours ago;"
                         " not fetched again.\n",
                         LocalTime(last->fetched).c_str(), *o_.ifOlderHours);
            return 0;
        }
        FetchRequest request;
        request.url = o_.url;
        // The validators go out only while the kept copy is readable, because an answer of "not
        // modified" brings no body and that copy must then stand in for it.
        if (last && ReadCachedRateFile(cache)) {
            request.etag = last->etag;
            request.lastModified = last->lastModified;
        }
        // Seconds become milliseconds: the default 30 gives 30000 in total, of which connecting
        // may use 10000, while 5 gives 5000 for both. A timeout of 0 is raised to 1 millisecond.
        const long total = std::max(1L, long(o_.timeoutSeconds * 1000));
        request.totalTimeoutMs = total;
        request.connectTimeoutMs = std::min(total, 10000L);
        request.testAuthority = o_.testAuthority;
        FetchResult fetched = FetchRates(request);
        if (fetched.outcome == FetchOutcome::Failed)
            return Refuse("cannot fetch the rates from " + o_.url + ": " + fetched.problem);
        if (fetched.outcome == FetchOutcome::NotModified) {
            std::fprintf(out_, "The rates at %s are unchanged since they were fetched at %s.\n",
                         o_.url.c_str(), LocalTime(last->fetched).c_str());
            // Normally the table holds them already; one that does not (another
            // settings file, or one made anew since) gets the kept copy.
            std::optional<std::string> kept = ReadCachedRateFile(cache);
            ReadResult read = kept ? ReadRateSheet(*kept) : ReadResult{};
            if (!read.sheet || HoldsAlready(*read.sheet))
                return 0;
            std::fprintf(out_, "The copy kept from then goes into %s.\n\n", SettingsPath().c_str());
            return Import(*read.sheet, o_.url);
        }
        ReadResult read = ReadRateSheet(fetched.body);
        if (!read.sheet)
            return Refuse(o_.url + " sent a damaged rate file: " + read.problem);
        int done = Import(*read.sheet, o_.url);
        // A refused import must not leave a fresh download record, or the next run with --if-older
        // would skip although the table never got the rates. A dry run stores nothing for the same
        // reason.
        if (done != 0 || o_.dryRun)
            return done;
        const std::string folder = CacheFolder(true);
        // By now the rates are delivered, so failing to keep the download earns a note and still
        // exit code 0; the next run then lacks this copy to compare with.
        if (folder.empty() ||
            !WriteFetched(folder, FetchRecord{o_.url, fetched.etag, fetched.lastModified, now},
                          fetched.body))
            std::fprintf(err_, "velmo-rates: note: the downloaded file could not be kept in %s\n",
                         folder.c_str());
        return 0;
    }

    // Reports from the table record alone, without opening the settings file, so it tells what
    // this program last put in, not what the table holds now.
    int Status() {
        const std::string cache = CacheFolder(false);
        std::optional<TableRecord> r = cache.empty() ? std::nullopt : ReadTableRecord(cache);
        if (!r) {
            std::fprintf(out_, "velmo-rates has not put rates into the table yet: it holds the "
                               "rates it came with.\n");
            return 0;
        }
        std::fprintf(out_, "Rates of %s, from %s, put into %s at %s.\n", r->day.c_str(),
                     r->source.c_str(), r->settings.c_str(), LocalTime(r->imported).c_str());
        std::optional<std::int64_t> day = DayNumber(r->day);
        if (!day) {
            std::fprintf(out_, "Their age cannot be told from the day '%s'.\n", r->day.c_str());
            return 0;
        }
        // Whole days since 1970 in UTC: 1700000000 / 86400 gives 19675. It has to count from the
        // same day as DayNumber for the difference below to be an age.
        const std::int64_t today = std::int64_t(std::time(nullptr)) / 86400;
        const int working = WorkingDaysBetween(*day, today);
        // A rate day later than today's UTC day would give a negative age; it is shown as 0.
        std::fprintf(out_, "They are %lld days old (%d working days).\n",
                     static_cast<long long>(std::max<std::int64_t>(0, today - *day)), working);
        // Exactly five working days still pass without a warning. The warning goes to the error
        // stream and leaves the exit code at 0.
        if (working > 5)
            std::fprintf(err_, "velmo-rates: warning: the rates are more than five working days "
                               "old; velmo-rates --fetch brings the current ones.\n");
        return 0;
    }

private:
    const Options& o_;
    std::FILE* out_;
    std::FILE* err_;
};

} // namespace

// Sets CE_DEVICE for the whole process and does not restore it, which matters to tests that call
// this in their own process.
int RunVelmoRates(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string problem;
    std::optional<Options> options = ParseOptions(args, problem);
    if (!options) {
        std::fprintf(err, "velmo-rates: %s\n\n%s", problem.c_str(), Usage);
        return 2;
    }
    // This must come before CE_DEVICE is overwritten below, since the default socket is taken from
    // that variable; afterwards the user's device could no longer be found.
    if (options->socket.empty())
        options->socket = ce::wire::SocketPath();
    // The layer's file calls and their error boxes need no device, and none is
    // to be started for them; the device is reached on its own connection.
    setenv("CE_DEVICE", "none", 1);
    Run run(*options, out, err);
    if (options->status)
        return run.Status();
    if (options->fetch)
        return run.Fetch();
    return run.FromFile();
}

} // namespace rates
