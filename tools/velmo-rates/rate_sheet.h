#pragma once
// The euro foreign-exchange reference rates a central bank publishes each
// working day: for one day, how many units of each currency one euro buys.
// Read from the daily XML file (Cube elements: a Cube with the day's time
// around one Cube per currency with its rate) or from its CSV form (a "Date"
// header row of currency codes, then one row per day, newest first).

#include "currency/reference_rates.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rates {

// The sheet, or why the text is not one: not a rate file at all, or a rate
// file with a rate missing or not a positive number, or a currency twice.
// A currency the file marks as having no rate ("N/A" in the CSV form) is
// left out of the sheet.
struct ReadResult {
    std::optional<RateSheet> sheet;
    std::string problem;
};

ReadResult ReadRateSheet(std::string_view text);
ReadResult ReadRateXml(std::string_view text);
ReadResult ReadRateCsv(std::string_view text);

} // namespace rates
