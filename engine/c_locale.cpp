/*
 * Wraps snprintf and sscanf in a guard that switches the locale of the calling thread alone and
 * puts the former one back on return. Formatted lengths pass through Clamp before the caller gets
 * them.
 */
#include "engine/c_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

namespace {

// Switches this thread to the "C" locale for the guard's lifetime. Should the
// locale object ever be unavailable the process locale is used as it is.
class UseCLocale {
public:
    // previous_ stays null when there is no locale object to switch to, which tells the destructor
    // to restore nothing.
    UseCLocale() : previous_(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(0)) {}
    ~UseCLocale() {
        if (previous_) {
            uselocale(previous_);
        }
    }
    UseCLocale(const UseCLocale&) = delete;
    UseCLocale& operator=(const UseCLocale&) = delete;

private:
    locale_t previous_;
};

// snprintf returns the length the whole text would need: 12 with a size of 8 gives 7, leaving room
// for the terminating null.
int Clamp(int written, std::size_t size) {
    if (written < 0) {
        return 0;
    }
    if (size == 0) {
        return 0;
    }
    return static_cast<std::size_t>(written) >= size ? static_cast<int>(size - 1) : written;
}

} // namespace

int FormatDoubleC(char* buffer, std::size_t size, const char* format, double value) {
    UseCLocale c;
    return Clamp(std::snprintf(buffer, size, format, value), size);
}

int FormatDoubleC(char* buffer, std::size_t size, const char* format, int precision, double value) {
    UseCLocale c;
    return Clamp(std::snprintf(buffer, size, format, precision, value), size);
}

double ReadDoubleC(const char* text) {
    UseCLocale c;
    double value = 0.0;
    if (std::sscanf(text, "%lf", &value) != 1) {
        return 0.0;
    }
    return value;
}
