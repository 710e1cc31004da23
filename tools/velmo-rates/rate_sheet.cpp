/*
 * Turns the text of a rate file into a RateSheet, or into one line saying why it cannot.
 * ReadRateSheet looks at the first character that is not blank and hands the text to the XML or
 * the CSV reader. Both put their rates through Take, so a bad code, a repeated currency or a bad
 * number is refused in the same words in either form. The XML reader is a set of expat callbacks
 * that share one XmlReading and stop the parse at the first problem; the CSV reader looks no
 * further than the newest row.
 */
#include "tools/velmo-rates/rate_sheet.h"

#include <expat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace rates {

namespace {

ReadResult Refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

// The result is a view into the caller's text and lives no longer than it. A line feed is not
// stripped, but a carriage return is, which is how CR LF rows lose their ending.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A rate is a plain positive decimal number ("1.0876"), read the same in
// every locale; anything else in its place is not a rate.
std::optional<double> RateValue(std::string_view s) {
    // from_chars would take "-1.1", "inf" or "nan", so the first character has to be a digit or a
    // point.
    if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '.'))
        return std::nullopt;
    double v = 0;
    // With the fixed format the reading of "1e3" stops at the e, and the check on end below then
    // refuses it, as it does "1.1x".
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

// Adds one currency's rate; the problem when it cannot be taken.
std::optional<std::string> Take(RateSheet& sheet, std::string_view currency,
                                std::string_view rate) {
    if (!IsCurrencyCode(currency))
        return "'" + std::string(currency) + "' is not a currency code";
    // Looked up before the rate is read, so a second USD is reported as a repeat even when its
    // rate is junk too.
    if (sheet.Find(currency) != nullptr)
        return std::string(currency) + " is given twice";
    std::optional<double> value = RateValue(rate);
    if (!value)
        return rate.empty() ? std::string(currency) + " has no rate"
                            : std::string(currency) + "'s rate '" + std::string(rate) +
                                  "' is not a positive number";
    sheet.rates.push_back(EuroRate{std::string(currency), *value});
    return std::nullopt;
}

// ---- XML ------------------------------------------------------------------

struct XmlReading {
    XML_Parser parser = nullptr;
    RateSheet sheet;
    // Counts every open element, not just Cubes, so the root is at depth 1.
    int depth = 0;
    // The depth of the first Cube with a time: its Cubes are the day's rates.
    int dayDepth = 0;
    bool dayDone = false;
    bool sawCube = false;
    std::string problem;
};

const char* Attribute(const char** attributes, const char* name) {
    for (int i = 0; attributes[i] != nullptr; i += 2)
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return nullptr;
}

// Keeps the first problem and aborts the parse, which makes XML_Parse return an error; ReadRateXml
// therefore looks at problem before it blames the syntax.
void Fail(XmlReading& r, std::string problem) {
    if (r.problem.empty())
        r.problem = std::move(problem);
    XML_StopParser(r.parser, XML_FALSE);
}

void XMLCALL StartElement(void* data, const char* name, const char** attributes) {
    auto& r = *static_cast<XmlReading*>(data);
    ++r.depth;
    if (std::strcmp(name, "Cube") != 0)
        return;
    r.sawCube = true;
    if (r.dayDone)
        return;
    // The outer Cube has no time and leaves dayDepth at 0, so the next one is tried. In the daily
    // file the envelope is at 1, the outer Cube at 2, the day at 3 and its rates at 4.
    if (r.dayDepth == 0) {
        if (const char* time = Attribute(attributes, "time")) {
            r.dayDepth = r.depth;
            r.sheet.day = time;
        }
        return;
    }
    if (r.depth != r.dayDepth + 1)
        return;
    const char* currency = Attribute(attributes, "currency");
    const char* rate = Attribute(attributes, "rate");
    if (currency == nullptr) {
        Fail(r, "a rate of " + r.sheet.day + " names no currency");
        return;
    }
    if (auto problem = Take(r.sheet, currency, rate != nullptr ? Trimmed(rate) : ""))
        Fail(r, *problem);
}

void XMLCALL EndElement(void* data, const char*) {
    auto& r = *static_cast<XmlReading*>(data);
    // Compared before the count goes down, while depth is still that of the closing element.
    // dayDepth keeps its value, as the proof that a day was found.
    if (r.dayDepth != 0 && r.depth == r.dayDepth)
        r.dayDone = true;
    --r.depth;
}

// A rate file has no use for a document type; one with entities could make
// a small file expand without end.
void XMLCALL StartDoctype(void* data, const char*, const char*, const char*, int) {
    Fail(*static_cast<XmlReading*>(data),
         "the file declares a document type, which a rate file does not");
}

} // namespace

ReadResult ReadRateXml(std::string_view text) {
    if (text.size() > std::size_t(std::numeric_limits<int>::max()))
        return Refused("the file is too large for a rate file");
    XmlReading r;
    r.parser = XML_ParserCreate("UTF-8");
    if (r.parser == nullptr)
        return Refused("out of memory");
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, StartElement, EndElement);
    XML_SetStartDoctypeDeclHandler(r.parser, StartDoctype);
    // XML_TRUE marks this as the last piece, so a file cut short is an error and not a wait for
    // more.
    XML_Status status = XML_Parse(r.parser, text.data(), int(text.size()), XML_TRUE);
    std::string syntax;
    // Read while the parser still exists; it is freed just below.
    if (status == XML_STATUS_ERROR && r.problem.empty())
        syntax = "not well-formed XML (line " + std::to_string(XML_GetCurrentLineNumber(r.parser)) +
                 ": " + XML_ErrorString(XML_GetErrorCode(r.parser)) + ")";
    XML_ParserFree(r.parser);
    if (!r.problem.empty())
        return Refused(r.problem);
    if (!syntax.empty())
        return Refused("not a rate file: " + syntax);
    if (!r.sawCube || r.dayDepth == 0)
        return Refused("not a rate file: no Cube element with the day's time");
    if (r.sheet.rates.empty())
        return Refused("the rate file gives no rates for " + r.sheet.day);
    return {std::move(r.sheet), {}};
}

ReadResult ReadRateCsv(std::string_view text) {
    // Takes the next line that is not blank off the front of text; the last line may lack its line
    // feed.
    auto nextLine = [&text]() -> std::optional<std::string_view> {
        while (!text.empty()) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (!Trimmed(line).empty())
                return line;
        }
        return std::nullopt;
    };
    // "Date, USD, GBP, " splits into four, of which the empty last is dropped. Just one is, so "21
    // December 2026, 1.1, , " keeps an empty third field and GBP is said to have no rate.
    auto fields = [](std::string_view line) {
        std::vector<std::string_view> out;
        for (;;) {
            std::size_t comma = line.find(',');
            out.push_back(Trimmed(line.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            line.remove_prefix(comma + 1);
        }
        // The published form ends each row with a comma.
        if (out.size() > 1 && out.back().empty())
            out.pop_back();
        return out;
    };

    std::optional<std::string_view> header = nextLine();
    std::vector<std::string_view> codes =
        header ? fields(*header) : std::vector<std::string_view>{};
    if (codes.empty() || codes[0] != "Date" || codes.size() < 2)
        return Refused("not a rate file: the first row is not 'Date' followed by currency codes");
    std::optional<std::string_view> newest = nextLine();
    if (!newest)
        return Refused("the rate file has no row of rates");
    std::vector<std::string_view> values = fields(*newest);
    if (values.size() != codes.size())
        return Refused("the row of " + std::string(values.empty() ? "" : values[0]) + " has " +
                       std::to_string(values.size() - 1) + " rates for " +
                       std::to_string(codes.size() - 1) + " currencies");
    RateSheet sheet;
    sheet.day = std::string(values[0]);
    for (std::size_t i = 1; i < codes.size(); ++i) {
        // The code is checked here too, so that N/A under a bad code reaches Take and is refused.
        if (values[i] == "N/A" && IsCurrencyCode(codes[i]))
            continue;
        if (auto problem = Take(sheet, codes[i], values[i]))
            return Refused(*problem);
    }
    if (sheet.rates.empty())
        return Refused("the rate file gives no rates for " + sheet.day);
    return {std::move(sheet), {}};
}

ReadResult ReadRateSheet(std::string_view text) {
    // A UTF-8 byte-order mark, which some tools put first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Trimmed stops at a line feed, so blank lines in front are taken off in turn. start only
    // picks the reader; the text itself is passed on, and line numbers in a problem count from its
    // first line.
    std::string_view start = Trimmed(text);
    while (!start.empty() && start.front() == '\n')
        start = Trimmed(start.substr(1));
    if (!start.empty() && start.front() == '<')
        return ReadRateXml(text);
    return ReadRateCsv(text);
}

} // namespace rates
