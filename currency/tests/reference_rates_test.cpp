// The hand-over of a sheet from velmo-rates to a running calculator: the
// calculator plans from exactly the numbers velmo-rates read, and takes
// nothing from a file that is not whole.

#include "currency/reference_rates.h"

#include <gtest/gtest.h>

namespace rates {
namespace {

TEST(HandOver, ASheetComesBackWithTheSameNumbersToTheLastBit) {
    RateSheet sheet{"2026-12-21", {{"USD", 1.0876}, {"JPY", 160.17}, {"GBP", 0.1 + 0.2}}};
    std::optional<RateSheet> back = ReadHandOver(HandOverText(sheet));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->day, "2026-12-21");
    ASSERT_EQ(back->rates.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->rates[i].currency, sheet.rates[i].currency);
        EXPECT_EQ(back->rates[i].perEuro, sheet.rates[i].perEuro);
    }
}

TEST(HandOver, AnythingButAWholeHandOverIsRefused) {
    const std::string good = HandOverText(RateSheet{"d", {{"USD", 1.1}, {"GBP", 0.88}}});
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),      // cut before its last line's end
        good.substr(0, good.find("USD")),     // no rates
        "something else 1\nday d\nUSD 1.1\n", // not a hand-over
        good + "GBP 0.9\n",                   // a currency twice
        good + "usd 1.2\n",                   // not a code
        good + "CHF -1\n",                    // not a rate
        good + "CHF 0.93x\n",
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(ReadHandOver(text)) << text;
    EXPECT_TRUE(ReadHandOver(good));
}

} // namespace
} // namespace rates
