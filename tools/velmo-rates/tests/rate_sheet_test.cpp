// Reading the day's euro rates from the XML file and its CSV form, and what
// makes a text no rate file or a rate file that cannot be used.

#include "tools/velmo-rates/rate_sheet.h"

#include <gtest/gtest.h>

namespace rates {
namespace {

// The nesting of the published file: an outer Cube, the day's Cube, one Cube per rate. The values
// are quoted both ways, and the prefixed elements around them have to be passed over.
constexpr std::string_view DailyXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<gesmes:Envelope xmlns:gesmes="http://www.gesmes.org/xml/2002-08-01" xmlns="http://www.ecb.int/vocabulary/2002-08-01/eurofxref">
	<gesmes:subject>Reference rates</gesmes:subject>
	<gesmes:Sender>
		<gesmes:name>European Central Bank</gesmes:name>
	</gesmes:Sender>
	<Cube>
		<Cube time='2026-12-21'>
			<Cube currency='USD' rate='1.0876'/>
			<Cube currency='JPY' rate="161.05"/>
			<Cube currency='GBP' rate='0.8561'/>
		</Cube>
	</Cube>
</gesmes:Envelope>
)";

TEST(RateSheet, TheDailyXmlGivesTheDayAndEachRate) {
    ReadResult r = ReadRateSheet(DailyXml);
    ASSERT_TRUE(r.sheet) << r.problem;
    EXPECT_EQ(r.sheet->day, "2026-12-21");
    ASSERT_EQ(r.sheet->rates.size(), 3u);
    // Rates keep the order of the file.
    EXPECT_EQ(r.sheet->rates[0].currency, "USD");
    EXPECT_DOUBLE_EQ(r.sheet->rates[0].perEuro, 1.0876);
    EXPECT_DOUBLE_EQ(r.sheet->Find("JPY")->perEuro, 161.05);
    EXPECT_DOUBLE_EQ(r.sheet->Find("GBP")->perEuro, 0.8561);
    // The rates are per euro, so the euro itself has no entry.
    EXPECT_EQ(r.sheet->Find("EUR"), nullptr);
}

TEST(RateSheet, OfSeveralDaysTheFirstAndNewestCounts) {
    ReadResult r = ReadRateSheet(
        "<Envelope><Cube><Cube time='2026-12-21'><Cube currency='USD' rate='1.10'/></Cube>"
        "<Cube time='2026-12-18'><Cube currency='USD' rate='1.05'/><Cube currency='GBP' "
        "rate='0.8'/></Cube>"
        "</Cube></Envelope>");
    ASSERT_TRUE(r.sheet) << r.problem;
    EXPECT_EQ(r.sheet->day, "2026-12-21");
    ASSERT_EQ(r.sheet->rates.size(), 1u);
    EXPECT_DOUBLE_EQ(r.sheet->rates[0].perEuro, 1.10);
}

// Each row ends in a comma, a space and CR LF, which must not count as a fourth currency. The day
// is kept as written, not turned into the XML form's 2026-12-21.
TEST(RateSheet, TheCsvFormGivesTheSame) {
    ReadResult r =
        ReadRateSheet("Date, USD, JPY, GBP, \r\n21 December 2026, 1.0876, 161.05, 0.8561, \r\n");
    ASSERT_TRUE(r.sheet) << r.problem;
    EXPECT_EQ(r.sheet->day, "21 December 2026");
    ASSERT_EQ(r.sheet->rates.size(), 3u);
    EXPECT_DOUBLE_EQ(r.sheet->Find("USD")->perEuro, 1.0876);
    EXPECT_DOUBLE_EQ(r.sheet->Find("GBP")->perEuro, 0.8561);
}

// GBP stands after the N/A, so finding it shows that the reading went on past the gap.
TEST(RateSheet, ACsvCurrencyWithoutARateIsLeftOut) {
    ReadResult r = ReadRateSheet("Date, USD, CYP, GBP\n21 December 2026, 1.10, N/A, 0.88\n");
    ASSERT_TRUE(r.sheet) << r.problem;
    EXPECT_EQ(r.sheet->Find("CYP"), nullptr);
    EXPECT_NE(r.sheet->Find("GBP"), nullptr);
}

// One text to refuse, with a part of the reason expected for it.
struct Refusal {
    const char* name;
    std::string_view text;
    std::string_view problemHas;
};

// The texts go through ReadRateSheet, so those that do not begin with '<' are judged as CSV:
// "hello world" fails there for want of a Date header. The broken XML closes its dollar Cube but
// neither of the two around it, and fails at the end of the text. In the short CSV row two fields
// meet a header of three, hence "1 rates for 2 currencies". The entity text is stopped at its
// document type, before its Cubes are read.
TEST(RateSheet, JunkMissingAndForeignTextsAreRefusedWithTheReason) {
    const Refusal cases[] = {
        {"empty", "", "not a rate file"},
        {"plain text", "hello world\n", "not a rate file"},
        {"other XML", "<html><body>rates</body></html>", "not a rate file"},
        {"broken XML", "<Cube><Cube time='x'><Cube currency='USD' rate='1.1'></Cube>",
         "not well-formed"},
        {"no day", "<Cube><Cube currency='USD' rate='1.1'/></Cube>", "not a rate file"},
        {"a day without rates", "<Cube><Cube time='2026-12-21'></Cube></Cube>", "no rates"},
        {"junk rate",
         "<Cube><Cube time='d'><Cube currency='USD' rate='1.1'/><Cube currency='GBP' "
         "rate='abc'/></Cube></Cube>",
         "GBP's rate 'abc' is not a positive number"},
        {"missing rate",
         "<Cube><Cube time='d'><Cube currency='USD' rate='1.1'/><Cube "
         "currency='GBP'/></Cube></Cube>",
         "GBP has no rate"},
        {"negative rate", "<Cube><Cube time='d'><Cube currency='USD' rate='-1.1'/></Cube></Cube>",
         "not a positive number"},
        {"zero rate", "<Cube><Cube time='d'><Cube currency='USD' rate='0'/></Cube></Cube>",
         "not a positive number"},
        {"exponent", "<Cube><Cube time='d'><Cube currency='USD' rate='1e3'/></Cube></Cube>",
         "not a positive number"},
        {"trailing junk", "<Cube><Cube time='d'><Cube currency='USD' rate='1.1x'/></Cube></Cube>",
         "not a positive number"},
        {"infinite", "<Cube><Cube time='d'><Cube currency='USD' rate='inf'/></Cube></Cube>",
         "not a positive number"},
        {"no currency", "<Cube><Cube time='d'><Cube rate='1.1'/></Cube></Cube>",
         "names no currency"},
        {"bad code", "<Cube><Cube time='d'><Cube currency='us dollar' rate='1.1'/></Cube></Cube>",
         "not a currency code"},
        {"twice",
         "<Cube><Cube time='d'><Cube currency='USD' rate='1.1'/><Cube currency='USD' "
         "rate='1.2'/></Cube></Cube>",
         "USD is given twice"},
        {"entities",
         "<!DOCTYPE x [<!ENTITY a 'aaaa'>]><Cube><Cube time='&a;'><Cube currency='USD' "
         "rate='1.1'/></Cube></Cube>",
         "document type"},
        {"CSV header only", "Date, USD, GBP\n", "no row of rates"},
        {"CSV short row", "Date, USD, GBP\n21 December 2026, 1.1\n", "1 rates for 2 currencies"},
        {"CSV junk rate", "Date, USD, GBP\n21 December 2026, 1.1, ?\n", "GBP's rate '?'"},
        {"CSV empty rate", "Date, USD, GBP\n21 December 2026, 1.1, , \n", "GBP has no rate"},
        {"CSV without Date", "USD, GBP\n1.1, 0.8\n", "not a rate file"},
    };
    for (const Refusal& c : cases) {
        // Names the case in a failure, as all of them share the lines below.
        SCOPED_TRACE(c.name);
        ReadResult r = ReadRateSheet(c.text);
        // Even where a good dollar rate was read before the bad one, no partial sheet may come
        // back.
        EXPECT_FALSE(r.sheet);
        EXPECT_NE(r.problem.find(c.problemHas), std::string::npos) << r.problem;
    }
}

} // namespace
} // namespace rates
