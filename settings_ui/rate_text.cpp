#include "settings_ui/rate_text.h"

#include <cmath>

#include "engine/c_locale.h"
#include "storage/settings_format.h"

std::u16string FormatFourDecimals(double value) {
    // The largest double takes 309 digits before the point.
    char buffer[400];
    const int n = FormatDoubleC(buffer, sizeof buffer, "%.4lf", value);
    std::u16string text;
    for (int i = 0; i < n; ++i)
        text += static_cast<char16_t>(buffer[i]);
    return text;
}

bool ReadFieldNumber(std::u16string_view text, double& value) {
    std::size_t pos = 0;
    double read = 0.0;
    if (!settings_format::ScanDouble(text, pos, read) || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

double EffectiveRate(const AppSettings& settings, const CurrencyRecord& record) {
    if (record.IsEC == 0)
        return record.Rate;
    if (!settings.IsRow(settings.EuroIndex))
        return 0.0;
    return settings.Currencies.Rows[settings.EuroIndex].Rate * record.Rate;
}
