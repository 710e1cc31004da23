#pragma once
// Helpers shared by the engine tests: readable failure messages for UTF-16
// text and numbers built straight from their fields.

#include <cstring>
#include <string>

#include "engine/display_number.h"

inline std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    return out;
}

inline std::string DigitsOf(const DisplayNumber& n) {
    return Narrow(std::u16string(n.Digits));
}

inline std::u16string Widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A number with exactly these digits, sign and error flag, made without
// going through any of the operations under test.
inline DisplayNumber MakeNumber(const char* digits, int sign = 1, int error = 0) {
    DisplayNumber n;
    std::memset(n.Digits, 0, sizeof n.Digits);
    for (std::size_t i = 0; digits[i] != 0 && i + 1 < DigitsSize; ++i) {
        n.Digits[i] = static_cast<char16_t>(digits[i]);
    }
    n.Sign = sign;
    n.Error = static_cast<std::uint8_t>(error);
    return n;
}
