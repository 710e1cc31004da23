// Reading the settings file back, in the order it is written, up to the first
// line that does not fit.
//
// Lines are taken whole, up to their CR, and a currency row's text fields up
// to their '@' (cut to what the record holds), so that every row the table can
// hold comes back as it was written, long country and currency names included.
// A file whose lines and fields are within 79 and 29 characters reads exactly
// as it always did (unless a field holds the escape character DLE, which no
// keyboard types; see settings_format.h).
//
// Values the program cannot use are limited on the way in, one rule per value:
//   IndexCurrency1, IndexCurrency2  not a row of the table: the default row (0,
//                                   1), or row 0 when the table is shorter
//   FromIndex                       other than 0 or 1: 1, the default
//   Size                            other than 1 or 2: 1, the default
//   ScreenColor                     outside 0-3: 1, the default
//   OnTop, ShowIcon, IsEC           any value but 0 is 1
//   Decimals                        limited to 0-4
//   more than 100 currency rows     the rows after the 100th are passed over
//   State, TaxState, PendingOp      outside their ranges: the calculator line
//                                   is refused and the engine keeps its state
// The chosen currencies are checked again after reading, since a table read in
// full can leave indexes that were not reached pointing past its end.

#include "storage/settings_file.h"

#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "storage/settings_format.h"

using namespace settings_format;

namespace {

// Far beyond any file the writer makes (100 rows of a few hundred characters);
// anything larger is not a settings file and is left unread.
constexpr DWORD MaxFileBytes = 1u << 20;
// Characters of the display line that count; the LCD text is 14.
constexpr std::size_t DisplayLineChars = 15;
// Capacity ExtractNumber gets for the exchanger's amount.
constexpr int FromValueCapacity = 15;

class LineReader {
public:
    explicit LineReader(std::u16string_view text) : text_(text) {}

    // The next line without its CR LF; false at the end of the text. At a CR
    // the character after it (the LF) is skipped as well.
    bool Next(std::u16string_view& line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != u'\r') {
            ++pos_;
        }
        line = text_.substr(start, pos_ - start);
        if (pos_ < text_.size()) {
            pos_ += 2;
        }
        return true;
    }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

// The next line, if it is exactly the section heading.
bool NextSection(LineReader& lines, std::u16string_view section) {
    std::u16string_view line;
    return lines.Next(line) && line == section;
}

// The number on the next line, if that line starts with key.
bool NextInt(LineReader& lines, std::u16string_view key, std::int32_t& value) {
    std::u16string_view line;
    return lines.Next(line) && ReadKeyInt(line, key, value);
}

bool NextDouble(LineReader& lines, std::u16string_view key, double& value) {
    std::u16string_view line;
    return lines.Next(line) && ReadKeyDouble(line, key, value);
}

bool ReadFileText(std::u16string_view path, std::u16string& text) {
    const std::u16string name(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > MaxFileBytes) {
        CloseHandle(file);
        return false;
    }
    std::vector<unsigned char> bytes(size);
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), size, &read, nullptr);
    CloseHandle(file);
    if (!ok) {
        return false;
    }
    text.resize(read / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return true;
}

std::int32_t Flag(std::int32_t value) {
    return value != 0 ? 1 : 0;
}

// The row of a chosen currency: kept when it is a row, else the default row,
// else the first.
std::int32_t LimitedIndex(const AppSettings& settings, std::int32_t index, std::int32_t fallback) {
    if (settings.IsRow(index)) {
        return index;
    }
    return settings.IsRow(fallback) ? fallback : 0;
}

void LimitIndexes(AppSettings& settings) {
    settings.IndexCurrency1 = LimitedIndex(settings, settings.IndexCurrency1, 0);
    settings.IndexCurrency2 = LimitedIndex(settings, settings.IndexCurrency2, 1);
}

bool IsOperator(std::int32_t op) {
    return op == 0 || op == u'+' || op == u'-' || op == u'*' || op == u'/';
}

// A number as the display showed it. Parse keeps a non-zero number's text as
// written but turns every zero into a plain 0; the display may have shown a
// typed zero such as 0.00 or -0., and it comes back the same.
void ReadShownNumber(std::u16string_view text, DisplayNumber& n) {
    n.Parse(text);
    if (n.Error != 0 || !n.IsZero()) {
        return;
    }
    std::u16string extracted;
    if (!DisplayNumber::ExtractNumber(text, DigitsSize, extracted)) {
        return;
    }
    std::u16string_view digits = extracted;
    const bool negative = !digits.empty() && digits.front() == u'-';
    if (negative) {
        digits.remove_prefix(1);
    }
    int count = 0;
    for (char16_t c : digits) {
        count += c >= u'0' && c <= u'9' ? 1 : 0;
    }
    if (digits == u"0" || count > DigitCapacity || digits.size() >= DigitsSize) {
        return;
    }
    SetField(n.Digits, digits);
    n.Sign = negative ? -1 : 1;
}

bool ReadCurrencyRow(std::u16string_view line, CurrencyRecord& row) {
    std::u16string fields[CurrencyRowFields];
    SplitCurrencyRow(line, fields);
    double rate = 0.0;
    std::int32_t isEC = 0;
    std::int32_t decimals = 0;
    std::size_t pos = 0;
    if (!ScanDouble(fields[3], pos, rate)) {
        return false;
    }
    pos = 0;
    if (!ScanInt(fields[4], pos, isEC)) {
        return false;
    }
    pos = 0;
    if (!ScanInt(fields[5], pos, decimals)) {
        return false;
    }
    SetField(row.Country, fields[0]);
    SetField(row.Currency, fields[1]);
    SetField(row.Symbol, fields[2]);
    row.Rate = rate;
    row.IsEC = Flag(isEC);
    row.Decimals = static_cast<std::uint16_t>(decimals < 0             ? 0
                                              : decimals > MaxDecimals ? MaxDecimals
                                                                       : decimals);
    return true;
}

struct CalculatorLineValues {
    std::int32_t state, pendingOp, taxState;
    double x, y, memory, taxBase;
    std::int32_t currentIsX, hasSecondOperand, memoryFull, lastKey, error;
};

bool ReadCalculatorLine(std::u16string_view line, CalculatorLineValues& v) {
    std::size_t pos = 0;
    return ScanInt(line, pos, v.state) && ScanInt(line, pos, v.pendingOp) &&
           ScanInt(line, pos, v.taxState) && ScanDouble(line, pos, v.x) &&
           ScanDouble(line, pos, v.y) && ScanDouble(line, pos, v.memory) &&
           ScanDouble(line, pos, v.taxBase) && ScanInt(line, pos, v.currentIsX) &&
           ScanInt(line, pos, v.hasSecondOperand) && ScanInt(line, pos, v.memoryFull) &&
           ScanInt(line, pos, v.lastKey) && ScanInt(line, pos, v.error);
}

void RestoreEngine(const CalculatorLineValues& v, std::u16string_view display,
                   CalculatorEngine& engine) {
    engine.State = v.state;
    engine.PendingOp = v.pendingOp;
    engine.TaxState = v.taxState;
    engine.X.SetFromDouble(v.x);
    engine.Y.SetFromDouble(v.y);
    engine.Memory.SetFromDouble(v.memory);
    engine.TaxBase.SetFromDouble(v.taxBase);
    engine.Current = v.currentIsX != 0 ? Operand::X : Operand::Y;
    engine.HasSecondOperand = Flag(v.hasSecondOperand);
    engine.MemoryFull = Flag(v.memoryFull);
    engine.LastKey = v.lastKey;
    ReadShownNumber(display.substr(0, DisplayLineChars), engine.CurrentRegister());
    engine.CurrentRegister().Error = Flag(v.error);
}

// Each step reads one line into its value; the first that does not fit ends
// the reading.
void ReadSettings(LineReader& lines, AppSettings& settings, Exchanger& exchanger,
                  bool& exchangerMode, CalculatorEngine& engine) {
    std::u16string_view line;
    if (!NextSection(lines, CurrencyListSection)) {
        return;
    }

    int stored = 0;
    bool more = lines.Next(line);
    while (more && line != SettingsSection) {
        CurrencyRecord row;
        if (!ReadCurrencyRow(line, row)) {
            break;
        }
        if (stored < MaxCurrencies) {
            settings.Currencies.Rows[stored++] = row;
        }
        more = lines.Next(line);
    }
    for (int i = stored; i < MaxCurrencies; ++i) {
        settings.Currencies.Rows[i] = CurrencyRecord{};
    }
    settings.Currencies.Count = stored;

    std::int32_t value = 0;
    double number = 0.0;
    if (!NextDouble(lines, TaxRateKey, number)) {
        return;
    }
    settings.TaxRate = number;
    if (!NextInt(lines, IndexCurrency1Key, value)) {
        return;
    }
    settings.IndexCurrency1 = LimitedIndex(settings, value, 0);
    if (!NextInt(lines, IndexCurrency2Key, value)) {
        return;
    }
    settings.IndexCurrency2 = LimitedIndex(settings, value, 1);

    if (!NextSection(lines, PropertiesSection)) {
        return;
    }
    if (!NextInt(lines, OnTopKey, value)) {
        return;
    }
    settings.OnTop = Flag(value);
    if (!NextInt(lines, ShowIconKey, value)) {
        return;
    }
    settings.ShowIcon = Flag(value);
    if (!NextInt(lines, ScreenColorKey, value)) {
        return;
    }
    settings.ScreenColor =
        value >= ScreenLcdClassic && value <= ScreenWhite ? value : ScreenIndigoBlue;

    if (!NextSection(lines, ViewSection)) {
        return;
    }
    if (!NextInt(lines, SizeKey, value)) {
        return;
    }
    settings.Size = value == 1 || value == 2 ? value : 1;
    if (!NextInt(lines, LeftKey, value)) {
        return;
    }
    settings.Left = value;
    if (!NextInt(lines, TopKey, value)) {
        return;
    }
    settings.Top = value;

    if (!NextSection(lines, ExchangerSection)) {
        return;
    }
    if (!NextInt(lines, IsExchangerKey, value)) {
        return;
    }
    exchangerMode = value != 0;
    if (!NextInt(lines, FromIndexKey, value)) {
        return;
    }
    exchanger.FromIndex = value == 0 || value == 1 ? value : 1;
    if (!lines.Next(line) || line.substr(0, FromValueKey.size()) != FromValueKey) {
        return;
    }
    std::u16string amount;
    if (!DisplayNumber::ExtractNumber(line.substr(FromValueKey.size()), FromValueCapacity,
                                      amount)) {
        return;
    }
    DisplayNumber source;
    ReadShownNumber(amount, source);
    exchanger.SetSource(source);

    if (!NextSection(lines, CalculatorSection)) {
        return;
    }
    std::u16string_view calculator;
    std::u16string_view display;
    if (!lines.Next(calculator) || !lines.Next(display)) {
        return;
    }
    CalculatorLineValues v{};
    if (!ReadCalculatorLine(calculator, v)) {
        return;
    }
    if (v.state < StateStart || v.state > StateError || v.taxState < TaxStateNone ||
        v.taxState > TaxStateOfGross || !IsOperator(v.pendingOp)) {
        return;
    }
    RestoreEngine(v, display, engine);
}

} // namespace

void LoadSettingsFile(AppSettings& settings, Exchanger& exchanger, bool& exchangerMode,
                      CalculatorEngine& engine, std::u16string_view path) {
    std::u16string text;
    if (!ReadFileText(path, text)) {
        return;
    }
    LineReader lines(text);
    ReadSettings(lines, settings, exchanger, exchangerMode, engine);
    LimitIndexes(settings);
}
