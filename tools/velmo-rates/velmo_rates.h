#pragma once
// velmo-rates: puts a day's euro reference rates into the calculator's
// settings file. The program's whole run, apart from its entry, so that tests
// run it in their own process.

#include <cstdio>
#include <string>
#include <vector>

namespace rates {

extern const char* const Usage;

// Exit codes: 0 done (or, with --dry-run, shown), 1 refused (the reason on
// err, nothing written), 2 wrong arguments.
int RunVelmoRates(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

} // namespace rates
