#pragma once
// The order of the currency list's rows when a column header is tapped.

#include "currency/app_settings.h"

// Sort parameters: the column tapped.
constexpr int SortByCountry = 0;
constexpr int SortByCurrency = 1;
constexpr int SortBySymbol = 2;
constexpr int SortByRate = 3;

// <0, 0 or >0 as a sorts before, with or after b. The texts compare without
// regard to case; the rate column compares the stored Rate (an EC row's rate
// against the euro, not the dollar rate the column shows). Any other column,
// or a missing row, compares equal.
int CompareCurrencyRows(const CurrencyRecord* a, const CurrencyRecord* b, int column);
