#pragma once
// A day's euro foreign-exchange reference rates (for one day, how many units
// of each currency one euro buys) and what they change in the calculator's
// currency table. The table's rates are per US dollar, so each ordinary row
// named in the sheet gets (its currency per euro) / (dollars per euro); the
// euro's own row gets euros per dollar, 1 / (dollars per euro). The dollar row
// is the base and stays 1; euro-zone rows are fixed against the euro and stay
// as they are; rows the sheet does not name stay and are listed.
//
// velmo-rates and a running calculator both put a sheet into a table with
// this one rule, so a table updated either way holds the same rates.

#include "currency/app_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rates {

struct EuroRate {
    std::string currency; // ISO code, three capital letters
    double perEuro = 0;   // units of the currency for one euro
};

struct RateSheet {
    std::string day; // as the file gives it
    std::vector<EuroRate> rates;

    const EuroRate* Find(std::string_view currency) const;
};

struct RowChange {
    int row = 0;
    double oldRate = 0;
    double newRate = 0;
};

struct UpdatePlan {
    std::vector<RowChange> changes; // in table order
    std::vector<int> notInSheet;    // ordinary rows the sheet does not name
    std::vector<int> euroZone;      // rows fixed against the euro, kept
};

struct PlanResult {
    std::optional<UpdatePlan> plan;
    std::string problem;
};

// The plan, or why the sheet cannot update this table (it has no dollar
// rate, or a rate too small to be kept in the file's six decimals).
PlanResult PlanUpdate(const AppSettings& settings, const RateSheet& sheet);

// Puts the plan's new rates into the table; nothing else changes.
void ApplyUpdate(const UpdatePlan& plan, AppSettings& settings);

// A sheet handed from velmo-rates to a running calculator, as a file beside
// its settings file. Posted messages carry numbers only, so the message names
// the file by a number: the file is HandOverFileName(number). The text is the
// sheet exactly (each rate in the shortest form that reads back the same
// double), so the calculator plans from the same numbers velmo-rates read.
constexpr std::size_t LargestHandOver = 64 * 1024;
// The first line of a hand-over, naming its form.
constexpr std::string_view HandOverHeading = "velmo-rates hand-over 1";
std::u16string HandOverFileName(std::uint32_t number);
// The name a calculator gives a hand-over it cannot put into its table, so
// that velmo-rates learns it was refused rather than taken.
std::u16string RefusedHandOverFileName(std::uint32_t number);
std::string HandOverText(const RateSheet& sheet);
std::optional<RateSheet> ReadHandOver(std::string_view text);

// Three capital letters, as the bank names a currency ("GBP").
bool IsCurrencyCode(std::string_view s);

} // namespace rates
