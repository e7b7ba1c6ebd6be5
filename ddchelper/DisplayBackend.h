#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BusSlot.h"

// Where displays come from: the i2c-dev buses of a real system, or the
// simulated displays of a simulation file. Displays are named by a key that
// stays the same from one scan to the next. Every operation may be called
// from several threads at once.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual std::vector<std::string> Enumerate() = 0;
    // The display's bus, held by the caller alone until the lease goes
    // (another caller of the same display waits; those of other displays do
    // not); an empty lease when it is gone or cannot be opened.
    virtual BusLease Open(const std::string& display) = 0;
    virtual int32_t InstallDriver(int32_t flags, int32_t mode) = 0;
    virtual int32_t UninstallDriver() = 0;
};
