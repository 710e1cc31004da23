// velmo-rates: a day's euro reference rates into the calculator's settings.

#include "tools/velmo-rates/velmo_rates.h"

#include "common/program_info.h"

int main(int argc, char** argv) {
    AnswerHelpOrVersion(argc, argv, "velmo-rates", rates::Usage);
    return rates::RunVelmoRates(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
