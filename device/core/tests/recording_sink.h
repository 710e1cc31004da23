#pragma once
// A program's end of a connection for the device core's tests: it keeps
// every event the device delivers.

#include "device/core/device.h"

#include <vector>

namespace device_tests {

struct RecordingSink final : device::ConnectionSink {
    std::vector<ce::Event> events;
    bool Deliver(const ce::Event& e) override {
        events.push_back(e);
        return true;
    }
    std::vector<ce::Event> Of(UINT message) const {
        std::vector<ce::Event> out;
        for (const auto& e : events)
            if (e.message == message)
                out.push_back(e);
        return out;
    }
};

} // namespace device_tests
