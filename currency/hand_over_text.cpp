// The writing side of the hand-over, in a file of its own: the shortest
// round-trip form of a double (std::to_chars) brings the C++ library's large
// formatting tables, which only velmo-rates, the writer, needs to carry; the
// calculator only reads hand-overs.

#include "currency/reference_rates.h"

#include <charconv>

namespace rates {

std::string HandOverText(const RateSheet& sheet) {
    std::string text(HandOverHeading);
    text += "\nday " + sheet.day + "\n";
    for (const EuroRate& r : sheet.rates) {
        char number[64];
        auto [end, error] = std::to_chars(number, number + sizeof number, r.perEuro);
        (void)error;
        text += r.currency + " " + std::string(number, end) + "\n";
    }
    return text;
}

} // namespace rates
