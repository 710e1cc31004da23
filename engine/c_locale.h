#pragma once
// Numbers are written and read in the "C" locale whatever locale the process
// runs in, so that "12.5" is always written and read with a '.'.

#include <cstddef>
#include <locale.h>

// The "C" locale object, made once; null should the system not have it.
locale_t CLocale();

// snprintf of one double with a "%...lf" style format in the "C" locale.
// Returns the length written (the text is cut to fit size).
int FormatDoubleC(char* buffer, std::size_t size, const char* format, double value);
int FormatDoubleC(char* buffer, std::size_t size, const char* format, int precision, double value);
// The leading number of text, as "%lf" reads it, in the "C" locale; 0 when there is none.
double ReadDoubleC(const char* text);
