#pragma once
// The number as the calculator's LCD holds it: up to twelve digits and one
// decimal point as text, a separate sign and an error flag. All arithmetic
// goes from this text to a double and back through SetFromDouble, so every
// result is cut to what the twelve-digit display can show before it is used
// again; digit entry, backspace and sign change work on the text itself.

#include <cstdint>
#include <string>
#include <string_view>

// Magnitudes below this are zero.
constexpr double ZeroThreshold = 0.00000000001;
// Magnitudes at or above this do not fit the display and carry Error.
constexpr double OverflowThreshold = 999999999999.5;
// Digits that entry and formatting allow.
constexpr int DigitCapacity = 12;
// Turns an out-of-range magnitude into the mantissa that is shown.
constexpr double ExponentScale = 0.000000000001;
// The mantissa is scaled by 0.1 until it is below this.
constexpr double MantissaBound = 100000000000.0;
// Characters of PaddedText.
constexpr int PaddedWidth = 14;
// Code units of Digits, the terminating zero included.
constexpr int DigitsSize = 16;

struct DisplayNumber {
    // The magnitude as text: '0'-'9' and at most one '.', never a sign, always
    // at least one digit, zero-terminated. A final '.' and trailing zeros after
    // the point are kept as entered.
    char16_t Digits[DigitsSize] = {u'0'};
    std::int32_t Sign = 1;  // +1 or -1
    std::uint8_t Error = 0; // out of range, or the operation that produced it failed

    // "0", Sign +1, Error 0.
    void Clear();
    // x with at most twelve significant digits and trailing zeros removed; at
    // or above OverflowThreshold the twelve-digit mantissa with Error set. NaN
    // gives 0; an infinity gives 0 with Error.
    void SetFromDouble(double x);
    // As SetFromDouble, but with a fixed number of decimals (as far as twelve
    // digits allow) and trailing zeros kept.
    void SetFromDoubleFixed(double x, int decimals);
    // Reads the leading number of free text. False (and Error set, value 0)
    // when the text holds no number or one out of range.
    bool Parse(std::u16string_view text);
    // Digit or decimal point entry; false when refused.
    bool AppendChar(char16_t ch);
    // Removes the last entered character; false when refused (on "0").
    bool Backspace();
    // Changes the sign; refused for any zero.
    bool Negate();
    // No digit 1-9 anywhere: 0, 0. and 0.000 are all zero.
    bool IsZero() const;
    // Digits is exactly "0".
    bool IsPlainZero() const;
    // "-" for a negative number, then Digits without a final '.'.
    std::u16string SignedText() const;
    // SignedText read as a double.
    double ToDouble() const;
    // The 14-character LCD text: right-aligned, minus sign directly before the
    // first digit, a decimal point always present.
    std::u16string PaddedText() const;
    // Characters after the '.' of SignedText, 0 without a point.
    int DecimalCount() const;
    // Decimal digits in SignedText.
    int DigitCount() const;

    // Copies the leading number of text (optional white space, '-' or '+',
    // digits, '.' and digits; ".5" becomes "0.5") into out, which never gets
    // longer than capacity characters. False when there is no number or its
    // integer digits do not fit.
    static bool ExtractNumber(std::u16string_view text, int capacity, std::u16string& out);
};
