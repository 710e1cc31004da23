#pragma once
// The handheld's string calls on UTF-16 text: comparison without regard to
// case, length, copies, and reading numbers the way the C library reads them in
// the "C" locale, whatever locale the host runs in.

#include "platform/types.h"

// The C library's own wcstod and wcstol must be declared (and taken into std)
// before the UTF-16 forms below, or std::wcstod would name both.
#include <cwchar>
#include <string>

// Compares as the handheld does without regard to case: letters of the Latin,
// Greek and Cyrillic alphabets fold to one case, everything else compares by
// code unit. NULL sorts before every text. <0, 0 or >0.
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
inline int lstrcmpi(LPCWSTR a, LPCWSTR b) {
    return lstrcmpiW(a, b);
}
int lstrcmpW(LPCWSTR a, LPCWSTR b);
inline int lstrcmp(LPCWSTR a, LPCWSTR b) {
    return lstrcmpW(a, b);
}
int lstrlenW(LPCWSTR s); // 0 for NULL
inline int lstrlen(LPCWSTR s) {
    return lstrlenW(s);
}
// Copies up to max - 1 characters and terminates; returns dst (NULL when max is 0).
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max);
inline LPWSTR lstrcpyn(LPWSTR dst, LPCWSTR src, int max) {
    return lstrcpynW(dst, src, max);
}

// The one-character case folding lstrcmpiW uses.
char16_t FoldCase(char16_t c);

// strtod and strtol on UTF-16 text, in the "C" locale: leading white space, an
// optional sign, digits with '.' as the decimal point (and the forms strtod
// knows: exponents, "inf", "nan", hexadecimal). *end, when asked for, points
// after the last character used, or at text when there was no number.
double wcstod(const char16_t* text, char16_t** end);
long wcstol(const char16_t* text, char16_t** end, int base);
