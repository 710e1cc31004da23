#pragma once
// Downloading the day's rate file over HTTPS with libcurl, verified against
// the system's certificates. Plain http is taken only from this machine's own
// loopback address (where nothing travels a network), and a redirect only to
// https.

#include <cstddef>
#include <string>

namespace rates {

constexpr const char* DailyRatesUrl =
    "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml";
constexpr std::size_t LargestFetched = 1 << 20;

struct FetchRequest {
    std::string url;
    // From the last good download of the same address, so that an unchanged
    // file is not sent again.
    std::string etag;
    std::string lastModified;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // A certificate authority to trust instead of the system's; only with a
    // loopback address, for a test's own server.
    std::string testAuthority;
};

enum class FetchOutcome { Fetched, NotModified, Failed };

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::Failed;
    std::string body;
    std::string etag;
    std::string lastModified;
    std::string problem; // one line, when Failed
};

FetchResult FetchRates(const FetchRequest& request);

// Whether the address names this machine (127.0.0.0/8, ::1, localhost); empty
// problem when it is a usable http(s) address at all.
bool IsLoopbackAddress(const std::string& url, std::string& problem);

} // namespace rates
