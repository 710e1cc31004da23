/*
 * Moves numbers between display text and double. ExtractNumber and Parse take in free text,
 * ReadNumber turns text into a double, and Format writes a double back as digits, which is where
 * rounding, carrying and the mantissa of out-of-range results are settled. AppendChar, Backspace
 * and Negate edit the stored number directly, without a double. They rely on Digits being
 * zero-terminated and holding at least one digit, which Clear sets up.
 */
#include "engine/display_number.h"

#include <cmath>
#include <cstddef>

#include "engine/c_locale.h"

namespace {

std::size_t Length(const char16_t* s) {
    std::size_t n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

bool HasPoint(const char16_t* s) {
    for (; *s != 0; ++s) {
        if (*s == u'.') {
            return true;
        }
    }
    return false;
}

int CountDigits(const char16_t* s) {
    int n = 0;
    for (; *s != 0; ++s) {
        if (*s >= u'0' && *s <= u'9') {
            ++n;
        }
    }
    return n;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Text of digits, '.', '-' only, so narrowing keeps every character.
double ReadNumber(const std::u16string& text) {
    char narrow[64];
    std::size_t n = 0;
    for (char16_t c : text) {
        if (n + 1 >= sizeof narrow) {
            break;
        }
        narrow[n++] = static_cast<char>(c);
    }
    narrow[n] = 0;
    return ReadDoubleC(narrow);
}

// Decimals shown after an integer part of n digits. fixedDecimals < 0 means
// as many as twelve digits allow.
int DecimalsFor(int n, int fixedDecimals) {
    // The integer digits use up part of the twelve: 123 leaves room for nine decimals, and two
    // fixed decimals after an eleven-digit integer part are cut to one.
    int room = DigitCapacity - n;
    if (room < 0) {
        room = 0;
    }
    if (fixedDecimals >= 0 && fixedDecimals < room) {
        return fixedDecimals;
    }
    return room;
}

// Writes x into number the way the display shows it; fixedDecimals < 0 for
// the free form (trailing zeros removed).
void Format(DisplayNumber& number, double x, int fixedDecimals) {
    number.Clear();
    // Written this way round so that NaN fails the test and gives 0.
    if (!(std::fabs(x) >= ZeroThreshold)) {
        return;
    }
    double a = std::fabs(x);
    if (std::isinf(a)) {
        // Scaling an infinity never brings it into range: show 0 with the mark.
        number.Error = 1;
        return;
    }
    number.Sign = x < 0 ? -1 : 1;

    const bool exponent = a >= OverflowThreshold;
    if (exponent) {
        // One scaling may not be enough, so the rest is cut by tens: 5e25 becomes about 5e13 and
        // after three more steps about 50000000000. The leading digits survive, the magnitude does
        // not.
        a = a * ExponentScale;
        while (a >= MantissaBound) {
            a = a * 0.1;
        }
        fixedDecimals = -1;
    }

    double whole = 0.0;
    const double fraction = std::modf(a, &whole);

    char integerText[32];
    int n = FormatDoubleC(integerText, sizeof integerText, "%.0lf", whole);
    int decimals = DecimalsFor(n, fixedDecimals);
    char fractionText[32];
    FormatDoubleC(fractionText, sizeof fractionText, "%.*lf", decimals, fraction);
    if (fractionText[0] == '1') {
        // The fraction rounded up to a whole unit: carry it into the integer part.
        whole = whole + 1;
        // The carry can add a digit, so n and the decimals are worked out again: 9.999999999999
        // goes from 9 with eleven decimals to 10 with ten. A thirteenth digit cannot arise,
        // because after 999999999999 the fraction is below 0.5 and rounds down.
        n = FormatDoubleC(integerText, sizeof integerText, "%.0lf", whole);
        decimals = DecimalsFor(n, fixedDecimals);
        FormatDoubleC(fractionText, sizeof fractionText, "%.*lf", decimals,
                      std::fabs(fraction - 1));
    }

    std::size_t out = 0;
    for (const char* p = integerText; *p != 0 && out + 1 < DigitsSize; ++p) {
        number.Digits[out++] = static_cast<char16_t>(*p);
    }
    // The fraction text is "0.ddd" (or just "0"): keep its point and decimals.
    for (const char* p = fractionText + 1; *p != 0 && out + 1 < DigitsSize; ++p) {
        number.Digits[out++] = static_cast<char16_t>(*p);
    }
    number.Digits[out] = 0;

    if (exponent) {
        // The mantissa always shows its twelve digits.
        number.Error = 1;
        return;
    }
    // Without the HasPoint test the integer 100 would lose its zeros. 12.500 becomes 12.5, while
    // 3.000 first becomes "3." and then 3.
    if (fixedDecimals < 0 && HasPoint(number.Digits)) {
        while (out > 0 && number.Digits[out - 1] == u'0') {
            number.Digits[--out] = 0;
        }
        if (out > 0 && number.Digits[out - 1] == u'.') {
            number.Digits[--out] = 0;
        }
    }
}

} // namespace

void DisplayNumber::Clear() {
    for (char16_t& c : Digits) {
        c = 0;
    }
    Digits[0] = u'0';
    Sign = 1;
    Error = 0;
}

void DisplayNumber::SetFromDouble(double x) {
    Format(*this, x, -1);
}

void DisplayNumber::SetFromDoubleFixed(double x, int decimals) {
    // A negative count would select the free form in Format, so it is raised to 0.
    Format(*this, x, decimals < 0 ? 0 : decimals);
}

// Reading stops at the first character outside the pattern, so 12abc gives 12. Integer digits that
// do not fit make it fail, as dropping them would change the magnitude, while surplus decimals are
// simply cut. On failure out may hold part of the number.
bool DisplayNumber::ExtractNumber(std::u16string_view text, int capacity, std::u16string& out) {
    out.clear();
    const std::size_t room = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    if (i < text.size() && text[i] == u'-') {
        if (out.size() >= room) {
            return false;
        }
        out.push_back(u'-');
        ++i;
    } else if (i < text.size() && text[i] == u'+') {
        ++i;
    }

    bool anyDigit = false;
    while (i < text.size() && IsDigit(text[i])) {
        if (out.size() >= room) {
            return false;
        }
        out.push_back(text[i++]);
        anyDigit = true;
    }

    const bool point = i < text.size() && text[i] == u'.';
    if (!anyDigit) {
        if (!point) {
            return false;
        }
        // Room is needed for the zero and the point together. A lone point is accepted as well and
        // gives "0.", which reads as zero.
        if (out.size() + 2 > room) {
            return false;
        }
        out += u"0.";
    } else if (point) {
        if (out.size() >= room) {
            return true;
        }
        out.push_back(u'.');
    }
    if (point) {
        ++i;
        while (i < text.size() && IsDigit(text[i]) && out.size() < room) {
            out.push_back(text[i++]);
        }
    }
    return true;
}

bool DisplayNumber::Parse(std::u16string_view text) {
    // Clearing first lets the failing paths and the zero path below return with the text 0 in
    // place; -0.000 therefore comes out as a plain 0 with Sign +1.
    Clear();
    std::u16string t;
    if (!ExtractNumber(text, DigitsSize, t)) {
        Error = 1;
        return false;
    }
    const double v = ReadNumber(t);
    if (std::fabs(v) < ZeroThreshold) {
        return true;
    }
    if (std::fabs(v) >= OverflowThreshold) {
        Error = 1;
        return false;
    }
    // More than twelve digits go through Format to be rounded. Shorter text is copied as written,
    // so 1.50 keeps its zero.
    if (CountDigits(t.c_str()) > DigitCapacity) {
        SetFromDouble(v);
        return true;
    }
    std::size_t start = 0;
    if (!t.empty() && t[0] == u'-') {
        Sign = -1;
        start = 1;
    }
    // Twelve digits and a point always fit; the bound only guards the array.
    std::size_t out = 0;
    for (std::size_t k = start; k < t.size() && out + 1 < DigitsSize; ++k) {
        Digits[out++] = t[k];
    }
    Digits[out] = 0;
    return true;
}

bool DisplayNumber::AppendChar(char16_t ch) {
    const std::size_t n = Length(Digits);
    if (ch == u'.') {
        if (HasPoint(Digits) || n + 1 >= DigitsSize) {
            return false;
        }
        Digits[n] = u'.';
        Digits[n + 1] = 0;
        return true;
    }
    if (!IsDigit(ch)) {
        return false;
    }
    if (CountDigits(Digits) >= DigitCapacity || n + 1 >= DigitsSize) {
        return false;
    }
    // The starting zero is replaced, so typing 7 gives 7 and not 07. The text "0." is not a plain
    // zero, and 5 typed after it gives 0.5.
    if (IsPlainZero()) {
        Digits[0] = ch;
        return true;
    }
    Digits[n] = ch;
    Digits[n + 1] = 0;
    return true;
}

bool DisplayNumber::Backspace() {
    if (IsPlainZero()) {
        return false;
    }
    const std::size_t n = Length(Digits);
    // When the only digit goes, Clear also restores Sign, so no negative zero is left: -5 becomes
    // 0.
    if (n <= 1 || (n == 2 && Digits[1] == u'.')) {
        Clear();
        return true;
    }
    // The point goes together with the digit before it: "12." becomes 1. PaddedText shows "12" and
    // "12." alike, so taking away only the point would look like a key without effect.
    if (Digits[n - 1] == u'.') {
        Digits[n - 1] = 0;
        Digits[n - 2] = 0;
    } else {
        Digits[n - 1] = 0;
    }
    return true;
}

bool DisplayNumber::Negate() {
    if (IsZero()) {
        return false;
    }
    Sign = -Sign;
    return true;
}

bool DisplayNumber::IsZero() const {
    for (const char16_t* p = Digits; *p != 0; ++p) {
        if (*p >= u'1' && *p <= u'9') {
            return false;
        }
    }
    return true;
}

bool DisplayNumber::IsPlainZero() const {
    return Digits[0] == u'0' && Digits[1] == 0;
}

std::u16string DisplayNumber::SignedText() const {
    std::u16string s;
    if (Sign == -1) {
        s.push_back(u'-');
    }
    s.append(Digits, Length(Digits));
    if (!s.empty() && s.back() == u'.') {
        s.pop_back();
    }
    return s;
}

double DisplayNumber::ToDouble() const {
    return ReadNumber(SignedText());
}

std::u16string DisplayNumber::PaddedText() const {
    const std::u16string s = SignedText();
    // Padding, sign, digits and point add up to PaddedWidth: -12.5 gets nine spaces before its
    // five characters, while 5 gets eleven, one more in place of the minus, then the digit and an
    // added point.
    int spaces = DigitCapacity - CountDigits(Digits);
    if (spaces < 0) {
        spaces = 0;
    }
    if (Sign == 1) {
        ++spaces;
    }
    std::u16string padded(static_cast<std::size_t>(spaces), u' ');
    padded += s;
    if (s.find(u'.') == std::u16string::npos) {
        padded.push_back(u'.');
    }
    return padded;
}

// Trailing zeros count, so 1.50 gives 2, and "12." gives 0 because SignedText drops the final
// point.
int DisplayNumber::DecimalCount() const {
    const std::u16string s = SignedText();
    const std::size_t point = s.find(u'.');
    return point == std::u16string::npos ? 0 : static_cast<int>(s.size() - point - 1);
}

int DisplayNumber::DigitCount() const {
    return CountDigits(Digits);
}
