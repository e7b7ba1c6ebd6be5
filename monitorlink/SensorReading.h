#pragma once

#include <cstdint>

// Four ambient sensor counts, channels 0 to 3 in this order.
struct SensorReading {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t white = 0;

    bool operator==(const SensorReading&) const = default;
};
