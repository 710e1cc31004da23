#pragma once
// What a day's euro rates change in the calculator's currency table. The
// table's rates are per US dollar, so each ordinary row named in the sheet
// gets (its currency per euro) / (dollars per euro); the euro's own row gets
// euros per dollar, 1 / (dollars per euro). The dollar row is the base and
// stays 1; euro-zone rows are fixed against the euro and stay as they are;
// rows the sheet does not name stay and are listed.

#include "currency/app_settings.h"
#include "tools/velmo-rates/rate_sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace rates {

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

} // namespace rates
