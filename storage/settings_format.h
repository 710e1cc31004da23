#pragma once
// The pieces of the settings file's text that the writer and the reader share:
// section and key names, how a currency row's fields are separated and how a
// field keeps a separator or a line break it contains, and numbers in the
// "C" locale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings_format {

inline constexpr std::u16string_view CurrencyListSection = u"[CURRENCYLIST]";
inline constexpr std::u16string_view SettingsSection = u"[SETTINGS]";
inline constexpr std::u16string_view PropertiesSection = u"[PROPERTIES]";
inline constexpr std::u16string_view ViewSection = u"[VIEW]";
inline constexpr std::u16string_view ExchangerSection = u"[EXCHANGER]";
inline constexpr std::u16string_view CalculatorSection = u"[CALCULATOR]";

inline constexpr std::u16string_view TaxRateKey = u"TaxRate=";
inline constexpr std::u16string_view IndexCurrency1Key = u"IndexCurrency1=";
inline constexpr std::u16string_view IndexCurrency2Key = u"IndexCurrency2=";
inline constexpr std::u16string_view OnTopKey = u"OnTop=";
inline constexpr std::u16string_view ShowIconKey = u"ShowIcon=";
inline constexpr std::u16string_view ScreenColorKey = u"ScreenColor=";
inline constexpr std::u16string_view SizeKey = u"Size=";
inline constexpr std::u16string_view LeftKey = u"Left=";
inline constexpr std::u16string_view TopKey = u"Top=";
inline constexpr std::u16string_view IsExchangerKey = u"IsExchanger=";
inline constexpr std::u16string_view FromIndexKey = u"FromIndex=";
inline constexpr std::u16string_view FromValueKey = u"FromValue=";

inline constexpr char16_t FieldSeparator = u'@';
inline constexpr int CurrencyRowFields = 6;

// A text field that contains the separator, a line break or the escape
// character itself keeps it behind the escape character (DLE, which no
// keyboard types): ESC '@', ESC 'r', ESC 'n', ESC ESC. Fields without them,
// which is every field a keyboard can produce, are written unchanged.
inline constexpr char16_t FieldEscape = u'\x10';
std::u16string EscapeField(std::u16string_view text);
// Splits a currency row into its six fields, undoing the escapes; a row that
// ends early gives empty fields for the rest.
void SplitCurrencyRow(std::u16string_view line, std::u16string (&fields)[CurrencyRowFields]);

// "%lf" (six decimals) and "%d".
std::u16string FormatDouble(double value);
std::u16string FormatInt(std::int64_t value);

// As "%lf" and "%d" read: white space is skipped, then the longest number
// that follows is taken and pos moves past it. False when no number follows
// (for an integer also when it does not fit 32 bits).
bool ScanDouble(std::u16string_view text, std::size_t& pos, double& value);
bool ScanInt(std::u16string_view text, std::size_t& pos, std::int32_t& value);

// A line that starts with key followed by a number.
bool ReadKeyDouble(std::u16string_view line, std::u16string_view key, double& value);
bool ReadKeyInt(std::u16string_view line, std::u16string_view key, std::int32_t& value);

} // namespace settings_format
