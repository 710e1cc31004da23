/*
 * Stores the downloaded rate file and two small text records in a per-user cache folder, and does
 * the date arithmetic for judging how old the rates are. Reads go through ReadSmall and writes
 * through Replace, so a reader meets either the old or the new content of a file. Records are "key
 * value" lines, built with OneLine and taken apart with Value and Number. A file that cannot be
 * read, or a record without its main key, counts as absent.
 */
#include "tools/velmo-rates/rate_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rates {

namespace {

constexpr const char* RateFileName = "eurofxref.xml";
constexpr const char* FetchRecordName = "eurofxref.info";
constexpr const char* TableRecordName = "rates-in-table.info";
// 1048576 bytes; a larger file is treated as if it were not there.
constexpr std::size_t LargestCached = 1 << 20;

// Opens first and then checks the open descriptor, so the file that is checked is the file that is
// read. O_NONBLOCK keeps the open from hanging on a FIFO, which the regular-file test then
// rejects, and O_NOFOLLOW refuses a symbolic link.
std::optional<std::string> ReadSmall(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= LargestCached) {
        std::string bytes;
        char buffer[8192];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, std::size_t(n));
        // Zero means the end of the file was reached. A read error leaves `text` empty, so half a
        // file is not passed on.
        if (n == 0)
            text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

// A scratch file of its own beside the target, renamed over it once whole.
bool Replace(const std::string& folder, const char* name, const std::string& bytes) {
    // The scratch file lies in the target's own folder because rename replaces a file in one step
    // only within one filesystem.
    std::string scratch = folder + "/." + name + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable copy that ends in a
    // null.
    std::vector<char> buffer(scratch.begin(), scratch.end());
    buffer.push_back('\0');
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    scratch = buffer.data();
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes; the loop then goes on from `done`. A result of
        // zero counts as a failure, or the loop could spin without end.
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    // Synced before the rename, so that after a crash the final name does not stand for content
    // that never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(scratch.c_str(), (folder + "/" + name).c_str()) == 0;
    if (!ok)
        ::unlink(scratch.c_str());
    return ok;
}

// "key value" lines.
std::optional<std::string> Value(const std::string& text, const std::string& key) {
    // The first line with the key wins. The space belongs to the match, so "etag" does not match a
    // longer key, and a line with nothing after the space gives an empty string, not a missing
    // value.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    return std::nullopt;
}

// A line break inside a value would start a new record line: "a\nfetched 9" has to be stored as "a
// fetched 9".
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// A missing value and one that does not start with a number both give 0.
std::int64_t Number(const std::optional<std::string>& s) {
    return s ? std::strtoll(s->c_str(), nullptr, 10) : 0;
}

// Days since 1970-01-01 of a civil date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the year's end. 1970-01-01 becomes year
    // 1969, era 4, year of era 369, day of year 306 and day of era 135080; 4 * 146097 + 135080 -
    // 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

} // namespace

std::string CacheFolder(bool make) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        return {};
    // Results are ignored because the folders usually exist already. A real failure shows when a
    // file in them cannot be opened.
    if (make) {
        ::mkdir(base.c_str(), 0700);
        ::mkdir((base + "/velmo").c_str(), 0700);
    }
    return base + "/velmo";
}

std::optional<FetchRecord> ReadFetchRecord(const std::string& folder) {
    std::optional<std::string> text = ReadSmall(folder + "/" + FetchRecordName);
    if (!text)
        return std::nullopt;
    FetchRecord r;
    r.url = Value(*text, "url").value_or("");
    r.etag = Value(*text, "etag").value_or("");
    r.lastModified = Value(*text, "last-modified").value_or("");
    r.fetched = Number(Value(*text, "fetched"));
    if (r.url.empty())
        return std::nullopt;
    return r;
}

std::optional<std::string> ReadCachedRateFile(const std::string& folder) {
    return ReadSmall(folder + "/" + RateFileName);
}

bool WriteFetched(const std::string& folder, const FetchRecord& record, const std::string& body) {
    std::string text = "url " + OneLine(record.url) + "\n" + "etag " + OneLine(record.etag) + "\n" +
                       "last-modified " + OneLine(record.lastModified) + "\n" + "fetched " +
                       std::to_string(record.fetched) + "\n";
    // The body goes first. If the record went first and the body then failed, new validators would
    // stand beside the old file, and the server would answer "unchanged" for content that is not
    // here.
    return Replace(folder, RateFileName, body) && Replace(folder, FetchRecordName, text);
}

std::optional<TableRecord> ReadTableRecord(const std::string& folder) {
    std::optional<std::string> text = ReadSmall(folder + "/" + TableRecordName);
    if (!text)
        return std::nullopt;
    TableRecord r;
    r.day = Value(*text, "day").value_or("");
    r.source = Value(*text, "source").value_or("");
    r.settings = Value(*text, "settings").value_or("");
    r.imported = Number(Value(*text, "imported"));
    if (r.day.empty())
        return std::nullopt;
    return r;
}

bool WriteTableRecord(const std::string& folder, const TableRecord& record) {
    std::string text = "day " + OneLine(record.day) + "\n" + "source " + OneLine(record.source) +
                       "\n" + "settings " + OneLine(record.settings) + "\n" + "imported " +
                       std::to_string(record.imported) + "\n";
    return Replace(folder, TableRecordName, text);
}

std::optional<std::int64_t> DayNumber(const std::string& day) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The last %c catches anything after the date: a clean "2026-12-21" yields exactly 3
    // conversions, while trailing text yields 4 and is not accepted.
    if (std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3) {
        // as given
    } else {
        static const char* const months[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
        // Has room for the 15 characters that the format allows and the closing null. Month names
        // must match in full and in case.
        char month[16] = {0};
        if (std::sscanf(day.c_str(), "%2d %15s %4d%c", &d, month, &y, &tail) != 3)
            return std::nullopt;
        for (int i = 0; i < 12; ++i)
            if (std::strcmp(month, months[i]) == 0)
                m = i + 1;
    }
    if (y < 1999 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    return DaysFromCivil(y, unsigned(m), unsigned(d));
}

// Walks day by day and knows weekends but no holidays. From Friday 2026-12-18 to Monday 2026-12-21
// it passes Saturday, Sunday and Monday and returns 1; when `to` is not after `from` it returns 0.
int WorkingDaysBetween(std::int64_t from, std::int64_t to) {
    int count = 0;
    for (std::int64_t day = from + 1; day <= to; ++day) {
        // 1970-01-01 was a Thursday: day 0 is weekday 3 counting Monday as 0.
        const std::int64_t weekday = ((day % 7) + 7 + 3) % 7;
        count += weekday < 5;
    }
    return count;
}

} // namespace rates
