#pragma once
// What the tax page keeps when the settings window's ok is tapped: the tax
// rate, and the rates typed for the two chosen currencies.

#include <string_view>

#include "currency/app_settings.h"

// Characters of a field's text that are read.
constexpr int TaxPageFieldChars = 99;

// Each text that holds a number replaces its value; one without keeps it. The
// rate of a chosen EC row is never taken (its field only shows it). When both
// chosen currencies are one row, the second field's rate is the one kept.
void StoreTaxPage(AppSettings& settings, std::u16string_view taxText, std::u16string_view rate1Text,
                  std::u16string_view rate2Text);
