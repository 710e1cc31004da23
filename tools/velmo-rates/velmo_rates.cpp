#include "tools/velmo-rates/velmo_rates.h"

#include "tools/velmo-rates/rate_sheet.h"
#include "tools/velmo-rates/rate_update.h"

#include "common/window_ids.h"
#include "device/automation/automation.h"
#include "platform/kernel/host_path.h"
#include "platform/link/device_socket.h"
#include "storage/settings_file.h"
#include "storage/settings_location.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace rates {

const char* const Usage =
    "usage: velmo-rates [--dry-run] [--settings FILE] [--socket PATH] RATEFILE\n"
    "\n"
    "Puts the euro foreign-exchange reference rates of one day (the central bank's\n"
    "daily XML file, or its CSV form) into the calculator's calcSettings.dat. Each\n"
    "ordinary currency the file names gets its rate per US dollar from the two euro\n"
    "rates, the Euro Union row the euro's rate per dollar; the dollar row, the\n"
    "euro-zone rows (fixed against the euro) and the currencies the file does not\n"
    "name keep their rates. Nothing else in the file changes; it is replaced in\n"
    "one step. Refused while a calculator runs on the device (it would write its\n"
    "own table over the new one when it closes).\n"
    "\n"
    "  --dry-run        show the old and new rates, write nothing\n"
    "  --settings FILE  the settings file (default: calcSettings.dat beside this\n"
    "                   program, or in the device root's Program Files/Velmo when\n"
    "                   that folder cannot be written, as the calculator keeps it)\n"
    "  --socket PATH    the device to look for a running calculator on (default\n"
    "                   $CE_DEVICE, else the default socket)\n"
    "  --help, --version\n";

namespace {

constexpr std::size_t LargestRateFile = 4 << 20;

struct Options {
    bool dryRun = false;
    std::string settings;
    std::string socket;
    std::string rateFile;
};

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& problem)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--settings" || a.rfind("--settings=", 0) == 0) {
            if (!value("--settings", o.settings))
                return std::nullopt;
        } else if (a == "--socket" || a.rfind("--socket=", 0) == 0) {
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
    if (o.rateFile.empty()) {
        problem = "no rate file given";
        return std::nullopt;
    }
    return o;
}

std::optional<std::string> ReadWhole(const std::string& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, std::size_t(in.gcount()));
        if (text.size() > limit)
            return std::nullopt;
    }
    return text;
}

// The calculator writes its whole table when it closes, so a running one
// would undo the update. No device, no calculator.
bool CalculatorRunning(const std::string& socket)
{
    auto session = automation::Session::Connect(socket);
    if (!session)
        return false;
    for (const automation::WindowEntry& w : session->Windows())
        if (w.className == CalculatorClass && w.title == CalculatorTitle)
            return true;
    return false;
}

struct LoadedSettings {
    AppSettings settings;
    CalculatorEngine engine{settings.TaxRate};
    Exchanger exchanger{settings};
    bool exchangerMode = false;
};

// Whether the file is exactly what the calculator would write for what was
// read from it: then rewriting it changes only what the update changes. The
// problem otherwise.
std::optional<std::string> RewritesUnchanged(LoadedSettings& loaded, const std::string& original)
{
    std::error_code ec;
    std::filesystem::path scratch = std::filesystem::temp_directory_path(ec) /
                                    ("velmo-rates-" + std::to_string(::getpid()) + ".dat");
    if (ec)
        return "no folder for a scratch copy";
    bool saved = SaveSettingsFile(loaded.settings, loaded.exchanger, loaded.exchangerMode,
                                  loaded.engine, ce::PathFromHost(scratch.string()));
    std::optional<std::string> again = saved ? ReadWhole(scratch.string(), LargestRateFile) : std::nullopt;
    std::filesystem::remove(scratch, ec);
    if (!again)
        return "could not make a scratch copy";
    if (*again == original)
        return std::nullopt;
    // Where the two part, as a line number of the UTF-16 text.
    std::size_t line = 1;
    for (std::size_t i = 0; i + 1 < original.size() && i + 1 < again->size(); i += 2) {
        if (original[i] != (*again)[i] || original[i + 1] != (*again)[i + 1])
            break;
        line += original[i] == '\n' && original[i + 1] == 0;
    }
    return "it is not a settings file as the calculator writes it (line " + std::to_string(line) +
           " is not what the calculator would write there)";
}

std::string Symbol(const AppSettings& s, int row)
{
    return ce::Utf16ToUtf8(FieldText(s.Currencies.Rows[row].Symbol));
}

std::string Country(const AppSettings& s, int row)
{
    return ce::Utf16ToUtf8(FieldText(s.Currencies.Rows[row].Country));
}

void PrintPlan(std::FILE* out, const RateSheet& sheet, const AppSettings& s, const UpdatePlan& plan)
{
    std::fprintf(out, "Euro reference rates of %s: %.4f US dollars per euro.\n\n", sheet.day.c_str(),
                 sheet.Find("USD")->perEuro);
    std::fprintf(out, "  %-9s %-20s %14s %14s   (per US dollar)\n", "Symbol", "Country", "Old",
                 "New");
    for (const RowChange& c : plan.changes)
        std::fprintf(out, "  %-9s %-20s %14.4f %14.4f\n", Symbol(s, c.row).c_str(),
                     Country(s, c.row).c_str(), c.oldRate, c.newRate);
    auto list = [&](const char* heading, const std::vector<int>& rows) {
        if (rows.empty())
            return;
        std::fprintf(out, "\n%s\n", heading);
        for (int row : rows)
            std::fprintf(out, "  %-9s %-20s %14.4f\n", Symbol(s, row).c_str(), Country(s, row).c_str(),
                         s.Currencies.Rows[row].Rate);
    };
    list("Not in the rate file, kept as they are:", plan.notInSheet);
    list("Euro-zone currencies, kept at their fixed rates per euro:", plan.euroZone);
}

} // namespace

int RunVelmoRates(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    std::string problem;
    std::optional<Options> options = ParseOptions(args, problem);
    if (!options) {
        std::fprintf(err, "velmo-rates: %s\n\n%s", problem.c_str(), Usage);
        return 2;
    }
    auto refuse = [&](const std::string& why) {
        std::fprintf(err, "velmo-rates: %s; nothing changed.\n", why.c_str());
        return 1;
    };

    std::optional<std::string> rateText = ReadWhole(options->rateFile, LargestRateFile);
    if (!rateText)
        return refuse("cannot read " + options->rateFile + " (missing, unreadable or too large)");
    ReadResult read = ReadRateSheet(*rateText);
    if (!read.sheet)
        return refuse(options->rateFile + ": " + read.problem);

    const std::string socket = options->socket.empty() ? ce::wire::SocketPath() : options->socket;
    const bool calculatorRunning = CalculatorRunning(socket);
    if (calculatorRunning && !options->dryRun)
        return refuse("a calculator is running on the device at " + socket +
                      "; it would write its own rates over these when it closes, so close it first");
    // From here the layer's file calls and their error boxes need no device,
    // and none is to be started for them.
    setenv("CE_DEVICE", "none", 1);

    std::string settingsPath = options->settings;
    if (settingsPath.empty())
        settingsPath = ce::PathToHost(
            SettingsFileFor(ce::PathFromHost(ce::wire::ExecutableDirectory() + "/")));
    std::optional<std::string> original = ReadWhole(settingsPath, LargestRateFile);
    if (!original)
        return refuse("cannot read the settings file " + settingsPath +
                      " (the calculator writes it when it first closes)");
    LoadedSettings loaded;
    LoadSettingsFile(loaded.settings, loaded.exchanger, loaded.exchangerMode, loaded.engine,
                     ce::PathFromHost(settingsPath));
    if (auto mismatch = RewritesUnchanged(loaded, *original))
        return refuse(settingsPath + ": " + *mismatch);

    PlanResult planned = PlanUpdate(loaded.settings, *read.sheet);
    if (!planned.plan)
        return refuse(options->rateFile + ": " + planned.problem);
    PrintPlan(out, *read.sheet, loaded.settings, *planned.plan);

    if (options->dryRun) {
        std::fprintf(out, "\nDry run: %s not changed.%s\n", settingsPath.c_str(),
                     calculatorRunning ? " (A calculator is running: an update would be refused.)" : "");
        return 0;
    }
    ApplyUpdate(*planned.plan, loaded.settings);
    if (!SaveSettingsFile(loaded.settings, loaded.exchanger, loaded.exchangerMode, loaded.engine,
                          ce::PathFromHost(settingsPath)))
        return refuse("cannot write " + settingsPath);
    std::fprintf(out, "\n%s updated.\n", settingsPath.c_str());
    return 0;
}

} // namespace rates
