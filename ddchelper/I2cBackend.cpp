#include "I2cBackend.h"

#include <algorithm>

std::shared_ptr<BusSlot> I2cBackend::SlotOf(const std::string& node) {
    std::lock_guard<std::mutex> hold(slotsLock_);
    auto& slot = slots_[node];
    if (!slot) slot = std::make_shared<BusSlot>();
    return slot;
}

void I2cBackend::CloseAllBut(const std::vector<std::string>* keep) {
    std::lock_guard<std::mutex> hold(slotsLock_);
    for (const auto& [node, slot] : slots_) {
        if (!keep || std::find(keep->begin(), keep->end(), node) == keep->end()) slot->CloseWhenFree();
    }
}

std::vector<std::string> I2cBackend::Enumerate() {
    const std::vector<std::string> buses =
        DiscoverDisplayBuses(roots_, [this](const std::string& node) { return ProbeEdid(node); });
    // A node that is gone (display unplugged, module unloaded), or a probed
    // one without a display, is closed.
    CloseAllBut(&buses);
    return buses;
}

void I2cBackend::OpenInto(BusLease& bus, const std::string& node) {
    if (bus.Held() && !bus) bus.Put(LinuxI2cBus::Open(sys_, node, nullptr));
}

bool I2cBackend::ProbeEdid(const std::string& node) {
    BusLease bus(SlotOf(node), std::try_to_lock);
    if (!bus.Held()) return true;  // a transfer holds it: a display in use
    OpenInto(bus, node);
    return bus && BusHasEdid(*bus);
}

BusLease I2cBackend::Open(const std::string& display) {
    BusLease bus(SlotOf(display));
    OpenInto(bus, display);
    if (!bus) return {};
    return bus;
}

int32_t I2cBackend::InstallDriver(int32_t, int32_t) {
    std::lock_guard<std::mutex> hold(driverLock_);
    return driver_.Install();
}

int32_t I2cBackend::UninstallDriver() {
    CloseAllBut(nullptr);  // an open node would keep the module busy
    std::lock_guard<std::mutex> hold(driverLock_);
    return driver_.Uninstall();
}
