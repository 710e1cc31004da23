#pragma once
// Numbers as the settings pages show and read them: rates and the tax rate
// with four decimals, and the number a field's text starts with.

#include <string>
#include <string_view>

#include "currency/app_settings.h"

// "%.4lf": 1.1334 shows as 1.1334, 15.59592402 as 15.5959.
std::u16string FormatFourDecimals(double value);

// The number the text starts with, read as "%lf" reads it (white space, a sign,
// digits, a point, an exponent). False when the text holds no number, and also
// for a number without a finite value ("inf", "nan", 1e999), which the
// calculator could not compute with; value is then left as it was.
bool ReadFieldNumber(std::u16string_view text, double& value);

// A row's rate against the US dollar, for a record that need not be in the
// table yet (the editor's buffer): an EC record through the euro row.
double EffectiveRate(const AppSettings& settings, const CurrencyRecord& record);
