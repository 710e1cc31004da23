// The settings file reader on any bytes at all. Whatever the file holds, the
// reader must not fault, must leave every value inside what the program can
// use, and what it read must be written and read again to the very same file.
// Files go to a private scratch folder that is removed at exit.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "engine/calculator_engine.h"
#include "platform/windowing/message_box.h"
#include "storage/settings_file.h"

// Undefined behaviour is a finding, not a warning.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

// Built on the first input and kept for the whole run; each input overwrites the same two files.
// std::abort runs no destructors, so after a finding the folder and its files stay.
struct Scratch {
    std::filesystem::path dir;
    std::u16string input;
    std::u16string output;

    Scratch() {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm")) {
            base = "/dev/shm"; // flushing costs nothing in memory
        }
        std::string pattern = (base / "fuzz-settings-XXXXXX").string();
        // mkdtemp writes the final name over the X's, which is why pattern must be a writable
        // string.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir = pattern;
        // Anything that asks for the device's folders finds them here too.
        setenv("CE_DEVICE_ROOT", (dir / "device").c_str(), 1);
        input = Wide((dir / "in.dat").string());
        output = Wide((dir / "out.dat").string());
        ce::SetMessageBoxPresenter([](HWND, std::u16string_view, std::u16string_view, UINT) -> int {
            // Writing to the scratch folder never fails; a box is a fault.
            std::fputs("settings file writer showed an error box\n", stderr);
            std::abort();
        });
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code form doesn't throw for a file system error, which a destructor must not
        // let out.
        std::filesystem::remove_all(dir, ignored);
    }

    // Widens byte by byte, which is right for ASCII paths.
    static std::u16string Wide(const std::string& s) { return {s.begin(), s.end()}; }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

const AppSettings& Defaults() {
    static const AppSettings defaults;
    return defaults;
}

// settings comes first because the engine and the exchanger are built from it. The engine keeps
// the address of TaxRate, so a Program has to stay where it was made.
struct Program {
    AppSettings settings = Defaults();
    CalculatorEngine engine{settings.TaxRate};
    Exchanger exchanger{settings};
    bool exchangerMode = false;
};

std::vector<char> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream opens at its end, so tellg gives the size. The file has to exist, since tellg
    // gives -1 after a failed open; both calls follow a checked save.
    std::vector<char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken after reading: %s\n", what);
        std::abort();
    }
}

bool ValidNumber(const DisplayNumber& n) {
    int digits = 0;
    int points = 0;
    int i = 0;
    for (; i < DigitsSize && n.Digits[i] != 0; ++i) {
        const char16_t c = n.Digits[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == u'.') {
            ++points;
        } else {
            return false;
        }
    }
    // i < DigitsSize means the loop met the terminating zero inside the array. Twelve digits and a
    // point take 13 of the 16 code units, so the longest valid number leaves room for it.
    return i < DigitsSize && digits >= 1 && digits <= DigitCapacity && points <= 1 &&
           (n.Sign == 1 || n.Sign == -1);
}

void CheckInvariants(const Program& p) {
    const AppSettings& s = p.settings;
    Check(s.Currencies.Count >= 0 && s.Currencies.Count <= MaxCurrencies, "row count");
    const bool empty = s.Currencies.Count == 0;
    // An empty table has no row to point at, so index 0 is accepted there.
    Check(s.IsRow(s.IndexCurrency1) || (empty && s.IndexCurrency1 == 0), "IndexCurrency1");
    Check(s.IsRow(s.IndexCurrency2) || (empty && s.IndexCurrency2 == 0), "IndexCurrency2");
    for (int i = 0; i < s.Currencies.Count; ++i) {
        const CurrencyRecord& row = s.Currencies.Rows[i];
        Check(row.Decimals <= MaxDecimals, "Decimals");
        Check(row.IsEC == 0 || row.IsEC == 1, "IsEC");
        Check(row.Country[CountrySize - 1] == 0 && row.Currency[CurrencyNameSize - 1] == 0 &&
                  row.Symbol[SymbolSize - 1] == 0,
              "field end");
    }
    Check(s.ScreenColor >= 0 && s.ScreenColor <= 3, "ScreenColor");
    Check(s.Size == 1 || s.Size == 2, "Size");
    Check(s.OnTop == 0 || s.OnTop == 1, "OnTop");
    Check(s.ShowIcon == 0 || s.ShowIcon == 1, "ShowIcon");
    Check(p.exchanger.FromIndex == 0 || p.exchanger.FromIndex == 1, "FromIndex");
    const CalculatorEngine& e = p.engine;
    // The range tests lean on the order of the constants: a new state has to lie between
    // StateStart and StateError to be accepted.
    Check(e.State >= StateStart && e.State <= StateError, "State");
    Check(e.TaxState >= TaxStateNone && e.TaxState <= TaxStateOfGross, "TaxState");
    Check(e.PendingOp == 0 || e.PendingOp == '+' || e.PendingOp == '-' || e.PendingOp == '*' ||
              e.PendingOp == '/',
          "PendingOp");
    Check(e.Current == Operand::X || e.Current == Operand::Y, "Current");
    Check(ValidNumber(e.X) && ValidNumber(e.Y) && ValidNumber(e.Memory) && ValidNumber(e.TaxBase),
          "registers");
    Check(ValidNumber(p.exchanger.Amounts[0]) && ValidNumber(p.exchanger.Amounts[1]), "amounts");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scratch& scratch = TheScratch();
    {
        // The inner block closes the stream, so the bytes are in the file before the reader opens
        // it; trunc drops the rest of a longer earlier input.
        std::ofstream out(scratch.dir / "in.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto first = std::make_unique<Program>();
    LoadSettingsFile(first->settings, first->exchanger, first->exchangerMode, first->engine,
                     scratch.input);
    CheckInvariants(*first);

    // What was read is used as the program would: drawn, typed into, saved.
    first->exchanger.Refresh();
    (void)first->exchanger.SourceText();
    (void)first->exchanger.TargetText();
    (void)first->engine.CurrentRegister().PaddedText();
    // Whether a key is accepted isn't checked, because an engine loaded in the error state refuses
    // these four. The casts give the list one element type.
    for (std::int32_t key : {std::int32_t{'1'}, std::int32_t{'+'}, KeyTaxAdd, std::int32_t{'='}}) {
        first->engine.PressKey(key, first->engine.LastKey);
    }
    Check(SaveSettingsFile(first->settings, first->exchanger, first->exchangerMode, first->engine,
                           scratch.output),
          "first save");
    // Kept in memory because the second save goes to the same out.dat.
    const std::vector<char> written = Bytes(scratch.dir / "out.dat");

    // Starts from defaults, so a value that the reader loses falls back to its default and the
    // second file differs wherever the first held something else.
    auto second = std::make_unique<Program>();
    LoadSettingsFile(second->settings, second->exchanger, second->exchangerMode, second->engine,
                     scratch.output);
    CheckInvariants(*second);
    Check(SaveSettingsFile(second->settings, second->exchanger, second->exchangerMode,
                           second->engine, scratch.output),
          "second save");
    // The input itself is no yardstick: it may be damaged, and the keys may have changed the
    // engine. From the first save on, reading and writing must change nothing.
    Check(Bytes(scratch.dir / "out.dat") == written, "a file read back writes the same file");
    return 0;
}
