#pragma once
// Putting new rates in place so that no calculator on the device can write
// its old table over them: the calculator writes its whole table at its
// close, so a running one is handed the rates (it puts them into its table
// and saves them with it), and with none running the file is written while
// velmo-rates holds the named claim every calculator takes at its start, so
// that none can start and read the old file meanwhile. Whatever cannot be
// told (a device or a calculator that does not answer) is refused.

#include "currency/reference_rates.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace rates {

enum class DeliveryWay { Written, HandedOver, Refused };

struct Delivery {
    DeliveryWay way = DeliveryWay::Refused;
    std::string problem; // when refused
    std::string note;    // something the person should know even so
};

struct DeliveryPlace {
    std::string socket;         // the device's socket
    std::string settingsFolder; // the settings file's folder, ending in '/'
    // How long a running calculator has to take the rates.
    std::chrono::milliseconds handOverWait{10000};
};

// writeFile writes the rates into the settings file (called only when no
// calculator runs and none can start until it returns): its problem, if any.
Delivery DeliverRates(const DeliveryPlace& place, const RateSheet& sheet,
                      const std::function<std::optional<std::string>()>& writeFile);

} // namespace rates
