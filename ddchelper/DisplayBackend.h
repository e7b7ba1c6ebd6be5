#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Bus.h"

// Where displays come from: the i2c-dev buses of a real system, or the
// simulated displays of a simulation file. Displays are named by a key that
// stays the same from one scan to the next.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual std::vector<std::string> Enumerate() = 0;
    // The display's bus; nullptr when it is gone or cannot be opened.
    virtual Bus* Open(const std::string& display) = 0;
    // The display's bus reported it is gone (ENODEV): let go of it, so that
    // the next Open tries afresh.
    virtual void Forget(const std::string& display) { (void)display; }
    virtual int32_t InstallDriver(int32_t flags, int32_t mode) = 0;
    virtual int32_t UninstallDriver() = 0;
};
