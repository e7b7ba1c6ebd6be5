#include "I2cBackend.h"

#include <algorithm>

std::vector<std::string> I2cBackend::Enumerate() {
    std::vector<std::string> buses = DiscoverDisplayBuses(roots_, sys_);
    // A node that is gone (display unplugged, module unloaded) is closed.
    for (auto it = open_.begin(); it != open_.end();) {
        const bool present = std::find(buses.begin(), buses.end(), it->first) != buses.end();
        it = present ? std::next(it) : open_.erase(it);
    }
    return buses;
}

Bus* I2cBackend::Open(const std::string& display) {
    auto it = open_.find(display);
    if (it != open_.end()) return it->second.get();
    auto bus = LinuxI2cBus::Open(sys_, display, nullptr);
    if (!bus) return nullptr;
    return open_.emplace(display, std::move(bus)).first->second.get();
}

int32_t I2cBackend::InstallDriver(int32_t, int32_t) { return driver_.Install(); }

int32_t I2cBackend::UninstallDriver() {
    open_.clear();  // an open node would keep the module busy
    return driver_.Uninstall();
}
