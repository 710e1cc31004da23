// Writing the settings file. The new text replaces the old file whole (see
// file_replace.h) only once every line was written and flushed to the
// storage, so a write that breaks off part-way (a full disk, a removed card, a
// folder that cannot be written) shows the system error and leaves the
// previous file exactly as it was, instead of a cut file that would lose every
// setting after the break.

#include "storage/settings_file.h"

#include <string>
#include <vector>

#include "platform/kernel/error.h"
#include "storage/file_replace.h"
#include "storage/settings_format.h"

using namespace settings_format;

namespace {

std::u16string CurrencyRowLine(const CurrencyRecord& row) {
    std::u16string line;
    line += EscapeField(FieldText(row.Country));
    line += FieldSeparator;
    line += EscapeField(FieldText(row.Currency));
    line += FieldSeparator;
    line += EscapeField(FieldText(row.Symbol));
    line += FieldSeparator;
    line += FormatDouble(row.Rate);
    line += FieldSeparator;
    line += FormatInt(row.IsEC);
    line += FieldSeparator;
    line += FormatInt(row.Decimals);
    line += FieldSeparator;
    return line;
}

// Nothing is put between the two parts, so a key constant has to bring its own '=': the line for a
// rate of 5 is "TaxRate=5.000000".
std::u16string KeyLine(std::u16string_view key, std::u16string_view value) {
    std::u16string line(key);
    line += value;
    return line;
}

std::u16string CalculatorLine(const CalculatorEngine& engine) {
    const std::u16string space = u" ";
    return FormatInt(engine.State) + space + FormatInt(engine.PendingOp) + space +
           FormatInt(engine.TaxState) + space + FormatDouble(engine.X.ToDouble()) + space +
           FormatDouble(engine.Y.ToDouble()) + space + FormatDouble(engine.Memory.ToDouble()) +
           space + FormatDouble(engine.TaxBase.ToDouble()) + space +
           FormatInt(engine.CurrentIsX() ? 1 : 0) + space + FormatInt(engine.HasSecondOperand) +
           space + FormatInt(engine.MemoryFull) + space + FormatInt(engine.LastKey) + space +
           FormatInt(engine.CurrentRegister().Error);
}

// The order of the lines is part of the format. The reader stops at a key it does not expect, so a
// line moved or renamed here alone costs every value after it on the next load.
std::vector<std::u16string> SettingsLines(const AppSettings& settings, const Exchanger& exchanger,
                                          bool exchangerMode, const CalculatorEngine& engine) {
    std::vector<std::u16string> lines;
    lines.emplace_back(CurrencyListSection);
    // Rows past MaxCurrencies are never touched, even if Count is higher. A Count of zero puts the
    // next section straight after the header, which reads back as an empty table.
    const int rows =
        settings.Currencies.Count < MaxCurrencies ? settings.Currencies.Count : MaxCurrencies;
    for (int i = 0; i < rows; ++i) {
        lines.push_back(CurrencyRowLine(settings.Currencies.Rows[i]));
    }
    lines.emplace_back(SettingsSection);
    lines.push_back(KeyLine(TaxRateKey, FormatDouble(settings.TaxRate)));
    lines.push_back(KeyLine(IndexCurrency1Key, FormatInt(settings.IndexCurrency1)));
    lines.push_back(KeyLine(IndexCurrency2Key, FormatInt(settings.IndexCurrency2)));
    lines.emplace_back(PropertiesSection);
    lines.push_back(KeyLine(OnTopKey, FormatInt(settings.OnTop)));
    lines.push_back(KeyLine(ShowIconKey, FormatInt(settings.ShowIcon)));
    lines.push_back(KeyLine(ScreenColorKey, FormatInt(settings.ScreenColor)));
    lines.emplace_back(ViewSection);
    lines.push_back(KeyLine(SizeKey, FormatInt(settings.Size)));
    lines.push_back(KeyLine(LeftKey, FormatInt(settings.Left)));
    lines.push_back(KeyLine(TopKey, FormatInt(settings.Top)));
    lines.emplace_back(ExchangerSection);
    lines.push_back(KeyLine(IsExchangerKey, FormatInt(exchangerMode ? 1 : 0)));
    lines.push_back(KeyLine(FromIndexKey, FormatInt(exchanger.FromIndex)));
    DisplayNumber source;
    exchanger.GetSource(source);
    // The amount is stored as its own signed text, not brought to the six decimals of
    // FormatDouble.
    lines.push_back(KeyLine(FromValueKey, source.SignedText()));
    lines.emplace_back(CalculatorSection);
    lines.push_back(CalculatorLine(engine));
    // The shown register goes out again as display text, because 12.000000 cannot tell whether a
    // point was typed after 12. Without this line the reader leaves the engine alone.
    lines.push_back(engine.CurrentRegister().PaddedText());
    return lines;
}

// The lines, each with its CR LF, as UTF-16 little-endian bytes.
std::vector<unsigned char> FileBytes(const std::vector<std::u16string>& lines) {
    // Two extra units a line for CR LF, two bytes a unit: "[SETTINGS]" takes (10 + 2) * 2 = 24
    // bytes.
    std::size_t units = 0;
    for (const auto& line : lines) {
        units += line.size() + 2;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(units * 2);
    // Masking and shifting put the low byte first whatever the byte order of the machine, so '['
    // becomes 5B 00.
    auto put = [&bytes](char16_t c) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    };
    for (const auto& line : lines) {
        for (char16_t c : line) {
            put(c);
        }
        put(u'\r');
        put(u'\n');
    }
    return bytes;
}

} // namespace

bool SaveSettingsFile(const AppSettings& settings, const Exchanger& exchanger, bool exchangerMode,
                      const CalculatorEngine& engine, std::u16string_view path) {
    // The whole content is built in memory before the file system is touched.
    const std::vector<unsigned char> bytes =
        FileBytes(SettingsLines(settings, exchanger, exchangerMode, engine));
    const DWORD error = ReplaceFileWhole(path, bytes.data(), bytes.size());
    if (error != ERROR_SUCCESS) {
        ShowSystemError(error);
        return false;
    }
    return true;
}

// The same bytes as a save makes, without touching a file or showing an error.
std::vector<unsigned char> SettingsFileBytes(const AppSettings& settings,
                                             const Exchanger& exchanger, bool exchangerMode,
                                             const CalculatorEngine& engine) {
    return FileBytes(SettingsLines(settings, exchanger, exchangerMode, engine));
}
