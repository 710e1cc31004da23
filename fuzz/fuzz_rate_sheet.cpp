// The rate file reader of velmo-rates on any bytes at all: it must not fault,
// and a sheet it accepts must hold only what an update can use: currency
// codes of three capitals, each once, with finite positive rates.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "tools/velmo-rates/rate_sheet.h"

// Undefined behaviour is a finding, not a warning.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rates::ReadResult r = rates::ReadRateSheet(text);
    if (!r.sheet) {
        if (r.problem.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (r.sheet->rates.empty())
        std::abort();
    std::set<std::string> seen;
    for (const rates::EuroRate& e : r.sheet->rates) {
        if (e.currency.size() != 3 || !seen.insert(e.currency).second)
            std::abort();
        for (char c : e.currency)
            if (c < 'A' || c > 'Z')
                std::abort();
        if (!std::isfinite(e.perEuro) || e.perEuro <= 0)
            std::abort();
    }
    return 0;
}
