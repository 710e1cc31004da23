/*
 * Compares, measures and copies zero-terminated UTF-16 strings and parses numbers from them.
 * Comparison goes by code unit, with FoldCase applied first in the variant that ignores case. The
 * number parsers narrow the ASCII start of the text, run the C library's parser in a fixed "C"
 * locale and carry the stop position back to the UTF-16 text.
 */
#include "platform/kernel/strings.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

char16_t FoldCase(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // Latin-1: À..Þ but not the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    // Latin Extended-A pairs (Ā ā ... ž), except the few that do not pair evenly.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Capitals have odd values in these two ranges and even values in the rest of the block:
        // U+0139 folds to U+013A, but U+0100 to U+0101.
        bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs)
            return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    }
    // Greek capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return static_cast<char16_t>(c + 32);
    // Cyrillic: Ѐ..Џ, А..Я.
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 32);
    return c;
}

// A null pointer sorts before any string, and two nulls are equal. Folding affects order too: "_"
// comes before "A" here, because "A" is compared as "a", but after it in lstrcmpW.
int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    for (;; ++a, ++b) {
        char16_t x = FoldCase(*a), y = FoldCase(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        // Reached only when both units are equal, so one test covers both ends. A shorter string
        // has already lost above, its 0 being less than any other unit.
        if (*a == 0)
            return 0;
    }
}

// Counts code units, so a character stored as a surrogate pair counts as two.
int lstrlenW(LPCWSTR s) {
    if (s == nullptr)
        return 0;
    int n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max) {
    if (dst == nullptr || max <= 0)
        return nullptr;
    int i = 0;
    // max includes the terminator: with max 4, "hello" becomes "hel". A null src gives an empty
    // string.
    for (; src != nullptr && i < max - 1 && src[i] != 0; ++i)
        dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

namespace {

locale_t CLocale() {
    // Created once on first use and kept, so a program's own locale cannot change the decimal
    // point.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The ASCII start of the text: a number never goes past the first character
// outside ASCII, and such a character cannot be confused with one inside it.
std::string AsciiPrefix(const char16_t* text) {
    std::string out;
    for (const char16_t* p = text; *p != 0 && *p < 0x80; ++p)
        out.push_back(static_cast<char>(*p));
    return out;
}

} // namespace

double wcstod(const char16_t* text, char16_t** end) {
    if (text == nullptr) {
        if (end != nullptr)
            *end = nullptr;
        return 0.0;
    }
    std::string narrow = AsciiPrefix(text);
    char* stop = nullptr;
    double value = strtod_l(narrow.c_str(), &stop, CLocale());
    // Each unit became one byte, so offsets agree in both texts: "12.5€" stops at 4, and *end
    // points to the "€". Without a number, *end is text itself.
    if (end != nullptr)
        *end = const_cast<char16_t*>(text) + (stop - narrow.c_str());
    return value;
}

long wcstol(const char16_t* text, char16_t** end, int base) {
    if (text == nullptr) {
        if (end != nullptr)
            *end = nullptr;
        return 0;
    }
    std::string narrow = AsciiPrefix(text);
    char* stop = nullptr;
    // Base 0 takes the base from the prefix, so "0x1F" gives 31. A value out of range gives
    // LONG_MAX or LONG_MIN with errno ERANGE.
    long value = strtol_l(narrow.c_str(), &stop, base, CLocale());
    if (end != nullptr)
        *end = const_cast<char16_t*>(text) + (stop - narrow.c_str());
    return value;
}
