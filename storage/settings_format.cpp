/*
 * Turns values into the text of a settings line and back. The reading side is layered: a key
 * reader checks the prefix, then hands the line to a scanner that starts right after it. The
 * scanners move pos and set value only on success, so calls can be chained along one line and a
 * failed call leaves both as they were.
 */
#include "storage/settings_format.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "engine/c_locale.h"

namespace settings_format {

namespace {

// White space as the C library's scanning skips it.
bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Copies one char to one UTF-16 unit, which holds only for ASCII, as the number texts here are.
std::u16string Widen(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace

std::u16string EscapeField(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case FieldSeparator:
            out += FieldEscape;
            out += u'@';
            break;
        // Lines end at a CR, so a raw one would cut the row in two; a letter stands in for it.
        case u'\r':
            out += FieldEscape;
            out += u'r';
            break;
        case u'\n':
            out += FieldEscape;
            out += u'n';
            break;
        case FieldEscape:
            out += FieldEscape;
            out += FieldEscape;
            break;
        default:
            out += c;
        }
    }
    return out;
}

void SplitCurrencyRow(std::u16string_view line, std::u16string (&fields)[CurrencyRowFields]) {
    std::size_t pos = 0;
    for (auto& field : fields) {
        field.clear();
        while (pos < line.size() && line[pos] != FieldSeparator) {
            const char16_t c = line[pos];
            // The escape is taken together with the character after it, so an escaped '@' never
            // reaches the loop's separator test. An escape before any other character, or at the
            // end of the line, is kept as ordinary text.
            if (c == FieldEscape && pos + 1 < line.size()) {
                const char16_t next = line[pos + 1];
                if (next == u'@' || next == FieldEscape) {
                    field += next;
                    pos += 2;
                    continue;
                }
                if (next == u'r' || next == u'n') {
                    field += next == u'r' ? u'\r' : u'\n';
                    pos += 2;
                    continue;
                }
            }
            field += c;
            ++pos;
        }
        if (pos < line.size()) {
            ++pos; // the separator
        }
    }
}

std::u16string FormatDouble(double value) {
    // The longest "%lf" text, of the largest double, is 317 characters.
    char buffer[400];
    const int n = FormatDoubleC(buffer, sizeof buffer, "%lf", value);
    return Widen(std::string_view(buffer, static_cast<std::size_t>(n)));
}

std::u16string FormatInt(std::int64_t value) {
    return Widen(std::to_string(value));
}

bool ScanDouble(std::u16string_view text, std::size_t& pos, double& value) {
    std::size_t start = pos;
    while (start < text.size() && IsSpace(text[start])) {
        ++start;
    }
    // A number is made of ASCII only; the first other character ends it.
    std::string narrow;
    for (std::size_t i = start; i < text.size() && text[i] > u' ' && text[i] < 0x7F; ++i) {
        narrow += static_cast<char>(text[i]);
    }
    // Without the "C" locale the number is refused, since another locale could expect a different
    // decimal point.
    if (narrow.empty() || !CLocale()) {
        return false;
    }
    char* end = nullptr;
    const double v = strtod_l(narrow.c_str(), &end, CLocale());
    if (end == narrow.c_str()) {
        return false;
    }
    value = v;
    // Each narrow character came from one unit of text, so the offsets match: "  1.5x" read from 0
    // has start 2 and leaves pos at 5.
    pos = start + static_cast<std::size_t>(end - narrow.c_str());
    return true;
}

bool ScanInt(std::u16string_view text, std::size_t& pos, std::int32_t& value) {
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const std::size_t digitsStart = i;
    std::int64_t magnitude = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Stops the growth past 2^32, so the 64-bit value cannot overflow however many digits
        // follow. The remaining digits are still passed over, and the range check below refuses
        // the number.
        if (magnitude <= std::int64_t{1} << 32) {
            magnitude = magnitude * 10 + (text[i] - u'0');
        }
        ++i;
    }
    if (i == digitsStart) {
        return false;
    }
    // Negated in 64 bits, so -2147483648 is accepted although 2147483648 is not.
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(v);
    pos = i;
    return true;
}

bool ReadKeyDouble(std::u16string_view line, std::u16string_view key, double& value) {
    // substr shortens itself to a line shorter than key, which then simply compares unequal.
    if (line.substr(0, key.size()) != key) {
        return false;
    }
    std::size_t pos = key.size();
    return ScanDouble(line, pos, value);
}

bool ReadKeyInt(std::u16string_view line, std::u16string_view key, std::int32_t& value) {
    if (line.substr(0, key.size()) != key) {
        return false;
    }
    std::size_t pos = key.size();
    return ScanInt(line, pos, value);
}

} // namespace settings_format
