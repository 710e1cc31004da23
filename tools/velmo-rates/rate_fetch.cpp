/*
 * Downloads the rate file with libcurl and turns the outcome into a body, "not modified" or a
 * sentence for the user. FetchRates checks the address before anything is sent, and
 * IsLoopbackAddress decides whether plain http and a test's own certificate authority are allowed.
 * During the transfer TakeHeader and TakeBody fill one Received, which FetchRates reads only after
 * curl_easy_perform has returned. Transport errors are put into words by Reason; HTTP statuses are
 * handled separately afterwards.
 */
#include "tools/velmo-rates/rate_fetch.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <memory>
#include <string_view>

namespace rates {

namespace {

// What one transfer has collected, handed to both callbacks as their user pointer. `tooLarge`
// records that TakeBody itself stopped the transfer, which libcurl would otherwise report as a
// plain write error.
struct Received {
    std::string body;
    std::string etag;
    std::string lastModified;
    bool tooLarge = false;
};

// The limit is tested before appending, so the body holds at most LargestFetched bytes even when
// the server announced no length. Returning fewer bytes than were offered makes libcurl stop with
// CURLE_WRITE_ERROR.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& r = *static_cast<Received*>(user);
    const std::size_t n = size * count;
    if (r.body.size() + n > LargestFetched) {
        r.tooLarge = true;
        return 0; // ends the transfer
    }
    r.body.append(data, n);
    return n;
}

// Returns a view into the caller's data, so the result has to be copied before that buffer goes;
// TakeHeader does so at once.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.remove_suffix(1);
    return s;
}

// Only `s` is folded to lower case, so the prefix must be given in lower case. Header names may
// come in either case, and folding ASCII by hand keeps the locale out of it.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// libcurl calls this once for each complete header line, without a closing null, hence the view
// with an explicit length. The offsets 5 and 14 are the lengths of "etag:" and "last-modified:".
// Every line must be reported as fully consumed, or the transfer would be aborted.
std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& r = *static_cast<Received*>(user);
    std::string_view line(data, size * count);
    // A redirect's headers come first; only the last answer's count.
    if (line.rfind("HTTP/", 0) == 0) {
        r.etag.clear();
        r.lastModified.clear();
    } else if (StartsWithNoCase(line, "etag:")) {
        r.etag = std::string(Trim(line.substr(5)));
    } else if (StartsWithNoCase(line, "last-modified:")) {
        r.lastModified = std::string(Trim(line.substr(14)));
    }
    return size * count;
}

// Common failures get a fixed sentence, and libcurl's own detail is added where the cause varies,
// as with certificates. Codes without a case end in the general message.
std::string Reason(CURLcode code, const Received& r, const char* detail) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "the server's name could not be looked up (DNS; offline?)";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "the proxy's name could not be looked up (DNS; offline?)";
    case CURLE_COULDNT_CONNECT:
        return "the server refused the connection or cannot be reached";
    case CURLE_OPERATION_TIMEDOUT:
        return "the server did not answer in time (timeout)";
    case CURLE_PEER_FAILED_VERIFICATION:
        return std::string("the server's TLS certificate is not trusted (") + detail + ")";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return std::string("the TLS connection failed (") + detail + ")";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "the server sent it to an address that is not https, which is refused";
    case CURLE_TOO_MANY_REDIRECTS:
        return "the server redirected too many times";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "the download broke off before the whole file came (damaged file)";
    case CURLE_FILESIZE_EXCEEDED:
        return "the file is larger than a rate file can be";
    // Without the flag the write error did not come from the size limit, so it falls through to
    // the general message.
    case CURLE_WRITE_ERROR:
        if (r.tooLarge)
            return "the file is larger than a rate file can be";
        break;
    default:
        break;
    }
    return std::string("the download failed (") + detail + ")";
}

// Used as a function-local static, so libcurl is set up at the first call and torn down at exit.
// Two functions each have their own; libcurl expects one cleanup for each init, so the pairs
// balance.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// These deleters let the early returns release libcurl's objects without cleanup code of their
// own.
struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

} // namespace

// Gives two answers: a non-empty `problem` means that the address cannot be used at all; otherwise
// the result tells whether it names this machine. A false result alone therefore does not mean a
// bad address.
bool IsLoopbackAddress(const std::string& url, std::string& problem) {
    static CurlGlobal global;
    std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    char* scheme = nullptr;
    char* host = nullptr;
    // The host is asked for last, so on any failure here at most `scheme` has been allocated, and
    // curl_free accepts null.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        curl_free(scheme);
        problem = "'" + url + "' is not an http or https address";
        return false;
    }
    std::string s(scheme), h(host);
    curl_free(scheme);
    curl_free(host);
    if (s != "https" && s != "http") {
        problem = "'" + url + "' is not an http or https address";
        return false;
    }
    // Cleared because FetchRates takes an empty `problem` as the sign of a usable address,
    // whatever the caller's string held before.
    problem.clear();
    // A name that merely starts with "127." may be anywhere; an address is not.
    in_addr v4{};
    // The whole 127 block counts, not just one address: 0x7F000001 shifted right by 24 is 127. An
    // IPv6 host comes from the URL parser with its brackets, so they are part of the comparison.
    return h == "localhost" || h == "[::1]" ||
           (::inet_pton(AF_INET, h.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127);
}

// Each check returns before a handle exists, so a refused request causes no network traffic.
FetchResult FetchRates(const FetchRequest& request) {
    static CurlGlobal global;
    FetchResult result;
    std::string problem;
    const bool loopback = IsLoopbackAddress(request.url, problem);
    if (!problem.empty()) {
        result.problem = problem;
        return result;
    }
    if (!loopback && request.url.rfind("https:", 0) != 0) {
        result.problem = "plain http is taken from this machine's own address only; the rates "
                         "come over https";
        return result;
    }
    if (!request.testAuthority.empty() && !loopback) {
        result.problem = "a test's certificate authority is for a server on this machine only";
        return result;
    }
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.problem = "libcurl could not start";
        return result;
    }
    Received r;
    // Starts empty, so after a failure the first character tells whether libcurl wrote a message;
    // if not, the general text for the code is used.
    char detail[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
    // Redirects may lead only to https, even when the first address was plain http on this
    // machine.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.testAuthority.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, request.testAuthority.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // Lets libcurl give up early when the server announces too large a size; the test in TakeBody
    // also covers an unannounced one.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(LargestFetched));
    // Keeps libcurl from using signals for its timeouts, which could disturb other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "velmo-rates");
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
    // Declared outside the condition because libcurl does not copy the list; it has to live until
    // the transfer is over.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (!request.etag.empty())
        headers.reset(curl_slist_append(nullptr, ("If-None-Match: " + request.etag).c_str()));
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (!request.lastModified.empty()) {
        // A date that cannot be parsed gives -1, and the request then goes out without the time
        // condition.
        time_t when = curl_getdate(request.lastModified.c_str(), nullptr);
        if (when > 0) {
            curl_easy_setopt(c, CURLOPT_TIMECONDITION, long(CURL_TIMECOND_IFMODSINCE));
            curl_easy_setopt(c, CURLOPT_TIMEVALUE_LARGE, curl_off_t(when));
        }
    }

    CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error such as 404 is not a libcurl error here, so it passes this test and is caught
    // by the status checks below.
    if (code != CURLE_OK) {
        result.problem = Reason(code, r, detail[0] != 0 ? detail : curl_easy_strerror(code));
        return result;
    }
    // A 304 carries no file, so body and validators stay unset in the result and the caller has to
    // go on with its cached copy.
    if (status == 304) {
        result.outcome = FetchOutcome::NotModified;
        return result;
    }
    if (status != 200) {
        result.problem = "the server answered HTTP " + std::to_string(status);
        return result;
    }
    result.outcome = FetchOutcome::Fetched;
    // Either validator may be empty here if the last answer did not send it; a later request then
    // leaves out that condition.
    result.body = std::move(r.body);
    result.etag = std::move(r.etag);
    result.lastModified = std::move(r.lastModified);
    return result;
}

} // namespace rates
