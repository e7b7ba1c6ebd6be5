#pragma once

#include <map>
#include <memory>

#include "DisplayBackend.h"
#include "DriverLoader.h"
#include "I2cDiscovery.h"
#include "LinuxI2cBus.h"

// Real displays over i2c-dev. A display's key is its node (/dev/i2c-N); the
// node is opened on first use and kept open until the backend goes.
class I2cBackend final : public DisplayBackend {
public:
    I2cBackend(DiscoveryRoots roots, SysCalls& sys, DriverLoader& driver)
        : roots_(std::move(roots)), sys_(sys), driver_(driver) {}

    std::vector<std::string> Enumerate() override;
    Bus* Open(const std::string& display) override;
    void Forget(const std::string& display) override { open_.erase(display); }
    int32_t InstallDriver(int32_t flags, int32_t mode) override;
    int32_t UninstallDriver() override;

private:
    DiscoveryRoots roots_;
    SysCalls& sys_;
    DriverLoader& driver_;
    std::map<std::string, std::unique_ptr<LinuxI2cBus>> open_;
};
