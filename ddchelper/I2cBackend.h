#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "DisplayBackend.h"
#include "DriverLoader.h"
#include "I2cDiscovery.h"
#include "LinuxI2cBus.h"

// Real displays over i2c-dev. A display's key is its node (/dev/i2c-N). Each
// node has one slot: one open descriptor, opened on first use and kept open
// until the node is gone, and one lock, so a bus carries one transfer at a
// time (discovery's EDID probes included) while other buses go on. A scan
// never waits for a transfer: a node that one holds is in use by a display.
class I2cBackend final : public DisplayBackend {
public:
    I2cBackend(DiscoveryRoots roots, SysCalls& sys, DriverLoader& driver)
        : roots_(std::move(roots)), sys_(sys), driver_(driver) {}

    std::vector<std::string> Enumerate() override;
    BusLease Open(const std::string& display) override;
    int32_t InstallDriver(int32_t flags, int32_t mode) override;
    int32_t UninstallDriver() override;

private:
    std::shared_ptr<BusSlot> SlotOf(const std::string& node);
    // Opens the node into a held slot that has no open bus.
    void OpenInto(BusLease& bus, const std::string& node);
    bool ProbeEdid(const std::string& node);
    // Closes the nodes that `keep` does not hold (all when null).
    void CloseAllBut(const std::vector<std::string>* keep);

    DiscoveryRoots roots_;
    SysCalls& sys_;
    DriverLoader& driver_;
    std::mutex driverLock_;
    std::mutex slotsLock_;  // held only to find or add a slot, never across a transfer
    std::map<std::string, std::shared_ptr<BusSlot>> slots_;
};
