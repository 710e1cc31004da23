/*
 * Turns a day's euro rates into new per-dollar rates for the currency table in two steps.
 * PlanUpdate only reads the settings; it either refuses the sheet as a whole or sorts the rows
 * other than the dollar's into changes, euro-zone rows and rows the sheet does not name.
 * ApplyUpdate then writes the changes by row index, so the table must keep its row order between
 * the two calls.
 */
#include "tools/velmo-rates/rate_update.h"

#include "platform/kernel/utf.h"

namespace rates {

namespace {

// The settings file keeps rates with six decimals; a smaller one would come
// back as 0, which converts everything to nothing.
constexpr double SmallestKeptRate = 0.0000005;

PlanResult Refused(std::string problem)
{
    return {std::nullopt, std::move(problem)};
}

} // namespace

PlanResult PlanUpdate(const AppSettings& settings, const RateSheet& sheet)
{
    const EuroRate* dollar = sheet.Find("USD");
    if (dollar == nullptr)
        return Refused("the rate file has no USD rate, which every rate here is against");
    const int rows = settings.Currencies.Count;
    if (settings.EuroIndex < 0 || settings.EuroIndex >= rows || settings.DollarIndex < 0 ||
        settings.DollarIndex >= rows)
        return Refused("the currency table has no euro and dollar rows");

    UpdatePlan plan;
    for (int i = 0; i < rows; ++i) {
        const CurrencyRecord& row = settings.Currencies.Rows[i];
        if (i == settings.DollarIndex)
            continue;
        std::optional<double> rate;
        if (i == settings.EuroIndex) {
            rate = 1.0 / dollar->perEuro;
        } else if (row.IsEC != 0) {
            plan.euroZone.push_back(i);
            continue;
        } else if (const EuroRate* named = sheet.Find(ce::Utf16ToUtf8(FieldText(row.Symbol)))) {
            // With 1.10 dollars and 0.88 pounds per euro this gives 0.88 / 1.10 = 0.8 pounds per
            // dollar.
            rate = named->perEuro / dollar->perEuro;
        }
        if (!rate) {
            plan.notInSheet.push_back(i);
            continue;
        }
        // The limit is half of the sixth decimal, below which a rate rounds to zero. One such row
        // drops the whole plan, with the changes collected so far.
        if (*rate < SmallestKeptRate)
            return Refused(ce::Utf16ToUtf8(FieldText(row.Symbol)) +
                           " would be less than 0.000001 per dollar, which the settings file cannot keep");
        plan.changes.push_back(RowChange{i, row.Rate, *rate});
    }
    return {std::move(plan), {}};
}

void ApplyUpdate(const UpdatePlan& plan, AppSettings& settings)
{
    for (const RowChange& c : plan.changes)
        settings.Currencies.Rows[c.row].Rate = c.newRate;
}

} // namespace rates
