/*
 * Turns a sheet of euro rates into per-dollar rates for the currency table, and reads such a sheet
 * back from hand-over text. PlanUpdate only reads the settings and collects row numbers with their
 * new rates; ApplyUpdate does the writing, so a refused sheet leaves the table untouched. Because
 * a plan names rows by number, it has to be applied before rows of that table are removed or
 * reordered. ReadHandOver gives a sheet only when its lines parse, else nothing.
 */
#include "currency/reference_rates.h"

#include "platform/kernel/utf.h"

#include <charconv>
#include <cmath>

namespace rates {

namespace {

// The settings file keeps rates with six decimals; a smaller one would come
// back as 0, which converts everything to nothing.
constexpr double SmallestKeptRate = 0.0000005;

PlanResult Refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

} // namespace

PlanResult PlanUpdate(const AppSettings& settings, const RateSheet& sheet) {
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
            // With 1.0876 dollars per euro this gives about 0.9195. The euro row is tested before
            // IsEC, so it gets its rate even when flagged as an EC row.
            rate = 1.0 / dollar->perEuro;
        } else if (row.IsEC != 0) {
            plan.euroZone.push_back(i);
            continue;
        } else if (const EuroRate* named = sheet.Find(ce::Utf16ToUtf8(FieldText(row.Symbol)))) {
            // The euro cancels out: 160.17 yen and 1.0876 dollars per euro give about 147.27 yen
            // per dollar.
            rate = named->perEuro / dollar->perEuro;
        }
        if (!rate) {
            plan.notInSheet.push_back(i);
            continue;
        }
        // One rate below the limit refuses the whole sheet, so a table is never updated in part.
        if (*rate < SmallestKeptRate)
            return Refused(
                ce::Utf16ToUtf8(FieldText(row.Symbol)) +
                " would be less than 0.000001 per dollar, which the settings file cannot keep");
        plan.changes.push_back(RowChange{i, row.Rate, *rate});
    }
    return {std::move(plan), {}};
}

void ApplyUpdate(const UpdatePlan& plan, AppSettings& settings) {
    for (const RowChange& c : plan.changes)
        settings.Currencies.Rows[c.row].Rate = c.newRate;
}

// The pointer leads into rates and is good only until that vector changes.
const EuroRate* RateSheet::Find(std::string_view currency) const {
    for (const EuroRate& r : rates)
        if (r.currency == currency)
            return &r;
    return nullptr;
}

namespace {

// Eight lowercase hex digits, padded on the left: 42 becomes "0000002a". A 32-bit number has at
// most eight, so to_chars cannot run out of room.
std::u16string HexName(const char16_t* prefix, std::uint32_t number, const char16_t* suffix) {
    char digits[9] = {0};
    auto [end, error] = std::to_chars(digits, digits + 8, number, 16);
    (void)error;
    std::u16string name(prefix);
    for (std::size_t pad = std::size_t(end - digits); pad < 8; ++pad)
        name += u'0';
    for (const char* c = digits; c != end; ++c)
        name += char16_t(*c);
    return name + suffix;
}

} // namespace

bool IsCurrencyCode(std::string_view s) {
    if (s.size() != 3)
        return false;
    for (char c : s)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

std::u16string HandOverFileName(std::uint32_t number) {
    return HexName(u"velmoRates-", number, u".new");
}

std::u16string RefusedHandOverFileName(std::uint32_t number) {
    return HexName(u"velmoRates-", number, u".refused");
}

std::optional<RateSheet> ReadHandOver(std::string_view text) {
    if (text.size() > LargestHandOver)
        return std::nullopt;
    RateSheet sheet;
    bool headed = false, dated = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt; // cut short
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!headed) {
            if (line != HandOverHeading)
                return std::nullopt;
            headed = true;
        } else if (!dated) {
            if (line.substr(0, 4) != "day ")
                return std::nullopt;
            sheet.day = std::string(line.substr(4));
            dated = true;
        } else {
            std::string_view code = line.substr(0, 3);
            double v = 0;
            const char* first = line.data() + 4;
            const char* last = line.data() + line.size();
            // The length is tested first, since line[3] may only be read in a longer line; 5 is
            // the code, the space and one digit.
            if (line.size() < 5 || !IsCurrencyCode(code) || line[3] != ' ' ||
                sheet.Find(code) != nullptr)
                return std::nullopt;
            auto [stop, error] = std::from_chars(first, last, v);
            // from_chars stops at the first character that does not fit, so "0.93x" leaves stop
            // short of last. It also accepts "inf" and "nan", hence isfinite. Zero is refused
            // because PlanUpdate divides by the USD rate.
            if (error != std::errc() || stop != last || !std::isfinite(v) || v <= 0)
                return std::nullopt;
            sheet.rates.push_back(EuroRate{std::string(code), v});
        }
    }
    if (!dated || sheet.rates.empty())
        return std::nullopt;
    return sheet;
}

} // namespace rates
