#pragma once
// What velmo-rates keeps between runs, in $XDG_CACHE_HOME/velmo (else
// ~/.cache/velmo): the last rate file it downloaded and put in place, with
// where it came from and the validators that let the server say "unchanged";
// and the reference day of the rates the table now holds. The calculator's
// own file has no room for either, and none is made there.

#include <cstdint>
#include <optional>
#include <string>

namespace rates {

// The folder, made (for this user only) when missing; empty when there is
// no home to put it in.
std::string CacheFolder(bool make);

struct FetchRecord {
    std::string url;
    std::string etag;
    std::string lastModified;
    std::int64_t fetched = 0; // seconds since the epoch
};

struct TableRecord {
    std::string day;      // as the rate file gives it
    std::string source;   // the address or the file the rates came from
    std::string settings; // the settings file they were put into
    std::int64_t imported = 0;
};

std::optional<FetchRecord> ReadFetchRecord(const std::string& folder);
std::optional<std::string> ReadCachedRateFile(const std::string& folder);
// Both the file and its record, each replaced in one step.
bool WriteFetched(const std::string& folder, const FetchRecord& record, const std::string& body);

std::optional<TableRecord> ReadTableRecord(const std::string& folder);
bool WriteTableRecord(const std::string& folder, const TableRecord& record);

// The reference day as a date: the daily file's "2026-12-21" or the CSV
// form's "21 December 2026". Days since the epoch.
std::optional<std::int64_t> DayNumber(const std::string& day);
// Monday to Friday days after `from` up to and including `to`.
int WorkingDaysBetween(std::int64_t from, std::int64_t to);

} // namespace rates
